#!/usr/bin/env bash
# games.sh [ENGINE [PEER]]: whole games of the engine (default build-release/tolvane) against
# a peer (default fairymax; gnuchess, phalanx, sjeng, hoichess as in match.sh), as users meet
# it:
#   - through the real xboard front end, headless under Xvfb in its match mode: two games of
#     20 s each, one with pondering on for both engines at 40 moves in 20 s;
#   - through the harness's match runner and its arbiter: two games at a fast clock with
#     increment and two at a moves-per-control clock.
# Each game is one test. It fails on an illegal or refused move, a false claim, a crash or a
# lost connection of either engine, on a time forfeit of the engine, and on a game that was
# not played. The opponent's own time losses (fairymax flags now and then on a loaded
# machine) are shown as notes: they say nothing of the engine. TOLVANE_GAMES_PEER names the
# peer too (the test script's stage keeps fairymax).
# The engine's log must hold every move of each xboard game. One more test each for the
# harness's set-up and for each xboard run's exit.
#
# The harness comes from ../shared/harness beside the repository, or, for a clone made
# elsewhere, beside the repository it was cloned from (TOLVANE_HARNESS overrides); it may be
# read-only, so it is copied first. Everything is kept in build-release/games
# (TOLVANE_GAMES_OUT overrides): PGNs, xboard's debug logs, the runner's transcripts.
# The last line is "N passed, N failed"; the exit status is 0 only when nothing failed.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
engine=${1:-$root/build-release/tolvane}
peer=${2:-${TOLVANE_GAMES_PEER:-fairymax}}
. "$root/scripts/peers.sh"
harness=$(harness_folder "$root")
out=${TOLVANE_GAMES_OUT:-$root/build-release/games}
export PATH="$PATH:/usr/games" # Debian puts xboard and the engines there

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
finish() {
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ]
    exit
}

