#!/bin/bash
# Makes the data for `tolvane-tool tune fit`: quiet positions from fast self-play games of the
# engine (tune play), each labelled with the chance of a White win from a reference engine's
# score at a small fixed depth (Debian's Stockfish by default), 1 / (1 + 10^(-cp / 400)); a mate
# score counts as a win or a loss. The data stays in the build folder.
#
#   bash scripts/make_tune_data.sh [--games N] [--depth D] [--label-depth D] [--jobs J]
#                                  [--max N] [--tool PATH] [--reference PATH] [--out DIR]
#                                  [--no-games]
#
# Games: N per job (default 600) at search depth D (default 4), J jobs at once (default 6).
# Positions: duplicates dropped, shuffled, at most --max (default 400000) labelled. The result
# is OUT/data.txt (default build-release/tune), one "FEN;P" line per position. --no-games labels
# the games already in OUT (games*.txt) without playing new ones.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
arguments="$*"
games=600
depth=4
label_depth=8
jobs=6
max=400000
tool=$root/build-release/tolvane-tool
reference=/usr/games/stockfish
out=$root/build-release/tune
play=1

while [ $# -gt 0 ]; do
    case $1 in
    --games) games=$2; shift 2 ;;
    --depth) depth=$2; shift 2 ;;
    --label-depth) label_depth=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --max) max=$2; shift 2 ;;
    --tool) tool=$2; shift 2 ;;
    --reference) reference=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --no-games) play=0; shift ;;
    *) echo "make_tune_data: unknown option '$1'" >&2; exit 2 ;;
    esac
done

[ -x "$tool" ] || { echo "make_tune_data: no tool at $tool (build first)" >&2; exit 2; }
[ -x "$reference" ] || { echo "make_tune_data: no reference engine at $reference" >&2; exit 2; }
mkdir -p "$out"

# Step 1: the games, one file per job, each job with its own seed.
if [ "$play" = 1 ]; then
    pids=()
    for ((j = 1; j <= jobs; ++j)); do
        "$tool" tune play "$out/games$j.txt" "$games" "$depth" "$((j * 7919))" >"$out/play$j.log" &
        pids+=($!)
    done
    for pid in "${pids[@]}"; do wait "$pid"; done
fi

# Step 2: distinct positions (the result is dropped; a line cut short by a stopped game has
# none and is left out), shuffled with a fixed seed, cut to max.
grep -h ';' "$out"/games*.txt | cut -d';' -f1 | sort -u |
    shuf --random-source=<(yes) | head -n "$max" >"$out/positions.txt"
split -n "l/$jobs" -d "$out/positions.txt" "$out/part."

# Step 3: the labels, one reference engine per part.
label() {
    python3 - "$reference" "$label_depth" "$1" "$1.labelled" <<'EOF'
import math, subprocess, sys

engine, depth, source, target = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
p = subprocess.Popen([engine], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)

def send(line):
    p.stdin.write(line + "\n")

def wait_for(prefix):
    while True:
        line = p.stdout.readline()
        if not line:
            sys.exit("the reference engine stopped")
        if line.startswith(prefix):
            return line

send("uci"); wait_for("uciok")
send("setoption name Threads value 1"); send("setoption name Hash value 16")
send("isready"); wait_for("readyok")
with open(source) as src, open(target, "w") as dst:
    for fen in src:
        fen = fen.strip()
        if not fen:
            continue
        send("position fen " + fen); send("go depth " + depth)
        score = None
        while True:
            line = p.stdout.readline()
            if not line:
                sys.exit("the reference engine stopped")
            words = line.split()
            if "score" in words:
                i = words.index("score")
                score = (words[i + 1], int(words[i + 2]))
            if line.startswith("bestmove"):
                break
        if score is None:
            continue
        kind, value = score
        if fen.split()[1] == "b":
            value = -value
        if kind == "mate":
            chance = 1.0 if value > 0 else 0.0
        else:
            chance = 1.0 / (1.0 + 10.0 ** (-value / 400.0))
        dst.write("%s;%.4f\n" % (fen, chance))
send("quit")
EOF
}
pids=()
for part in "$out"/part.[0-9]*; do
    case $part in *.labelled) continue ;; esac
    label "$part" &
    pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid"; done
name=$(echo uci | "$reference" | sed -n 's/^id name //p' | head -n 1)
{
    echo "# $(cat "$out"/part.*.labelled | wc -l) quiet positions of self-play games (tune play, depth" \
        "$depth), labelled by ${name:-$reference} at depth $label_depth:"
    echo "#     bash scripts/make_tune_data.sh $arguments"
    cat "$out"/part.*.labelled
} >"$out/data.txt"
rm -f "$out"/part.*
echo "make_tune_data: $(grep -vc '^#' "$out/data.txt") positions in $out/data.txt"
