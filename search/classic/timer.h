#pragma once
// The search's clock and stop rules. A search has two budgets in whole seconds: the target,
// which makes the stop rules willing to stop, and the limit, which aborts the search. One
// timer per search ticks once a second at absolute deadlines from its start (start + k seconds)
// and counts both budgets down; when the game clock is short it also aborts the search at the
// deadline the clock allows. StopTimer returns only when no tick can run any more.

#include <cstdint>

// Seconds left of the target and of the limit; they keep counting below 0.
extern int32_t softSecondsLeft;
extern int32_t hardSecondsLeft;
// Raised on the tick that takes softSecondsLeft from 1 to 0.
extern int32_t softTimeUp;

// What the root search tells the stop rules about the current search.
struct IterationInfo {
    int changesThisIteration; // times another root move became best in this iteration
    int changesTotal; // the same over the whole search
    int easy; // every other root move scored more than 2000 below the best
    int firstMoveSeconds; // whole seconds this iteration spent on its first root move
    int iterationDone; // the iteration's move loop ran to the end of the list
};

// The clock's deadline for the searches that follow: when active, the timer raises abortSearch
// at deadlineTick (a TickCount value), whatever the budgets say. Set by the root search from its
// budget (search/classic/budget.h); inactive for a ponder search and when no clock is known.
void SetSearchDeadline(bool active, uint32_t deadlineTick);

// Starts the search's timer (clears softTimeUp, loads both counters, arms the deadline);
// returns non-zero when it cannot be started. abortSearch is left to whoever starts a search.
[[nodiscard]] int StartTimer(int targetSeconds, int limitSeconds);
// Stops the timer; no tick runs after it returns.
void StopTimer();
// One second of the search: counts both budgets down and raises softTimeUp and abortSearch on
// the tick that takes their counter from 1 to 0. Run by the timer; tests call it as a clock.
void TimerTick();

// Should iterative deepening stop? scoreChange: best root score minus the previous iteration's.
[[nodiscard]] bool ShouldStopIterating(int scoreChange, int iteration, const IterationInfo& info);
