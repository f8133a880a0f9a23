#include "engine/searchlink.h"

#include <cstring>

#include "engine/gamebook.h"
#include "engine/playoptions.h"
#include "engine/searchhooks.h"
#include "engine/searchthread.h"
#include "engine/timecontrol.h"
#include "platform/atomic.h"
#include "platform/output.h"
#include "platform/ticks.h"
#include "search/control.h"
#include "search/pv.h"

namespace {

void PostThinkingLine(void*, const ThinkingReport& report)
{
    if (AtomicRead(postEnabled) == 0 || report.iteration <= 1)
        return;
    Move pv[PV_LINE_WORDS];
    CopyShownPv(pv);
    SendOutput(ThinkingLine(report.score, report.nodes, report.seconds, report.iteration, pv));
}

PonderCarry CarryOf(const Engine& game)
{
    return { game.ponderMove, game.ponderReply, game.ponderSeconds, game.ponderDepth,
        game.ponderScore };
}

void StoreCarry(Engine& game, const PonderCarry& carry)
{
    game.ponderMove = carry.ponderMove;
    game.ponderReply = carry.ponderReply;
    game.ponderSeconds = carry.ponderSeconds;
    game.ponderDepth = carry.ponderDepth;
    game.ponderScore = carry.ponderScore;
}

// The request for a search of the game position; book is where the book query is kept while
// the search runs.
SearchRequest GameRequest(
    Engine& game, PonderCarry& carry, BookQuery& book, const SearchListener& listener)
{
    SearchRequest request;
    request.position = &game.position;
    request.side = game.sideToMove;
    request.rootMoves = game.moveList;
    request.timeTarget = game.timeTarget;
    request.timeLimit = game.timeLimit;
    request.depthLimit = game.depthLimit;
    request.lastGameMove = game.lastGameMove;
    request.carry = &carry;
    request.listener = listener;
    if (AtomicRead(ownBookEnabled) != 0) {
        book = BookQueryOf(game);
        request.book = &book;
    }
    return request;
}

} // namespace

void LinkSearch()
{
    searchHooks.think = ThinkOnGame;
    searchHooks.ponder = PonderOnGame;
    searchHooks.copyShownPv = CopyShownPv;
    searchHooks.formatScore = FormatScore;
}

SearchListener PostedThinking()
{
    return { PostThinkingLine, nullptr };
}

SearchResult ThinkForGame(
    Engine& game, bool deadlineActive, uint32_t deadlineTick, const SearchListener& listener)
{
    if (game.gameOver != GAME_RUNNING)
        return {};
    PonderCarry carry = CarryOf(game);
    BookQuery book {};
    game.SaveToPosition();
    SearchRequest request = GameRequest(game, carry, book, listener);
    request.deadlineActive = deadlineActive;
    request.deadlineTick = deadlineTick;
    const SearchResult result = Think(request);
    StoreCarry(game, carry);
    game.timeTarget = request.timeTarget;
    game.timeLimit = request.timeLimit;
    game.lastScore = result.lastScore;
    return result;
}

void PonderForGame(Engine& game, const SearchListener& listener)
{
    if (game.gameOver != GAME_RUNNING)
        return;
    PonderCarry carry = CarryOf(game);
    BookQuery book {};
    SearchRequest request = GameRequest(game, carry, book, listener);
    Ponder(request);
    StoreCarry(game, carry);
}

uint32_t ThinkOnGame()
{
    if (engine.gameOver != GAME_RUNNING || !HasLegalMove(engine.moveList))
        return NO_SEARCH_RESULT;
    uint32_t deadline = 0;
    const bool clocked = BeginClockedSearch(TickCount(), deadline);
    const SearchResult result = ThinkForGame(engine, clocked, deadline, PostedThinking());
    EndClockedSearch(TickCount());
    engine.lastScore = AtomicRead(lastScore);
    return result.word;
}

uint32_t ThinkWithoutPlaying(
    bool deadlineActive, uint32_t deadlineTick, const SearchListener& listener)
{
    if (engine.gameOver != GAME_RUNNING || !HasLegalMove(engine.moveList))
        return NO_SEARCH_RESULT;
    const Position position = engine.position;
    MoveList moves;
    std::memcpy(moves, engine.moveList, sizeof moves);
    const uint32_t result = searchHooks.thinkAside != nullptr
        ? searchHooks.thinkAside()
        : ThinkForGame(engine, deadlineActive, deadlineTick, listener).word;
    engine.lastScore = AtomicRead(lastScore);
    engine.position = position;
    std::memcpy(engine.moveList, moves, sizeof moves);
    return result;
}

void PonderOnGame()
{
    PonderForGame(engine, PostedThinking());
}
