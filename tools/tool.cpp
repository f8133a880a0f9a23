// tolvane-tool: the developer's companion to the engine. Positions are read with the engine's
// own FEN reader, so the tool sees exactly what the engine sees. The subcommands, their
// arguments and the parts of the bench are the tables below; `tolvane-tool --help` lists them.

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "board/castling.h"
#include "board/fen.h"
#include "board/notation.h"
#include "board/perft.h"
#include "board/placement.h"
#include "engine/game.h"
#include "engine/gamesetup.h"
#include "eval/evaluate.h"
#include "platform/text.h"
#include "tools/book_command.h"
#include "tools/epd_command.h"
#include "tools/eval_command.h"
#include "tools/nnue_command.h"
#include "tools/probe_command.h"
#include "tools/search_command.h"
#include "tools/search_perft.h"
#include "tools/toolreport.h"
#include "tools/toolsearch.h"
#include "tools/tune_command.h"

// Generated when the build is configured: TOLVANE_BUILD names the compiler, flags and options.
#include "buildinfo.h"

namespace {

constexpr int MAX_DEPTH = TOOL_MAX_DEPTH;
constexpr const char* VERSION_TEXT = "tolvane-tool 0.01";
char startFen[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Runs of each bench part: the default, and the most a command line may ask for.
constexpr int BENCH_RUNS = 5;
constexpr int BENCH_MAX_RUNS = 100;

// The words after the subcommand's name, their count already checked against the row.
using Handler = int (*)(int argc, char** argv);

struct Subcommand {
    const char* name;
    const char* arguments; // as the usage shows them
    const char* summary;
    int minArguments;
    int maxArguments;
    Handler run;
    bool takesChess960 = false; // a first word --960 sets the FEN up as a Chess960 position
};

constexpr const char* CHESS960_FLAG = "--960";

// A part of the bench: returns the nodes it counted (the same on every run), or -1 on failure;
// while benchDetail is set it prints a line per position.
struct BenchPart {
    const char* name;
    int64_t (*run)();
};

int RunPerft(int argc, char** argv);
int RunDivide(int argc, char** argv);
int RunEval(int argc, char** argv);
int RunBench(int argc, char** argv);
int64_t BenchGamePerft();
int64_t BenchSearch();
int64_t BenchEval();
int64_t BenchThinkPart();

constexpr Subcommand SUBCOMMANDS[] = {
    { "perft", "[--960] [--search] FEN DEPTH",
        "leaf count of the legal-move tree, alone on the last line; --search walks the tree "
        "the way the search does; --960: castling rights by rook file (Shredder-FEN, X-FEN)",
        2, 3, RunPerft, true },
    { "divide", "[--960] FEN DEPTH",
        "leaf count under each root move, then the total; with --960 castling is written as "
        "the king taking its own rook (e1h1)",
        2, 2, RunDivide, true },
    { "eval", "FEN",
        "the phase and every term of the evaluation; last line the score for the side to move", 1,
        1, RunEval },
    { "search",
        "[--960] [--modern [--threads N]] [--tb PATH] FEN DEPTH | [--modern [--threads N]] [--tb "
        "PATH] "
        "--seconds S FEN",
        "the search from cleared tables to iteration DEPTH or for S seconds, its thinking lines, "
        "then 'bestmove MOVE score SCORE nodes N'; --tb: with the tablebases of PATH; --modern: "
        "the modern search, on N threads with --threads; --960: a Chess960 position",
        2, 8, RunSearchCommand, true },
    { "probe", "[--tb PATH] FEN",
        "the tablebase value of the position (draw, mate in N, mated in N, unknown), then the "
        "kit value alone on the last line; the Debian tables without --tb",
        1, 3, RunProbeCommand },
    { "epd", "[--modern [--threads N]] FILE [--seconds S | --depth D | --nodes N]",
        "every record of an EPD suite searched (1 second each by default), one line each, then "
        "'solved N of M'; --modern: the modern search, on N threads with --threads; --nodes: "
        "the modern search stopped after N nodes of its main thread",
        1, 6, RunEpdCommand },
    { "bench", "[PART [RUNS]]",
        "speed over fixed positions, all parts or one, each run RUNS times (default 5) and "
        "timed by its median; first line the build, last line the node count (for eval the "
        "count of evaluations, for think the search's signature); the part threads, not in "
        "all, times the modern search on 1, 2, 4 and 8 threads (once by default)",
        0, 2, RunBench },
    { "book", BOOK_ARGUMENTS,
        "make: a book from openings tables (a 'moves' column) and PGN games; show: its records, "
        "or the one of FEN, with games, points, percentage and pick weight",
        2, BOOK_MAX_ARGUMENTS, RunBookCommand },
    { "tune", TUNE_ARGUMENTS, TUNE_SUMMARY, 1, TUNE_MAX_ARGUMENTS, RunTuneCommand },
    { "nnue", NNUE_ARGUMENTS, NNUE_SUMMARY, 1, NNUE_MAX_ARGUMENTS, RunNnueCommand },
};

constexpr BenchPart BENCH_PARTS[] = {
    { "perft", BenchGamePerft },
    { "search", BenchSearch },
    { "eval", BenchEval },
    { "evalmodern", BenchModernEvaluations },
    { "think", BenchThinkPart },
    { "modern", BenchModern },
    { "nnue", BenchNetworkEvaluations },
    { "modernnnue", BenchModernNetwork },
    { "tablebase", BenchTablebase },
    { "book", BenchBook },
};

// " perft search ...": the names of the bench parts, each after a blank.
std::string BenchPartNames()
{
    std::string names;
    for (const BenchPart& part : BENCH_PARTS)
        names += std::string(" ") + part.name;
    return names;
}

void PrintUsage(std::FILE* out)
{
    std::fprintf(out, "usage: tolvane-tool COMMAND ARGUMENTS...\n");
    for (const Subcommand& s : SUBCOMMANDS) {
        std::fprintf(out, "  %s %s\n", s.name, s.arguments);
        std::fprintf(out, "      %s\n", s.summary);
    }
    std::fprintf(out, "  --help, -h\n      this text\n  --version\n      the tool's version\n");
    std::fprintf(out,
        "FEN is one argument (quote it), read as the engine reads it, or startpos; DEPTH is a "
        "whole number\nfrom 1 to %d; PART is all or one of%s; RUNS from 1 to %d.\n"
        "Scores: eval in 1/400 pawn, search and bench think in centipawns, both for the side "
        "to move.\nErrors end with exit status %d.\n",
        MAX_DEPTH, BenchPartNames().c_str(), BENCH_MAX_RUNS, TOOL_ERROR);
}

bool IsHelp(const char* word)
{
    return std::strcmp(word, "--help") == 0 || std::strcmp(word, "-h") == 0;
}

// The usage error of one subcommand: the error line, then that subcommand's usage.
int WrongArguments(const Subcommand& s)
{
    ToolError(s.name, "wrong arguments");
    std::fprintf(stderr, "usage: tolvane-tool %s %s\n", s.name, s.arguments);
    return TOOL_ERROR;
}

int WrongArguments(const char* name)
{
    for (const Subcommand& s : SUBCOMMANDS)
        if (std::strcmp(s.name, name) == 0)
            return WrongArguments(s);
    return ToolError(name, "wrong arguments");
}

bool ParseDepth(const char* command, const char* text, int& depth)
{
    return ParseToolNumber(command, "depth", text, 1, MAX_DEPTH, depth);
}

// Sets up the game from a FEN text with the engine's reader; says why on refusal.
bool LoadToolPosition(const char* command, const char* fen)
{
    Game& game = ToolGame();
    const int result = SetupFromFen(game, fen);
    if (result != 0) {
        RefuseFen(command, fen, result);
        return false;
    }
    return true;
}

int RunPerft(int argc, char** argv)
{
    Game& game = ToolGame();
    const bool search = argc == 3;
    if (search && std::strcmp(argv[0], "--search") != 0)
        return WrongArguments("perft");
    const char* fen = argv[argc - 2];
    int depth = 0;
    if (!ParseDepth("perft", argv[argc - 1], depth))
        return TOOL_ERROR;
    if (search)
        return RunSearchPerftCommand(fen, depth);
    if (!LoadToolPosition("perft", fen))
        return TOOL_ERROR;
    std::printf("%llu\n",
        static_cast<unsigned long long>(
            Perft(game.position, game.moveList, game.sideToMove, depth)));
    return 0;
}

int RunDivide(int, char** argv)
{
    Game& game = ToolGame();
    int depth = 0;
    if (!ParseDepth("divide", argv[1], depth) || !LoadToolPosition("divide", argv[0]))
        return TOOL_ERROR;
    static DivideEntry entries[MAX_MOVES];
    const int n = Divide(game.position, game.moveList, game.sideToMove, depth, entries);
    uint64_t total = 0;
    for (int i = 0; i < n; ++i) {
        char text[MOVE_TEXT_SIZE];
        MoveToText(entries[i].move, text);
        if (game.chess960 && IsCastling(entries[i].move))
            std::snprintf(
                text, sizeof text, "%s", UciMoveText(entries[i].move, game.position, true).c_str());
        std::printf("%s %llu\n", text, static_cast<unsigned long long>(entries[i].count));
        total += entries[i].count;
    }
    std::printf("total %llu\n", static_cast<unsigned long long>(total));
    return 0;
}

int RunEval(int, char** argv)
{
    return RunEvalCommand(argv[0]);
}

struct BenchPosition {
    const char* name;
    const char* fen;
    int depth;
    bool chess960 = false;
};

// Perft through the game generator: the engine's own legality-by-trial path.
int64_t BenchGamePerft()
{
    Game& game = ToolGame();
    const BenchPosition positions[] = {
        { "start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 5 },
        { "kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4 },
        { "chess960", "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", 4,
            true },
    };
    int64_t total = 0;
    for (const BenchPosition& b : positions) {
        game.chess960 = b.chess960;
        const bool loaded = LoadToolPosition("bench", b.fen);
        game.chess960 = false;
        if (!loaded)
            return -1;
        const auto start = std::chrono::steady_clock::now();
        const uint64_t nodes = Perft(game.position, game.moveList, game.sideToMove, b.depth);
        const double seconds
            = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (benchDetail)
            std::printf("perft %-9s depth %d: %llu nodes, %.3f s, %.0f nodes per second\n", b.name,
                b.depth, static_cast<unsigned long long>(nodes), seconds,
                nodes / (seconds > 0 ? seconds : 1e-9));
        total += static_cast<int64_t>(nodes);
    }
    return total;
}

int64_t BenchSearch()
{
    return BenchSearchPerft();
}

// The classic evaluation with a draw worth 0, as the tool's searches have it.
int EvaluateClassic(int side, Position& position)
{
    return Evaluate(side, position, 0);
}

int64_t BenchEval()
{
    return BenchEvaluations(1, EvaluateClassic);
}

int64_t BenchThinkPart()
{
    std::fflush(stdout);
    return BenchThink();
}

// The median of a part's run times, with the fastest and slowest run and their distance as a
// share of the median.
void PrintBenchSummary(const char* name, int64_t nodes, std::vector<double> seconds)
{
    std::sort(seconds.begin(), seconds.end());
    const size_t n = seconds.size();
    const double median = n % 2 == 1 ? seconds[n / 2] : (seconds[n / 2 - 1] + seconds[n / 2]) / 2;
    const double spread = median > 0 ? 100 * (seconds.back() - seconds.front()) / median : 0;
    std::printf("%s: median %.3f s of %zu runs (%.3f to %.3f s, spread %.1f %%)", name, median, n,
        seconds.front(), seconds.back(), spread);
    // A part that counts nothing (it times something else) gets no rate.
    if (nodes > 0)
        std::printf(", %lld nodes, %.2f M nodes per second", static_cast<long long>(nodes),
            static_cast<double>(nodes) / (median > 0 ? median : 1e-9) / 1e6);
    std::printf("\n");
    std::fflush(stdout);
}

// All parts, or the one named, each run several times; the per-position lines come from the
// first run, the summary line of each part from all of them. Last line the total of one run.
int RunBench(int argc, char** argv)
{
    const char* wanted = argc >= 1 && std::strcmp(argv[0], "all") != 0 ? argv[0] : nullptr;
    int runs = BENCH_RUNS;
    // The threads part counts different nodes on every run beyond one thread: it stands apart
    // from all, runs once unless asked for more, and ends with its count on one thread.
    if (wanted != nullptr && std::strcmp(wanted, "threads") == 0) {
        runs = 1;
        if (argc == 2 && !ParseToolNumber("bench", "runs", argv[1], 1, BENCH_MAX_RUNS, runs))
            return TOOL_ERROR;
        std::printf("build: %s\n", TOLVANE_BUILD);
        const int64_t nodes = BenchThreads(runs);
        if (nodes < 0)
            return 1;
        std::printf("%lld\n", static_cast<long long>(nodes));
        return 0;
    }
    bool known = wanted == nullptr;
    for (const BenchPart& part : BENCH_PARTS)
        known = known || std::strcmp(part.name, wanted) == 0;
    if (!known)
        return ToolError("bench",
            std::string("unknown part '") + wanted + "' (all or" + BenchPartNames() + " threads)");
    if (argc == 2 && !ParseToolNumber("bench", "runs", argv[1], 1, BENCH_MAX_RUNS, runs))
        return TOOL_ERROR;
    std::printf("build: %s\n", TOLVANE_BUILD);
    int64_t total = 0;
    for (const BenchPart& part : BENCH_PARTS) {
        if (wanted != nullptr && std::strcmp(part.name, wanted) != 0)
            continue;
        std::vector<double> seconds;
        int64_t nodes = -1;
        for (int run = 0; run < runs; ++run) {
            benchDetail = run == 0;
            const auto start = std::chrono::steady_clock::now();
            const int64_t counted = part.run();
            seconds.push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            if (counted < 0)
                return 1;
            if (run > 0 && counted != nodes) {
                ToolError("bench", std::string(part.name) + ": the runs counted different nodes");
                return 1;
            }
            nodes = counted;
        }
        benchDetail = true;
        PrintBenchSummary(part.name, nodes, seconds);
        total += nodes;
    }
    std::printf("%lld\n", static_cast<long long>(total));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    [[maybe_unused]] Game& game = ToolGame(); // the board tables and hash keys with it
    SelectEnglishLetters();
    if (argc < 2) {
        std::fprintf(stderr, "tolvane-tool: a command is needed\n");
        PrintUsage(stderr);
        return TOOL_ERROR;
    }
    const char* name = argv[1];
    int count = argc - 2;
    if (std::strcmp(name, "--version") == 0) {
        std::printf("%s\n", VERSION_TEXT);
        return 0;
    }
    // The start position by name, wherever a FEN goes.
    for (int i = 2; i < argc; ++i)
        if (std::strcmp(argv[i], "startpos") == 0)
            argv[i] = startFen;
    if (IsHelp(name) || (count == 1 && IsHelp(argv[2]))) {
        PrintUsage(stdout);
        return 0;
    }
    for (const Subcommand& s : SUBCOMMANDS) {
        if (std::strcmp(s.name, name) != 0)
            continue;
        if (s.takesChess960 && count >= 1 && std::strcmp(argv[2], CHESS960_FLAG) == 0) {
            game.chess960 = true;
            argv += 1;
            count -= 1;
        }
        if (count < s.minArguments || count > s.maxArguments)
            return WrongArguments(s);
        const int status = s.run(count, argv + 2);
        std::fflush(stdout);
        return status;
    }
    ToolError(name, "unknown command");
    PrintUsage(stderr);
    return TOOL_ERROR;
}
