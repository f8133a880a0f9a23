#pragma once
// The command loop: one line of standard input at a time, upper-cased and matched against a
// keyword table in a fixed order; a line that matches no keyword is tried as a move. Input
// ends the loop as QUIT does: the QUIT command, the end of standard input or SIGTERM.

#include <cstddef>
#include <string>

#include "frontend/xboardext.h"

class Game;

// The state of one session of the command loop, as a session starts.
struct XboardSession {
    // The game the session plays: its owner's (main's for the program's session), set before
    // the first command.
    Game* game = nullptr;
    // 1 after FORCE: a user move is played and answered, but no search follows.
    int forceMode = 0;
    // The side the engine last started a search for (0 White, 1 Black).
    int engineSide = 1;
    // RESULT teaches the book the game's result (the program's session does; a test's need not).
    bool learnFromResults = false;
    ExtendedSession extended;
};

// The session of the program's command loop.
extern XboardSession xboardSession;

// Opponent names are looked at up to this many characters.
constexpr size_t OPPONENT_NAME_BOUND = 255;

// Reads and handles input lines until QUIT, the end of input or a termination request.
void CommandLoop();

// Handles one input line as the command loop does; false when it ends the session (QUIT).
[[nodiscard]] bool HandleCommand(XboardSession& session, const std::string& typed);
// The same in the program's session.
[[nodiscard]] bool HandleCommand(const std::string& typed);

// Writes game's board, rank 8 first, in French letters: lower case White, upper case Black.
// The lines leave with the next flushed output.
void PrintBoard(const Game& game);

// The learning code of a RESULT line's text after its first blank, for the engine's side: 2
// won, 1 drawn, 0 lost, or RESULT_UNKNOWN (engine/gamebook.h) for "*" and any text that is no
// result.
[[nodiscard]] int ResultCode(const char* result, int side);

// NAME: raises game's drawScore when the opponent's name (the text after "NAME") is one of the
// programs a draw is worth playing for against.
void CheckOpponentName(Game& game, const char* text);
