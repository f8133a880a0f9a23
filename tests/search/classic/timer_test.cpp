/*
 * Tests how a search is told to stop, first by hand and then with real timers. The hand-driven
 * tests load two second counters, call the tick themselves and ask the stop rule for its verdict;
 * the tick counts down and raises the soft or the abort flag, which the rule reads. Later tests
 * start the search's timer with budgets and a deadline, then the bare periodic timer with its own
 * callbacks. Flags, counters and deadline are globals, so values left by one test would reach the
 * next.
 */
#include "search/classic/timer.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core.h"
#include "platform/atomic.h"
#include "platform/ticks.h"
#include "platform/timer.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// The search's clock driven by hand: budgets loaded as StartTimer loads them, seconds passed
// by calling the tick the timer would call.
class StopRuleTest : public ::testing::Test {
protected:
    void SetUp() override { Load(0, 0); }
    void TearDown() override { Load(0, 0); }

    // Clears both flags along with loading the counters, so a flag found up later was raised by
    // ticks since this call.
    static void Load(int target, int limit)
    {
        AtomicExchange(abortSearch, 0);
        AtomicExchange(softTimeUp, 0);
        AtomicExchange(softSecondsLeft, target);
        AtomicExchange(hardSecondsLeft, limit);
    }
    static void Seconds(int count)
    {
        for (int i = 0; i < count; ++i)
            TimerTick();
    }
};

