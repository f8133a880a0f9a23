#pragma once
// The program's only way to standard output. Every protocol line (replies, moves, results,
// thinking lines, the banner) is handed over whole and leaves in one write, so lines of the
// command loop and of the search thread never mix. A line sent without a flush waits in a
// buffer and leaves together with the next flushed line.

#include <string_view>

enum class Flush { Now, Later };

// Writes text (one or more whole lines) to standard output; with Flush::Later it is held back
// until the next call with Flush::Now. Safe to call from any thread.
void SendOutput(std::string_view text, Flush flush = Flush::Now);
