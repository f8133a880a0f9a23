#!/usr/bin/env python3
"""chess960_divide.py [--tool PATH] [--depth N] [--step K] [FEN...]: the divide counts of
tolvane-tool (--960) against Debian's Stockfish (go perft, UCI_Chess960 on) for every K-th
Chess960 start position (default every 9th: 107 positions, the standard one among them) and
for each FEN given. One line per position: number (or "fen"), total, and "ok" or the moves
whose counts differ. The last line is "N positions, N agree, N differ"; the exit status is 0
only when all agree. Stockfish is /usr/games/stockfish unless STOCKFISH names another."""

import argparse
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import chess960  # noqa: E402


def tolvane_divide(tool, fen, depth):
    out = subprocess.run([tool, "divide", "--960", fen, str(depth)], capture_output=True,
                         text=True, check=True).stdout
    counts = {}
    for line in out.splitlines():
        move, count = line.split()
        if move != "total":
            counts[move.lower()] = int(count)
    return counts


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", default=os.path.join(root, "build-release", "tolvane-tool"))
    parser.add_argument("--depth", type=int, default=4)
    parser.add_argument("--step", type=int, default=9)
    parser.add_argument("fens", nargs="*")
    args = parser.parse_args()
    stockfish = chess960.Engine(os.environ.get("STOCKFISH", "/usr/games/stockfish"),
                                [("UCI_Chess960", "true")], "stockfish")
    cases = [(str(n), chess960.start_fen(n)) for n in range(0, 960, args.step)]
    cases += [("fen", fen) for fen in args.fens]
    agree = 0
    for label, fen in cases:
        ours = tolvane_divide(args.tool, fen, args.depth)
        theirs = chess960.perft_moves(stockfish, fen, [], args.depth)
        differ = sorted(m for m in set(ours) | set(theirs) if ours.get(m) != theirs.get(m))
        total = sum(theirs.values())
        if differ:
            print("%s %s: %d, differ: %s" % (label, fen, total, " ".join(
                "%s %s/%s" % (m, ours.get(m), theirs.get(m)) for m in differ)))
        else:
            agree += 1
            print("%s %s: %d ok" % (label, fen, total))
        sys.stdout.flush()
    stockfish.quit()
    print("%d positions, %d agree, %d differ" % (len(cases), agree, len(cases) - agree))
    return 0 if agree == len(cases) else 1


if __name__ == "__main__":
    sys.exit(main())
