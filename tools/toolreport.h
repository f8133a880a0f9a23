#pragma once
// The developer tool's one form of errors and its readers of arguments that report through it:
// a subcommand returns the process exit code, 0 or TOOL_ERROR for a usage or input error, after
// a single line "tolvane-tool: COMMAND: WHAT" on standard error. And the bench parts' switch for
// their lines per position.

#include <string>

// Exit status of every usage or input error.
constexpr int TOOL_ERROR = 2;

// The deepest perft, divide or search iteration a command line may ask for.
constexpr int TOOL_MAX_DEPTH = 20;

// Writes "tolvane-tool: COMMAND: MESSAGE" to standard error; returns TOOL_ERROR.
int ToolError(const char* command, const std::string& message);

// The refusal of a FEN text, the same in every subcommand, for a nonzero SetupFromFen result:
// "tolvane-tool: COMMAND: FEN 'TEXT': " and the field and character that were refused, or
// "the side not to move is in check".
// Returns TOOL_ERROR.
int RefuseFen(const char* command, const char* fen, int setupResult);

// Why the engine's FEN reader refuses text: the field, and the character where there is one.
std::string FenRefusal(const char* text);

// Reads a whole number from low to high; otherwise says so (naming what it is) and fails.
bool ParseToolNumber(
    const char* command, const char* what, const char* text, int low, int high, int& value);

// Reads a number from low to high (above low when lowOpen); otherwise says so (naming what it
// is) and fails.
bool ParseToolReal(const char* command, const std::string& what, const char* text, double low,
    double high, bool lowOpen, double& value);

// Set while a bench part should print its line per position (the first of its runs).
extern bool benchDetail;
