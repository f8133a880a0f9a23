#!/bin/bash
# Makes the data for `tolvane-tool tune fit` from the engine's own games alone: self-play of the
# modern search at a fixed node count (tolvane-tool nnue gen, with the hand-made evaluation),
# each kept position labelled with the chance of a White win from the search's own score,
# 1 / (1 + 10^(-score / 1600)) in 1/400 pawn, blended with the game's result by lambda (nnue
# fens). No other engine's judgement goes into the labels. The data stays in the build folder.
#
#   bash scripts/make_tune_data.sh [--games N] [--nodes N] [--jobs J] [--seed S] [--lambda L]
#                                  [--stretch F] [--max N] [--tool PATH] [--out DIR] [--no-games]
#
# Games: N (default 6000) at N nodes a move (default 5000) on J processes (default 6), seed S
# (default 1). Labels: the chance of the score times F (default 1) times L plus the result times
# 1 - L (default L 1); F near the evaluation's own scale against the labels (the "starting
# table's best K" that tune fit prints, over its K) keeps a fit from changing the table's size.
# Positions: duplicates dropped, shuffled, at most --max (default 400000). The result is
# OUT/data.txt (default build-release/tune), one "FEN;P" line per position after "#" lines
# naming how it was made. --no-games labels the games already in OUT/games.bin.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
arguments="$*"
games=6000
nodes=5000
jobs=6
seed=1
lambda=1
stretch=1
max=400000
tool=$root/build-release/tolvane-tool
out=$root/build-release/tune
play=1

while [ $# -gt 0 ]; do
    case $1 in
    --games) games=$2; shift 2 ;;
    --nodes) nodes=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --lambda) lambda=$2; shift 2 ;;
    --stretch) stretch=$2; shift 2 ;;
    --max) max=$2; shift 2 ;;
    --tool) tool=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --no-games) play=0; shift ;;
    *) echo "make_tune_data: unknown option '$1'" >&2; exit 2 ;;
    esac
done

[ -x "$tool" ] || { echo "make_tune_data: no tool at $tool (build first)" >&2; exit 2; }
mkdir -p "$out"

# Step 1: the games (appended to OUT/games.bin; its .txt says how each run was made).
if [ "$play" = 1 ]; then
    "$tool" nnue gen --out "$out/games.bin" --games "$games" --nodes "$nodes" --threads "$jobs" \
        --seed "$seed" --eval hce --progress 60
fi

# Step 2: the labelled positions; distinct positions (the first label kept), shuffled with a
# fixed seed, cut to max.
"$tool" nnue fens "$out/games.bin" --lambda "$lambda" --stretch "$stretch" --out "$out/labelled.txt" >/dev/null
{
    echo "# $(grep -vc '^#' "$out/labelled.txt") positions labelled by the modern search's own" \
        "scores (and results, lambda $lambda, stretch $stretch):"
    echo "#     bash scripts/make_tune_data.sh $arguments"
    grep '^#' "$out/labelled.txt"
    grep -v '^#' "$out/labelled.txt" | sort -s -t';' -k1,1 -u |
        shuf --random-source=<(yes) | head -n "$max"
} >"$out/data.txt"
rm -f "$out/labelled.txt"
echo "make_tune_data: $(grep -vc '^#' "$out/data.txt") positions in $out/data.txt"
