#pragma once
// The modern search: iterative deepening of a principal-variation search with aspiration
// windows; in the tree late-move reductions, late-move, futility and exchange pruning, reverse
// futility, null move with verification, razoring, internal iterative reduction, singular and
// check extensions, killers, counter moves, history and continuation history, mate-distance
// pruning; quiescence drops losing captures by static exchange. It counts only legal nodes.
// It plays on the same board, move making, generators and evaluation as the design's search,
// with its own table (search/modern/table.h) and working record (search/modern/worker.h).

#include <cstdint>

#include "board/position.h"
#include "board/types.h"
#include "search/modern/worker.h"
#include "search/tt.h"

namespace modern {

// What a search is asked: the root (a complete search root, PrepareSearchRoot) with its side to
// move and legal moves (a zero-terminated list; MOVE_ILLEGAL marks are skipped), the limits,
// and where the stop request comes from.
struct Request {
    Position root;
    int side = WHITE;
    const Move* moves = nullptr;
    int depthLimit = MAX_DEPTH;
    int64_t softMs = 0; // 0: no clock (depth, or until aborted)
    int64_t hardMs = 0;
    int32_t* abort = nullptr;
    // The game's positions since its last irreversible move (a repetition table), or null.
    const RepetitionEntry* gamePositions = nullptr;
};

struct Result {
    Move move = 0; // 0 when no iteration finished a first move
    int score = SCORE_NONE;
    int depth = 0;
    Move ponder = 0; // the expected reply, or 0
    uint64_t nodes = 0;
};

// A thinking line and the variation behind it, after each iteration and each new best root move.
using IterationReport = void (*)(const Worker& worker, int depth, int score, uint32_t elapsedMs);

// Searches the request with worker and the shared table; report (may be null) gets each line.
Result Search(Worker& worker, const Request& request, IterationReport report);

// The worker of the engine's search thread.
Worker& MainWorker();

} // namespace modern
