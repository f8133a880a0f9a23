#pragma once
// The classic search's budget: the limits record (search/limits.h) turned into whole seconds,
// target, the time the search aims to spend on the move, and limit, the most it may spend, with
// the depth and the deadline of the clock. The budgets count whole seconds, at least one a move,
// so they can ask for more than the clock holds (the increment spent on a short clock, the
// one-second floor under a second): the deadline is a tick the search never passes, the clock
// less its margin and, where the floor asks too much, each move's share of it.
//
// With a told time control (the xboard protocol): moves per control spread the clock over the
// moves left to the control, capped at twice the average share of the control; a short sudden
// death uses a 45th of the clock; longer or incremental games take a share of the base that
// shrinks as the game goes on, plus the increment, and fall back to what the clock allows less a
// reserve when it runs short. A time per move (st) then sets both budgets.
// With a clock given with the search (UCI): moves to go spread the clock over them; otherwise
// the whole game is one control of the most clock seen, with the increment, on the same rules;
// a time per move gives its seconds, rounded up.

#include <cstdint>

#include "search/limits.h"

constexpr int PONDER_SECONDS = 2592000; // thirty days: the clock never ends a ponder search

struct ClassicBudget {
    int targetSeconds = 0;
    int limitSeconds = 0;
    int depth = 0;
    bool deadlineActive = false; // abort at deadlineTick (a TickCount value) in any case
    uint32_t deadlineTick = 0;
};

// Whole seconds of ms, at most INT_MAX.
[[nodiscard]] int SecondsOf(int64_t ms);
// The budget of side's move. A search run until stopped (infinite, ponder) or with no clock and
// no time per move has PONDER_SECONDS for both and no deadline.
[[nodiscard]] ClassicBudget ClassicBudgetOf(const SearchLimits& limits, int side);

// A clock given with the search: the one-second floor would spend a clock of a few seconds
// within a few moves. So a move never takes more than a tenth of the clock (half with one move
// to go, a share of the moves to go when fewer than ten), plus half the increment.
constexpr int64_t CLOCK_SHARE_PARTS = 10;
[[nodiscard]] int64_t ClockShareMs(int64_t movesToGo, int64_t incrementMs, int64_t clockMs);
