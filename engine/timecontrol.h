#pragma once
// Time-control settings (from LEVEL and TIME) and the per-move budget computed from them
// before each search: timeTarget, the seconds the search aims to spend, and timeLimit, the most
// it may spend, both on the Engine. All times are whole seconds; the settings are touched only
// by the main thread.
//
// The budgets can ask for more than the clock holds (the increment spent on a short clock, the
// one-second floor under a second). So the clock of the last TIME line is also kept, in
// milliseconds, and gives each search a deadline it never passes: the clock less the time it
// has run since, less a margin for the move to reach the front end.

#include <cstdint>

// Moves per control; 0 or less: the whole game is one control.
extern int movesPerControl;
// Time of one control in seconds.
extern int baseSeconds;
// Seconds added per move.
extern int incrementSeconds;
// The engine's remaining clock in seconds, from the last TIME.
extern int ownClock;
// The increment in milliseconds, its fraction of a second kept (LEVEL 0 0:05 0.05 gives 50).
extern int incrementMilliseconds;

// Reads the text after "LEVEL": moves, base in minutes or minutes:seconds, increment in
// seconds. Returns 0, or -1 when too few numbers could be read (the values read before the
// failure stay, and the increment is cleared in any case).
[[nodiscard]] int SetLevel(const char* text);

// A TIME or OTIM line, whole: a TIME with a nonzero number of centiseconds sets ownClock, and
// the clock of the deadline, running from tick (TickCount) on. SetClock takes the current tick.
void SetClock(const char* line);
void SetClockAt(const char* line, uint32_t tick);

// The clock runs from its TIME line until the search after it ends, and again during each
// later search made without a new TIME line; it is known from the first TIME line until a new
// game. Guarded by a lock: TIME arrives on the main thread, searches end on the search thread.
//
// Margin: the deadline leaves 5% of the clock, at least DEADLINE_MARGIN_MIN_MS and at most
// DEADLINE_MARGIN_MAX_MS, for the stop (the timer's wake-up, the node's poll, the unwinding),
// the log, the play and the write of the move, the pipe and the front end's reading and
// stopping of its clock, and the rounding of TIME to centiseconds. In a release build that
// path takes a few milliseconds; 100 ms covers it many times over on a loaded machine or in a
// sanitizer build, and costs a search on a clock of one second a tenth of its time. The 5%
// grows with the clock where a slow front end matters more and a margin costs nothing (only
// the last moves before a control come near the clock with a long one); past 20 s of clock the
// second cap keeps the move before a control from leaving more than a second behind.
//
// Share: where the budget's one-second floor asks for more than the clock can give (a few
// seconds for many moves), the deadline also keeps each move to its share of what the margin
// leaves: an even share of the moves to the control, or, without increment or control, twice a
// 45th (the share the budget would give the clock if it counted below a second). Elsewhere the
// budget stays within the share and the deadline is as above.
constexpr int DEADLINE_MARGIN_MIN_MS = 100;
constexpr int DEADLINE_MARGIN_MAX_MS = 1000;
constexpr int DEADLINE_MARGIN_DIVISOR = 20;

[[nodiscard]] int DeadlineMargin(int clockMs);
// A search starts at tick now: true when a clock is known, with the tick by which the search
// must have stopped in deadline (at once when the clock is spent).
[[nodiscard]] bool BeginClockedSearch(uint32_t now, uint32_t& deadline);
// The engine's clock at tick now in milliseconds, as the last TIME line and the searches since
// left it, with no margin taken off; false when no clock is known.
[[nodiscard]] bool ReadClockMilliseconds(uint32_t now, int64_t& remaining);
// The search begun last ended at tick now: its time comes off the clock.
void EndClockedSearch(uint32_t now);
// The delay a move of the engine's costs on the front end's clock beyond the engine's own count
// of it, in milliseconds: the largest seen on a TIME line after a move, fading by a quarter at
// each later one, for a search that plans its own time. Samples past CLOCK_LAG_MAX_MS are no
// delay (a new control, a clock set by hand).
constexpr int CLOCK_LAG_MAX_MS = 2000;
constexpr int CLOCK_LAG_FADE = 4;
[[nodiscard]] int64_t ClockLagMs();
// A new game: no clock (nor delay) is known until the next TIME line.
void ForgetClock();

// Writes depthLimit, timeTarget and timeLimit of the engine from the settings and gamePly.
void ComputeTimeBudget();

// The longest clock, increment or time a move that the engine takes, in milliseconds (about
// twelve days): a longer one bounds nothing, and the cut keeps the clock arithmetic and the tick
// counts exact. The front ends clamp every time they read to it.
constexpr int64_t LONGEST_CLOCK_MS = int64_t { 1 } << 30;

// The clocks a UCI front end tells, in milliseconds, on the same policy.
//
// Whole seconds of ms, at most INT_MAX.
[[nodiscard]] int SecondsOf(int64_t ms);
// The budgets of a search on the engine's clock: moves to go spread the clock over them;
// otherwise the whole game is one control of baseMs (the most clock seen in the game) with the
// increment, and the budget is ComputeTimeBudget's.
void ComputeClockBudget(int64_t movesToGo, int64_t incrementMs, int64_t clockMs, int64_t baseMs);
// The budgets count whole seconds, at least one a move: on a clock of a few seconds that would
// spend it all within a few moves. So a move never takes more than a tenth of the clock (half
// with one move to go, a share of the moves to go when fewer than ten), plus half the increment.
constexpr int64_t CLOCK_SHARE_PARTS = 10;
[[nodiscard]] int64_t ClockShareMs(int64_t movesToGo, int64_t incrementMs, int64_t clockMs);
// The tick by which a search started at startTick with ms to spend must stop: ms less the
// deadline margin (never all of a short time), and never past shareMs when that is smaller.
[[nodiscard]] uint32_t ClockDeadline(uint32_t startTick, int64_t ms, int64_t shareMs);
