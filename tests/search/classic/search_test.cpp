// The node procedure called directly on hand-made positions: repetition and fifty-move scores,
// the re-entry of internal iterative deepening, mate-band table bounds, the legality probe and
// the depth limit.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "board/repetition.h"
#include "search/classic/search.h"
#include "search/classic/searchstate.h"
#include "search/makemove.h"
#include "tests/board/hand_position.h"
#include "tests/search/root_fixture.h"
#include "tests/search/search_fixture.h"

namespace {

class SearchNode : public ::testing::Test {
protected:
    void SetUp() override
    {
        roottest::ClearSearchState();
        searchState->extensionPlyLimit = 0;
        AtomicExchange(searchState->tablebasePlyLimit, 0);
        searchState->rootSide = WHITE;
    }
    void TearDown() override
    {
        searchState->drawScore = 0;
        searchState->rootSide = WHITE;
    }

    // The record after White's move m from parent (the child a Black node works on).
    static Position After(const Position& parent, Move m)
    {
        Position child = parent;
        MakeSearchMoveWhite(child, m);
        return child;
    }
    static RepetitionEntry& RepetitionSlot(const Position& p, int side)
    {
        return searchState->repetitions[RepetitionIndex(p.hashKey, side)];
    }
};

// White king and rook against the bare black king: a1a2 is a quiet move, so the clock runs.
constexpr const char* ROOK_ENDING = "4k3/8/8/8/8/8/8/R3K3";

TEST_F(SearchNode, RepetitionAndFiftyMoveScores)
{
    struct Case {
        const char* name;
        int draw;
        int rootSide;
        int parentClock;
        int count; // 0: no entry
        int plyByte;
        bool drawn; // the node returns the expected score without searching
        int expected;
    };
    const Case cases[] = {
        { "on the search path", 0, WHITE, 3, 1, 1, true, -1 },
        { "game position seen twice", 0, WHITE, 3, 2, 0, true, -2 },
        { "engine to move, drawScore 100", 100, BLACK, 3, 1, 1, true, 99 },
        { "opponent to move, drawScore 100", 100, WHITE, 3, 1, 1, true, -101 },
        { "clock below four: no test", 0, WHITE, 2, 1, 1, false, -1 },
        { "fiftieth move", 0, WHITE, 99, 0, 0, true, 0 },
        { "fiftieth move, engine to move", 100, BLACK, 99, 0, 0, true, 100 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        roottest::ClearSearchState(c.draw);
        searchState->rootSide = c.rootSide;
        Position parent = searchtest::Prepared(ROOK_ENDING);
        parent.halfmoveClock = c.parentClock;
        const Move m = Mv("a1a2");
        const Position child = After(parent, m);
        if (c.count > 0)
            RepetitionSlot(child, BLACK) = { child.hashKey[1], static_cast<uint8_t>(c.count),
                static_cast<uint8_t>(c.plyByte) };
        const int score = SearchBlack(m, 0, 3 * PLY_UNIT, -SCORE_INFINITE, SCORE_INFINITE, parent);
        if (c.drawn) {
            EXPECT_EQ(score, c.expected);
        } else {
            EXPECT_NE(score, c.expected);
        }
    }
}

// The internal iterative deepening call re-enters its own node: the re-entry neither takes the
// node's own path mark for a repetition nor clears it (after a quiet move and after a capture).
TEST_F(SearchNode, IidReentryLeavesTheNodesOwnMark)
{
    struct Case {
        const char* name;
        const char* diagram;
        const char* move;
        int parentClock;
    };
    const Case cases[] = {
        { "quiet move", "4k3/pp6/8/8/8/8/6PP/R3K3", "a1a2", 3 },
        { "capture", "4k3/pp6/8/8/8/r7/6PP/R3K3", "a1a3", 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        roottest::ClearSearchState();
        Position parent = searchtest::Prepared(c.diagram);
        parent.halfmoveClock = c.parentClock;
        const Move m = Mv(c.move);
        const Position child = After(parent, m);
        RepetitionEntry& slot = RepetitionSlot(child, BLACK);
        slot = { child.hashKey[1], 1, 1 }; // the outer call's mark at ply 1
        const int reentry = SearchBlack(m, NODE_PV | NODE_IID | NODE_IID_ENTRY, 5 * PLY_UNIT,
            -SCORE_INFINITE, SCORE_INFINITE, parent);
        EXPECT_NE(reentry, -1) << "the re-entry took its own mark for a repetition";
        const RepetitionEntry after = slot; // packed: compare copies of its fields
        const uint32_t check = after.check;
        EXPECT_EQ(check, child.hashKey[1]);
        EXPECT_EQ(after.count, 1);
        EXPECT_EQ(after.ply, 1);
        const TtEntry* stored = TableProbe(child.hashKey, BLACK);
        ASSERT_NE(stored, nullptr) << "the re-entry searched nothing";
        const uint16_t storedMove = stored->move;
        EXPECT_NE(storedMove, 0);
    }
    // Without the re-entry flag the same mark is a repetition (after the quiet move).
    roottest::ClearSearchState();
    Position parent = searchtest::Prepared(cases[0].diagram);
    parent.halfmoveClock = 3;
    const Position child = After(parent, Mv("a1a2"));
    RepetitionSlot(child, BLACK) = { child.hashKey[1], 1, 1 };
    EXPECT_EQ(
        SearchBlack(Mv("a1a2"), NODE_PV, 5 * PLY_UNIT, -SCORE_INFINITE, SCORE_INFINITE, parent),
        -1);
}

// A full-width node that marks its position takes the mark away when it returns.
TEST_F(SearchNode, PathMarkLastsOnlyWhileTheNodeRuns)
{
    Position parent = searchtest::Prepared("4k3/pp6/8/8/8/8/6PP/R3K3");
    const Move m = Mv("a1a2");
    const Position child = After(parent, m);
    SearchBlack(m, NODE_PV, 5 * PLY_UNIT, -SCORE_INFINITE, SCORE_INFINITE, parent);
    const RepetitionEntry slot = RepetitionSlot(child, BLACK);
    EXPECT_EQ(slot.count, 0);
    EXPECT_EQ(slot.ply, REPETITION_FREE);
}

// Table bounds in the mate band keep their distance from the position, like exact scores;
// window edges beyond the band are no mates and stay.
TEST_F(SearchNode, MateBandBoundsAreMovedToTheReadingPly)
{
    struct Case {
        const char* name;
        int bound;
        int stored;
        int storedPly;
        int alpha;
        int beta;
        int expected; // read at ply 1
    };
    const Case cases[] = {
        { "lower bound, mate for the node", BOUND_LOWER, SCORE_MATE - 10, 5, 0, 100,
            SCORE_MATE - 6 },
        { "upper bound, mated", BOUND_UPPER, 10 - SCORE_MATE, 5, -100, 0, 6 - SCORE_MATE },
        { "exact mate", BOUND_EXACT, SCORE_MATE - 10, 5, -100, 100, SCORE_MATE - 6 },
        { "upper window edge", BOUND_UPPER, -SCORE_INFINITE, 5, -100, 0, -SCORE_INFINITE },
        { "lower window edge", BOUND_LOWER, SCORE_INFINITE, 5, 0, 100, SCORE_INFINITE },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        roottest::ClearSearchState();
        const Position parent = searchtest::Prepared(ROOK_ENDING);
        const Move m = Mv("a1a2");
        const Position child = After(parent, m);
        TableStore(child.hashKey, BLACK, c.stored, 0, c.bound, 20, c.storedPly);
        EXPECT_EQ(SearchBlack(m, 0, 3 * PLY_UNIT, c.alpha, c.beta, parent), c.expected);
    }
}

// A legality probe plays and tests the move and changes nothing but the node count.
TEST_F(SearchNode, ProbeOnlyTouchesNothingButTheNodeCount)
{
    struct Case {
        const char* name;
        const char* diagram;
        const char* castling;
        int side; // side of the move
        Move move;
        int expected;
    };
    const Case cases[] = {
        { "legal quiet move", ROOK_ENDING, "", WHITE, Mv("a1a5"), 0 },
        { "pinned piece leaves the line", "4r1k1/8/8/8/8/8/4B3/4K3", "", WHITE, Mv("e2d3"),
            SCORE_ILLEGAL },
        { "king steps into check", "4k3/8/8/8/8/8/r7/4K3", "", WHITE, Mv("e1e2"), SCORE_ILLEGAL },
        { "castling through an attacked square", "4k3/8/8/8/8/8/5r2/4K2R", "K", WHITE,
            MakeMove(E1, G1, MOVE_CASTLE_SHORT), SCORE_ILLEGAL },
        { "black capture", "4k3/8/8/3p4/4P3/8/8/4K3", "", BLACK, Mv("d5e4"), 0 },
        { "black king steps aside", "4k3/8/8/8/8/8/8/R3K3", "", BLACK, Mv("e8d7"), 0 },
        { "black king onto the rook's file", "4k3/8/8/8/8/8/8/3RK3", "", BLACK, Mv("e8d8"),
            SCORE_ILLEGAL },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        roottest::ClearSearchState();
        const Position parent = searchtest::Prepared(c.diagram, c.castling);
        // Something in every table, so that a write shows.
        searchState->historyTable[WHITE][5] = 7;
        searchState->killerMoves[BLACK][1] = 0x12345;
        searchState->counterMoves[WHITE][9] = 3;
        searchState->repetitions[17] = { 99, 1, 3 };
        TableStore(parent.hashKey, WHITE, 12, Mv("a1a2"), BOUND_EXACT, 4, 0);
        const std::vector<TtEntry> tt(transpositionTable, transpositionTable + ttMask + 1);
        const std::vector<RepetitionEntry> rep(
            searchState->repetitions, searchState->repetitions + REPETITION_ENTRIES);
        int32_t history[2][HISTORY_ENTRIES];
        std::memcpy(history, searchState->historyTable, sizeof history);
        uint32_t killers[2][KILLER_PLIES];
        std::memcpy(killers, searchState->killerMoves, sizeof killers);
        uint16_t counters[2][HISTORY_ENTRIES];
        std::memcpy(counters, searchState->counterMoves, sizeof counters);
        Move chainMoves[PV_PLIES];
        for (int k = 0; k < PV_PLIES; ++k)
            chainMoves[k] = searchState->pvNodes[k]->move = static_cast<Move>(k + 1);
        PvNode* heads[PV_PLIES];
        std::memcpy(heads, searchState->pvNodes, sizeof heads);

        const uint64_t before = searchState->nodeCount;
        const int flags = NODE_CHECK_LEGAL | NODE_PROBE_ONLY;
        const int r = c.side == WHITE ? SearchBlack(c.move, flags, 0, 0, 1, parent)
                                      : SearchWhite(c.move, flags, 0, 0, 1, parent);
        EXPECT_EQ(r, c.expected);
        EXPECT_EQ(searchState->nodeCount, before + 1);
        EXPECT_EQ(std::memcmp(tt.data(), transpositionTable, tt.size() * sizeof(TtEntry)), 0);
        EXPECT_EQ(
            std::memcmp(rep.data(), searchState->repetitions, rep.size() * sizeof(RepetitionEntry)),
            0);
        EXPECT_EQ(std::memcmp(history, searchState->historyTable, sizeof history), 0);
        EXPECT_EQ(std::memcmp(killers, searchState->killerMoves, sizeof killers), 0);
        EXPECT_EQ(std::memcmp(counters, searchState->counterMoves, sizeof counters), 0);
        EXPECT_EQ(std::memcmp(heads, searchState->pvNodes, sizeof heads), 0);
        for (int k = 0; k < PV_PLIES; ++k)
            EXPECT_EQ(searchState->pvNodes[k]->move, chainMoves[k]) << "chain " << k;
    }
    ResetPvChains();
}

// A node at the last ply evaluates statically (full width) or stands pat (quiescence); a search
// started just below it runs into that limit on every line without leaving the per-ply tables.
TEST_F(SearchNode, TheLastPlyEndsEveryLine)
{
    Position parent = searchtest::Prepared("8/8/8/4k3/8/8/8/KQ6");
    searchState->extensionPlyLimit = HORIZON_PLY + 1;
    for (int start : { HORIZON_PLY - 1, HORIZON_PLY - 6 }) {
        SCOPED_TRACE(start);
        roottest::ClearSearchState();
        parent.ply = start;
        const int s = SearchBlack(
            Mv("b1b5"), NODE_PV, 12 * PLY_UNIT, -SCORE_INFINITE, SCORE_INFINITE, parent);
        EXPECT_LT(s, 0); // Black, a queen down
        EXPECT_GT(s, -SCORE_MATE_BOUND);
    }
}

// The abort unwinds from the next node entry by the exception, whatever the depth.
TEST_F(SearchNode, AbortThrowsAtNodeEntry)
{
    const Position parent = searchtest::Prepared(ROOK_ENDING);
    AtomicExchange(abortSearch, 1);
    const uint64_t before = searchState->nodeCount;
    EXPECT_THROW(
        SearchBlack(Mv("a1a2"), NODE_PV, 6 * PLY_UNIT, -SCORE_INFINITE, SCORE_INFINITE, parent),
        SearchAborted);
    EXPECT_EQ(searchState->nodeCount, before);
    AtomicExchange(abortSearch, 0);
}

} // namespace
