#pragma once
// The protocol lines that report how a move went: a refusal, a game's end, a resignation.
// Everything the engine prints leaves through SendOutput (platform/output.h).

#include <string>

#include "platform/output.h"

class Game;

// ReportMoveResult's code for the engine's resignation, beside PlayMove's codes.
constexpr int REPORT_RESIGN = 10;

// Writes the protocol line for a PlayMove code or REPORT_RESIGN in game; text is the move as
// typed or played. Flushes standard output in every case.
void ReportMoveResult(const Game& game, int code, const char* text);

// Writes "tolvane: TEXT" as one line to standard error: a warning about a setting or a file
// that the engine goes on without, apart from the protocol.
void Warn(const std::string& text);

// Tells the front end what the engine does instead of what it was asked (threads or a table
// cut short for want of memory, a path refused), in one line of the running mode: through the
// notifier the front end set (UCI: an "info string" line; the extended mode: TellUser), else
// as a warning on standard error (Warn), since the plain mode has no line for it.
void Notify(const std::string& text);
// The notifier of the running front end; nullptr for standard error.
void SetNotifier(void (*notifier)(const std::string& text));
// "telluser TEXT": the xboard protocol's line for the user.
void TellUser(const std::string& text);
