#pragma once
// A copy of the set-up fields of the game, so that a game can be set up again.

#include <cstdint>

#include "engine/game.h"

// The game fields that placing pieces writes, kept so that a game can be set up again.
struct SetupSnapshot {
    int32_t pieceSquare[32];
    int32_t board[64];
    int32_t pieceKind[32];
    int32_t pieceValue[32];
    int32_t castleShort[2];
    int32_t castleLong[2];
    int sideToMove;
};

void SaveSetup(const Game& game, SetupSnapshot& snapshot);
void RestoreSetup(Game& game, const SetupSnapshot& snapshot);
