#pragma once
// Piece sets (board/pieces.h) made from a parent's with the move played, and the attack test
// read from them: what the modern search keeps for each ply of its path, so that its exchange
// test, its tests of check and legality and the evaluation need not walk the board square by
// square.

#include "board/bitboard.h"
#include "board/castling.h"
#include "board/pieces.h"
#include "board/position.h"
#include "board/sidetraits.h"
#include "board/types.h"

// The sets after Us plays m (pseudo-legal) in p, whose sets are s.
template <int Us>
inline void PlayOnSets(PieceSets& child, const PieceSets& s, const Position& p, Move m)
{
    using U = SideTraits<Us>;
    using T = SideTraits<U::them>;
    child = s;
    const int from = MoveFrom(m);
    const int to = MoveTo(m);
    const int mover = p.pieceKind[p.board[from]];
    const Bitboard fromBit = SquareBit(from);
    const Bitboard toBit = SquareBit(to);
    const int victim = CapturedOnTarget(p, m);
    if (victim != EMPTY) {
        child.side[U::them] ^= toBit;
        child.kind[p.pieceKind[victim]] ^= toBit;
    }
    child.side[Us] ^= fromBit ^ toBit; // a castling king may stay where it is
    child.kind[mover] ^= fromBit;
    child.kind[IsPromotion(m) ? PromotionKind(m) : mover] ^= toBit;
    switch (MoveKind(m)) {
    case MOVE_EN_PASSANT: {
        const Bitboard taken = SquareBit(to - U::forward);
        child.side[U::them] ^= taken;
        child.kind[T::pawnKind] ^= taken;
        break;
    }
    case MOVE_CASTLE_SHORT:
    case MOVE_CASTLE_LONG: {
        // The rook may already stand on its goal, or on the king's: the changes are toggled.
        const CastlingRook rook = CastlingRookIn<Us>(p, MoveKind(m) == MOVE_CASTLE_SHORT);
        const Bitboard moved = SquareBit(rook.home) ^ SquareBit(rook.castled);
        child.side[Us] ^= moved;
        child.kind[ROOK] ^= moved;
        break;
    }
    default:
        break;
    }
}

// Is square attacked by a piece of By (its king too when WithKing)? The board's attack test read
// from the sets of the position.
template <int By, bool WithKing> inline bool AttackedOnSets(const PieceSets& s, int square)
{
    using B = SideTraits<By>;
    const Bitboard theirs = s.side[By];
    if ((PawnAttacks<B::them>(SquareBit(square)) & theirs & s.kind[B::pawnKind]) != 0
        || (KnightAttacks(square) & theirs & s.kind[KNIGHT]) != 0)
        return true;
    if (WithKing && (KingAttacks(square) & theirs & s.kind[KING]) != 0)
        return true;
    const Bitboard occupied = s.Occupied();
    const Bitboard queens = s.kind[QUEEN];
    return (BishopAttacks(square, occupied) & theirs & (s.kind[BISHOP] | queens)) != 0
        || (RookAttacks(square, occupied) & theirs & (s.kind[ROOK] | queens)) != 0;
}
