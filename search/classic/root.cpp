/*
 * Searches the root move list by iterative deepening and carries results from one search into the
 * next. Think and Ponder prepare the list, the repetition table, the start depth and the expected
 * score, then hand over to IterativeDeepening, which searches each legal root move through
 * SearchRootMove and sorts the list after an iteration. A list entry is one word, the score in the
 * high half and the move in the low half, so sorting moves both together. PonderCarry links the
 * calls: Think leaves the expected move and reply in it, Ponder refines the reply, and
 * AnswerPonderHit or the next Think uses it when the expected move is played.
 */
#include "search/classic/root.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>

#include "board/moveeffect.h"
#include "board/movegen.h"
#include "board/movelist.h"
#include "board/repetition.h"
#include "book/book.h"
#include "eval/prepare.h"
#include "platform/atomic.h"
#include "platform/ticks.h"
#include "search/classic/budget.h"
#include "search/classic/ordering.h"
#include "search/classic/pv.h"
#include "search/classic/search.h"
#include "search/classic/searchstate.h"
#include "search/classic/timer.h"
#include "search/classic/tt.h"
#include "search/control.h"
#include "search/progress.h"

// Holds SCORE_NONE until a search has its first root score. It outlives IterativeDeepening,
// because AnswerPonderHit reports the value that pondering left here.
int32_t lastScore = SCORE_NONE;

namespace {

constexpr int TIMER_FAILED = -32767; // IterativeDeepening's result when the clock cannot start
constexpr int ROOT_SCORE_DEPTH = 0; // ScoreRootMoves: n = 0, two plies

// The root entry of move m with score s in its high half (signed 16 bits).
inline Move RootEntry(int score, Move m)
{
    assert(score >= INT16_MIN && score <= INT16_MAX);
    // The cast to 16 bits unsigned keeps the sign bits of a negative score out of the rest of the
    // word: score -1 becomes 0xFFFF0000 plus the move, and RootScore reads it back as -1.
    return (static_cast<Move>(static_cast<uint16_t>(score)) << 16) | (m & MOVE_LOW_MASK);
}

inline int RootScore(Move entry)
{
    return static_cast<int16_t>(entry >> 16);
}

inline bool IsListedIllegal(Move entry)
{
    return (entry & MOVE_ILLEGAL) != 0;
}

// A starting iteration of a continued search: never below 1 and never at the limit, so that at
// least one iteration runs (after a book move the depth handed on is 0).
inline int ClampStartDepth(int startDepth, int limit)
{
    return std::clamp(startDepth, 1, limit - 1);
}

inline void SetLastScore(int score)
{
    AtomicExchange(lastScore, score);
}

inline int SecondsSince(uint32_t startTicks)
{
    // Whole seconds, rounded down: 1999 ms count as 1.
    return static_cast<int>((TickCount() - startTicks) / MILLISECONDS_PER_SECOND);
}

// The root move the search takes up next: entry index of list, in iteration iter. The engine's
// search (the main record) tells the status line of it.
void NoteRootMove(int iter, const Move* list, int index)
{
    SearchState& state = *searchState;
    if (&state != &mainSearch)
        return;
    int number = 0;
    int count = 0;
    for (int i = 0; list[i] != 0; ++i) {
        if (IsListedIllegal(list[i]))
            continue;
        // Illegal entries stay in the list, so the index is not the number to show: with legal,
        // illegal, legal and index 2, the move is number 2 of 2.
        count += 1;
        if (i <= index)
            number += 1;
    }
    WriteRootProgress({ iter, number, count, list[index] & MOVE_LOW_MASK, state.nodeCount });
}

} // namespace

