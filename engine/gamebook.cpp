#include "engine/gamebook.h"

#include <vector>

#include "book/learn.h"

BookQuery BookQueryOf(Game& game)
{
    BookQuery query { game.position, game.sideToMove, game.epSquare, game.gamePly, &game.book };
    game.SavePlacement(query.position);
    return query;
}

std::string BookKey(Game& game)
{
    return BookKey(BookQueryOf(game));
}

void LearnFromGame(Game& game, int code, int engineSide)
{
    game.epSquare = 0;
    // Moves played to set a position up are no moves of a game from the start, and the book
    // learns from standard chess only.
    if (game.setupMoves != 0 || game.chess960)
        return;
    std::vector<Move> played;
    for (int i = 0; i <= game.gamePly; ++i)
        played.push_back(game.history[i].move);
    LearnFromResult(game.startPosition, game.startSide, played.data(),
        static_cast<int>(played.size()), game.book.lastBookPly, code, engineSide);
}
