/*
 * Turns a search's time settings into usable milliseconds and a stop tick; both clock functions
 * cap the time before DeadlineMargin takes its part.
 */
#include "search/limits.h"

#include <algorithm>

#include "platform/ticks.h"

SearchLimits FixedLimits(int depth, int seconds)
{
    SearchLimits limits;
    limits.control.told = true;
    limits.depth = depth;
    limits.moveTime = int64_t { seconds } * MILLISECONDS_PER_SECOND;
    return limits;
}

int DeadlineMargin(int clockMs)
{
    const int share = clockMs / DEADLINE_MARGIN_DIVISOR;
    if (share < DEADLINE_MARGIN_MIN_MS)
        return DEADLINE_MARGIN_MIN_MS;
    return share > DEADLINE_MARGIN_MAX_MS ? DEADLINE_MARGIN_MAX_MS : share;
}

bool ClockLeftMs(const SearchLimits& limits, int side, uint32_t now, int64_t& left)
{
    if (limits.time[side] < 0)
        return false;
    // Unsigned subtraction keeps the elapsed time right when the tick counter wraps past zero.
    const int64_t remaining = limits.time[side] - static_cast<int32_t>(now - limits.startTick);
    const int64_t capped = std::clamp<int64_t>(remaining, 0, LONGEST_CLOCK_MS);
    // This can go negative: an empty clock gives 0 - 100 = -100.
    left = capped - DeadlineMargin(static_cast<int>(capped));
    return true;
}

uint32_t ClockDeadline(uint32_t startTick, int64_t ms, int64_t shareMs)
{
    if (ms > LONGEST_CLOCK_MS)
        ms = LONGEST_CLOCK_MS;
    int64_t allowed = ms - DeadlineMargin(static_cast<int>(ms));
    // With 120 ms the margin would leave 20, so the quarter, 30, is allowed instead.
    if (allowed < ms / 4)
        allowed = ms / 4;
    if (shareMs < allowed)
        allowed = shareMs;
    return startTick + static_cast<uint32_t>(allowed);
}
