#include "engine/timecontrol.h"

#include <array>
#include <string>

#include <gtest/gtest.h>

#include "board/types.h"
#include "search/classic/budget.h"
#include "search/limits.h"

namespace {

// Saves and restores the settings a budget test touches.
class TimeControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = { movesPerControl, baseSeconds, incrementSeconds, ownClock };
        ForgetClock();
    }
    void TearDown() override
    {
        movesPerControl = saved[0];
        baseSeconds = saved[1];
        incrementSeconds = saved[2];
        ownClock = saved[3];
        ForgetClock();
    }

private:
    std::array<int, 4> saved {};
};

// The classic search's deadline for a search of White's move starting at now on the told
// control and the clock; false when no clock is known.
bool ClassicDeadline(uint32_t now, uint32_t& deadline)
{
    SearchLimits limits = ToldLimits(-1);
    if (!StartClock(now, WHITE, limits))
        return false;
    const ClassicBudget budget = ClassicBudgetOf(limits, WHITE);
    EXPECT_TRUE(budget.deadlineActive);
    deadline = budget.deadlineTick;
    return true;
}

TEST_F(TimeControlTest, BudgetOfEachKindOfControl)
{
    struct Case {
        const char* level;
        const char* time;
        int gamePly;
        int target;
        int limit;
    };
    const Case cases[] = {
        // Moves per control: the clock spread over the moves left, half as much again.
        { " 40 5 0", "TIME 30000", -1, 7, 10 },
        // The last move before the control gets no extra: Black's 40th, White's 41st.
        { " 40 5 0", "TIME 30000", 78, 14, 14 },
        { " 40 5 0", "TIME 30000", 79, 14, 14 },
        { " 40 5 0", "TIME 30000", 77, 14, 21 },
        { " 40 500 0", "TIME 30000", 78, 299, 299 },
        { " 40 500 0", "TIME 30000", 77, 149, 223 },
        // Capped at twice the average share of the control.
        { " 40 5 0", "TIME 3000000", -1, 14, 21 },
        // Floor of one second.
        { " 40 5 0", "TIME 100", -1, 1, 1 },
        // Short sudden death: a 45th of the clock.
        { " 0 5 0", "TIME 30000", -1, 6, 10 },
        { " 0 5 0", "TIME 4000", -1, 1, 1 },
        // Incremental: a 30th of the base less the reserve, plus the increment.
        { " 0 2 12", "TIME 12000", -1, 15, 23 },
        // Long sudden death, then a clock at or below the reserve.
        { " 0 60 0", "TIME 360000", -1, 116, 175 },
        { " 0 60 0", "TIME 10000", -1, 1, 1 },
        // The divisor grows with the moves played: 120 from move 90 on.
        { " 0 60 0", "TIME 360000", 200, 29, 44 },
        { " 0 60 0", "TIME 360000", 21, 87, 131 },
        // Clock running short: what is left after the reserve.
        { " 0 60 0", "TIME 20000", -1, 90, 90 },
        // Base of 10 minutes: reserve 65; short clock with increment falls back to it.
        { " 0 10 0", "TIME 60000", -1, 17, 26 },
        { " 0 2 12", "TIME 500", -1, 12, 12 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("LEVEL") + c.level + " / " + c.time + " / ply "
            + std::to_string(c.gamePly));
        ASSERT_EQ(SetLevel(c.level), 0);
        ownClock = 0;
        SetClock(c.time);
        const ClassicBudget budget = ClassicBudgetOf(ToldLimits(c.gamePly), WHITE);
        EXPECT_EQ(budget.targetSeconds, c.target);
        EXPECT_EQ(budget.limitSeconds, c.limit);
        EXPECT_EQ(budget.depth, DEPTH_UNLIMITED);
        EXPECT_FALSE(budget.deadlineActive) << "no clock put into the record";
    }
}

