#include "eval/prepare.h"

int rootKingSquare[2];
int rootPieceCount[2];
int rootPawnCount[2];
int fileBonus[8];
int32_t pieceSquareTable[2][7][64];

int ComputePhase(Position& position)
{
    return position.phase;
}

void PrepareEvaluation(Position& position)
{
    ComputePhase(position);
}
