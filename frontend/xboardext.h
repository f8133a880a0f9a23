#pragma once
// The extended xboard mode (extendedMode in engine/settings.h turns it on). It adds the commands
// today's front ends and match runners rely on (ping, setboard, sd, st, memory, egtpath, option,
// analyze with "." and exit) and announces them in the feature reply; every other command is
// handled by the command loop as without it. Analysis mode searches the game position without a
// clock and plays nothing; moves, undo and set-ups made during it restart the analysis on the new
// position.

#include <cstdint>
#include <string>
#include <vector>

#include "board/types.h"

#include "engine/settings.h"

class Game;

// The extended mode's state in one session of the command loop, as the session starts.
struct ExtendedSession {
    bool analysing = false;
    uint32_t analysisStart = 0; // tick of the analysis's start
    int depthPerMove = 0; // sd: 0 none
    int secondsPerMove = 0; // st: 0 none
    // exclude and include: while restricted, analysis keeps to the moves of analysed
    // (zero-terminated) in the position whose legal moves were legalAtRestriction.
    bool restricted = false;
    std::vector<Move> analysed;
    std::vector<Move> legalAtRestriction;
};

// Handles a line the extended mode owns, in the session's game; false when the command loop is
// to handle it. typed is the line as it came, upper its upper-cased copy.
[[nodiscard]] bool HandleExtendedCommand(
    Game& game, ExtendedSession& session, const std::string& typed, const std::string& upper);
// After the command loop handled a line: an analysis that the line stopped resumes on the
// game as it now stands.
void AfterCommand(Game& game, ExtendedSession& session);
// The depth (sd) and seconds (st) set for each move, 0 for none (left as they are outside the
// extended mode). True when either is set: the move is then searched, not taken from the book
// (a front end that asks for a depth or a time per move wants the search's answer).
[[nodiscard]] bool PerMoveLimits(const ExtendedSession& session, int& depth, int& seconds);

// Is analysis mode on? (main thread)
[[nodiscard]] bool Analysing(const ExtendedSession& session);
