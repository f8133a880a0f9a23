#pragma once
// The game log: a text file named after the program as invoked plus ".log", emptied at each
// start, with one line per move played while the program runs (user moves by the command loop,
// engine moves with their score and variation by the search thread) and a line of dashes per
// new game. A log that cannot be opened is no error: the engine then runs without one. The log
// is not flushed line by line; closing it writes everything out.

#include <string>

#include "board/types.h"
#include "search/request.h"

class Game;

// The variation as last written to the log; zero at start and not cleared by a new game.
extern Move loggedPv[VARIATION_WORDS];

// Opens (creates or empties) programName + ".log". Returns whether a log is open.
bool OpenGameLog(const char* programName);
// Opens (creates or empties) the log of that name. Returns whether a log is open.
bool OpenGameLogFile(const std::string& name);

// Closes the log, if open; calling it again does nothing.
void CloseGameLog();

// Writes the line of a move about to be played in game's position: number and side marker,
// the move in SAN (empty when the move is not among the legal moves) and braces, which for the
// engine's move hold the score and variation of the search that found it (PvLogText).
void LogMove(const Game& game, Move move);
void LogEngineMove(const Game& game, const SearchResult& result);

// Writes the line that separates games.
void LogNewGame();

// The text between the braces of an engine move: empty when its variation pv (zero-terminated,
// VARIATION_WORDS words) equals the one last logged, else the score text of score and each move
// of the variation in coordinate notation followed by a blank.
std::string PvLogText(int score, const Move* pv);
