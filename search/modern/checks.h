#pragma once
// Does a move give check? The board walked from the move's squares, or the same answer read
// from a node's check squares (made once for all its moves).

#include <cstdlib>

#include "board/attacks.h"
#include "board/bitboard.h"
#include "board/pieces.h"
#include "board/position.h"
#include "board/sidetraits.h"
#include "board/tables.h"
#include "board/types.h"

namespace modern {

// Does move m of Us give check? Direct checks by the piece on its new square and checks
// uncovered along a line through its old one; castling and en passant count as checks (the
// callers only spare such moves from pruning).
template <int Us> inline bool GivesCheck(const Position& p, Move m)
{
    using U = SideTraits<Us>;
    using T = SideTraits<U::them>;
    const Move kind = MoveKind(m);
    if (kind == MOVE_CASTLE_SHORT || kind == MOVE_CASTLE_LONG || kind == MOVE_EN_PASSANT)
        return true;
    const int from = MoveFrom(m);
    const int to = MoveTo(m);
    const int king = p.pieceSquare[T::kingSlot];
    const int piece = IsPromotion(m) ? PromotionKind(m) : p.pieceKind[p.board[from]];
    if (piece == KNIGHT) {
        if ((knightSquares[to] >> king & 1) != 0)
            return true;
    } else if (piece == U::pawnKind) {
        const int file = FileOf(to);
        const int ahead = to + U::forward;
        if (ahead >= 0 && ahead < 64
            && ((file > 0 && ahead - 1 == king) || (file < 7 && ahead + 1 == king)))
            return true;
    } else if (piece != KING && (lineSquares[to] >> king & 1) != 0) {
        const int step = lineStep[to][king];
        const bool straight = stepClass[std::abs(step)] == STEP_STRAIGHT;
        if (piece == QUEEN || piece == (straight ? ROOK : BISHOP)) {
            int t = to + step;
            while (t != king && (p.board[t] == EMPTY || t == from))
                t += step;
            if (t == king)
                return true;
        }
    }
    return LineOpenedToKing(p, king, from, to, U::occupant);
}

// What a move of Us needs to be told a check at a glance: the squares from which each kind
// attacks the other king, and the pieces of Us that may stand between that king and a queen,
// rook or bishop of Us (the only ones whose move can uncover a check).
struct CheckSquares {
    Bitboard byKind[7];
    Bitboard uncovering;
    int king;
};

template <int Us> inline CheckSquares MakeCheckSquares(const Position& p, const PieceSets& s)
{
    using U = SideTraits<Us>;
    using T = SideTraits<U::them>;
    CheckSquares c {};
    c.king = p.pieceSquare[T::kingSlot];
    const Bitboard occupied = s.Occupied();
    const Bitboard diagonal = BishopAttacks(c.king, occupied);
    const Bitboard straight = RookAttacks(c.king, occupied);
    c.byKind[KNIGHT] = KnightAttacks(c.king);
    c.byKind[BISHOP] = diagonal;
    c.byKind[ROOK] = straight;
    c.byKind[QUEEN] = diagonal | straight;
    c.byKind[U::pawnKind] = PawnAttacks<U::them>(SquareBit(c.king));
    // A piece of Us first on a line from the king, with a slider of Us for that line next.
    const Bitboard ours = s.side[Us];
    const Bitboard diagonalSliders = ours & (s.kind[BISHOP] | s.kind[QUEEN]);
    const Bitboard straightSliders = ours & (s.kind[ROOK] | s.kind[QUEEN]);
    for (Bitboard first = (diagonal | straight) & ours; first != 0;) {
        const int square = PopSquare(first);
        const Bitboard behind = (SquareBit(square) & diagonal) != 0
            ? BishopAttacks(c.king, occupied ^ SquareBit(square)) & ~diagonal & diagonalSliders
            : RookAttacks(c.king, occupied ^ SquareBit(square)) & ~straight & straightSliders;
        if (behind != 0)
            c.uncovering |= SquareBit(square);
    }
    return c;
}

// GivesCheck read from the check squares c of p.
template <int Us> inline bool GivesCheck(const Position& p, const CheckSquares& c, Move m)
{
    using U = SideTraits<Us>;
    const Move kind = MoveKind(m);
    if (kind != MOVE_NORMAL)
        return GivesCheck<Us>(p, m); // castling, en passant, promotions: the walk of the board
    const int from = MoveFrom(m);
    const int to = MoveTo(m);
    if ((c.byKind[p.pieceKind[p.board[from]]] >> to & 1) != 0)
        return true;
    return (c.uncovering >> from & 1) != 0 && LineOpenedToKing(p, c.king, from, to, U::occupant);
}

} // namespace modern
