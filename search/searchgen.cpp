/*
 * Turns the board walkers' output into zero-terminated move lists. The full list takes the
 * incoming move through to ListMoves, while the capture list gets each move from a WalkSlots
 * callback with its ordering score packed in.
 */
#include "search/searchgen.h"

#include <cassert>

#include "board/movelisting.h"
#include "board/sidetraits.h"
#include "board/tables.h"

namespace {

// The move's high half must be clear, since the score is merged in by OR.
inline Move WithScore(Move m, int score)
{
    assert(score >= 0 && score <= 0xFFFF);
    return m | (static_cast<Move>(score) << 16);
}

} // namespace

template <int Us> int GenerateSearchMoves(const Position& p, Move incoming, Move* list)
{
    const int n = ListMoves<Us>(p, incoming, list);
    list[n] = 0;
    return n;
}

template <int Us> int GenerateCaptures(const Position& p, Move* list)
{
    int n = 0;
    WalkSlots<Us, SlotWalk::Captures>(
        p, [&](int slot, int from, int to, int victim, bool promotion) {
            // Division truncates toward zero: an even trade scores 10, a victim worth 1200 more
            // than its capturer 13.
            if (promotion)
                AddMove(list, n,
                    WithScore(MakeMove(from, to, MOVE_PROMOTE_QUEEN), CAPTURE_SCORE_PROMOTION));
            else
                AddMove(list, n,
                    WithScore(MakeMove(from, to),
                        (p.pieceValue[victim] - p.pieceValue[slot]) / PAWN_VALUE
                            + CAPTURE_SCORE_BASE));
        });
    list[n] = 0;
    return n;
}

template int GenerateSearchMoves<WHITE>(const Position&, Move, Move*);
template int GenerateSearchMoves<BLACK>(const Position&, Move, Move*);
template int GenerateCaptures<WHITE>(const Position&, Move*);
template int GenerateCaptures<BLACK>(const Position&, Move*);
