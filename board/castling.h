#pragma once
// Castling by rook file. A side's right on a wing names the rook in that wing's rook slot (base
// + 3 short, base + 2 long); while the right is available neither the king nor that rook has
// moved, so their squares in the record are where the castling starts. Standard chess is the
// case of the king on e and the rooks on a and h; in Chess960 they may start on any file of the
// back rank, the short rook on the h side of the king and the long one on the a side. Wherever
// they start, the king ends on g (short) or c (long) and the rook on f or d. The move word names
// the king's squares, so the king may stay where it is (from and to the same square) and the
// rook may already stand on its goal or on the king's.

#include <cstdint>

#include "board/attacks.h"
#include "board/position.h"
#include "board/sidetraits.h"
#include "board/types.h"

constexpr bool IsCastling(Move m)
{
    return MoveKind(m) == MOVE_CASTLE_SHORT || MoveKind(m) == MOVE_CASTLE_LONG;
}

// The slot that m captures on its to-square in p (EMPTY for none): a castling king may land on
// its own rook, which is no capture. En passant is the caller's.
inline int CapturedOnTarget(const Position& p, Move m)
{
    return IsCastling(m) ? EMPTY : p.board[MoveTo(m)];
}

// The rook of Side's castling on one wing in p, which must still have that right: its slot,
// the square it stands on and the square it castles to.
template <int Side> inline CastlingRook CastlingRookIn(const Position& p, bool isShort)
{
    const CastlingRook rook = CastlingRookOf<Side>(isShort);
    return { rook.slot, p.pieceSquare[rook.slot], rook.castled };
}

// The castling move of Side on one wing in p (king's square to g or c of its back rank).
template <int Side> inline Move CastlingMoveIn(const Position& p, bool isShort)
{
    using S = SideTraits<Side>;
    return MakeMove(p.pieceSquare[S::kingSlot], isShort ? S::kingShortTarget : S::kingLongTarget,
        isShort ? MOVE_CASTLE_SHORT : MOVE_CASTLE_LONG);
}

// Are all squares that the king and the rook of Side's castling on one wing pass or reach empty,
// but for the king and that rook themselves? The right must be available. The two paths overlap
// or touch (the goals are neighbours), so together they are one stretch of the back rank.
template <int Side> inline bool CastlingPathClear(const Position& p, bool isShort)
{
    using S = SideTraits<Side>;
    const int king = p.pieceSquare[S::kingSlot];
    const CastlingRook rook = CastlingRookIn<Side>(p, isShort);
    const int kingTo = isShort ? S::kingShortTarget : S::kingLongTarget;
    int low = king < kingTo ? king : kingTo;
    int high = king < kingTo ? kingTo : king;
    low = rook.home < low ? rook.home : low;
    high = rook.home > high ? rook.home : high;
    low = rook.castled < low ? rook.castled : low;
    high = rook.castled > high ? rook.castled : high;
    for (int square = low; square <= high; ++square) {
        if (p.board[square] != EMPTY && square != king && square != rook.home)
            return false;
    }
    return true;
}

// May the king of Side castle on that wing as far as the list goes? Its path must be clear, and
// a king off the e-file (Chess960) must not be in check: the rook landing on its goal may shield
// both the king's old and new squares (a king that stays, or one going from b to c), so the test
// after the move cannot see that check. From e, a line to the king's old square that the rook's
// new square blocks passes the king's new square first, and the test after the move sees it.
template <int Side> inline bool CastlingListed(const Position& p, bool isShort)
{
    using S = SideTraits<Side>;
    if (!CastlingPathClear<Side>(p, isShort))
        return false;
    const int king = p.pieceSquare[S::kingSlot];
    return king == S::kingHome || !SquareAttackedBy<S::them, true>(p, king);
}

// Does attacked(square) hold for a square the king leaves or passes in castling from `from` to
// `to`, other than `to` itself (the caller tests the king where it stands)? The squares are
// tested from the one next to `to` back to `from`; `from` only when withOrigin.
template <typename Attacked>
inline bool KingPathAttacked(int from, int to, bool withOrigin, Attacked&& attacked)
{
    if (from == to)
        return false;
    const int step = from < to ? -1 : 1;
    for (int square = to + step; square != from; square += step) {
        if (attacked(square))
            return true;
    }
    return withOrigin && attacked(from);
}

// Moves a king and a rook between two sets of squares on a mailbox and its slot squares
// (nothing else): both are lifted before either is put down, since each may land on the other's
// square. Castling goes one way, taking it back the other.
inline void ShiftKingAndRook(int32_t* board, int32_t* pieceSquare, int king, int kingFrom,
    int kingTo, int rook, int rookFrom, int rookTo)
{
    board[kingFrom] = EMPTY;
    board[rookFrom] = EMPTY;
    board[kingTo] = king;
    board[rookTo] = rook;
    pieceSquare[king] = kingTo;
    pieceSquare[rook] = rookTo;
}

// Plays the king's and the rook's part of Side's castling m on p (rook is CastlingRookIn before
// the move), and takes it back.
template <int Side> inline void PlaceCastlingPieces(Position& p, Move m, const CastlingRook& rook)
{
    ShiftKingAndRook(p.board, p.pieceSquare, SideTraits<Side>::kingSlot, MoveFrom(m), MoveTo(m),
        rook.slot, rook.home, rook.castled);
}
template <int Side> inline void UnplaceCastlingPieces(Position& p, Move m, const CastlingRook& rook)
{
    ShiftKingAndRook(p.board, p.pieceSquare, SideTraits<Side>::kingSlot, MoveTo(m), MoveFrom(m),
        rook.slot, rook.castled, rook.home);
}

// Is p's castling right of Side on one wing one that its board can carry: the king on its
// back rank, the rook of that wing's slot on the same rank on the wing's side of the king?
template <int Side> inline bool CastlingRightFits(const Position& p, bool isShort)
{
    using S = SideTraits<Side>;
    const int king = p.pieceSquare[S::kingSlot];
    const int rookSlot = isShort ? S::rookShortSlot : S::rookLongSlot;
    const int rook = p.pieceSquare[rookSlot];
    const int backRank = Side == WHITE ? 0 : 7;
    if (king < 0 || rook < 0 || RankOf(king) != backRank || RankOf(rook) != backRank
        || p.pieceKind[rookSlot] != ROOK)
        return false;
    return isShort ? rook > king : rook < king;
}
