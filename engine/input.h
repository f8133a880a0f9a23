#pragma once
// Standard input of the engine and the signals that end it: lines are read through one buffer
// shared by the command loop and the set-up dialogue. SIGTERM only marks the request to end
// (and wakes a waiting read); the loop does the ending. SIGINT and SIGPIPE are ignored.

#include <cstddef>
#include <string>

// Input lines keep at most this many characters; the rest of a longer line is dropped.
constexpr size_t INPUT_LINE_BOUND = 1024;

enum class InputResult { Line, End };

// Reads the next line of standard input without its line end, keeping at most bound
// characters of it and none from a NUL byte on. End at the end of input or once termination
// has been requested.
InputResult ReadInputLine(std::string& line, size_t bound);

// Forgets the bytes read ahead and an end of input already met, for a driver that has put
// another file on standard input (the in-process fuzzing of the command loop).
void RestartInput();

// Ignores SIGINT and SIGPIPE; SIGTERM requests termination.
void InstallSignalHandlers();
