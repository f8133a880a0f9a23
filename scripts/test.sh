#!/usr/bin/env bash
# Checks the formatting (clang-format 14) and the include layering, builds the engine in
# release, debug (asserts on) and sanitizer form and runs the quick tests in each; the
# engine-process tests also run under the thread sanitizer, and the long tests (deep perft) run
# once, in the release build. The match scripts have tests of their own
# (scripts/tests/scripts_test.sh). The fuzz targets run for a bounded number of inputs each
# (scripts/fuzz.sh). The release and debug tools' bench signatures are checked against the
# newest "Bench:" and "Modern bench:" lines of the commit messages (scripts/check_bench.sh).
# Last, the release engine plays whole games (scripts/games.sh).
#
# Every stage runs, also after one has failed. The last line is the summary over all stages,
# "N passed, N failed": each test that ctest ran counts once, and so does each check of its own
# (formatting, layering). A build that fails counts as one failure (its tests cannot run), and
# so does a test stage that selects no test, runs none to success, or ends badly without a
# failed test to show for it. Skipped tests count neither way; the stage line names them.
# The exit status is 0 only when nothing failed.
#
# TOLVANE_JOBS sets the parallel jobs of the builds and of ctest (default: every core).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=${TOLVANE_JOBS:-$(nproc)}
export TOLVANE_JOBS=$jobs

passed=0
failed=0
failures=()

# Records the outcome of one stage: name, tests passed, tests failed.
record() {
    passed=$((passed + $2))
    failed=$((failed + $3))
    [ "$3" -eq 0 ] || failures+=("$1")
}

# check NAME COMMAND...: a check of its own, one test.
check() {
    local name=$1
    shift
    echo "== $name"
    if "$@"; then
        record "$name" 1 0
        echo "== $name: passed"
    else
        record "$name" 0 1
        echo "== $name: FAILED"
    fi
}

# build DIR CMAKE-OPTIONS...: true when the tree built; a failed build counts one failure.
build() {
    local dir=$1
    shift
    echo "== build $dir $*"
    if bash scripts/build.sh "$dir" "$@"; then
        return 0
    fi
    record "build $dir" 0 1
    echo "== build $dir: FAILED"
    return 1
}

# The first number attribute NAME="N" of a JUnit file (the test suite's own), or nothing.
junit_count() {
    grep -o "$1=\"[0-9]*\"" "$2" | head -n 1 | tr -dc '0-9'
}

# tests NAME DIR CTEST-OPTIONS...: runs ctest in DIR and counts its results.
tests() {
    local name=$1 dir=$2
    shift 2
    local junit="$root/$dir/junit-${name//[^a-zA-Z0-9]/-}.xml"
    rm -f "$junit"
    echo "== $name"
    (cd "$dir" && ctest --output-on-failure --no-tests=error -j "$jobs" \
        --output-junit "$junit" "$@")
    local status=$?
    local total="" fails="" skips="" disabled=""
    if [ -f "$junit" ]; then
        total=$(junit_count tests "$junit")
        fails=$(junit_count failures "$junit")
        skips=$(junit_count skipped "$junit")
        disabled=$(junit_count disabled "$junit")
    fi
    total=${total:-0} fails=${fails:-0} skips=$((${skips:-0} + ${disabled:-0}))
    local good=$((total - fails - skips))
    [ "$good" -ge 0 ] || good=0
    # ctest failed, or nothing passed, but no failed test says so: the stage itself fails.
    if [ "$fails" -eq 0 ] && { [ "$status" -ne 0 ] || [ "$good" -eq 0 ]; }; then
        fails=1
    fi
    record "$name" "$good" "$fails"
    echo "== $name: $good passed, $fails failed, $skips skipped"
}

. "$root/scripts/clang_format_14.sh"

formatting() {
    local formatter
    formatter=$(clang_format_14)
    if [ -z "$formatter" ]; then
        echo "the formatting check needs clang-format 14 (clang-format-14, or a clang-format" \
            "that reports version 14); bash scripts/setup.sh --tests installs it" >&2
        return 1
    fi
    echo "using $formatter ($("$formatter" --version))"
    git ls-files -z '*.cpp' '*.h' | xargs -0 -r "$formatter" --dry-run --Werror
}

