#pragma once
// The developer tool's searches: one position to a depth or for some seconds, and the search
// bench whose total node count is the search's signature.

#include <cstdint>

// search [--tb PATH] FEN DEPTH | search [--tb PATH] --seconds S FEN: the thinking lines, then
// "bestmove MOVE score SCORE nodes N"; with --tb the search uses the tablebases of PATH. 2 for a
// usage or input error.
int RunSearchCommand(int argc, char** argv);
// Searches a fixed set of positions to fixed depths, each from cleared tables, and prints the
// nodes per second of each and of all while benchDetail is set; returns the total node count (the
// search's signature). -1 when the tables cannot be allocated.
int64_t BenchThink();
// The same for the modern search, on its own positions and depths.
int64_t BenchModern();
// The same with the network in use as the modern search's evaluation.
int64_t BenchModernNetwork();
// The modern search's positions, THREADS_BENCH_EXTRA_DEPTH plies deeper, on 1, 2, 4 and 8
// threads: for each count the time to the depths (the median of runs), the nodes and the nodes
// per second, with their gains over one thread, and while benchDetail is set a line per
// position. Returns the nodes on one thread (the same on every run), or -1 on failure.
constexpr int THREADS_BENCH_EXTRA_DEPTH = 2;
int64_t BenchThreads(int runs);
