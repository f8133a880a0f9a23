#pragma once
// From-scratch recomputation of the fields the search's move making keeps by increments (counts,
// material, piece-square sum, pawn-file masks, both hash keys) and a check of a record against
// it, together with board-slot agreement, king slots, pawn placement and castling statuses.
// The check is for debug builds and tests: it costs a full pass over the record.

#include "board/placementcheck.h"
#include "board/position.h"

// Writes pieceCount, pawnCount, material (from pieceValue), pstSum (from pieceSquareTable),
// pawnFiles, hashKey and pawnHashKey as the pieces present give them.
void ComputeSearchTotals(Position& p);

// nullptr when the record is consistent, else the name of the first field found to differ
// ("board", "pieceSquare", "pieceKind", "castleShort", "castleLong", "pieceCount", "pawnCount",
// "material", "pstSum", "pawnFiles", "hashKey", "pawnHashKey"); pstSum only with withPst (a
// record whose moves were played without it keeps its root's sum).
[[nodiscard]] const char* FirstStaleField(const Position& p, bool withPst = true);
