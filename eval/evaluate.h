#pragma once
// The static evaluation: material and the piece-square sum carried by the Position, plus
// phase-dependent pattern terms (development, castling, trapped and shut-in pieces, rook and
// bishop pairs, king shelter and attackers, trading down), the pawn term, mobility and
// contacts, endgame knowledge and the draw caps. Terms are summed from White's point of view;
// the result is for the side to move and always a multiple of 3. The worth of a draw comes
// from the caller (the search that evaluates). Nothing is allocated; the only state touched is
// the position's phase and one pawn hash entry.

#include "board/position.h"

// The terms of one evaluation, for the developer tool. A term whose phase condition failed
// has used == false.
enum EvalTerm : int {
    TERM_DEVELOPMENT,
    TERM_CASTLING,
    TERM_TRAPPED_PIECES,
    TERM_PIECE_PAIRS,
    TERM_SHUT_IN_ROOKS,
    TERM_KING_SAFETY,
    TERM_TRADING_DOWN,
    TERM_PAWNS,
    TERM_ACTIVITY,
    TERM_ENDGAME,
    TERM_PAWNLESS_ENDING,
    TERM_COUNT
};

struct EvalTrace {
    int phase;
    int value[TERM_COUNT];
    bool used[TERM_COUNT];
    int whiteShelter;
    int blackShelter;
    int material;
    int pstSum;
    int total; // before the draw caps
    int capped; // after the draw caps
    int rounded; // White's point of view
    int result; // for the side to move
};

// The worth of a draw from White's point of view, for an engine that searches for rootSide
// (0 White, 1 Black) and to which a draw is worth drawScore (0, or 100 against certain
// opponents).
constexpr int DrawValue(int rootSide, int drawScore)
{
    return rootSide == WHITE ? drawScore : -drawScore;
}

// Score of position for side to move (0 White, 1 Black), with drawValue (DrawValue) the score
// of a drawn position. Writes the position's phase.
[[nodiscard]] int Evaluate(int side, Position& position, int drawValue);

// The same evaluation, filling trace with each term.
int EvaluateTraced(int side, Position& position, int drawValue, EvalTrace& trace);

// Mobility and contacts of both sides, White's point of view. The rook lines are the absolute
// step between a side's connected rooks (1 on a rank, 8 on a file), 0 when not connected.
[[nodiscard]] int EvaluateActivity(const Position& position, int whiteRookLine, int blackRookLine);

// Endings without pawns and with at most four pieces, White's point of view; drawValue as for
// Evaluate.
[[nodiscard]] int EvaluatePawnlessEnding(const Position& position, int drawValue);
