#include <gtest/gtest.h>

#include "board/repetition.h"
#include "board/tables.h"
#include "tests/board/hand_position.h"

namespace {

constexpr int B = BLACK_BASE;

// Packed fields are compared by value (unary +): the assertion macros bind references, which a
// misaligned field cannot take.

class GameRepetitions : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The random words are drawn once per process; other suites may have drawn them.
        if (hashKeyLow[0] == 0 && hashKeyHigh[0] == 0)
            InitHashKeys();
    }
    void SetUp() override { ClearRepetitionTable(table); }

    RepetitionEntry table[REPETITION_ENTRIES];
};

TEST_F(GameRepetitions, RepetitionsCountUntilAnIrreversibleMove)
{
    // A game in which the white rook shuttles between h1 and h2.
    Position game
        = MakePosition({ { 0, KING, E1 }, { SLOT_ROOK_SHORT, ROOK, H1 }, { B, KING, E8 } });
    auto rookTo = [&game](int square) {
        game.board[game.pieceSquare[SLOT_ROOK_SHORT]] = EMPTY;
        game.pieceSquare[SLOT_ROOK_SHORT] = square;
        game.board[square] = SLOT_ROOK_SHORT;
    };
    auto record = [&](int side, int irreversible) {
        return RecordGamePosition(table, side, irreversible, game);
    };

    EXPECT_EQ(record(WHITE, 1), 1);
    EXPECT_EQ(game.halfmoveClock, 0);
    rookTo(H2);
    EXPECT_EQ(record(BLACK, 0), 1);
    rookTo(H1);
    EXPECT_EQ(record(WHITE, 0), 2);
    EXPECT_EQ(record(BLACK, 0), 1); // the same placement with the other side to move
    EXPECT_EQ(record(WHITE, 0), 3);
    EXPECT_EQ(game.halfmoveClock, 4);

    const RepetitionEntry& entry = table[RepetitionIndex(game.hashKey, WHITE)];
    EXPECT_EQ(+entry.check, game.hashKey[1]);
    EXPECT_EQ(entry.ply, 0);
    RepetitionEntry copy[REPETITION_ENTRIES];
    CopyRepetitionTable(copy, table);
    EXPECT_EQ(copy[RepetitionIndex(game.hashKey, WHITE)].count, 3);

    // An irreversible move forgets every position before it.
    EXPECT_EQ(record(WHITE, 1), 1);
    EXPECT_EQ(game.halfmoveClock, 0);
    rookTo(H2);
    EXPECT_EQ(record(BLACK, 0), 1);

    // The hundredth reversible half-move outranks the count.
    game.halfmoveClock = 98;
    rookTo(H1);
    EXPECT_EQ(record(WHITE, 0), 2);
    rookTo(H2);
    EXPECT_EQ(record(BLACK, 0), 100);

    ClearRepetitionTable(table);
    for (int i = 0; i < REPETITION_ENTRIES; i += 4095) {
        EXPECT_EQ(+table[i].check, 0u);
        EXPECT_EQ(table[i].count, 0);
        EXPECT_EQ(table[i].ply, REPETITION_FREE);
    }
}

TEST_F(GameRepetitions, RecordingWithoutATableOnlyKeepsTheClock)
{
    Position p = MakePosition({ { 0, KING, E1 }, { B, KING, E8 } });
    p.halfmoveClock = 99;
    EXPECT_EQ(RecordGamePosition(nullptr, WHITE, 0, p), RECORD_FIFTY_MOVES);
    EXPECT_EQ(RecordGamePosition(nullptr, WHITE, 1, p), 1);
    EXPECT_EQ(p.halfmoveClock, 0);
    EXPECT_NE(p.hashKey[1], 0u);
}

} // namespace
