// The modern search: its exchange evaluation, its table's buckets, its clock plan, and whole
// searches on game positions (legal answers, mates, stalemate and repetition).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "board/fen.h"
#include "board/movegen.h"
#include "board/movelist.h"
#include "board/notation.h"
#include "engine/game.h"
#include "eval/nnue/network.h"
#include "platform/atomic.h"
#include "search/modern/entry.h"
#include "search/modern/search.h"
#include "search/modern/see.h"
#include "search/modern/table.h"
#include "search/modern/timeplan.h"
#include "tests/engine/testgame.h"
#include "tests/search/modern_fixture.h"
#include "tests/search/root_fixture.h"
#include "tests/search/search_fixture.h"

namespace {

std::string Text(Move m)
{
    char text[MOVE_TEXT_SIZE];
    MoveToText(m, text);
    return text;
}

using moderntest::Squares;

// The game set up from fen, and the legal move of text in it.
Move SetUpAndFind(const char* fen, const char* text)
{
    roottest::SetUpGame(fen);
    for (const Move* m = testGame.moveList; *m != 0; ++m)
        if ((*m & MOVE_ILLEGAL) == 0 && Squares(*m & MOVE_LOW_MASK) == text)
            return *m & MOVE_LOW_MASK;
    return 0;
}

TEST(ModernSee, ExchangesOnOneSquare)
{
    const struct {
        const char* fen;
        const char* move;
        int value;
    } cases[] = {
        { "4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", 400 }, // a free pawn
        { "4k3/8/2p5/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", 0 }, // pawn for pawn
        { "4k3/8/2p5/3p4/8/8/3Q4/4K3 w - - 0 1", "d2d5", 400 - 3900 }, // queen for a pawn
        { "4k3/8/2p5/3p4/8/5N2/3R4/3RK3 w - - 0 1", "f3d4", 0 }, // a quiet move, unattacked
        { "3rk3/8/8/3p4/8/8/3R4/3RK3 w - - 0 1", "d2d5", 400 }, // the x-ray rook behind wins
        { "3rk3/3r4/8/3p4/8/8/3R4/3QK3 w - - 0 1", "d2d5", 400 - 2000 }, // doubled rooks win
        { "4k3/8/8/8/8/8/1r6/R3K3 w - - 0 1", "a1a8", 0 }, // a quiet move onto a free square
        { "4k3/8/8/2b5/3p4/4P3/8/4K3 w - - 0 1", "e3d4", 0 }, // the bishop takes back
        { "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "a1a8", 0 },
        { "1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7b8q", 2000 + 3900 - 400 }, // capture-promotion
        { "k7/2P5/8/8/8/8/8/4K3 w - - 0 1", "c7c8q", 3900 - 400 }, // a safe promotion
        { "8/2Pk4/8/8/8/8/8/4K3 w - - 0 1", "c7c8q", -400 }, // the king takes the queen
        { "4k3/8/8/3q4/4K3/8/8/8 w - - 0 1", "e4d5", 3900 }, // the king takes an undefended queen
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        const Move m = SetUpAndFind(c.fen, c.move);
        ASSERT_NE(m, 0u);
        Position p = testGame.position;
        EXPECT_EQ(modern::SeeValue(p, m, testGame.sideToMove), c.value);
        EXPECT_TRUE(modern::SeeAtLeast(p, m, testGame.sideToMove, c.value));
        EXPECT_FALSE(modern::SeeAtLeast(p, m, testGame.sideToMove, c.value + 1));
    }
}

TEST(ModernTable, BucketReplacement)
{
    modern::Table table;
    ASSERT_TRUE(table.Resize(modern::TT_BUCKET_ENTRIES)); // one bucket: every key meets
    EXPECT_EQ(table.Entries(), size_t { modern::TT_BUCKET_ENTRIES });
    modern::TableHit hit {};
    // Four keys fill the bucket, depths 1..4.
    for (uint64_t k = 1; k <= 4; ++k)
        table.Store(k, 0, 10 * static_cast<int>(k), 5, static_cast<Move>(k), static_cast<int>(k),
            modern::TT_BOUND_LOWER);
    for (uint64_t k = 1; k <= 4; ++k) {
        ASSERT_TRUE(table.Probe(k, 0, hit));
        EXPECT_EQ(hit.score, 10 * static_cast<int>(k));
        EXPECT_EQ(hit.depth, static_cast<int>(k));
        EXPECT_EQ(hit.eval, 5);
    }
    // A fifth replaces the shallowest.
    table.Store(5, 0, 50, 0, 5, 9, modern::TT_BOUND_EXACT);
    EXPECT_FALSE(table.Probe(1, 0, hit));
    EXPECT_TRUE(table.Probe(5, 0, hit));
    // The same key: a much shallower bound keeps the deeper entry (and an empty move keeps the
    // old one); an exact score replaces it.
    table.Store(4, 0, -7, 0, 0, 0, modern::TT_BOUND_UPPER);
    ASSERT_TRUE(table.Probe(4, 0, hit));
    EXPECT_EQ(hit.depth, 4);
    table.Store(4, 0, -7, 0, 0, 0, modern::TT_BOUND_EXACT);
    ASSERT_TRUE(table.Probe(4, 0, hit));
    EXPECT_EQ(hit.score, -7);
    EXPECT_EQ(hit.move, 4u);
    // Entries of an older search go before deeper current ones.
    table.NextGeneration();
    table.Store(6, 0, 60, 0, 6, 3, modern::TT_BOUND_LOWER); // takes the shallowest old (key 4)
    table.Store(7, 0, 70, 0, 7, 3, modern::TT_BOUND_LOWER);
    EXPECT_TRUE(table.Probe(6, 0, hit));
    EXPECT_TRUE(table.Probe(7, 0, hit));
    EXPECT_TRUE(table.Probe(5, 0, hit)); // the deepest old entry stays longest
    table.Store(8, 0, 80, 0, 8, 1, modern::TT_BOUND_LOWER);
    EXPECT_FALSE(table.Probe(5, 0, hit) && table.Probe(2, 0, hit) && table.Probe(3, 0, hit));
    EXPECT_TRUE(table.Probe(6, 0, hit) && table.Probe(7, 0, hit) && table.Probe(8, 0, hit));
    // A key that differs anywhere misses, and a clear empties the table.
    EXPECT_FALSE(table.Probe(6 ^ (uint64_t { 1 } << 63), 0, hit));
    table.Clear();
    EXPECT_FALSE(table.Probe(6, 0, hit));
}

TEST(ModernTable, MateScoresKeepTheirDistanceFromTheNode)
{
    modern::Table table;
    ASSERT_TRUE(table.Resize(1024));
    // Mate in 5 plies from the root found at ply 3 is mate in 2 from the node; read at ply 7 it
    // is mate in 9 from that root.
    table.Store(42, 3, SCORE_MATE - 5, 0, 0, 4, modern::TT_BOUND_EXACT);
    modern::TableHit hit {};
    ASSERT_TRUE(table.Probe(42, 7, hit));
    EXPECT_EQ(hit.score, SCORE_MATE - 9);
    table.Store(43, 2, 6 - SCORE_MATE, 0, 0, 4, modern::TT_BOUND_UPPER);
    ASSERT_TRUE(table.Probe(43, 0, hit));
    EXPECT_EQ(hit.score, 4 - SCORE_MATE);
}

TEST(ModernTime, BudgetFromTheClock)
{
    const struct {
        const char* name;
        modern::ClockState clock;
        int64_t soft;
        int64_t hard;
    } cases[] = {
        { "no clock, no limit", { false, 0, 0, 0, 0, 20 }, 0, 0 },
        { "no clock, a fixed time", { false, 0, 0, 0, 3000, 20 }, 0, 3000 },
        { "40 moves to go", { true, 60000, 0, 40, 0, 20 }, 1469, 5876 },
        { "sudden death", { true, 30000, 0, 0, 0, 20 }, 969, 3876 },
        { "with increment", { true, 5000, 100, 0, 0, 20 }, 232, 928 },
        // Below the increment: the clock grows back.
        { "a low clock with increment", { true, 400, 50, 0, 0, 20 }, 30, 120 },
        { "a tiny clock in sudden death", { true, 100, 0, 0, 0, 20 }, 5, 5 },
        { "a delay of 150 ms seen on the clock", { true, 5000, 50, 0, 0, 20, 150 }, 60, 240 },
        { "last move before the control", { true, 2000, 0, 1, 0, 20 }, 1370, 1370 },
        { "two moves to go", { true, 2000, 0, 2, 0, 20 }, 770, 770 },
        { "one legal move", { true, 60000, 0, 40, 0, 1 }, 0, 50 },
        { "a clock at its margin", { true, -30, 50, 0, 0, 20 }, 1, 1 },
        // The ends of 64 bits plan as a clock of about 35 years: nothing overflows.
        { "an increment of the largest 64-bit value", { true, 60000, INT64_MAX, 0, 0, 20 }, 23970,
            23970 },
        { "a clock of the largest 64-bit value", { true, INT64_MAX, 0, 0, 0, 20 }, 36650387561,
            146601550244 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const modern::TimeBudget b = modern::PlanTime(c.clock);
        EXPECT_EQ(b.softMs, c.soft);
        EXPECT_EQ(b.hardMs, c.hard);
        EXPECT_LE(b.softMs, b.hardMs == 0 ? b.softMs : b.hardMs);
    }
}

class ModernSearch : public ::testing::Test {
protected:
    void SetUp() override
    {
        roottest::ClearSearchState();
        modern::sharedTable.Clear();
        modern::MainWorker().Clear();
    }

    static std::pair<Move, int> Think(int depth) { return moderntest::Think(depth); }
    static bool IsLegal(Move m) { return IsListedLegal(testGame.moveList, m); }
};

TEST_F(ModernSearch, FindsMatesAndPlaysLegalMoves)
{
    const struct {
        const char* fen;
        int depth;
        const char* move; // nullptr: any legal move
        int score; // SCORE_NONE: not checked
    } cases[] = {
        { "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 4, "a1a8", SCORE_MATE - 1 },
        { "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1", 12, "g3g6",
            SCORE_MATE - 3 },
        { "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", 6, "h5f7",
            SCORE_MATE - 1 },
        { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 6, nullptr, SCORE_NONE },
        { "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 7, nullptr,
            SCORE_NONE },
        { "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 10, nullptr, SCORE_NONE },
        { "4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", 6, "b7b8q", SCORE_NONE },
        // In check with one way out.
        { "k7/8/8/8/8/8/6q1/7K w - - 0 1", 4, "h1g2", SCORE_NONE },
    };
    // With either evaluation (with the network, a debug build checks every accumulator the
    // search keeps against a fresh one).
    const int32_t kept = AtomicRead(nnue::modernEvalKind);
    for (const int eval : { nnue::EVAL_HCE, nnue::EVAL_NNUE }) {
        AtomicExchange(nnue::modernEvalKind, eval);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.fen) + (eval == nnue::EVAL_NNUE ? " network" : ""));
            SetUp();
            roottest::SetUpGame(c.fen);
            const auto [move, score] = Think(c.depth);
            EXPECT_TRUE(IsLegal(move)) << Text(move);
            if (c.move != nullptr) {
                EXPECT_EQ(Squares(move), c.move);
            }
            if (c.score != SCORE_NONE) {
                EXPECT_EQ(score, c.score);
            }
        }
    }
    AtomicExchange(nnue::modernEvalKind, kept);
}

TEST_F(ModernSearch, AvoidsStalemateWhenWinning)
{
    // Qb6 stalemates; the search must mate instead.
    roottest::SetUpGame("k7/8/2K5/8/8/8/8/1Q6 w - - 0 1");
    const auto [move, score] = Think(6);
    EXPECT_GT(score, SCORE_MATE_BOUND) << Text(move);
    Position after = testGame.position;
    MoveList replies;
    EXPECT_NE(GenerateBlack(replies, move, after), STATUS_STALEMATE) << Text(move);
}

TEST_F(ModernSearch, TakesADrawByRepetitionWhenLost)
{
    // A queen down, White can repeat a position of the game: the knight's return does.
    roottest::SetUpGame("4k3/8/8/8/8/8/q7/6NK w - - 0 1");
    for (const char* text : { "g1f3", "a2b2", "f3g1", "b2a2" }) {
        char buffer[8];
        std::strcpy(buffer, text);
        ASSERT_EQ(testGame.PlayMove(ParseMove(buffer, testGame.sideToMove)), PLAY_OK) << text;
    }
    const auto [move, score] = Think(8);
    EXPECT_EQ(Squares(move), "g1f3");
    EXPECT_EQ(score, 0);
}

TEST_F(ModernSearch, SameDepthSameTree)
{
    // A search to a fixed depth depends on the position alone.
    const char* fen = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 1";
    roottest::SetUpGame(fen);
    const uint64_t first = moderntest::Search(8).nodes;
    SetUp();
    roottest::SetUpGame(fen);
    EXPECT_EQ(moderntest::Search(8).nodes, first);
}

} // namespace
