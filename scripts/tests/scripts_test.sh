#!/usr/bin/env bash
# scripts_test.sh [BUILD]: the tests of the match scripts. The arithmetic of the sequential test
# (node --test on sprtmath.test.js, each case one test), then a table of the messages and exit
# statuses of match.sh and sprt.sh: bad arguments, a peer that is not there, and, with the
# engine of BUILD (default build-release) and the harness, a peer that exits at once. The last
# line is "N passed, N failed"; the exit status is 0 only when nothing failed.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-release}
out=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-scripts.XXXXXX")
trap 'rm -rf "$out"' EXIT

passed=0
failed=0
pass() {
    passed=$((passed + 1))
    echo "  ok    $*"
}
fail() {
    failed=$((failed + 1))
    echo "  FAIL  $*"
}

echo "== the sequential test's arithmetic"
if node --test --test-reporter=tap "$root/scripts/tests/sprtmath.test.js" >"$out/math.tap" 2>&1; then :; fi
math_pass=$(grep -m1 '^# pass ' "$out/math.tap" | tr -dc '0-9')
math_fail=$(grep -m1 '^# fail ' "$out/math.tap" | tr -dc '0-9')
if [ -z "$math_pass" ] || [ -z "$math_fail" ]; then
    fail "node --test gave no counts:"
    tail -n 20 "$out/math.tap"
else
    echo "  node --test: $math_pass passed, $math_fail failed"
    passed=$((passed + math_pass))
    failed=$((failed + math_fail))
    [ "$math_fail" -eq 0 ] || grep -A4 '^not ok' "$out/math.tap"
fi

# The table: expected status, a text the output must hold, then the command.
echo "== messages and exit statuses"
engine=$build/tolvane
cases=(
    "2|--games wants a whole number above 0, not 'x'|match.sh --games x fairymax"
    "2|--games needs a value|match.sh --games"
    "2|unknown option '--colour'|match.sh --colour white fairymax"
    "2|--level wants|match.sh --level forty fairymax"
    "2|one peer only|match.sh fairymax phalanx"
    "2|name the peer|match.sh --games 2"
    "1|nosuchengine cannot start: nosuchengine not found|match.sh --games 2 nosuchengine"
    "0|--games N|match.sh --help"
    "2|give the other side: --old SIDE or --peer NAME|sprt.sh --new $build"
    "2|give --old or --peer, not both|sprt.sh --old $build --peer fairymax"
    "2|--tc wants BASE+INCREMENT in seconds (5+0.05), not '5m'|sprt.sh --peer fairymax --tc 5m"
    "2|--tc wants a base above 0|sprt.sh --peer fairymax --tc 0+1"
    "2|--level wants|sprt.sh --peer fairymax --level 40/60"
    "2|--alpha wants a rate between 0 and 0.5, not '0.7'|sprt.sh --peer fairymax --alpha 0.7"
    "2|--beta wants a number, not 'low'|sprt.sh --peer fairymax --beta low"
    "2|elo0 (5) must be below elo1 (0)|sprt.sh --peer fairymax --elo0 5 --elo1 0"
    "2|--concurrency wants a whole number above 0, not '0'|sprt.sh --peer fairymax --concurrency 0"
    "2|--max-games wants a whole number above 0, not '-4'|sprt.sh --peer fairymax --max-games -4"
    "2|unknown argument 'phalanx'|sprt.sh --peer fairymax phalanx"
    "2|--out needs a value|sprt.sh --peer fairymax --out"
    "2|no openings file $out/none.txt|sprt.sh --peer fairymax --openings $out/none.txt"
    "1|nosuchengine cannot start: nosuchengine not found|sprt.sh --peer nosuchengine"
    "1|nosuchengine cannot start: no such command|sprt.sh --old nosuchengine"
    "1|no engine at $out/none (build it first)|sprt.sh --new $out/none --peer fairymax"
    "0|--elo0 E0|sprt.sh --help"
)
# With the engine built and the harness there: a peer that starts and exits at once.
. "$root/scripts/peers.sh"
harness=$(harness_folder "$root")
if [ -x "$engine" ] && [ -f "$harness/match/match.js" ] && command -v npm >/dev/null 2>&1; then
    cases+=(
        "1|false cannot start (false exited)|match.sh --engine $engine --games 2 --out $out/run false"
        "1|sprt.sh: false cannot start (false exited)|sprt.sh --new $build --peer false --max-games 2 --out $out/run"
        "1|the engine to beat (old) cannot start|sprt.sh --new $build --old false --max-games 2 --out $out/run"
    )
else
    echo "  (no engine at $engine or no harness at $harness: the rows that start a peer are left out)"
fi
for row in "${cases[@]}"; do
    IFS='|' read -r want text command <<<"$row"
    read -r -a words <<<"$command"
    status=0
    output=$(timeout 120 bash "$root/scripts/${words[0]}" "${words[@]:1}" 2>&1 </dev/null) || status=$?
    if [ "$status" -eq "$want" ] && [[ $output == *"$text"* ]]; then
        pass "$command: status $status, \"$text\""
    else
        fail "$command: status $status (want $want), output: $(echo "$output" | tail -n 3 | paste -sd '|')"
    fi
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
