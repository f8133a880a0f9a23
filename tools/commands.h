#pragma once
// Subcommands of the developer tool and the one form of its errors. A subcommand returns the
// process exit code: 0, or TOOL_ERROR for a usage or input error, after a single line
// "tolvane-tool: COMMAND: WHAT" on standard error.

#include <cstdint>
#include <string>

// Exit status of every usage or input error.
constexpr int TOOL_ERROR = 2;

// Writes "tolvane-tool: COMMAND: MESSAGE" to standard error; returns TOOL_ERROR.
int ToolError(const char* command, const std::string& message);

// The refusal of a FEN text, the same in every subcommand, for a nonzero SetupFromFen result:
// "tolvane-tool: COMMAND: FEN 'TEXT': refused" or "...: the side not to move is in check".
// Returns TOOL_ERROR.
int RefuseFen(const char* command, const char* fen, int setupResult);

// eval FEN: prepares the evaluation with that position as the root and prints the phase and
// every term; the last line is the evaluation for the side to move.
int RunEvalCommand(const char* fen);

// Evaluates the children of a fixed set of positions (each child 2000 times per repetition,
// pawn hash on) and prints "N evaluations per second". Returns the evaluations made, or -1
// when the hash tables could not be allocated.
int64_t BenchEvaluations(int repetitions);

// Search-style perft: the search's generator, its move making on a copy and the child's
// legality test, as the tree search walks.
// perft --search FEN DEPTH: prints the leaf count alone as the last line; 0 on success,
// TOOL_ERROR for a refused FEN or a depth outside 0..32.
int RunSearchPerftCommand(const char* fen, int depth);

// Times that perft (single thread, every leaf played) on the start position to depth 6 and on
// Kiwipete to depth 5, `repetitions` rounds, and prints each position's median in nodes per
// second. Returns the leaves of one round.
uint64_t BenchSearchPerft(int repetitions);
