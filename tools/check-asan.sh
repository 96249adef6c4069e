#!/usr/bin/env bash
# Builds the module and the C++ unit tests with AddressSanitizer and
# UndefinedBehaviorSanitizer (-DVELMORA_SANITIZE=ON, gcc) into build-asan/
# (or $VELMORA_ASAN_BUILD_DIR) and runs ctest and the whole pytest suite
# against it.
#
# The interpreter is not instrumented, so the sanitizer runtimes are
# preloaded into it; PYTHONMALLOC=malloc sends the interpreter's object
# allocations through them too, so overruns of Python objects are caught.
# Leak detection is off for the interpreter (it keeps memory to exit on
# purpose) and on for the C++ tests. Every report of every process,
# subprocesses of the tests included, is written to a log directory; any
# report fails the check, whatever the exit status of the process was.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)
build="$top/${VELMORA_ASAN_BUILD_DIR:-build-asan}"
py=$(tools/provision-python.sh | tail -n 1)
log() { echo "asan: $*" >&2; }

# gcc links the sanitizer runtimes as shared libraries, which is what a
# module loaded into an uninstrumented interpreter needs.
cxx=g++
CXX="$cxx" cmake -S . -B "$build" -DPython_EXECUTABLE="$py" -DVELMORA_SANITIZE=ON \
    -DVELMORA_TESTS=ON -DVELMORA_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" >&2

preload="$("$cxx" -print-file-name=libasan.so) $("$cxx" -print-file-name=libubsan.so)"
for lib in $preload; do
    [ -f "$lib" ] || { log "sanitizer runtime not found: $lib"; exit 1; }
done

reports=$(mktemp -d)
trap 'rm -rf "$reports"' EXIT
check_reports() {
    local found=0
    for f in "$reports"/*; do
        [ -e "$f" ] || continue
        found=1
        echo "==== sanitizer report $f" >&2
        cat "$f" >&2
    done
    if [ "$found" = 1 ]; then
        log "FAILED: sanitizer reports during $1 (above)"
        exit 1
    fi
}
san_opts="print_stacktrace=1:log_path=$reports/report"

log "C++ unit tests"
ASAN_OPTIONS="detect_leaks=1:$san_opts" UBSAN_OPTIONS="halt_on_error=1:$san_opts" \
    ctest --test-dir "$build" --output-on-failure -j "$(nproc)" > "$build/ctest.log" 2>&1 \
    || { tail -n 100 "$build/ctest.log" >&2; check_reports "the C++ unit tests"; log "FAILED: C++ unit tests"; exit 1; }
check_reports "the C++ unit tests"
grep -E 'tests passed' "$build/ctest.log" >&2

log "Python tests"
status=0
LD_PRELOAD="$preload" PYTHONMALLOC=malloc \
ASAN_OPTIONS="detect_leaks=0:$san_opts" UBSAN_OPTIONS="halt_on_error=1:$san_opts" \
VELMORA_BUILD_DIR="$build" PYTHONPATH="$top/tests/leakcheck:$build" \
    "$py" -m pytest -q -p no:cacheprovider -p leakcheck tests/python || status=$?
check_reports "the Python tests"
[ "$status" = 0 ] || { log "FAILED: Python tests (exit status $status)"; exit 1; }
log "clean"
