#pragma once
// The hooks through which the search plugs into the engine: until they are set no search
// thread is started, the batch mode only loads its file, and the game log carries no variation.

#include <cstdint>

#include "board/types.h"

constexpr int PV_WORDS = 40; // a published variation: at most 39 moves and a 0

// What the search provides. Each hook may be null while the search is not linked in.
struct SearchHooks {
    // Thinks on the engine's game position; returns the move in the low half and the score
    // (signed 16 bits, SCORE_BOOK_MOVE or SCORE_NONE as markers) in the high half.
    uint32_t (*think)();
    // Searches on the opponent's time; returns when finished or aborted.
    void (*ponder)();
    // Copies the displayed variation (PV_WORDS words) into out, under the variation's lock.
    void (*copyShownPv)(Move* out);
    // Writes the log's score text of score (ending with a blank) into out.
    void (*formatScore)(char* out, int score);
    // Thinks on the game position for an answer that is not played (UCI, analysis), with the
    // deadline already set; null: the search itself. Lets a quick stand-in take its place.
    uint32_t (*thinkAside)();
};
extern SearchHooks searchHooks;
