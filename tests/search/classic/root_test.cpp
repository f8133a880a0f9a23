// The root search: iterative deepening on game positions to fixed iterations, its stop at a
// mate and at the iteration limit, aborts, positions without a legal move, large material, and
// the list operations of the root.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "board/notation.h"
#include "engine/core.h"
#include "platform/thread.h"
#include "search/classic/searchstate.h"
#include "tests/board/hand_position.h"
#include "tests/engine/testgame.h"
#include "tests/search/root_fixture.h"
#include "tests/search/search_fixture.h"

namespace {

std::string Text(Move m)
{
    char text[MOVE_TEXT_SIZE];
    MoveToText(m, text);
    return text;
}

class RootSearch : public ::testing::Test {
protected:
    void SetUp() override { roottest::ClearSearchState(); }
    void TearDown() override
    {
        AtomicExchange(abortSearch, 0);
        searchState->drawScore = 0;
    }
};

TEST_F(RootSearch, FindsMatesAndTactics)
{
    struct Case {
        const char* name;
        const char* fen;
        int iterations;
        const char* move;
        int minScore;
        int maxScore;
        int lastIteration; // -1: not checked
    };
    const Case cases[] = {
        // A mate in one scores 32700 - 1 and ends the deepening after the first iteration.
        { "white mates in one", "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 10, "a1a8", SCORE_MATE - 1,
            SCORE_MATE - 1, 1 },
        { "black mates in one", "r5k1/8/8/8/8/8/5PPP/6K1 b - - 0 1", 10, "a8a1", SCORE_MATE - 1,
            SCORE_MATE - 1, 1 },
        // A knight fork of king and queen, for either colour.
        { "white knight fork", "q3k3/8/8/3N4/8/8/4P3/4K3 w - - 0 1", 4, "d5c7", 1000, 8000, 4 },
        { "black knight fork", "4k3/4p3/8/8/3n4/8/8/Q3K3 b - - 0 1", 4, "d4c2", 1000, 8000, 4 },
        // A queen that can be taken for nothing.
        { "hanging queen", "4k3/8/8/3q4/8/8/8/3RK3 w - - 0 1", 3, "d1d5", 1500, 8000, 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const roottest::Result r = roottest::SearchFen(c.fen, c.iterations);
        EXPECT_EQ(Text(r.move), c.move);
        EXPECT_GE(r.score, c.minScore);
        EXPECT_LE(r.score, c.maxScore);
        if (c.lastIteration >= 0) {
            EXPECT_EQ(r.depth, c.lastIteration);
        }
        EXPECT_EQ(lastScore, r.score);
    }
}

// With one legal move only iterations 1 and 2 run, whatever the depth allowed.
TEST_F(RootSearch, OneLegalMoveSearchesTwoIterations)
{
    const roottest::Result r = roottest::SearchFen("7k/8/8/8/8/8/r7/7K w - - 0 1", 999);
    EXPECT_EQ(Text(r.move), "h1g1");
    EXPECT_EQ(searchState->iterationLimit, ITERATION_LIMIT_ONE_MOVE);
    EXPECT_EQ(r.depth, 2);
}

// With large material the lazy cuts stay off near the window edges: every root score fits its
// 16-bit half and reads as the win it is (three hopeless scores would resign).
TEST_F(RootSearch, LargeMaterialKeepsScoresInRange)
{
    const roottest::Result r = roottest::SearchFen("8/7k/8/8/QQQ5/QQQ5/QQ6/RR5K w - - 0 1", 5);
    EXPECT_GT(r.score, 0);
    EXPECT_LE(r.score, SCORE_MATE);
    EXPECT_GT(r.depth, 0);
}

// A capture-promotion onto the first rank: the pawn-fork test must not look off the board
// (the sanitizer builds catch the reads).
TEST_F(RootSearch, PromotionOntoTheFirstRank)
{
    const roottest::Result r
        = roottest::SearchFen("r1bqkbnr/pp1ppppp/2n5/8/8/8/PPpPPPPP/RNBQKBNR b KQkq - 0 1", 5);
    EXPECT_TRUE(r.move == Mv("c2b1q") || r.move == Mv("c2d1q")) << Text(r.move);
    EXPECT_GT(r.score, 0);
}

// King and queen against king to a high iteration: lines reach the last ply, and the search
// ends at the mate it finds.
TEST_F(RootSearch, QueenEndingDeepensToTheMate)
{
    const roottest::Result r = roottest::SearchFen("8/8/8/8/2k5/8/8/KQ6 w - - 0 1", 30);
    EXPECT_TRUE(IsMateScore(r.score)) << r.score;
    EXPECT_GT(r.score, 0);
    EXPECT_LT(r.depth, 30);
}

// The deepest search on a thread with the search thread's stack: in a locked pawn ending the
// iterations run to the last ply quickly, so the variation is as long as the record allows,
// and the sanitizer builds see every frame of the 39 plies on that stack.
TEST_F(RootSearch, DeepestPlyFitsTheSearchThreadStack)
{
    static std::atomic<bool> running;
    static roottest::Result result;
    ASSERT_NO_FATAL_FAILURE(roottest::SetUpGame("8/8/4k3/p1p1p1p1/P1P1P1P1/4K3/8/8 w - - 0 1"));
    running = true;
    ASSERT_TRUE(StartThread(
        [] {
            result = roottest::SearchGame(HORIZON_PLY);
            running = false;
        },
        SEARCH_STACK_BYTES));
    while (running)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(result.depth, HORIZON_PLY);
    EXPECT_EQ(result.score, 0);
    int length = 0;
    while (length < PV_LINE_WORDS && searchState->pvLine[length] != 0)
        ++length;
    EXPECT_EQ(length, HORIZON_PLY);
}

// A fixed-depth search from cleared tables depends on the position alone.
TEST_F(RootSearch, FixedDepthIsDeterministic)
{
    const char* fen = "r1bq1rk1/pp2bppp/2n2n2/3p4/3P4/2NB1N2/PP3PPP/R1BQ1RK1 w - - 0 1";
    const roottest::Result a = roottest::SearchFen(fen, 5);
    const roottest::Result b = roottest::SearchFen(fen, 5);
    EXPECT_EQ(a.nodes, b.nodes);
    EXPECT_EQ(a.move, b.move);
    EXPECT_EQ(a.score, b.score);
    EXPECT_EQ(a.depth, 5);
    EXPECT_GT(a.nodes, 1000u);
}

// The engine core's think on the game to depth, with the engine's search behind it.
SearchResult ThinkThroughCore(int depth)
{
    const SearchBackend saved = searchBackend;
    LinkSearch();
    const SearchResult result
        = ThinkForGame(testGame, FixedLimits(depth, roottest::NEVER_SECONDS), {});
    searchBackend = saved;
    return result;
}

// An abort raised before the search starts ends it at once: no root move completed, lastScore
// stays SCORE_NONE and the list's first entry is still a legal move.
TEST_F(RootSearch, AbortBeforeTheFirstResult)
{
    roottest::SetUpGame("r1bq1rk1/pp2bppp/2n2n2/3p4/3P4/2NB1N2/PP3PPP/R1BQ1RK1 w - - 0 1");
    MoveList list;
    std::memcpy(list, testGame.moveList, sizeof list);
    Position root = testGame.position;
    AtomicExchange(abortSearch, 1);
    int depth = 10;
    const int score = IterativeDeepening(testGame.sideToMove, list, ROOT_UNSEARCHED, ROOT_WINDOW, 1,
        roottest::NEVER_SECONDS, roottest::NEVER_SECONDS, depth, true, root);
    EXPECT_EQ(score, SCORE_NONE);
    EXPECT_EQ(lastScore, SCORE_NONE);
    EXPECT_EQ(list[0] & MOVE_ILLEGAL, 0u);
    EXPECT_TRUE(ContainsMove(testGame.moveList, list[0]));
    EXPECT_EQ(depth, 0);
}

// Mate or stalemate on the board: Think answers no move at all, and the deepening itself copes
// with a list holding no legal move (all marked illegal, or empty).
TEST_F(RootSearch, NoLegalMove)
{
    for (const char* fen : { "7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1" }) {
        SCOPED_TRACE(fen);
        roottest::ClearSearchState();
        roottest::SetUpGame(fen);
        const SearchResult result = ThinkThroughCore(5);
        EXPECT_EQ(result.move, 0u);
        EXPECT_EQ(result.lastScore, SCORE_NONE);
        EXPECT_EQ(roottest::SearchGame(5).score, SCORE_NONE);
    }
    MoveList empty = {};
    Position root = testGame.position;
    int depth = 5;
    EXPECT_EQ(IterativeDeepening(testGame.sideToMove, empty, ROOT_UNSEARCHED, ROOT_WINDOW, 1,
                  roottest::NEVER_SECONDS, roottest::NEVER_SECONDS, depth, true, root),
        SCORE_NONE);
    AtomicExchange(abortSearch, 0);
}

// Think's result: the move, the root score, and the variation whose second and third moves
// become the expected reply and the prepared answer.
TEST_F(RootSearch, ThinkResultAndPonderPreparation)
{
    roottest::SetUpGame("q3k3/8/8/3N4/8/8/4P3/4K3 w - - 0 1");
    const SearchResult result = ThinkThroughCore(4);
    EXPECT_EQ(Text(result.move), "d5c7");
    EXPECT_EQ(result.score, lastScore);
    EXPECT_EQ(result.lastScore, lastScore);
    EXPECT_EQ(result.depth, 4);
    EXPECT_GT(result.nodes, 0u);
    EXPECT_EQ(result.pv[0], result.move);
    EXPECT_EQ(result.pv[1] & MOVE_LOW_MASK, result.ponderMove);
    EXPECT_EQ(result.ponderMove, testGame.ponderMove);
    EXPECT_NE(testGame.ponderMove, 0u); // the king's step out of check
    EXPECT_EQ(Text(static_cast<Move>(testGame.ponderReply)), "c7a8");
    EXPECT_EQ(testGame.ponderDepth, 3);
    EXPECT_EQ(testGame.ponderScore, ROOT_UNSEARCHED);
    AtomicExchange(abortSearch, 0);
}

// The root list's operations, each on a small list (entry = score << 16 | move).
TEST(RootList, Operations)
{
    auto E = [](int score, Move m) {
        return (static_cast<Move>(static_cast<uint16_t>(score)) << 16) | m;
    };
    const Move a = Mv("e2e4"), b = Mv("d2d4"), c = Mv("g1f3"), d = Mv("b1c3");
    const Move x = Mv("e1e2") | MOVE_ILLEGAL;
    enum Op { SORT, RESET, ONLY_ONE, TO_FRONT, CONTAINS };
    struct Case {
        const char* name;
        Op op;
        std::vector<Move> list;
        Move argument;
        std::vector<Move> expected;
        bool result;
    };
    const std::vector<Case> cases = {
        { "sort: greatest first, equal scores keep their order", SORT,
            { E(5, a), E(9, b), E(5, c), E(9, d) }, 0, { E(9, b), E(9, d), E(5, a), E(5, c) },
            false },
        { "sort: negative scores and unsearched entries last", SORT,
            { E(ROOT_UNSEARCHED, a), E(-300, b), E(ROOT_UNSEARCHED, x), E(40, c) }, 0,
            { E(40, c), E(-300, b), E(ROOT_UNSEARCHED, a), E(ROOT_UNSEARCHED, x) }, false },
        { "reset keeps the moves and their illegal marks", RESET, { E(7, a), E(-2, x) }, 0,
            { E(ROOT_UNSEARCHED, a), E(ROOT_UNSEARCHED, x) }, false },
        { "only one legal move goes to the front", ONLY_ONE, { x, x, b }, 0, { b, x, x }, true },
        { "an illegal first entry swaps with the last legal one", ONLY_ONE, { x, a, b, x }, 0,
            { b, a, x, x }, false },
        { "several legal moves stay in place", ONLY_ONE, { a, x, b }, 0, { a, x, b }, false },
        { "no legal move: nothing moves", ONLY_ONE, { x, x }, 0, { x, x }, false },
        { "to front swaps with entry 0", TO_FRONT, { E(3, a), E(4, b), E(5, c) }, c,
            { c, E(4, b), E(3, a) }, false },
        { "to front of a move not listed changes nothing", TO_FRONT, { a, b }, d, { a, b }, false },
        { "contains compares the low half", CONTAINS, { E(3, a), E(-1, b) }, b, {}, true },
        { "an illegal entry never matches a clean move", CONTAINS, { x }, x & ~MOVE_ILLEGAL, {},
            false },
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        std::vector<Move> list = t.list;
        list.push_back(0);
        bool result = false;
        switch (t.op) {
        case SORT:
            SortRootMoves(list.data());
            break;
        case RESET:
            ResetRootScores(list.data());
            break;
        case ONLY_ONE:
            result = OnlyOneLegalMove(list.data());
            break;
        case TO_FRONT:
            MoveToFront(t.argument, list.data());
            break;
        case CONTAINS:
            result = ContainsMove(list.data(), t.argument);
            break;
        }
        EXPECT_EQ(result, t.result);
        if (t.op != CONTAINS) {
            list.pop_back();
            EXPECT_EQ(list, t.expected);
        }
    }
}

TEST(RootList, MateScores)
{
    for (int s : { 32001, 32699, 32700, -32001, -32700 })
        EXPECT_TRUE(IsMateScore(s)) << s;
    for (int s : { 0, 32000, -32000, 32701, SCORE_NONE, SCORE_INFINITE, -SCORE_INFINITE })
        EXPECT_FALSE(IsMateScore(s)) << s;
}

} // namespace
