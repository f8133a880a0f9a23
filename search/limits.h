#pragma once
// What a search is asked to keep to, in one record as the front end tells it: the clocks and
// increments in milliseconds, the moves to the next control, a time per move, a depth, nodes, a
// mate, whether it runs until stopped, and the tick its time runs from. Each search turns the
// record into a budget of its own (the classic search its whole seconds, search/classic/budget.h;
// the modern search its plan in milliseconds, search/modern/timeplan.h). What both keep off a clock
// for the stop and the move's way to the front end is here, once.

#include <cstdint>

// The longest clock, increment or time a move that the engine takes, in milliseconds (about
// twelve days): a longer one bounds nothing, and the cut keeps the clock arithmetic and the tick
// counts exact. The front ends clamp every time they read to it.
constexpr int64_t LONGEST_CLOCK_MS = int64_t { 1 } << 30;

// The time control as the xboard protocol sets it (level, time), which the classic search's
// whole-second budget spreads over the game. A UCI front end sets no control (told stays false)
// and gives its clock with each search; it fills the same fields from its go line (no moves per
// control, the most clock seen in the game as the base).
struct TimeControl {
    bool told = false;
    int moves = 0; // moves per control; 0 or less: the whole game is one control
    int64_t baseMs = 0; // the time of one control
    int64_t incrementMs = 0; // the increment as the budget counts it (whole seconds)
    int64_t clockMs = 0; // the engine's clock as the front end last told it
    int gamePly = -1; // the game's ply (-1 at the start): the budget's share shrinks with it
};

// The depth of a search that may go as deep as it likes.
constexpr int DEPTH_UNLIMITED = 999;

struct SearchLimits {
    // Each side's clock as it stood at startTick (-1: not known), its increment, and the moves
    // to the next control (0: sudden death).
    int64_t time[2] = { -1, -1 };
    int64_t increment[2] = { 0, 0 };
    int movesToGo = 0;
    // A time for this move (-1: none): with a told control, the seconds per move (xboard st);
    // otherwise the time the move may take (UCI movetime).
    int64_t moveTime = -1;
    int depth = 0; // plies; 0: no limit
    uint64_t nodes = 0; // 0: no limit (the modern search counts them; the classic one does not)
    int mate = 0; // moves; 0: none (the front end gives the depth it needs)
    bool infinite = false; // the search runs until stopped
    bool ponder = false; // a search on the opponent's time: no clock and no nodes bound it
    uint32_t startTick = 0; // the TickCount value from which the clock and the move time run
    int64_t moveDelayMs = 0; // what a move was seen to cost the clock beyond its search
    TimeControl control;
};

// A search to depth (0: no limit) for seconds a move, the target and the limit alike, with no
// clock: a told control's time and depth per move (the tool's searches, the tests').
[[nodiscard]] SearchLimits FixedLimits(int depth, int seconds);

// Margin: what a search leaves of a clock, 5% of it, at least DEADLINE_MARGIN_MIN_MS and at most
// DEADLINE_MARGIN_MAX_MS, for the stop (the timer's wake-up, the node's poll, the unwinding),
// the log, the play and the write of the move, the pipe and the front end's reading and
// stopping of its clock, and the rounding of TIME to centiseconds. In a release build that
// path takes a few milliseconds; 100 ms covers it many times over on a loaded machine or in a
// sanitizer build, and costs a search on a clock of one second a tenth of its time. The 5%
// grows with the clock where a slow front end matters more and a margin costs nothing (only
// the last moves before a control come near the clock with a long one); past 20 s of clock the
// second cap keeps the move before a control from leaving more than a second behind.
constexpr int DEADLINE_MARGIN_MIN_MS = 100;
constexpr int DEADLINE_MARGIN_MAX_MS = 1000;
constexpr int DEADLINE_MARGIN_DIVISOR = 20;

[[nodiscard]] int DeadlineMargin(int clockMs);
// The side's clock at tick now, cut to the longest clock, with the margin taken off; false when
// the record has no clock for the side.
[[nodiscard]] bool ClockLeftMs(const SearchLimits& limits, int side, uint32_t now, int64_t& left);
// The tick by which a search started at startTick with ms to spend must stop: ms less the
// deadline margin (never all of a short time), and never past shareMs when that is smaller.
[[nodiscard]] uint32_t ClockDeadline(uint32_t startTick, int64_t ms, int64_t shareMs);
