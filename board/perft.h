#pragma once
// Leaf counts of the legal-move tree through the game generator, each move played the way the
// game plays it (the generator of the replying side, on a copy).

#include <cstdint>

#include "board/position.h"
#include "board/types.h"

// position and list as a generator call for side to move left them; depth >= 1.
uint64_t Perft(const Position& position, const Move* list, int side, int depth);

struct DivideEntry {
    Move move;
    uint64_t count;
};

// Count per legal root move, in list order; returns the number of entries written (<= MAX_MOVES).
int Divide(const Position& position, const Move* list, int side, int depth, DivideEntry* out);
