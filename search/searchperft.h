#pragma once
// Leaf counts of the legal-move tree walked the way the search walks it: the search's own
// generator, MakeSearchMove on a copy of the parent, then the child's legality test. No bulk
// counting at the last ply: every leaf is played and tested. Its counts must equal the game
// generator's perft.

#include <cstdint>

#include "board/position.h"
#include "board/types.h"

constexpr int SEARCH_PERFT_MAX_DEPTH = 32;

struct SearchPerftFault {
    const char* field = nullptr; // first stale field (FirstStaleField), nullptr when none
    int length = 0; // moves from the root to the faulty position
    Move path[SEARCH_PERFT_MAX_DEPTH] = {};
};

// root: a complete record (PrepareSearchRoot), side to move `side`; depth 0 counts 1. In debug
// builds every played move is followed by the consistency check (in MakeSearchMove), and a
// fault aborts.
uint64_t SearchPerft(const Position& root, int side, int depth);

// The same walk with the consistency check after every move in any build; stops at the first
// fault and describes it in fault.
uint64_t SearchPerftChecked(const Position& root, int side, int depth, SearchPerftFault& fault);

struct SearchDivideEntry {
    Move move;
    uint64_t count;
};

// Count per legal root move in generation order; returns the number of entries (< MAX_MOVES).
int SearchDivide(const Position& root, int side, int depth, SearchDivideEntry* out);
