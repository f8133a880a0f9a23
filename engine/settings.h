#pragma once
// The engine's settings: the values the front ends, the configuration and the switches set
// (engine/settingtable.h has how each is read and offered), and the readers of their words. The
// flags the search thread and the book read are 32-bit ints changed with interlocked exchanges.

#include <cstdint>
#include <string>

#include "search/root.h"

// ---- The values ----

// 1: the engine may play from its own book (the book reads it before each probe).
extern int32_t ownBookEnabled;
// 1: three hopeless scores in a row make the engine resign.
extern int32_t resignEnabled;
// Which search thinks: SEARCH_CLASSIC (the default) or SEARCH_MODERN (search/root.h).
extern int32_t searchKind;
// 1 when the extended xboard mode is on: off unless a configuration line "EXTENDED=1" or the
// switch -x turns it on (frontend/xboardext.h has what it does).
extern int32_t extendedMode;
// Exponent of the transposition table size; 0 asks for the default size.
extern int hashBits;
// Tablebase folders, separated by "," or ";", as the tablebase kit reads them.
extern std::string tablebasePath;
// The book and the game log, as named by the switches -b and -l or the configuration; at start
// the book becomes the one found (current folder, then the program's, then the data folder).
extern std::string bookPath;
extern std::string logPath;
// Set once the tablebase kit has been started (whatever its outcome).
extern int tablebasesReady;

// ---- Value readers ----

// Reads an on/off value: 1, 0, true, false, on, off in any case; -1 for anything else.
[[nodiscard]] int ReadSwitchValue(const std::string& text);
// Reads a search name, CLASSIC or MODERN in any case: its SEARCH_ value, or -1.
[[nodiscard]] int ReadSearchKind(const char* text);
// The name of a SEARCH_ value, as the options show it.
[[nodiscard]] const char* SearchKindName(int kind);
