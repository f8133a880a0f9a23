#pragma once
// What a running search shares with whoever started it: the abort flag, raised to end the
// search at once (by the caller, the search's clock or its own stop rules, and cleared by
// whoever starts a search); and the score of the best root move so far (SCORE_NONE before the
// first). The node count is the search's own (SearchState::nodeCount).

#include <cstdint>

extern int32_t abortSearch;
extern int32_t lastScore;
