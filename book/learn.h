#pragma once
// Book learning: after a game's result, the book moves the engine played are credited with one
// more game and the game's points, so that moves that won are picked more often. Learning
// changes the counts of existing entries only, and each record is read and rewritten under an
// exclusive lock on the file, so engines sharing one book never lose each other's updates.

#include <string>

#include "board/position.h"
#include "board/types.h"

// The standard start position with all four castlings available, as every replay begins.
Position BookStartPosition();

// Replays a game that began at the start position (start, with startSide to move) through its
// played moves (playedCount of them) up to the ply of the last book move, lastBookPly, and
// never past the last move played, crediting code (2 won, 1 drawn, 0 lost) to the entry of
// each move the engine (engineSide, 0 White, 1 Black) played where its record lists it; a game
// that began elsewhere learns nothing. Writes nothing to standard output (except "too long"
// for a key that cannot fit).
void LearnFromResult(const Position& start, int startSide, const Move* played, int playedCount,
    int lastBookPly, int code, int engineSide);

// Credits one game and code to the first entry of key's record whose move equals move in all
// 16 bits. Nothing happens without a book file, without the record, or when the file cannot be
// opened for update or locked.
void UpdateBookEntry(const std::string& key, Move move, int code);
