#!/usr/bin/env bash
# Builds the module against the debug CPython 3.13 (--with-pydebug, provisioned
# into the cache by tools/provision-python.sh --debug) into build-debugpy/ (or
# $VELMORA_DEBUGPY_BUILD_DIR) and runs the whole pytest suite with the
# reference-leak check of tests/leakcheck/leakcheck.py: each test is repeated,
# and any steady growth of the interpreter's total reference count or of its
# allocated blocks fails it. The debug interpreter's own checks (reference
# count underflow, use of freed objects through its debug allocator) apply to
# every run as well.
#
#   VELMORA_LEAK_RUNS   warm-up and measured runs per test, WARMUP:RUNS (default 2:3)
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)
build="$top/${VELMORA_DEBUGPY_BUILD_DIR:-build-debugpy}"
log() { echo "refleak: $*" >&2; }

py=$(tools/provision-python.sh --debug | tail -n 1)
"$py" -c 'import sys; assert hasattr(sys, "gettotalrefcount")' \
    || { log "$py is not a --with-pydebug interpreter"; exit 1; }

# Optimised (the suite holds million-deep types) but with assertions kept.
cmake -S . -B "$build" -DPython_EXECUTABLE="$py" -DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" >/dev/null
cmake --build "$build" -j "$(nproc)" >&2
suffix=$("$py" -c 'import sysconfig; print(sysconfig.get_config_var("EXT_SUFFIX"))')
[ -e "$build/velmora$suffix" ] || { log "no velmora$suffix in $build"; exit 1; }

log "Python tests, each repeated (${VELMORA_LEAK_RUNS:-2:3}), under $py"
VELMORA_BUILD_DIR="$build" PYTHONPATH="$top/tests/leakcheck:$build" \
    "$py" -X dev -m pytest -q -p no:cacheprovider -p leakcheck --leak-check \
    --leak-check-runs="${VELMORA_LEAK_RUNS:-2:3}" tests/python \
    || { log "FAILED: reference leaks or test failures under the debug interpreter (above)"; exit 1; }
log "clean"
