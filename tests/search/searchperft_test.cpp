/*
 * Checks the move walk of the search against known leaf counts and against the game's own
 * generator. SearchRoot sets a FEN up on the shared testGame and returns a prepared copy of its
 * position; the tests then read the side to move from testGame, so the set-up has to come before
 * the count. Cases up to CHECKED_LIMIT have their records checked after every move, and larger
 * ones run in the long tests. A mismatch is reported through SearchPerftFault, whose path PathText
 * turns into text.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/perft.h"
#include "engine/game.h"
#include "engine/gamesetup.h"
#include "eval/prepare.h"
#include "search/recordcheck.h"
#include "search/searchperft.h"
#include "search/searchroot.h"
#include "tests/board/perft_cases.h"
#include "tests/engine/testgame.h"

namespace {

// The root a search from this FEN would start from: set up, evaluation prepared, totals complete.
Position SearchRoot(const std::string& fen)
{
    EXPECT_EQ(SetupFromFen(testGame, fen.c_str()), 0);
    Position root = testGame.position;
    // Prepares the copy, so testGame.position stays as the set-up left it.
    PrepareSearchRoot(root);
    return root;
}

// The moves from the root to the fault, as squares with a space before each, such as " e2e4 e7e5";
// empty when the path has no moves. A promotion's piece is not shown.
std::string PathText(const SearchPerftFault& fault)
{
    std::string s;
    for (int i = 0; i < fault.length; ++i) {
        const Move m = fault.path[i];
        s += ' ';
        s += static_cast<char>('a' + FileOf(MoveFrom(m)));
        s += static_cast<char>('1' + RankOf(MoveFrom(m)));
        s += static_cast<char>('a' + FileOf(MoveTo(m)));
        s += static_cast<char>('1' + RankOf(MoveTo(m)));
    }
    return s;
}

// Counts through the search's walk, every record checked after every move.
void ExpectCheckedCount(const std::string& fen, int depth, uint64_t count)
{
    SCOPED_TRACE(fen + " depth " + std::to_string(depth));
    const Position root = SearchRoot(fen);
    SearchPerftFault fault;
    EXPECT_EQ(SearchPerftChecked(root, testGame.sideToMove, depth, fault), count);
    EXPECT_STREQ(fault.field, nullptr) << "after" << PathText(fault);
}

// The largest leaf count walked with checks in the ordinary tests; the long tests skip counts up
// to and including it, so each case runs in one group or the other.
constexpr uint64_t CHECKED_LIMIT = 200'000;

TEST(SearchPerft, ReferencePositionsCheckedAfterEveryMove)
{
    const std::vector<PerftCase> cases = ReadPerftCases();
    // Without this a case list that came back empty would let the loop pass with nothing tested.
    ASSERT_GT(cases.size(), 50u);
    for (const PerftCase& c : cases)
        if (c.count <= CHECKED_LIMIT)
            ExpectCheckedCount(c.fen, c.depth, c.count);
}

TEST(SearchPerft, Chess960PositionsCheckedAfterEveryMove)
{
    const Chess960SetUps chess960;
    for (const PerftCase& c : ReadPerftCases(CHESS960_PERFT))
        if (c.count <= CHECKED_LIMIT)
            ExpectCheckedCount(c.fen, c.depth, c.count);
}

TEST(SearchPerft, PositionsWithRepairedSlots)
{
    // The second position is the first with the board flipped and the colours swapped, so both
    // sides' code must reach the same count.
    ExpectCheckedCount("r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -", 3, 9467);
    ExpectCheckedCount("r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ -", 3, 9467);
}

// A table whose rows all differ shows a term taken from the wrong side or kind, which the
// prepared table (mirror-symmetric, with equal rows) can hide.
TEST(SearchPerft, CheckedWithAnIrregularPieceSquareTable)
{
    static int32_t saved[2][7][64];
    std::memcpy(saved, pieceSquareTable, sizeof saved);
    for (int side = 0; side < 2; ++side)
        for (int kind = 0; kind < 7; ++kind)
            for (int s = 0; s < 64; ++s)
                pieceSquareTable[side][kind][s]
                    = (side * 7919 + kind * 104729 + s * s * 31) % 201 - 100;
    // The table now holds values from -100 to 100: side 1, kind 2, square 3 gives 7919 + 209458 +
    // 279 = 217656, which leaves 174 modulo 201, hence 74.
    for (const char* fen : { "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
             "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
             "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1" }) {
        SCOPED_TRACE(fen);
        ASSERT_EQ(SetupFromFen(testGame, fen), 0);
        Position root = testGame.position;
        // Only the totals are computed, from the table just filled; SearchRoot would prepare the
        // evaluation as well.
        ComputeSearchTotals(root);
        SearchPerftFault fault;
        SearchPerftChecked(root, testGame.sideToMove, 3, fault);
        EXPECT_STREQ(fault.field, nullptr) << "after" << PathText(fault);
    }
    std::memcpy(pieceSquareTable, saved, sizeof saved);
}

TEST(SearchPerft, DivideAgreesWithTheGameGenerator)
{
    const std::string fen = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
    const Position root = SearchRoot(fen);
    static SearchDivideEntry search[MAX_MOVES];
    static DivideEntry game[MAX_MOVES];
    const int n = SearchDivide(root, WHITE, 3, search);
    // Equal lengths are asserted first because the loop compares the two lists index by index,
    // which also requires the same move order.
    ASSERT_EQ(Divide(testGame.position, testGame.moveList, WHITE, 3, game), n);
    uint64_t total = 0;
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(search[i].move, game[i].move) << i;
        EXPECT_EQ(search[i].count, game[i].count) << i;
        total += search[i].count;
    }
    EXPECT_EQ(total, 97862u);
    // At depth 0 the root itself is the one leaf.
    EXPECT_EQ(SearchPerft(root, WHITE, 0), 1u);
}

TEST(SearchPerftLong, ReferencePositionsDeep)
{
    // Any value turns the test on, even 0, since only the variable's presence is tested.
    if (!std::getenv("TOLVANE_LONG_TESTS"))
        GTEST_SKIP() << "set TOLVANE_LONG_TESTS to run";
    for (const PerftCase& c : ReadPerftCases()) {
        if (c.count <= CHECKED_LIMIT)
            continue;
        SCOPED_TRACE(c.fen + " depth " + std::to_string(c.depth));
        const Position root = SearchRoot(c.fen);
        // Debug builds check every record on the way.
        EXPECT_EQ(SearchPerft(root, testGame.sideToMove, c.depth), c.count);
    }
}

TEST(SearchPerftLong, Chess960PositionsDeep)
{
    if (!std::getenv("TOLVANE_LONG_TESTS"))
        GTEST_SKIP() << "set TOLVANE_LONG_TESTS to run";
    const Chess960SetUps chess960;
    for (const PerftCase& c : ReadPerftCases(CHESS960_PERFT)) {
        if (c.count <= CHECKED_LIMIT)
            continue;
        SCOPED_TRACE(c.fen + " depth " + std::to_string(c.depth));
        const Position root = SearchRoot(c.fen);
        // Debug builds check every record on the way.
        EXPECT_EQ(SearchPerft(root, testGame.sideToMove, c.depth), c.count);
    }
}

} // namespace
