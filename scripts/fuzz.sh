#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ (clang, address and undefined-behaviour sanitizers) and
# runs each one a bounded number of times from its seed corpus with its dictionary: the short
# fuzzing stage of scripts/test.sh. One line per target, then "N passed, N failed" (one test per
# target; a build that fails counts as one failure). A target that finds a fault leaves the
# input in build-fuzz/findings/ and prints it.
#
#   fuzz.sh [--runs N] [--seconds S] [TARGET...]   targets: fen positionfile gamefile config
#                                                  commands book uci xboardext (default: all)
#   fuzz.sh --build-only                            only build (scripts/fuzz_long.sh uses it)
#
# Each target stops after N runs (default 20000) or S seconds (default 30), whichever comes
# first; the seed is fixed. TOLVANE_JOBS sets the parallel jobs of the build (default: every
# core); TOLVANE_FUZZ_BUILD names another build folder than build-fuzz. Needs clang++ and
# libFuzzer: bash scripts/setup.sh --tests installs them.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

all_targets=(fen positionfile gamefile config commands book uci xboardext)
runs=20000
seconds=30
build_only=0
targets=()
while [ $# -gt 0 ]; do
    case "$1" in
    --runs) runs=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --build-only) build_only=1; shift ;;
    -*) echo "usage: bash scripts/fuzz.sh [--runs N] [--seconds S] [--build-only] [TARGET...]" >&2
        exit 2 ;;
    *) targets+=("$1"); shift ;;
    esac
done
[ ${#targets[@]} -gt 0 ] || targets=("${all_targets[@]}")

build=${TOLVANE_FUZZ_BUILD:-build-fuzz}
echo "== build $build (clang, libFuzzer, address and undefined-behaviour sanitizers)"
if ! command -v clang++ >/dev/null 2>&1 \
    || ! cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DTOLVANE_FUZZ=ON \
        -DTOLVANE_TESTS=OFF -DCMAKE_BUILD_TYPE=Fuzz "-DCMAKE_CXX_FLAGS_FUZZ=-O1 -g -DNDEBUG" \
        >/dev/null \
    || ! cmake --build "$build" -j "${TOLVANE_JOBS:-$(nproc)}" \
        --target "${all_targets[@]/#/fuzz_}"; then
    echo "== build $build: FAILED"
    echo "0 passed, 1 failed"
    exit 1
fi
[ "$build_only" -eq 0 ] || exit 0

findings="$root/$build/findings"
mkdir -p "$findings"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

passed=0
failed=0
for target in "${targets[@]}"; do
    binary="$build/fuzz/fuzz_$target"
    if [ ! -x "$binary" ] || [ ! -d "fuzz/corpus/$target" ]; then
        echo "== fuzz $target: FAILED (no such target)"
        failed=$((failed + 1))
        continue
    fi
    # New inputs go to a scratch folder; the seed corpus in the tree stays as it is.
    mkdir -p "$work/$target"
    log="$work/$target.log"
    "$binary" -seed=1 -runs="$runs" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 -dict="fuzz/dict/$target.dict" \
        -artifact_prefix="$findings/$target-" "$work/$target" "fuzz/corpus/$target" >"$log" 2>&1
    status=$?
    done_runs=$(grep -o '^Done [0-9]* runs' "$log" | tr -dc '0-9')
    if [ "$status" -eq 0 ] && [ -n "$done_runs" ]; then
        echo "== fuzz $target: passed ($done_runs runs)"
        passed=$((passed + 1))
    else
        echo "== fuzz $target: FAILED (status $status)"
        grep -E 'fuzz check failed|ERROR|SUMMARY|^    #[0-9]+ ' "$log" | head -n 30
        for artifact in "$findings/$target-"*; do
            [ -f "$artifact" ] || continue
            echo "-- $artifact:"
            od -c "$artifact" | head -n 20
        done
        failed=$((failed + 1))
    fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
