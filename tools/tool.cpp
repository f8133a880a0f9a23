// tolvane-tool: the developer's companion to the engine. Positions are read with the engine's
// own FEN reader, so the tool sees exactly what the engine sees. The subcommands, their
// arguments and the parts of the bench are the tables below; `tolvane-tool --help` lists them.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/fen.h"
#include "board/notation.h"
#include "board/perft.h"
#include "engine/game.h"
#include "tools/commands.h"

namespace {

constexpr int MAX_DEPTH = 20;

// The words after the subcommand's name, their count already checked against the row.
using Handler = int (*)(int argc, char** argv);

struct Subcommand {
    const char* name;
    const char* arguments; // as the usage shows them
    const char* summary;
    int minArguments;
    int maxArguments;
    Handler run;
};

// A part of the bench: prints its timings and returns the nodes it counted, or -1 on failure.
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
    { "perft", "[--search] FEN DEPTH",
        "leaf count of the legal-move tree, alone on the last line; --search walks the tree "
        "the way the search does",
        2, 3, RunPerft },
    { "divide", "FEN DEPTH", "leaf count under each root move, then the total", 2, 2, RunDivide },
    { "eval", "FEN",
        "the phase and every term of the evaluation; last line the score for the side to move", 1,
        1, RunEval },
    { "search", "[--tb PATH] FEN DEPTH | [--tb PATH] --seconds S FEN",
        "the search from cleared tables to iteration DEPTH or for S seconds, its thinking lines, "
        "then 'bestmove MOVE score SCORE nodes N'; --tb: with the tablebases of PATH",
        2, 5, RunSearchCommand },
    { "probe", "[--tb PATH] FEN",
        "the tablebase value of the position (draw, mate in N, mated in N, unknown), then the "
        "kit value alone on the last line; the Debian tables without --tb",
        1, 3, RunProbeCommand },
    { "epd", "FILE [--seconds S | --depth D]",
        "every record of an EPD suite searched (1 second each by default), one line each, then "
        "'solved N of M'",
        1, 3, RunEpdCommand },
    { "bench", "[PART]",
        "speed over fixed positions, all parts or one; last line the node count (for eval the "
        "count of evaluations, for think the search's signature)",
        0, 1, RunBench },
    { "book", BOOK_ARGUMENTS,
        "make: a book from openings tables (a 'moves' column) and PGN games; show: its records, "
        "or the one of FEN, with games, points, percentage and pick weight",
        2, BOOK_MAX_ARGUMENTS, RunBookCommand },
};

constexpr BenchPart BENCH_PARTS[] = {
    { "perft", BenchGamePerft },
    { "search", BenchSearch },
    { "eval", BenchEval },
    { "think", BenchThinkPart },
    { "tablebase", BenchTablebase },
    { "book", BenchBook },
};

void PrintUsage(std::FILE* out)
{
    std::fprintf(out, "usage: tolvane-tool COMMAND ARGUMENTS...\n");
    for (const Subcommand& s : SUBCOMMANDS) {
        std::fprintf(out, "  %s %s\n", s.name, s.arguments);
        std::fprintf(out, "      %s\n", s.summary);
    }
    std::fprintf(out, "  --help, -h\n      this text\n");
    std::fprintf(out,
        "FEN is one argument (quote it), read as the engine reads it; DEPTH is a whole number "
        "from 1 to %d;\nPART is one of",
        MAX_DEPTH);
    for (const BenchPart& part : BENCH_PARTS)
        std::fprintf(out, " %s", part.name);
    std::fprintf(out, ".\nErrors end with exit status %d.\n", TOOL_ERROR);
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
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 1 || value > MAX_DEPTH) {
        char range[64];
        std::snprintf(range, sizeof range, "not a whole number from 1 to %d", MAX_DEPTH);
        ToolError(command, std::string("depth '") + text + "': " + range);
        return false;
    }
    depth = static_cast<int>(value);
    return true;
}

