/*
 * Checks how the classic search orders a node's moves and which moves it keeps near the leaves.
 * Each case writes its killers, counter move and history into the global searchState through
 * Install, generates the real move list for a small position, runs the ordering or the selection
 * on it, and reads the scores from the upper 16 bits of the entries. Ordered and ExpectScores do
 * this for the full ordering, RunFrontierCase for the selection. Tables must be installed before
 * the ordering runs, and they stay in place until the next Install.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "search/classic/ordering.h"
#include "search/classic/searchstate.h"
#include "search/searchgen.h"
#include "tests/search/search_fixture.h"

namespace {

// What one case wants the search to remember. Fields left at zero stand for "nothing stored".
struct Tables {
    Move incoming = 0;
    Move counter = 0; // stored for incoming
    Move killerNew = 0;
    Move killerOld = 0;
    int32_t historyMax = 0;
    std::vector<std::pair<Move, int32_t>> history;
};

// Killers are stored by ply, so Install and NodeAt must use the same one; otherwise the ordering
// would look in an empty slot.
constexpr int NODE_PLY = 3;

void Install(int side, const Tables& t)
{
    // searchState outlives a case, so everything is cleared first and no entry from an earlier
    // case can affect a score.
    ClearHistory();
    ClearCounterMoves();
    ClearKillers();
    // With no incoming move the counter goes to entry 0, where cut-offs below a null move put it.
    if (t.counter)
        searchState->counterMoves[side][t.incoming & MOVE_SQUARES_MASK]
            = static_cast<uint16_t>(t.counter);
    // Both killers share one word, the newer in the low 16 bits and the older in the high 16.
    searchState->killerMoves[side][NODE_PLY] = (t.killerOld << 16) | t.killerNew;
    searchState->historyMax[side] = t.historyMax;
    for (const auto& [m, v] : t.history)
        searchState->historyTable[side][m & MOVE_SQUARES_MASK] = v;
}

Position NodeAt(const char* diagram, const char* castling = "")
{
    Position p = BuildPosition(diagram, castling);
    p.ply = NODE_PLY;
    return p;
}

int Generate(int side, const Position& p, Move incoming, Move* list)
{
    return side == WHITE ? GenerateSearchMovesWhite(p, incoming, list)
                         : GenerateSearchMovesBlack(p, incoming, list);
}

// Scores by move after ordering the node's full list.
std::map<Move, uint32_t> Ordered(int side, const Position& p, Move tableMove, const Tables& t)
{
    Install(side, t);
    MoveList list;
    Generate(side, p, t.incoming, list);
    if (side == WHITE)
        OrderMovesWhite(list, tableMove, t.incoming, p);
    else
        OrderMovesBlack(list, tableMove, t.incoming, p);
    std::map<Move, uint32_t> scores;
    // The list ends with a zero move. An entry holds the move in its low part and the score above
    // it, so the map is keyed by the bare move.
    for (const Move* m = list; *m; ++m)
        scores[*m & MOVE_LOW_MASK] = *m >> 16;
    return scores;
}

struct Expect {
    Move move;
    uint32_t score;
};

void ExpectScores(const std::map<Move, uint32_t>& scores, const std::vector<Expect>& expected)
{
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.move);
        // Checked first because at() throws for an absent key, and a mistyped move should be
        // reported by name.
        ASSERT_EQ(scores.count(e.move), 1u) << "move not listed";
        EXPECT_EQ(scores.at(e.move), e.score);
    }
}

// White to move; d5 guarded by pawns on c6 and e6, black pawn b4 covers a3 and c3, and a black
// pawn on a7 that must not be taken for a guard of h5 across the board edge.
constexpr const char* whiteNode = "4k3/p7/2p1p3/3p3p/1p2P3/8/P7/1N1QK3";

TEST(OrderMoves, ScoresByTheRulesInTheirOrder)
{
    const Position p = NodeAt(whiteNode);
    Tables t;
    t.incoming = Mv("h6h5");
    t.counter = Mv("b1d2");
    t.killerNew = Mv("e1e2");
    t.killerOld = Mv("e1f1");
    t.historyMax = 1000;
    // The high values on b1c3 and b1d2 show which rule wins: c3 is covered by the b4 pawn and d2
    // is the counter move, so neither may score 999. For a2a3 the guard does not count, because a
    // pawn is moving, and its 1000 comes through.
    t.history
        = { { Mv("a2a3"), 1000 }, { Mv("e4e5"), 7 }, { Mv("b1d2"), 999 }, { Mv("b1c3"), 999 } };
    ExpectScores(Ordered(WHITE, p, Mv("e1f2"), t),
        {
            { Mv("e1f2"), ORDER_TABLE_MOVE },
            { Mv("e4d5"), ORDER_CAPTURE_BASE }, // a guarded pawn taken without loss
            { Mv("d1d5"), ORDER_PAWN_GUARDED }, // queen takes a pawn a pawn guards
            { Mv("d1h5"), ORDER_CAPTURE_BASE - 9 }, // not guarded: a7 lies across the edge from h5
            { Mv("b1c3"), ORDER_PAWN_GUARDED }, // a knight onto a square a pawn attacks
            { Mv("b1a3"), ORDER_PAWN_GUARDED },
            { Mv("a2a3"), 1000 }, // a pawn may step there: history
            { Mv("b1d2"), ORDER_COUNTER_MOVE },
            { Mv("e1e2"), ORDER_KILLER_NEW },
            { Mv("e1f1"), ORDER_KILLER_OLD },
            { Mv("e4e5"), 7 },
            { Mv("a2a4"), 0 },
        });
    EXPECT_EQ(searchState->historyShift, 0);

    // After the null move no counter move is looked up, whatever entry 0 of the table holds.
    Tables afterNull;
    // With no incoming move Install puts this into entry 0. If the ordering looked there, b1d2
    // would score as a counter move and not take its 999 from history.
    afterNull.counter = Mv("b1d2");
    afterNull.historyMax = 1000;
    afterNull.history = { { Mv("b1d2"), 999 } };
    ExpectScores(Ordered(WHITE, p, 0, afterNull), { { Mv("b1d2"), 999 } });
}

TEST(OrderMoves, HistoryIsShiftedIntoSixteenBits)
{
    const Position p = NodeAt(whiteNode);
    struct Case {
        int32_t historyMax;
        int32_t counter;
        int shift;
        uint32_t score;
    };
    // The shift is the smallest that brings historyMax down to 65535 or less. For 200000 one step
    // gives 100000, still too large, and two give 50000, so the shift is 2. The largest 32-bit
    // value needs 15 steps and ends exactly at 65535.
    const Case cases[] = {
        { 65535, 65510, 0, 65510 }, // unshifted, a counter this high passes the killers
        { 65536, 65536, 1, 32768 },
        { 131071, 131071, 1, 65535 },
        { 200000, 200000, 2, 50000 },
        { 0x7FFFFFFF, 0x7FFFFFFF, 15, 65535 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.historyMax);
        Tables t;
        t.historyMax = c.historyMax;
        t.history = { { Mv("e4e5"), c.counter } };
        ExpectScores(Ordered(WHITE, p, 0, t), { { Mv("e4e5"), c.score } });
        EXPECT_EQ(searchState->historyShift, c.shift);
    }
}

TEST(OrderMoves, PromotionsAndTheTableMoveComeFirst)
{
    const Position p = NodeAt("r1n1k3/1P6/8/8/8/8/8/4K3");
    // Promotions fall by one from queen to knight, 65526 to 65523, and taking a piece on the way
    // adds nothing: b7a8q scores the same as b7b8q. The knight promotion on b8 leaves this ladder
    // only because it is the table move.
    ExpectScores(Ordered(WHITE, p, Mv("b7b8n"), Tables {}),
        {
            { Mv("b7b8q"), 65526 },
            { Mv("b7b8r"), 65525 },
            { Mv("b7b8b"), 65524 },
            { Mv("b7b8n"), ORDER_TABLE_MOVE },
            { Mv("b7a8q"), 65526 },
            { Mv("b7c8n"), 65523 },
        });
}

// Black to move after e2e4: en passant and castling are quiet moves; the white pawn on b2
// guards a3, and a white pawn on a3 must not guard h3 across the edge.
TEST(OrderMoves, BlackMirrorsTheGuardsAndTreatsCastlingAndEnPassantAsQuiet)
{
    const Position p = NodeAt("r3k2r/8/8/8/3pP3/P7/1P6/4K3", "kq");
    Tables t;
    // The double step that makes d4e3 available as an en passant capture; the generator is given
    // it as the incoming move.
    t.incoming = Mv("e2e4");
    // Castling moves are stored as killers here because killer scores on them show that they are
    // ranked with the quiet moves.
    t.killerNew = BLACK_CASTLE_SHORT;
    t.killerOld = BLACK_CASTLE_LONG;
    t.historyMax = 1000;
    t.history = { { Mv("d4e3"), 300 }, { Mv("h8h3"), 777 } };
    ExpectScores(Ordered(BLACK, p, 0, t),
        {
            { Mv("a8a3"), ORDER_PAWN_GUARDED },
            { Mv("h8h3"), 777 },
            { Mv("d4e3") | MOVE_EN_PASSANT, 300 },
            { BLACK_CASTLE_SHORT, ORDER_KILLER_NEW },
            { BLACK_CASTLE_LONG, ORDER_KILLER_OLD },
            { Mv("d4d3"), 0 },
        });
}

// No expected score is negative, so this cannot be mistaken for a kept move's score.
constexpr int DROPPED = -1;

struct FrontierCase {
    const char* name;
    const char* diagram;
    int side;
    bool twoPly;
    Move tableMove;
    Tables tables;
    std::vector<std::pair<Move, int>> expected; // score, or DROPPED
};

void RunFrontierCase(const FrontierCase& c)
{
    SCOPED_TRACE(c.name);
    const Position p = NodeAt(c.diagram);
    Install(c.side, c.tables);
    MoveList list;
    const int n = Generate(c.side, p, c.tables.incoming, list);
    // A copy is needed because the selection works on the list in place, and the checks below
    // compare its result with what was generated.
    const std::vector<Move> generated(list, list + n);
    const int kept = c.side == WHITE
        ? SelectFrontierMovesWhite(list, c.tableMove, c.tables.incoming, c.twoPly, p)
        : SelectFrontierMovesBlack(list, c.tableMove, c.tables.incoming, c.twoPly, p);
    // The shortened list must again end in a zero move right after the last kept one, for readers
    // that walk it to the end.
    EXPECT_EQ(list[kept], 0u);
    std::map<Move, int> scores;
    size_t lastIndex = 0;
    for (int i = 0; i < kept; ++i) {
        const Move m = list[i] & MOVE_LOW_MASK;
        scores[m] = static_cast<int>(list[i] >> 16);
        const size_t index = std::find(generated.begin(), generated.end(), m) - generated.begin();
        ASSERT_LT(index, generated.size()) << "kept move " << m << " was not listed";
        // The index must strictly rise, so a move kept twice is caught as well as two moves that
        // changed places.
        EXPECT_TRUE(i == 0 || index > lastIndex) << "kept moves leave list order";
        lastIndex = index;
    }
    for (const auto& [m, score] : c.expected) {
        SCOPED_TRACE(m);
        // Without this a mistyped move would count as dropped and the case would pass for the
        // wrong reason.
        ASSERT_NE(std::find(generated.begin(), generated.end(), m), generated.end())
            << "move not listed";
        EXPECT_EQ(scores.count(m) ? scores[m] : DROPPED, score);
    }
}

TEST(SelectFrontierMoves, TwoPliesKeepChecksPinsAndApproaches)
{
    // A rook reaching a line to the king scores 201, a bishop 200 and a queen 202. One enemy piece
    // between still counts, as a pin; two enemy pieces or one of the mover's own do not. In the
    // capture on e6 the division truncates toward zero: -1000 / 400 is -2, which gives 898.
    const FrontierCase cases[] = {
        { "rook lines", "4k3/8/4n3/8/R7/8/4R3/K7", WHITE, true, 0, {},
            { { Mv("a4e4"), 201 }, // pins the knight
                { Mv("a4a8"), 201 }, // checks along the back rank
                { Mv("e2e4"), DROPPED }, // runs along the line it would open
                { Mv("e2e6"), 898 }, // capture: (1200 - 2200) / 400 + 900
                { Mv("a4d4"), DROPPED } } },
        { "two pieces between", "4k3/4p3/4n3/8/R7/8/8/K7", WHITE, true, 0, {},
            { { Mv("a4e4"), DROPPED } } },
        { "own piece between", "4k3/8/4N3/8/R7/8/8/K7", WHITE, true, 0, {},
            { { Mv("a4e4"), DROPPED }, { Mv("e6f8"), 100 }, { Mv("e6g7"), 100 },
                { Mv("e6c5"), DROPPED } } },
        { "bishop and queen", "4k3/8/8/8/8/7Q/2B5/K7", WHITE, true, 0, {},
            { { Mv("c2a4"), 200 }, { Mv("c2g6"), 200 }, { Mv("c2d3"), DROPPED },
                { Mv("h3h5"), 202 }, { Mv("h3e6"), 202 }, { Mv("h3d7"), 302 }, { Mv("h3h8"), 202 },
                { Mv("h3f5"), DROPPED }, { Mv("h3a3"), DROPPED } } },
        { "king and pawns", "4k3/P7/1PK5/8/8/8/8/8", WHITE, true, 0, {},
            { { Mv("c6c7"), 15 }, { Mv("c6d6"), 15 }, { Mv("c6d7"), DROPPED },
                { Mv("c6b5"), DROPPED }, { Mv("b6b7"), 30 }, { Mv("a7a8q"), 2996 },
                { Mv("a7a8r"), DROPPED } } },
        { "promotions near the king", "1r3k2/P3P3/8/8/8/8/8/4K3", WHITE, true, 0, {},
            { { Mv("e7e8q"), 2996 }, { Mv("e7e8r"), 20 }, { Mv("a7a8r"), DROPPED },
                { Mv("a7b8q"), 2996 }, { Mv("a7b8n"), 904 } } },
        { "black rook pins against the white king", "k7/8/8/r7/8/4N3/8/4K3", BLACK, true, 0, {},
            { { Mv("a5e5"), 201 }, { Mv("a5a1"), 201 }, { Mv("a5a2"), DROPPED } } },
        { "black pawn to its seventh rank", "4k3/8/8/8/8/1p6/8/7K", BLACK, true, 0, {},
            { { Mv("b3b2"), 30 } } },
        { "rook and bishop next to the king", "4k3/8/8/8/8/B7/8/K2R4", WHITE, true, 0, {},
            { { Mv("d1d7"), 101 }, { Mv("d1d8"), 101 }, { Mv("a3e7"), 99 },
                { Mv("a3d6"), DROPPED } } }, // d6 is a knight's jump from e8, not a line
    };
    for (const FrontierCase& c : cases)
        RunFrontierCase(c);
}

TEST(SelectFrontierMoves, OnePlyKeepsOnlyCapturesAndQueenPromotions)
{
    // The incoming double step is what lets the generator list e5d6 as an en passant capture.
    Tables ep;
    ep.incoming = Mv("d7d5");
    const Move enPassant = Mv("e5d6") | MOVE_EN_PASSANT;
    // The same promotion position appears in the two-ply cases. There e7e8r is kept with 20, here
    // it is dropped, while the capturing a7b8n keeps its 904 at both depths.
    const FrontierCase cases[] = {
        { "the quiet table move is dropped", "4k3/8/8/3pP3/8/8/8/4K3", WHITE, false, Mv("e5e6"), ep,
            { { enPassant, 900 }, { Mv("e5e6"), DROPPED }, { Mv("e1e2"), DROPPED } } },
        { "promotions at one ply", "1r3k2/P3P3/8/8/8/8/8/4K3", WHITE, false, 0, {},
            { { Mv("e7e8q"), 2996 }, { Mv("e7e8r"), DROPPED }, { Mv("a7b8n"), 904 },
                { Mv("a7b8q"), 2996 } } },
        { "a checking rook move is dropped", "4k3/8/8/8/R7/8/8/K7", WHITE, false, 0, {},
            { { Mv("a4a8"), DROPPED } } },
    };
    for (const FrontierCase& c : cases)
        RunFrontierCase(c);
}

TEST(SelectFrontierMoves, PreferredMoveGainsTwoThousand)
{
    // An ordinary 900 here, as the capture of a pawn by a pawn, so a score of 2900 shows that the
    // preference was given.
    const Move enPassant = Mv("e5d6") | MOVE_EN_PASSANT;
    auto tables = [&](Move counter, Move killerNew, Move killerOld) {
        Tables t;
        t.incoming = Mv("d7d5");
        t.counter = counter;
        t.killerNew = killerNew;
        t.killerOld = killerOld;
        return t;
    };
    const char* diagram = "4k3/8/8/3pP3/8/8/8/4K3";
    Tables afterNull; // no incoming move, a counter move in entry 0
    afterNull.counter = Mv("e4d5");
    // The order of preference is table move, counter move, newer killer, older killer. The fifth
    // case shows that the choice is made before moves are dropped: e5e6 is quiet and goes at one
    // ply, yet the counter move does not inherit the bonus and stays at 900.
    const FrontierCase cases[] = {
        { "table move", diagram, WHITE, false, enPassant, tables(0, 0, 0),
            { { enPassant, 2900 } } },
        { "counter move without a table move", diagram, WHITE, false, 0, tables(enPassant, 0, 0),
            { { enPassant, 2900 } } },
        { "newer killer next", diagram, WHITE, false, 0, tables(0, enPassant, 0),
            { { enPassant, 2900 } } },
        { "older killer last", diagram, WHITE, false, 0, tables(0, 0, enPassant),
            { { enPassant, 2900 } } },
        { "a dropped table move still hides the counter", diagram, WHITE, false, Mv("e5e6"),
            tables(enPassant, 0, 0), { { enPassant, 900 } } },
        { "no counter move after the null move", "4k3/8/8/3p4/4P3/8/8/4K3", WHITE, false, 0,
            afterNull, { { Mv("e4d5"), 900 } } },
    };
    for (const FrontierCase& c : cases)
        RunFrontierCase(c);
}

} // namespace
