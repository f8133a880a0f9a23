/*
 * Carries the game into the modern search and its result back to the engine. Both think entries
 * turn their limits into a time budget and meet in ThinkOnPosition, which tries the book before
 * RunSearch; pondering calls RunSearch directly, on a copy of the position. The ponderMove that
 * one think leaves is what a later ModernPonder starts from.
 */
#include "engine/modernlink.h"

#include <algorithm>
#include <cstring>

#include "board/movegen.h"
#include "book/book.h"
#include "engine/game.h"
#include "engine/playoptions.h"
#include "engine/searchthread.h"
#include "engine/timecontrol.h"
#include "eval/evaluate.h"
#include "platform/atomic.h"
#include "platform/lock.h"
#include "platform/ticks.h"
#include "search/modern/search.h"
#include "search/modern/table.h"
#include "search/modern/timeplan.h"
#include "search/nodecount.h"
#include "search/pv.h"
#include "search/root.h"
#include "search/searchroot.h"
#include "search/tt.h"

namespace {

constexpr int MILLISECONDS_PER_SECOND = 1000;
constexpr uint32_t NO_MOVE_WORD = 0xFFFFFFFF;

// The search's variation becomes the shown one, its nodes and score the engine's, and the
// thinking line is written as the classic search writes it.
void ReportIteration(const modern::Worker& worker, int depth, int score, uint32_t elapsedMs)
{
    {
        LockHolder holder(pvLock);
        std::memset(pvLine, 0, sizeof pvLine);
        // Stops one word short of PV_LINE_WORDS, so a zero from the fill above still ends the
        // longest variation.
        const int n = std::min(worker.pvLength[0], PV_LINE_WORDS - 1);
        std::copy(worker.pv[0], worker.pv[0] + n, pvLine);
        std::memcpy(shownPv, pvLine, sizeof shownPv);
    }
    nodeCount = worker.nodes;
    AtomicExchange(lastScore, score);
    PrintThinking(0, score, 0, static_cast<int>(elapsedMs / MILLISECONDS_PER_SECOND), depth);
}

int LegalCount(const Move* list)
{
    // Illegal moves stay in the list with a flag, so its length alone would count too many; a zero
    // move ends it.
    int n = 0;
    for (const Move* m = list; *m != 0; ++m)
        n += (*m & MOVE_ILLEGAL) == 0 ? 1 : 0;
    return n;
}

uint32_t ResultWord(int score, Move move)
{
    // The score takes the upper 16 bits in two's complement: -50 gives 0xFFCE0000 before the move
    // fills the low bits.
    return static_cast<uint32_t>(static_cast<uint16_t>(score)) << 16 | (move & MOVE_LOW_MASK);
}

// Runs the search on root (side to move, legal moves) with the budget; the table is sized like
// the classic one.
modern::Result RunSearch(Position& root, int side, const Move* moves, int depthLimit,
    modern::TimeBudget budget, bool report)
{
    [[maybe_unused]] const bool sized = modern::sharedTable.Resize(size_t { ttMask } + 1);
    // Comes before root is copied into the request, so the copy carries whatever the preparation
    // changes.
    PrepareSearchRoot(root);
    rootSide = side;
    modern::Request request;
    request.root = root;
    request.side = side;
    request.moves = moves;
    request.depthLimit = std::clamp(depthLimit, 1, modern::MAX_DEPTH);
    request.softMs = budget.softMs;
    request.hardMs = budget.hardMs;
    request.abort = &abortSearch;
    request.gamePositions = gameRepetitionTable;
    AtomicExchange(lastScore, SCORE_NONE);
    // Without report the shown variation stays as it was, but the node count and last score are
    // still overwritten below.
    const modern::Result result
        = modern::Search(modern::MainWorker(), request, report ? ReportIteration : nullptr);
    nodeCount = result.nodes;
    AtomicExchange(lastScore, result.score);
    return result;
}

// Thinks on the game position with budget: the book first, then the search. Leaves the
// expected reply in ponderMove.
uint32_t ThinkOnPosition(Engine& game, modern::TimeBudget budget)
{
    if (game.gameOver != GAME_RUNNING)
        return NO_MOVE_WORD;
    // Cleared before the early returns, so that a book move or a finished game leaves no stale
    // reply to ponder on.
    game.ponderMove = 0;
    game.ponderReply = 0;
    game.SaveToPosition();
    if (!HasLegalMove(game.moveList)) {
        AtomicExchange(lastScore, SCORE_NONE);
        game.lastScore = SCORE_NONE;
        return NO_MOVE_WORD;
    }
    ComputeHashKeys(game.position);
    if (AtomicRead(ownBookEnabled) != 0 && ProbeBook(game.moveList)) {
        ClearPv();
        AtomicExchange(lastScore, SCORE_NONE);
        game.lastScore = SCORE_NONE;
        return ResultWord(SCORE_BOOK_MOVE, game.moveList[0]);
    }
    const modern::Result result
        = RunSearch(game.position, game.sideToMove, game.moveList, game.depthLimit, budget, true);
    game.lastScore = result.score;
    game.ponderMove = result.ponder;
    Move move = result.move;
    // A search that ends without a move falls back on the first legal one, which exists because
    // HasLegalMove passed above.
    if (move == 0) {
        for (const Move* m = game.moveList; *m != 0 && move == 0; ++m)
            if ((*m & MOVE_ILLEGAL) == 0)
                move = *m & MOVE_LOW_MASK;
    }
    return ResultWord(result.score, move);
}

// The clock of the xboard front end: the deadline bounds what the search may use, the level
// gives the moves to go and the increment.
modern::ClockState GameClock(const Engine& game, bool clocked, uint32_t deadlineTick)
{
    modern::ClockState clock;
    clock.legalMoves = LegalCount(game.moveList);
    clock.clocked = clocked;
    if (!clocked) {
        clock.fixedMs = int64_t { game.timeLimit } * MILLISECONDS_PER_SECOND;
        return clock;
    }
    // The clock itself, less the margin the deadline keeps, rather than the deadline, which
    // holds the classic budget's share of short clocks.
    int64_t remaining = 0;
    // The unsigned difference read as signed survives a wrap of the tick counter: deadline 0x10 at
    // tick 0xFFFFFFF0 gives 32 ms. A deadline already past gives a negative value.
    if (!ReadClockMilliseconds(TickCount(), remaining))
        remaining = static_cast<int32_t>(deadlineTick - TickCount());
    // The cap of 2^30 ms, about 12 days, lets the value fit the int that DeadlineMargin takes; a
    // negative remainder asks for the margin of 0.
    const int64_t capped = std::min<int64_t>(remaining, int64_t { 1 } << 30);
    clock.clockMs = capped - DeadlineMargin(static_cast<int>(std::max<int64_t>(capped, 0)));
    clock.incrementMs = incrementMilliseconds;
    if (movesPerControl > 0) {
        const int fullMovesPlayed = game.gamePly < 0 ? 0 : game.gamePly / 2;
        clock.movesToGo = movesPerControl - fullMovesPlayed % movesPerControl;
    }
    return clock;
}

} // namespace

