// The modern search on several threads: legal answers and mates at every thread count, the nodes
// of all threads counted, an abort from another thread ending them all, thread counts that change
// between searches, and the table cleared in shares by every thread.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "board/movelist.h"
#include "board/notation.h"
#include "engine/game.h"
#include "platform/atomic.h"
#include "search/control.h"
#include "search/modern/entry.h"
#include "search/modern/search.h"
#include "search/modern/table.h"
#include "search/modern/threads.h"
#include "tests/engine/testgame.h"
#include "tests/search/modern_fixture.h"
#include "tests/search/root_fixture.h"

namespace {

class ModernThreads : public ::testing::Test {
protected:
    void SetUp() override
    {
        roottest::ClearSearchState();
        modern::sharedTable.Clear();
        modern::MainWorker().Clear();
        modern::ClearHelpers();
    }
    void TearDown() override { [[maybe_unused]] const int one = modern::SetSearchThreads(1); }

    static std::pair<Move, int> Think(int threads, int depth)
    {
        return moderntest::Think(depth, threads);
    }
    static bool IsLegal(Move m) { return IsListedLegal(testGame.moveList, m); }
    static std::string Squares(Move m) { return moderntest::Squares(m); }
};

TEST_F(ModernThreads, EveryThreadCountPlaysLegalMovesAndFindsMates)
{
    const struct {
        const char* fen;
        int depth;
        const char* move; // nullptr: any legal move
        int score; // SCORE_NONE: not checked
    } cases[] = {
        { "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 5, "a1a8", SCORE_MATE - 1 },
        // One thread finds this mate, a quiet queen sacrifice, at depth 9 (reductions and
        // pruning hide it until then); beside helpers the main thread may need a ply or two more.
        { "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1", 12, "g3g6",
            SCORE_MATE - 3 },
        { "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 9, nullptr,
            SCORE_NONE },
        { "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 14, nullptr, SCORE_NONE },
        { "4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", 8, "b7b8q", SCORE_NONE },
        // In check with one way out; a mate beside a stalemate.
        { "k7/8/8/8/8/8/6q1/7K w - - 0 1", 6, "h1g2", SCORE_NONE },
        { "k7/8/2K5/8/8/8/8/1Q6 w - - 0 1", 8, "b1b7", SCORE_MATE - 1 },
    };
    for (const int threads : { 1, 2, 4, 8 }) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(threads) + " threads, " + c.fen);
            roottest::SetUpGame(c.fen);
            const auto [move, score] = Think(threads, c.depth);
            EXPECT_EQ(modern::SearchThreads(), threads);
            EXPECT_TRUE(IsLegal(move)) << Squares(move);
            if (c.move != nullptr) {
                EXPECT_EQ(Squares(move), c.move);
            }
            if (c.score != SCORE_NONE) {
                EXPECT_EQ(score, c.score);
            }
        }
    }
}

TEST_F(ModernThreads, TheNodesOfEveryThreadAreCounted)
{
    roottest::SetUpGame("r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 1");
    const SearchResult result = moderntest::Search(4, 10);
    const uint64_t main = modern::MainWorker().nodes;
    EXPECT_GT(modern::HelperNodes(), 0u);
    EXPECT_EQ(result.nodes, main + modern::HelperNodes());
}

// A node limit is on the nodes of all threads, as the thinking lines count them, overshot by
// little; asked so, on the main thread's alone, which a loaded machine does not change.
TEST_F(ModernThreads, ANodeLimitCountsTheNodesOfEveryThread)
{
    roottest::SetUpGame("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
    const struct {
        int threads;
        uint64_t limit;
        bool mainThreadNodes;
    } cases[] = {
        { 1, 10000, false },
        { 8, 10000, false },
        { 8, 200000, false },
        { 16, 50000, false },
        { 4, 20000, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.threads) + " threads, " + std::to_string(c.limit)
            + (c.mainThreadNodes ? " nodes of the main thread" : " nodes"));
        const SearchResult result
            = moderntest::Search(modern::MAX_DEPTH, c.threads, c.limit, c.mainThreadNodes);
        EXPECT_TRUE(IsLegal(result.move)) << Squares(result.move);
        const uint64_t all = result.nodes;
        const uint64_t counted = c.mainThreadNodes ? modern::MainWorker().nodes : all;
        EXPECT_GE(counted, c.limit);
        EXPECT_LE(counted, c.limit + c.limit / 4 + 2 * modern::TIME_CHECK_NODES);
        if (c.mainThreadNodes) {
            EXPECT_GT(all, counted) << "the helpers searched beside it";
        }
    }
}

