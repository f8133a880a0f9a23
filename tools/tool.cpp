// tolvane-tool: the developer's companion to the engine. Positions are read with the engine's
// own FEN reader, so the tool sees exactly what the engine sees.
//
//   perft [--search] FEN DEPTH   leaf count of the legal-move tree (last line: the count alone)
//   divide FEN DEPTH             count per root move, then the total
//   eval FEN                     the evaluation term by term (last line: the score alone)
//   bench [perft|search|eval]    speed of perft, search-style perft and evaluation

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

int Usage()
{
    std::fprintf(stderr,
        "usage: tolvane-tool perft [--search] FEN DEPTH\n"
        "       tolvane-tool divide FEN DEPTH\n"
        "       tolvane-tool eval FEN\n"
        "       tolvane-tool bench [perft|search|eval]\n");
    return 2;
}

bool ParseDepth(const char* text, int& depth)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 1 || value > MAX_DEPTH) {
        std::fprintf(stderr, "tolvane-tool: bad depth '%s' (a whole number from 1 to %d)\n", text,
            MAX_DEPTH);
        return false;
    }
    depth = static_cast<int>(value);
    return true;
}

// Sets up the game from a FEN text with the engine's reader; says why on refusal.
bool LoadToolPosition(const char* fen)
{
    const int result = SetupFromFen(engine, fen);
    if (result == -2) {
        std::fprintf(stderr, "tolvane-tool: FEN refused: '%s'\n", fen);
        return false;
    }
    if (result != 0) {
        std::fprintf(stderr, "tolvane-tool: FEN '%s': the side not to move is in check\n", fen);
        return false;
    }
    return true;
}

int RunPerft(int argc, char** argv, bool divide)
{
    bool search = false;
    int arg = 2;
    if (!divide && arg < argc && std::strcmp(argv[arg], "--search") == 0) {
        search = true;
        ++arg;
    }
    if (argc - arg != 2)
        return Usage();
    int depth = 0;
    if (!ParseDepth(argv[arg + 1], depth))
        return 2;
    if (search)
        return RunSearchPerftCommand(argv[arg], depth) == 0 ? 0 : 2;
    if (!LoadToolPosition(argv[arg]))
        return 2;

    if (divide) {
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
    std::printf("%llu\n",
        static_cast<unsigned long long>(
            Perft(engine.position, engine.moveList, engine.sideToMove, depth)));
    return 0;
}

struct BenchPosition {
    const char* name;
    const char* fen;
    int depth;
};

// Perft through the game generator: the engine's own legality-by-trial path.
uint64_t BenchGamePerft()
{
    const BenchPosition positions[] = {
        { "start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 5 },
        { "kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4 },
    };
    uint64_t total = 0;
    for (const BenchPosition& b : positions) {
        if (!LoadToolPosition(b.fen))
            std::exit(1);
        const auto start = std::chrono::steady_clock::now();
        const uint64_t nodes = Perft(engine.position, engine.moveList, engine.sideToMove, b.depth);
        const double seconds
            = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("perft %-9s depth %d: %llu nodes, %.3f s, %.0f nodes per second\n", b.name,
            b.depth, static_cast<unsigned long long>(nodes), seconds,
            nodes / (seconds > 0 ? seconds : 1e-9));
        total += nodes;
    }
    return total;
}

// All parts, or one ("perft", "search" or "eval") so that each can be timed on its own.
int RunBench(const char* part)
{
    const bool all = part == nullptr;
    auto wanted = [&](const char* name) { return all || std::strcmp(part, name) == 0; };
    if (!all && !wanted("perft") && !wanted("search") && !wanted("eval"))
        return Usage();
    uint64_t total = 0;
    if (wanted("perft"))
        total += BenchGamePerft();
    if (wanted("search"))
        total += BenchSearchPerft(1);
    if (wanted("eval"))
        BenchEvaluations(1);
    std::printf("%llu\n", static_cast<unsigned long long>(total));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    SelectEnglishLetters();
    if (argc < 2)
        return Usage();
    const char* command = argv[1];
    if (std::strcmp(command, "perft") == 0)
        return RunPerft(argc, argv, false);
    if (std::strcmp(command, "divide") == 0)
        return RunPerft(argc, argv, true);
    if (std::strcmp(command, "eval") == 0)
        return RunEvalCommand(argc - 2, argv + 2);
    if (std::strcmp(command, "bench") == 0 && argc <= 3)
        return RunBench(argc == 3 ? argv[2] : nullptr);
    return Usage();
}
