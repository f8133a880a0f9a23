#include "search/modern/strength.h"

#include <set>
#include <vector>

#include <gtest/gtest.h>

namespace {

using modern::StrengthLine;

constexpr int PAWN = PAWN_VALUE;

// The lines each choice may take, over many draws of the error: a choice outside them gives
// away what the best line keeps.
TEST(StrengthChoice, ErrorStaysWithinTheBestLinesBounds)
{
    modern::StrengthPlan plan;
    plan.maxLoss = PAWN;
    plan.spread = 3 * PAWN; // wide: every line in the bound is drawn now and then
    struct Case {
        const char* name;
        std::vector<int> scores; // best first
        std::set<int> allowed; // the indexes the choice may take
    };
    const Case cases[] = {
        { "one line", { 0 }, { 0 } },
        { "lines within the loss, and one beyond it", { 0, -PAWN / 2, -PAWN, -PAWN - 1 },
            { 0, 1, 2 } },
        { "a mate found", { SCORE_MATE - 3, 5 * PAWN, 5 * PAWN }, { 0 } },
        { "being mated: the longest defence", { 5 - SCORE_MATE, 3 - SCORE_MATE }, { 0 } },
        { "an overwhelming score", { modern::STRENGTH_DECIDED_SCORE, 8 * PAWN - 1 }, { 0 } },
        { "a lost position", { -modern::STRENGTH_DECIDED_SCORE, -8 * PAWN - 1 }, { 0 } },
        { "only the best keeps a win",
            { modern::STRENGTH_WINNING_SCORE + PAWN / 2, modern::STRENGTH_WINNING_SCORE - 1 },
            { 0 } },
        { "two lines keep the win",
            { modern::STRENGTH_WINNING_SCORE + PAWN / 2, modern::STRENGTH_WINNING_SCORE,
                modern::STRENGTH_WINNING_SCORE - 1 },
            { 0, 1 } },
        { "a mate against beside an even line", { 0, 2 - SCORE_MATE }, { 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<StrengthLine> lines;
        for (const int score : c.scores)
            lines.push_back({ static_cast<Move>(lines.size() + 1), 0, score });
        std::set<int> taken;
        for (uint32_t seed = 0; seed < 400; ++seed) {
            const int chosen
                = modern::ChooseLine(lines.data(), static_cast<int>(lines.size()), plan, seed);
            ASSERT_TRUE(c.allowed.count(chosen) == 1) << "seed " << seed << ": " << chosen;
            taken.insert(chosen);
        }
        EXPECT_EQ(taken, c.allowed);
    }
}

// The plan weakens the search steadily from the top of the range to its bottom.
TEST(StrengthChoice, PlansWeakenWithTheElo)
{
    modern::StrengthPlan stronger = modern::PlanStrength(modern::STRENGTH_MAX_ELO);
    for (int elo = modern::STRENGTH_MAX_ELO - 50; elo >= modern::STRENGTH_MIN_ELO; elo -= 50) {
        SCOPED_TRACE(elo);
        const modern::StrengthPlan plan = modern::PlanStrength(elo);
        EXPECT_LT(plan.nodes, stronger.nodes);
        EXPECT_GE(plan.maxLoss, stronger.maxLoss);
        EXPECT_GE(plan.spread, stronger.spread);
        EXPECT_GT(plan.nodes, 0u);
        stronger = plan;
    }
    // Outside the range, its ends.
    EXPECT_EQ(modern::PlanStrength(0).nodes, modern::PlanStrength(modern::STRENGTH_MIN_ELO).nodes);
    EXPECT_EQ(
        modern::PlanStrength(99999).nodes, modern::PlanStrength(modern::STRENGTH_MAX_ELO).nodes);
}

} // namespace