TEST_F(StopRuleTest, RulesInTheirOrder)
{
    struct Case {
        const char* name;
        int abort;
        int timeUp;
        int secondsLeft;
        int change;
        int iteration;
        IterationInfo info; // changes this iteration, in total, easy, first-move seconds, done
        bool stop;
    };
    // Rule 6 weighs the seconds left against one and a half times the first move's seconds, in
    // whole numbers: a first move of 4 asks for 6, so 5 left stops and 6 goes on; a first move of
    // 3 gives 4.5, cut to 4, so 4 left goes on and 3 stops. A fall of 132 still counts as holding,
    // 133 does not.
    const Case cases[] = {
        { "1: stopped", 1, 0, 50, -500, 3, { 5, 5, 0, 0, 0 }, true },
        { "2: target used, score holding", 0, 1, 0, -132, 3, { 2, 4, 0, 0, 0 }, true },
        { "4: target used, score fell by more than 132", 0, 1, 0, -133, 3, { 0, 0, 0, 0, 1 },
            false },
        { "4: target used, the best move swinging", 0, 1, 0, 50, 3, { 3, 3, 0, 0, 1 }, false },
        { "3: easy after a complete tenth iteration", 0, 0, 50, 0, 10, { 0, 0, 1, 0, 1 }, true },
        { "3: easy, with the time used too", 0, 1, 0, -500, 10, { 3, 0, 1, 0, 1 }, true },
        { "3 not: the ninth iteration", 0, 0, 50, 0, 9, { 0, 0, 1, 0, 1 }, false },
        { "3 not: the eleventh iteration", 0, 0, 50, 0, 11, { 0, 0, 1, 0, 1 }, false },
        { "3 not: challenged once", 0, 0, 50, 0, 10, { 0, 1, 1, 0, 1 }, false },
        { "3 not: iteration incomplete", 0, 0, 50, 0, 10, { 0, 0, 1, 0, 0 }, false },
        { "5: iteration incomplete", 0, 0, 0, 0, 3, { 0, 0, 0, 40, 0 }, false },
        { "5: score falling", 0, 0, 0, -133, 3, { 0, 0, 0, 40, 1 }, false },
        { "6: 5 seconds left after a first move of 4", 0, 0, 5, 0, 3, { 0, 0, 0, 4, 1 }, true },
        { "6: 6 seconds left after a first move of 4", 0, 0, 6, -132, 3, { 0, 0, 0, 4, 1 }, false },
        { "6: 7 seconds left after a first move of 4", 0, 0, 7, 0, 3, { 0, 0, 0, 4, 1 }, false },
        { "6: 1.5 times 3 truncates to 4", 0, 0, 4, 0, 3, { 0, 0, 0, 3, 1 }, false },
        { "6: 3 left after a first move of 3", 0, 0, 3, 0, 3, { 0, 0, 0, 3, 1 }, true },
        { "6: a counter below 0", 0, 0, -2, 0, 3, { 0, 0, 0, 0, 1 }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AtomicExchange(abortSearch, c.abort);
        AtomicExchange(softTimeUp, c.timeUp);
        AtomicExchange(softSecondsLeft, c.secondsLeft);
        EXPECT_EQ(ShouldStopIterating(c.change, c.iteration, c.info), c.stop);
    }
}

// Target 10 and limit 15: a stable search stops at the first root move after the tenth
// second; one that has lost 200 goes on until the fifteenth aborts it, unless it recovers.
TEST_F(StopRuleTest, TenAndFifteenSeconds)
{
    // The last field, 0, marks the iteration as unfinished, which keeps the easy-move and
    // seconds-left rules out: the flags and the score decide.
    const IterationInfo midIteration { 0, 0, 0, 0, 0 };
    Load(10, 15);
    Seconds(9);
    EXPECT_FALSE(ShouldStopIterating(0, 6, midIteration));
    EXPECT_EQ(AtomicRead(softTimeUp), 0);
    Seconds(1);
    EXPECT_EQ(AtomicRead(softTimeUp), 1);
    EXPECT_TRUE(ShouldStopIterating(0, 6, midIteration));

    Load(10, 15);
    Seconds(10);
    // The verdict is asked before each tick, so the last question comes with 14 seconds gone. The
    // fifteenth tick raises the abort, which then stops even a search that has lost 200.
    for (int second = 10; second < 15; ++second) {
        SCOPED_TRACE(second);
        EXPECT_FALSE(ShouldStopIterating(-200, 6, midIteration));
        Seconds(1);
    }
    EXPECT_NE(AtomicRead(abortSearch), 0);
    EXPECT_TRUE(ShouldStopIterating(-200, 6, midIteration));

    Load(10, 15);
    Seconds(12);
    EXPECT_FALSE(ShouldStopIterating(-200, 6, midIteration));
    EXPECT_TRUE(ShouldStopIterating(-100, 6, midIteration)); // the score recovered
}

TEST_F(StopRuleTest, EachFlagRisesOnceAndNeverFromZero)
{
    Load(2, 0); // a budget of 0 never raises its flag: the first tick takes it to -1
    // The counters run on below zero, 2 - 5 = -3 and 0 - 5 = -5, and the soft flag stays up after
    // its counter has passed 0.
    Seconds(5);
    EXPECT_EQ(AtomicRead(softTimeUp), 1);
    EXPECT_EQ(AtomicRead(abortSearch), 0);
    EXPECT_EQ(AtomicRead(softSecondsLeft), -3);
    EXPECT_EQ(AtomicRead(hardSecondsLeft), -5);
}

// Pondering loads thirty days: only the easy-move rule can end the search.
TEST_F(StopRuleTest, PonderSearchEndsOnlyByTheEasyMove)
{
    Load(2592000, 2592000);
    Seconds(3600);
    // After an hour of ticks 2588400 seconds are left, far above the 1500 that a first move of
    // 1000 asks for, so rule 6 stays quiet.
    const IterationInfo done { 0, 0, 0, 1000, 1 };
    EXPECT_FALSE(ShouldStopIterating(0, 12, done));
    const IterationInfo easy { 0, 0, 1, 1000, 1 };
    EXPECT_TRUE(ShouldStopIterating(0, 10, easy));
}

TEST(SearchTimerTest, StartLoadsTheBudgetsAndLeavesTheAbortAlone)
{
    AtomicExchange(softTimeUp, 1);
    AtomicExchange(abortSearch, 1);
    SetSearchDeadline(false, 0);
    ASSERT_EQ(StartTimer(7, 11), 0);
    EXPECT_EQ(AtomicRead(softTimeUp), 0);
    EXPECT_EQ(AtomicRead(abortSearch), 1);
    StopTimer();
    StopTimer(); // stopping twice is harmless
    EXPECT_GE(AtomicRead(softSecondsLeft), 6);
    EXPECT_GE(AtomicRead(hardSecondsLeft), 10);
    AtomicExchange(abortSearch, 0);

    // The fault stays set until it is taken back, and the next test needs StartTimer to succeed.
    SetTimerStartFault(true);
    EXPECT_NE(StartTimer(7, 11), 0);
    SetTimerStartFault(false);
}

TEST(SearchTimerTest, DeadlineAbortsTheSearch)
{
    struct Case {
        const char* name;
        bool active;
        int32_t fromNowMs;
        bool aborts;
    };
    const Case cases[] = {
        { "ahead", true, 30, true },
        { "already passed", true, -500, true },
        { "inactive", false, 0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AtomicExchange(abortSearch, 0);
        // Unsigned tick arithmetic wraps: -500 becomes 2^32 - 500, and adding it lands 500 ms
        // before now.
        SetSearchDeadline(c.active, TickCount() + static_cast<uint32_t>(c.fromNowMs));
        ASSERT_EQ(StartTimer(100, 100), 0);
        // Allows up to 5000 naps of 1 ms for an expected abort, so a slow machine does not fail
        // the test. The inactive case hardly waits here and gets 60 ms below, in which a wrong
        // abort could show.
        for (int i = 0; i < 5000 && AtomicRead(abortSearch) == 0; ++i)
            std::this_thread::sleep_for(milliseconds(c.aborts ? 1 : 0));
        if (!c.aborts)
            std::this_thread::sleep_for(milliseconds(60));
        StopTimer();
        EXPECT_EQ(AtomicRead(abortSearch) != 0, c.aborts);
        EXPECT_EQ(AtomicRead(softTimeUp), 0); // the budgets play no part
    }
    SetSearchDeadline(false, 0);
    AtomicExchange(abortSearch, 0);
}

std::atomic<int> ticks { 0 };
std::vector<steady_clock::time_point> tickTimes; // written by the timer thread only
std::atomic<int> alarms { 0 };

TEST(PeriodicTimerTest, TicksNeverEarlyAndNoneAfterStop)
{
    constexpr int PERIOD_MS = 2;
    // The waits run through 0, 3, 6, 9 and 12 ms, four times each, so Stop meets the timer at
    // different moments, even right after Start.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        ticks = 0;
        alarms = 0;
        tickTimes.clear();
        PeriodicTimer timer;
        const steady_clock::time_point before = steady_clock::now();
        ASSERT_TRUE(timer.Start(
            PERIOD_MS,
            [] {
                tickTimes.push_back(steady_clock::now());
                ++ticks;
            },
            [] { ++alarms; }, TickCount() + 3));
        std::this_thread::sleep_for(milliseconds(round % 5 * 3));
        timer.Stop();
        const int stopped = ticks.load();
        std::this_thread::sleep_for(milliseconds(3 * PERIOD_MS));
        EXPECT_EQ(ticks.load(), stopped);
        EXPECT_LE(alarms.load(), 1);
        // The vector has no lock, so reading it here relies on Stop having ended the callbacks.
        ASSERT_EQ(static_cast<int>(tickTimes.size()), stopped);
        // Tick k is due k + 1 periods after the start: the first not before 2 ms, the third not
        // before 6 ms. Late ticks pass.
        for (int k = 0; k < stopped; ++k)
            EXPECT_GE(tickTimes[k], before + milliseconds(PERIOD_MS * (k + 1))) << k;
    }
}

} // namespace
