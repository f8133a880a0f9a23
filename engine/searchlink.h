#pragma once
// The search as the game asks for it: a request made from the game (its position, legal moves,
// time budget, depth limit, book and ponder carry-over), the search run on it, and what it found
// written back to the game. Until LinkSearch runs (the engine's entry point calls it) the command
// loop starts no search; tests link it when they need the search.

#include <cstdint>

#include "engine/game.h"
#include "search/root.h"

void LinkSearch();

// The listener of the xboard modes: with POST on, a thinking line for every new best move from
// the second iteration on.
[[nodiscard]] SearchListener PostedThinking();

// Think on the game position (no move when the game is over); the game's ponder carry-over,
// time budget and last score are updated. The book is asked when the engine may use its own.
[[nodiscard]] SearchResult ThinkForGame(
    Engine& game, bool deadlineActive, uint32_t deadlineTick, const SearchListener& listener);
// Ponders on the game's expected opponent move, the carry-over prepared for it.
void PonderForGame(Engine& game, const SearchListener& listener);

// The think hook: the game clock's deadline, then the root search on the game; the search's
// last score goes to the game for the log. NO_SEARCH_RESULT when the side to move has no move.
[[nodiscard]] uint32_t ThinkOnGame();
// A search that plays nothing (analysis, the UCI mode): the root search on the game with the
// deadline given (none when not active), after which the working position and the move list,
// which the root search uses as its own, are put back so that the game stays consistent.
// NO_SEARCH_RESULT when the side to move has no move.
[[nodiscard]] uint32_t ThinkWithoutPlaying(
    bool deadlineActive, uint32_t deadlineTick, const SearchListener& listener);
// The ponder hook: a search on the opponent's time, with no deadline.
void PonderOnGame();
