#pragma once
// What a running search shares with whoever started it: the abort flag, raised to end the
// search at once (by the caller, the search's clock or its own stop rules, and cleared by
// whoever starts a search); the node count, moves played by the search since the root search
// began (the null move is not counted), written only by the thread that runs the search; and
// the score of the best root move so far (SCORE_NONE before the first).

#include <cstdint>

extern int32_t abortSearch;
inline uint64_t nodeCount = 0;
extern int32_t lastScore;
