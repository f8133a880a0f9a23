/*
 * Counts legal move paths by recursion: generated moves are played on copies of the parent,
 * illegal ones are dropped, and the colour flips at each level. One walk serves both counting
 * entries, with a compile-time switch adding the record check, and SearchDivide reuses it below
 * each legal root move.
 */
#include "search/searchperft.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>

#include "search/makemove.h"
#include "search/recordcheck.h"
#include "search/searchgen.h"

namespace {

// Returns the leaves below p; depth must be at least 1, because the countdown stops at exactly 1.
template <int Us, bool Checked>
uint64_t Walk(const Position& p, Move incoming, int depth, int ply, SearchPerftFault* fault)
{
    MoveList list;
    GenerateSearchMoves<Us>(p, incoming, list);
    const bool inCheck = IsInCheck<Us>(p);
    const uint64_t looked = LookedSquares<Us>(p, inCheck);
    uint64_t total = 0;
    for (const Move* m = list; *m; ++m) {
        // A new copy per move means nothing has to be undone, even after an illegal one.
        alignas(POSITION_ALIGNMENT) Position child;
        CopyPosition(child, p);
        if (!PlayChild<Us>(child, p, *m, inCheck, looked))
            continue;
        // Runs before the depth test, so leaves are checked too. The faulty frame writes its own
        // move and each caller adds its own while unwinding: a fault on the third move sets length
        // 3 and path[2], then path[1] and path[0].
        if constexpr (Checked) {
            if (const char* field = FirstStaleField(child)) {
                fault->field = field;
                fault->length = ply + 1;
                fault->path[ply] = *m;
                return total;
            }
        }
        if (depth == 1) {
            total += 1;
            continue;
        }
        total += Walk<Us ^ 1, Checked>(child, *m, depth - 1, ply + 1, fault);
        if constexpr (Checked) {
            if (fault->field) {
                fault->path[ply] = *m;
                return total;
            }
        }
    }
    return total;
}

template <bool Checked>
uint64_t WalkFromRoot(const Position& root, int side, int depth, SearchPerftFault* fault)
{
    assert(side == WHITE || side == BLACK);
    assert(depth >= 0 && depth <= SEARCH_PERFT_MAX_DEPTH);
    if (depth <= 0)
        return 1;
    return side == WHITE ? Walk<WHITE, Checked>(root, 0, depth, 0, fault)
                         : Walk<BLACK, Checked>(root, 0, depth, 0, fault);
}

} // namespace

uint64_t SearchPerft(const Position& root, int side, int depth)
{
    return WalkFromRoot<false>(root, side, depth, nullptr);
}

uint64_t SearchPerftChecked(const Position& root, int side, int depth, SearchPerftFault& fault)
{
    // A field left from an earlier call would end the walk after the first subtree.
    fault = SearchPerftFault {};
    return WalkFromRoot<true>(root, side, depth, &fault);
}

int SearchDivide(const Position& root, int side, int depth, SearchDivideEntry* out)
{
    MoveList list;
    if (side == WHITE)
        GenerateSearchMoves<WHITE>(root, 0, list);
    else
        GenerateSearchMoves<BLACK>(root, 0, list);
    const bool inCheck = side == WHITE ? IsInCheck<WHITE>(root) : IsInCheck<BLACK>(root);
    const uint64_t looked
        = side == WHITE ? LookedSquares<WHITE>(root, inCheck) : LookedSquares<BLACK>(root, inCheck);
    int n = 0;
    for (const Move* m = list; *m; ++m) {
        Position child = root;
        const bool legal = side == WHITE ? PlayChild<WHITE>(child, root, *m, inCheck, looked)
                                         : PlayChild<BLACK>(child, root, *m, inCheck, looked);
        if (!legal)
            continue;
        uint64_t count = 1;
        if (depth > 1)
            count = side == WHITE ? Walk<BLACK, false>(child, *m, depth - 1, 1, nullptr)
                                  : Walk<WHITE, false>(child, *m, depth - 1, 1, nullptr);
        // out needs an entry for each legal root move; illegal ones leave no gap.
        out[n++] = { *m, count };
    }
    return n;
}
