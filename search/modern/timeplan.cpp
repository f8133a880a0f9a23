/*
 * Turns a game clock or a time per move into the soft and hard times of one search. PlanLimits
 * tries the cases of the limits record in order and returns at the first that fits; only the
 * game-clock case fills a ClockState and goes through PlanTime. There the time left is spread over
 * the moves to go, capped by a share of the clock, then floored, since a hard time of 0 would mean
 * no limit.
 */
#include "search/modern/timeplan.h"

#include <algorithm>

#include "search/modern/constants.h"

namespace modern {

TimeBudget PlanTime(const ClockState& clock)
{
    if (!clock.clocked)
        return { 0, clock.fixedMs };
    const int64_t left = std::clamp<int64_t>(clock.clockMs, 0, TIME_LONGEST_MS);
    if (clock.legalMoves <= 1)
        return { 0, std::max<int64_t>(std::min<int64_t>(TIME_FORCED_MS, left), 1) };
    const int64_t delay
        = std::clamp<int64_t>(clock.moveDelayMs, TIME_MOVE_OVERHEAD_MS, TIME_LONGEST_MS);
    const int64_t increment = std::clamp<int64_t>(clock.incrementMs, 0, TIME_LONGEST_MS);
    const int movesToGo = clock.movesToGo > 0 ? std::min(clock.movesToGo, TIME_MAX_MOVES_TO_GO)
                                              : TIME_MOVES_SUDDEN_DEATH;
    // The last move's increment is left out and one delay more than the moves is held back: 60000
    // ms left, increment 1000, delay 100 and 10 moves give 60000 + 9000 - 1100 = 67900.
    const int64_t pool
        = std::max<int64_t>(left + increment * (movesToGo - 1) - delay * (movesToGo + 1), 0);
    int64_t soft = pool / movesToGo * TIME_SOFT_PERCENT / 100;
    // Goes negative when the clock is nearly empty; the floors below bring both times back up.
    const int64_t cap
        = left * (movesToGo > 1 ? TIME_HARD_CLOCK_PERCENT : TIME_LAST_MOVE_CLOCK_PERCENT) / 100
        - delay;
    int64_t hard = std::min(soft * TIME_HARD_FACTOR, cap);
    soft = std::min(soft, hard);
    // A clock at its margin still bounds the search: a limit of 0 would mean none.
    hard = std::max<int64_t>(hard, std::max<int64_t>(std::min<int64_t>(TIME_MIN_MS, left), 1));
    soft = std::max<int64_t>(soft, std::min<int64_t>(TIME_MIN_MS, hard));
    return { std::min(soft, hard), hard };
}

TimeBudget PlanLimits(const SearchLimits& limits, int side, int legalMoves, uint32_t now)
{
    if (limits.infinite || limits.ponder)
        return { 0, 0 };
    const TimeControl& control = limits.control;
    ClockState clock;
    if ((control.told || limits.moveTime < 0) && ClockLeftMs(limits, side, now, clock.clockMs)) {
        clock.clocked = true;
        clock.incrementMs = std::clamp<int64_t>(limits.increment[side], 0, LONGEST_CLOCK_MS);
        clock.movesToGo = std::max(limits.movesToGo, 0);
        clock.moveDelayMs = limits.moveDelayMs;
        clock.legalMoves = legalMoves;
        return PlanTime(clock);
    }
    if (limits.moveTime >= 0 && control.told)
        return { 0, limits.moveTime };
    if (limits.moveTime >= 0) {
        // The unsigned difference read as signed survives a wrap of the tick counter; a deadline
        // already past gives 1.
        const uint32_t deadline = ClockDeadline(limits.startTick, limits.moveTime, limits.moveTime);
        return { 0, std::max(static_cast<int32_t>(deadline - now), 1) };
    }
    if (control.told)
        return { 0,
            control.moves <= 0 && control.incrementMs > TIME_NO_CLOCK_MS ? control.incrementMs
                                                                         : TIME_NO_CLOCK_MS };
    return { 0, 0 };
}

} // namespace modern