TEST_F(TimeControlTest, LevelFormats)
{
    struct Case {
        const char* text;
        int result;
        int moves;
        int base;
        int increment;
    };
    const Case cases[] = {
        { " 40 5 0", 0, 40, 300, 0 },
        { " 0 0:30 0", 0, 0, 30, 0 },
        { " 40 1:30 5", 0, 40, 90, 5 },
        { " 40 5", 0, 40, 300, 0 }, // second format, two fields
        { " 0 2:15", 0, 0, 135, 0 }, // first format, three fields
        { " 40 5:", 0, 40, 300, 0 }, // the colon form fails and the plain one reads 40 5
        { " 40 5: 2", 0, 40, 302, 0 }, // "%d" skips the blank after the colon
        { " 99999999999 1 0", 0, 2147483647, 60, 0 },
        // Too few numbers: error, with what was read kept and the increment cleared.
        { "", -1, 6, 60, 0 },
        { " X", -1, 6, 60, 0 },
        { " 12", -1, 12, 60, 0 },
        { " 12 :30", -1, 12, 60, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("LEVEL") + c.text);
        movesPerControl = 6;
        baseSeconds = 60;
        incrementSeconds = 7;
        EXPECT_EQ(SetLevel(c.text), c.result);
        EXPECT_EQ(movesPerControl, c.moves);
        EXPECT_EQ(baseSeconds, c.base);
        EXPECT_EQ(incrementSeconds, c.increment);
    }
}

TEST_F(TimeControlTest, ClockLines)
{
    struct Case {
        const char* line;
        int clock;
    };
    const Case cases[] = {
        { "TIME 250", 2 }, // centiseconds, truncated
        { "TIME 0", 77 }, // zero changes nothing
        { "TIME", 77 }, // no number changes nothing
        { "TIME X5", 77 },
        { "TIME   9999", 99 },
        { "OTIM 5000", 77 }, // the opponent's clock has no effect
        { "TIMEOUT 300", 77 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ownClock = 77;
        SetClock(c.line);
        EXPECT_EQ(ownClock, c.clock);
    }
}

// The budgets can ask for more than the clock holds; the deadline of the clock stops the
// search in time all the same, and the budgets themselves stay as they are.
TEST_F(TimeControlTest, DeadlineKeepsTheSearchWithinTheClock)
{
    struct Case {
        const char* level;
        const char* time;
        int target;
        int limit;
        int deadlineMs; // after the TIME line
    };
    const Case cases[] = {
        // Under a second for many moves the one-second floor would overrun: each move gets its
        // share of the 0.7 s the margin leaves, a 40th to the control or twice a 45th.
        { " 40 5 0", "TIME 80", 1, 1, 17 },
        { " 0 5 0", "TIME 80", 1, 1, 31 },
        // The same where the floor asks for more than the clock holds over the game: 10 s for
        // the whole game, 20 s for 40 moves, a sudden-death reserve without increment.
        { " 0 0:10 0", "TIME 1000", 1, 1, 422 },
        { " 40 0:20 0", "TIME 2000", 1, 1, 475 },
        { " 0 10 0", "TIME 2000", 1, 1, 844 },
        // An increment refills the clock: the reserve's second a move is not cut.
        { " 0 2 1", "TIME 500", 1, 1, 4750 },
        // Where the budget stays within the share, the deadline is the clock's.
        { " 0 0:50 0", "TIME 5000", 1, 1, 49000 },
        { " 40 1 0", "TIME 6000", 1, 1, 59000 },
        // The increment spent on a short clock: 15 s asked with 12 s left, 12 s with 8 s.
        { " 0 1 15", "TIME 1200", 15, 15, 11400 },
        { " 0 2 12", "TIME 800", 12, 12, 7600 },
        // A long clock leaves at most a second.
        { " 0 2 12", "TIME 12000", 15, 23, 119000 },
        { " 40 5 0", "TIME 30000", 7, 10, 299000 },
        // A clock at or below the margin: at once.
        { " 0 5 0", "TIME 10", 1, 1, 0 },
        { " 0 5 0", "TIME -500", 1, 1, 0 },
    };
    const uint32_t arrival = 0xFFFFFF00u; // the tick count wraps during the search
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("LEVEL") + c.level + " / " + c.time);
        ForgetClock();
        ASSERT_EQ(SetLevel(c.level), 0);
        SetClockAt(c.time, arrival);
        SearchLimits limits = ToldLimits(-1);
        ASSERT_TRUE(StartClock(arrival + 4, WHITE, limits));
        const ClassicBudget budget = ClassicBudgetOf(limits, WHITE);
        EXPECT_EQ(budget.targetSeconds, c.target);
        EXPECT_EQ(budget.limitSeconds, c.limit);
        ASSERT_TRUE(budget.deadlineActive);
        EXPECT_EQ(static_cast<int32_t>(budget.deadlineTick - arrival), c.deadlineMs);
    }
}

