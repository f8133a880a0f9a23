#pragma once
// What a move does to the game's state beyond the board: whether it breaks the chain of
// positions that can repeat, and which en-passant square it opens. Both read the position
// before the move.

#include "board/position.h"
#include "board/types.h"

// 1 for a pawn move, a capture, castling, en passant or a promotion; else 0.
[[nodiscard]] int IsIrreversible(Move move, const Position& position);
// The square a double step passes over, when an enemy pawn beside its destination could take
// en passant; else 0.
[[nodiscard]] int EnPassantTarget(Move move, const Position& position);
