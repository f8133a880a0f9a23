#include "search/classic/timer.h"

#include "platform/atomic.h"
#include "platform/timer.h"
#include "search/control.h"

int32_t softSecondsLeft = 0;
int32_t hardSecondsLeft = 0;
int32_t softTimeUp = 0;

namespace {

constexpr int TICK_MS = 1000;

// Stop rules.
constexpr int SCORE_DROP_TOLERATED = -132; // a third of a pawn
constexpr int CHANGES_KEEPING_ON = 3; // best-move changes in one iteration that keep it going
constexpr int EASY_MOVE_ITERATION = 10;

PeriodicTimer searchTimer;

// Set and read on the thread that runs the root search.
bool deadlineActive = false;
uint32_t deadlineAt = 0;

void RaiseDeadlineAbort()
{
    AtomicExchange(abortSearch, 1);
}

} // namespace

void SetSearchDeadline(bool active, uint32_t deadlineTick)
{
    deadlineActive = active;
    deadlineAt = deadlineTick;
}

int StartTimer(int targetSeconds, int limitSeconds)
{
    StopTimer(); // a timer left running must never tick into this search
    AtomicExchange(softTimeUp, 0);
    AtomicExchange(softSecondsLeft, targetSeconds);
    AtomicExchange(hardSecondsLeft, limitSeconds);
    const bool started = searchTimer.Start(
        TICK_MS, TimerTick, deadlineActive ? RaiseDeadlineAbort : nullptr, deadlineAt);
    return started ? 0 : 1;
}

void StopTimer()
{
    searchTimer.Stop();
}

void TimerTick()
{
    if (AtomicDecrement(softSecondsLeft) == 0)
        AtomicIncrement(softTimeUp);
    if (AtomicDecrement(hardSecondsLeft) == 0)
        AtomicIncrement(abortSearch);
}

bool ShouldStopIterating(int scoreChange, int iteration, const IterationInfo& info)
{
    // Rule 1: the search has been stopped.
    if (AtomicRead(abortSearch) != 0)
        return true;
    const bool targetUsed = AtomicRead(softTimeUp) != 0;
    // Rule 2: target time used, the score holding and the best move not swinging.
    if (targetUsed && scoreChange >= SCORE_DROP_TOLERATED
        && info.changesThisIteration < CHANGES_KEEPING_ON)
        return true;
    // Rule 3: an easy move, never challenged, after a complete tenth iteration.
    if (info.iterationDone != 0 && info.easy != 0 && info.changesTotal == 0
        && iteration == EASY_MOVE_ITERATION)
        return true;
    // Rule 4: past the target only the limit ends a troubled search.
    if (targetUsed)
        return false;
    // Rule 5: an iteration not yet complete, or a falling score, goes on.
    if (info.iterationDone == 0 || scoreChange < SCORE_DROP_TOLERATED)
        return false;
    // Rule 6: too little target left for another iteration's first move.
    return AtomicRead(softSecondsLeft) < info.firstMoveSeconds * 3 / 2;
}
