#pragma once
// The consistency check of the game object.

#include "engine/game.h"

// nullptr when the game is consistent, else what is wrong: "sideToMove", "gamePly" (outside
// the record), "position" (game fields and working position disagree) or the first placement
// fault of the working position (FirstPlacementFault). Debug builds check it after every
// PlayMove and TakeBack.
[[nodiscard]] const char* FirstGameFault(const Game& game);
