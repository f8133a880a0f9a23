#pragma once
// The move picker of the modern search's nodes: every move of a full-width node scored once
// (the table move, captures by the exchange, their victim and their history, killers and the
// counter move, then the quiet moves by their history), and taken in order of score, one
// selection step per move tried.

#include <algorithm>
#include <cassert>
#include <cstdint>

#include "board/position.h"
#include "board/types.h"
#include "search/modern/checks.h"
#include "search/modern/constants.h"
#include "search/modern/history.h"
#include "search/modern/movekind.h"
#include "search/modern/see.h"
#include "search/modern/worker.h"

namespace modern {

// Picker scores: the table move first, then the captures that hold in the exchange, the
// killers and the counter move, the quiet moves by their history, the captures that lose, and
// the under-promotions last.
constexpr int SCORE_TT_MOVE = 1 << 30;
constexpr int SCORE_GOOD_CAPTURE = 1 << 28;
constexpr int SCORE_KILLER = 1 << 27;
constexpr int SCORE_BAD_CAPTURE = -(1 << 28);
constexpr int SCORE_UNDERPROMOTION = -(1 << 29);

// Does the capture m win or keep material in the exchange? A victim worth at least its capturer
// needs no look at the square.
template <int Us> inline bool CaptureHolds(const Position& p, const PieceSets& sets, Move m)
{
    const int victim = CapturedKind(p, m);
    if (victim >= 0 && !IsPromotion(m)
        && SEE_VALUE[victim] >= SEE_VALUE[p.pieceKind[p.board[MoveFrom(m)]]])
        return true;
    return SeeAtLeast(p, sets, m, Us, 0);
}

// Scores every move of a full-width node for the picker.
template <int Us>
void ScoreMoves(const Worker& w, const Position& p, int ply, const Move* list, int n, Move ttMove,
    int* scores, uint8_t* checks)
{
    const StackEntry& ss = w.stack[ply];
    const Move counter
        = ply >= 1 && w.stack[ply - 1].move != 0 ? w.counterMoves[w.stack[ply - 1].pieceSquare] : 0;
    const CheckSquares checkSquares = MakeCheckSquares<Us>(p, w.sets[ply]);
    for (int i = 0; i < n; ++i) {
        const Move m = list[i];
        checks[i] = GivesCheck<Us>(p, checkSquares, m) ? 1 : 0;
        assert(checks[i] == (GivesCheck<Us>(p, m) ? 1 : 0));
        if (m == ttMove)
            scores[i] = SCORE_TT_MOVE;
        else if (IsPromotion(m) && MoveKind(m) != MOVE_PROMOTE_QUEEN)
            scores[i] = SCORE_UNDERPROMOTION;
        else if (IsTactical(p, m))
            scores[i]
                = (CaptureHolds<Us>(p, w.sets[ply], m) ? SCORE_GOOD_CAPTURE : SCORE_BAD_CAPTURE)
                + MvvLva(p, m) + CaptureScore(w, p, Us, m);
        else if (m == ss.killers[0])
            scores[i] = SCORE_KILLER + 2;
        else if (m == ss.killers[1])
            scores[i] = SCORE_KILLER + 1;
        else if (m == counter)
            scores[i] = SCORE_KILLER;
        else
            scores[i] = QuietScore(w, p, Us, ply, m) + (checks[i] != 0 ? QUIET_CHECK_BONUS : 0);
    }
}

// The first place from i on that holds the greatest score: the greatest found first (a loop
// without branches), then its place.
inline int BestPlace(const int* scores, int i, int n)
{
    int top = scores[i];
    for (int j = i + 1; j < n; ++j)
        top = std::max(top, scores[j]);
    int best = i;
    while (scores[best] != top)
        ++best;
    return best;
}

// Takes the move of greatest score into place i.
inline Move PickMove(Move* list, int* scores, int i, int n)
{
    const int best = BestPlace(scores, i, n);
    std::swap(list[i], list[best]);
    std::swap(scores[i], scores[best]);
    return list[i];
}

// The same with the check flags of the moves kept beside them.
inline Move PickMove(Move* list, int* scores, uint8_t* checks, int i, int n)
{
    const int best = BestPlace(scores, i, n);
    std::swap(list[i], list[best]);
    std::swap(scores[i], scores[best]);
    std::swap(checks[i], checks[best]);
    return list[i];
}

} // namespace modern
