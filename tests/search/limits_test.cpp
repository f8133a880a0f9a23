#include "search/limits.h"

#include <string>

#include <gtest/gtest.h>

#include "board/types.h"
#include "search/modern/timeplan.h"

namespace {

// The modern search's plan of a limits record: the clock's plan (from what is left of it at the
// search's start, less the margin), a time per move, a told control without a clock, or none.
TEST(ModernPlanOfLimits, EachKindOfRecord)
{
    // A clock of 60 s read at tick 1000, the search starting at 1500: 59.5 s less the margin.
    modern::ClockState clock;
    clock.clocked = true;
    clock.clockMs = 59500 - 1000;
    clock.incrementMs = 1000;
    clock.movesToGo = 20;
    clock.legalMoves = 30;
    const modern::TimeBudget planned = modern::PlanTime(clock);

    struct Case {
        const char* name;
        bool told;
        int moves;
        int64_t controlIncrementMs;
        int64_t clockMs, moveTime;
        bool infinite;
        int64_t softMs, hardMs;
    };
    const Case cases[] = {
        { "a given clock", false, 0, 0, 60000, -1, false, planned.softMs, planned.hardMs },
        { "a told clock, whatever the time per move", true, 40, 0, 60000, 3000, false,
            planned.softMs, planned.hardMs },
        { "a given time per move: less the margin, from the start", false, 0, 0, 60000, 2500, false,
            0, 1000 + 2375 - 1500 },
        { "a told time per move without a clock", true, 40, 0, -1, 3000, false, 0, 3000 },
        { "a told control without a clock", true, 40, 12000, -1, -1, false, 0, 1000 },
        { "a told incremental game without a clock", true, 0, 12000, -1, -1, false, 0, 12000 },
        { "a told second of increment", true, 0, 1000, -1, -1, false, 0, 1000 },
        { "until stopped", false, 0, 0, 60000, -1, true, 0, 0 },
        { "nothing given", false, 0, 0, -1, -1, false, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SearchLimits limits;
        limits.startTick = 1000;
        limits.time[WHITE] = c.clockMs;
        limits.time[BLACK] = 5; // the other side's clock plays no part
        limits.increment[WHITE] = 1000;
        limits.movesToGo = 20;
        limits.moveTime = c.moveTime;
        limits.infinite = c.infinite;
        limits.control.told = c.told;
        limits.control.moves = c.moves;
        limits.control.incrementMs = c.controlIncrementMs;
        const modern::TimeBudget budget = modern::PlanLimits(limits, WHITE, 30, 1500);
        EXPECT_EQ(budget.softMs, c.softMs);
        EXPECT_EQ(budget.hardMs, c.hardMs);
    }
}

// What a clock leaves a search: what is left at the tick, cut to the longest clock, less the
// margin (5%, within its bounds); nothing without a clock.
TEST(ClockLeft, MarginAndCut)
{
    struct Case {
        int64_t clockMs;
        uint32_t elapsed;
        int64_t left;
    };
    const Case cases[] = {
        { 10000, 0, 10000 - 500 },
        { 10000, 8000, 2000 - 100 },
        { 1000, 2000, -100 }, // past the flag: nothing left but the margin's debt
        { 200000, 0, 200000 - 1000 },
        { LONGEST_CLOCK_MS * 4, 0, LONGEST_CLOCK_MS - 1000 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.clockMs) + " - " + std::to_string(c.elapsed));
        SearchLimits limits;
        limits.startTick = 0xFFFFFF00u; // the tick count wraps
        limits.time[BLACK] = c.clockMs;
        int64_t left = 0;
        ASSERT_TRUE(ClockLeftMs(limits, BLACK, limits.startTick + c.elapsed, left));
        EXPECT_EQ(left, c.left);
        EXPECT_FALSE(ClockLeftMs(limits, WHITE, limits.startTick, left));
    }
}

} // namespace
