#pragma once
// A check of a board record's placement against itself: the board and the slots agree, the kings
// stand in their slots, every kind fits its slot and rank, and each available castling right has
// its king and rook at home. For debug builds and tests.

#include "board/position.h"

// The part of the check that needs no totals: nullptr when board and slots agree, both kings
// stand in their slots, every kind is valid with pawns in pawn slots off ranks 1 and 8, and each
// available castling right has its king and rook at home; else "pieceSquare", "board",
// "pieceKind", "castleShort" or "castleLong".
[[nodiscard]] const char* FirstPlacementFault(const Position& p);
