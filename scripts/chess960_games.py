#!/usr/bin/env python3
"""chess960_games.py [--games N] [--concurrency C] [--tc BASE+INC] [--first CMD] [--second CMD]
[--first-options NAME=VALUE,...] [--second-options ...] [--seed S] [--out DIR]

Chess960 games between two UCI engines (by default the engine's modern search against its
classic one), both with UCI_Chess960 on. Start positions are drawn by number (seeded) and
each is played twice, colours swapped. An independent referee checks every move: Debian's
Stockfish (UCI_Chess960 on, STOCKFISH names another) lists the legal moves of each position
(go perft 1) and says whether the side to move is in check; a move it does not list is an
illegal move, and every castling (the king taking its own rook) is counted with it.

A game ends by mate or stalemate (the referee's list is empty), by threefold repetition, the
fifty-move rule or bare kings, by time (the clock runs from "go" to "bestmove"), or is called
a draw after --max-plies. An engine that dies, does not answer within its clock and a grace
second, or says "illegal" in an info string (a refused position or move) fails the game.

One line per game, a PGN-like record per game in DIR (default build-release/chess960-games),
and a summary: games, results, illegal moves, refusals, crashes, time losses, castlings
checked. Exit status 0 only when no game had an illegal move, a refusal or a crash."""

import argparse
import os
import queue
import random
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import chess960  # noqa: E402

GRACE_SECONDS = 1.0


def parse_options(text):
    options = [("UCI_Chess960", "true"), ("Threads", "1")]
    for item in filter(None, (text or "").split(",")):
        name, value = item.split("=", 1)
        options.append((name, value))
    return options


def is_castling(fen, move):
    """Does move (UCI, Chess960 form) take a king to its own rook in fen?"""
    rows = fen.split()[0].split("/")
    board = {}
    for r, row in enumerate(rows):
        f = 0
        for c in row:
            if c.isdigit():
                f += int(c)
            else:
                board[chr(ord("a") + f) + str(8 - r)] = c
                f += 1
    a, b = board.get(move[0:2]), board.get(move[2:4])
    return a is not None and b is not None and a in "Kk" and b == ("R" if a == "K" else "r")


def bare_kings(fen):
    pieces = [c for c in fen.split()[0] if c.isalpha() and c not in "Kk"]
    return not pieces or (len(pieces) == 1 and pieces[0] in "NBnb")


