#pragma once
// The eval subcommand and the evaluation benches.

#include <cstdint>

#include "board/position.h"

// eval FEN: prepares the evaluation with that position as the root and prints the phase and
// every term; the last line is the evaluation for the side to move.
int RunEvalCommand(const char* fen);

// Evaluates the children of a fixed set of positions (each child 2000 times per repetition,
// pawn hash on) with evaluate and prints "N evaluations per second" while benchDetail is set.
// Returns the evaluations made, or -1 when the hash tables could not be allocated.
using EvaluationFunction = int (*)(int side, Position& position);
int64_t BenchEvaluations(int repetitions, EvaluationFunction evaluate);

// The same bench for the modern evaluation.
int64_t BenchModernEvaluations();
// The network's bench on the same children: evaluations a second from a full refresh of the
// accumulator and from an incremental update from the root's, printed while benchDetail is
// set. Returns the evaluations of both (the same on every run), or -1 on failure.
int64_t BenchNetworkEvaluations();
