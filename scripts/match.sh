#!/usr/bin/env bash
# match.sh [options] PEER: a match of tolvane against another xboard engine through the
# harness's match runner (../shared/harness/match), with its openings (each played twice,
# colours swapped), both colours, several games at once, and its arbiter. Not part of the tests.
#
#   --engine PATH      the engine (default build-release/tolvane); the book beside it
#                      (book/Tolvane.bo2 of its folder) goes with it
#   --games N          games (default 100)
#   --level "M B I"    xboard level: moves per session, base in minutes or min:sec, increment
#                      (default "40 1 0": 40 moves in a minute)
#   --concurrency N    games at once (default 2)
#   --ponder           both engines ponder; the ponder hits of the engine are counted
#   --out DIR          where the PGN, the transcripts and the summary go (default
#                      matches/PEER-DATE-TIME)
#   --                 the rest goes to the runner as is (--resign 4:800, --maxmoves 150 ...)
#   PEER               a peer by short name: fairymax, phalanx, sjeng, gnuchess, hoichess,
#                      toga2, glaurung, ethereal, stockfish (the UCI ones through polyglot,
#                      one thread, Hash 64, no book), or any xboard engine's command line
#                      (Debian puts the engines in /usr/games, which is added to PATH)
#
# Prints the score, the Elo difference with its 95% margin, and the counts of illegal
# moves, time losses, crashes and false claims (and refused moves and hangs) of both engines;
# the PGN is OUT/games.pgn. A peer that is not found or does not start is named ("cannot
# start") and the status is 1; a bad argument is named and the status is 2. The harness is
# copied into OUT first (it may be read-only); TOLVANE_HARNESS names another one. Keep the run
# off the cores others need with taskset.
set -euo pipefail
# The whole script is read before it runs (the braces), so that editing or updating it while
# a match runs does not change the running one.
{
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/peers.sh"
engine=$root/build-release/tolvane
games=100 level="40 1 0" concurrency=2 ponder=() out="" peer="" extra=()
usage() {
    sed -n '2,/^set /p' "$0" | sed '$d; s/^# \{0,1\}//'
    exit 0
}
die() {
    echo "match.sh: $*" >&2
    exit 2
}
count() { [[ $2 =~ ^[0-9]+$ ]] && [ "$2" -gt 0 ] || die "$1 wants a whole number above 0, not '$2'"; }
while [ $# -gt 0 ]; do
    case "$1" in
    --engine | --games | --level | --concurrency | --out) [ $# -ge 2 ] || die "$1 needs a value" ;;
    esac
    case "$1" in
    --engine) engine=$2 && shift 2 ;;
    --games) count "$1" "$2" && games=$2 && shift 2 ;;
    --level)
        [[ $2 =~ ^[0-9]+\ [0-9]+(:[0-9]+)?(\ [0-9]+(\.[0-9]+)?)?$ ]] ||
            die "--level wants \"MOVES BASE INCREMENT\" (\"40 1 0\", \"0 0:05 0.1\"), not '$2'"
        level=$2 && shift 2
        ;;
    --concurrency) count "$1" "$2" && concurrency=$2 && shift 2 ;;
    --ponder) ponder=(--ponder) && shift ;;
    --out) out=$2 && shift 2 ;;
    -h | --help) usage ;;
    --)
        shift
        extra=("$@")
        break
        ;;
    -*) die "unknown option '$1' (--help lists the options)" ;;
    *)
        [ -z "$peer" ] || die "one peer only ('$peer' and '$1'); quote a command line with arguments"
        peer=$1
        shift
        ;;
    esac
done
[ -n "$peer" ] || die "name the peer (--help lists the options)"
export PATH="$PATH:/usr/games"
harness=$(harness_folder "$root")
missing=$(peer_missing "$peer" "$harness" | paste -sd ' ')
[ -z "$missing" ] || { echo "match.sh: $peer cannot start: $missing not found" >&2 && exit 1; }
[ -x "$engine" ] || { echo "match.sh: no engine at $engine (build it first)" >&2 && exit 1; }
[ -f "$harness/match/match.js" ] || { echo "match.sh: no harness at $harness" >&2 && exit 1; }
name=$(basename "${peer%% *}")
command=$(peer_command "$peer" "$harness")
out=${out:-$root/matches/$name-$(date +%Y%m%d-%H%M%S)}
mkdir -p "$out"
out=$(cd "$out" && pwd)

harness_copy "$out" "$harness"
mkdir -p "$out/seat" "$out/peer"
cp "$engine" "$out/seat/tolvane"
command=$(peer_command "$peer" "$out/harness")
# The book the build made beside the engine, when there is one (the engine reads it from its
# folder; each seat learns in its own copy).
book="$(dirname "$engine")/book/Tolvane.bo2"
[ ! -f "$book" ] || cp "$book" "$out/seat/"

