#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "board/fen.h"
#include "board/placement.h"
#include "book/book.h"
#include "engine/game.h"
#include "engine/gamesetup.h"
#include "tests/engine/game_fields.h"
#include "tests/engine/testgame.h"

namespace {

using gametest::Capture;
using gametest::ExactCopy;
using gametest::GameFields;

class Fen : public ::testing::Test {
protected:
    void SetUp() override
    {
        testGame.NewGame();
        testGame.SetupStart();
    }
    void TearDown() override
    {
        testGame.NewGame();
        testGame.SetupStart();
    }
};

constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

TEST_F(Fen, StartPositionSetsUpAsANewGameWithItsLettersOrWithoutACastlingField)
{
    const GameFields newGame = Capture(testGame);
    for (const char* fen : { START_FEN, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w" }) {
        SCOPED_TRACE(fen);
        testGame.sideToMove = BLACK;
        testGame.castleShort[WHITE] = CASTLE_LOST;
        EXPECT_EQ(SetupFromFen(testGame, ExactCopy(fen).get()), 0);
        EXPECT_EQ(Capture(testGame), newGame);
        EXPECT_EQ(testGame.moveList[20], 0u);
    }
}

// Castling statuses come from where kings and rooks stand and in which slots; the castling
// field then keeps only the rights whose letters it has ("-" none), and a text without the field
// keeps the placement's. A letter never gives a right the board does not support.
TEST_F(Fen, CastlingStatusesFollowThePlacementAndTheCastlingField)
{
    constexpr int A = CASTLE_AVAILABLE;
    constexpr int D = CASTLE_DONE;
    constexpr int L = CASTLE_LOST;
    struct Case {
        const char* fen;
        int whiteShort, whiteLong, blackShort, blackLong;
    };
    const Case cases[] = {
        { "r3k2r/8/8/8/8/8/8/R3K2R w - -", L, L, L, L },
        { "r3k2r/8/8/8/8/8/8/R3K2R w Q -", L, A, L, L },
        { "r3k2r/8/8/8/8/8/8/R3K2R w Kq -", A, L, L, A },
        { "r3k2r/8/8/8/8/8/8/R3K2R w qK -", A, L, L, A },
        { "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", A, A, A, A },
        { "r3k2r/8/8/8/8/8/8/R3K2R w", A, A, A, A },
        { "r3k2r/8/8/8/8/8/8/R3K2R b \t", A, A, A, A },
        { "4k3/8/8/8/8/8/8/R4RK1 w - -", D, L, D, L },
        { "4k3/8/8/8/8/8/8/4K3 w - -", D, L, D, L },
        { "4k3/8/8/8/8/8/8/4K3 w KQkq -", D, L, D, L },
        { "r3k3/8/8/8/8/8/8/R2K3R w KQq -", L, D, L, A },
        { "2kr4/8/8/8/8/8/8/4K2R w KQkq -", A, L, L, D },
        // a rook at home holding another slot takes its home slot over
        { "1k6/1b6/8/8/7R/8/8/4K2R b K -", A, L, L, D },
        { "4k3/8/8/8/8/8/8/4KR1R w K -", A, L, D, L },
        { "4kr1r/8/8/8/8/8/8/4K3 w k -", D, L, A, L },
        { "4k3/8/8/8/RR6/8/8/R3K3 w Q -", L, A, D, L },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        ASSERT_EQ(SetupFromFen(testGame, ExactCopy(c.fen).get()), 0);
        EXPECT_EQ(testGame.castleShort[WHITE], c.whiteShort);
        EXPECT_EQ(testGame.castleLong[WHITE], c.whiteLong);
        EXPECT_EQ(testGame.castleShort[BLACK], c.blackShort);
        EXPECT_EQ(testGame.castleLong[BLACK], c.blackLong);
        gametest::ExpectConsistent(testGame);
    }
}

// In Chess960 the field names rooks by file or as the outermost rook of a wing (KQkq); each named
// rook takes its wing's slot, a side named in the field has only the rights it names, and a
// letter whose rook or king is not there gives nothing. The field is written back in the form it
// was read in. Outside Chess960 the same texts keep the standard meaning (or are refused).
TEST_F(Fen, Chess960CastlingFieldNamesTheRooks)
{
    constexpr int A = CASTLE_AVAILABLE;
    constexpr int D = CASTLE_DONE;
    constexpr int L = CASTLE_LOST;
    constexpr int NONE = -1;
    struct Case {
        const char* fen;
        int whiteShort, whiteLong, blackShort, blackLong;
        int whiteShortRook, whiteLongRook; // squares of White's rook slots 3 and 2 (or NONE)
        const char* written;
    };
    const Case cases[] = {
        // the rook on f1 is placed first into slot 3 and gives it to the h1 rook
        { "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", A, A, A, A, H1, F1,
            "HFhf" },
        { "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w KQkq - 2 9", A, A, A, A, H1, F1,
            "KQkq" },
        { "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w Hf - 2 9", A, L, L, A, H1, F1,
            "Hf" },
        // no right: a king on g counts as castled short, as in standard chess
        { "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w - - 2 9", D, L, D, L, H1, F1,
            "-" },
        // the standard position in either form; KQkq is written back for both letters forms
        { "r3k2r/8/8/8/8/8/8/R3K2R w HAha -", A, A, A, A, H1, A1, "HAha" },
        { "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", A, A, A, A, H1, A1, "KQkq" },
        // an inner rook is named by its file in X-FEN, the outermost by its letter
        { "4k3/8/8/8/8/8/8/R3KR1R w FQ -", A, A, D, L, F1, A1, "FQ" },
        { "4k3/8/8/8/8/8/8/R3KR1R w KQ -", A, A, D, L, H1, A1, "KQ" },
        // no rook on the file, a file on the wrong side of nothing, a king off its back rank
        { "4k3/8/8/8/8/8/8/R3K3 w GAga -", L, A, D, L, NONE, A1, "A" },
        { "4k3/8/8/8/8/8/4K3/R6R w KQ -", D, L, D, L, H1, A1, "-" },
        { "4k3/8/8/8/8/8/8/1R2K2R w EB -", L, A, D, L, H1, B1, "B" },
        // the king between the rooks on b and c: c is its short rook
        { "1kr5/ppp5/8/8/8/8/PPP5/1KR5 w Cc - 0 1", A, L, A, L, C1, NONE, "Cc" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        testGame.chess960 = true;
        const int result = SetupFromFen(testGame, ExactCopy(c.fen).get());
        testGame.chess960 = false;
        ASSERT_EQ(result, 0);
        EXPECT_EQ(testGame.castleShort[WHITE], c.whiteShort);
        EXPECT_EQ(testGame.castleLong[WHITE], c.whiteLong);
        EXPECT_EQ(testGame.castleShort[BLACK], c.blackShort);
        EXPECT_EQ(testGame.castleLong[BLACK], c.blackLong);
        EXPECT_EQ(testGame.pieceSquare[SLOT_ROOK_SHORT], c.whiteShortRook);
        EXPECT_EQ(testGame.pieceSquare[SLOT_ROOK_LONG], c.whiteLongRook);
        EXPECT_EQ(CastlingField(testGame.position, testGame.castlingNotation), c.written);
        gametest::ExpectConsistent(testGame);
    }
    // Outside Chess960: rook files are refused, and KQkq gives no right off e, a and h.
    EXPECT_EQ(
        SetupFromFen(testGame,
            ExactCopy("bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9").get()),
        -2);
    ASSERT_EQ(
        SetupFromFen(testGame,
            ExactCopy("bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w KQkq - 2 9").get()),
        0);
    EXPECT_EQ(CastlingField(testGame.position, testGame.castlingNotation), "-");
}

// Each listed square must hold the listed slot after the set-up.
TEST_F(Fen, PiecesTakeTheSlotsOfTheirRoles)
{
    struct Case {
        const char* fen;
        std::vector<std::pair<int, int>> squareSlot;
    };
    const Case cases[] = {
        { "4k3/8/8/8/8/8/8/1N2K1NN w - -", { { B1, 6 }, { G1, 7 }, { H1, 15 } } },
        { "4k3/8/8/8/8/8/7P/1N2K1NN w - -", { { H2, 15 }, { H1, 14 } } },
        { "4k3/8/8/8/8/4B3/8/2B1K3 w - -", { { E3, 4 }, { C1, 5 } } },
        { "2b1k3/8/4b3/8/8/8/8/4K3 w - -", { { C8, 20 }, { E6, 21 } } },
        { "4k3/8/8/8/8/8/8/2BQKB2 w - -", { { C1, 4 }, { F1, 5 }, { D1, 1 }, { E1, 0 } } },
        { "4k3/8/8/8/8/8/8/Q2QK3 w - -", { { A1, 1 }, { D1, 15 } } },
        { "4k3/8/8/8/8/8/8/3RK1R1 w - -", { { D1, 2 }, { G1, 3 } } },
        { "4k3/8/8/8/P7/P7/P7/4K3 w - -", { { A4, 8 }, { A3, 9 }, { A2, 10 } } },
        // no slot within two files left: the nearest free one
        { "4k3/8/8/P7/P7/P7/P7/4K3 w - -", { { A5, 8 }, { A4, 9 }, { A3, 10 }, { A2, 11 } } },
        { "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
            { { A7, 8 }, { B5, 9 }, { C4, 10 }, { E4, 12 }, { A2, 11 }, { D2, 13 }, { G2, 14 },
                { H2, 15 }, { B2, 24 }, { H6, 7 }, { F3, 6 } } },
        { "4k3/pppppppp/8/8/8/8/8/4K3 w - -", { { A7, 24 }, { E7, 28 }, { H7, 31 } } },
        // a stray character takes one square: the king lands on f8
        { "\"4k3/8/8/8/8/8/8/4K3 w - -", { { F8, 16 }, { E1, 0 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        ASSERT_EQ(SetupFromFen(testGame, ExactCopy(c.fen).get()), 0);
        for (const auto& [square, slot] : c.squareSlot)
            EXPECT_EQ(testGame.board[square], slot) << "square " << square;
        gametest::ExpectConsistent(testGame);
    }
}

TEST_F(Fen, SideToMoveResultAndGameOver)
{
    struct Case {
        const char* fen;
        int result;
        int side;
        int gameOver;
    };
    const Case cases[] = {
        { "4k3/8/8/8/8/8/8/4K3 w - -", 0, WHITE, GAME_RUNNING },
        { "4k3/8/8/8/8/8/8/4K3 W - -", 0, WHITE, GAME_RUNNING },
        { "4k3/8/8/8/8/8/8/4K3 b - -", 0, BLACK, GAME_RUNNING },
        { "4k3/8/8/8/8/8/8/4K3 x - -", 0, BLACK, GAME_RUNNING },
        { " \t4k3/8/8/8/8/8/8/4K3 \t w", 0, WHITE, GAME_RUNNING },
        { "4k3/8/8/8/8/8/4R3/4K3 w - -", static_cast<int>(MOVE_ILLEGAL), WHITE,
            GAME_ILLEGAL_SETUP },
        { "7k/6Q1/6K1/8/8/8/8/8 b - -", 0, BLACK, GAME_RUNNING }, // mated
        { "7k/8/6QK/8/8/8/8/8 b - -", 0, BLACK, GAME_RUNNING }, // stalemated
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        // What the game before left behind must not carry over into the set-up.
        testGame.epSquare = E3;
        testGame.lastGameMove = testGame.ponderMove = Mv("e2e4");
        testGame.book.bookMissesLeft = 0;
        EXPECT_EQ(SetupFromFen(testGame, ExactCopy(c.fen).get()), c.result);
        EXPECT_EQ(testGame.sideToMove, c.side);
        EXPECT_EQ(testGame.gameOver, c.gameOver);
        EXPECT_EQ(testGame.gamePly, -1);
        EXPECT_EQ(testGame.epSquare, 0);
        EXPECT_EQ(testGame.lastGameMove, 0u);
        EXPECT_EQ(testGame.ponderMove, 0u);
        EXPECT_EQ(testGame.book.bookMissesLeft, 10);
    }
    // Nothing can be played in a set-up whose side not to move is in check.
    ASSERT_EQ(SetupFromFen(testGame, ExactCopy("4k3/8/8/8/8/8/4R3/4K3 w - -").get()),
        static_cast<int>(MOVE_ILLEGAL));
    EXPECT_EQ(testGame.moveList[0], 0u);
    EXPECT_EQ(testGame.PlayMove(Mv("e2e8")), PLAY_NOT_FOUND);
}

// A refused text leaves the game exactly as it was, whatever the set-up had placed so far.
TEST_F(Fen, RefusedTextsLeaveTheGameUnchanged)
{
    const char* const refused[] = {
        "",
        " \t ",
        "rnbqkbnr/pppppppp/8",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR ",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR   ",
        "4k3/8/8/8/8/8/8/8 w - -", // no white king
        "8/8/8/8/8/8/8/4K3 w - -", // no black king
        "4k2k/8/8/8/8/8/8/4K3 w - -", // two black kings
        "P3k3/8/8/8/8/8/8/4K3 w - -", // pawn on rank 8
        "4k3/8/8/8/8/8/8/p3K3 w - -", // pawn on rank 1
        "4k3/8/8/8/8/P7/PPPPPPPP/4K3 w - -", // ninth pawn
        "NNNNNNNN/NNN1k3/8/8/8/8/8/4K3 w - -", // eleventh knight
        "r3k2r/8/8/8/8/8/8/R3K2R w HAha -", // rook files for the castling rights
        "r3k2r/8/8/8/8/8/8/R3K2R w KQkh -",
    };
    ASSERT_EQ(testGame.PlayMove(Mv("e2e4")), PLAY_OK);
    const GameFields before = Capture(testGame);
    int32_t values[32];
    std::copy(std::begin(testGame.pieceValue), std::end(testGame.pieceValue), values);
    for (const char* fen : refused) {
        SCOPED_TRACE(std::string("\"") + fen + "\"");
        EXPECT_EQ(SetupFromFen(testGame, ExactCopy(fen).get()), -2);
        EXPECT_EQ(Capture(testGame), before);
        EXPECT_TRUE(std::equal(std::begin(values), std::end(values), testGame.pieceValue));
    }
    EXPECT_EQ(SetupFromFen(testGame, nullptr), -2);
    EXPECT_EQ(Capture(testGame), before);
}

TEST_F(Fen, PlacingRefusesOccupiedSquaresBackRanksForPawnsAndSecondKings)
{
    Position p {};
    // A zeroed board would read as the white king, slot 0, on each square. ClearBoard has to write
    // EMPTY before anything can be placed.
    ClearBoard(p);
    ASSERT_EQ(PlacePiece(p, 0, KING, E1), 0);
    // Black's slots start at 16 and its pawns at 16 + 8, so the e-file pawn gets 24 + 4 = 28.
    ASSERT_EQ(PlacePawn(p, 1, E7), 28);
    struct Case {
        bool pawn;
        int isBlack;
        int kind;
        int square;
    };
    // For pawn rows kind is not used. The rows cover occupied squares, a second king, a pawn kind
    // given to PlacePiece, pawns on ranks 1 and 8, and the numbers just outside 0 to 63.
    const Case refused[] = {
        { false, 0, QUEEN, E1 },
        { false, 1, KING, E1 },
        { false, 0, KING, E2 },
        { false, 0, ROOK, 64 },
        { false, 0, ROOK, -1 },
        { false, 0, WHITE_PAWN, E2 },
        { true, 0, 0, E1 },
        { true, 0, 0, E7 },
        { true, 0, 0, A1 },
        { true, 1, 0, H8 },
        { true, 0, 0, 64 },
        { true, 1, 0, -1 },
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.square);
        const int slot = c.pawn ? PlacePawn(p, c.isBlack, c.square)
                                : PlacePiece(p, c.isBlack, c.kind, c.square);
        EXPECT_EQ(slot, -1);
    }
    EXPECT_EQ(p.board[E1], 0);
    EXPECT_EQ(p.board[E7], 28);
    // Counting over the whole board catches a refused call that still wrote to some other square.
    int occupied = 0;
    for (int slot : p.board)
        occupied += slot != EMPTY;
    EXPECT_EQ(occupied, 2);
    EXPECT_EQ(p.pieceKind[28], BLACK_PAWN);
}

TEST(SquareFromText, ReadsFileAndRankAndRefusesOtherCharacters)
{
    // Squares count along the ranks from a1 = 0, so e4 is 3 * 8 + 4 = 28.
    EXPECT_EQ(SquareFromText('e', '4'), 28);
    EXPECT_EQ(SquareFromText('a', '1'), 0);
    EXPECT_EQ(SquareFromText('h', '8'), 63);
    // The characters tested lie right beside the valid ranges: i after h, the backquote before a,
    // 0 before 1 and 9 after 8. The last text is split in two literals because "\01" would be read
    // as a single octal escape.
    for (const char* bad : { "i1", "a9", "a0", "E4", "`1",
             "\0"
             "1" })
        EXPECT_EQ(SquareFromText(bad[0], bad[1]), -1) << bad;
}

} // namespace
