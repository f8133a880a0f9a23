#pragma once
// The settings a front end may change while the engine runs, shared by the extended xboard
// mode and the UCI mode: the hash size in megabytes and the tablebase path (the on/off play
// settings are in engine/playoptions.h). The hash tables hold 2^n transposition entries and an
// eighth as many pawn entries, so a size in megabytes is met by the largest n whose tables fit.

#include <cstdint>
#include <string>

#include "search/tt.h"

// The exponent for tables within megabytes (never below the smallest size the engine asks for).
[[nodiscard]] int HashBitsForMegabytes(int64_t megabytes);
// The smallest and the largest size of the tables, in whole megabytes as HashMegabytes gives
// them: the range the front ends are offered.
[[nodiscard]] int HashMinMegabytes();
[[nodiscard]] int HashMaxMegabytes();
// For a size asked outside that range, the words that say so and what is taken instead
// ("Hash 5000 is above 98 MB, the largest table; using 98 MB"); empty for a size within it.
[[nodiscard]] std::string HashRangeNote(int64_t megabytes);
// The size of the tables now, rounded up to whole megabytes.
[[nodiscard]] int HashMegabytes();
// Sizes the tables within megabytes, keeping the game's repetition record; a size that is
// already in place is kept with its contents. No search may run. false when no memory could be
// had (the tables of the old size are then back in place, when even they can be had).
[[nodiscard]] bool ResizeHashTables(int64_t megabytes);

// The tablebase folders: sets them and starts the tablebase kit on them. No search may run.
void SetTablebasePath(const std::string& path);

// Reads an on/off value: 1, 0, true, false, on, off in any case; -1 for anything else.
[[nodiscard]] int ReadSwitchValue(const std::string& text);
