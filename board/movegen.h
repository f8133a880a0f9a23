#pragma once
// The game generator, used everywhere outside the tree search: it plays the opponent's move
// (if any) on a copy, rejects it when it leaves the mover's king attacked, then lists every move
// of the side now to move in a fixed order, marking those that would leave its own king
// attacked with MOVE_ILLEGAL. Listing order: slots in order (pawn and piece table walks),
// then en passant (derived only from the move just played), then short and long castling.
//
// Results: move | MOVE_ILLEGAL when the move played first was illegal (P and list untouched);
// without a list the move as passed; with a list, P now holds the position after the move and
// the result is STATUS_MATE, STATUS_STALEMATE, STATUS_INSUFFICIENT or the move as passed.

#include <cstdint>

#include "board/position.h"
#include "board/types.h"

// list may be null; it needs MAX_MOVES words of room. move must have its high half clear.
uint32_t GenerateWhite(Move* list, Move blackMove, Position& position);
uint32_t GenerateBlack(Move* list, Move whiteMove, Position& position);

// The same with a list, also giving in legalCount how many of the listed moves are legal (set
// only when the move played first was legal).
uint32_t GenerateWhite(Move* list, Move blackMove, Position& position, int& legalCount);
uint32_t GenerateBlack(Move* list, Move whiteMove, Position& position, int& legalCount);

// Is the side to move checkmated in position? No en passant is listed (it would come from a move
// just played), so ask only of a position that a move other than a pawn's double step reached.
[[nodiscard]] bool IsCheckmated(int side, const Position& position);

// No sequence of legal moves can give mate: K v K, K+minor v K, K+B v K+B on one square colour.
[[nodiscard]] bool IsInsufficientMaterial(const Position& position);

// Generator of the given side to move (White: GenerateWhite).
inline uint32_t GenerateFor(int side, Move* list, Move opponentMove, Position& position)
{
    return side == WHITE ? GenerateWhite(list, opponentMove, position)
                         : GenerateBlack(list, opponentMove, position);
}

// Is the king of side attacked in position?
[[nodiscard]] inline bool KingAttacked(int side, Position& position)
{
    return (GenerateFor(side ^ 1, nullptr, 0, position) & MOVE_ILLEGAL) != 0;
}
