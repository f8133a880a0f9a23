#pragma once
// Time-control settings (from LEVEL and TIME) and the per-move budget computed from them
// before each search: timeTarget, the seconds the search aims to spend, and timeLimit, the most
// it may spend, both on the Engine. All times are whole seconds; the settings are touched only
// by the main thread.

// Moves per control; 0 or less: the whole game is one control.
extern int movesPerControl;
// Time of one control in seconds.
extern int baseSeconds;
// Seconds added per move.
extern int incrementSeconds;
// The engine's remaining clock in seconds, from the last TIME.
extern int ownClock;

// Reads the text after "LEVEL": moves, base in minutes or minutes:seconds, increment in
// seconds. Returns 0, or -1 when too few numbers could be read (the values read before the
// failure stay, and the increment is cleared in any case).
[[nodiscard]] int SetLevel(const char* text);

// A TIME or OTIM line, whole: a TIME with a nonzero number of centiseconds sets ownClock.
void SetClock(const char* line);

// Writes depthLimit, timeTarget and timeLimit of the engine from the settings and gamePly.
void ComputeTimeBudget();
