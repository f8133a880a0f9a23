#pragma once
// Play settings a front end may turn on and off while the engine runs (read by the search
// thread and the book, written by the command loop with interlocked exchanges).

#include <cstdint>

#include "search/root.h"

// 1: the engine may play from its own book (the book reads it before each probe).
extern int32_t ownBookEnabled;
// 1: three hopeless scores in a row make the engine resign.
extern int32_t resignEnabled;

// Which search thinks: SEARCH_CLASSIC (the default) or SEARCH_MODERN (search/root.h).
extern int32_t searchKind;

// Reads a search name, CLASSIC or MODERN in any case: its SEARCH_ value, or -1.
[[nodiscard]] int ReadSearchKind(const char* text);
// The name of a SEARCH_ value, as the options show it.
[[nodiscard]] const char* SearchKindName(int kind);
