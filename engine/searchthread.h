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
// The running search thread has played its move: it is pondering or about to end. Raised by
// the thread after playing, cleared before a thread starts.
extern int32_t searchMovePlayed;

// Room for the deepest search: 39 plies of nodes, each with its record and move list, with
// nested internal-deepening frames on top, several times over (sanitizer builds need more).
constexpr size_t SEARCH_STACK_BYTES = size_t { 16 } << 20;

// Score markers in the high half of a search result.
constexpr int SCORE_BOOK_MOVE = 1;
constexpr int SCORE_NO_CLOCK = -32767; // the search's clock could not be started: no search
// A think result with no move: the game is over, or a set-up that is already mate or
// stalemate left the side to move without a legal move.
constexpr uint32_t NO_SEARCH_RESULT = 0xFFFFFFFF;
// Three announced moves in a row scored below this make the engine resign.
constexpr int RESIGN_SCORE = -4000;
constexpr int RESIGN_AFTER = 3;

// Starts SearchThread with its stack; searchRunning is 1 from before the thread exists. Returns
// false, with searchRunning left 0, when there is no search or the thread cannot be created.
[[nodiscard]] bool StartSearchThread();

// The thread body: think, log, play and announce the move, then ponder when enabled. A think
// result of NO_SEARCH_RESULT ends the thread without a word.
void SearchThread();

// Stops a running search and returns when no search thread exists. Main thread only.
void StopSearch();
