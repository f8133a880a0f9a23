/*
 * Checks the precomputed board tables against hand-written lists and values. The fixture builds
 * the tables once for the suite, and the tests then only read them. Piece and pawn lists are
 * walked from their first entry to a negative target, and their order matters as much as their
 * contents, because each skip counts entries forward in the same list. The remaining tests cover
 * square-to-square geometry and the score by pawn files.
 */
#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "board/tables.h"

namespace {

struct Entry {
    int target;
    int skip;
};

std::vector<Entry> PieceList(int kind, int square)
{
    std::vector<Entry> out;
    // The end marker has a negative target and is not copied, so the result's size is the number
    // of real targets.
    for (const MoveTableEntry* e = pieceMoves[kind][square]; e->target >= 0; ++e)
        out.push_back({ e->target, e->skip });
    return out;
}

class BoardTables : public ::testing::Test {
protected:
    // Runs once before the suite's first test. A test that wrote to the tables would affect those
    // after it.
    static void SetUpTestSuite() { BuildBoardTables(); }
};

TEST_F(BoardTables, PieceListsKeepOffsetOrderAndSkips)
{
    struct Case {
        const char* name;
        int kind;
        int square;
        std::vector<Entry> expected;
    };
    // A skip is the distance to the first entry of the next direction, used when a piece blocks
    // the ray. For the rook on a1, a2 has skip 7: seven entries on is b1, past a3 to a8. Knight
    // and king moves have no ray to leave, so their skip is 1.
    const Case cases[] = {
        { "knight a1", KNIGHT, A1, { { C2, 1 }, { B3, 1 } } },
        { "king e1", KING, E1, { { E2, 1 }, { F1, 1 }, { D1, 1 }, { D2, 1 }, { F2, 1 } } },
        { "rook a1", ROOK, A1,
            { { A2, 7 }, { A3, 6 }, { A4, 5 }, { A5, 4 }, { A6, 3 }, { A7, 2 }, { A8, 1 },
                { B1, 7 }, { C1, 6 }, { D1, 5 }, { E1, 4 }, { F1, 3 }, { G1, 2 }, { H1, 1 } } },
        { "bishop c1", BISHOP, C1,
            { { B2, 2 }, { A3, 1 }, { D2, 5 }, { E3, 4 }, { F4, 3 }, { G5, 2 }, { H6, 1 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Entry> got = PieceList(c.kind, c.square);
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].target, c.expected[i].target) << "entry " << i;
            EXPECT_EQ(got[i].skip, c.expected[i].skip) << "entry " << i;
        }
    }
}

// On d4 a queen has 14 squares along rank and file and 13 on the diagonals, 27 in all. A buffer or
// table sized for one list has to hold that many and the end marker.
TEST_F(BoardTables, QueenOnD4HasTheLongestList)
{
    size_t longest = 0;
    for (int kind = KING; kind <= KNIGHT; ++kind)
        for (int s = 0; s < 64; ++s)
            longest = std::max(longest, PieceList(kind, s).size());
    EXPECT_EQ(PieceList(QUEEN, D4).size(), 27u);
    EXPECT_EQ(longest, 27u);
}

TEST_F(BoardTables, PawnLists)
{
    struct Case {
        const char* name;
        int side;
        int square;
        std::vector<PawnTableEntry> expected;
    };
    // Pushes come before captures. The single push from e2 has skip 2, so a blocked e3 also passes
    // over e4 and lands on the capture d3. Captures carry no push flag, and edge files list just
    // one of them.
    const Case cases[] = {
        { "white e2", WHITE, E2,
            { { E3, 2, PAWN_PUSH }, { E4, 1, PAWN_PUSH }, { D3, 1, 0 }, { F3, 1, 0 } } },
        { "white a7", WHITE, A7,
            { { A8, 1, PAWN_PUSH | PAWN_PROMOTION }, { B8, 1, PAWN_PROMOTION } } },
        { "black h7", BLACK, H7, { { H6, 2, PAWN_PUSH }, { H5, 1, PAWN_PUSH }, { G6, 1, 0 } } },
        { "black b2", BLACK, B2,
            { { B1, 1, PAWN_PUSH | PAWN_PROMOTION }, { A1, 1, PAWN_PROMOTION },
                { C1, 1, PAWN_PROMOTION } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        size_t n = 0;
        for (const PawnTableEntry* e = pawnMoves[c.side][c.square]; e->target >= 0; ++e, ++n) {
            // Stops a list that is too long before it indexes past the expected entries; the count
            // after the loop catches one that is too short.
            ASSERT_LT(n, c.expected.size());
            EXPECT_EQ(e->target, c.expected[n].target);
            EXPECT_EQ(e->skip, c.expected[n].skip);
            EXPECT_EQ(e->flags, c.expected[n].flags);
        }
        EXPECT_EQ(n, c.expected.size());
    }
}

TEST_F(BoardTables, LineStepsAndDistances)
{
    struct Case {
        int from, to, step;
    };
    // Knight jumps have a step too, such as 17 for a1 to b3. Unrelated squares give 0, even when
    // their numbers are close: h1 is 7 and a2 is 8, but the step is 0, not 1.
    const Case steps[] = { { A1, H8, 9 }, { H8, A1, -9 }, { A1, B3, 17 }, { A1, C2, 10 },
        { A1, B4, 0 }, { H1, A8, 7 }, { A1, A1, 0 }, { A1, A8, 8 }, { H1, A1, -1 }, { H1, A2, 0 } };
    for (const Case& c : steps)
        EXPECT_EQ(lineStep[c.from][c.to], c.step) << c.from << "->" << c.to;
    EXPECT_EQ(squareDistance[A1][H8], 7);
    // The distance is the larger of the file and rank differences: e4 to f6 is one file and two
    // ranks, so 2.
    EXPECT_EQ(squareDistance[E4][F6], 2);
    // Class 1 is a step along a rank or file, 2 a diagonal, 3 a knight jump and 0 no move at all.
    for (int step = 0; step < 18; ++step) {
        const int expected = (step == 1 || step == 8)               ? 1
            : (step == 7 || step == 9)                              ? 2
            : (step == 6 || step == 10 || step == 15 || step == 17) ? 3
                                                                    : 0;
        EXPECT_EQ(stepClass[step], expected) << step;
    }
    // The squares on a line from a square are the queen's squares on an empty board: no knight
    // jump, not the square itself.
    struct LineCase {
        int square, count;
    };
    for (const LineCase& c : { LineCase { D4, 27 }, LineCase { A1, 21 }, LineCase { H8, 21 } })
        EXPECT_EQ(std::popcount(lineSquares[c.square]), c.count) << c.square;
    // The shift binds tighter than the &, so each line tests the single bit of the target square.
    EXPECT_EQ(lineSquares[A1] >> A1 & 1, 0u);
    EXPECT_EQ(lineSquares[A1] >> B3 & 1, 0u);
    EXPECT_EQ(lineSquares[A1] >> H8 & 1, 1u);
    EXPECT_EQ(lineSquares[H1] >> A8 & 1, 1u);
}

TEST_F(BoardTables, PawnFileScore)
{
    const int eFile = 1 << 4;
    EXPECT_EQ(pawnFileScore[0][0], 0);
    EXPECT_EQ(pawnFileScore[0xFF][0], 7);
    EXPECT_EQ(pawnFileScore[0][0xFF], -7);
    EXPECT_EQ(pawnFileScore[eFile][0], -2);
    EXPECT_EQ(pawnFileScore[eFile][eFile], 0);
    // Swapping the two file masks must negate the score, which also forces 0 for equal masks.
    // ASSERT ends the test at the first mismatch instead of reporting thousands.
    for (int w = 0; w < 256; ++w)
        for (int b = 0; b < 256; ++b)
            ASSERT_EQ(pawnFileScore[b][w], -pawnFileScore[w][b]) << w << " " << b;
}

} // namespace
