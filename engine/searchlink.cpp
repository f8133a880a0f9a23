/*
 * Connects the search hooks to functions that run the classic or the modern search on the shared
 * engine game, as searchKind stands at each call. Each function sets the search deadline before it
 * searches; the two thinking functions also clear it afterwards and copy lastScore into the game.
 */
#include "engine/searchlink.h"

#include <cstring>

#include "engine/game.h"
#include "engine/modernlink.h"
#include "engine/playoptions.h"
#include "engine/searchhooks.h"
#include "engine/searchthread.h"
#include "engine/timecontrol.h"
#include "platform/atomic.h"
#include "platform/ticks.h"
#include "search/pv.h"
#include "search/root.h"
#include "search/timer.h"

void LinkSearch()
{
    searchHooks.think = ThinkOnGame;
    searchHooks.ponder = PonderOnGame;
    searchHooks.copyShownPv = CopyShownPv;
    searchHooks.formatScore = FormatScore;
}

uint32_t ThinkOnGame()
{
    if (engine.gameOver != GAME_RUNNING || !HasLegalMove(engine.moveList))
        return NO_SEARCH_RESULT;
    uint32_t deadline = 0;
    const bool clocked = BeginClockedSearch(TickCount(), deadline);
    SetSearchDeadline(clocked, deadline);
    const uint32_t result = AtomicRead(searchKind) == SEARCH_MODERN
        ? ModernThink(engine, clocked, deadline)
        : Think(engine);
    SetSearchDeadline(false, 0);
    // SearchThread plays the move only after this function returns, so the clocked search ends
    // before the game changes.
    EndClockedSearch(TickCount());
    engine.lastScore = AtomicRead(lastScore);
    return result;
}

uint32_t ThinkWithoutPlaying(bool deadlineActive, uint32_t deadlineTick)
{
    if (engine.gameOver != GAME_RUNNING || !HasLegalMove(engine.moveList))
        return NO_SEARCH_RESULT;
    const Position position = engine.position;
    MoveList moves;
    std::memcpy(moves, engine.moveList, sizeof moves);
    SetSearchDeadline(deadlineActive, deadlineTick);
    // A set thinkAside goes before searchKind; it gets no arguments, so the deadline must already
    // be set.
    const uint32_t result = searchHooks.thinkAside != nullptr ? searchHooks.thinkAside()
        : AtomicRead(searchKind) == SEARCH_MODERN
        ? ModernThinkAside(engine, deadlineActive, deadlineTick)
        : Think(engine);
    SetSearchDeadline(false, 0);
    engine.lastScore = AtomicRead(lastScore);
    engine.position = position;
    std::memcpy(engine.moveList, moves, sizeof moves);
    return result;
}

void PonderOnGame()
{
    SetSearchDeadline(false, 0);
    if (AtomicRead(searchKind) == SEARCH_MODERN) {
        ModernPonder(engine);
        return;
    }
    // The hook returns nothing, so the reply is dropped and pondering never plays a move.
    [[maybe_unused]] const int reply = Ponder(engine);
}
