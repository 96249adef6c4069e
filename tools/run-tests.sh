#!/usr/bin/env bash
# Runs every test: builds the module, runs the C++ unit tests (ctest) and the
# Python suite (pytest) against the built module, then checks the install
# path users take (pip install into a fresh venv, import from outside the
# tree). Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)
py=$(tools/build.sh | tail -n 1)
build="$top/${VELMORA_BUILD_DIR:-build}"

echo "== C++ unit tests"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"

echo "== Python tests"
VELMORA_BUILD_DIR="$build" PYTHONPATH="$build" "$py" -m pytest -q -p no:cacheprovider tests/python

echo "== Example program"
PYTHONPATH="$build" "$py" examples/quickstart.py > /dev/null

echo "== Install check"
venv=$(mktemp -d)
trap 'rm -rf "$venv"' EXIT
"$py" -m venv --system-site-packages "$venv/env"
"$venv/env/bin/python" -m pip install -q --no-build-isolation --no-index "$top" >/dev/null
(cd "$venv" && "$venv/env/bin/python" -c 'import velmora, sys; assert "site-packages" in velmora.__file__, velmora.__file__; print("installed:", velmora.__file__)')
echo "all tests passed"
