#!/usr/bin/env bash
# Builds the module and runs the example program.
set -euo pipefail
cd "$(dirname "$0")/.."
py=$(tools/build.sh | tail -n 1)
PYTHONPATH="${VELMORA_BUILD_DIR:-build}" exec "$py" examples/quickstart.py
