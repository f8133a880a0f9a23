#pragma once
// The working state of one modern search thread, in one record: the node stack, the principal
// variation, killers, counter moves, the history of quiet moves and the continuation history
// (by the piece and square of the move one and two plies before). Nothing of it is global, so
// several threads can search at once over the shared table, each with its own record.

#include <atomic>
#include <cstdint>
#include <memory>

#include "board/pieces.h"
#include "board/types.h"
#include "eval/nnue/accumulator.h"
#include "search/modern/constants.h"

namespace modern {

// A piece for the history tables: side * 7 + kind (kinds KING..BLACK_PAWN).
constexpr int PIECE_INDEXES = 14;
constexpr int PIECE_SQUARES = PIECE_INDEXES * 64;

using ContinuationTable = int16_t[PIECE_SQUARES];

struct StackEntry {
    Move move; // the move that led to the next ply (0: null move or none)
    int pieceSquare; // piece index * 64 + to-square of that move, for the continuation history
    int staticEval;
    Move excluded; // the move a singular test leaves out
    Move killers[2];
    bool inCheck;
    int doubleExtensions;
};

// A count written by one thread alone and read by others while it runs: plain loads and stores
// without fences, whole words so that a reader never sees half of one.
class NodeCounter {
public:
    NodeCounter& operator=(uint64_t value)
    {
        count.store(value, std::memory_order_relaxed);
        return *this;
    }
    NodeCounter& operator+=(uint64_t value)
    {
        count.store(count.load(std::memory_order_relaxed) + value, std::memory_order_relaxed);
        return *this;
    }
    operator uint64_t() const { return count.load(std::memory_order_relaxed); }

private:
    std::atomic<uint64_t> count { 0 };
};

struct Worker {
    NodeCounter nodes;
    NodeCounter tablebaseHits; // probes that found a value
    int index = 0; // 0: the main thread, which decides and reports; 1..: a helper
    uint32_t polls = 0; // node entries, for the look at the clock
    int selDepth = 0;
    bool stopped = false;
    int rootDepth = 0;
    int nullMinPly = 0; // null moves are not tried below this ply (verification)

    // Stops: the abort flag of whoever started the search, the clock's hard limit.
    int32_t* abort = nullptr;
    uint32_t startTick = 0;
    int64_t hardMs = 0;
    bool timed = false;
    uint64_t nodeLimit = 0; // 0: none (helpers have none: the main thread's stop ends them)
    bool limitsAllNodes = false; // the limit is on the nodes of all threads (SearchedNodes)
    uint32_t pollMask
        = TIME_CHECK_NODES - 1; // node entries between two looks at the clock, less one

    StackEntry stack[PLY_LIMIT + 4] = {};
    uint64_t keys[PLY_LIMIT + 4] = {}; // the position keys along the path (ply 0: the root)
    PieceSets sets[PLY_LIMIT + 4] = {}; // the pieces of the positions along the path
    // The network's accumulators along the path, kept while the search evaluates with it.
    nnue::Accumulator accumulators[PLY_LIMIT + 4] = {};
    Move pv[PLY_LIMIT + 1][PLY_LIMIT + 1] = {};
    int pvLength[PLY_LIMIT + 1] = {};

    int16_t history[2][4096] = {}; // by side and from-to
    int16_t captureHistory[PIECE_SQUARES][7] = {}; // by the capturer and square, and the victim
    Move counterMoves[PIECE_SQUARES] = {}; // by the previous move's piece and square
    // [previous piece and square][piece and square], for the moves one and two plies back.
    std::unique_ptr<ContinuationTable[]> continuation;

    // The continuation history is allocated without throwing: Ready says whether it was had.
    Worker();
    [[nodiscard]] bool Ready() const { return continuation != nullptr; }
    // Forgets what earlier searches learnt (a new game or a fresh analysis).
    void Clear();
};

} // namespace modern
