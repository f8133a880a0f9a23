#!/usr/bin/env bash
# A long fuzzing run outside CI: every target of fuzz/ for a given time, several at once, each
# growing its own corpus in build-fuzz/corpus-long/TARGET (kept between runs, so a later run
# goes on where this one stopped). Prints the runs of each target and the total; inputs that
# found a fault are in build-fuzz/findings/.
#
#   fuzz_long.sh [--minutes M] [--jobs J] [TARGET...]
#
# M minutes per target (default 30; the configuration reader, a few lines of code, gets a
# fifth of it), J targets at a time (default 4). Pin it to some cores with taskset, e.g.
# `taskset -c 2-5 bash scripts/fuzz_long.sh --minutes 40`. TOLVANE_FUZZ_BUILD names another
# build folder than build-fuzz (scripts/fuzz.sh reads it too).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

minutes=30
jobs=4
targets=()
while [ $# -gt 0 ]; do
    case "$1" in
    --minutes) minutes=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    -*) echo "usage: bash scripts/fuzz_long.sh [--minutes M] [--jobs J] [TARGET...]" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
    esac
done
[ ${#targets[@]} -gt 0 ] || targets=(fen commands gamefile positionfile config book uci xboardext)

TOLVANE_JOBS=${TOLVANE_JOBS:-$jobs} bash scripts/fuzz.sh --build-only || exit 1
build="$root/${TOLVANE_FUZZ_BUILD:-build-fuzz}"
mkdir -p "$build/findings" "$build/logs"

run_target() {
    local target=$1 seconds=$(($2 * 60))
    [ "$target" = config ] && seconds=$((seconds / 5))
    mkdir -p "$build/corpus-long/$target"
    # Findings do not stop the run: each is kept (-fork mode goes on after a crash) and counted.
    "$build/fuzz/fuzz_$target" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
        -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
        -dict="fuzz/dict/$target.dict" -artifact_prefix="$build/findings/$target-" \
        "$build/corpus-long/$target" "fuzz/corpus/$target" >"$build/logs/$target.log" 2>&1
}
export -f run_target
export build

start=$(date +%s)
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c "run_target {} $minutes"

total=0
echo "runs per target ($(($(date +%s) - start)) s):"
for target in "${targets[@]}"; do
    log="$build/logs/$target.log"
    # Fork mode reports the runs of all its jobs on each status line; the last one counts.
    last=$(grep '^#[0-9]*:' "$log" | tail -n 1)
    runs=$(echo "$last" | grep -o '^#[0-9]*' | tr -dc '0-9')
    found=$(echo "$last" | grep -o 'oom/timeout/crash: [0-9/]*' | cut -d' ' -f2)
    echo "  $target: ${runs:-0} runs, oom/timeout/crash ${found:-?}"
    total=$((total + ${runs:-0}))
done
echo "total: $total runs"
ls "$build/findings"
