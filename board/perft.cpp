/*
 * Counts leaves by recursion over zero-terminated move lists, passing over entries marked illegal.
 * Each legal move goes, with a copy of its parent position, to the replying side's generator,
 * which fills the list that the next level walks.
 */
#include "board/perft.h"

#include <cassert>

#include "board/movegen.h"
#include "board/positioncopy.h"

namespace {

// Needs depth of at least 1, since a countdown from 0 would miss both stopping cases, 1 and 2.
template <int Us> uint64_t PerftFrom(const Position& position, const Move* list, int depth)
{
    uint64_t total = 0;
    if (depth == 1) {
        for (const Move* m = list; *m; ++m)
            total += (*m & MOVE_ILLEGAL) == 0;
        return total;
    }
    // One buffer serves all siblings: each generator call refills it, and deeper levels have their
    // own.
    MoveList replies;
    for (const Move* m = list; *m; ++m) {
        if (*m & MOVE_ILLEGAL)
            continue;
        alignas(POSITION_ALIGNMENT) Position child;
        CopyPosition(child, position);
        // One ply from the leaves, the generator's own count of the legal replies is the count.
        int legal = 0;
        if constexpr (Us == WHITE)
            GenerateBlack(replies, *m, child, legal);
        else
            GenerateWhite(replies, *m, child, legal);
        // Depth 3, for example, recurses once with 2, where the reply counts are summed without
        // visiting the leaves.
        total += depth == 2 ? static_cast<uint64_t>(legal)
                            : PerftFrom<Us ^ 1>(child, replies, depth - 1);
    }
    return total;
}

} // namespace

uint64_t Perft(const Position& position, const Move* list, int side, int depth)
{
    assert(depth >= 1);
    return side == WHITE ? PerftFrom<WHITE>(position, list, depth)
                         : PerftFrom<BLACK>(position, list, depth);
}

int Divide(const Position& position, const Move* list, int side, int depth, DivideEntry* out)
{
    int n = 0;
    MoveList replies;
    for (const Move* m = list; *m; ++m) {
        if (*m & MOVE_ILLEGAL)
            continue;
        // At depth 1 the move is itself the leaf.
        uint64_t count = 1;
        if (depth > 1) {
            Position child = position;
            GenerateFor(side ^ 1, replies, *m, child);
            count = Perft(child, replies, side ^ 1, depth - 1);
        }
        out[n++] = { *m, count };
    }
    return n;
}
