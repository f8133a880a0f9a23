/*
 * Prints the evaluation of one position term by term, and times evaluation functions over a fixed
 * set of positions. Both jobs go through PrepareRoot, which sets a position up in the game shared
 * through ToolGame and hands back a copy prepared as a search root; the side to move stays in that
 * game and has to be read before the next setup. The benches first fill the file-wide arrays of
 * roots and children with PrepareBenchChildren and then time repeated passes over them, which
 * keeps move making out of the measured time.
 */
#include "tools/eval_command.h"

#include <chrono>
#include <cstdio>

#include "board/fen.h"
#include "board/movegen.h"
#include "board/pieces.h"
#include "engine/game.h"
#include "engine/gamesetup.h"
#include "eval/evaluate.h"
#include "eval/modern/evaluate_modern.h"
#include "eval/nnue/accumulator.h"
#include "eval/nnue/network.h"
#include "eval/pawnhash.h"
#include "eval/prepare.h"
#include "search/classic/tt.h"
#include "search/makemove.h"
#include "search/searchroot.h"
#include "tools/search_command.h"
#include "tools/toolreport.h"
#include "tools/toolsearch.h"

namespace {

// Hash size for the bench when nothing has allocated the tables yet.
constexpr int BENCH_HASH_BITS = 16;
// Passes over each position's children per repetition: enough for a stable timing.
constexpr int BENCH_PASSES = 2000;

// Positions of every phase: openings, middlegames, endings with and without pawns.
constexpr const char* benchPositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq -",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ -",
    "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - -",
    "r3r1k1/pp3pbp/1qp3p1/2B5/2BP2b1/Q1n2N2/P4PPP/3RK2R w K -",
    "5rk1/1ppb3p/p1pb4/6q1/3P1p1r/2P1R2P/PP1BQ1P1/5RKN w - -",
    "8/7p/5k2/5p2/p1p2P2/Pr1pPK2/1P1R3P/8 b - -",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -",
    "8/5pk1/6p1/8/4P3/5K2/8/8 w - -",
    "8/8/4k3/8/3P4/4K3/8/8 w - -",
    "8/8/8/4k3/8/8/8/R3K3 w Q -",
    "8/8/3k4/8/8/2N5/8/B3K3 w - -",
};

// Indexed by the term number in RunEvalCommand, so the order must follow the TERM_ constants; a
// name left out would leave a null pointer at the end of the array.
const char* const termNames[TERM_COUNT] = {
    "development",
    "castling",
    "trapped pieces",
    "rook and bishop pairs",
    "shut-in rooks",
    "king safety",
    "trading down",
    "pawns",
    "activity",
    "endgame",
    "pawnless ending",
};

// Sets up text in the game and copies it into root, prepared for a search from there, with
// the game's side to move. Returns the result of SetupFromFen: anything but 0 is a refusal.
int PrepareRoot(const char* text, Position& root)
{
    Game& game = ToolGame();
    const int result = SetupFromFen(game, text);
    if (result != 0)
        return result;
    // Copied only once the setup has succeeded: after a refusal root is left untouched and must
    // not be used.
    root = game.position;
    PrepareSearchRoot(root);
    return 0;
}

// A dash keeps a term that was not used apart from one that was used and came to 0.
void PrintTerm(const char* name, bool used, int value)
{
    if (used)
        std::printf("%-22s %d\n", name, value);
    else
        std::printf("%-22s -\n", name);
}

} // namespace

int RunEvalCommand(const char* fen)
{
    Game& game = ToolGame();
    Position root;
    const int result = PrepareRoot(fen, root);
    if (result != 0)
        return RefuseFen("eval", fen, result);
    // PrepareRoot hands back no side to move; the game it has just set up holds it.
    const int side = game.sideToMove;

    EvalTrace trace;
    EvaluateTraced(side, root, 0, trace); // no opponent: a draw is worth 0
    std::printf("%-22s %s\n", "side to move", side == WHITE ? "white" : "black");
    std::printf("%-22s %d\n", "phase", trace.phase);
    std::printf("%-22s %d\n", "material", trace.material);
    std::printf("%-22s %d\n", "piece-square sum", trace.pstSum);
    for (int term = 0; term < TERM_COUNT; ++term) {
        PrintTerm(termNames[term], trace.used[term], trace.value[term]);
        // The two shelter values are details of the king safety term, so they are printed right
        // below it and left out when the term was not used.
        if (term == TERM_KING_SAFETY && trace.used[term])
            std::printf(
                "%-22s %d %d\n", "  shelter white black", trace.whiteShelter, trace.blackShelter);
    }
    std::printf("%-22s %d\n", "total (white)", trace.total);
    std::printf("%-22s %d\n", "after draw caps", trace.capped);
    std::printf("%-22s %d\n", "rounded (white)", trace.rounded);
    std::printf("%d\n", trace.result);
    return 0;
}

