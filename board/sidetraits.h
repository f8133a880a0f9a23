#pragma once
// Mirror values of one side (slot bases, occupant codes, pawn kind and step, home and castling
// squares, squares and ranks seen from its side), picked at compile time so that the White and
// Black routines share one body with no colour test inside.

#include "board/types.h"

template <int Side> struct SideTraits {
    static constexpr int them = Side ^ 1;
    static constexpr int base = Side == WHITE ? 0 : BLACK_BASE;
    static constexpr int enemyBase = Side == WHITE ? BLACK_BASE : 0;
    static constexpr int kingSlot = base + SLOT_KING;
    static constexpr int rookShortSlot = base + SLOT_ROOK_SHORT;
    static constexpr int rookLongSlot = base + SLOT_ROOK_LONG;
    static constexpr int occupant = Side == WHITE ? OCCUPANT_WHITE : OCCUPANT_BLACK;
    static constexpr int enemyOccupant = Side == WHITE ? OCCUPANT_BLACK : OCCUPANT_WHITE;
    static constexpr int pawnKind = Side == WHITE ? WHITE_PAWN : BLACK_PAWN;
    static constexpr int forward = Side == WHITE ? 8 : -8;
    static constexpr int sign = Side == WHITE ? 1 : -1; // White's terms count positively
    static constexpr int kingHome = Side == WHITE ? E1 : E8;
    static constexpr int rookShortHome = Side == WHITE ? H1 : H8;
    static constexpr int rookShortCastled = Side == WHITE ? F1 : F8;
    static constexpr int rookLongHome = Side == WHITE ? A1 : A8;
    static constexpr int rookLongCastled = Side == WHITE ? D1 : D8;
    static constexpr int kingShortTarget = Side == WHITE ? G1 : G8;
    static constexpr int kingLongTarget = Side == WHITE ? C1 : C8;
    static constexpr int knightLongHome = Side == WHITE ? B1 : B8;
    static constexpr Move castleShort = Side == WHITE ? WHITE_CASTLE_SHORT : BLACK_CASTLE_SHORT;
    static constexpr Move castleLong = Side == WHITE ? WHITE_CASTLE_LONG : BLACK_CASTLE_LONG;
    static constexpr int doubleStepFromRank = Side == WHITE ? 1 : 6;
    static constexpr int doubleStepToRank = Side == WHITE ? 3 : 4;
    static constexpr int seventhRank = Side == WHITE ? 6 : 1; // the rank before promotion

    // A square named from White's side: the square itself for White, its rank mirror for Black.
    static constexpr int Relative(int square) { return Side == WHITE ? square : square ^ 56; }
    // The rank of square counted from Side's first rank (0..7).
    static constexpr int RelativeRank(int square)
    {
        return Side == WHITE ? RankOf(square) : 7 - RankOf(square);
    }
};

// The rook of one castling: its slot, its start square and the square it castles to.
struct CastlingRook {
    int slot;
    int home;
    int castled;
};

template <int Side> constexpr CastlingRook CastlingRookOf(bool isShort)
{
    using S = SideTraits<Side>;
    return isShort ? CastlingRook { S::rookShortSlot, S::rookShortHome, S::rookShortCastled }
                   : CastlingRook { S::rookLongSlot, S::rookLongHome, S::rookLongCastled };
}

// The same for a side known only at run time, and that side's king start square.
constexpr CastlingRook CastlingRookFor(int side, bool isShort)
{
    return side == WHITE ? CastlingRookOf<WHITE>(isShort) : CastlingRookOf<BLACK>(isShort);
}
constexpr int KingHome(int side)
{
    return side == WHITE ? SideTraits<WHITE>::kingHome : SideTraits<BLACK>::kingHome;
}
