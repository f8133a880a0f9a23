#include "search/classic/pv.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "board/movegen.h"
#include "board/notation.h"
#include "engine/core.h"
#include "engine/game.h"
#include "platform/atomic.h"
#include "search/classic/search.h"
#include "search/classic/searchstate.h"
#include "search/classic/tt.h"
#include "tests/engine/engineprocess.h"
#include "tests/engine/game_fields.h"
#include "tests/engine/testgame.h"

namespace {

Move M(const char* text, int side = WHITE)
{
    char copy[16];
    std::strncpy(copy, text, sizeof copy - 1);
    copy[sizeof copy - 1] = '\0';
    return ParseMove(copy, side);
}

// The moves of chain ply, from its first node to its first 0.
std::vector<Move> ChainMoves(int ply)
{
    std::vector<Move> moves;
    for (const PvNode* node = searchState->pvNodes[ply]; node != nullptr && node->move != 0;
         node = node->next)
        moves.push_back(node->move);
    return moves;
}

int ChainLength(int ply)
{
    int length = 0;
    for (const PvNode* node = searchState->pvNodes[ply]; node != nullptr; node = node->next)
        ++length;
    return length;
}

std::vector<Move> LineMoves(const Move* line)
{
    std::vector<Move> moves;
    for (int i = 0; i < PV_LINE_WORDS && line[i] != 0; ++i)
        moves.push_back(line[i]);
    return moves;
}

// Chain 0 holds moves (at most 40), then the line ends.
void SetChainZero(const std::vector<Move>& moves)
{
    ResetPvChains();
    PvNode* node = searchState->pvNodes[0];
    for (const Move move : moves) {
        node->move = move;
        node = node->next;
    }
}

class PvTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedPost = AtomicRead(postEnabled);
        savedNodes = searchState->nodeCount;
        ResetPvChains();
        ClearPv();
    }
    void TearDown() override
    {
        AtomicExchange(postEnabled, savedPost);
        searchState->nodeCount = savedNodes;
        ResetPvChains();
        ClearPv();
    }

private:
    int32_t savedPost = 0;
    uint64_t savedNodes = 0;
};

TEST(FormatScoreTest, ScoreTextsOfTheLog)
{
    struct Case {
        int score;
        const char* text;
    };
    const Case cases[] = {
        { 2, "+0.00 " }, // the single-precision factor leaves 0.00499999
        { 130, "+0.32 " },
        { -400, "-1.00 " },
        { 0, "+0.00 " }, // the number supplies its own sign
        { -1, "-0.00 " },
        { 32000, "+80.00 " },
        { SCORE_NONE, " " },
        { 32767, "+INF " },
        { -32767, "-INF " },
        { 32699, "+MAT1 " },
        { -32698, "-MAT1 " },
        { 32697, "+MAT2 " },
        { 32695, "+MAT3 " },
        { -32001, "-MAT350 " },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        char out[32];
        std::memset(out, 'x', sizeof out);
        FormatScore(out, c.score);
        EXPECT_STREQ(out, c.text);
    }
}