# The games stage: whole games against fairymax through xboard and through the harness's
# match runner (scripts/games.sh); each game counts as one test.
games() {
    local name="games (xboard and the match runner, against fairymax)"
    echo "== $name"
    local log="$root/build-release/games.log"
    bash scripts/games.sh "$root/build-release/tolvane" 2>&1 | tee "$log"
    local summary good=0 bad=1
    summary=$(tail -n 1 "$log")
    if [[ "$summary" =~ ^([0-9]+)\ passed,\ ([0-9]+)\ failed$ ]]; then
        good=${BASH_REMATCH[1]}
        bad=${BASH_REMATCH[2]}
        [ "$good" -gt 0 ] || bad=$((bad + 1))
    fi
    record "$name" "$good" "$bad"
    echo "== $name: $good passed, $bad failed"
}

# The scripts stage: the match scripts' own tests (scripts/tests/scripts_test.sh: the sequential
# test's arithmetic and the table of the scripts' messages); its closing "N passed, N failed"
# counts here, and a run that ends without that line counts as one failure.
script_tests() {
    local name="match scripts (sequential test, messages)"
    echo "== $name"
    local log="$root/build-release/scripts.log" summary good=0 bad=1
    bash scripts/tests/scripts_test.sh "$root/build-release" 2>&1 | tee "$log"
    summary=$(tail -n 1 "$log")
    if [[ "$summary" =~ ^([0-9]+)\ passed,\ ([0-9]+)\ failed$ ]]; then
        good=${BASH_REMATCH[1]} bad=${BASH_REMATCH[2]}
        [ "$good" -gt 0 ] || [ "$bad" -gt 0 ] || bad=1
    fi
    record "$name" "$good" "$bad"
    echo "== $name: $good passed, $bad failed"
}

# The fuzzing stage: scripts/fuzz.sh builds the fuzz targets and runs each for a bounded number
# of inputs; its closing "N passed, N failed" (one test per target) counts here, and a run that
# ends without that line counts as one failure.
fuzzing() {
    local dir="$root/${TOLVANE_FUZZ_BUILD:-build-fuzz}"
    mkdir -p "$dir"
    local log="$dir/stage.log" summary good=0 bad=1
    echo "== fuzzing"
    bash scripts/fuzz.sh >"$log" 2>&1
    grep -v '^\[ *[0-9]*%\]' "$log" | sed '$d'
    summary=$(tail -n 1 "$log")
    if [[ "$summary" =~ ^([0-9]+)\ passed,\ ([0-9]+)\ failed$ ]]; then
        good=${BASH_REMATCH[1]} bad=${BASH_REMATCH[2]}
        [ "$good" -gt 0 ] || [ "$bad" -gt 0 ] || bad=1
    fi
    record fuzzing "$good" "$bad"
    echo "== fuzzing: $good passed, $bad failed"
}

if ! bash scripts/setup.sh --tests; then
    echo "setup failed: the tools the tests need are missing"
    echo "0 passed, 1 failed"
    exit 1
fi

check formatting formatting
if [ -f scripts/check_layers.sh ]; then
    check layering bash scripts/check_layers.sh
fi

release=0
if build build-release -DCMAKE_BUILD_TYPE=Release; then
    release=1
    tests "release tests" build-release -LE long
    check "bench signatures as the history gives them (release)" \
        bash scripts/check_bench.sh build-release/tolvane-tool
    script_tests
fi
if build build-debug -DCMAKE_BUILD_TYPE=Debug; then
    tests "debug tests (asserts on)" build-debug -LE long
    check "bench signatures as the history gives them (debug)" \
        bash scripts/check_bench.sh build-debug/tolvane-tool
fi
if build build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVANE_SANITIZE=ON; then
    tests "address and undefined-behaviour sanitizer tests" build-asan -LE long
fi
if build build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVANE_TSAN=ON; then
    tests "thread sanitizer tests (engine process: loop, search thread, output)" build-tsan \
        -LE long -L threads
fi
fuzzing
if [ "$release" -eq 1 ]; then
    TOLVANE_LONG_TESTS=1 tests "long tests (release)" build-release -L long
fi
if [ "$release" -eq 1 ]; then
    games
fi

echo
if [ ${#failures[@]} -gt 0 ]; then
    echo "failed:"
    printf '  %s\n' "${failures[@]}"
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
