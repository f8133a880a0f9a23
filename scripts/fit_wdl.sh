#!/usr/bin/env bash
# fit_wdl.sh [--games N] [--level "MPS BASE INC"] [--concurrency N] [--out DIR] [ENGINE]:
# plays the modern search against itself through the harness's match runner (extended xboard
# mode, no book, the wide openings of sprt.sh: each line of the book's sources cut to 8 plies,
# in a fixed shuffled order, each played twice with colours swapped), then fits the win, draw
# and loss model of UCI_ShowWDL to the scores of those games (scripts/fit_wdl.py prints the
# constants and the fit). Defaults: 320 games at 5 s + 0.05 s, 4 at once, out
# build-release/wdl, ENGINE build-release/tolvane.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/peers.sh"
games=320 level="0 0:05 0.05" concurrency=4 out=$root/build-release/wdl
while [ $# -gt 0 ]; do
    case "$1" in
    --games) games=$2; shift 2 ;;
    --level) level=$2; shift 2 ;;
    --concurrency) concurrency=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    -*) echo "fit_wdl.sh: unknown option $1" >&2; exit 2 ;;
    *) break ;;
    esac
done
engine=$(cd "$(dirname "${1:-$root/build-release/tolvane}")" && pwd)/$(basename "${1:-tolvane}")
[ -x "$engine" ] || { echo "fit_wdl.sh: no engine $engine" >&2; exit 2; }
mkdir -p "$out"
harness_copy "$out" "$(harness_folder "$root")"
wide_openings "$root" >"$out/openings.txt"
# Each side in a folder of its own with a copy of the engine and no book beside it.
for side in a b; do
    rm -rf "${out:?}/$side"
    mkdir -p "$out/$side"
    cp "$engine" "$out/$side/tolvane"
done
rm -rf "$out/match"
node "$out/harness/match/match.js" \
    --engine "cmd=./tolvane -x -sMODERN" dir="$out/a" isolate=1 name=a \
    --engine "cmd=./tolvane -x -sMODERN" dir="$out/b" isolate=1 name=b \
    --games "$games" --level "$level" --concurrency "$concurrency" \
    --openings "$out/openings.txt" --out "$out/match" >"$out/match.log" ||
    echo "fit_wdl.sh: the match runner reported a fault (see $out/match.log); fitting what was played" >&2
python3 "$root/scripts/fit_wdl.py" "$out/match/games.pgn"
