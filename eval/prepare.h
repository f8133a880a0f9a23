#pragma once
// The per-search preparation of the evaluation: the game phase, the phase-dependent piece
// values, and the piece-square table of this search, shaped by the root position (the enemy
// king's root square, open files, early queen and king walks, the seventh rank). The globals
// below are written once per search by PrepareEvaluation and read-only until the next call.

#include <cstdint>

#include "board/position.h"

constexpr int PHASE_MIDDLEGAME = 1;
constexpr int PHASE_LATE_MIDDLEGAME = 2;
constexpr int PHASE_ENDGAME = 3;
constexpr int PHASE_PAWN_ENDGAME = 4;

extern int rootKingSquare[2];
extern int rootPieceCount[2];
extern int rootPawnCount[2];
extern int fileBonus[8];
// By side, kind (KING..BLACK_PAWN) and square. White uses rows KING..WHITE_PAWN, Black rows
// KING..KNIGHT and BLACK_PAWN.
extern int32_t pieceSquareTable[2][7][64];

// Stores and returns the game phase (0..5); a position whose phase has left 0 never returns.
int ComputePhase(Position& position);

// Completes the root's running totals and builds this search's piece-square table.
void PrepareEvaluation(Position& position);
