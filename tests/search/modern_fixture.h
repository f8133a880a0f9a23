#pragma once
// The modern search for its tests: its answer on the game position to a fixed depth, on one
// thread or several, with no book and a clock it never reaches; and a move's squares as text.

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "board/notation.h"
#include "engine/game.h"
#include "engine/gamepositions.h"
#include "search/backend.h"
#include "tests/engine/testgame.h"
#include "tests/search/root_fixture.h"

namespace moderntest {

// A move's squares as text, with "q" after a queen promotion (the engine's own letters vary).
inline std::string Squares(Move m)
{
    char text[MOVE_TEXT_SIZE];
    MoveToText(m & ~MOVE_KIND_MASK, text);
    return MoveKind(m) == MOVE_PROMOTE_QUEEN ? std::string(text) + "q" : std::string(text);
}

// The modern search's result on the game position to depth on threads. The search works on
// copies of the game's root and list. A node limit (0: none) counts the nodes of all threads,
// or with mainThreadNodes the main thread's; listener hears the thinking lines.
inline SearchResult Search(int depth, int threads = 1, uint64_t nodeLimit = 0,
    bool mainThreadNodes = false, const SearchListener& listener = {})
{
    testGame.SaveToPosition();
    Position root = testGame.position;
    MoveList moves;
    std::memcpy(moves, testGame.moveList, sizeof moves);
    PonderCarry carry;
    SearchRequest request;
    request.kind = SEARCH_MODERN;
    request.threads = threads;
    request.position = &root;
    request.side = testGame.sideToMove;
    request.rootMoves = moves;
    request.gamePositions = gameRepetitionTable;
    request.limits = FixedLimits(depth, roottest::NEVER_SECONDS);
    request.limits.nodes = nodeLimit;
    request.mainThreadNodes = mainThreadNodes;
    request.listener = listener;
    request.carry = &carry;
    return ThinkOfKind(request);
}

// The same search's move and score.
inline std::pair<Move, int> Think(int depth, int threads = 1, uint64_t nodeLimit = 0,
    bool mainThreadNodes = false, const SearchListener& listener = {})
{
    const SearchResult result = Search(depth, threads, nodeLimit, mainThreadNodes, listener);
    return { result.move, result.score };
}

} // namespace moderntest
