#include "search/modern/strength.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>

namespace modern {

namespace {

// The plan at a few Elos, fitted in games against an opponent of known strength
// (docs/strength.md); between two of them the nodes go geometrically, the error linearly.
struct Anchor {
    int elo;
    uint64_t nodes;
    int maxLoss; // in hundredths of a pawn
    int spread; // in hundredths of a pawn
};

constexpr Anchor ANCHORS[] = {
    { STRENGTH_MIN_ELO, 960, 260, 260 },
    { 1500, 2800, 160, 160 },
    { 2000, 52000, 52, 42 },
    { STRENGTH_MAX_ELO, 8000000, 0, 0 },
};

int ScoreOfCentipawns(int centipawns)
{
    return centipawns * PAWN_VALUE / 100;
}

int Between(int a, int b, double t)
{
    return static_cast<int>(std::lround(a + (b - a) * t));
}

} // namespace

StrengthPlan PlanStrength(int elo)
{
    elo = std::clamp(elo, STRENGTH_MIN_ELO, STRENGTH_MAX_ELO);
    size_t i = 1;
    while (i + 1 < std::size(ANCHORS) && ANCHORS[i].elo < elo)
        ++i;
    const Anchor& low = ANCHORS[i - 1];
    const Anchor& high = ANCHORS[i];
    const double t = static_cast<double>(elo - low.elo) / (high.elo - low.elo);
    StrengthPlan plan;
    plan.nodes = static_cast<uint64_t>(
        std::llround(std::exp(std::log(static_cast<double>(low.nodes)) * (1 - t)
            + std::log(static_cast<double>(high.nodes)) * t)));
    plan.maxLoss = ScoreOfCentipawns(Between(low.maxLoss, high.maxLoss, t));
    plan.spread = ScoreOfCentipawns(Between(low.spread, high.spread, t));
    // With no error to make there is nothing to choose among: the search keeps to one line.
    plan.lines = plan.maxLoss > 0 && plan.spread > 0 ? STRENGTH_LINES : 1;
    return plan;
}

int ChooseLine(const StrengthLine* lines, int count, const StrengthPlan& plan, uint32_t seed)
{
    const int best = lines[0].score;
    if (count <= 1 || std::abs(best) >= STRENGTH_DECIDED_SCORE)
        return 0;
    std::minstd_rand random(seed == 0 ? 1 : seed);
    std::uniform_int_distribution<int> bonus(0, std::max(plan.spread, 0));
    int chosen = 0;
    int chosenValue = best + bonus(random);
    for (int i = 1; i < count; ++i) {
        const int score = lines[i].score;
        const int value = score + bonus(random);
        const bool bounded = best - score <= plan.maxLoss;
        const bool keepsWin = best < STRENGTH_WINNING_SCORE || score >= STRENGTH_WINNING_SCORE;
        if (bounded && keepsWin && value > chosenValue) {
            chosen = i;
            chosenValue = value;
        }
    }
    return chosen;
}

} // namespace modern
