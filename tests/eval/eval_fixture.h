#pragma once
// Positions for the evaluation tests: set up from FEN text in the game object, prepared as a
// search root, and their colour-flipped images.

#include <gtest/gtest.h>

#include "board/fen.h"
#include "board/position.h"
#include "engine/game.h"
#include "engine/gamesetup.h"
#include "eval/evaluate.h"
#include "eval/pawnhash.h"
#include "eval/prepare.h"
#include "search/classic/tt.h"
#include "search/recordcheck.h"
#include "search/searchroot.h"
#include "tests/engine/testgame.h"

namespace evaltest {

// The game's board state after setting up fen, not yet prepared. side receives the side to move.
inline Position Load(const char* fen, int* side = nullptr)
{
    const int result = SetupFromFen(testGame, fen);
    EXPECT_TRUE(result == 0 || result == static_cast<int>(MOVE_ILLEGAL)) << fen;
    testGame.SaveToPosition();
    Position p = testGame.position;
    p.phase = PHASE_OPENING;
    if (side)
        *side = testGame.sideToMove;
    return p;
}

// Prepares p as the root of a search.
inline void PrepareRoot(Position& p)
{
    PrepareSearchRoot(p);
}

inline Position Root(const char* fen, int* side = nullptr)
{
    int toMove = WHITE;
    Position p = Load(fen, &toMove);
    PrepareRoot(p);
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

// Gives a position inside the search of the prepared root the values the root's pieces have
// (the promotion reference slots hold them), then recomputes its running totals and keys.
inline void RefreshTotals(Position& p, const Position& root)
{
    for (int s = 0; s < SLOT_COUNT; ++s) {
        const int kind = p.pieceKind[s];
        if (kind == WHITE_PAWN || kind == BLACK_PAWN)
            p.pieceValue[s] = PAWN_VALUE;
        else
            p.pieceValue[s]
                = root.pieceValue[kind == KING ? SLOT_KING : promotionReferenceSlot[kind]];
    }
    ComputeSearchTotals(p);
}

} // namespace evaltest