// Searches one root move of side by calling the other side's node procedure, so the score comes
// back from the opponent's view and callers negate it, passing their window negated and swapped.
// The depth is n + 2 plies: iteration 5 passes n = 4 and searches 6 plies.
int SearchRootMove(
    int side, Move move, int flags, int n, int alpha, int beta, const Position& position)
{
    const int depth = (n + 2) * PLY_UNIT;
    move &= MOVE_LOW_MASK;
    return side == WHITE ? SearchBlack(move, flags, depth, alpha, beta, position)
                         : SearchWhite(move, flags, depth, alpha, beta, position);
}

// Gives each legal move a two-ply score with a full window, so that the scores compare with each
// other, and sorts the list by them. Returns true when the first move leads every other legal move
// by more than EASY_MOVE_MARGIN; a lead of exactly the margin is not enough.
bool ScoreRootMoves(int side, Move* list, const Position& position)
{
    ResetRootScores(list);
    AtomicExchange(searchState->tablebasePlyLimit, 0);
    // Both ply limits are 0 for these short searches; IterativeDeepening sets them anew for each
    // iteration.
    searchState->extensionPlyLimit = 0;
    try {
        for (Move* e = list; *e != 0; ++e) {
            if (IsListedIllegal(*e))
                continue;
            const int s = -SearchRootMove(
                side, *e, 0, ROOT_SCORE_DEPTH, -SCORE_INFINITE, SCORE_INFINITE, position);
            *e = RootEntry(s, *e);
        }
    } catch (const SearchAborted&) {
        // the moves not reached keep their unsearched score and sink in the sort
    }
    SortRootMoves(list);
    if (list[0] == 0 || IsListedIllegal(list[0]))
        return false;
    const int first = RootScore(list[0]);
    for (const Move* e = list + 1; *e != 0; ++e)
        if (!IsListedIllegal(*e) && RootScore(*e) >= first - EASY_MOVE_MARGIN)
            return false;
    return true;
}

// A stable selection sort, greatest score first. Only a strictly greater score moves an entry, and
// the entries it passes shift down by one, so equal scores, above all the unsearched ones, keep
// the order of the iteration before.
void SortRootMoves(Move* list)
{
    for (int i = 0; list[i] != 0; ++i) {
        int best = -1;
        int bestScore = RootScore(list[i]);
        for (int j = i + 1; list[j] != 0; ++j) {
            if (RootScore(list[j]) > bestScore) {
                bestScore = RootScore(list[j]);
                best = j;
            }
        }
        if (best < 0)
            continue;
        const Move moving = list[best];
        for (int j = best; j > i; --j)
            list[j] = list[j - 1];
        list[i] = moving;
    }
}

void ResetRootScores(Move* list)
{
    for (Move* e = list; *e != 0; ++e)
        *e = RootEntry(ROOT_UNSEARCHED, *e);
}

// Tells whether exactly one move is legal, and also brings a legal move to the front when the
// first entry is illegal: illegal X, then a, b becomes b, a, X. The move played is read from
// list[0], so a search stopped before its first score still has a legal move there.
bool OnlyOneLegalMove(Move* list)
{
    int legal = 0;
    int lastLegal = -1;
    int n = 0;
    for (; list[n] != 0; ++n) {
        if (!IsListedIllegal(list[n])) {
            legal += 1;
            lastLegal = n;
        }
    }
    if (legal == 1 || (n > 0 && IsListedIllegal(list[0]) && lastLegal >= 0))
        std::swap(list[0], list[lastLegal]);
    return legal == 1;
}

bool IsMateScore(int score)
{
    const int magnitude = score < 0 ? -score : score;
    return magnitude > ORDINARY_LIMIT && magnitude <= SCORE_MATE;
}

// Exchanges the move with the first entry; the entries between keep their places. A move that is
// not in the list changes nothing, so a stale carried move does no harm to the order.
void MoveToFront(Move move, Move* list)
{
    for (int i = 0; list[i] != 0; ++i) {
        if ((list[i] & MOVE_LOW_MASK) == (move & MOVE_LOW_MASK)) {
            const Move old = list[0];
            list[0] = move;
            list[i] = old;
            return;
        }
    }
}

