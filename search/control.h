#pragma once
// What a running search shares with whoever started it: the abort flag, raised to end the
// search at once (by the caller, the search's clock or its own stop rules, and cleared by
// whoever starts a search).

#include <cstdint>

extern int32_t abortSearch;
