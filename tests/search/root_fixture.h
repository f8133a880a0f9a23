#pragma once
// Searches for the search and root tests: every table cleared first (transposition, pawn hash,
// repetition, history, counter moves, killers, variation), no abort pending, no thinking output,
// and time budgets the clock never reaches, so a search to a fixed iteration depends on the
// position alone.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "board/fen.h"
#include "board/repetition.h"
#include "engine/core.h"
#include "engine/game.h"
#include "engine/gamepositions.h"
#include "engine/gamesetup.h"
#include "eval/evaluate.h"
#include "eval/pawnhash.h"
#include "platform/atomic.h"
#include "search/classic/ordering.h"
#include "search/classic/pv.h"
#include "search/classic/root.h"
#include "search/classic/search.h"
#include "search/classic/searchstate.h"
#include "search/classic/tt.h"
#include "tests/engine/testgame.h"

namespace roottest {

constexpr int HASH_BITS = 20;
constexpr int NEVER_SECONDS = PONDER_SECONDS;

inline void ClearSearchState(int draw = 0)
{
    if (transpositionTable == nullptr) {
        ASSERT_GE(AllocateHashTables(HASH_BITS), 0);
    }
    ClearHashTable();
    ClearPawnHashTable();
    ClearRepetitionTable(gameRepetitionTable);
    ClearRepetitionTable(searchState->repetitions);
    ClearHistory();
    ClearCounterMoves();
    ClearKillers();
    ClearPv();
    AtomicExchange(abortSearch, 0);
    AtomicExchange(postEnabled, 0);
    searchState->drawScore = draw;
    searchState->nodeCount = 0;
}

// Sets fen up as the game position (asserting that it is accepted); no move led to it.
inline void SetUpGame(const char* fen)
{
    const size_t n = std::strlen(fen) + 1;
    std::unique_ptr<char[]> copy(new char[n]);
    std::memcpy(copy.get(), fen, n);
    ASSERT_EQ(SetupFromFen(testGame, copy.get()), 0) << fen;
    testGame.position.lastMove = static_cast<int32_t>(EMPTY << 16);
    testGame.lastGameMove = 0;
    testGame.ponderMove = 0;
    testGame.ponderReply = 0;
}

struct Result {
    Move move; // entry 0 of the list, score stripped
    int score; // IterativeDeepening's result
    int depth; // the last iteration whose first move completed
    uint64_t nodes;
};

// A fresh search of the game position to iteration `iterations` on a copy of its list.
inline Result SearchGame(int iterations)
{
    MoveList list;
    std::memcpy(list, testGame.moveList, sizeof list);
    Position root = testGame.position;
    CopyRepetitionTable(searchState->repetitions, gameRepetitionTable);
    int depth = iterations;
    const int score = IterativeDeepening(testGame.sideToMove, list, ROOT_UNSEARCHED, ROOT_WINDOW, 1,
        NEVER_SECONDS, NEVER_SECONDS, depth, true, root);
    AtomicExchange(abortSearch, 0);
    return { list[0] & MOVE_LOW_MASK, score, depth, searchState->nodeCount };
}

inline Result SearchFen(const char* fen, int iterations, int draw = 0)
{
    ClearSearchState(draw);
    SetUpGame(fen);
    return SearchGame(iterations);
}

} // namespace roottest