// Takes the expected move and our reply from pvLine before shifting it. From the line m0 m1 m2 m3,
// ponderMove becomes m1, ponderReply m2, and two shifts leave m2 m3: the variation from the
// position after m1, where the next search starts. With no third move the reply stays 0 and
// nothing can be continued.
void PreparePonder(PonderCarry& carry, int depth)
{
    carry.ponderSeconds = 0;
    carry.ponderScore = ROOT_UNSEARCHED;
    carry.ponderDepth = depth - 1;
    carry.ponderReply = 0;
    carry.ponderMove = 0;
    const Move* pvLine = searchState->pvLine;
    if (pvLine[0] != 0 && pvLine[1] != 0) {
        carry.ponderMove = pvLine[1] & MOVE_LOW_MASK;
        if (pvLine[2] != 0)
            carry.ponderReply = static_cast<int>(pvLine[2] & MOVE_LOW_MASK);
    }
    if (pvLine[0] != 0)
        ShiftPv();
    if (pvLine[0] != 0)
        ShiftPv();
}

// On entry depth is the last iteration allowed, on return the last one that yielded a score. With
// fresh false, the history, counter moves, killers and pvLine of the earlier search are kept and
// used. The list is reordered in place, best move first.
int IterativeDeepening(int side, Move* list, int prevScore, int window, int startDepth,
    int targetSeconds, int limitSeconds, int& depth, bool fresh, Position& position,
    const BookQuery* book, const SearchListener& listener)
{
    SearchState& state = *searchState;
    SetLastScore(SCORE_NONE);
    state.nodeCount = 0;
    if (fresh)
        ClearPv();
    ComputeHashKeys(position);
    if (book != nullptr && ProbeBook(list, *book)) {
        // No variation of an earlier search may follow a book move as the expected reply.
        ClearPv();
        SetLastScore(SCORE_NONE);
        depth = 0;
        return SCORE_BOOK_MOVE;
    }
    PrepareEvaluation(position);
    if (StartTimer(targetSeconds, limitSeconds) != 0) {
        depth = 0;
        return TIMER_FAILED;
    }
    NextGeneration();

    int best = 0;
    if (fresh) {
        ClearHistory();
        ClearCounterMoves();
        ClearKillers();
    }
    IterationInfo info {};
    const uint32_t startTicks = TickCount();
    const uint64_t startNodes = state.nodeCount;
    state.rootSide = side;
    position.ply = 0;

    if (OnlyOneLegalMove(list)) {
        state.iterationLimit = ITERATION_LIMIT_ONE_MOVE;
    } else {
        state.iterationLimit = ITERATION_LIMIT;
        info.easy = ScoreRootMoves(side, list, position);
    }
    // The limit may be the smaller one for a single legal move, so a start depth already clamped
    // by the caller is clamped again.
    int iter = ClampStartDepth(startDepth, state.iterationLimit);
    // ScoreRootMoves has just sorted by two-ply scores; the first move of the carried variation
    // must go ahead of that order to be searched first.
    if (!fresh && state.pvLine[0] != 0)
        MoveToFront(state.pvLine[0], list);
    if (!fresh)
        StorePvInTable(side, position);

    // Reports the shared score and the shown variation, so lastScore must be set and PublishPv
    // called before each use.
    const auto think = [&](Move, int n) {
        if (listener.thinking == nullptr)
            return;
        ThinkingReport report;
        report.depth = n;
        report.score = AtomicRead(lastScore);
        report.nodes = state.nodeCount - startNodes;
        report.milliseconds = TickCount() - startTicks;
        CopyShownPv(report.pv);
        listener.thinking(listener.context, report);
    };

    // A mate score ends the deepening. best starts at 0, so this test cannot stop the first
    // iteration.
    while (AtomicRead(abortSearch) == 0 && iter < state.iterationLimit && !IsMateScore(best)) {
        info.changesThisIteration = 0;
        int alpha = -SCORE_INFINITE;
        int beta = SCORE_INFINITE;
        // Without an earlier score the window is fully open. With prevScore 30 and a window of 50,
        // the first move is searched between -20 and 80.
        if (prevScore != ROOT_UNSEARCHED) {
            alpha = std::max(prevScore - window, -SCORE_INFINITE);
            beta = std::min(prevScore + window, SCORE_INFINITE);
        }
        best = alpha;
        ResetRootScores(list);
        int first = 0;
        while (list[first] != 0 && IsListedIllegal(list[first]))
            ++first;
        if (list[first] == 0)
            break;
        const Move firstMove = list[first] & MOVE_LOW_MASK;
        position.ply = 0;
        AtomicExchange(state.tablebasePlyLimit, iter);
        // Grows with the iteration up to ITERATION_LIMIT: 1 in iteration 1, 9 in iteration 5.
        state.extensionPlyLimit = std::min(2 * iter - 1, ITERATION_LIMIT);
        bool firstDone = false;
        info.iterationDone = 0;

        try {
            NoteRootMove(iter, list, first);
            const uint32_t t0 = TickCount();
            int s = -SearchRootMove(side, firstMove, NODE_PV, iter - 1, -beta, -alpha, position);
            info.firstMoveSeconds = SecondsSince(t0);
            // A score on or outside the window is only a bound. The second search covers just the
            // side where the score must lie: with the window -20 to 80, a result of 95 is searched
            // again from 80 upwards, one of -20 from there downwards.
            if (s <= alpha || s >= beta) {
                StorePvInTable(side, position);
                s = s <= alpha ? -SearchRootMove(
                        side, firstMove, NODE_PV, iter - 1, -alpha, SCORE_INFINITE, position)
                               : -SearchRootMove(side, firstMove, NODE_PV, iter - 1,
                                   -SCORE_INFINITE, -beta, position);
            }
            best = s;
            SetLastScore(s);
            list[first] = RootEntry(s, firstMove);
            PublishPv();
            StorePvInTable(side, position);
            firstDone = true;
            think(list[first], iter);

            if (!ShouldStopIterating(best - prevScore, iter, info)) {
                for (int i = first + 1;; ++i) {
                    if (AtomicRead(abortSearch) != 0 || list[i] == 0) {
                        info.iterationDone = 1;
                        break;
                    }
                    if (IsListedIllegal(list[i]))
                        continue;
                    const Move m = list[i] & MOVE_LOW_MASK;
                    NoteRootMove(iter, list, i);
                    // The other moves get a window one unit wide, which only asks whether they
                    // beat best; most of the cost of an exact score is saved when they do not.
                    s = -SearchRootMove(side, m, 0, iter - 1, -best - 1, -best, position);
                    if (s > best) {
                        SetLastScore(s);
                        // The provisional score is entered before the re-search. If that search is
                        // aborted by SearchAborted, the move still sorts ahead of the old best and
                        // its variation is already published.
                        list[i] = RootEntry(s, m);
                        PublishPv();
                        StorePvInTable(side, position);
                        info.changesThisIteration += 1;
                        info.changesTotal += 1;
                        think(list[i], iter);
                        // Expects the new score within ROOT_WINDOW above best; a result at or
                        // above upper is searched once more from upper to infinity.
                        const int upper = IsMateScore(best)
                            ? SCORE_INFINITE
                            : std::min(best + ROOT_WINDOW, SCORE_INFINITE);
                        s = -SearchRootMove(side, m, NODE_PV, iter - 1, -upper, -best, position);
                        if (s >= upper) {
                            StorePvInTable(side, position);
                            s = -SearchRootMove(
                                side, m, NODE_PV, iter - 1, -SCORE_INFINITE, -upper, position);
                        }
                        // The new move stays ahead of the old best even when the re-search
                        // falls back; a mate distance is never shortened for it.
                        if (s <= best)
                            s = IsMateScore(best) ? best : best + 1;
                        // For example, with best 40 and a re-search result of 35 the move is
                        // entered with 41.
                        best = s;
                        SetLastScore(s);
                        PublishPv();
                        StorePvInTable(side, position);
                        list[i] = RootEntry(s, m);
                        think(list[i], iter);
                    }
                    if (ShouldStopIterating(best - prevScore, iter, info))
                        break;
                }
            }
        } catch (const SearchAborted&) {
            // the iteration ends with the root moves completed so far
        }

        // No move has a score in this iteration. ResetRootScores kept the order, so the best move
        // of the iteration before is still in front, and iter must not advance.
        if (!firstDone)
            break;
        // Moves that never beat best keep the unsearched score. If the first move got 20 and later
        // ones 35 and 50, the order becomes 50, 35, 20, then the rest as before.
        SortRootMoves(list);
        if (ShouldStopIterating(best - prevScore, iter, info))
            AtomicExchange(abortSearch, 1);
        if (iter >= depth)
            AtomicExchange(abortSearch, 1);
        prevScore = best;
        iter += 1;
        if (AtomicRead(abortSearch) != 0)
            break;
        // Searching the later root moves may have overwritten entries of the variation, so it is
        // stored again before the next iteration.
        StorePvInTable(side, position);
    }
    StopTimer();
    // Stopped during the first move of iteration 7, this gives 6; stopped after that move had its
    // score, 7.
    depth = iter - 1;
    // Not best: when a re-search was cut short, lastScore already holds the provisional score of
    // the new move.
    return AtomicRead(lastScore);
}

