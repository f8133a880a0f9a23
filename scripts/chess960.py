"""Chess960 helpers shared by the Chess960 scripts: the 960 start positions by their standard
numbers (518 is the standard one), and a small UCI engine driver."""

import subprocess
import threading
import queue

# Where the two knights stand among the five squares left after the bishops and the queen.
KNIGHT_PLACES = [(0, 1), (0, 2), (0, 3), (0, 4), (1, 2), (1, 3), (1, 4), (2, 3), (2, 4), (3, 4)]


def back_rank(number):
    """The white back rank of start position number (0..959), files a..h, as letters."""
    assert 0 <= number < 960
    rank = [None] * 8
    n, light = divmod(number, 4)
    rank[2 * light + 1] = "B"
    n, dark = divmod(n, 4)
    rank[2 * dark] = "B"
    n, queen = divmod(n, 6)
    empty = [f for f in range(8) if rank[f] is None]
    rank[empty[queen]] = "Q"
    empty = [f for f in range(8) if rank[f] is None]
    for place in KNIGHT_PLACES[n]:
        rank[empty[place]] = "N"
    empty = [f for f in range(8) if rank[f] is None]
    for f, piece in zip(empty, "RKR"):
        rank[f] = piece
    return "".join(rank)


def start_fen(number):
    """The FEN of start position number with Shredder castling letters (HAha for 518)."""
    rank = back_rank(number)
    rooks = [f for f in range(8) if rank[f] == "R"]
    files = "".join(chr(ord("A") + f) for f in reversed(rooks))
    return "%s/pppppppp/8/8/8/8/PPPPPPPP/%s w %s%s - 0 1" % (
        rank.lower(), rank, files, files.lower())


class Engine:
    """One UCI engine process: lines out, lines in through a reader thread."""

    def __init__(self, command, options=(), name=None):
        self.name = name or command
        self.process = subprocess.Popen(command, shell=True, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                        text=True, bufsize=1)
        self.lines = queue.Queue()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        self.send("uci")
        self.wait_for("uciok", 10)
        for name, value in options:
            self.send("setoption name %s value %s" % (name, value))
        self.ready()

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.rstrip("\r\n"))
        self.lines.put(None)

    def send(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def read(self, timeout):
        """The next line, or None at the end of output; raises queue.Empty after timeout."""
        return self.lines.get(timeout=timeout)

    def wait_for(self, first_word, timeout, seen=None):
        """Reads lines until one starts with first_word; returns it. Other lines go to seen."""
        while True:
            line = self.read(timeout)
            if line is None:
                raise EOFError("%s ended" % self.name)
            if line.split(" ", 1)[0] == first_word:
                return line
            if seen is not None:
                seen.append(line)

    def ready(self):
        self.send("isready")
        self.wait_for("readyok", 30)

    def alive(self):
        return self.process.poll() is None

    def quit(self):
        try:
            self.send("quit")
            self.process.wait(timeout=5)
        except Exception:
            self.process.kill()
            self.process.wait()


def perft_moves(engine, fen, moves, depth):
    """Stockfish's divide: {move: count} after fen and moves, with go perft depth."""
    engine.send("position fen %s%s" % (fen, " moves " + " ".join(moves) if moves else ""))
    engine.send("go perft %d" % depth)
    counts = {}
    while True:
        line = engine.read(120)
        if line is None:
            raise EOFError("referee ended")
        if line.startswith("Nodes searched"):
            return counts
        if ": " in line:
            move, count = line.split(": ", 1)
            if count.strip().isdigit():
                counts[move.strip()] = int(count)


def board_state(engine):
    """After a position command: Stockfish's FEN of the position and whether it is in check."""
    engine.send("d")
    fen = None
    checkers = ""
    while True:
        line = engine.read(30)
        if line is None:
            raise EOFError("referee ended")
        if line.startswith("Fen: "):
            fen = line[5:].strip()
        elif line.startswith("Checkers:"):
            checkers = line[len("Checkers:"):].strip()
            return fen, checkers != ""