TEST_F(TimeControlTest, ClockRunsOnlyWhileTheEngineIsToMove)
{
    ASSERT_EQ(SetLevel("0 2 1"), 0); // an increment: the deadline is the clock's, with no share
    uint32_t deadline = 0;
    EXPECT_FALSE(ClassicDeadline(1000, deadline)); // no TIME line yet
    SetClockAt("OTIM 5000", 1000);
    SetClockAt("TIME 0", 1000);
    EXPECT_FALSE(ClassicDeadline(1000, deadline));

    SetClockAt("TIME 1200", 1000); // 12 s from tick 1000
    ASSERT_TRUE(ClassicDeadline(1010, deadline));
    EXPECT_EQ(deadline, 1000u + 12000 - 600);
    EndClockedSearch(3000); // the search took 2 s of it
    // A later search without a new TIME line: the 10 s left run from its own start.
    ASSERT_TRUE(ClassicDeadline(9000, deadline));
    EXPECT_EQ(deadline, 9000u + 10000 - 500);
    EndClockedSearch(9500);
    // A new TIME line replaces what was counted.
    SetClockAt("TIME 300", 20000);
    ASSERT_TRUE(ClassicDeadline(20001, deadline));
    EXPECT_EQ(deadline, 20000u + 3000 - 150);
    EndClockedSearch(20100);
    ForgetClock(); // a new game
    EXPECT_FALSE(ClassicDeadline(30000, deadline));
}

// What a move cost the front end's clock beyond the engine's count of it is the delay the modern
// search plans with; it fades, and a new control's time is no delay.
TEST_F(TimeControlTest, DelaySeenOnTheClock)
{
    SearchLimits limits;
    ASSERT_EQ(SetLevel("0 1 0"), 0); // no increment
    SetClockAt("TIME 1000", 0);
    EXPECT_EQ(ClockLagMs(), 0);
    ASSERT_TRUE(StartClock(0, WHITE, limits));
    EndClockedSearch(200); // 9800 ms by the engine's count
    SetClockAt("TIME 970", 5000); // the front end's clock: 100 ms more
    EXPECT_EQ(ClockLagMs(), 100);
    ASSERT_TRUE(StartClock(5000, WHITE, limits));
    EndClockedSearch(5100);
    SetClockAt("TIME 959", 9000); // 10 ms more: the larger fades by a quarter
    EXPECT_EQ(ClockLagMs(), 75);
    SetClockAt("TIME 900", 9500); // no search between: no sample
    EXPECT_EQ(ClockLagMs(), 75);
    ASSERT_TRUE(StartClock(9500, WHITE, limits));
    EndClockedSearch(9600);
    SetClockAt("TIME 6000", 12000); // a new control's time
    EXPECT_EQ(ClockLagMs(), 57);
    ForgetClock();
    EXPECT_EQ(ClockLagMs(), 0);
}

// The told control's record: the level and the last TIME as the budget counts them, the moves
// to the control, the depth and seconds per move; the clock goes in as the search starts, from
// the tick it runs from.
TEST_F(TimeControlTest, ToldRecord)
{
    ASSERT_EQ(SetLevel(" 40 5 2.5"), 0);
    SetClockAt("TIME 30055", 700);
    SearchLimits limits = ToldLimits(79, 6, 3);
    EXPECT_TRUE(limits.control.told);
    EXPECT_EQ(limits.control.moves, 40);
    EXPECT_EQ(limits.control.baseMs, 300000);
    EXPECT_EQ(limits.control.incrementMs, 2000) << "the whole seconds of the increment";
    EXPECT_EQ(limits.control.clockMs, 300000) << "the whole seconds of the clock";
    EXPECT_EQ(limits.increment[WHITE], 2500);
    EXPECT_EQ(limits.movesToGo, 40 - 39);
    EXPECT_EQ(limits.depth, 6);
    EXPECT_EQ(limits.moveTime, 3000);
    EXPECT_EQ(limits.time[BLACK], -1) << "no clock before the search starts";
    ASSERT_TRUE(StartClock(900, BLACK, limits));
    EXPECT_EQ(limits.time[BLACK], 300550);
    EXPECT_EQ(limits.startTick, 700u) << "the clock runs from its TIME line";
    // The seconds per move set both budgets; the deadline stays the clock's.
    const ClassicBudget budget = ClassicBudgetOf(limits, BLACK);
    EXPECT_EQ(budget.targetSeconds, 3);
    EXPECT_EQ(budget.limitSeconds, 3);
    EXPECT_EQ(budget.depth, 6);
    EXPECT_EQ(budget.deadlineTick, 700u + 300550 - 1000);
    EndClockedSearch(1000);
    EXPECT_EQ(ToldLimits(0).movesToGo, 40);
    EXPECT_EQ(BatchLimits(0).moveTime, int64_t { batchSeconds } * 1000);
}

