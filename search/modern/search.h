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

// One thinking line: a completed line of an iteration, or a bound of the first line when its
// aspiration window failed (the variation is then the one the line had so far).
struct LineReport {
    int depth;
    int selDepth;
    int score;
    int bound; // TT_BOUND_EXACT, or TT_BOUND_LOWER / TT_BOUND_UPPER for a failed window
    int rank; // 1.. among several lines; 0 when one line is searched
    const Move* pv;
    int pvLength;
    uint32_t elapsedMs;
};

// Who hears of the search as it goes, from the main thread (either may be null): each line
// after its iteration, and each root move as its search begins (number from 1).
struct Reporter {
    void (*line)(const Worker& worker, const LineReport& report) = nullptr;
    void (*rootMove)(int depth, Move move, int number, uint32_t elapsedMs) = nullptr;
};

// Searches the request with worker and the shared table; reporter (may be null) hears of it.
// The helper threads of search/modern/threads.h search beside it until it ends; the result is
// the worker's, with the nodes of all.
Result Search(Worker& worker, const Request& request, const Reporter* reporter);
// A helper's search of the request that the main thread is searching: no report, no changes to
// what the main thread set up for the search.
Result SearchAsHelper(Worker& worker, const Request& request);
// The nodes of worker's search so far; for the main thread's worker, its helpers' included.
[[nodiscard]] uint64_t SearchedNodes(const Worker& worker);
// The same for the tablebase probes that found a value.
[[nodiscard]] uint64_t SearchedTablebaseHits(const Worker& worker);

// The worker of the engine's search thread.
Worker& MainWorker();

} // namespace modern
