#pragma once
// The history tables of a modern search thread (its Worker: the history of quiet moves by side
// and from-to, the capture history by capturer, square and victim, the counter moves and the
// continuation history by the piece and square of the moves one and two plies back): what the
// move picker reads of them, and what a cut-off teaches them.

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "board/position.h"
#include "board/types.h"
#include "search/modern/constants.h"
#include "search/modern/movekind.h"
#include "search/modern/worker.h"

namespace modern {

inline void HistoryUpdate(int16_t& entry, int bonus)
{
    entry += static_cast<int16_t>(bonus - entry * std::abs(bonus) / HISTORY_MAX);
}

inline int HistoryBonus(int depth)
{
    return std::min(HISTORY_BONUS_PER_DEPTH * depth - HISTORY_BONUS_OFFSET, HISTORY_BONUS_MAX);
}

inline int PieceIndex(int side, int kind)
{
    return side * 7 + kind;
}

inline int PieceSquareOf(const Position& p, int side, Move m)
{
    return PieceIndex(side, p.pieceKind[p.board[MoveFrom(m)]]) * 64 + MoveTo(m);
}

// The continuation tables of the moves one and two plies before ply (null when there is none).
inline const int16_t* ContinuationAt(const Worker& w, int ply, int back)
{
    if (ply < back)
        return nullptr;
    const StackEntry& e = w.stack[ply - back];
    return e.move == 0 ? nullptr : w.continuation[e.pieceSquare];
}

inline int16_t* ContinuationAt(Worker& w, int ply, int back)
{
    if (ply < back)
        return nullptr;
    const StackEntry& e = w.stack[ply - back];
    return e.move == 0 ? nullptr : w.continuation[e.pieceSquare];
}

// The capture history entry of the capture (or queen promotion) m.
inline int16_t& CaptureHistory(Worker& w, const Position& p, int us, Move m)
{
    const int victim = CapturedKind(p, m);
    return w.captureHistory[PieceSquareOf(p, us, m)][victim < 0 ? 0 : victim];
}
inline int CaptureScore(const Worker& w, const Position& p, int us, Move m)
{
    const int victim = CapturedKind(p, m);
    return w.captureHistory[PieceSquareOf(p, us, m)][victim < 0 ? 0 : victim]
        / CAPTURE_HISTORY_DIVISOR;
}

inline int QuietScore(const Worker& w, const Position& p, int us, int ply, Move m)
{
    const int ps = PieceSquareOf(p, us, m);
    int score = w.history[us][m & MOVE_SQUARES_MASK];
    if (const int16_t* c1 = ContinuationAt(w, ply, 1))
        score += c1[ps];
    if (const int16_t* c2 = ContinuationAt(w, ply, 2))
        score += c2[ps];
    return score;
}

// A node of Us at ply and depth failed high on bestMove after trying the captures and the quiet
// moves listed: the capture history rewards a tactical best move and punishes the other
// captures; a quiet best move becomes a killer and the counter move of the move before, and the
// history and continuation history reward it and punish the other quiet moves.
template <int Us>
inline void LearnFromCutOff(Worker& w, const Position& p, int ply, int depth, Move bestMove,
    const Move* captures, int captureCount, const Move* quiets, int quietCount)
{
    const int bonus = HistoryBonus(depth);
    const bool tacticalBest = IsTactical(p, bestMove);
    if (tacticalBest)
        HistoryUpdate(CaptureHistory(w, p, Us, bestMove), bonus);
    for (int i = 0; i < captureCount; ++i)
        if (captures[i] != bestMove)
            HistoryUpdate(CaptureHistory(w, p, Us, captures[i]), -bonus);
    if (tacticalBest || IsPromotion(bestMove))
        return;
    StackEntry& ss = w.stack[ply];
    if (ss.killers[0] != bestMove) {
        ss.killers[1] = ss.killers[0];
        ss.killers[0] = bestMove;
    }
    if (ply >= 1 && w.stack[ply - 1].move != 0)
        w.counterMoves[w.stack[ply - 1].pieceSquare] = bestMove;
    int16_t* c1 = ContinuationAt(w, ply, 1);
    int16_t* c2 = ContinuationAt(w, ply, 2);
    auto reward = [&](Move m, int b) {
        HistoryUpdate(w.history[Us][m & MOVE_SQUARES_MASK], b);
        const int ps = PieceSquareOf(p, Us, m);
        if (c1 != nullptr)
            HistoryUpdate(c1[ps], b);
        if (c2 != nullptr)
            HistoryUpdate(c2[ps], b);
    };
    reward(bestMove, bonus);
    for (int i = 0; i < quietCount; ++i)
        if (quiets[i] != bestMove)
            reward(quiets[i], -bonus);
}

} // namespace modern
