#include "search/modern/entry.h"

#include <algorithm>
#include <cstring>

#include "board/moveeffect.h"
#include "board/movegen.h"
#include "board/movelist.h"
#include "platform/memory.h"
#include "platform/ticks.h"
#include "search/control.h"
#include "search/modern/search.h"
#include "search/modern/strength.h"
#include "search/modern/table.h"
#include "search/modern/threads.h"
#include "search/modern/timeplan.h"
#include "search/searchroot.h"

namespace {

constexpr size_t TABLE_ENTRY_BYTES = sizeof(modern::TableEntry);

// The listener of the request being searched, for the thinking lines.
SearchListener currentListener;
// The variation of the first exact line reported last, for the result.
Move shownLine[VARIATION_WORDS];
// What the last preparation came to.
ModernShape preparedShape;

// A search below full strength: the lines the front end asked to see (the others are searched
// for the choice alone and not shown), the lines each completed depth reports (expected of
// them, the first ones of the depth being heard), and the lines of the last depth that
// reported them all (count of them; 0 until one did).
struct StrengthLines {
    bool active = false;
    int shown = 1;
    int expected = 0;
    int depth = 0;
    int heard = 0;
    modern::StrengthLine heardLines[modern::STRENGTH_LINES];
    int count = 0;
    modern::StrengthLine lines[modern::STRENGTH_LINES];
};
StrengthLines strength;

// Keeps the exact lines of a search below full strength, by depth: a depth's lines are taken
// once all of them are heard (a line shown alone when a search stops inside an iteration is not
// a completed depth).
void HearStrengthLine(const modern::LineReport& line)
{
    if (line.bound != modern::TT_BOUND_EXACT || line.rank < 1 || line.pvLength <= 0)
        return;
    if (line.depth != strength.depth || line.rank == 1) {
        strength.depth = line.depth;
        strength.heard = 0;
    }
    if (line.rank != strength.heard + 1 || line.rank > strength.expected)
        return;
    strength.heardLines[strength.heard++]
        = { line.pv[0], line.pvLength > 1 ? line.pv[1] : Move { 0 }, line.score };
    if (strength.heard == strength.expected) {
        std::copy(strength.heardLines, strength.heardLines + strength.heard, strength.lines);
        strength.count = strength.heard;
    }
}

// The first line's variation becomes the shown one, and the listener hears of every line as it
// hears of the classic search's.
void ReportLine(const modern::Worker& worker, const modern::LineReport& line)
{
    ThinkingReport report;
    const int n = std::clamp(line.pvLength, 0, VARIATION_WORDS - 1);
    std::copy(line.pv, line.pv + n, report.pv);
    if (line.rank <= 1 && line.bound == modern::TT_BOUND_EXACT)
        std::memcpy(shownLine, report.pv, sizeof shownLine);
    int rank = line.rank;
    if (strength.active) {
        HearStrengthLine(line);
        if (rank > strength.shown)
            return;
        rank = strength.shown > 1 ? rank : 0;
    }
    if (currentListener.thinking == nullptr)
        return;
    report.depth = line.depth;
    report.score = line.score;
    report.nodes = modern::SearchedNodes(worker);
    report.milliseconds = line.elapsedMs;
    report.selDepth = std::max(line.selDepth, line.depth);
    report.hashfull = modern::sharedTable.Hashfull();
    report.tablebaseHits = modern::SearchedTablebaseHits(worker);
    report.bound = line.bound == modern::TT_BOUND_LOWER ? ScoreBound::Lower
        : line.bound == modern::TT_BOUND_UPPER          ? ScoreBound::Upper
                                                        : ScoreBound::Exact;
    report.rank = rank;
    currentListener.thinking(currentListener.context, report);
}

void ReportRootMove(int depth, Move move, int number, uint32_t elapsedMs)
{
    if (currentListener.rootMove != nullptr)
        currentListener.rootMove(currentListener.context, { depth, move, number, elapsedMs });
}

int LegalCount(const Move* list)
{
    int n = 0;
    for (const Move* m = list; *m != 0; ++m)
        n += (*m & MOVE_ILLEGAL) == 0 ? 1 : 0;
    return n;
}

// The depth of a request's limits: as deep as the search goes when they give none.
int DepthOf(const SearchRequest& request)
{
    return request.limits.depth > 0 ? request.limits.depth : modern::MAX_DEPTH;
}

// The plan of a request's limits, from now.
modern::TimeBudget BudgetOf(const SearchRequest& request)
{
    return modern::PlanLimits(
        request.limits, request.side, LegalCount(request.rootMoves), TickCount());
}

// The nodes a request's limits give the search: none on the opponent's time (they count from
// the ponder hit), and none for the classic search chosen, which counts none (a strength below
// the full one is searched here all the same, within its plan's nodes).
uint64_t GivenNodes(const SearchRequest& request)
{
    return request.limits.ponder || request.kind != SEARCH_MODERN ? 0 : request.limits.nodes;
}

// Runs the modern search on root (side to move, legal moves) with the threads that asked names
// and a table of tableEntries, within the budget, depthLimit and nodeLimit (0: none).
modern::Result RunSearch(const SearchRequest& asked, size_t tableEntries, Position& root, int side,
    const Move* moves, int depthLimit, uint64_t nodeLimit, modern::TimeBudget budget,
    const SearchListener& listener, bool handMadeEval = false)
{
    PrepareModern(asked.threads, tableEntries);
    PrepareSearchRoot(root);
    modern::Request request;
    request.root = root;
    request.side = side;
    request.moves = moves;
    request.depthLimit = std::clamp(depthLimit, 1, modern::MAX_DEPTH);
    request.softMs = budget.softMs;
    request.hardMs = budget.hardMs;
    request.nodeLimit = nodeLimit;
    request.mainThreadNodes = asked.mainThreadNodes;
    request.multiPv = asked.multiPv;
    request.handMadeEval = handMadeEval;
    request.drawScore = asked.drawScore;
    request.abort = &abortSearch;
    request.gamePositions = asked.gamePositions;
    currentListener = listener;
    std::memset(shownLine, 0, sizeof shownLine);
    const modern::Reporter reporter { ReportLine, ReportRootMove };
    const modern::Result result = modern::Search(modern::MainWorker(), request, &reporter);
    currentListener = {};
    return result;
}

// The search at the request's Elo: on one thread, within the plan's nodes (or the request's,
// when fewer), over the plan's lines; the move is then chosen among the lines of the last
// completed depth, with the plan's bounded error. The result names the move chosen, its score
// and its expected reply; with no completed depth, the search's own move.
modern::Result SearchBelowFullStrength(
    const SearchRequest& request, size_t tableEntries, Position& root)
{
    const modern::StrengthPlan plan = modern::PlanStrength(request.strengthElo);
    SearchRequest limited = request;
    limited.threads = 1;
    const uint64_t given = GivenNodes(request);
    const uint64_t nodes = given != 0 ? std::min(given, plan.nodes) : plan.nodes;
    limited.multiPv = std::max(request.multiPv, plan.lines);
    limited.mainThreadNodes = true;
    strength = {};
    strength.active = true;
    strength.shown = request.multiPv;
    strength.expected
        = std::min({ limited.multiPv, LegalCount(request.rootMoves), modern::STRENGTH_LINES });
    // The plans below the top were measured against Stockfish with the hand-made evaluation,
    // which they keep whatever Eval says; the top one is the full search (docs/strength.md).
    const bool handMadeEval = plan.lines > 1;
    modern::Result found = RunSearch(limited, tableEntries, root, request.side, request.rootMoves,
        DepthOf(request), nodes, BudgetOf(request), request.listener, handMadeEval);
    strength.active = false;
    if (strength.count == 0)
        return found;
    // The clock, the position and a count of these searches (two can start within a tick).
    static uint32_t searches = 0;
    searches += 1;
    const uint32_t seed = TickCount() ^ root.hashKey[1] ^ (searches * 0x9E3779B9u);
    const int chosen = modern::ChooseLine(strength.lines, strength.count, plan, seed);
    const modern::StrengthLine& line = strength.lines[chosen];
    if (chosen > 0 && IsListedLegal(request.rootMoves, line.move)) {
        found.move = line.move;
        found.ponder = line.reply;
        found.score = line.score;
    }
    return found;
}

} // namespace

