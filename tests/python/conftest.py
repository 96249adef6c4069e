import os
import sys

# The suite runs against the module built in the build directory.
_build = os.environ.get("VELMORA_BUILD_DIR")
if _build and _build not in sys.path:
    sys.path.insert(0, _build)


def pytest_configure(config):
    config.addinivalue_line("markers", "no_leak_check(reason): not repeated by the reference-leak check")
