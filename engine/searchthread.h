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
#include "search/control.h"
#include "search/root.h"

// Shared flags: 32-bit ints changed with the interlocked operations of platform/atomic.h.
extern int32_t searchRunning; // a search thread exists
extern int32_t stopRequested; // StopSearch waits for the thread to end
extern int32_t ponderEnabled; // think on the opponent's time (HARD / EASY)
extern int32_t postEnabled; // print thinking lines (POST / NOPOST)
// The running search thread has played its move: it is pondering or about to end. Raised by
// the thread after playing, cleared before a thread starts.
extern int32_t searchMovePlayed;
// The game the running search thinks for has ended (RESULT, NEW): its move is neither played
// nor announced. Raised by StopSearchDiscardingMove only.
extern int32_t discardSearchMove;

// Room for the deepest search: 39 plies of nodes, each with its record and move list, with
// nested internal-deepening frames on top, several times over (sanitizer builds need more).
constexpr size_t SEARCH_STACK_BYTES = size_t { 16 } << 20;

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
// The same for a game that has ended: a search still thinking on its move ends without a word,
// so no move line of the old game follows. Main thread only.
void StopSearchDiscardingMove();
