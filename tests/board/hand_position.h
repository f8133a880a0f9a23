#pragma once
// Positions built piece by piece for tests: every slot absent but those listed (each with its
// role's start kind and value otherwise), no castling rights, counts of the listed pieces.

#include <initializer_list>

#include "board/position.h"
#include "board/tables.h"
#include "board/types.h"

struct Piece {
    int slot;
    int kind;
    int square;
};

inline Position MakePosition(std::initializer_list<Piece> pieces)
{
    Position p {};
    for (int32_t& s : p.board)
        s = EMPTY;
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
        p.pieceSquare[slot] = NO_SQUARE;
        p.pieceKind[slot] = startKind[slot];
        p.pieceValue[slot] = startValueByKind[startKind[slot]];
    }
    for (int side = 0; side < 2; ++side)
        p.castleShort[side] = p.castleLong[side] = CASTLE_LOST;
    for (const Piece& piece : pieces) {
        const int side = IsBlackSlot(piece.slot) ? BLACK : WHITE;
        p.pieceSquare[piece.slot] = piece.square;
        p.board[piece.square] = piece.slot;
        p.pieceKind[piece.slot] = piece.kind;
        p.pieceValue[piece.slot] = startValueByKind[piece.kind];
        if (piece.kind == WHITE_PAWN || piece.kind == BLACK_PAWN)
            p.pawnCount[side] += 1;
        else if (piece.kind != KING)
            p.pieceCount[side] += 1;
    }
    return p;
}
