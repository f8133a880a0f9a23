#pragma once
// The command loop: start-up, then one line of standard input at a time, upper-cased and
// matched against a keyword table in a fixed order; a line that matches no keyword is tried
// as a move. Input ends the loop as QUIT does: the QUIT command, the end of standard input or
// SIGTERM (which only marks the request; the loop does the ending). SIGINT is ignored.

#include <cstddef>
#include <string>

// 1 after FORCE: a user move is played and answered, but no search follows.
extern int forceMode;
// The side the engine last started a search for (0 White, 1 Black).
extern int engineSide;

// Book learning from a game result (2 the engine's side won, 1 a draw, 0 it lost) and the
// engine's side; null while the book is not linked in.
extern void (*learnFromResultHook)(int code, int side);

// Input lines keep at most this many characters; the rest of a longer line is dropped.
constexpr size_t INPUT_LINE_BOUND = 1024;
// Opponent names are looked at up to this many characters.
constexpr size_t OPPONENT_NAME_BOUND = 255;

// ReportMoveResult's code for the engine's resignation, beside PlayMove's codes.
constexpr int REPORT_RESIGN = 10;

enum class InputResult { Line, End };

// Reads the next line of standard input without its line end, keeping at most bound
// characters of it and none from a NUL byte on. End at the end of input or once termination
// has been requested.
InputResult ReadInputLine(std::string& line, size_t bound);

// Ignores SIGINT and SIGPIPE; SIGTERM requests termination.
void InstallSignalHandlers();

// The whole process after entry: start-up and the command loop. Returns the exit status.
int RunEngine(int argc, char** argv);

// Handles one input line as the command loop does; false when it ends the session (QUIT).
[[nodiscard]] bool HandleCommand(const std::string& typed);

// Writes the protocol line for a PlayMove code or REPORT_RESIGN; text is the move as typed or
// played. Flushes standard output in every case.
void ReportMoveResult(int code, const char* text);

// Writes the game board, rank 8 first, in French letters: lower case White, upper case Black.
// The lines leave with the next flushed output.
void PrintBoard();

// The learning code of a RESULT line's text after its first blank, for the engine's side.
[[nodiscard]] int ResultCode(const char* result, int side);

// NAME: raises drawScore when the opponent's name (the text after "NAME") is one of the
// programs a draw is worth playing for against.
void CheckOpponentName(const char* text);
