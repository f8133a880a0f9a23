#pragma once
// The pawn term of the evaluation: doubled, backward and isolated pawns, pawn islands, passed
// pawns with connected groups and the rule of the square, single-pawn endings and the kings'
// nearness to the leading passers. Cached in the pawn hash table (eval/pawnhash.h): an entry
// is reused when check word and piece counts agree and, while a side has two pieces or fewer,
// the king squares too. The early returns of single-pawn endings are never stored.

#include "board/position.h"

// Pawn score from White's point of view; side is the side to move. phase must be current.
[[nodiscard]] int EvaluatePawns(const Position& position, int side);
