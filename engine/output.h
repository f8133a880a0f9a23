#pragma once
// The engine's only way to standard output. Every protocol line (replies, moves, results,
// thinking lines, the banner) is handed over whole and leaves in one write, so lines of the
// command loop and of the search thread never mix. A line sent without a flush waits in a
// buffer and leaves together with the next flushed line.

#include <string>
#include <string_view>

enum class Flush { Now, Later };

// Writes text (one or more whole lines) to standard output; with Flush::Later it is held back
// until the next call with Flush::Now. Safe to call from any thread.
void SendOutput(std::string_view text, Flush flush = Flush::Now);

// ReportMoveResult's code for the engine's resignation, beside PlayMove's codes.
constexpr int REPORT_RESIGN = 10;

// Writes the protocol line for a PlayMove code or REPORT_RESIGN; text is the move as typed or
// played. Flushes standard output in every case.
void ReportMoveResult(int code, const char* text);

// Writes "tolvane: TEXT" as one line to standard error: a warning about a setting or a file
// that the engine goes on without, apart from the protocol.
void Warn(const std::string& text);
