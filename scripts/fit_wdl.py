#!/usr/bin/env python3
"""fit_wdl.py GAMES.PGN: fits the engine's win, draw and loss model to its own games.

Each engine move of the PGN carries the mover's score in pawns ({+0.54/12 0.08s}, as the
harness's match runner writes it). For every such move (book moves, the first 8 plies and
scores beyond 10 pawns and games lost on time left out) the sample is (score x in centipawns, game ply, outcome for
the mover). The model is a pair of logistic curves:

    win  = 1 / (1 + exp((a - x) / b))
    loss = 1 / (1 + exp((a + x) / b))
    draw = 1 - win - loss

with a and b constant, or linear in t = min(ply, 160) / 80. Both are fitted by maximum
likelihood (Nelder-Mead); the ply form is kept when it pays (a better log-likelihood by more
than 0.002 a sample). Prints the constants, the log-likelihoods and a table of observed against
predicted chances by score.
"""

import math
import re
import sys

MOVE_SCORE = re.compile(r"\{([+-]?\d+\.\d+)/\d+[^}]*\}")
MAX_PLY_T = 160
PLY_SCALE = 80.0


def samples(path):
    text = open(path, encoding="utf-8", errors="replace").read()
    out = []
    used = 0
    for game in re.split(r"\n(?=\[Event )", text):
        result = re.search(r'\[Result "([^"]+)"\]', game)
        if result is None or result.group(1) not in ("1-0", "0-1", "1/2-1/2"):
            continue
        # A game lost on time was decided by the clock, not by the positions.
        if '[Termination "time forfeit"]' in game:
            continue
        used += 1
        white_score = {"1-0": 1, "0-1": -1, "1/2-1/2": 0}[result.group(1)]
        body = game[game.rfind("]") + 1:]
        # The moves with their comments, in order: "N." numbers mark White's moves.
        ply = 0
        for token in re.finditer(r"(\d+)\.(\.\.)?|\{[^}]*\}|[^\s{}]+", body):
            word = token.group(0)
            if re.fullmatch(r"\d+\.(\.\.)?", word):
                continue
            if word.startswith("{"):
                m = MOVE_SCORE.fullmatch(word)
                if m is None or ply <= 8:
                    continue
                x = float(m.group(1)) * 100
                if abs(x) > 1000:
                    continue
                mover = 1 if ply % 2 == 1 else -1  # the move just read: odd plies are White's
                out.append((x, ply, white_score * mover))
                continue
            if word in ("1-0", "0-1", "1/2-1/2", "*"):
                break
            ply += 1
    return out, used


def chances(params, x, ply, with_ply):
    if with_ply:
        t = min(ply, MAX_PLY_T) / PLY_SCALE
        a = params[0] + params[1] * t
        b = params[2] + params[3] * t
    else:
        a, b = params[0], params[1]
    b = max(b, 1.0)
    win = 1.0 / (1.0 + math.exp(max(min((a - x) / b, 50), -50)))
    loss = 1.0 / (1.0 + math.exp(max(min((a + x) / b, 50), -50)))
    return win, max(1.0 - win - loss, 1e-9), loss


def log_likelihood(params, data, with_ply):
    total = 0.0
    for x, ply, outcome in data:
        win, draw, loss = chances(params, x, ply, with_ply)
        p = win if outcome > 0 else loss if outcome < 0 else draw
        total += math.log(max(p, 1e-12))
    return total / len(data)


def nelder_mead(f, start, step, iterations=600):
    n = len(start)
    points = [list(start)]
    for i in range(n):
        p = list(start)
        p[i] += step[i]
        points.append(p)
    values = [f(p) for p in points]
    for _ in range(iterations):
        order = sorted(range(n + 1), key=lambda i: values[i])
        points = [points[i] for i in order]
        values = [values[i] for i in order]
        centre = [sum(p[i] for p in points[:-1]) / n for i in range(n)]
        worst = points[-1]
        reflected = [c + (c - w) for c, w in zip(centre, worst)]
        fr = f(reflected)
        if fr < values[0]:
            expanded = [c + 2 * (c - w) for c, w in zip(centre, worst)]
            fe = f(expanded)
            points[-1], values[-1] = (expanded, fe) if fe < fr else (reflected, fr)
        elif fr < values[-2]:
            points[-1], values[-1] = reflected, fr
        else:
            contracted = [c + 0.5 * (w - c) for c, w in zip(centre, worst)]
            fc = f(contracted)
            if fc < values[-1]:
                points[-1], values[-1] = contracted, fc
            else:
                best = points[0]
                points = [best] + [[b + 0.5 * (p - b) for b, p in zip(best, q)] for q in points[1:]]
                values = [values[0]] + [f(p) for p in points[1:]]
    i = min(range(n + 1), key=lambda i: values[i])
    return points[i], values[i]


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: fit_wdl.py GAMES.PGN")
    data, used = samples(sys.argv[1])
    games = open(sys.argv[1], encoding="utf-8", errors="replace").read().count("[Event ")
    if len(data) < 100:
        sys.exit(f"fit_wdl.py: only {len(data)} samples")
    plain, plain_nll = nelder_mead(lambda p: -log_likelihood(p, data, False), [150, 80], [50, 20])
    plied, plied_nll = nelder_mead(
        lambda p: -log_likelihood(p, data, True), [plain[0], 0, plain[1], 0], [50, 50, 20, 20])
    with_ply = plain_nll - plied_nll > 0.002
    results = [o for _, _, o in data]
    print(f"games {games} ({used} used), samples {len(data)}: wins {results.count(1)}, draws "
          f"{results.count(0)}, losses {results.count(-1)} (for the mover)")
    print(f"constant a, b: a = {plain[0]:.1f}, b = {plain[1]:.1f} cp; "
          f"log-likelihood {-plain_nll:.4f} a sample")
    print(f"linear in t = min(ply, {MAX_PLY_T}) / {PLY_SCALE:.0f}: a = {plied[0]:.1f} + "
          f"{plied[1]:.1f} t, b = {plied[2]:.1f} + {plied[3]:.1f} t cp; "
          f"log-likelihood {-plied_nll:.4f} a sample")
    print("kept:", "the ply form" if with_ply else "the constant form")
    params = plied if with_ply else plain
    print("score (cp)   n   observed W/D/L %   predicted W/D/L %")
    edges = [-1000, -300, -150, -75, -25, 25, 75, 150, 300, 1000]
    for low, high in zip(edges, edges[1:]):
        rows = [(x, p, o) for x, p, o in data if low <= x < high]
        if not rows:
            continue
        n = len(rows)
        observed = [100 * sum(1 for r in rows if r[2] == k) / n for k in (1, 0, -1)]
        predicted = [0.0, 0.0, 0.0]
        for x, p, _ in rows:
            for k, c in enumerate(chances(params, x, p, with_ply)):
                predicted[k] += 100 * c / n
        print(f"{low:5d}..{high:<5d} {n:5d}   {observed[0]:4.0f} {observed[1]:4.0f} "
              f"{observed[2]:4.0f}        {predicted[0]:4.0f} {predicted[1]:4.0f} "
              f"{predicted[2]:4.0f}")


if __name__ == "__main__":
    main()
