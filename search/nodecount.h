#pragma once
// The search's node counter: moves played by the search since the root search began (the null
// move is not counted). Only the thread that runs the search writes it; the thinking line reads
// it there.

#include <cstdint>

inline uint64_t nodeCount = 0;
