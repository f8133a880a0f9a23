#pragma once
// The game's repetition record: the positions of the game since its last irreversible move
// (board/repetition.h), entered as moves are played, emptied by a new game or a set-up
// position, and handed to every search of the game as its start.

#include "board/repetition.h"

extern RepetitionEntry gameRepetitionTable[REPETITION_ENTRIES];
