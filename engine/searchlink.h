#pragma once
// Plugs the search into the search thread's hooks: thinking and pondering on the game, the
// displayed variation and the log's score text. Until LinkSearch runs (the engine's entry
// point calls it) the command loop starts no search; tests link it when they need the search.

#include <cstdint>

void LinkSearch();

// The think hook: the game clock's deadline, then the root search on the game; the search's
// last score goes to the game for the log. NO_SEARCH_RESULT when the side to move has no move.
[[nodiscard]] uint32_t ThinkOnGame();
// A search that plays nothing (analysis, the UCI mode): the root search on the game with the
// deadline given (none when not active), after which the working position and the move list,
// which the root search uses as its own, are put back so that the game stays consistent.
// NO_SEARCH_RESULT when the side to move has no move. skipBook: the search never answers from
// the book (analysis, "go infinite").
[[nodiscard]] uint32_t ThinkWithoutPlaying(
    bool deadlineActive, uint32_t deadlineTick, bool skipBook = false);
// The ponder hook: a search on the opponent's time, with no deadline.
void PonderOnGame();