SearchResult ThinkModern(SearchRequest& request, size_t tableEntries)
{
    SearchResult result;
    PonderCarry& carry = *request.carry;
    carry = {};
    if (!HasLegalMove(request.rootMoves))
        return result;
    Position& root = *request.position;
    ComputeHashKeys(root);
    const modern::Result found = request.strengthElo > 0
        ? SearchBelowFullStrength(request, tableEntries, root)
        : RunSearch(request, tableEntries, root, request.side, request.rootMoves, DepthOf(request),
            GivenNodes(request), BudgetOf(request), request.listener);
    Move move = found.move;
    for (const Move* m = request.rootMoves; move == 0 && *m != 0; ++m)
        if ((*m & MOVE_ILLEGAL) == 0)
            move = *m & MOVE_LOW_MASK;
    carry.ponderMove = found.ponder;
    result.move = move & MOVE_LOW_MASK & ~MOVE_ILLEGAL;
    result.score = static_cast<int16_t>(found.score);
    result.lastScore = found.score;
    result.depth = found.depth;
    result.nodes = found.nodes;
    result.ponderMove = found.ponder;
    std::memcpy(result.pv, shownLine, sizeof result.pv);
    return result;
}

void PonderModern(SearchRequest& request, size_t tableEntries)
{
    // Below full strength the engine thinks on its own time alone.
    const Move expected = request.carry->ponderMove;
    if (request.strengthElo > 0 || expected == 0 || !ContainsMove(request.rootMoves, expected))
        return;
    Position p = *request.position;
    const int irreversible = IsIrreversible(expected, p);
    MoveList replies;
    const uint32_t status = GenerateFor(request.side ^ 1, replies, expected, p);
    if ((status & MOVE_ILLEGAL) != 0 || status == STATUS_MATE || status == STATUS_STALEMATE)
        return;
    p.halfmoveClock = irreversible ? 0 : p.halfmoveClock + 1;
    RunSearch(request, tableEntries, p, request.side ^ 1, replies, modern::MAX_DEPTH, 0, { 0, 0 },
        request.listener);
}

size_t ModernTableEntries(int64_t megabytes)
{
    return static_cast<size_t>(megabytes) * (MEGABYTE / TABLE_ENTRY_BYTES);
}

ModernShape PrepareModern(int threads, size_t entries)
{
    ModernShape shape;
    shape.threadsAsked = std::clamp(threads, 1, modern::MAX_THREADS);
    shape.threads = modern::SetSearchThreads(threads);
    shape.tableAsked = static_cast<int64_t>(entries * TABLE_ENTRY_BYTES / MEGABYTE);
    [[maybe_unused]] const bool sized = modern::SizeTableOnAll(entries);
    shape.table
        = static_cast<int64_t>(modern::sharedTable.Entries() * TABLE_ENTRY_BYTES / MEGABYTE);
    preparedShape = shape;
    return shape;
}

ModernShape PreparedModern()
{
    return preparedShape;
}
