#include "search/modern/wdl.h"

#include <gtest/gtest.h>

#include "board/types.h"
#include "search/modern/constants.h"

namespace {

// Chances that add up, mirror between the sides, grow with the score and end in a sure result
// at a mate score.
TEST(Wdl, ChancesOfAScore)
{
    for (const int ply : { 0, 20, 80, 160, 400 }) {
        SCOPED_TRACE(ply);
        int previousWin = -1;
        for (int cp = -1500; cp <= 1500; cp += 25) {
            const modern::WdlChances c = modern::WdlOf(cp * modern::CP, ply);
            const modern::WdlChances mirrored = modern::WdlOf(-cp * modern::CP, ply);
            EXPECT_EQ(c.win + c.draw + c.loss, 1000) << cp;
            EXPECT_TRUE(c.win >= 0 && c.draw >= 0 && c.loss >= 0) << cp;
            EXPECT_EQ(c.win, mirrored.loss) << cp;
            EXPECT_GE(c.win, previousWin) << cp;
            previousWin = c.win;
        }
        if (ply >= 20) {
            EXPECT_GT(modern::WdlOf(0, ply).draw, 500); // even positions are mostly drawn
        }
    }
    // Before the first ply of the fit the chances are those of that ply.
    EXPECT_EQ(modern::WdlOf(40, 0).win, modern::WdlOf(40, 9).win);
    struct Case {
        int score;
        int win, draw, loss;
    };
    const Case mates[] = {
        { SCORE_MATE - 1, 1000, 0, 0 },
        { SCORE_MATE_BOUND + 1, 1000, 0, 0 },
        { 2 - SCORE_MATE, 0, 0, 1000 },
    };
    for (const Case& m : mates) {
        const modern::WdlChances c = modern::WdlOf(m.score, 30);
        EXPECT_EQ(c.win, m.win);
        EXPECT_EQ(c.draw, m.draw);
        EXPECT_EQ(c.loss, m.loss);
    }
}

} // namespace
