#include "board/hashkeys.h"

#include <cassert>

// Both keys from scratch: every present slot by side, kind and square, then each side's
// castling rights; the pawn key from the pawn slots that still hold pawns.
void ComputeHashKeys(Position& position)
{
    uint32_t key[2] = { 0, 0 };
    uint32_t pawnKey[2] = { 0, 0 };
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
        const int square = position.pieceSquare[slot];
        if (square < 0)
            continue;
        const int side = IsBlackSlot(slot) ? BLACK : WHITE;
        const int kind = position.pieceKind[slot];
        assert(square < 64 && kind >= KING && kind <= BLACK_PAWN);
        XorComponent(key, HashIndex(side, kind, square));
    }
    XorComponent(key, CastleComponent(position, WHITE));
    XorComponent(key, CastleComponent(position, BLACK));

    for (int f = 0; f < 8; ++f) {
        const int white = SLOT_PAWN + f;
        const int black = BLACK_BASE + SLOT_PAWN + f;
        if (position.pieceSquare[white] >= 0 && position.pieceKind[white] == WHITE_PAWN)
            XorComponent(pawnKey, HashIndex(WHITE, WHITE_PAWN, position.pieceSquare[white]));
        if (position.pieceSquare[black] >= 0 && position.pieceKind[black] == BLACK_PAWN)
            XorComponent(pawnKey, HashIndex(BLACK, BLACK_PAWN, position.pieceSquare[black]));
    }
    position.hashKey[0] = key[0];
    position.hashKey[1] = key[1];
    position.pawnHashKey[0] = pawnKey[0];
    position.pawnHashKey[1] = pawnKey[1];
}
