#pragma once
// The size of the hash tables: at start from an exponent, later from a size in megabytes as the
// front ends ask it. The tables hold 2^n transposition entries and an eighth as many pawn
// entries, so a size in megabytes is met by the largest n whose tables fit.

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

// AllocateHashTables, with one line on standard error when the tables asked for do not fit:
// a warning with the size used instead, or an error when not even the smallest fits.
[[nodiscard]] int SizeHashTables(int bits);
