// The search with tablebases: the tables' distances become exact mate scores at a low
// iteration, drawn table positions and bare kings score the draw value.

#include <gtest/gtest.h>

#include "egtb/gaviota.h"
#include "egtb/tablebase.h"
#include "tests/board/hand_position.h"
#include "tests/search/root_fixture.h"

namespace {

class TablebaseSearch : public ::testing::Test {
protected:
    void TearDown() override
    {
        TablebaseShutdown();
        searchState->drawScore = 0;
    }
};

TEST_F(TablebaseSearch, FindsTheTablesDistanceAtALowIteration)
{
    struct Case {
        const char* name;
        const char* fen;
        bool tables;
        int draw;
        int iterations;
        int expected; // the root score (tables off: unused, no mate may be seen yet)
    };
    const Case cases[] = {
        // Mate in 10 falls on the 19th ply from the root: 32700 - 19.
        { "KQK, mate in 10", "8/8/8/5k2/8/8/1Q6/K7 w - -", true, 0, 2, 32681 },
        { "KQK, mated in 10", "8/8/8/5k2/8/8/1Q6/K7 b - -", true, 0, 2, 20 - 32700 },
        { "KRK, mate in 16", "8/8/8/8/8/2k5/1R6/K7 w - -", true, 0, 3, 32700 - 31 },
        { "KPK, mate in 28 through a promotion", "8/8/8/1k6/8/8/K5P1/8 w - -", true, 0, 2,
            32700 - 55 },
        // A drawn table position is worth the engine's draw value, here +100 for the root side.
        { "KPK draw", "8/8/8/4k3/8/8/4P3/4K3 w - -", true, 100, 3, 100 },
        { "KQK without tables", "8/8/8/5k2/8/8/1Q6/K7 w - -", false, 0, 2, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        roottest::ClearSearchState(c.draw);
        TablebaseStartup(c.tables ? GAVIOTA_DEBIAN_TABLES : "");
        roottest::SetUpGame(c.fen);
        const roottest::Result result = roottest::SearchGame(c.iterations);
        if (c.tables)
            EXPECT_EQ(result.score, c.expected);
        else
            EXPECT_LT(result.score, 32000);
        TablebaseShutdown();
    }
}

// White's king takes the last black piece: the node after it has bare kings and scores the
// draw value (for Black, -100) without a table, where the evaluation would have said 0.
TEST_F(TablebaseSearch, BareKingsScoreTheDrawValueWithoutAProbe)
{
    roottest::ClearSearchState(100);
    TablebaseStartup("");
    ASSERT_FALSE(TablebasesAvailable());
    roottest::SetUpGame("8/8/8/8/8/8/1n6/K6k w - -");
    const roottest::Result result = roottest::SearchGame(2);
    EXPECT_EQ(result.move, Mv("a1b2"));
    EXPECT_EQ(result.score, 100);
}

} // namespace
