#pragma once
// Helpers for tests of the game object and set-up: a comparable copy of the game fields, a
// board-slot agreement check, coordinate moves from text, and a heap copy of a text of exactly
// its size (so a sanitizer build catches a read past its terminator).

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "board/fen.h"
#include "engine/game.h"
#include "engine/gamepositions.h"
#include "engine/gamesetup.h"
#include "search/classic/tt.h"
#include "tests/board/hand_position.h"
#include "tests/engine/testgame.h"

namespace gametest {

struct GameFields {
    std::array<int32_t, 32> pieceSquare;
    std::array<int32_t, 64> board;
    std::array<int32_t, 32> pieceKind;
    std::array<int32_t, 4> castling; // White short, White long, Black short, Black long
    int sideToMove;
    int gamePly;
    int gameOver;
    std::vector<Move> moveList;

    bool operator==(const GameFields&) const = default;
};

inline GameFields Capture(const Game& e)
{
    GameFields f;
    std::memcpy(f.pieceSquare.data(), e.pieceSquare, sizeof e.pieceSquare);
    std::memcpy(f.board.data(), e.board, sizeof e.board);
    std::memcpy(f.pieceKind.data(), e.pieceKind, sizeof e.pieceKind);
    for (int s = 0; s < SLOT_COUNT; ++s) { // kinds of absent slots mean nothing
        if (e.pieceSquare[s] < 0)
            f.pieceKind[s] = -1;
    }
    f.castling
        = { e.castleShort[WHITE], e.castleLong[WHITE], e.castleShort[BLACK], e.castleLong[BLACK] };
    f.sideToMove = e.sideToMove;
    f.gamePly = e.gamePly;
    f.gameOver = e.gameOver;
    for (int i = 0; i < MAX_MOVES && e.moveList[i] != 0; ++i)
        f.moveList.push_back(e.moveList[i]);
    return f;
}

// Every present slot's square holds it, every other square is empty, the working position
// agrees with the game fields.
inline void ExpectConsistent(const Game& e)
{
    int present = 0;
    for (int s = 0; s < SLOT_COUNT; ++s) {
        const int sq = e.pieceSquare[s];
        if (sq < 0)
            continue;
        ++present;
        ASSERT_LT(sq, 64) << "slot " << s;
        EXPECT_EQ(e.board[sq], s) << "slot " << s;
    }
    int occupied = 0;
    for (int sq = 0; sq < 64; ++sq)
        occupied += e.board[sq] != EMPTY;
    EXPECT_EQ(occupied, present);
    EXPECT_EQ(0, std::memcmp(e.board, e.position.board, sizeof e.board));
    EXPECT_EQ(0, std::memcmp(e.pieceSquare, e.position.pieceSquare, sizeof e.pieceSquare));
}

inline std::unique_ptr<char[]> ExactCopy(const char* text)
{
    const size_t n = std::strlen(text) + 1;
    std::unique_ptr<char[]> copy(new char[n]);
    std::memcpy(copy.get(), text, n);
    return copy;
}

// The hash tables for the tests that search as well as play.
inline void EnsureHashTables()
{
    if (!transpositionTable) {
        ASSERT_GE(AllocateHashTables(TT_MIN_BITS), 0);
    }
}

inline void SetUpFen(const char* fen)
{
    const int result = SetupFromFen(testGame, ExactCopy(fen).get());
    ASSERT_EQ(result, 0) << fen;
}

} // namespace gametest