TEST_F(PvTest, ThinkingLineFormat)
{
    const std::vector<Move> line = { M("e2e4"), M("e7e5", BLACK), M("g1f3") };
    struct Case {
        const char* name;
        int post;
        int score;
        uint64_t nodesAtStart;
        uint64_t nodes;
        int seconds;
        int iteration;
        const char* text;
    };
    const uint64_t big = UINT64_C(5000000000);
    const Case cases[] = {
        { "the example", 1, 130, 0, 854013, 12, 7, "7  32  1200  854013 e2e4 e7e5 g1f3 \n" },
        { "no second yet counts as one", 1, -400, 0, 12, 0, 2,
            "2 -100   100      12 e2e4 e7e5 g1f3 \n" },
        { "score / 4 toward zero", 1, -3, 0, 0, 1, 3, "3   0   100       0 e2e4 e7e5 g1f3 \n" },
        { "nodes since the start, 64 bits", 1, 8, big, big + 4294967296ull + 5, 100, 12,
            "12   2 10000 4294967301 e2e4 e7e5 g1f3 \n" },
        { "nothing on the first iteration", 1, 130, 0, 10, 1, 1, "" },
        { "nothing with NOPOST", 0, 130, 0, 10, 1, 5, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AtomicExchange(postEnabled, c.post);
        ThinkingReport report;
        report.depth = c.iteration;
        report.score = c.score;
        report.nodes = c.nodes - c.nodesAtStart;
        report.milliseconds = static_cast<uint32_t>(c.seconds) * 1000u + 7u;
        std::copy(line.begin(), line.end(), report.pv);
        const std::string output
            = CaptureOutput([&] { PostedThinking().thinking(nullptr, report); });
        EXPECT_EQ(output, c.text);
    }
}

// The forms of a mate score: the design's score units, the extended mode's 100000 + N, the
// tool's words; other scores alike in all three.
TEST_F(PvTest, ThinkingLineMateForms)
{
    const Move pv[] = { M("e2e4"), 0 };
    struct Case {
        int score;
        int moves; // MateMoves
        const char* asScore;
        const char* inMoves;
        const char* asWords;
    };
    const Case cases[] = {
        { SCORE_MATE - 1, 1, "3 8174", "3 100001", "3 mate 1" },
        { SCORE_MATE - 3, 2, "3 8174", "3 100002", "3 mate 2" },
        { SCORE_MATE - 7, 4, "3 8173", "3 100004", "3 mate 4" },
        { 2 - SCORE_MATE, -1, "3 -8174", "3 -100001", "3 mate -1" },
        { 4 - SCORE_MATE, -2, "3 -8174", "3 -100002", "3 mate -2" },
        { 130, 0, "3  32", "3  32", "3  32" },
        { SCORE_MATE_BOUND, 0, "3 8000", "3 8000", "3 8000" },
        { SCORE_NONE, 0, "3 8190", "3 8190", "3 8190" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        EXPECT_EQ(MateMoves(c.score), c.moves);
        const auto head = [&](MateShown mates) {
            const std::string line = ThinkingLine(c.score, 5, 100, 3, 0, pv, mates);
            return line.substr(0, line.find("   100"));
        };
        EXPECT_EQ(head(MateShown::AsScore), c.asScore);
        EXPECT_EQ(head(MateShown::InMoves), c.inMoves);
        EXPECT_EQ(head(MateShown::AsWords), c.asWords);
    }
    // The extra fields stand between the nodes and the variation, with a tab before it.
    EXPECT_EQ(ThinkingLine(130, 5, 100, 3, 0, pv, MateShown::InMoves, "9 5000 0"),
        "3  32   100       5 9 5000 0\te2e4 \n");
}

TEST_F(PvTest, PublishedLineHoldsAtMost39Moves)
{
    struct Case {
        int chainMoves;
        size_t published;
    };
    const Case cases[] = { { 0, 0 }, { 1, 1 }, { 39, 39 }, { 40, 39 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chainMoves);
        std::vector<Move> moves;
        for (int i = 0; i < c.chainMoves; ++i)
            moves.push_back(MakeMove(i % 64, (i + 9) % 64));
        SetChainZero(moves);
        std::memset(
            searchState->pvLine, 0x55, sizeof searchState->pvLine); // stale words must not survive
        PublishPv();
        const std::vector<Move> expected(moves.begin(), moves.begin() + c.published);
        EXPECT_EQ(LineMoves(searchState->pvLine), expected);
        EXPECT_EQ(searchState->pvLine[PV_LINE_WORDS - 1], 0u);
        EXPECT_EQ(
            std::memcmp(searchState->pvLine, searchState->shownPv, sizeof searchState->pvLine), 0);
        Move copied[VARIATION_WORDS];
        CopyShownPv(copied);
        EXPECT_EQ(std::memcmp(copied, searchState->shownPv, sizeof searchState->shownPv), 0);
    }
}

// A small tree walked the way the node procedure walks it: entry starts the parent's chain,
// a move that beats alpha attaches its child's chain. Tails are exchanged, never copied, so
// every chain keeps its length.
TEST_F(PvTest, ChainsFollowTheBestLine)
{
    const Move a = MakeMove(12, 28), b = MakeMove(52, 36), c = MakeMove(6, 21);
    const Move d = MakeMove(51, 35), e = MakeMove(57, 42), f = MakeMove(5, 33);
    StartPv(*searchState, 0, a); // root move a: the node at ply 1
    StartPv(*searchState, 1, b); //   its move b: the node at ply 2
    StartPv(*searchState, 2, c); //     its move c: a leaf at ply 3
    AttachPv(*searchState, 2); //     c beats alpha at ply 2
    AttachPv(*searchState, 1); //   b beats alpha at ply 1
    EXPECT_EQ(ChainMoves(0), (std::vector<Move> { a, b, c }));
    StartPv(*searchState, 1, d); //   d does not beat alpha
    EXPECT_EQ(ChainMoves(0), (std::vector<Move> { a, b, c }));
    StartPv(*searchState, 1, e); //   e does, with f below it
    StartPv(*searchState, 2, f);
    AttachPv(*searchState, 2);
    AttachPv(*searchState, 1);
    EXPECT_EQ(ChainMoves(0), (std::vector<Move> { a, e, f }));
    for (int ply = 0; ply < PV_PLIES; ++ply)
        EXPECT_EQ(ChainLength(ply), PV_PLIES - ply) << ply;
    PublishPv();
    EXPECT_EQ(LineMoves(searchState->shownPv), (std::vector<Move> { a, e, f }));

    // The next root move starts chain 0 afresh.
    StartPv(*searchState, 0, d);
    EXPECT_EQ(ChainMoves(0), (std::vector<Move> { d }));
    StartPv(*searchState, PV_PLIES - 1, c); // the last chain has a single node
    EXPECT_EQ(ChainMoves(PV_PLIES - 1), (std::vector<Move> { c }));
}

TEST_F(PvTest, ClearAndShift)
{
    SetChainZero({ M("e2e4"), M("e7e5", BLACK), M("g1f3") });
    PublishPv();
    ShiftPv();
    EXPECT_EQ(LineMoves(searchState->pvLine), (std::vector<Move> { M("e7e5", BLACK), M("g1f3") }));
    ShiftPv();
    ShiftPv();
    ShiftPv(); // an empty line stays empty
    EXPECT_EQ(LineMoves(searchState->pvLine), std::vector<Move> {});

    std::vector<Move> full;
    for (int i = 0; i < 39; ++i)
        full.push_back(MakeMove(i, i + 8));
    SetChainZero(full);
    PublishPv();
    ShiftPv();
    EXPECT_EQ(LineMoves(searchState->pvLine), std::vector<Move>(full.begin() + 1, full.end()));

    // Clearing empties the line, the displayed copy (nothing of this search reaches the log
    // when the next one stops before its first result) and the first node of every chain.
    ClearPv();
    EXPECT_EQ(LineMoves(searchState->pvLine), std::vector<Move> {});
    EXPECT_EQ(LineMoves(searchState->shownPv), std::vector<Move> {});
    for (int ply = 0; ply < PV_PLIES; ++ply)
        EXPECT_EQ(searchState->pvNodes[ply]->move, 0u) << ply;
}

class StorePvTest : public PvTest {
protected:
    void SetUp() override
    {
        PvTest::SetUp();
        gametest::EnsureHashTables();
        ClearHashTable();
        testGame.NewGame();
        testGame.SetupStart();
    }
    void TearDown() override
    {
        testGame.NewGame();
        testGame.SetupStart();
        ClearHashTable();
        PvTest::TearDown();
    }

    static void SetLine(const std::vector<Move>& moves)
    {
        std::memset(searchState->pvLine, 0, sizeof searchState->pvLine);
        for (size_t i = 0; i < moves.size(); ++i)
            searchState->pvLine[i] = moves[i];
    }

    // The table moves met walking from the game position along moves, as far as each
    // position's entry (of its side to move) carries the variation's move.
    static std::vector<Move> StoredAlong(const std::vector<Move>& moves)
    {
        std::vector<Move> stored;
        Position p = testGame.position;
        int side = testGame.sideToMove;
        for (const Move move : moves) {
            ComputeHashKeys(p);
            const TtEntry* entry = TableProbe(p.hashKey, side);
            if (entry == nullptr || entry->move != move || TtBound(*entry) != BOUND_MOVE_ONLY
                || entry->generation != ttGeneration)
                break;
            stored.push_back(move);
            MoveList list;
            if ((GenerateFor(side ^ 1, list, move, p) & MOVE_ILLEGAL) != 0)
                break;
            side ^= 1;
        }
        return stored;
    }
};

TEST_F(StorePvTest, StopsAtAMoveNotLegalWhereItStands)
{
    struct Case {
        const char* name;
        std::vector<const char*> setup; // played in the game first
        std::vector<const char*> line;
        size_t stored;
    };
    const Case cases[] = {
        { "a legal line", {}, { "e2e4", "e7e5", "g1f3", "b8c6" }, 4 },
        { "a move from an empty square", {}, { "e2e4", "e7e5", "e2e4", "b8c6" }, 2 },
        { "a move into check", { "e2e4", "f7f6", "d1h5" }, { "e8f7", "g1f3" }, 0 },
        { "the wrong side's move", {}, { "e7e5", "e2e4" }, 0 },
        { "a move past mate", { "f2f3", "e7e5", "g2g4" }, { "d8h4", "e1f2" }, 1 },
        { "en passant at the start", { "e2e4", "a7a6", "e4e5", "d7d5" }, { "e5d6ep", "c7d6" }, 2 },
        { "en passant not allowed by the last move", { "e2e4", "d7d5", "e4e5", "a7a6" },
            { "e5d6ep", "c7d6" }, 0 },
        { "en passant inside the line", {}, { "e2e4", "a7a6", "e4e5", "d7d5", "e5d6ep" }, 5 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testGame.NewGame();
        testGame.SetupStart();
        ClearHashTable();
        for (const char* text : c.setup)
            ASSERT_GE(testGame.PlayMove(M(text, testGame.sideToMove)), 0) << text;
        std::vector<Move> moves;
        int side = testGame.sideToMove;
        for (const char* text : c.line) {
            moves.push_back(M(text, side));
            side ^= 1;
        }
        SetLine(moves);
        testGame.SaveToPosition();
        StorePvInTable(testGame.sideToMove, testGame.position);
        const std::vector<Move> stored = StoredAlong(moves);
        EXPECT_EQ(stored, std::vector<Move>(moves.begin(), moves.begin() + c.stored));
    }
}

} // namespace
