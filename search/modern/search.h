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
#include "search/modern/request.h"
#include "search/modern/worker.h"

namespace modern {

// A thinking line and the variation behind it, after each iteration and each new best root move.
using IterationReport = void (*)(const Worker& worker, int depth, int score, uint32_t elapsedMs);

// Searches the request with worker and the shared table; report (may be null) gets each line.
// The helper threads of search/modern/threads.h search beside it until it ends; the result is
// the worker's, with the nodes of all.
Result Search(Worker& worker, const Request& request, IterationReport report);
// A helper's search of the request that the main thread is searching: no report, no changes to
// what the main thread set up for the search.
Result SearchAsHelper(Worker& worker, const Request& request);
// The nodes of worker's search so far; for the main thread's worker, its helpers' included.
[[nodiscard]] uint64_t SearchedNodes(const Worker& worker);

// The worker of the engine's search thread.
Worker& MainWorker();

} // namespace modern
