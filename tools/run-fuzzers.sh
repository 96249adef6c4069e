#!/usr/bin/env bash
# Builds every libFuzzer target fuzz/<name>.cpp with clang++ (ASan + UBSan)
# and runs each for a bounded time on its corpus, all targets at once.
#
# The corpus of a target is fuzz/corpus/<name>/, or fuzz/corpus/<name without
# the "fuzz_" prefix>/ (created, under the second name, when neither exists).
# It is only read: new inputs go to a temporary working corpus, so a run
# leaves the clone clean. VELMORA_FUZZ_MERGE=1 merges the inputs that add
# coverage back into the corpus directory afterwards.
#
# A crash, a UBSan report, a timeout or an out-of-memory stop fails the run;
# the offending input is kept under $VELMORA_FUZZ_BUILD_DIR/artifacts/<name>/
# and its path printed, ready to be copied into the corpus once fixed.
#
#   VELMORA_FUZZ_TIME        seconds per target (default 60)
#   VELMORA_FUZZ_BUILD_DIR   build directory (default build-fuzz)
#   VELMORA_FUZZ_JOBS        targets run at once (default: number of cores)
#   VELMORA_FUZZ_TARGETS     space-separated subset of target names
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)
fuzz_time="${VELMORA_FUZZ_TIME:-60}"
build="$top/${VELMORA_FUZZ_BUILD_DIR:-build-fuzz}"
jobs="${VELMORA_FUZZ_JOBS:-$(nproc)}"
log() { echo "fuzz: $*" >&2; }

targets=()
if [ -n "${VELMORA_FUZZ_TARGETS:-}" ]; then
    read -r -a targets <<< "$VELMORA_FUZZ_TARGETS"
else
    for src in fuzz/*.cpp; do
        [ -e "$src" ] || continue
        targets+=("$(basename "$src" .cpp)")
    done
fi
if [ "${#targets[@]}" -eq 0 ]; then
    log "no fuzz targets in fuzz/"
    exit 0
fi

command -v clang++ >/dev/null || { log "clang++ is needed to build the fuzz targets"; exit 1; }
CXX=clang++ cmake -S . -B "$build" -DVELMORA_FUZZ=ON -DVELMORA_FUZZ_ONLY=ON -DVELMORA_TESTS=OFF \
    -DVELMORA_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}" >&2

corpus_of() {
    local name=$1 short=${1#fuzz_}
    if [ -d "fuzz/corpus/$name" ]; then
        echo "fuzz/corpus/$name"
    else
        mkdir -p "fuzz/corpus/$short"
        echo "fuzz/corpus/$short"
    fi
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"

# One target: fresh working corpus first (written to), the kept corpus
# second (only read); libFuzzer runs every kept input before it mutates.
run_one() {
    local name=$1 corpus artifacts
    corpus=$(corpus_of "$name")
    artifacts="$build/artifacts/$name"
    rm -rf "$artifacts"
    mkdir -p "$work/$name" "$artifacts"
    "$build/$name" -max_total_time="$fuzz_time" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$artifacts/" "$work/$name" "$corpus" > "$work/$name.log" 2>&1
}

log "running ${#targets[@]} target(s) for ${fuzz_time}s each, $jobs at a time"
declare -A pids=()
failed=()
for name in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
    run_one "$name" &
    pids[$name]=$!
done
for name in "${targets[@]}"; do
    if wait "${pids[$name]}"; then
        execs=$(grep -m1 -oE 'stat::number_of_executed_units: *[0-9]+' "$work/$name.log" | grep -oE '[0-9]+$' || echo '?')
        log "$name: ok ($execs runs, corpus $(corpus_of "$name"))"
    else
        failed+=("$name")
        echo "==== $name: FAILED (last 60 lines of its log)" >&2
        tail -n 60 "$work/$name.log" >&2
        for input in "$build/artifacts/$name"/*; do
            [ -e "$input" ] || continue
            echo "fuzz: $name: offending input saved at $input" >&2
            echo "fuzz:   reproduce: $build/$name $input" >&2
            echo "fuzz:   once fixed, keep it: cp $input $(corpus_of "$name")/" >&2
        done
    fi
done

if [ "${VELMORA_FUZZ_MERGE:-0}" = 1 ] && [ "${#failed[@]}" -eq 0 ]; then
    for name in "${targets[@]}"; do
        corpus=$(corpus_of "$name")
        "$build/$name" -merge=1 "$corpus" "$work/$name" > "$work/$name.merge.log" 2>&1 \
            || { log "$name: merge failed"; tail -n 20 "$work/$name.merge.log" >&2; exit 1; }
        log "$name: merged new inputs into $corpus"
    done
fi

if [ "${#failed[@]}" -ne 0 ]; then
    log "FAILED: ${failed[*]}"
    exit 1
fi
log "all ${#targets[@]} target(s) ran ${fuzz_time}s without a finding"
