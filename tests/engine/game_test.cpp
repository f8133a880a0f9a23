#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "board/fen.h"
#include "book/book.h"
#include "engine/game.h"
#include "engine/gamesetup.h"
#include "search/classic/tt.h"
#include "tests/engine/game_fields.h"
#include "tests/engine/testgame.h"

namespace {

using gametest::Capture;
using gametest::GameFields;

class Game : public ::testing::Test {
protected:
    void SetUp() override
    {
        gametest::EnsureHashTables();
        testGame.NewGame();
        testGame.SetupStart();
    }
    void TearDown() override
    {
        SetHistoryReallocator(nullptr);
        testGame.resetClearsHash = 0;
        testGame.NewGame();
        testGame.SetupStart();
    }

    // Plays each move and returns the codes.
    static std::vector<int> Play(const std::vector<const char*>& moves)
    {
        std::vector<int> codes;
        for (const char* m : moves)
            codes.push_back(testGame.PlayMove(Mv(m)));
        return codes;
    }
};

const char* const knightCycle[4] = { "g1f3", "g8f6", "f3g1", "f6g8" };

TEST_F(Game, FirstMoveIsRecordedWithItsCastlingAndNoCapture)
{
    ASSERT_EQ(testGame.PlayMove(Mv("e2e4")), PLAY_OK);
    EXPECT_EQ(testGame.gamePly, 0);
    EXPECT_EQ(testGame.history[0].move, 0x070C);
    EXPECT_EQ(testGame.history[0].capturedSlot, EMPTY);
    EXPECT_EQ(testGame.history[0].castling, 85);
    EXPECT_EQ(testGame.sideToMove, BLACK);
    EXPECT_EQ(testGame.lastGameMove, 0x070Cu);
    EXPECT_EQ(testGame.epSquare, 0); // no black pawn beside e4
    EXPECT_EQ(testGame.board[E4], SLOT_PAWN + 4);
    gametest::ExpectConsistent(testGame);
}

TEST_F(Game, RefusedMovesChangeNothing)
{
    struct Case {
        const char* fen;
        const char* move;
        int code;
    };
    const Case cases[] = {
        { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "e2e5", PLAY_NOT_FOUND },
        { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "e7e5", PLAY_NOT_FOUND },
        { "4k3/P7/8/8/8/8/8/4K3 w - -", "a7a8", PLAY_NEEDS_PROMOTION },
        { "3rk3/8/8/8/8/8/8/4K3 w - -", "e1d1", PLAY_NOT_FOUND }, // into check
        { "4k3/8/8/8/8/8/8/r3K2R w K -", "e1g1", PLAY_NOT_FOUND }, // castling out of check
        { "4k3/8/8/8/8/8/8/5r1K w - -", "h1g1", PLAY_NOT_FOUND },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        gametest::SetUpFen(c.fen);
        const GameFields before = Capture(testGame);
        EXPECT_EQ(testGame.PlayMove(Mv(c.move)), c.code);
        EXPECT_EQ(Capture(testGame), before);
    }
}

TEST_F(Game, PlayedMovesGiveTheirCodesAndEnPassantSquares)
{
    struct Case {
        const char* fen;
        const char* move;
        int code;
        int gameOver;
        int epSquare;
    };
    const Case cases[] = {
        { "4k3/P7/8/8/8/8/8/4K3 w - -", "a7a8q", PLAY_OK, GAME_RUNNING, 0 },
        { "7k/Q7/6K1/8/8/8/8/8 w - -", "a7g7", PLAY_MATE, GAME_MATE, 0 },
        { "7k/8/7K/8/6Q1/8/8/8 w - -", "g4g6", PLAY_STALEMATE, GAME_STALEMATE, 0 },
        { "4k3/8/8/8/8/8/3r4/2B1K3 w - -", "c1d2", PLAY_INSUFFICIENT, GAME_RUNNING, 0 },
        { "4k3/8/8/8/3p4/8/4P3/4K3 w - -", "e2e4", PLAY_OK, GAME_RUNNING, E3 },
        { "4k3/3p4/8/4P3/8/8/8/4K3 b - -", "d7d5", PLAY_OK, GAME_RUNNING, D6 },
        { "4k3/8/8/8/1p6/8/P7/4K3 w - -", "a2a4", PLAY_OK, GAME_RUNNING, A3 },
        { "4k3/8/8/p7/8/8/7P/4K3 w - -", "h2h4", PLAY_OK, GAME_RUNNING, 0 }, // a5 is no neighbour
        { "4k3/p7/8/8/7P/8/8/4K3 b - -", "a7a5", PLAY_OK, GAME_RUNNING, 0 }, // nor h4
        { "4k3/8/8/8/4p3/8/4P3/4K3 w - -", "e2e3", PLAY_OK, GAME_RUNNING, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        gametest::SetUpFen(c.fen);
        testGame.epSquare = -1;
        EXPECT_EQ(testGame.PlayMove(Mv(c.move)), c.code);
        EXPECT_EQ(testGame.gameOver, c.gameOver);
        EXPECT_EQ(testGame.epSquare, c.epSquare);
        EXPECT_EQ(testGame.gamePly, 0);
        gametest::ExpectConsistent(testGame);
    }
    gametest::SetUpFen("4k3/P7/8/8/8/8/8/4K3 w - -");
    ASSERT_EQ(testGame.PlayMove(Mv("a7a8q")), PLAY_OK);
    EXPECT_EQ(testGame.pieceKind[testGame.board[A8]], QUEEN);
}

// Every sequence is played and then taken back move by move; each take-back must give the game
// as it stood before that move, with the same move list and en-passant square, and one more
// take-back at the set-up finds nothing.
TEST_F(Game, TakeBackRestoresThePositionBeforeTheMoves)
{
    struct Case {
        const char* fen;
        std::vector<const char*> moves;
    };
    const Case cases[] = {
        { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", { "e2e4", "e7e5" } },
        { "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", { "e1g1" } },
        { "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", { "e1c1", "e8g8" } },
        { "r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", { "e8c8" } },
        { "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", { "a1a8", "e8d7" } }, // rook captured
        { "4k3/3p4/8/4P3/8/8/8/4K3 b - -", { "d7d5", "e5d6" } },
        { "4k3/8/8/8/3p4/8/4P3/4K3 w - -", { "e2e4", "d4e3" } },
        { "1r2k3/P7/8/8/8/8/8/4K3 w - -", { "a7b8q" } },
        { "4k3/8/8/8/8/8/p7/1N2K3 b - -", { "a2b1n" } },
        { "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", { "e1c1", "e8g8", "d1d7", "f8f7" } },
        { "r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", { "h8h1", "e1d2", "e8c8", "d2e3" } },
        { "4k3/3p4/8/4P3/8/8/8/4K3 b - -", { "d7d5", "e5d6", "e8d7", "e1e2" } },
        { "1r2k3/P7/8/8/8/8/8/4K3 w - -", { "a7b8r", "e8d7", "b8b1" } },
        { "7k/Q7/6K1/8/8/8/8/8 w - -", { "a7g7" } }, // mate
        { "7k/8/7K/8/6Q1/8/8/8 w - -", { "g4g6" } }, // stalemate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        gametest::SetUpFen(c.fen);
        const GameFields before = Capture(testGame);
        std::vector<GameFields> states = { before };
        std::vector<int> epSquares = { testGame.epSquare };
        for (const char* m : c.moves) {
            ASSERT_GE(testGame.PlayMove(Mv(m)), PLAY_OK) << m;
            states.push_back(Capture(testGame));
            epSquares.push_back(testGame.epSquare);
        }
        testGame.book.bookMissesLeft = 0;
        for (size_t i = c.moves.size(); i-- > 0;) {
            SCOPED_TRACE(c.moves[i]);
            ASSERT_EQ(testGame.TakeBack(), 0);
            EXPECT_EQ(Capture(testGame), states[i]);
            EXPECT_EQ(testGame.epSquare, epSquares[i]);
            gametest::ExpectConsistent(testGame);
        }
        EXPECT_EQ(Capture(testGame), before);
        EXPECT_EQ(testGame.book.bookMissesLeft, 10);
        EXPECT_EQ(testGame.lastGameMove, 0u);
        EXPECT_EQ(testGame.TakeBack(), 1);
        EXPECT_EQ(Capture(testGame), before);
    }
}

// Chess960 castlings: the king that stays, king and rook trading squares, the rook already on its
// goal, the rook between the king and its goal. The king and rook end on g/f or c/d, nothing is
// captured, and taking the moves back restores each position.
TEST_F(Game, Chess960CastlingsPlayAndTakeBack)
{
    struct Case {
        const char* fen;
        std::vector<Move> moves;
        std::vector<std::pair<int, int>> squareSlot; // after all moves
    };
    const Case cases[] = {
        { "r5kr/8/8/8/8/8/8/R5KR w HAha -",
            { Mv("g1g1", MOVE_CASTLE_SHORT), Mv("g8g8", MOVE_CASTLE_SHORT) },
            { { G1, 0 }, { F1, SLOT_ROOK_SHORT }, { H1, EMPTY }, { G8, 16 },
                { F8, BLACK_BASE + SLOT_ROOK_SHORT }, { H8, EMPTY } } },
        { "3r1kr1/3p1pp1/8/8/8/8/3P1PP1/3R1KR1 w GDgd -",
            { Mv("f1g1", MOVE_CASTLE_SHORT), Mv("f8c8", MOVE_CASTLE_LONG) },
            { { G1, 0 }, { F1, SLOT_ROOK_SHORT }, { C8, 16 }, { D8, BLACK_BASE + SLOT_ROOK_LONG },
                { F8, EMPTY } } },
        { "1kr5/2p5/8/8/8/8/2P5/1KR5 w Cc -", { Mv("b1g1", MOVE_CASTLE_SHORT) },
            { { G1, 0 }, { F1, SLOT_ROOK_SHORT }, { B1, EMPTY }, { C1, EMPTY } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        testGame.chess960 = true;
        gametest::SetUpFen(c.fen);
        testGame.chess960 = false;
        std::vector<GameFields> states = { Capture(testGame) };
        for (const Move m : c.moves) {
            ASSERT_EQ(testGame.PlayMove(m), PLAY_OK) << std::hex << m;
            EXPECT_EQ(testGame.history[testGame.gamePly].capturedSlot, EMPTY);
            gametest::ExpectConsistent(testGame);
            states.push_back(Capture(testGame));
        }
        for (const auto& [square, slot] : c.squareSlot)
            EXPECT_EQ(testGame.board[square], slot) << "square " << square;
        for (size_t i = c.moves.size(); i-- > 0;) {
            ASSERT_EQ(testGame.TakeBack(), 0);
            EXPECT_EQ(Capture(testGame), states[i]);
            gametest::ExpectConsistent(testGame);
        }
    }
}

// Taking back an en-passant capture leaves it playable: the replies are those of the double
// step, and the en-passant square is the double step's again.
TEST_F(Game, EnPassantCaptureCanBePlayedAgainAfterTakingItBack)
{
    gametest::SetUpFen("4k3/8/8/8/3p4/8/4P3/4K3 w - -");
    ASSERT_EQ(testGame.PlayMove(Mv("e2e4")), PLAY_OK);
    ASSERT_EQ(testGame.PlayMove(Mv("d4e3")), PLAY_OK);
    ASSERT_EQ(testGame.PlayMove(Mv("e1e2")), PLAY_OK);
    ASSERT_EQ(testGame.TakeBack(), 0);
    ASSERT_EQ(testGame.TakeBack(), 0);
    EXPECT_EQ(testGame.epSquare, E3);
    EXPECT_EQ(testGame.PlayMove(Mv("d4e3")), PLAY_OK);
    EXPECT_EQ(testGame.board[E4], EMPTY);
    EXPECT_EQ(testGame.board[E3], BLACK_BASE + SLOT_PAWN + 3);
    gametest::ExpectConsistent(testGame);
    ASSERT_EQ(testGame.TakeBack(), 0);
    ASSERT_EQ(testGame.TakeBack(), 0);
    EXPECT_EQ(testGame.epSquare, 0);
}

// The game's first position counts as an occurrence, of a new game and of a set-up alike: four
// moves each way bring it back the third time at the eighth half-move, each position after it
// is a third occurrence once, and a fourth occurrence plays without a code.
TEST_F(Game, ThreefoldRepetitionCountsTheFirstPositionAndPositionsReachedByMoves)
{
    struct Case {
        const char* fen; // nullptr: a new game
        const char* cycle[4];
    };
    const Case cases[] = {
        { nullptr, { "g1f3", "g8f6", "f3g1", "f6g8" } },
        { "7k/8/8/8/8/8/8/R6K w - -", { "a1a2", "h8g8", "a2a1", "g8h8" } },
        { "7k/8/8/8/8/8/8/R6K b - -", { "h8g8", "a1a2", "g8h8", "a2a1" } },
    };
    const std::vector<int> expected = { 0, 0, 0, 0, 0, 0, 0, 4, 4, 4, 4, 0, 0 };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen ? c.fen : "new game");
        testGame.NewGame();
        testGame.SetupStart();
        if (c.fen)
            gametest::SetUpFen(c.fen);
        std::vector<const char*> moves;
        for (size_t i = 0; i < expected.size(); ++i)
            moves.push_back(c.cycle[i % 4]);
        EXPECT_EQ(Play(moves), expected);
    }
}

// A take-back keeps the positions and the halfmove clock of the moves still played: a third
// occurrence reached across undo or remove is claimed, one whose earlier occurrence was taken
// back is not, and an irreversible move taken back no longer hides the positions before it.
TEST_F(Game, RepetitionsAcrossTakeBacks)
{
    struct Case {
        const char* name;
        std::vector<const char*> steps; // "undo" takes a move back; the others are played
        std::vector<int> codes; // of the moves played
    };
    const Case cases[] = {
        { "an irreversible move taken back",
            { "g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "e7e5", "undo", "f6g8" },
            { 0, 0, 0, 0, 0, 0, 0, 0, 4 } },
        { "the claiming move taken back and played again",
            { "g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8", "undo", "f6g8",
                "g1f3" },
            { 0, 0, 0, 0, 0, 0, 0, 4, 4, 4 } },
        { "a removed pair no longer counts",
            { "g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8", "undo", "undo",
                "f3g1", "f6g8" },
            { 0, 0, 0, 0, 0, 0, 0, 4, 0, 4 } },
        { "back to the first position",
            { "g1f3", "undo", "g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8" },
            { 0, 0, 0, 0, 0, 0, 0, 0, 4 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testGame.NewGame();
        testGame.SetupStart();
        std::vector<int> codes;
        for (const char* step : c.steps) {
            if (std::string(step) == "undo")
                ASSERT_EQ(testGame.TakeBack(), 0);
            else
                codes.push_back(testGame.PlayMove(Mv(step)));
        }
        EXPECT_EQ(codes, c.codes);
        gametest::ExpectConsistent(testGame);
    }
}

// Moves taken back and played again on the way leave the fifty-move code at the hundredth
// reversible half-move, and never before it.
TEST_F(Game, FiftyMovesAcrossTakeBacks)
{
    struct Case {
        int ply; // after this half-move
        int undos; // so many are taken back and played again
    };
    const Case cases[] = { { 1, 1 }, { 50, 2 }, { 98, 1 }, { 98, 2 }, { 99, 1 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ply " << c.ply << ", " << c.undos << " back");
        testGame.NewGame();
        testGame.SetupStart();
        for (int ply = 1; ply <= 101; ++ply) {
            int code = testGame.PlayMove(Mv(knightCycle[(ply - 1) % 4]));
            if (ply == c.ply) {
                for (int i = 0; i < c.undos; ++i)
                    ASSERT_EQ(testGame.TakeBack(), 0);
                for (int i = c.undos - 1; i >= 0; --i)
                    code = testGame.PlayMove(Mv(knightCycle[(ply - 1 - i) % 4]));
            }
            EXPECT_EQ(code == PLAY_FIFTY_MOVES, ply == 100) << "ply " << ply;
        }
    }
}

// A FEN's halfmove clock counts towards the fifty-move rule; a clock at or past the limit
// claims at the next reversible move. A set-up through the double step of an en-passant field
// starts at 0, as after any pawn move.
TEST_F(Game, SetupFromWholeFenKeepsTheHalfmoveClock)
{
    struct Case {
        const char* fen;
        int clock; // after the set-up
        const char* move;
        int code;
    };
    const Case cases[] = {
        { "7k/8/8/p7/P7/8/8/K7 w - - 99 80", 99, "a1b1", PLAY_FIFTY_MOVES },
        { "7k/8/8/p7/P7/8/8/K7 b - - 99 80", 99, "h8g8", PLAY_FIFTY_MOVES },
        { "7k/8/8/p7/P7/8/8/K7 w - - 98 80", 98, "a1b1", PLAY_OK },
        { "7k/8/8/p7/P7/8/8/K7 w - - 250 80", 99, "a1b1", PLAY_FIFTY_MOVES },
        { "7k/8/8/p7/P7/8/8/K7 w - - 0 80", 0, "a1b1", PLAY_OK },
        { "7k/8/8/p7/P7/8/8/K7 w - - x9 80", 0, "a1b1", PLAY_OK },
        { "7k/8/8/p7/P7/8/8/K7 w - -", 0, "a1b1", PLAY_OK },
        { "rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 99 2", 0, "g1f3", PLAY_OK },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        ASSERT_EQ(SetupFromWholeFen(testGame, c.fen), 0);
        EXPECT_EQ(testGame.position.halfmoveClock, c.clock);
        EXPECT_EQ(testGame.PlayMove(Mv(c.move)), c.code);
    }
}

// A position with an en-passant capture open is not the same as a later one with the same
// pieces, so it does not count towards that one's repetition; after a double step that no pawn
// can take, it does.
TEST_F(Game, APositionWithEnPassantOpenIsNotRepeatedWithoutIt)
{
    struct Case {
        const char* doubleStep;
        std::vector<int> codes; // of the three knight cycles after it
    };
    const Case cases[] = {
        { "d7d5", { 0, 0, 0, 0, 0, 0, 0, 0, 4, 4, 4, 4 } },
        { "c7c5", { 0, 0, 0, 0, 0, 0, 0, 4, 4, 4, 4, 0 } }, // a fourth occurrence: no code
    };
    const char* const cycle[4] = { "g1f3", "f6g8", "f3g1", "g8f6" };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.doubleStep);
        testGame.NewGame();
        testGame.SetupStart();
        ASSERT_EQ(Play({ "e2e4", "g8f6", "e4e5", c.doubleStep }), (std::vector<int>(4, 0)));
        std::vector<const char*> moves;
        for (int i = 0; i < 12; ++i)
            moves.push_back(cycle[i % 4]);
        EXPECT_EQ(Play(moves), c.codes);
    }
}

// Positions seen before a new game or a set-up do not count towards a repetition after it: the
// fifth move of the cycle is only the second occurrence of its position.
TEST_F(Game, NewGameAndSetUpForgetThePositionsSeenBefore)
{
    const std::vector<const char*> cycle = { "g1f3", "g8f6", "f3g1", "f6g8", "g1f3" };
    const std::vector<int> codes(cycle.size(), PLAY_OK);
    void (*const restarts[])() = {
        [] {
            testGame.NewGame();
            testGame.SetupStart();
        },
        [] { gametest::SetUpFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"); },
    };
    for (const auto restart : restarts) {
        testGame.NewGame();
        testGame.SetupStart();
        ASSERT_EQ(Play(cycle), codes);
        restart();
        EXPECT_EQ(Play(cycle), codes);
    }
}

// A new game resets the state of the game before it, mate included; the transposition table is
// cleared unless resetClearsHash is 1.
TEST_F(Game, NewGameResetsTheGameState)
{
    const GameFields newGame = Capture(testGame);
    for (const int keepTable : { 0, 1 }) {
        SCOPED_TRACE(keepTable);
        gametest::SetUpFen("7k/Q7/6K1/8/8/8/8/8 w - -");
        ASSERT_EQ(testGame.PlayMove(Mv("a7g7")), PLAY_MATE);
        testGame.epSquare = E3;
        testGame.book.lastBookPly = 7;
        testGame.lowScoreCount = 2;
        testGame.ponderMove = Mv("e7e5");
        testGame.ponderSeconds = 9;
        testGame.position.halfmoveClock = 42;
        testGame.book.bookMissesLeft = 0;
        transpositionTable[0].check = 1234;
        testGame.resetClearsHash = keepTable;

        testGame.NewGame();
        testGame.SetupStart();
        EXPECT_EQ(Capture(testGame), newGame);
        EXPECT_EQ(testGame.epSquare, 0);
        EXPECT_EQ(testGame.book.lastBookPly, -1);
        EXPECT_EQ(testGame.lowScoreCount, 0);
        EXPECT_EQ(testGame.lastGameMove, 0u);
        EXPECT_EQ(testGame.ponderMove, 0u);
        EXPECT_EQ(testGame.ponderSeconds, 0);
        EXPECT_EQ(testGame.position.halfmoveClock, 0);
        EXPECT_EQ(testGame.book.bookMissesLeft, 10);
        EXPECT_EQ(transpositionTable[0].check, keepTable ? 1234u : 0u);
    }
    transpositionTable[0].check = 0;
}

// Only a take-back into the first twenty half-moves lets the book be asked again.
TEST_F(Game, TakeBackRenewsBookMissesOnlyWithinTheFirstTwentyHalfMoves)
{
    for (int ply = 0; ply < 22; ++ply)
        ASSERT_GE(testGame.PlayMove(Mv(knightCycle[ply % 4])), PLAY_OK);
    testGame.book.bookMissesLeft = 0;
    ASSERT_EQ(testGame.TakeBack(), 0);
    EXPECT_EQ(testGame.gamePly, 20);
    EXPECT_EQ(testGame.book.bookMissesLeft, 0);
    ASSERT_EQ(testGame.TakeBack(), 0);
    EXPECT_EQ(testGame.gamePly, 19);
    EXPECT_EQ(testGame.book.bookMissesLeft, 10);
}

// The record grows past its start room keeping its entries; the fifty-move code comes once, at
// the hundredth reversible half-move; a new game or set-up gives the room back.
TEST_F(Game, RecordGrowsForLongGamesAndFiftyMovesComeAtExactlyOneHundred)
{
    EXPECT_EQ(testGame.HistoryRoom(), HISTORY_START_ROOM);
    for (int ply = 1; ply <= 101; ++ply) {
        const int code = testGame.PlayMove(Mv(knightCycle[(ply - 1) % 4]));
        SCOPED_TRACE(ply);
        if (ply == 100) {
            ASSERT_EQ(code, PLAY_FIFTY_MOVES);
        } else {
            ASSERT_TRUE(code == PLAY_OK || code == PLAY_REPETITION) << code;
        }
        if (ply == 80) {
            EXPECT_EQ(testGame.HistoryRoom(), 80);
        }
        if (ply == 81) {
            EXPECT_EQ(testGame.HistoryRoom(), 120);
        }
    }
    ASSERT_EQ(testGame.gamePly, 100);
    for (int i = 0; i <= testGame.gamePly; ++i) {
        EXPECT_EQ(testGame.history[i].move, Mv(knightCycle[i % 4])) << i;
        EXPECT_EQ(testGame.history[i].capturedSlot, EMPTY) << i;
        EXPECT_EQ(testGame.history[i].castling, 85) << i;
    }
    testGame.NewGame();
    EXPECT_EQ(testGame.HistoryRoom(), HISTORY_START_ROOM);
    EXPECT_EQ(testGame.gamePly, -1);

    testGame.SetupStart();
    for (int ply = 0; ply < 90; ++ply)
        ASSERT_GE(testGame.PlayMove(Mv(knightCycle[ply % 4])), PLAY_OK);
    gametest::SetUpFen("4k3/8/8/8/8/8/8/4K3 w - -");
    EXPECT_EQ(testGame.HistoryRoom(), HISTORY_START_ROOM);
    EXPECT_EQ(testGame.gamePly, -1);
}

void* FailGrowth(void* block, size_t bytes)
{
    return bytes > HISTORY_START_ROOM * sizeof(HistoryEntry) ? nullptr : std::realloc(block, bytes);
}

TEST_F(Game, FullRecordThatCannotGrowRefusesTheMoveAndKeepsTheGame)
{
    SetHistoryReallocator(FailGrowth);
    for (int ply = 0; ply < HISTORY_START_ROOM; ++ply)
        ASSERT_GE(testGame.PlayMove(Mv(knightCycle[ply % 4])), PLAY_OK) << ply;
    const GameFields before = Capture(testGame);
    EXPECT_EQ(testGame.PlayMove(Mv(knightCycle[0])), PLAY_NO_ROOM);
    EXPECT_EQ(Capture(testGame), before);
    EXPECT_EQ(testGame.HistoryRoom(), HISTORY_START_ROOM);

    SetHistoryReallocator(nullptr);
    EXPECT_GE(testGame.PlayMove(Mv(knightCycle[0])), PLAY_OK);
    EXPECT_EQ(testGame.gamePly, HISTORY_START_ROOM);
    EXPECT_EQ(testGame.HistoryRoom(), HISTORY_START_ROOM + HISTORY_GROWTH);
}

// Two move orders reaching one position leave the same game position, and the same keys as a
// set-up of that position.
TEST_F(Game, MoveOrdersReachingOnePositionGiveOneKey)
{
    const std::vector<std::vector<const char*>> orders = {
        { "g1f3", "g8f6", "b1c3", "b8c6" },
        { "b1c3", "b8c6", "g1f3", "g8f6" },
        { "b1c3", "g8f6", "g1f3", "b8c6" },
    };
    const char* fen = "r1bqkb1r/pppppppp/2n2n2/8/8/2N2N2/PPPPPPPP/R1BQKB1R w KQkq -";
    gametest::SetUpFen(fen);
    ComputeHashKeys(testGame.position);
    const uint32_t key0 = testGame.position.hashKey[0];
    const uint32_t key1 = testGame.position.hashKey[1];
    const GameFields setUp = Capture(testGame);

    for (const auto& order : orders) {
        SCOPED_TRACE(order[0]);
        testGame.NewGame();
        testGame.SetupStart();
        for (const char* m : order)
            ASSERT_EQ(testGame.PlayMove(Mv(m)), PLAY_OK) << m;
        Position copy = testGame.position;
        ComputeHashKeys(copy);
        EXPECT_EQ(copy.hashKey[0], key0);
        EXPECT_EQ(copy.hashKey[1], key1);
        EXPECT_EQ(testGame.position.hashKey[0], key0);
        GameFields played = Capture(testGame);
        played.gamePly = setUp.gamePly;
        EXPECT_EQ(played, setUp);
    }
}

TEST(Castling, PackAndUnpackAreInverse)
{
    const int saved = testGame.PackCastling();
    for (int packed = 0; packed < 256; ++packed) {
        bool valid = true;
        for (int g = 0; g < 4; ++g)
            valid = valid && ((packed >> (2 * g)) & 3) != 3;
        if (!valid)
            continue;
        testGame.UnpackCastling(packed);
        for (int g = 0; g < 4; ++g) {
            const int status = g == 0 ? testGame.castleShort[WHITE]
                : g == 1              ? testGame.castleLong[WHITE]
                : g == 2              ? testGame.castleShort[BLACK]
                                      : testGame.castleLong[BLACK];
            EXPECT_EQ(status, ((packed >> (2 * g)) & 3) - 1);
        }
        EXPECT_EQ(testGame.PackCastling(), packed);
    }
    testGame.UnpackCastling(saved);
    testGame.castleShort[WHITE] = CASTLE_DONE;
    testGame.castleLong[WHITE] = CASTLE_LOST;
    testGame.castleShort[BLACK] = CASTLE_AVAILABLE;
    testGame.castleLong[BLACK] = CASTLE_LOST;
    EXPECT_EQ(testGame.PackCastling(), 2 + 16); // done 2, lost 0, available 1 << 4, lost 0
    testGame.UnpackCastling(saved);
}

} // namespace
