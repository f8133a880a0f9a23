#pragma once
// The one attack that a move can uncover: out of check, a piece other than the king that leaves
// a line through its own king's square can expose the king only along that line.

#include <cstdlib>

#include "board/position.h"
#include "board/tables.h"
#include "board/types.h"

// Is the king on square king attacked along the line through from once a piece of its side
// has moved from from to to? The board is read as if from were empty and to held that piece,
// whether or not the move has been played on it yet. enemy is the attacker's occupant code.
[[nodiscard]] inline bool LineOpenedToKing(const Position& p, int king, int from, int to, int enemy)
{
    const int step = lineStep[king][from];
    if (step == 0)
        return false;
    const int line = stepClass[std::abs(step)];
    if (line == STEP_KNIGHT)
        return false;
    for (int t = king + step;; t += step) {
        if (t == to)
            return false;
        const int slot = t == from ? EMPTY : p.board[t];
        if (slot != EMPTY) {
            if (Occupant(slot) != enemy)
                return false;
            const int kind = p.pieceKind[slot];
            return kind == QUEEN || kind == (line == STEP_STRAIGHT ? ROOK : BISHOP);
        }
        const int next = t + step;
        if (next < 0 || next > 63 || lineStep[king][next] != step)
            return false;
    }
}
