#include "engine/searchthread.h"

#include <cstdlib>
#include <string>

#include "board/notation.h"
#include "engine/game.h"
#include "engine/gamelog.h"
#include "engine/output.h"
#include "engine/playoptions.h"
#include "platform/atomic.h"
#include "platform/thread.h"
#include "platform/ticks.h"

int32_t searchRunning = 0;
int32_t stopRequested = 0;
int32_t ponderEnabled = 0;
int32_t postEnabled = 0;
int32_t searchMovePlayed = 0;
int32_t discardSearchMove = 0;

namespace {

constexpr int PAUSE_BEFORE_PONDER_MS = 100;
constexpr int STOP_POLL_MS = 10;

// Announces a played move: "move", or "resign" on the third hopeless score in a row. Markers
// (a book move, no completed iteration, no search at all) neither count nor reset. Returns
// true when the engine resigned.
bool AnnounceMove(const char* text, int score)
{
    const std::string moveLine = std::string("move ") + text + "\n";
    if (score == SCORE_BOOK_MOVE || score == SCORE_NONE || score == SCORE_NO_CLOCK) {
        SendOutput(moveLine);
        return false;
    }
    if (score < RESIGN_SCORE) {
        engine.lowScoreCount += 1;
        if (engine.lowScoreCount == RESIGN_AFTER && AtomicRead(resignEnabled) != 0) {
            ReportMoveResult(REPORT_RESIGN, text);
            return true;
        }
    } else {
        engine.lowScoreCount = 0;
    }
    SendOutput(moveLine);
    return false;
}

} // namespace

bool StartSearchThread()
{
    if (searchHooks.think == nullptr)
        return false;
    AtomicExchange(searchMovePlayed, 0);
    AtomicExchange(searchRunning, 1);
    if (StartThread(SearchThread, SEARCH_STACK_BYTES))
        return true;
    AtomicExchange(searchRunning, 0);
    return false;
}

void SearchThread()
{
    std::srand(TickCount());
    const uint32_t result = searchHooks.think();
    if (result == NO_SEARCH_RESULT || AtomicRead(discardSearchMove) != 0) {
        AtomicExchange(searchRunning, 0);
        return;
    }
    LogMove(result & MOVE_LOW_MASK, true);
    const int code = engine.PlayMove(result & MOVE_LOW_MASK);
    AtomicExchange(searchMovePlayed, 1);
    char text[MOVE_TEXT_SIZE];
    MoveToText(result, text);
    // Pondering only while the game goes on: not after a resignation or a result line.
    bool gameGoesOn = code == PLAY_OK;
    if (code == PLAY_OK) {
        gameGoesOn = !AnnounceMove(text, static_cast<int16_t>(result >> 16));
    } else if (code == PLAY_NO_ROOM) {
        ReportMoveResult(code, text); // not played: announcing it would desynchronise the game
    } else if (code > 0) {
        SendOutput(std::string("move ") + text + "\n");
        ReportMoveResult(code, text);
    }
    // Any other refusal of the engine's own move stays silent: an "Illegal move" line would
    // read to the front end as the refusal of its own last move.
    SendOutput("");

    if (gameGoesOn && AtomicRead(ponderEnabled) == 1 && searchHooks.ponder != nullptr) {
        SleepMilliseconds(PAUSE_BEFORE_PONDER_MS);
        // Clear the abort before reading the stop request: StopSearch raises the request
        // first, so either the request is seen here and no ponder search starts, or its abort
        // comes after the clearing and ends the ponder search at once.
        AtomicExchange(abortSearch, 0);
        if (AtomicRead(stopRequested) == 0)
            searchHooks.ponder();
    }
    AtomicExchange(searchRunning, 0);
}

void StopSearch()
{
    if (AtomicRead(searchRunning) == 0)
        return;
    AtomicExchange(stopRequested, 1);
    AtomicExchange(abortSearch, 1);
    while (AtomicRead(searchRunning) != 0)
        SleepMilliseconds(STOP_POLL_MS);
    AtomicExchange(stopRequested, 0);
}

void StopSearchDiscardingMove()
{
    if (AtomicRead(searchRunning) == 0)
        return;
    // Raised before the abort, so a search that the abort ends sees it.
    AtomicExchange(discardSearchMove, 1);
    StopSearch();
    AtomicExchange(discardSearchMove, 0);
}
