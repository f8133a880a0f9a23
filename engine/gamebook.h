#pragma once
// The game's side of the opening book: the game position as the book is asked about it, and
// learning from a finished game.

#include <string>

#include "book/book.h"
#include "engine/game.h"

// The game position, side, en-passant square and ply, with the game's book state.
[[nodiscard]] BookQuery BookQueryOf(Game& game);
// The book key of the game position.
[[nodiscard]] std::string BookKey(Game& game);

// A result code that stands for no result ("*", or text that is none): nothing is learnt.
constexpr int RESULT_UNKNOWN = -1;

// Credits the result code (2 won, 1 drawn, 0 lost) to the book moves the engine (engineSide)
// played in game (LearnFromResult); leaves the game's epSquare at 0.
void LearnFromGame(Game& game, int code, int engineSide);
