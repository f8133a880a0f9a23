#pragma once
// What a move of the modern search is in its position: a capture, a tactical move (one that
// changes material), the kind it takes, and its place in the capture order.

#include "board/castling.h"
#include "board/position.h"
#include "board/types.h"
#include "search/modern/constants.h"

namespace modern {

inline bool IsCapture(const Position& p, Move m)
{
    return CapturedOnTarget(p, m) != EMPTY || MoveKind(m) == MOVE_EN_PASSANT;
}

// A move that changes material: a capture or a queen promotion.
inline bool IsTactical(const Position& p, Move m)
{
    return IsCapture(p, m) || MoveKind(m) == MOVE_PROMOTE_QUEEN;
}

inline int CapturedKind(const Position& p, Move m)
{
    if (MoveKind(m) == MOVE_EN_PASSANT)
        return WHITE_PAWN;
    const int victim = CapturedOnTarget(p, m);
    return victim == EMPTY ? -1 : p.pieceKind[victim];
}

// The order of captures: the most valuable victim first, then the least valuable capturer.
inline int MvvLva(const Position& p, Move m)
{
    const int victim = CapturedKind(p, m);
    const int victimValue = victim < 0 ? 0 : SEE_VALUE[victim];
    const int promotion = IsPromotion(m) ? SEE_VALUE[QUEEN] : 0;
    return (victimValue + promotion) * 8 - SEE_VALUE[p.pieceKind[p.board[MoveFrom(m)]]] / 100;
}

} // namespace modern