class Game:
    def __init__(self, number, start, white, black, args):
        self.number = number
        self.start = start
        self.names = (white, black)
        self.args = args
        self.moves = []
        self.result = None
        self.reason = None
        self.failure = None
        self.castlings = 0
        self.time_loss = False

    def play(self, specs):
        base, inc = self.args.base, self.args.inc
        engines = []
        referee = None
        try:
            referee = chess960.Engine(self.args.referee, [("UCI_Chess960", "true")], "referee")
            for name in self.names:
                command, options = specs[name]
                engine = chess960.Engine(command, options, name)
                engine.send("ucinewgame")
                engine.ready()
                engines.append(engine)
            clock = [base, base]
            seen = {}
            side = 0 if self.start.split()[1] == "w" else 1
            while True:
                legal = chess960.perft_moves(referee, self.start, self.moves, 1)
                fen, in_check = chess960.board_state(referee)
                if not legal:
                    self.finish(("0-1" if side == 0 else "1-0") if in_check else "1/2-1/2",
                                "mate" if in_check else "stalemate")
                    return
                key = " ".join(fen.split()[:4])
                seen[key] = seen.get(key, 0) + 1
                if seen[key] >= 3:
                    self.finish("1/2-1/2", "repetition")
                    return
                if int(fen.split()[4]) >= 100:
                    self.finish("1/2-1/2", "fifty moves")
                    return
                if bare_kings(fen):
                    self.finish("1/2-1/2", "bare kings")
                    return
                if len(self.moves) >= self.args.max_plies:
                    self.finish("1/2-1/2", "adjudicated")
                    return
                engine = engines[side]
                engine.send("position fen %s%s" % (self.start, " moves " + " ".join(self.moves)
                                                   if self.moves else ""))
                engine.send("go wtime %d btime %d winc %d binc %d" % (
                    clock[0] * 1000, clock[1] * 1000, inc * 1000, inc * 1000))
                started = time.monotonic()
                seen_lines = []
                try:
                    line = engine.wait_for("bestmove", clock[side] + GRACE_SECONDS, seen_lines)
                except (queue.Empty, EOFError) as error:
                    self.fail("%s: no answer (%s)" % (engine.name, type(error).__name__))
                    return
                finally:
                    for seen_line in seen_lines:
                        if seen_line.startswith("info string") and "illegal" in seen_line:
                            self.fail("%s refused: %s" % (engine.name, seen_line))
                if self.failure:
                    return
                clock[side] -= time.monotonic() - started
                if clock[side] < 0:
                    self.time_loss = True
                    self.finish("0-1" if side == 0 else "1-0", "%s lost on time" % engine.name)
                    return
                clock[side] += inc
                move = line.split()[1] if len(line.split()) > 1 else "0000"
                if move not in legal:
                    self.fail("%s played an illegal move %s after %s" % (
                        engine.name, move, " ".join(self.moves)))
                    return
                if is_castling(fen, move):
                    self.castlings += 1
                self.moves.append(move)
                side ^= 1
        except (EOFError, queue.Empty, BrokenPipeError) as error:
            self.fail("an engine ended or hung: %s" % error)
        finally:
            for engine in engines + ([referee] if referee else []):
                if not engine.alive() and engine is not referee and not self.failure:
                    self.fail("%s crashed" % engine.name)
                engine.quit()

    def finish(self, result, reason):
        self.result, self.reason = result, reason

    def fail(self, why):
        if not self.failure:
            self.failure = why
            self.result, self.reason = "*", why

    def record(self):
        return ('[Event "Chess960 test"]\n[Round "%d"]\n[White "%s"]\n[Black "%s"]\n'
                '[Result "%s"]\n[Variant "chess960"]\n[FEN "%s"]\n[Termination "%s"]\n\n%s %s\n'
                % (self.number, self.names[0], self.names[1], self.result, self.start,
                   self.reason, " ".join(self.moves), self.result))


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    engine_path = os.path.join(root, "build-release", "tolvane")
    parser = argparse.ArgumentParser()
    parser.add_argument("--games", type=int, default=100)
    parser.add_argument("--concurrency", type=int, default=4)
    parser.add_argument("--tc", default="10+0.1")
    parser.add_argument("--first", default=engine_path)
    parser.add_argument("--second", default=engine_path)
    parser.add_argument("--first-options", default="Search=MODERN")
    parser.add_argument("--second-options", default="Search=CLASSIC")
    parser.add_argument("--seed", type=int, default=960)
    parser.add_argument("--max-plies", type=int, default=400)
    parser.add_argument("--out", default=os.path.join(root, "build-release", "chess960-games"))
    parser.add_argument("--referee", default=os.environ.get("STOCKFISH", "/usr/games/stockfish"))
    args = parser.parse_args()
    base, inc = args.tc.split("+")
    args.base, args.inc = float(base), float(inc)
    os.makedirs(args.out, exist_ok=True)
    specs = {"first": (args.first, parse_options(args.first_options)),
             "second": (args.second, parse_options(args.second_options))}
    rng = random.Random(args.seed)
    games = []
    for number in range(args.games):
        if number % 2 == 0:
            start = chess960.start_fen(rng.randrange(960))
        pair = ("first", "second") if number % 2 == 0 else ("second", "first")
        games.append(Game(number + 1, start, pair[0], pair[1], args))
    work = queue.Queue()
    for game in games:
        work.put(game)
    lock = threading.Lock()

    def worker():
        while True:
            try:
                game = work.get_nowait()
            except queue.Empty:
                return
            game.play(specs)
            with lock:
                print("game %3d %s-%s %s %s (%d plies, %d castlings)%s" % (
                    game.number, game.names[0], game.names[1], game.result, game.reason,
                    len(game.moves), game.castlings,
                    " FAILED: " + game.failure if game.failure else ""))
                sys.stdout.flush()
                with open(os.path.join(args.out, "game%03d.pgn" % game.number), "w") as out:
                    out.write(game.record())

    threads = [threading.Thread(target=worker) for _ in range(args.concurrency)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    points = sum(1.0 if (g.result == "1-0") == (g.names[0] == "first") and g.result != "1/2-1/2"
                 else 0.5 if g.result == "1/2-1/2" else 0.0
                 for g in games if g.result in ("1-0", "0-1", "1/2-1/2"))
    failed = [g for g in games if g.failure]
    illegal = sum("illegal move" in g.failure for g in failed)
    refused = sum("refused" in g.failure for g in failed)
    print("%d games: first %.1f points; %d illegal moves, %d refusals, %d crashes or hangs, "
          "%d time losses, %d castlings checked" % (
              len(games), points, illegal, refused, len(failed) - illegal - refused,
              sum(g.time_loss for g in games), sum(g.castlings for g in games)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