missing=()
for tool in xboard Xvfb node npm; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
while read -r need; do missing+=("$need"); done < <(peer_missing "$peer" "$harness")
[ -x "$engine" ] || missing+=("$engine")
[ -f "$harness/match/match.js" ] || missing+=("$harness")
if [ ${#missing[@]} -gt 0 ]; then
    fail "the games need: ${missing[*]} (bash scripts/setup.sh --tests installs the packages)"
    finish
fi

rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)
cp -r "$harness" "$out/harness"
chmod -R u+w "$out/harness"
# The harness's packages are installed once for each lock file: a copy of them kept beside the
# games folder is reused while the harness's package-lock.json stays the same.
kept="$out.modules"
lock=$(sha256sum "$out/harness/package-lock.json" 2>/dev/null | cut -d' ' -f1)
if [ -n "$lock" ] && [ -d "$kept/node_modules" ] && [ "$(cat "$kept/lock.sha256" 2>/dev/null)" = "$lock" ] \
    && cp -r "$kept/node_modules" "$out/harness/"; then
    pass "harness set up (its packages kept from an earlier run)"
elif (cd "$out/harness" && npm ci --no-audit --no-fund --silent) >"$out/npm.log" 2>&1; then
    pass "harness set up"
    rm -rf "$kept"
    if [ -n "$lock" ] && mkdir -p "$kept" && cp -r "$out/harness/node_modules" "$kept/"; then
        echo "$lock" >"$kept/lock.sha256"
    fi
else
    fail "harness set-up (npm ci), see $out/npm.log"
    finish
fi

# Debian's fairymax 5.0b dies on "computer" after "new", which xboard sends before every
# game; this wrapper passes it every other line. SIGINT is ignored as fairymax would.
cat >"$out/fairymax-xb" <<'EOF'
#!/usr/bin/env bash
trap '' INT
grep --line-buffered -v -x computer | fairymax "$@"
EOF
chmod +x "$out/fairymax-xb"
# The peer's command for the runner, and for xboard (fairymax through the wrapper above).
peer_cmd=$(peer_command "$peer" "$out/harness")
peer_name=$(basename "${peer%% *}")
xboard_peer=$peer_cmd
[ "$peer" != fairymax ] || xboard_peer=$out/fairymax-xb

# seat DIR: a folder of its own with a copy of the engine (its log is DIR/tolvane.log) and of
# the book the build made beside it, when there is one.
seat() {
    mkdir -p "$1"
    cp "$engine" "$1/tolvane"
    local book
    book="$(dirname "$engine")/book/Tolvane.bo2"
    [ ! -f "$book" ] || cp "$book" "$1/"
}

# Checks the games of one xboard run: the PGN, the debug log and the engine's log.
# xboard_check NAME GAMES
xboard_check() {
    local dir=$out/$1
    node - "$dir" "$2" <<'EOF'
const fs = require('fs');
const [dir, planned] = [process.argv[2], Number(process.argv[3])];
const read = (f) => (fs.existsSync(f) ? fs.readFileSync(f, 'latin1') : '');
const pgn = read(`${dir}/games.pgn`), debug = read(`${dir}/xboard-debug.log`);
const games = pgn.split(/\n(?=\[Event )/).filter((g) => g.includes('[Result'));
// The engine's log: one section a game (NEW writes "----"), one line a move.
const sections = read(`${dir}/seat/tolvane.log`).split(/^----$/m)
  .map((s) => s.split('\n').filter((l) => /^\d+(\.\.\.|\. {2}) /.test(l))).filter((s) => s.length);
const bad = /on time|forfeit|illegal|false|invalid|error|exit|crash|kill|connection|abort|disconnect/i;
for (let i = 0; i < planned; i++) {
  const g = games[i];
  if (!g) { console.log(`FAIL game ${i + 1}: not played`); continue; }
  const tag = (t) => (g.match(new RegExp(`\\[${t} "([^"]*)"`)) || [])[1] || '?';
  const body = g.replace(/^\[.*$/gm, '');
  const ending = (body.match(/\{([^{}]*)\}\s*(1-0|0-1|1\/2-1\/2|\*)\s*$/) || [])[1] || 'no result';
  const plies = body.replace(/\{[^}]*\}/g, ' ').replace(/\d+\.(\.\.)?/g, ' ')
    .replace(/(1-0|0-1|1\/2-1\/2|\*)\s*$/, '').split(/\s+/).filter((w) => w).length;
  const name = `game ${i + 1} ${tag('White')} - ${tag('Black')} ${tag('Result')} {${ending}}, ${plies} plies`;
  const faults = [];
  const enginePlaysWhite = /tolvane/i.test(tag('White'));
  const engineWon = tag('Result') === (enginePlaysWhite ? '1-0' : '0-1');
  const opponentFlagged = engineWon && /on time|flag/i.test(ending)
    && !bad.test(ending.replace(/on time|forfeit/gi, ''));
  if (tag('Result') === '*' || (bad.test(ending) && !opponentFlagged)) faults.push(ending);
  const logged = sections[i] ? sections[i].length : 0;
  // The front end ends a game on the opponent's last move without sending it, and a
  // resignation leaves the engine's last move in its own record only.
  const opponentMovedLast = (plies % 2 === 1) !== enginePlaysWhite;
  const expected = [plies];
  if (opponentMovedLast) expected.push(plies - 1);
  if (/resigns/.test(ending)) expected.push(plies + 1);
  if (!expected.includes(logged)) faults.push(`the engine's log has ${logged} moves`);
  else if (!sections[i].some((l) => /\{[+-]\d/.test(l))) faults.push("no score in the engine's log");
  console.log(faults.length ? `FAIL ${name}: ${faults.join('; ')}` : `ok ${name}`);
  if (opponentFlagged && !faults.length) console.log(`note game ${i + 1}: the opponent lost on time`);
}
// Refusals and forfeits that the front end wrote only to its debug log.
const lines = debug.split('\n').filter((l) =>
  /<(first|second)\s*: (Illegal move|Error \(unknown command\): [A-H][1-8][A-H][1-8])/i.test(l)
  || /False (win|draw|loss)? ?claim|forfeit/i.test(l));
if (lines.length) console.log(`FAIL debug log: ${lines.slice(0, 5).join(' | ')}`);
EOF
}

# xboard_run NAME GAMES RUN.SH-OPTIONS...: tolvane plays first, the peer second.
xboard_run() {
    local name=$1 games=$2
    shift 2
    local dir=$out/$name start=$SECONDS rc=0
    seat "$dir/seat"
    mkdir -p "$dir/peer" # the peer's own files (GNU Chess writes a log of each game)
    echo "== xboard: $name ($games games, $*)"
    bash "$out/harness/realclient/run.sh" --fcp ./tolvane --fd "$dir/seat" \
        --scp "$xboard_peer" --sd "$dir/peer" --games "$games" --pause 1000 --out "$dir" "$@" \
        -- -adjudicateLossThreshold -800 -adjudicateDrawMoves 60 \
        >"$dir/run.out" 2>&1 || rc=$?
    if [ "$rc" -eq 0 ]; then
        pass "$name: xboard ended by itself ($((SECONDS - start)) s)"
    else
        fail "$name: xboard exit status $rc, see $dir/run.out"
    fi
    verdicts "$name" < <(xboard_check "$name" "$games")
}

# verdicts NAME: counts the lines "ok TEXT" and "FAIL TEXT" of a check.
verdicts() {
    local verdict rest
    while read -r verdict rest; do
        case $verdict in
        ok) pass "$1: $rest" ;;
        note) echo "  note  $1: $rest" ;;
        *) fail "$1: $rest" ;;
        esac
    done
}