// The last variation shown starts with the move played, however the node limit cuts the last
// iteration (a new best move or a fail high not yet shown when the search stopped), and the
// result hands that variation back.
TEST_F(ModernThreads, TheMovePlayedIsTheFirstOfTheLastVariationShown)
{
    const char* const fens[] = {
        "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 1",
        "5rk1/1ppb3p/p1pb4/6q1/3P1p1r/2P1R2P/PP1BQ1P1/5RKN w - - 0 1",
    };
    Move shown = 0;
    // What a front end shows: the exact lines of the first rank.
    const SearchListener listener = { [](void* context, const ThinkingReport& report) {
                                         if (report.bound == ScoreBound::Exact && report.rank <= 1)
                                             *static_cast<Move*>(context)
                                                 = report.pv[0] & MOVE_LOW_MASK;
                                     },
        &shown };
    for (const char* fen : fens) {
        roottest::SetUpGame(fen);
        for (const int threads : { 1, 2 }) {
            for (uint64_t limit = 3000; limit <= 60000; limit += 4100) {
                SCOPED_TRACE(std::string(fen) + ", " + std::to_string(threads) + " threads, "
                    + std::to_string(limit) + " nodes");
                shown = 0;
                const SearchResult result
                    = moderntest::Search(modern::MAX_DEPTH, threads, limit, false, listener);
                EXPECT_EQ(Squares(shown), Squares(result.move));
                // The result's variation is the one shown last, for the game log.
                EXPECT_EQ(Squares(result.pv[0]), Squares(shown));
            }
        }
    }
}

TEST_F(ModernThreads, AnAbortEndsEveryThread)
{
    roottest::SetUpGame("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    std::thread stopper([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        AtomicExchange(abortSearch, 1);
    });
    const auto [move, score] = Think(4, modern::MAX_DEPTH);
    stopper.join();
    AtomicExchange(abortSearch, 0);
    EXPECT_TRUE(IsLegal(move)) << Squares(move);
    // The helpers have stopped: their counts stand still, and the next search runs on them.
    const uint64_t helpers = modern::HelperNodes();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(modern::HelperNodes(), helpers);
    const auto [next, nextScore] = Think(4, 6);
    EXPECT_TRUE(IsLegal(next)) << Squares(next);
}

TEST_F(ModernThreads, TheCountChangesBetweenSearches)
{
    roottest::SetUpGame("8/5pk1/6p1/8/4P3/5K2/8/8 w - - 0 1");
    for (const int threads : { 3, 1, 6, 2, 2, modern::MAX_THREADS + 5 }) {
        SCOPED_TRACE(threads);
        const auto [move, score] = Think(threads, 12);
        EXPECT_TRUE(IsLegal(move)) << Squares(move);
        EXPECT_EQ(modern::SearchThreads(), std::min(threads, modern::MAX_THREADS));
    }
}

TEST_F(ModernThreads, EveryThreadClearsItsShareOfTheTable)
{
    // A small table of 2^10 buckets, full, cleared by a number of threads that does not divide
    // it: no entry may be left in any share.
    constexpr size_t ENTRIES = size_t { 1 } << 12;
    const size_t before = modern::sharedTable.Entries();
    ASSERT_TRUE(modern::SizeTableOnAll(ENTRIES));
    for (const int threads : { 1, 3, 7 }) {
        SCOPED_TRACE(threads);
        ASSERT_EQ(modern::SetSearchThreads(threads), threads);
        for (uint64_t key = 1; key <= 4 * ENTRIES; ++key)
            modern::sharedTable.Store(key * 0x9E3779B97F4A7C15ull, 0, 10, 5, 0, 3, 1);
        modern::ClearTableOnAll();
        int found = 0;
        modern::TableHit hit {};
        for (uint64_t key = 1; key <= 4 * ENTRIES; ++key)
            found += modern::sharedTable.Probe(key * 0x9E3779B97F4A7C15ull, 0, hit) ? 1 : 0;
        EXPECT_EQ(found, 0);
        EXPECT_EQ(modern::sharedTable.Hashfull(), 0);
    }
    ASSERT_TRUE(modern::SizeTableOnAll(before));
}

} // namespace
