#include "search/modern/wdl.h"

#include <algorithm>
#include <cmath>

#include "board/types.h"
#include "search/modern/constants.h"

namespace modern {

namespace {

// win = 1 / (1 + exp((a - x) / b)), loss = 1 / (1 + exp((a + x) / b)), draw the rest, for the
// mover's score x in centipawns; a and b linear in t = min(ply, WDL_PLY_CAP) / WDL_PLY_SCALE.
// Fitted by scripts/fit_wdl.sh: 320 games of the modern search against itself at 5 s + 0.05 s
// (the match runner's wide openings, no book), of which the 295 not lost on time gave 37960
// scored moves past the eighth ply within 10 pawns; maximum likelihood, -0.636 a sample against
// -0.710 for a and b without the ply (docs/analysis.md has the table of the fit).
constexpr double WDL_A0 = 45.8;
constexpr double WDL_A1 = 197.3;
constexpr double WDL_B0 = 55.9;
constexpr double WDL_B1 = 44.3;
constexpr int WDL_PLY_FIRST = 9; // no sample comes from an earlier ply: the curves stop there
constexpr int WDL_PLY_CAP = 160;
constexpr double WDL_PLY_SCALE = 80.0;
constexpr double WDL_MIN_B = 1.0;

double Logistic(double v)
{
    return 1.0 / (1.0 + std::exp(std::clamp(v, -50.0, 50.0)));
}

} // namespace

WdlChances WdlOf(int score, int ply)
{
    if (score > SCORE_MATE_BOUND)
        return { 1000, 0, 0 };
    if (score < -SCORE_MATE_BOUND)
        return { 0, 0, 1000 };
    const double t = std::clamp(ply, WDL_PLY_FIRST, WDL_PLY_CAP) / WDL_PLY_SCALE;
    const double a = WDL_A0 + WDL_A1 * t;
    const double b = std::max(WDL_B0 + WDL_B1 * t, WDL_MIN_B);
    const double x = static_cast<double>(score) / CP;
    const int win = static_cast<int>(std::lround(1000 * Logistic((a - x) / b)));
    const int loss = static_cast<int>(std::lround(1000 * Logistic((a + x) / b)));
    return { win, 1000 - win - loss, loss };
}

} // namespace modern