// Sets up the game from a FEN text with the engine's reader; says why on refusal.
bool LoadToolPosition(const char* command, const char* fen)
{
    const int result = SetupFromFen(engine, fen);
    if (result != 0) {
        RefuseFen(command, fen, result);
        return false;
    }
    return true;
}

int RunPerft(int argc, char** argv)
{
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
            Perft(engine.position, engine.moveList, engine.sideToMove, depth)));
    return 0;
}

int RunDivide(int, char** argv)
{
    int depth = 0;
    if (!ParseDepth("divide", argv[1], depth) || !LoadToolPosition("divide", argv[0]))
        return TOOL_ERROR;
    static DivideEntry entries[MAX_MOVES];
    const int n = Divide(engine.position, engine.moveList, engine.sideToMove, depth, entries);
    uint64_t total = 0;
    for (int i = 0; i < n; ++i) {
        char text[MOVE_TEXT_SIZE];
        MoveToText(entries[i].move, text);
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
};

// Perft through the game generator: the engine's own legality-by-trial path.
int64_t BenchGamePerft()
{
    const BenchPosition positions[] = {
        { "start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 5 },
        { "kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4 },
    };
    int64_t total = 0;
    for (const BenchPosition& b : positions) {
        if (!LoadToolPosition("bench", b.fen))
            return -1;
        const auto start = std::chrono::steady_clock::now();
        const uint64_t nodes = Perft(engine.position, engine.moveList, engine.sideToMove, b.depth);
        const double seconds
            = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("perft %-9s depth %d: %llu nodes, %.3f s, %.0f nodes per second\n", b.name,
            b.depth, static_cast<unsigned long long>(nodes), seconds,
            nodes / (seconds > 0 ? seconds : 1e-9));
        total += static_cast<int64_t>(nodes);
    }
    return total;
}

int64_t BenchSearch()
{
    return static_cast<int64_t>(BenchSearchPerft(1));
}

int64_t BenchEval()
{
    return BenchEvaluations(1);
}

int64_t BenchThinkPart()
{
    std::fflush(stdout);
    return BenchThink();
}

// All parts, or the one named, so that each can be timed on its own; last line the total.
int RunBench(int argc, char** argv)
{
    const char* wanted = argc == 1 ? argv[0] : nullptr;
    bool known = wanted == nullptr;
    for (const BenchPart& part : BENCH_PARTS)
        known = known || std::strcmp(part.name, wanted) == 0;
    if (!known)
        return ToolError("bench", std::string("unknown part '") + wanted + "'");
    int64_t total = 0;
    for (const BenchPart& part : BENCH_PARTS) {
        if (wanted != nullptr && std::strcmp(part.name, wanted) != 0)
            continue;
        const int64_t nodes = part.run();
        if (nodes < 0)
            return 1;
        total += nodes;
    }
    std::printf("%lld\n", static_cast<long long>(total));
    return 0;
}

} // namespace

int ToolError(const char* command, const std::string& message)
{
    std::fprintf(stderr, "tolvane-tool: %s: %s\n", command, message.c_str());
    return TOOL_ERROR;
}

int RefuseFen(const char* command, const char* fen, int setupResult)
{
    const char* reason = setupResult == static_cast<int>(MOVE_ILLEGAL)
        ? "the side not to move is in check"
        : "refused";
    return ToolError(command, std::string("FEN '") + (fen != nullptr ? fen : "") + "': " + reason);
}

int main(int argc, char** argv)
{
    SelectEnglishLetters();
    if (argc < 2) {
        std::fprintf(stderr, "tolvane-tool: a command is needed\n");
        PrintUsage(stderr);
        return TOOL_ERROR;
    }
    const char* name = argv[1];
    const int count = argc - 2;
    if (IsHelp(name) || (count == 1 && IsHelp(argv[2]))) {
        PrintUsage(stdout);
        return 0;
    }
    for (const Subcommand& s : SUBCOMMANDS) {
        if (std::strcmp(s.name, name) != 0)
            continue;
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
