#pragma once
// The modern search's use of the clock, in milliseconds: a soft target, past which no new
// iteration starts (scaled by how the best move and the score behave), and a hard limit at
// which the search stops wherever it is. A clock is planned as its moves to go (or, in sudden
// death, a fixed number more) with their increments, less a delay for each move; a fixed time
// a move is the hard limit alone.

#include <cstdint>

#include "search/limits.h"

namespace modern {

struct ClockState {
    bool clocked = false; // a game clock is known
    int64_t clockMs = 0; // what the search may use of it at most (margin already taken off)
    int64_t incrementMs = 0;
    int movesToGo = 0; // in this control; 0 for sudden death
    int64_t fixedMs = 0; // with no clock: the time of this move, 0 for no limit
    int legalMoves = 2;
    int64_t moveDelayMs = 0; // seen per move beyond the search; TIME_MOVE_OVERHEAD_MS at least
};

struct TimeBudget {
    int64_t softMs; // 0: none, the search runs to the hard limit or its depth
    int64_t hardMs; // 0: none
};

[[nodiscard]] TimeBudget PlanTime(const ClockState& clock);

// The plan for side's move on a limits record, at tick now, with legalMoves to choose from:
// the clock's plan when the record has one (with a told control, whatever its time per move);
// else a time per move bounds the search (a told one as it is, a given one less the margin of
// the clock, from the record's start); else a told control without a clock gives a second a
// move, or the increment of a game without moves per control; else nothing bounds the search.
// A search run until stopped has no time.
[[nodiscard]] TimeBudget PlanLimits(
    const SearchLimits& limits, int side, int legalMoves, uint32_t now);

} // namespace modern