// A clock given with the search (UCI): a time per move in seconds rounded up, with a deadline
// within it; moves to go spread the clock over them; otherwise the control of the most clock
// seen, on the told control's rules; a search until stopped or with no clock has no end of its
// own but its depth.
TEST(GivenClockBudget, EachKindOfGoLine)
{
    struct Case {
        const char* name;
        int64_t clockMs, incrementMs;
        int movesToGo;
        int64_t moveTime, baseMs;
        bool infinite, ponder;
        int target, limit;
        int deadlineMs; // from the start; -1 for none
    };
    const Case cases[] = {
        { "movetime rounds up", -1, 0, 0, 2500, 0, false, false, 3, 3, 2375 },
        { "movetime under a second", -1, 0, 0, 300, 0, false, false, 1, 1, 200 },
        { "movetime before the clock", 60000, 0, 0, 2000, 60000, false, false, 2, 2, 1900 },
        { "moves to go", 60000, 0, 20, -1, 60000, false, false, 2, 3, 6000 },
        { "one move to go", 10000, 0, 1, -1, 10000, false, false, 9, 9, 5000 },
        { "sudden death, a 45th", 300000, 0, 0, -1, 300000, false, false, 6, 10, 30000 },
        { "increment", 120000, 12000, 0, -1, 120000, false, false, 15, 23, 18000 },
        { "the base is the most clock seen", 600000, 0, 0, -1, 3600000, false, false, 116, 175,
            60000 },
        { "infinite", 60000, 0, 0, -1, 60000, true, false, PONDER_SECONDS, PONDER_SECONDS, -1 },
        { "ponder", 60000, 0, 0, -1, 60000, false, true, PONDER_SECONDS, PONDER_SECONDS, -1 },
        { "no clock", -1, 0, 0, -1, 0, false, false, PONDER_SECONDS, PONDER_SECONDS, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SearchLimits limits;
        limits.startTick = 1000;
        limits.time[BLACK] = c.clockMs;
        limits.increment[BLACK] = c.incrementMs;
        limits.movesToGo = c.movesToGo;
        limits.moveTime = c.moveTime;
        limits.infinite = c.infinite;
        limits.ponder = c.ponder;
        limits.depth = 1234;
        limits.control = { false, 0, c.baseMs, c.incrementMs, c.clockMs, -1 };
        const ClassicBudget budget = ClassicBudgetOf(limits, BLACK);
        EXPECT_EQ(budget.targetSeconds, c.target);
        EXPECT_EQ(budget.limitSeconds, c.limit);
        EXPECT_EQ(budget.depth, DEPTH_UNLIMITED);
        EXPECT_EQ(budget.deadlineActive, c.deadlineMs >= 0);
        if (c.deadlineMs >= 0) {
            EXPECT_EQ(budget.deadlineTick, 1000u + static_cast<uint32_t>(c.deadlineMs));
        }
    }
}

// A UCI clock: a move's share of the clock, and the deadline within it that keeps the margin
// (never all of a short time) and the share.
TEST(UciClockPolicy, ShareAndDeadline)
{
    struct Case {
        const char* name;
        int64_t movesToGo, incrementMs, clockMs;
        int64_t share;
        uint32_t deadline; // from tick 5000, within the share
    };
    const Case cases[] = {
        { "a tenth of the clock", 0, 0, 10000, 1000, 5000 + 1000 },
        { "half with one move to go", 1, 0, 10000, 5000, 5000 + 5000 },
        { "a share of fewer than ten moves, with half the increment", 5, 2000, 10000, 3000,
            5000 + 3000 },
        { "the margin off a time within the share", 0, 0, 200000, 20000, 5000 + 20000 },
        { "a short time keeps a quarter", 0, 0, 100, 10, 5000 + 10 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ClockShareMs(c.movesToGo, c.incrementMs, c.clockMs), c.share);
        EXPECT_EQ(ClockDeadline(5000, c.clockMs, c.share), c.deadline);
    }
    EXPECT_EQ(ClockDeadline(5000, 1000, 1000000), 5000u + 900) << "the margin off the time";
    EXPECT_EQ(ClockDeadline(5000, 100, 1000000), 5000u + 25) << "a quarter of a short time";
}

} // namespace
