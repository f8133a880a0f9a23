/*
 * Runs one search from the command line, and benches the classic and modern searches over one
 * shared list of positions. Both follow the same order: PrepareToolSearch once, LoadSearchPosition
 * for each position, then SearchGamePosition, whose result is printed or added up. The kind of
 * search is not an argument to these calls: the benches write it into the shared
 * settings.searchKind before they search. The benches return a node count, or -1 when the setup or
 * a position fails, while the command returns an exit status.
 */
#include "tools/search_command.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/notation.h"
#include "egtb/tablebase.h"
#include "engine/settings.h"
#include "eval/nnue/network.h"
#include "platform/atomic.h"
#include "search/classic/budget.h"
#include "search/classic/pv.h"
#include "search/request.h"
#include "tools/toolreport.h"
#include "tools/toolsearch.h"
#include "tools/tooltablebases.h"

namespace {

// The deepest iteration a search may be asked for (iterations run below ITERATION_LIMIT).
constexpr int MAX_SEARCH_DEPTH = TOOL_MAX_DEPTH;
// Stops the build if the tool's cap reaches the iteration limit, so a depth that passes the
// argument check is also one the iterations can get to.
static_assert(MAX_SEARCH_DEPTH < ITERATION_LIMIT);
// One day, 24 * 60 * 60.
constexpr int MAX_SEARCH_SECONDS = 86400;

// One bench position: its depth for the classic search and, deeper, for the modern one.
struct BenchPosition {
    // Printed in a column 11 characters wide, which the two endings' names fill exactly; a longer
    // name would push its line out of step.
    const char* name;
    const char* fen;
    // Both depths decide the node totals, so changing one changes the signature of the search it
    // belongs to.
    int classicDepth;
    int modernDepth;
};

// Opening, Kiwipete, two middlegames and two endings, each searched from cleared tables.
constexpr BenchPosition benchPositions[] = {
    { "start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 8, 13 },
    { "kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4, 11 },
    { "middlegame", "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 1", 7, 12 },
    { "wac001", "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1", 8, 12 },
    { "rook ending", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 9, 16 },
    { "pawn ending", "8/5pk1/6p1/8/4P3/5K2/8/8 w - - 0 1", 14, 22 },
};

int SearchUsage()
{
    ToolError("search", "wrong arguments");
    std::fprintf(stderr,
        "usage: tolvane-tool search [--modern [--threads N]] [--tb PATH] FEN DEPTH\n"
        "       tolvane-tool search [--modern [--threads N]] [--tb PATH] --seconds S FEN\n");
    return TOOL_ERROR;
}

} // namespace

// Options are taken off the front in a fixed order: --modern, --threads, --tb. What remains must
// be FEN DEPTH or --seconds S FEN, so the FEN has to arrive as a single quoted argument.
int RunSearchCommand(int argc, char** argv)
{
    // --threads is looked for only once --modern was found. Without it, "--threads 2 FEN 8" stays
    // four arguments long, fits neither form below and ends in the usage text.
    if (TakeModernFlag(argc, argv) && !TakeThreadsOption("search", argc, argv))
        return TOOL_ERROR;
    const char* tables = nullptr;
    if (argc >= 2 && std::strcmp(argv[0], "--tb") == 0) {
        tables = argv[1];
        argc -= 2;
        argv += 2;
    }
    int depth = 0;
    int seconds = PONDER_SECONDS;
    const char* fen = nullptr;
    // The test on the first word keeps "--seconds 5" with its FEN forgotten from being read as a
    // FEN and a depth.
    if (argc == 2 && std::strcmp(argv[0], "--seconds") != 0) {
        fen = argv[0];
        if (!ParseToolNumber("search", "depth", argv[1], 1, MAX_SEARCH_DEPTH, depth))
            return TOOL_ERROR;
    } else if (argc == 3 && std::strcmp(argv[0], "--seconds") == 0) {
        fen = argv[2];
        depth = DEPTH_UNLIMITED;
        if (!ParseToolNumber("search", "seconds", argv[1], 1, MAX_SEARCH_SECONDS, seconds))
            return TOOL_ERROR;
    } else {
        return SearchUsage();
    }
    // A bad path is refused here, before the search is prepared.
    if (tables != nullptr && !CheckTablebaseFolders("search", tables))
        return TOOL_ERROR;
    if (!PrepareToolSearch("search"))
        return 1;
    const int loaded = LoadSearchPosition(fen);
    if (loaded != SEARCH_POSITION_OK)
        return RefuseSearchPosition("search", fen, loaded);

    // Opened only after the last early return, so no refusal above leaves tables to shut down.
    if (tables != nullptr)
        OpenToolTablebases("search", tables);
    const ToolSearchResult result = SearchGamePosition(depth, seconds, true);
    if (tables != nullptr)
        TablebaseShutdown();
    char text[MOVE_TEXT_SIZE];
    MoveToText(result.move, text);
    // In centipawns, or a mate in moves, as the thinking lines above it.
    std::printf("bestmove %s score %s nodes %llu\n", text, ScoreWords(result.score).c_str(),
        static_cast<unsigned long long>(result.nodes));
    std::fflush(stdout);
    return 0;
}

// Searches each position to its depth from cleared tables with the search now chosen; the
// total node count is that search's signature.
namespace {

// The caller must choose the search first: modern only picks the depth column, and name only
// labels the output.
int64_t BenchSearches(const char* name, bool modern)
{
    if (!PrepareToolSearch("bench"))
        return -1;
    int64_t total = 0;
    double totalSeconds = 0;
    for (const BenchPosition& b : benchPositions) {
        const int depth = modern ? b.modernDepth : b.classicDepth;
        const int loaded = LoadSearchPosition(b.fen);
        if (loaded != SEARCH_POSITION_OK) {
            RefuseSearchPosition("bench", b.fen, loaded);
            return -1;
        }
        // The clock starts after the position is loaded, so the speed covers the search alone.
        const auto start = std::chrono::steady_clock::now();
        const ToolSearchResult result = SearchGamePosition(depth, PONDER_SECONDS, false);
        const double seconds
            = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        char text[MOVE_TEXT_SIZE];
        MoveToText(result.move, text);
        // Only the printing hangs on benchDetail; the totals below are kept either way, so the
        // returned count is the same.
        if (benchDetail)
            std::printf("%s %-11s depth %2d: %-5s %6d %10llu nodes, %.3f s, %.2f M nodes per "
                        "second\n",
                name, b.name, depth, text, result.score / 4,
                static_cast<unsigned long long>(result.nodes), seconds,
                static_cast<double>(result.nodes) / (seconds > 0 ? seconds : 1e-9) / 1e6);
        std::fflush(stdout);
        total += static_cast<int64_t>(result.nodes);
        totalSeconds += seconds;
    }
    // The rate is all nodes over all seconds, not the mean of the rates: 1M nodes in 1 s and 1M in
    // 3 s give 0.50, not 0.67.
    if (benchDetail)
        std::printf("%s total: %llu nodes, %.3f s, %.2f M nodes per second\n", name,
            static_cast<unsigned long long>(total), totalSeconds,
            static_cast<double>(total) / (totalSeconds > 0 ? totalSeconds : 1e-9) / 1e6);
    std::fflush(stdout);
    return total;
}

} // namespace

int64_t BenchThink()
{
    AtomicExchange(settings.searchKind, SEARCH_CLASSIC);
    return BenchSearches("think", false);
}

// Goes back to classic whatever was set before, and also when the bench returned -1.
int64_t BenchModern()
{
    AtomicExchange(settings.searchKind, SEARCH_MODERN);
    const int64_t total = BenchSearches("modern", true);
    AtomicExchange(settings.searchKind, SEARCH_CLASSIC);
    return total;
}

// The evaluation kind found at the start is put back at the end, whereas the search kind is simply
// set to classic.
int64_t BenchModernNetwork()
{
    const int32_t kind = AtomicExchange(nnue::modernEvalKind, nnue::EVAL_NNUE);
    AtomicExchange(settings.searchKind, SEARCH_MODERN);
    const int64_t total = BenchSearches("modernnnue", true);
    AtomicExchange(settings.searchKind, SEARCH_CLASSIC);
    AtomicExchange(nnue::modernEvalKind, kind);
    return total;
}

// Times the positions at each thread count, runs times over, and returns the nodes of a one-thread
// pass; the other counts are only printed. runs must be at least 1, as a median is taken from the
// times.
int64_t BenchThreads(int runs)
{
    // 1 has to stay first, because every row's ratios divide by the one-thread figures or into
    // them.
    constexpr int counts[] = { 1, 2, 4, 8 };
    if (!PrepareToolSearch("bench"))
        return -1;
    AtomicExchange(settings.searchKind, SEARCH_MODERN);
    int64_t oneThreadNodes = -1;
    double oneThreadSeconds = 0;
    double oneThreadRate = 0;
    for (const int count : counts) {
        toolSearchThreads = count;
        std::vector<double> totals;
        int64_t nodes = 0;
        for (int run = 0; run < runs; ++run) {
            double seconds = 0;
            // Starts again with each run, so the count printed is for one pass over the positions
            // and not a sum over the runs.
            nodes = 0;
            for (const BenchPosition& b : benchPositions) {
                if (LoadSearchPosition(b.fen) != SEARCH_POSITION_OK)
                    return -1;
                const int depth = b.modernDepth + THREADS_BENCH_EXTRA_DEPTH;
                const auto start = std::chrono::steady_clock::now();
                const ToolSearchResult result = SearchGamePosition(depth, PONDER_SECONDS, false);
                const double taken
                    = std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
                          .count();
                if (benchDetail && run == 0)
                    std::printf("threads %d %-11s depth %2d: %10llu nodes, %.3f s\n", count, b.name,
                        depth, static_cast<unsigned long long>(result.nodes), taken);
                seconds += taken;
                nodes += static_cast<int64_t>(result.nodes);
            }
            totals.push_back(seconds);
        }
        // Takes the median, which one disturbed run hardly moves: 2.1, 2.0 and 3.5 s give 2.1. An
        // even number of runs gives the upper of the middle two.
        std::sort(totals.begin(), totals.end());
        const double seconds = totals[totals.size() / 2];
        const double rate = static_cast<double>(nodes) / (seconds > 0 ? seconds : 1e-9);
        if (count == 1) {
            oneThreadNodes = nodes;
            oneThreadSeconds = seconds;
            oneThreadRate = rate;
        }
        // The two ratios can differ, since more threads may search more nodes for the same depths.
        // With 8M nodes in 8 s on one thread and 10M in 2.5 s on four, the depths come 3.20 times
        // as fast but the node rate is 4.00 times as high.
        std::printf("threads %d: %.3f s to the depths (%.2f times as fast as one thread), %lld "
                    "nodes, %.2f M nodes per second (%.2f times one thread's)\n",
            count, seconds, oneThreadSeconds / (seconds > 0 ? seconds : 1e-9),
            static_cast<long long>(nodes), rate / 1e6, rate / oneThreadRate);
        std::fflush(stdout);
    }
    toolSearchThreads = 1;
    AtomicExchange(settings.searchKind, SEARCH_CLASSIC);
    return oneThreadNodes;
}