uint32_t ModernThink(Engine& game, bool clocked, uint32_t deadlineTick)
{
    return ThinkOnPosition(game, modern::PlanTime(GameClock(game, clocked, deadlineTick)));
}

uint32_t ModernThinkAside(Engine& game, bool deadlineActive, uint32_t deadlineTick)
{
    modern::TimeBudget budget { 0, int64_t { game.timeLimit } * MILLISECONDS_PER_SECOND };
    if (deadlineActive) {
        // A deadline already past still leaves 1 ms, because a hard limit of 0 is what
        // ModernPonder passes to search until aborted.
        const int64_t left = std::max(static_cast<int32_t>(deadlineTick - TickCount()), 1);
        const int64_t target = int64_t { game.timeTarget } * MILLISECONDS_PER_SECOND;
        // A target of 5 s with 8000 ms left gives soft 5000 and hard 8000; with 3000 ms left the
        // soft target is dropped to 0.
        budget = { target < left ? target : 0, left };
    }
    return ThinkOnPosition(game, budget);
}

void ModernPonder(Engine& game)
{
    // The reply must be in the current move list, so one left over from another position is not
    // pondered.
    if (game.gameOver != GAME_RUNNING || game.ponderMove == 0
        || !ContainsMove(game.moveList, game.ponderMove))
        return;
    Position p = game.position;
    // Asked while p still holds the position before the reply, which GenerateFor then plays on p.
    const int irreversible = IsIrreversible(game.ponderMove, p);
    MoveList replies;
    const uint32_t status = GenerateFor(game.sideToMove ^ 1, replies, game.ponderMove, p);
    if ((status & MOVE_ILLEGAL) != 0 || status == STATUS_MATE || status == STATUS_STALEMATE)
        return;
    // A clock of 12 becomes 13 after a reversible reply and 0 after an irreversible one.
    p.halfmoveClock = irreversible ? 0 : p.halfmoveClock + 1;
    const int side = game.sideToMove ^ 1;
    RunSearch(p, side, replies, modern::MAX_DEPTH, { 0, 0 }, false);
}
