#pragma once
// The evaluation of the modern search: a tapered sum of terms, each a count times a weight of
// eval/modern/weights.h, taken between a middlegame and an endgame value by the material left.
// Terms: material, piece-square tables, mobility by piece kind, king safety (zone attacks, weak
// zone squares, attackers, safe checks, pawn shelter and storm), pawn structure and passed
// pawns, bishop pair, rooks on open files, outposts, threats, space and tempo. It reads only the
// placement and castling statuses of the position; it needs no preparation, allocates nothing and
// keeps no state. Its magnitude stays below SCORE_MATE_BOUND - 2000.

#include <cstdint>

#include "board/pieces.h"
#include "board/position.h"
#include "eval/modern/weights.h"

// The game phase at its fullest (all pieces on the board) and the endgame scale of an ordinary
// position (a drawish ending scales the endgame value down).
constexpr int MODERN_PHASE_MAX = 24;
constexpr int MODERN_SCALE_NORMAL = 64;

// The counts behind one evaluation, for the tuner: the evaluation is
// sum over w of (coefficient[w][White] - coefficient[w][Black]) times w's value, tapered by phase
// (middlegame share phase / 24) with the endgame value times scale / 64.
struct ModernTrace {
    int16_t coefficient[MODERN_WEIGHT_COUNT][2];
    int phase;
    int scale;
};

// Score of position for side to move (0 White, 1 Black), in 1/400 pawn.
[[nodiscard]] int EvaluateModern(int side, Position& position);
// The same with the piece sets of position at hand.
[[nodiscard]] int EvaluateModern(int side, const Position& position, const PieceSets& pieces);

// The same evaluation, filling trace with its counts.
int EvaluateModernTraced(int side, Position& position, ModernTrace& trace);
