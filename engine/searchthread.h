#pragma once
// The search thread and the flags it shares with the command loop. At most one search thread
// exists; searchRunning is 1 for its whole life (raised before it starts, cleared as its last
// act). The main thread changes the game only after StopSearch has returned.
//
// The search itself plugs in through searchHooks (engine/searchhooks.h).

#include <cstddef>
#include <cstdint>

#include "board/types.h"
#include "engine/searchhooks.h"

// Shared flags: 32-bit ints changed with the interlocked operations of platform/atomic.h.
extern int32_t searchRunning; // a search thread exists
extern int32_t stopRequested; // StopSearch waits for the thread to end
extern int32_t abortSearch; // the running search must stop at once
extern int32_t ponderEnabled; // think on the opponent's time (HARD / EASY)
extern int32_t postEnabled; // print thinking lines (POST / NOPOST)

constexpr size_t SEARCH_STACK_BYTES = 131072;

// Score markers in the high half of a search result.
constexpr int SCORE_BOOK_MOVE = 1;
// Three announced moves in a row scored below this make the engine resign.
constexpr int RESIGN_SCORE = -4000;
constexpr int RESIGN_AFTER = 3;

// Starts SearchThread with its stack; searchRunning is 1 from before the thread exists. Returns
// false, with searchRunning left 0, when there is no search or the thread cannot be created.
[[nodiscard]] bool StartSearchThread();

// The thread body: think, log, play and announce the move, then ponder when enabled.
void SearchThread();

// Stops a running search and returns when no search thread exists. Main thread only.
void StopSearch();
