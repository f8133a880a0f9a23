#pragma once
// The protocol lines that report how a move went: a refusal, a game's end, a resignation.
// Everything the engine prints leaves through SendOutput (platform/output.h).

#include <string>

#include "platform/output.h"

// ReportMoveResult's code for the engine's resignation, beside PlayMove's codes.
constexpr int REPORT_RESIGN = 10;

// Writes the protocol line for a PlayMove code or REPORT_RESIGN; text is the move as typed or
// played. Flushes standard output in every case.
void ReportMoveResult(int code, const char* text);

// Writes "tolvane: TEXT" as one line to standard error: a warning about a setting or a file
// that the engine goes on without, apart from the protocol.
void Warn(const std::string& text);
