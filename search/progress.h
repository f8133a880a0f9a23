#pragma once
// Where the engine's running search is, for a status line: written by the search as it takes
// up each root move (the classic search from its main record only), read from any thread.

#include <cstdint>

#include "board/types.h"

// The iteration, the root move being searched (its place among the legal moves, counted from
// 1, and the legal move count) and the nodes searched before it.
struct RootProgress {
    int iteration;
    int moveNumber;
    int moveCount;
    Move move;
    uint64_t nodes;
};

[[nodiscard]] RootProgress ReadRootProgress();
void WriteRootProgress(const RootProgress& progress);
void ClearRootProgress();
