#pragma once
// The UCI mode: when the first command is "uci" the engine speaks UCI for the rest of the
// process. The game, the search thread's flags, the search and the output are the engine's
// own; only the commands and the replies differ. The game is set up afresh by every
// "position" command (all or nothing); a search never plays its move into the game, it
// answers "bestmove" with a legal move of that position, or "bestmove 0000" when there is none.
// "go infinite" and "go ponder" hold their answer until "stop" (or "ponderhit", which turns
// the ponder search into a search on the engine's own clock).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "board/types.h"
#include "engine/gamesetup.h"

// Input lines in UCI mode keep this many characters: a "position" line of a long game.
constexpr size_t UCI_LINE_BOUND = size_t { 1 } << 16;

// Is this first input line the start of a UCI session?
[[nodiscard]] bool IsUciStart(const std::string& line);

// What a "go" line asks for; times in milliseconds, -1 when not given.
struct UciGoRequest {
    int64_t time[2] = { -1, -1 }; // wtime, btime
    int64_t increment[2] = { 0, 0 }; // winc, binc
    int64_t movesToGo = 0;
    int64_t moveTime = -1;
    int64_t depth = 0;
    int64_t nodes = 0; // 0: none
    int64_t mate = 0; // moves, 0: none
    // A depth, nodes or mate of 0 or less was given: a limit reached at once, so the search
    // goes one ply.
    bool onePly = false;
    std::vector<Move> searchMoves; // the root moves to search; empty: every move
    bool infinite = false;
    bool ponder = false;
};

class Game;

// The state of one UCI session, as a session starts with it. The running search reads it (its
// thinking lines count the time from searchStartTick), so a session outlives its searches.
struct UciSession {
    // The game the session sets up and searches: its owner's, set before the first command.
    Game* game = nullptr;
    // The last position set up, replayed when a later "position" line is refused half-way.
    std::string acceptedFen = START_FEN;
    std::vector<std::string> acceptedMoves;
    // The last "position" line was refused: the front end's board is not the engine's, so "go"
    // answers "bestmove 0000" until a position is accepted.
    bool positionRefused = false;
    // The game ply of the position set up (0: the start, White to move), from the FEN's move
    // number and side and the moves after it.
    int rootPly = 0;
    // The most clock seen in this game: the base of the time control, as far as UCI tells it.
    int64_t gameBaseMs = 0;
    bool pondering = false;
    UciGoRequest ponderRequest;
    // The root moves the running search keeps to (zero-terminated; empty: every move).
    std::vector<Move> searchMoves;
    // The running search's start, written before it starts: its clock and time run from it.
    uint32_t searchStartTick = 0;
};

// Answers the "uci" already read, then reads and handles UCI commands until "quit", the end of
// input or a termination request; no search runs when it returns.
void UciLoop(UciSession& session);

// Handles one UCI command line; false when it ends the session ("quit").
[[nodiscard]] bool HandleUciCommand(UciSession& session, const std::string& line);
