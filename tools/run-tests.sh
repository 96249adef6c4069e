#!/usr/bin/env bash
# Runs every test: builds the module, runs the C++ unit tests (ctest) and the
# Python suite (pytest) against the built module, the example program, and
# checks the install path users take (pip install into a fresh venv, import
# from outside the tree). Then the checks that need builds of their own:
#
#   asan      the Python suite against an ASan+UBSan build (tools/check-asan.sh)
#   refleak   the Python suite, each test repeated, under the debug interpreter
#             (tools/check-refleaks.sh)
#   fuzz      every libFuzzer target for a bounded time (tools/run-fuzzers.sh)
#   valgrind  the C++ unit tests under memcheck (tools/check-valgrind.sh)
#
# Stops at the first failing step, naming it. Exits non-zero on any failure.
#
#   VELMORA_BUILD_DIR    the main build (default build/)
#   VELMORA_SKIP         steps to leave out, e.g. "fuzz valgrind" (build always runs)
#   VELMORA_KEEP_GOING   1: run the later steps after a failure, list the failures at the end
#   VELMORA_FUZZ_TIME    seconds per fuzz target (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)
build="$top/${VELMORA_BUILD_DIR:-build}"
export VELMORA_BUILD_DIR="$build"
skip=" ${VELMORA_SKIP:-} "
keep_going="${VELMORA_KEEP_GOING:-0}"
failed_steps=()
run_start=$SECONDS
logs=$(mktemp -d)
provision_pid=

cleanup() {
    if [ -n "$provision_pid" ]; then kill -- "-$provision_pid" 2>/dev/null || true; fi
    rm -rf "$logs"
}
trap cleanup EXIT

# step NAME COMMAND...: runs one step, timing it; a failure ends the run.
step() {
    local name=$1 start=$SECONDS
    shift
    if [[ "$skip" == *" $name "* ]] && [ "$name" != build ]; then
        echo "== $name: skipped (VELMORA_SKIP)"
        return 0
    fi
    echo "== $name"
    if "$@"; then
        echo "-- $name: ok ($((SECONDS - start))s)"
    elif [ "$keep_going" = 1 ] && [ "$name" != build ]; then
        echo "!! $name FAILED after $((SECONDS - start))s; going on (VELMORA_KEEP_GOING)" >&2
        failed_steps+=("$name")
    else
        echo "!! $name FAILED after $((SECONDS - start))s; the run stops here" >&2
        echo "FAILED: step '$name' (total $((SECONDS - run_start))s)" >&2
        exit 1
    fi
}

build_main() {
    py=$(tools/build.sh | tail -n 1)
}

# The debug interpreter takes minutes to build the first time: it is made in
# the background while the main build is tested (after the release
# interpreter is provisioned, as both use one package cache).
start_debug_provision() {
    [[ "$skip" == *" refleak "* ]] && return 0
    # Its own process group, so that a failing run can stop the whole build.
    setsid tools/provision-python.sh --debug > "$logs/provision-debug.log" 2>&1 &
    provision_pid=$!
}

wait_debug_provision() {
    [ -n "$provision_pid" ] || return 0
    local pid=$provision_pid
    provision_pid=
    if ! wait "$pid"; then
        cat "$logs/provision-debug.log" >&2
        echo "provisioning the debug interpreter failed (above)" >&2
        return 1
    fi
}

cpp_tests() { ctest --test-dir "$build" --output-on-failure -j "$(nproc)"; }

python_tests() {
    PYTHONPATH="$top/tests/leakcheck:$build" "$py" -m pytest -q -p no:cacheprovider -p leakcheck tests/python
}

example() { PYTHONPATH="$build" "$py" examples/quickstart.py > /dev/null; }

install_check() {
    local venv
    venv=$(mktemp -d)
    "$py" -m venv --system-site-packages "$venv/env" \
    && "$venv/env/bin/python" -m pip install -q --no-build-isolation --no-index "$top" >/dev/null \
    && (cd "$venv" && "$venv/env/bin/python" -c 'import velmora, sys; assert "site-packages" in velmora.__file__, velmora.__file__; print("installed:", velmora.__file__)')
    local status=$?
    rm -rf "$venv"
    return $status
}

refleak() { wait_debug_provision && bash tools/check-refleaks.sh; }

step build build_main
start_debug_provision
step ctest cpp_tests
step pytest python_tests
step example example
step install install_check
step asan bash tools/check-asan.sh
step refleak refleak
step fuzz bash tools/run-fuzzers.sh
step valgrind bash tools/check-valgrind.sh "$build"
if [ "${#failed_steps[@]}" -ne 0 ]; then
    echo "FAILED: steps ${failed_steps[*]} (total $((SECONDS - run_start))s)" >&2
    exit 1
fi
echo "all tests and checks passed in $((SECONDS - run_start))s"
