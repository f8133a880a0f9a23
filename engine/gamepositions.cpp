#include "engine/gamepositions.h"

// Emptied by the game's start (Engine::NewGame) before any position is entered.
RepetitionEntry gameRepetitionTable[REPETITION_ENTRIES];
