// The developer tool's search-style perft and its speed measurement.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "board/fen.h"
#include "engine/game.h"
#include "search/searchperft.h"
#include "search/searchroot.h"
#include "tools/commands.h"

namespace {

struct BenchPosition {
    const char* name;
    const char* fen;
    int depth;
};

constexpr BenchPosition benchPositions[] = {
    { "start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 6 },
    { "kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 5 },
};

// Sets up fen and completes the root as a search would (evaluation prepared, totals and keys).
bool SearchRoot(const char* fen, Position& root, int& side)
{
    const int result = fen != nullptr ? SetupFromFen(engine, fen) : -2;
    if (result != 0) {
        std::fprintf(stderr, "tolvane-tool: FEN '%s': %s\n", fen != nullptr ? fen : "",
            result == static_cast<int>(MOVE_ILLEGAL) ? "the side not to move is in check"
                                                     : "refused");
        return false;
    }
    root = engine.position;
    PrepareSearchRoot(root);
    side = engine.sideToMove;
    return true;
}

} // namespace

int RunSearchPerftCommand(const char* fen, int depth)
{
    if (depth < 0 || depth > SEARCH_PERFT_MAX_DEPTH) {
        std::fprintf(
            stderr, "tolvane-tool: perft --search depth must be 0..%d\n", SEARCH_PERFT_MAX_DEPTH);
        return 1;
    }
    Position root;
    int side;
    if (!SearchRoot(fen, root, side))
        return 1;
    std::printf("%llu\n", static_cast<unsigned long long>(SearchPerft(root, side, depth)));
    std::fflush(stdout);
    return 0;
}

uint64_t BenchSearchPerft(int repetitions)
{
    repetitions = std::max(repetitions, 1);
    uint64_t total = 0;
    for (const BenchPosition& b : benchPositions) {
        Position root;
        int side;
        if (!SearchRoot(b.fen, root, side))
            continue;
        std::vector<double> rates;
        uint64_t leaves = 0;
        for (int i = 0; i < repetitions; ++i) {
            const auto start = std::chrono::steady_clock::now();
            leaves = SearchPerft(root, side, b.depth);
            const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
            rates.push_back(static_cast<double>(leaves) / std::max(seconds.count(), 1e-9));
        }
        std::sort(rates.begin(), rates.end());
        std::printf("search perft %s depth %d: %llu leaves, median %.2f M nodes/s over %d runs\n",
            b.name, b.depth, static_cast<unsigned long long>(leaves), rates[rates.size() / 2] / 1e6,
            repetitions);
        std::fflush(stdout);
        total += leaves;
    }
    return total;
}