namespace {

// The children of each bench position, made by the search's move making from a prepared root.
constexpr int positionCount = sizeof benchPositions / sizeof benchPositions[0];
// Static storage, since a Position for each possible move of each bench position would be a heavy
// load for the stack. Only the first childCount[i] entries of children[i] are valid, and each
// bench run fills them anew.
Position roots[positionCount];
Position children[positionCount][MAX_MOVES];
int childCount[positionCount];
int childSide[positionCount];

// Makes the roots and children; false (said) when the tables or a position fail.
bool PrepareBenchChildren()
{
    Game& game = ToolGame();
    // Tables that are already there are kept at the size they have, so the timing can depend on
    // what ran before.
    if (pawnHashTable == nullptr && AllocateHashTables(BENCH_HASH_BITS) < 0) {
        ToolError("bench", "no memory for the hash tables");
        return false;
    }
    for (int i = 0; i < positionCount; ++i) {
        // Reset here so that a second bench in the same process overwrites the children and does
        // not append to them.
        childCount[i] = 0;
        // Every position must be legal: one that is refused stops the bench rather than
        // leaving it quietly short of a position.
        const int refused = PrepareRoot(benchPositions[i], roots[i]);
        if (refused != 0) {
            RefuseFen("bench", benchPositions[i], refused);
            return false;
        }
        // After the move the other side is to move, so the children are evaluated for side ^ 1.
        const int side = game.sideToMove;
        childSide[i] = side ^ 1;
        // The list ends with a zero move and can hold moves flagged as illegal, which are passed
        // over; the mask strips the flag bits before the move is made.
        for (const Move* m = game.moveList; *m != 0; ++m) {
            if (*m & MOVE_ILLEGAL)
                continue;
            // A fresh copy of the prepared root for each move, so nothing has to be taken back.
            Position child = roots[i];
            if (side == WHITE)
                MakeSearchMoveWhite(child, *m & MOVE_LOW_MASK);
            else
                MakeSearchMoveBlack(child, *m & MOVE_LOW_MASK);
            children[i][childCount[i]++] = child;
        }
    }
    return true;
}

} // namespace

// Counts calls as repetitions times BENCH_PASSES times children: one repetition over the initial
// position with its 20 legal moves makes 1 * 2000 * 20 = 40000 evaluations. The count is the same
// on every run; only the printed speed varies.
int64_t BenchEvaluations(int repetitions, EvaluationFunction evaluate)
{
    if (!PrepareBenchChildren())
        return -1;
    long long evaluations = 0;
    double seconds = 0;
    // The volatile sum uses every result, so the compiler cannot drop the calls being timed.
    volatile int sink = 0;
    for (int i = 0; i < positionCount; ++i) {
        Position root = roots[i];
        // Runs once per position, on a copy and before the clock starts, so its cost is not part
        // of the speed.
        PrepareEvaluation(root);
        const auto start = std::chrono::steady_clock::now();
        for (int r = 0; r < repetitions * BENCH_PASSES; ++r) {
            for (int c = 0; c < childCount[i]; ++c)
                sink = sink + evaluate(childSide[i], children[i][c]);
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        evaluations += static_cast<long long>(repetitions) * BENCH_PASSES * childCount[i];
    }
    const double perSecond = seconds > 0 ? static_cast<double>(evaluations) / seconds : 0;
    if (benchDetail)
        std::printf("%.0f evaluations per second\n", perSecond);
    return evaluations;
}

int64_t BenchModernEvaluations()
{
    // One repetition: 2000 passes over the children of each position.
    return BenchEvaluations(1, EvaluateModern);
}

int64_t BenchNetworkEvaluations()
{
    if (!PrepareBenchChildren())
        return -1;
    const nnue::Network& network = nnue::ActiveNetwork();
    long long evaluations = 0;
    double fullSeconds = 0;
    double updateSeconds = 0;
    volatile int sink = 0;
    for (int i = 0; i < positionCount; ++i) {
        const PieceSets rootSets = BuildPieceSets(roots[i]);
        // Piece sets are built before the clock starts, so both timings cover the network's work
        // alone. The array is reused for the next position, whose childCount says how many entries
        // are valid.
        static PieceSets childSets[MAX_MOVES];
        for (int c = 0; c < childCount[i]; ++c)
            childSets[c] = BuildPieceSets(children[i][c]);
        nnue::Accumulator rootAccumulator;
        nnue::Accumulator child;
        // Refreshed once, outside both timings: the second loop measures the step from a parent
        // whose accumulator is already known.
        nnue::RefreshAccumulator(network, rootSets, rootAccumulator);
        auto start = std::chrono::steady_clock::now();
        for (int r = 0; r < BENCH_PASSES; ++r)
            for (int c = 0; c < childCount[i]; ++c)
                sink = sink + nnue::EvaluateNetwork(network, childSets[c], childSide[i]);
        // One reading ends the full-refresh timing and starts the incremental one.
        const auto middle = std::chrono::steady_clock::now();
        for (int r = 0; r < BENCH_PASSES; ++r) {
            for (int c = 0; c < childCount[i]; ++c) {
                // Each update starts from the root's accumulator, not from the previous child's,
                // as in a search that steps from a parent to its child.
                nnue::UpdateAccumulator(network, rootSets, childSets[c], rootAccumulator, child);
                sink = sink + nnue::EvaluateAccumulator(network, child, childSide[i]);
            }
        }
        const auto end = std::chrono::steady_clock::now();
        fullSeconds += std::chrono::duration<double>(middle - start).count();
        updateSeconds += std::chrono::duration<double>(end - middle).count();
        // Counts one of the two loops, which make the same number of evaluations; each speed is
        // worked out from this figure, and the return value doubles it.
        evaluations += static_cast<long long>(BENCH_PASSES) * childCount[i];
    }
    if (benchDetail)
        std::printf("network (%s code): %.0f evaluations per second from a full refresh, %.0f "
                    "from an incremental update\n",
            nnue::UseVectorCode(true) ? "AVX2" : "plain",
            fullSeconds > 0 ? static_cast<double>(evaluations) / fullSeconds : 0,
            updateSeconds > 0 ? static_cast<double>(evaluations) / updateSeconds : 0);
    return 2 * evaluations;
}