echo "tolvane vs $peer: $games games at level $level, $concurrency at once${ponder:+, pondering}"
node "$out/harness/match/match.js" --engine cmd=./tolvane dir="$out/seat" isolate=1 \
    --engine "cmd=$command" dir="$out/peer" isolate=1 name="$name" --games "$games" --level "$level" \
    --concurrency "$concurrency" ${ponder[@]+"${ponder[@]}"} --out "$out/run" \
    ${extra[@]+"${extra[@]}"} >"$out/progress.txt" 2>&1 || true

# A peer that never got through its start-up lost every game it was seated for: say so.
if [ ! -f "$out/run/summary.json" ]; then
    echo "match.sh: the runner stopped without a summary:" >&2
    tail -n 5 "$out/progress.txt" >&2
    exit 1
fi
failure=$(node -e '
const s = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
const g = s.games.find((x) => /failed to start/.test(x.reason) && (x.reason.startsWith("both") ||
  (x.reason.startsWith("White") ? x.white : x.black) !== "tolvane"));
if (g) console.log(g.reason.replace(/^.*failed to start: /, ""));' "$out/run/summary.json")
if [ -n "$failure" ]; then
    echo "match.sh: $peer cannot start ($failure); see $out/run/logs" >&2
    exit 1
fi

node - "$out/run" "${#ponder[@]}" <<'EOF' | tee "$out/report.txt"
const fs = require('fs');
const [dir, pondering] = [process.argv[2], process.argv[3] === '1'];
const s = JSON.parse(fs.readFileSync(`${dir}/summary.json`, 'utf8'));
const text = fs.readFileSync(`${dir}/summary.txt`, 'utf8').split('\n');
for (const l of text) if (/^(Score of|Elo difference)/.test(l)) console.log(l);
const counts = [['illegal', 'illegal moves'], ['forfeits', 'time losses'], ['crashes', 'crashes'],
  ['falseClaims', 'false claims'], ['rejected', 'refused moves'], ['hangs', 'hangs']];
for (const [who, t] of Object.entries(s.tallies))
  console.log(`${who}: ${counts.map(([k, label]) => `${t[k] || 0} ${label}`).join(', ')}`);
const reasons = {};
for (const g of s.games) reasons[`${g.result} ${g.reason}`] = (reasons[`${g.result} ${g.reason}`] || 0) + 1;
console.log(`games played: ${s.games.length} of ${s.info.planned}; endings:`);
for (const [r, n] of Object.entries(reasons).sort((a, b) => b[1] - a[1])) console.log(`  ${String(n).padStart(4)}  ${r}`);
if (!pondering) process.exit(0);

// Ponder hits: the opponent played the reply that the engine's last variation before its
// move expected (its second move); "at once" when the engine answered within 50 ms.
const castle = { 'O-O': ['e1g1', 'e8g8'], 'O-O-O': ['e1c1', 'e8c8'] };
const coord = (m, white) => (castle[m] ? castle[m][white ? 0 : 1] : m.toLowerCase().replace('=', ''));
let expected = 0, hits = 0, atOnce = 0;
for (const f of fs.readdirSync(`${dir}/logs`).filter((x) => x.endsWith('.log'))) {
  const lines = fs.readFileSync(`${dir}/logs/${f}`, 'utf8').split('\n');
  const head = (lines[0] || '').match(/tolvane \((White|Black)\)/);
  if (!head) continue;
  const side = head[1][0], white = side === 'W';
  let think = null, guess = null, sentAt = null;
  for (const l of lines) {
    const m = l.match(/^\s*([\d.]+) (W|B) ([<>]) (.*)$/);
    if (!m || m[2] !== side) continue;
    const [t, dir2, body] = [Number(m[1]), m[3], m[4].trim()];
    if (dir2 === '>' && /^[a-h][1-8][a-h][1-8][qrbn]?$/.test(body)) {
      if (guess) { expected++; if (guess === body) { hits++; sentAt = t; } else sentAt = null; }
      guess = null; think = null;
      continue;
    }
    if (dir2 !== '<') continue;
    const pv = body.match(/^\d+\s+-?\d+\s+\d+\s+\d+\s+(.*)$/);
    if (pv) { think = pv[1].split(/\s+/); continue; }
    const mv = body.match(/^move (\S+)/);
    if (!mv) continue;
    if (sentAt !== null && t - sentAt < 0.05) atOnce++;
    sentAt = null;
    guess = think && think.length > 1 && coord(think[0], white) === coord(mv[1], white) ? coord(think[1], !white) : null;
    think = null;
  }
}
console.log(`ponder hits: ${hits} of ${expected} expected replies (${atOnce} answered at once, ${hits - atOnce} searched on)`);
EOF
echo "PGN: $out/run/games.pgn; transcripts: $out/run/logs; summary: $out/run/summary.txt"
exit
}
