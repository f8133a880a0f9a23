#pragma once
// The size of the hash tables: at start from an exponent, later from a size in megabytes as the
// front ends ask it. The tables hold 2^n transposition entries and an eighth as many pawn
// entries, so a size in megabytes is met by the largest n whose tables fit.

#include <cstdint>
#include <string>

#include "engine/settings.h"
#include "search/classic/tt.h"

// The modern search's table has a size of its own (engine/settings.h); the classic tables
// keep their own sizes, up to 98 MB.

// The exponent for tables within megabytes (never below the smallest size the engine asks for).
[[nodiscard]] int HashBitsForMegabytes(int64_t megabytes);
// The smallest and the largest size of the tables, in whole megabytes: the range the front ends
// are offered, from the classic tables' smallest to the modern table's largest.
[[nodiscard]] int HashMinMegabytes();
[[nodiscard]] int HashMaxMegabytes();
// The classic tables' largest size in megabytes.
[[nodiscard]] int ClassicHashMaxMegabytes();
// For a size asked outside that range, the words that say so and what is taken instead
// ("Hash 99999 is above 65536 MB, the largest table; using 65536 MB"), and with the classic
// search thinking for a size above its tables' largest, what each search's table takes ("Hash
// 5000: the classic search's tables stop at 98 MB; the modern search's table takes 4096 MB",
// within the share of memory the modern table may take now);
// empty otherwise.
[[nodiscard]] std::string HashRangeNote(int64_t megabytes);
// The size the tables were last asked for within the range, or until then the classic tables'
// size now, rounded up to whole megabytes.
[[nodiscard]] int HashMegabytes();
// Sizes the classic tables within megabytes, keeping the game's repetition record (a size that
// is already in place is kept with its contents), and asks the modern search's table for as
// much (it is sized at its next search, once). No search may run. false when no memory could be
// had for the classic tables (the tables of the old size are then back in place, when even
// they can be had).
[[nodiscard]] bool ResizeHashTables(int64_t megabytes);

// AllocateHashTables, with one line on standard error when the tables asked for do not fit:
// a warning with the size used instead, or an error when not even the smallest fits.
[[nodiscard]] int SizeHashTables(int bits);
