#pragma once
// Subcommands of the developer tool. Each takes the words after its name on the command line
// and returns the process exit code.

#include <cstdint>

// eval FEN: prepares the evaluation with that position as the root and prints the phase and
// every term; the last line is the evaluation for the side to move.
int RunEvalCommand(int argc, char** argv);

// Evaluates the children of a fixed set of positions (each child 2000 times per repetition,
// pawn hash on), prints "N evaluations per second" and returns N.
double BenchEvaluations(int repetitions);

// Search-style perft: the search's generator, its move making on a copy and the child's
// legality test, as the tree search walks.
// perft --search FEN DEPTH: prints the leaf count alone as the last line; 0 on success, 1 for a
// refused FEN or a depth outside 0..32.
int RunSearchPerftCommand(const char* fen, int depth);

// Times that perft (single thread, every leaf played) on the start position to depth 6 and on
// Kiwipete to depth 5, `repetitions` rounds, and prints each position's median in nodes per
// second. Returns the leaves of one round.
uint64_t BenchSearchPerft(int repetitions);