# harness_run NAME LEVEL GAMES: a match of tolvane against the peer through the runner.
harness_run() {
    local name=$1 level=$2 games=$3
    local dir=$out/$name start=$SECONDS
    seat "$dir-seat"
    mkdir -p "$dir-peer"
    echo "== harness: $name ($games games at level $level)"
    node "$out/harness/match/match.js" \
        --engine cmd=./tolvane dir="$dir-seat" isolate=1 --engine "cmd=$peer_cmd" dir="$dir-peer" isolate=1 name="$peer_name" \
        --games "$games" --level "$level" --concurrency 2 --resign 3:800 --maxmoves 60 \
        --out "$dir" >"$dir.out" 2>&1
    echo "   $(grep -m1 '^Score of' "$dir.out") ($((SECONDS - start)) s)"
    verdicts "$name" < <(node - "$dir/summary.json" "$games" <<'EOF'
const fs = require('fs');
const [file, planned] = [process.argv[2], Number(process.argv[3])];
let s = { games: [], tallies: {} };
try { s = JSON.parse(fs.readFileSync(file, 'utf8')); } catch (e) { console.log(`FAIL no summary: ${e.message}`); }
const counters = ['illegal', 'rejected', 'falseClaims', 'forfeits', 'crashes', 'hangs', 'outOfTurn'];
const isEngine = (who) => /tolvane/i.test(who);
for (const [who, t] of Object.entries(s.tallies)) {
  const counted = counters.filter((k) => t[k] && (isEngine(who) || k !== 'forfeits'))
    .map((k) => `${k} ${t[k]}`);
  if (counted.length) console.log(`FAIL ${who}: ${counted.join(', ')}`);
  else if (t.forfeits) console.log(`note ${who}: lost ${t.forfeits} on time`);
}
for (let i = 0; i < planned; i++) {
  const g = s.games.find((x) => x.round === i + 1);
  if (!g) { console.log(`FAIL game ${i + 1}: not played`); continue; }
  const name = `game ${g.round} ${g.white} - ${g.black} ${g.result} {${g.reason}}, ${g.plies} plies`;
  const loser = g.result === '1-0' ? g.black : g.result === '0-1' ? g.white : '';
  const opponentFlagged = g.termination === 'time forfeit' && loser && !isEngine(loser);
  const sound = g.termination === 'normal' || g.termination === 'adjudication' || opponentFlagged;
  console.log(`${sound ? 'ok' : 'FAIL'} ${name}`);
}
EOF
    )
}

stage_start=$SECONDS
xboard_run xboard 2 --tc 0:20 --inc 0
xboard_run xboard-ponder 1 --tc 0:20 --mps 40 --ponder
harness_run harness-increment "0 0:05 1" 2
harness_run harness-session "20 0:10 0" 2
echo
echo "games: $((SECONDS - stage_start)) s; PGNs, logs and transcripts in $out"
finish
