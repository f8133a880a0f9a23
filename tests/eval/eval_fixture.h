#pragma once
// Positions for the evaluation tests: set up from FEN text in the game object, prepared as a
// search root, and their colour-flipped images.

#include <gtest/gtest.h>

#include "board/fen.h"
#include "board/position.h"
#include "engine/game.h"
#include "eval/evaluate.h"
#include "eval/pawnhash.h"
#include "eval/prepare.h"
#include "search/tt.h"

namespace evaltest {

// The game's board state after setting up fen, not yet prepared. side receives the side to move.
inline Position Load(const char* fen, int* side = nullptr)
{
    const int result = SetupFromFen(engine, fen);
    EXPECT_TRUE(result == 0 || result == static_cast<int>(MOVE_ILLEGAL)) << fen;
    engine.SaveToPosition();
    Position p = engine.position;
    p.phase = PHASE_OPENING;
    if (side)
        *side = engine.sideToMove;
    return p;
}

// Prepares p as the root of a search for side.
inline void PrepareRoot(Position& p, int side)
{
    ComputeHashKeys(p);
    rootSide = side;
    PrepareEvaluation(p);
}

inline Position Root(const char* fen, int* side = nullptr)
{
    int toMove = WHITE;
    Position p = Load(fen, &toMove);
    PrepareRoot(p, toMove);
    if (side)
        *side = toMove;
    return p;
}

// An empty pawn hash table, allocated on first use.
inline void FreshPawnHash()
{
    if (pawnHashTable == nullptr) {
        ASSERT_GE(AllocateHashTables(13), 0);
    }
    ClearPawnHashTable();
}

inline const PawnHashEntry& PawnEntry(const Position& p, int side)
{
    return pawnHashTable[((p.pawnHashKey[0] & ~1u) | static_cast<uint32_t>(side)) & pawnHashMask];
}

// The colour-flipped image: ranks mirrored, slot s exchanged with s ^ 16, pawn kinds and
// castling statuses exchanged. Running totals are left for the caller to recompute.
inline Position Flip(const Position& p)
{
    Position f = p;
    for (int& b : f.board)
        b = EMPTY;
    for (int s = 0; s < SLOT_COUNT; ++s) {
        const int t = s ^ BLACK_BASE;
        const int square = p.pieceSquare[s];
        f.pieceSquare[t] = square < 0 ? NO_SQUARE : square ^ 56;
        int kind = p.pieceKind[s];
        if (kind == WHITE_PAWN || kind == BLACK_PAWN)
            kind ^= WHITE_PAWN ^ BLACK_PAWN;
        f.pieceKind[t] = kind;
        f.pieceValue[t] = p.pieceValue[s];
        if (square >= 0)
            f.board[square ^ 56] = t;
    }
    for (int side = WHITE; side <= BLACK; ++side) {
        f.castleShort[side] = p.castleShort[side ^ 1];
        f.castleLong[side] = p.castleLong[side ^ 1];
    }
    return f;
}

// Recomputes the running totals of a position inside the search of the prepared root: counts,
// values by kind, material, pawn files, the piece-square sum and the hash keys.
inline void RefreshTotals(Position& p, const Position& root)
{
    const int32_t valueOfKind[7] = { root.pieceValue[0], root.pieceValue[1], root.pieceValue[2],
        root.pieceValue[4], root.pieceValue[6], 400, 400 };
    p.pieceCount[WHITE] = p.pieceCount[BLACK] = 0;
    p.pawnCount[WHITE] = p.pawnCount[BLACK] = 0;
    p.pawnFiles[WHITE] = p.pawnFiles[BLACK] = 0;
    p.material = 0;
    p.pstSum = 0;
    for (int s = 0; s < SLOT_COUNT; ++s) {
        const int square = p.pieceSquare[s];
        const int kind = p.pieceKind[s];
        p.pieceValue[s] = valueOfKind[kind];
        if (square < 0)
            continue;
        const int side = IsBlackSlot(s) ? BLACK : WHITE;
        const int sign = side == WHITE ? 1 : -1;
        p.pstSum += sign * pieceSquareTable[side][kind][square];
        if (kind == KING)
            continue;
        p.material += sign * p.pieceValue[s];
        if (kind == WHITE_PAWN || kind == BLACK_PAWN) {
            ++p.pawnCount[side];
            p.pawnFiles[side] |= 1 << FileOf(square);
        } else {
            ++p.pieceCount[side];
        }
    }
    ComputeHashKeys(p);
}

} // namespace evaltest
