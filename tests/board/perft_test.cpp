#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/perft.h"
#include "engine/game.h"
#include "engine/gamesetup.h"
#include "tests/board/perft_cases.h"
#include "tests/engine/testgame.h"

namespace {

// Cases up to maxCount leaves (fast) or above it (long).
void RunPerftCases(uint64_t minCount, uint64_t maxCount, const char* file = STANDARD_PERFT)
{
    const std::vector<PerftCase> cases = ReadPerftCases(file);
    ASSERT_GT(cases.size(), file == STANDARD_PERFT ? 50u : 40u);
    for (const PerftCase& c : cases) {
        if (c.count < minCount || c.count > maxCount)
            continue;
        SCOPED_TRACE(c.fen + " depth " + std::to_string(c.depth));
        ASSERT_EQ(SetupFromFen(testGame, c.fen.c_str()), 0);
        EXPECT_EQ(
            Perft(testGame.position, testGame.moveList, testGame.sideToMove, c.depth), c.count);
    }
}

constexpr uint64_t QUICK_LIMIT = 2'000'000;

TEST(Perft, ReferencePositionsShallow)
{
    RunPerftCases(0, QUICK_LIMIT);
}

// Positions that a plain FEN reader would refuse or mis-slot, with published counts.
TEST(Perft, PositionsThatNeedSlotRepairs)
{
    struct Case {
        const char* fen;
        int depth;
        uint64_t count;
    };
    const Case cases[] = {
        { "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -", 1, 6 },
        { "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -", 3, 9467 },
        { "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -", 4, 422333 },
        { "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ -", 4, 422333 },
        { "1k6/1b6/8/8/7R/8/8/4K2R b K -", 5, 1063513 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        ASSERT_EQ(SetupFromFen(testGame, c.fen), 0);
        EXPECT_EQ(
            Perft(testGame.position, testGame.moveList, testGame.sideToMove, c.depth), c.count);
    }
}

// Published positions and ones where the king stays, the rook already stands on its goal or on
// the king's, the rook stands between the king and its goal, the king's path is attacked, or a
// king in check would be shielded by its castling rook.
TEST(Perft, Chess960PositionsShallow)
{
    const Chess960SetUps chess960;
    RunPerftCases(0, QUICK_LIMIT, CHESS960_PERFT);
}

TEST(PerftLong, Chess960PositionsDeep)
{
    if (!std::getenv("TOLVANE_LONG_TESTS"))
        GTEST_SKIP() << "set TOLVANE_LONG_TESTS to run";
    const Chess960SetUps chess960;
    RunPerftCases(QUICK_LIMIT + 1, UINT64_MAX, CHESS960_PERFT);
}

TEST(PerftLong, ReferencePositionsDeep)
{
    if (!std::getenv("TOLVANE_LONG_TESTS"))
        GTEST_SKIP() << "set TOLVANE_LONG_TESTS to run";
    RunPerftCases(QUICK_LIMIT + 1, UINT64_MAX);
    ASSERT_EQ(
        SetupFromFen(testGame, "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -"), 0);
    EXPECT_EQ(Perft(testGame.position, testGame.moveList, testGame.sideToMove, 5), 15833292u);
}

} // namespace
