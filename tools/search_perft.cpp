/*
 * Runs the search's perft either for one position given on the command line or as a timed bench
 * over two fixed ones. Both paths go through the tool's shared Game: the FEN is set up there, the
 * position is copied out and completed as a search root, and the copy is handed to SearchPerft.
 * Each call therefore replaces the position the Game held before.
 */
#include "tools/search_perft.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "board/fen.h"
#include "engine/game.h"
#include "engine/gamesetup.h"
#include "search/searchperft.h"
#include "search/searchroot.h"
#include "tools/toolreport.h"
#include "tools/toolsearch.h"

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
    Game& game = ToolGame();
    const int result = SetupFromFen(game, fen);
    if (result != 0)
        return result;
    root = game.position;
    // Works on the copy, so the Game's own position stays as SetupFromFen left it.
    PrepareSearchRoot(root);
    side = game.sideToMove;
    return 0;
}

} // namespace

int RunSearchPerftCommand(const char* fen, int depth)
{
    // Checked before the FEN is set up, so a bad depth is the error reported when both are wrong.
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

int64_t BenchSearchPerft()
{
    int64_t total = 0;
    for (const BenchPosition& b : benchPositions) {
        Position root;
        int side;
        if (const int refused = SearchRoot(b.fen, root, side); refused != 0) {
            RefuseFen("bench", b.fen, refused);
            // Drops what was counted so far; RunBench turns the negative count into exit status 1.
            return -1;
        }
        // Started after the setup, so the printed rate covers the tree walk alone.
        const auto start = std::chrono::steady_clock::now();
        const uint64_t leaves = SearchPerft(root, side, b.depth);
        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
        if (benchDetail)
            std::printf("search perft %s depth %d: %llu leaves, %.3f s, %.2f M nodes/s\n", b.name,
                b.depth, static_cast<unsigned long long>(leaves), seconds.count(),
                static_cast<double>(leaves) / std::max(seconds.count(), 1e-9) / 1e6);
        std::fflush(stdout);
        total += static_cast<int64_t>(leaves);
    }
    return total;
}
