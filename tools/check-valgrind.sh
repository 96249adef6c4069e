#!/usr/bin/env bash
# Runs the C++ unit tests (velmora_core_tests of the main build, build/ or
# $VELMORA_BUILD_DIR, or the directory given as $1) under valgrind memcheck:
# any invalid access, use of uninitialised memory or leak fails.
#
# The deep-type tests run at a depth of 20,000 (VELMORA_TEST_DEPTH) instead of
# a million: the same code paths, minutes faster under valgrind.
#
#   VELMORA_VALGRIND_FILTER   gtest filter (default: all tests)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-${VELMORA_BUILD_DIR:-build}}"
bin="$build/velmora_core_tests"
log() { echo "valgrind: $*" >&2; }
command -v valgrind >/dev/null || { log "valgrind is not installed"; exit 1; }
[ -x "$bin" ] || { log "$bin not built (run tools/build.sh first)"; exit 1; }

filter="${VELMORA_VALGRIND_FILTER:-*}"
export VELMORA_TEST_DEPTH="${VELMORA_TEST_DEPTH:-20000}"
out="$build/valgrind.log"
log "$bin --gtest_filter=$filter"
if ! valgrind --quiet --error-exitcode=1 --leak-check=full --show-leak-kinds=definite,indirect,possible \
        --errors-for-leak-kinds=definite,indirect,possible --track-origins=yes --num-callers=30 \
        "$bin" --gtest_filter="$filter" --gtest_brief=1 > "$out" 2>&1; then
    cat "$out" >&2
    log "FAILED: memcheck errors or test failures (above; log in $out)"
    exit 1
fi
grep -E '^\[  PASSED  \]|tests? from .* ran' "$out" >&2 || true
log "clean"
