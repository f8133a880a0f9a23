#pragma once
// The developer tool's search-style perft and its speed measurement.

#include <cstdint>

// Search-style perft: the search's generator, its move making on a copy and the child's
// legality test, as the tree search walks.
// perft --search FEN DEPTH: prints the leaf count alone as the last line; 0 on success,
// TOOL_ERROR for a refused FEN or a depth outside 0..32.
int RunSearchPerftCommand(const char* fen, int depth);

// Times that perft (single thread, every leaf played) on the start position to depth 6 and on
// Kiwipete to depth 5 and, while benchDetail is set, prints each position's leaves per second.
// Returns the leaves, or -1 when a position is refused.
int64_t BenchSearchPerft();