// Answers without a search when the expected move was played and pondering lasted at least the
// target time: with a target of 10 s, 12 s of pondering suffice. On false the carry is untouched,
// so Think can still continue from it.
bool AnswerPonderHit(SearchRequest& request, SearchResult& result)
{
    PonderCarry& carry = *request.carry;
    // The test against 0 is needed because ponderMove is also 0 when no move is expected.
    if (request.lastGameMove == 0 || request.lastGameMove != carry.ponderMove
        || carry.ponderReply == 0
        || carry.ponderSeconds < ClassicBudgetOf(request.limits, request.side).targetSeconds
        || !ContainsMove(request.rootMoves, static_cast<Move>(carry.ponderReply)))
        return false;
    carry.ponderMove = 0;
    result = {};
    result.move = static_cast<Move>(carry.ponderReply) & MOVE_LOW_MASK;
    result.score = 0;
    result.lastScore = AtomicRead(lastScore);
    CopyShownPv(result.pv);
    PreparePonder(carry, carry.ponderDepth);
    // Read only after PreparePonder, which replaces the expected move with the one of the
    // following turn.
    result.ponderMove = carry.ponderMove;
    return true;
}

SearchResult Think(SearchRequest& request)
{
    PonderCarry& carry = *request.carry;
    SearchResult result;
    int prevScore = ROOT_UNSEARCHED;
    int startDepth = 1;
    bool fresh = true;
    ClassicBudget budget = ClassicBudgetOf(request.limits, request.side);
    int depth = budget.depth;

    if (request.lastGameMove != 0 && request.lastGameMove == carry.ponderMove) {
        carry.ponderMove = 0;
        if (carry.ponderReply != 0 && carry.ponderSeconds < budget.targetSeconds) {
            // The time pondered counts as time spent: with a target of 10 s and 4 s pondered, 6 s
            // remain. The condition above keeps the target positive.
            budget.limitSeconds -= carry.ponderSeconds;
            budget.targetSeconds -= carry.ponderSeconds;
            fresh = false;
            startDepth = ClampStartDepth(carry.ponderDepth, ITERATION_LIMIT);
            // A mate score is no centre for a narrow window; prevScore then stays unsearched and
            // the first iteration opens the full window.
            if (std::abs(carry.ponderScore) < ORDINARY_LIMIT)
                prevScore = carry.ponderScore;
            MoveToFront(static_cast<Move>(carry.ponderReply), request.rootMoves);
        }
    }

    CopyRepetitionTable(searchState->repetitions, request.gamePositions);
    if (!HasLegalMove(request.rootMoves)) {
        // Mate or stalemate on the board: there is nothing to search and nothing to play.
        SetLastScore(SCORE_NONE);
        return result;
    }
    SetSearchDeadline(budget.deadlineActive, budget.deadlineTick);
    searchState->drawScore = request.drawScore;
    const int score = IterativeDeepening(request.side, request.rootMoves, prevScore, ROOT_WINDOW,
        startDepth, budget.targetSeconds, budget.limitSeconds, depth, fresh, *request.position,
        nullptr, request.listener);
    SetSearchDeadline(false, 0);
    result.lastScore = AtomicRead(lastScore);
    CopyShownPv(result.pv);
    PreparePonder(carry, depth);
    // The sort left the best move in front; the masks strip its score and the flag.
    result.move = request.rootMoves[0] & MOVE_LOW_MASK & ~MOVE_ILLEGAL;
    result.score = score;
    result.depth = depth;
    result.nodes = searchState->nodeCount;
    result.ponderMove = carry.ponderMove;
    return result;
}

