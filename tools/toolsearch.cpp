#include "tools/toolsearch.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/game.h"
#include "engine/gamepositions.h"
#include "engine/gamesetup.h"
#include "engine/settings.h"
#include "eval/pawnhash.h"
#include "platform/atomic.h"
#include "platform/output.h"
#include "search/backend.h"
#include "search/classic/ordering.h"
#include "search/classic/pv.h"
#include "search/classic/search.h"
#include "search/classic/searchstate.h"
#include "search/classic/tt.h"
#include "search/control.h"
#include "search/limits.h"
#include "search/modern/search.h"
#include "search/modern/table.h"
#include "search/modern/threads.h"
#include "search/request.h"
#include "tools/toolreport.h"

int toolSearchThreads = 1;

namespace {

// The engine's default table size, so that the signature never depends on the machine's
// configuration.
constexpr int TOOL_HASH_BITS = 0;

// The thinking lines of a search with POST: every new best move from the second iteration on.
void PrintThinkingLine(void*, const ThinkingReport& report)
{
    if (report.depth <= 1)
        return;
    SendOutput(ThinkingLine(report.score, report.nodes, WholeSecondsField(report.Seconds()),
        report.depth, 0, report.pv, MateShown::AsWords));
}

} // namespace

Game& ToolGame()
{
    static Game game;
    return game;
}

bool PrepareToolSearch(const char* command)
{
    if (transpositionTable == nullptr && AllocateHashTables(TOOL_HASH_BITS) < 0) {
        ToolError(command, "no memory for the hash tables");
        return false;
    }
    return true;
}

int RefuseSearchPosition(const char* command, const char* fen, int code)
{
    const std::string problem
        = code == SEARCH_POSITION_REFUSED ? FenRefusal(fen) : SearchPositionProblem(code);
    return ToolError(command, std::string("FEN '") + fen + "': " + problem);
}

int LoadSearchPosition(const char* fen)
{
    Game& game = ToolGame();
    const int result = SetupFromFen(game, fen);
    if (result == -2)
        return SEARCH_POSITION_REFUSED;
    if (result != 0)
        return SEARCH_POSITION_CHECK;
    for (const Move* m = game.moveList; *m != 0; ++m) {
        if (!(*m & MOVE_ILLEGAL))
            return SEARCH_POSITION_OK;
    }
    return SEARCH_POSITION_NO_MOVE;
}

const char* SearchPositionProblem(int code)
{
    switch (code) {
    case SEARCH_POSITION_REFUSED:
        return "refused";
    case SEARCH_POSITION_CHECK:
        return "the side not to move is in check";
    case SEARCH_POSITION_NO_MOVE:
        return "the side to move has no legal move";
    default:
        return "";
    }
}

ToolSearchResult SearchGamePosition(int depth, int seconds, bool post, uint64_t nodes)
{
    // Every table as a new engine has it: the search's result depends on the position alone.
    ClearHashTable();
    ClearPawnHashTable();
    ClearHistory();
    ClearCounterMoves();
    ClearKillers();
    ClearPv();
    AtomicExchange(abortSearch, 0);
    std::fflush(stdout); // the thinking lines go straight to the output
    if (AtomicRead(settings.searchKind) == SEARCH_MODERN) {
        modern::sharedTable.Clear();
        modern::MainWorker().Clear();
        modern::ClearHelpers();
    }
    return SearchGameOnTables(depth, seconds, post, nodes, 0);
}

ToolSearchResult SearchGameOnTables(
    int depth, int seconds, bool post, uint64_t nodes, int64_t tableMegabytes)
{
    Game& game = ToolGame();

    // The plain iterative deepening on the game position, with no book and no ponder
    // carry-over; the repetition table comes from the game.
    game.SaveToPosition();
    PonderCarry carry;
    SearchRequest request;
    request.position = &game.position;
    request.side = game.sideToMove;
    request.rootMoves = game.moveList;
    request.gamePositions = gameRepetitionTable;
    request.limits = FixedLimits(depth, seconds);
    request.limits.nodes = nodes;
    request.mainThreadNodes = true; // so that one thread gives the same answers on any load
    request.carry = &carry;
    request.kind = AtomicRead(settings.searchKind);
    if (request.kind == SEARCH_MODERN) {
        request.threads = toolSearchThreads;
        request.tableMegabytes = tableMegabytes;
    }
    if (post)
        request.listener = { PrintThinkingLine, nullptr };
    const SearchResult found = ThinkOfKind(request);
    AtomicExchange(abortSearch, 0);
    return { found.move, found.score, found.nodes, found.lastScore };
}

bool TakeThreadsOption(const char* command, int& argc, char**& argv)
{
    if (argc < 1 || std::strcmp(argv[0], "--threads") != 0)
        return true;
    if (argc < 2
        || !ParseToolNumber(command, "threads", argv[1], 1, modern::MAX_THREADS, toolSearchThreads))
        return false;
    argc -= 2;
    argv += 2;
    return true;
}

bool TakeModernFlag(int& argc, char**& argv)
{
    if (argc < 1 || std::strcmp(argv[0], "--modern") != 0)
        return false;
    AtomicExchange(settings.searchKind, SEARCH_MODERN);
    argc -= 1;
    argv += 1;
    return true;
}
