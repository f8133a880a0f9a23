#include "search/classic/budget.h"

#include <algorithm>
#include <climits>

#include "platform/text.h"
#include "platform/ticks.h"

namespace {

// Where the one-second floor asks for more than the clock can give (a clock of a few seconds
// for many moves), one move may take at most this share of the clock left after the margin:
// numerator over denominator, 0 over anything for no such cap.
struct ClockShare {
    int64_t numerator = 0;
    int64_t denominator = 1;
};

// Sudden death without increment up to this base is played on a fixed share of the clock.
constexpr int SHORT_BASE_SECONDS = 420;
constexpr int SHORT_GAME_DIVISOR = 45;

// Reserves kept back on the clock in the other games.
constexpr int RESERVE_WITH_INCREMENT = 10;
constexpr int RESERVE_SHORT_BASE = 65;
constexpr int RESERVE_LONG_BASE = 110;
constexpr int LONG_BASE_SECONDS = 900;

// Without increment and under the floor, a move takes at most twice a 45th of the clock.
constexpr ClockShare SHORT_CLOCK_SHARE { 2, SHORT_GAME_DIVISOR };

// Share of the base time per move, by tens of full moves played.
constexpr int MOVE_DIVISORS[10] = { 30, 40, 50, 60, 70, 80, 90, 100, 110, 120 };

// The budget of a time control: moves per control, base, increment and clock in whole seconds,
// the share of the clock a move may take where the floor asks too much.
ClockShare ControlBudget(const TimeControl& control, ClassicBudget& budget)
{
    const int64_t moves = control.moves;
    const int64_t base = SecondsOf(control.baseMs);
    const int64_t increment = SecondsOf(control.incrementMs);
    const int64_t clock = SecondsOf(control.clockMs);
    const int64_t fullMovesPlayed = control.gamePly / 2; // 0 at the start (ply -1)
    ClockShare share;

    if (moves > 0) {
        // Spread the clock over the moves left in this control.
        const int64_t left = moves - (fullMovesPlayed % moves);
        int64_t t = (clock - 1) / left;
        if (t <= 1)
            t = 1;
        const int64_t cap = 2 * (base / moves);
        if (t >= cap)
            t = cap;
        if (t <= 1) {
            t = 1;
            if ((clock - 1) / left < 1 || cap < 1)
                share = { 1, left }; // less than a second a move: an even share to the control
        }
        budget.targetSeconds = budget.limitSeconds = ClampToInt(t);
        if (left > 1)
            budget.limitSeconds = ClampToInt(t + t / 2);
        return share;
    }

    if (increment == 0 && base <= SHORT_BASE_SECONDS) {
        int64_t t = clock / SHORT_GAME_DIVISOR;
        if (t < 1)
            share = SHORT_CLOCK_SHARE;
        if (t <= 1)
            t = 1;
        budget.targetSeconds = budget.limitSeconds = ClampToInt(t);
        if (t > 1)
            budget.limitSeconds = ClampToInt(t + t / 2 + 1);
        return share;
    }

    int64_t reserve = RESERVE_WITH_INCREMENT;
    if (increment <= 0)
        reserve = base < LONG_BASE_SECONDS ? RESERVE_SHORT_BASE : RESERVE_LONG_BASE;
    const int64_t tens = fullMovesPlayed >= 100 ? 9 : fullMovesPlayed / 10;
    int64_t t = (base - reserve) / MOVE_DIVISORS[tens];
    if (t <= 1)
        t = 1;
    int64_t target = increment + t;
    int64_t limit = target + target / 2 + 1;
    if (limit >= clock - reserve) {
        const int64_t rest = clock - reserve;
        target = limit = rest > increment ? rest : increment;
    }
    if (clock <= reserve) {
        target = limit = increment <= 1 ? 1 : increment;
        if (increment == 0)
            share = SHORT_CLOCK_SHARE; // a second a move from the reserve would run it out
    }
    budget.targetSeconds = ClampToInt(target);
    budget.limitSeconds = ClampToInt(limit);
    return share;
}

// The told control's deadline: the clock at startTick less its margin (at once when the clock
// is spent), and no more than the share where there is one.
uint32_t ControlDeadline(uint32_t startTick, int64_t clockMs, ClockShare share)
{
    const int64_t remaining = std::min(clockMs, LONGEST_CLOCK_MS);
    int64_t allowed = remaining - DeadlineMargin(static_cast<int>(remaining));
    if (allowed < 0)
        allowed = 0;
    if (share.numerator > 0)
        allowed = allowed * share.numerator / share.denominator;
    return startTick + static_cast<uint32_t>(allowed);
}

// A clock given with the search: moves to go spread it over them; otherwise the control's rules.
void GivenClockBudget(const SearchLimits& limits, int side, ClassicBudget& budget)
{
    const int64_t clockMs = limits.time[side];
    if (limits.movesToGo > 0) {
        const int64_t left = limits.movesToGo;
        int64_t t = (clockMs / MILLISECONDS_PER_SECOND - 1) / left;
        if (t <= 1)
            t = 1;
        budget.targetSeconds = budget.limitSeconds = ClampToInt(t);
        if (left > 1)
            budget.limitSeconds = ClampToInt(t + t / 2);
    } else {
        [[maybe_unused]] const ClockShare share = ControlBudget(limits.control, budget);
    }
    budget.deadlineActive = true;
    budget.deadlineTick = ClockDeadline(
        limits.startTick, clockMs, ClockShareMs(limits.movesToGo, limits.increment[side], clockMs));
}

} // namespace

int SecondsOf(int64_t ms)
{
    const int64_t seconds = ms / MILLISECONDS_PER_SECOND;
    return seconds > INT_MAX ? INT_MAX : static_cast<int>(seconds);
}

ClassicBudget ClassicBudgetOf(const SearchLimits& limits, int side)
{
    ClassicBudget budget;
    budget.depth = limits.depth > 0 ? std::min(limits.depth, DEPTH_UNLIMITED) : DEPTH_UNLIMITED;
    budget.targetSeconds = budget.limitSeconds = PONDER_SECONDS;
    if (limits.infinite || limits.ponder)
        return budget;
    if (limits.control.told) {
        const ClockShare share = ControlBudget(limits.control, budget);
        if (limits.time[side] >= 0) {
            budget.deadlineActive = true;
            budget.deadlineTick = ControlDeadline(limits.startTick, limits.time[side], share);
        }
        if (limits.moveTime >= 0)
            budget.targetSeconds = budget.limitSeconds = SecondsOf(limits.moveTime);
        return budget;
    }
    if (limits.moveTime >= 0) {
        // A part of a second counts as a whole one.
        const int seconds = SecondsOf(limits.moveTime + MILLISECONDS_PER_SECOND - 1);
        budget.targetSeconds = budget.limitSeconds = seconds < 1 ? 1 : seconds;
        budget.deadlineActive = true;
        budget.deadlineTick = ClockDeadline(limits.startTick, limits.moveTime, limits.moveTime);
        return budget;
    }
    if (limits.time[side] >= 0)
        GivenClockBudget(limits, side, budget);
    return budget;
}

int64_t ClockShareMs(int64_t movesToGo, int64_t incrementMs, int64_t clockMs)
{
    int64_t parts = CLOCK_SHARE_PARTS;
    if (movesToGo > 0 && movesToGo < parts)
        parts = movesToGo < 2 ? 2 : movesToGo;
    return clockMs / parts + (incrementMs > 0 ? incrementMs / 2 : 0);
}
