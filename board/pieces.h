#pragma once
// The pieces of a position as bit sets (bit s for square s, a1 = 0), by colour and by kind. The
// modern evaluation starts from them; the modern search keeps one for each ply of its path.

#include "board/bitboard.h"
#include "board/position.h"
#include "board/types.h"

struct PieceSets {
    Bitboard side[2]; // by colour
    Bitboard kind[7]; // by kind (KING..BLACK_PAWN), both colours together

    [[nodiscard]] Bitboard Occupied() const { return side[WHITE] | side[BLACK]; }
    [[nodiscard]] bool operator==(const PieceSets&) const = default;
};

// The sets of p, from its piece list.
inline PieceSets BuildPieceSets(const Position& p)
{
    PieceSets s {};
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
        const int square = p.pieceSquare[slot];
        if (square < 0)
            continue;
        s.side[IsBlackSlot(slot) ? BLACK : WHITE] |= SquareBit(square);
        s.kind[p.pieceKind[slot]] |= SquareBit(square);
    }
    return s;
}
