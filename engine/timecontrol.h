#pragma once
// The xboard protocol's time control (from LEVEL and TIME) and the engine's clock, as a limits
// record for each search (search/limits.h): the settings become the record's told control, the
// searches' own budgets are made from it (the classic search's whole seconds,
// search/classic/budget.h). The settings count whole seconds and are touched only by the main
// thread.
//
// The budgets can ask for more than the clock holds (the increment spent on a short clock, the
// one-second floor under a second). So the clock of the last TIME line is also kept, in
// milliseconds, and goes into the record as it runs: the search's deadline is that clock less
// the time it has run since, less a margin for the move to reach the front end.

#include <cstdint>

#include "search/limits.h"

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
// The told control as a record for the move at gamePly (main thread): moves per control,
// base, increment and the last TIME's clock, the moves to the control and the increment in
// milliseconds, with the depth and seconds per move the front end set (0: none). The clock
// itself is added as the search starts (StartClock).
[[nodiscard]] SearchLimits ToldLimits(int gamePly, int depthPerMove = 0, int secondsPerMove = 0);
// A search of side starts at tick now: true when a clock is known, with the clock put into limits
// (its time and the tick it runs from, the delay seen on it); the clock runs from now on when
// it stood still.
[[nodiscard]] bool StartClock(uint32_t now, int side, SearchLimits& limits);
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

// -tN: the seconds a move in batch mode (60 until the switch sets them).
extern int batchSeconds;
// The limits of a batch search: the told control with batchSeconds a move.
[[nodiscard]] SearchLimits BatchLimits(int gamePly);