void Ponder(SearchRequest& request)
{
    PonderCarry& carry = *request.carry;
    if (carry.ponderMove == 0)
        return;
    // A copy, because generating the replies also plays the expected move on the position, and the
    // caller's must stay as it is.
    Position p = *request.position;
    int side = request.side;
    bool fresh = true;
    int startDepth = 1;
    int prevScore = ROOT_UNSEARCHED;
    int depth = ClassicBudgetOf(request.limits, request.side).depth;
    if (!ContainsMove(request.rootMoves, carry.ponderMove))
        return;
    // Must be asked before the move is played in p on the next lines.
    const int irreversible = IsIrreversible(carry.ponderMove, p);
    MoveList replies;
    const uint32_t status = side == WHITE ? GenerateBlack(replies, carry.ponderMove, p)
                                          : GenerateWhite(replies, carry.ponderMove, p);
    if ((status & MOVE_ILLEGAL) != 0 || status == STATUS_MATE || status == STATUS_STALEMATE)
        return;
    // The recorded position and the search that follows have the other side to move.
    side ^= 1;
    CopyRepetitionTable(searchState->repetitions, request.gamePositions);
    const int seen = RecordGamePosition(searchState->repetitions, side, irreversible, p);
    if (seen == 3 || seen == 100)
        return;
    // A known reply means that pvLine already starts with it, so the search continues from the
    // tables and the depth of the last one.
    if (carry.ponderReply != 0) {
        fresh = false;
        startDepth = ClampStartDepth(carry.ponderDepth, ITERATION_LIMIT);
        if (std::abs(carry.ponderScore) < ORDINARY_LIMIT)
            prevScore = carry.ponderScore;
        MoveToFront(static_cast<Move>(carry.ponderReply), replies);
    }
    const uint32_t startTicks = TickCount();
    SetSearchDeadline(false, 0);
    searchState->drawScore = request.drawScore;
    IterativeDeepening(side, replies, prevScore, ROOT_WINDOW, startDepth, PONDER_SECONDS,
        PONDER_SECONDS, depth, fresh, p, request.book, request.listener);
    // ponderMove itself is kept, as the next call compares it with the move actually played.
    carry.ponderReply = static_cast<int>(replies[0] & MOVE_LOW_MASK);
    carry.ponderSeconds = SecondsSince(startTicks);
    carry.ponderDepth = depth;
    // If pondering stopped during the first move of an iteration, this reads ROOT_UNSEARCHED, and
    // the next search opens with the full window.
    carry.ponderScore = RootScore(replies[0]);
}
