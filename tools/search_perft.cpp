// The developer tool's search-style perft and its speed measurement.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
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
// Returns the result of SetupFromFen: anything but 0 is a refusal, and root is not filled.
int SearchRoot(const char* fen, Position& root, int& side)
{
    const int result = SetupFromFen(engine, fen);
    if (result != 0)
        return result;
    root = engine.position;
    PrepareSearchRoot(root);
    side = engine.sideToMove;
    return 0;
}

} // namespace

int RunSearchPerftCommand(const char* fen, int depth)
{
    if (depth < 0 || depth > SEARCH_PERFT_MAX_DEPTH)
        return ToolError("perft",
            "depth '" + std::to_string(depth) + "': not a whole number from 0 to "
                + std::to_string(SEARCH_PERFT_MAX_DEPTH));
    Position root;
    int side;
    const int result = SearchRoot(fen, root, side);
    if (result != 0)
        return RefuseFen("perft", fen, result);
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
        if (SearchRoot(b.fen, root, side) != 0)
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
