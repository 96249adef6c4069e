#!/usr/bin/env bash
# Configures and builds the module, the C++ unit tests and the benchmarks into
# build/ (or $VELMORA_BUILD_DIR) against the provisioned CPython 3.13.
# Prints the interpreter's path on the last line of stdout.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
py=$(tools/provision-python.sh | tail -n 1)
build="${VELMORA_BUILD_DIR:-build}"
cmake -S . -B "$build" -DPython_EXECUTABLE="$py" -DVELMORA_BENCH=ON "$@" >&2
cmake --build "$build" -j "$(nproc)" >&2
echo "$py"
