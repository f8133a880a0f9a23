#pragma once
// The UCI mode: when the first command is "uci" the engine speaks UCI for the rest of the
// process. The game, the search thread's flags, the search and the output are the engine's
// own; only the commands and the replies differ. The game is set up afresh by every
// "position" command (all or nothing); a search never plays its move into the game, it
// answers "bestmove" with a legal move of that position, or "bestmove 0000" when there is none.
// "go infinite" and "go ponder" hold their answer until "stop" (or "ponderhit", which turns
// the ponder search into a search on the engine's own clock).

#include <cstddef>
#include <string>

// Input lines in UCI mode keep this many characters: a "position" line of a long game.
constexpr size_t UCI_LINE_BOUND = size_t { 1 } << 16;

// Is this first input line the start of a UCI session?
[[nodiscard]] bool IsUciStart(const std::string& line);

// Answers the "uci" already read, then reads and handles UCI commands until "quit", the end of
// input or a termination request.
void UciLoop();

// Handles one UCI command line; false when it ends the session ("quit").
[[nodiscard]] bool HandleUciCommand(const std::string& line);
