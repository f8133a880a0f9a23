#include "engine/gamebook.h"

#include <vector>

#include "book/learn.h"

BookQuery BookQueryOf(Engine& game)
{
    BookQuery query { game.position, game.sideToMove, game.epSquare, game.gamePly, &game.book };
    game.SavePlacement(query.position);
    return query;
}

std::string BookKey(Engine& game)
{
    return BookKey(BookQueryOf(game));
}

void LearnFromGame(Engine& game, int code, int engineSide)
{
    game.epSquare = 0;
    std::vector<Move> played;
    for (int i = 0; i <= game.gamePly; ++i)
        played.push_back(game.history[i].move);
    LearnFromResult(
        played.data(), static_cast<int>(played.size()), game.book.lastBookPly, code, engineSide);
}
