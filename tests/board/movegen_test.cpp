/*
 * Checks the move generators of both colours on positions set up from FEN text. Load puts a FEN
 * into the shared testGame and hands back a copy; a generator called on that copy first plays the
 * opponent's move it is given (0 for none), then lists its own side's replies. White's moves are
 * therefore played through GenerateBlack and Black's through GenerateWhite. Lists end at a zero
 * move, and a move that would leave its own king attacked is normally listed with MOVE_ILLEGAL
 * set, so the tests compare whole move words, mark included. The side to move stays in testGame,
 * where the tables that mix colours read it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/fen.h"
#include "board/movegen.h"
#include "engine/game.h"
#include "engine/gamesetup.h"
#include "tests/board/hand_position.h"
#include "tests/engine/testgame.h"

namespace {

// Sets up fen in the game and returns a copy of the working position (the generator's input).
Position Load(const char* fen)
{
    // A nonzero result means the FEN was refused. The check is not fatal, so the test runs on and
    // the message names the text that failed.
    EXPECT_EQ(SetupFromFen(testGame, fen), 0) << fen;
    return testGame.position;
}

// Copies a list up to its closing zero move, which is left out, so that size() is the number of
// moves and back() is the last real one.
std::vector<Move> Listed(const Move* list)
{
    std::vector<Move> out;
    for (const Move* m = list; *m; ++m)
        out.push_back(*m);
    return out;
}

// Compares the whole word, so an entry marked MOVE_ILLEGAL does not match its plain move. Finding
// the plain move thus also shows that it is unmarked.
bool Contains(const Move* list, Move m)
{
    for (const Move* p = list; *p; ++p)
        if (*p == m)
            return true;
    return false;
}

constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

TEST(GameGenerator, StartPositionListsTwentyMovesInSlotOrder)
{
    Position p = Load(START);
    MoveList list;
    EXPECT_EQ(GenerateWhite(list, 0, p), 0u);
    // The slots are walked in ascending order, so the two knights come before the pawns. King,
    // queen, rooks and bishops are blocked and add nothing: 4 knight moves and 8 x 2 pawn moves
    // make twenty.
    std::vector<Move> expected = { Mv("b1c3"), Mv("b1a3"), Mv("g1h3"), Mv("g1f3") };
    for (int file = 0; file < 8; ++file) {
        // Each pawn gives its single step before its double step, from the a-file to the h-file.
        expected.push_back(MakeMove(A2 + file, A3 + file));
        expected.push_back(MakeMove(A2 + file, A4 + file));
    }
    EXPECT_EQ(Listed(list), expected);

    // Playing e2e4 through Black's generator lists Black's twenty replies.
    EXPECT_EQ(GenerateBlack(list, 0x070C, p), 0x070Cu);
    EXPECT_EQ(Listed(list).size(), 20u);
    // The pawn of file e (file 4) lives in slot 8 + 4, and the board must show that slot on its
    // new square.
    EXPECT_EQ(p.board[E4], 8 + 4);
    EXPECT_EQ(p.board[E2], EMPTY);
    EXPECT_EQ(LastMoveCaptured(p.lastMove), EMPTY);
}

// The right to capture en passant comes from the double step the generator has just played, so the
// same placement is tried with and without that step.
TEST(GameGenerator, EnPassantComesOnlyFromTheMoveJustPlayed)
{
    const char* fen = "4k3/3p4/8/4P3/8/8/8/R3K3 b Q -";
    Position p = Load(fen);
    MoveList list;
    ASSERT_EQ(GenerateWhite(list, Mv("d7d5"), p), Mv("d7d5"));
    const std::vector<Move> moves = Listed(list);
    const Move ep = Mv("e5d6", MOVE_EN_PASSANT);
    // Guards the two reads from the end of the vector below.
    ASSERT_GE(moves.size(), 2u);
    EXPECT_EQ(moves[moves.size() - 2], ep) << "after every slot's moves";
    EXPECT_EQ(moves.back(), WHITE_CASTLE_LONG) << "castling comes last";

    // The capture itself: the victim leaves d5 and lastMove keeps its slot.
    const int victim = p.board[D5];
    // Black's generator plays the capture. The victim's slot had to be read first, because d5 is
    // empty afterwards although the capturing pawn lands on d6.
    ASSERT_EQ(GenerateBlack(list, ep, p), ep);
    EXPECT_EQ(p.board[D5], EMPTY);
    EXPECT_EQ(p.pieceSquare[victim], -1);
    // The captured slot cannot be found from the target square of an en passant capture, so
    // lastMove has to name it.
    EXPECT_EQ(LastMoveCaptured(p.lastMove), victim);

    // The same placement set up directly lists no en-passant capture.
    Position q = Load("4k3/8/8/3pP3/8/8/8/R3K3 w Q -");
    GenerateWhite(list, 0, q);
    EXPECT_FALSE(Contains(list, ep));
}

// The pawn on b7 can step to b8 or take on a8. Each target gives four moves in a fixed order of
// kinds, and the push comes before the capture.
TEST(GameGenerator, PromotionsListQueenRookBishopKnight)
{
    Position p = Load("r3k3/1P6/8/8/8/8/8/4K3 w - -");
    MoveList list;
    GenerateWhite(list, 0, p);
    const std::vector<Move> moves = Listed(list);
    const std::vector<Move> expected = {
        Mv("b7b8", MOVE_PROMOTE_QUEEN),
        Mv("b7b8", MOVE_PROMOTE_ROOK),
        Mv("b7b8", MOVE_PROMOTE_BISHOP),
        Mv("b7b8", MOVE_PROMOTE_KNIGHT),
        Mv("b7a8", MOVE_PROMOTE_QUEEN),
        Mv("b7a8", MOVE_PROMOTE_ROOK),
        Mv("b7a8", MOVE_PROMOTE_BISHOP),
        Mv("b7a8", MOVE_PROMOTE_KNIGHT),
    };
    // The king's slot comes before the pawn slots, so the eight promotions are the tail of the
    // list.
    const std::vector<Move> promotions(moves.end() - 8, moves.end());
    EXPECT_EQ(promotions, expected);
}

// A promoted pawn keeps its slot but changes kind, and its value is copied from the knight slot b
// of its side, even though no white knight is on the board.
TEST(GameGenerator, PromotionTakesTheReferenceValueAndMovesTheCount)
{
    Position p = Load("4k2r/1P6/8/8/8/8/8/4K3 w - -");
    // An unusual number shows where the value comes from: a constant per kind would not give 1234.
    p.pieceValue[SLOT_KNIGHT_B] = 1234;
    // The counts and the material start from known numbers, so the checks below measure just what
    // this one move changes.
    p.pawnCount[WHITE] = 1;
    p.pieceCount[WHITE] = 0;
    p.material = 0;
    const int slot = p.board[B7];
    // Has to be read before the move, which overwrites the slot's value.
    const int pawnValue = p.pieceValue[slot];
    MoveList list;
    const Move promote = Mv("b7b8", MOVE_PROMOTE_KNIGHT);
    ASSERT_EQ(GenerateBlack(list, promote, p), promote);
    EXPECT_EQ(p.pieceKind[slot], KNIGHT);
    EXPECT_EQ(p.pieceValue[slot], 1234);
    EXPECT_EQ(p.pawnCount[WHITE], 0);
    EXPECT_EQ(p.pieceCount[WHITE], 1);
    // Material moves by the difference of the two values: the knight's is added and the pawn's
    // taken away.
    EXPECT_EQ(p.material, 1234 - pawnValue);
}

TEST(GameGenerator, CastlingThroughAttackedSquares)
{
    struct Case {
        const char* name;
        const char* fen;
        Move castle;
        bool legal;
    };
    // The king's own square, the one it crosses and its goal must be free of attack. A rook on d2
    // hits d1, so long castling is illegal; a rook on b2 hits just b1, which the rook crosses but
    // the king does not, so it stays legal.
    const Case cases[] = {
        { "short, free", "4k3/8/8/8/8/8/8/4K2R w K -", WHITE_CASTLE_SHORT, true },
        { "short, king in check", "4k3/8/8/8/8/8/8/r3K2R w K -", WHITE_CASTLE_SHORT, false },
        { "short, f1 attacked", "4k3/8/8/8/8/8/5r2/4K2R w K -", WHITE_CASTLE_SHORT, false },
        { "short, g1 attacked", "4k3/8/8/8/8/8/6r1/4K2R w K -", WHITE_CASTLE_SHORT, false },
        { "long, free", "4k3/8/8/8/8/8/8/R3K3 w Q -", WHITE_CASTLE_LONG, true },
        { "long, d1 attacked", "4k3/8/8/8/8/8/3r4/R3K3 w Q -", WHITE_CASTLE_LONG, false },
        { "long, c1 attacked", "4k3/8/8/8/8/8/2r5/R3K3 w Q -", WHITE_CASTLE_LONG, false },
        { "long, only b1 attacked", "4k3/8/8/8/8/8/1r6/R3K3 w Q -", WHITE_CASTLE_LONG, true },
        { "black short, f8 attacked", "r3k2r/8/8/8/8/8/8/4KR2 b kq -", BLACK_CASTLE_SHORT, false },
        { "black long, only b8 attacked", "r3k3/8/8/8/8/8/8/1R2K3 b q -", BLACK_CASTLE_LONG, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Position p = Load(c.fen);
        MoveList list;
        // The last two cases have Black to move, so the side is taken from the game.
        GenerateFor(testGame.sideToMove, list, 0, p);
        // Illegal castling is expected in the list with its mark, not left out.
        const Move expected = c.legal ? c.castle : c.castle | MOVE_ILLEGAL;
        EXPECT_TRUE(Contains(list, expected));
    }
}

// Chess960: only the king's path counts for attacks, every square either piece passes or reaches
// must be empty but for the two, and a king off e in check is not listed at all (its rook could
// land between it and the checker, so the move could not be told illegal afterwards).
TEST(GameGenerator, Chess960CastlingPathsAndChecks)
{
    enum Outcome { LEGAL, ILLEGAL, ABSENT };
    struct Case {
        const char* name;
        const char* fen;
        Move castle;
        Outcome outcome;
    };
    // In the third case the king goes from b1 to c1 and the a1 rook lands on d1, between the king
    // and the checker on e1. Looking at the final position would find no check, so the move has to
    // be absent. The letters in the castling field name the file of the rook.
    const Case cases[] = {
        { "king stays", "4k3/8/8/8/8/8/8/6KR w H -", Mv("g1g1", MOVE_CASTLE_SHORT), LEGAL },
        { "king stays, in check", "4k3/8/8/8/8/8/8/r5KR w H -", Mv("g1g1", MOVE_CASTLE_SHORT),
            ABSENT },
        { "b to c, in check from beyond the rook's goal", "4k3/8/8/8/8/8/8/RK2r3 w A -",
            Mv("b1c1", MOVE_CASTLE_LONG), ABSENT },
        { "king and rook trade squares", "4k3/8/8/8/8/8/8/5KR1 w G -",
            Mv("f1g1", MOVE_CASTLE_SHORT), LEGAL },
        { "rook already on its goal", "4k3/8/8/8/8/8/8/3RK3 w D -", Mv("e1c1", MOVE_CASTLE_LONG),
            LEGAL },
        { "rook on its goal, king's goal attacked", "4k3/8/8/8/8/8/2r5/3RK3 w D -",
            Mv("e1c1", MOVE_CASTLE_LONG), ILLEGAL },
        { "king passes an attacked square", "4k3/8/8/8/8/8/3r4/1K5R w H -",
            Mv("b1g1", MOVE_CASTLE_SHORT), ILLEGAL },
        { "only the rook's path attacked", "4k3/8/8/8/8/8/1r6/1R2K3 w B -",
            Mv("e1c1", MOVE_CASTLE_LONG), LEGAL },
        { "a piece on the rook's path", "4k3/8/8/8/8/8/8/R1N1K3 w A -",
            Mv("e1c1", MOVE_CASTLE_LONG), ABSENT },
        { "a piece on the king's path", "4k3/8/8/8/8/8/8/1K3N1R w H -",
            Mv("b1g1", MOVE_CASTLE_SHORT), ABSENT },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The flag is raised for the setup alone and dropped at once, so that the shared game does
        // not carry it into later tests.
        testGame.chess960 = true;
        Position p = Load(c.fen);
        testGame.chess960 = false;
        MoveList list;
        GenerateFor(testGame.sideToMove, list, 0, p);
        // The two checks together tell three outcomes apart: LEGAL needs the plain word alone,
        // ILLEGAL the marked word alone, and ABSENT fails if either is found.
        EXPECT_EQ(Contains(list, c.castle), c.outcome == LEGAL);
        EXPECT_EQ(Contains(list, c.castle | MOVE_ILLEGAL), c.outcome == ILLEGAL);
    }
}

// Follows the status of each wing through king moves, castling and the loss of a rook. CASTLE_DONE
// and CASTLE_LOST are distinct and must not overwrite each other.
TEST(GameGenerator, CastlingStatusesFollowTheMoves)
{
    const char* fen = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -";
    MoveList list;

    Position p = Load(fen);
    GenerateBlack(list, Mv("e1f1"), p);
    EXPECT_EQ(p.castleShort[WHITE], CASTLE_LOST);
    EXPECT_EQ(p.castleLong[WHITE], CASTLE_LOST);

    p = Load(fen);
    // Castling sets its own wing to done and the other wing to lost, since the king has moved.
    GenerateBlack(list, WHITE_CASTLE_SHORT, p);
    EXPECT_EQ(p.castleShort[WHITE], CASTLE_DONE);
    EXPECT_EQ(p.castleLong[WHITE], CASTLE_LOST);
    EXPECT_EQ(p.board[F1], SLOT_ROOK_SHORT);
    EXPECT_EQ(p.board[H1], EMPTY);
    // Black makes a waiting move so that White's king can move again on the same record.
    GenerateWhite(list, Mv("a8b8"), p);
    GenerateBlack(list, Mv("g1h1"), p);
    EXPECT_EQ(p.castleShort[WHITE], CASTLE_DONE) << "a later king move keeps the statuses";
    EXPECT_EQ(p.castleLong[WHITE], CASTLE_LOST);

    p = Load("r3k2r/8/8/8/8/8/8/R3K2R b KQkq -");
    // One move changes a status on both sides: the rook leaves h8 and captures on h1. White's long
    // wing is untouched.
    GenerateWhite(list, Mv("h8h1"), p);
    EXPECT_EQ(p.castleShort[WHITE], CASTLE_LOST) << "its h1 rook was taken";
    EXPECT_EQ(p.castleLong[WHITE], CASTLE_AVAILABLE);
    EXPECT_EQ(p.castleShort[BLACK], CASTLE_LOST) << "the h8 rook moved";
}

// Covers two cases: an illegal move in the list of the side to move, and an illegal move handed in
// as the opponent's move to play.
TEST(GameGenerator, MovesIntoCheckAreMarkedAndARefusedMoveChangesNothing)
{
    Position p = Load("4k3/8/8/8/8/8/4r3/4K3 w - -");
    MoveList list;
    GenerateWhite(list, 0, p);
    EXPECT_TRUE(Contains(list, Mv("e1d2") | MOVE_ILLEGAL));
    EXPECT_TRUE(Contains(list, Mv("e1f2") | MOVE_ILLEGAL));
    // The rook on e2 is undefended and does not attack d1, so taking it and stepping to d1 both
    // stay unmarked.
    EXPECT_TRUE(Contains(list, Mv("e1e2")));
    EXPECT_TRUE(Contains(list, Mv("e1d1")));

    Position r = Load("8/8/8/8/8/3k4/8/4K3 b - -");
    const Position before = r;
    // Clearing the first entry makes it visible if the generator writes a list after refusing the
    // move.
    list[0] = 0;
    EXPECT_EQ(GenerateWhite(list, Mv("d3d2"), r), Mv("d3d2") | MOVE_ILLEGAL);
    // The king may not step to d2 beside the king on e1, and the record must be left byte for byte
    // as it was.
    EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0);
    EXPECT_EQ(list[0], 0u);
}

// The status of a position, and the generator's count of legal moves agreeing with its marks.
TEST(GameGenerator, MateStalemateAndInsufficientMaterial)
{
    struct Case {
        const char* name;
        const char* fen;
        uint32_t status;
    };
    // With one bishop each, the colour of their squares decides: c5 and d2 are both dark, which
    // cannot give mate, while c5 and e2 differ, so the status is 0.
    const Case cases[] = {
        { "stalemate", "7k/8/8/8/8/1q6/8/K7 w - -", STATUS_STALEMATE },
        { "mate", "8/8/8/8/8/2k5/1q6/K7 w - -", STATUS_MATE },
        { "bare kings", "8/8/4k3/8/8/4K3/8/8 w - -", STATUS_INSUFFICIENT },
        { "king and knight", "8/8/4k3/8/8/4K3/4N3/8 w - -", STATUS_INSUFFICIENT },
        { "king and bishop", "8/8/4k3/2b5/8/4K3/8/8 w - -", STATUS_INSUFFICIENT },
        { "bishops of one colour", "8/8/4k3/2b5/8/4K3/3B4/8 w - -", STATUS_INSUFFICIENT },
        { "bishops of both colours", "8/8/4k3/2b5/8/4K3/4B3/8 w - -", 0 },
        { "bishop against knight", "8/8/4k3/2n5/8/4K3/3B4/8 w - -", 0 },
        { "two knights", "8/8/4k3/8/8/4K3/3NN3/8 w - -", 0 },
        { "knight against knight", "8/8/4k3/2n5/8/4K3/3N4/8 w - -", 0 },
        { "king and rook", "8/8/4k3/8/8/4K3/3R4/8 w - -", 0 },
        { "king and pawn", "8/8/4k3/8/8/4K3/3P4/8 w - -", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Position p = Load(c.fen);
        MoveList list;
        // Starts at a value no count can have, so a count that was not written fails the
        // comparison.
        int legal = -1;
        EXPECT_EQ(GenerateWhite(list, 0, p, legal), c.status);
        int unmarked = 0;
        for (const Move* m = list; *m; ++m)
            unmarked += (*m & MOVE_ILLEGAL) == 0;
        EXPECT_EQ(legal, unmarked);
        if (c.status == STATUS_MATE || c.status == STATUS_STALEMATE) {
            // Mate and stalemate still list the king's moves. The list is not empty; every entry
            // in it is marked.
            ASSERT_NE(list[0], 0u);
            for (const Move* m = list; *m; ++m)
                EXPECT_TRUE(*m & MOVE_ILLEGAL);
        }
    }
}

// Each listed move is marked illegal exactly when trying it on a copy (the opponent's generator
// playing it with no list) finds its king attacked: pins, en passant along a rank, double check,
// a king stepping back along the checking line, a pinned pawn that promotes.
TEST(GameGenerator, LegalityMarksAgreeWithATrialOnACopy)
{
    struct Case {
        const char* name;
        const char* fen;
        Move opponentMove; // played first; the fen's side to move makes it
        Move probe;
        bool probeLegal;
    };
    // In the first case king a5, pawn e5 and rook h5 share a rank. After d7d5, e5xd6 takes two
    // pawns off that rank at once and opens the line to the king. With a king on e4 the d5 pawn
    // gives check instead, and the same capture removes it.
    const Case cases[] = {
        { "en passant opens the rank", "8/3p4/8/K3P2r/8/8/8/7k b - -", Mv("d7d5"),
            Mv("e5d6", MOVE_EN_PASSANT), false },
        { "en passant takes the checker", "8/3p4/8/4P3/4K3/8/8/7k b - -", Mv("d7d5"),
            Mv("e5d6", MOVE_EN_PASSANT), true },
        { "pinned knight", "4k3/4r3/8/8/8/8/4N3/4K3 w - -", 0, Mv("e2c3"), false },
        { "rook along its pin", "4k3/4r3/8/8/8/8/4R3/4K3 w - -", 0, Mv("e2e5"), true },
        { "rook takes its pinner", "4k3/4r3/8/8/8/8/4R3/4K3 w - -", 0, Mv("e2e7"), true },
        { "a bishop on a file pins nothing", "4k3/4b3/8/8/8/8/4N3/4K3 w - -", 0, Mv("e2c3"), true },
        { "pinned pawn takes the pinner", "1n1b3k/2P5/8/K7/8/8/8/8 w - -", 0,
            Mv("c7d8", MOVE_PROMOTE_KNIGHT), true },
        { "pinned pawn leaves the pin", "1n1b3k/2P5/8/K7/8/8/8/8 w - -", 0,
            Mv("c7b8", MOVE_PROMOTE_QUEEN), false },
        { "double check, the knight taken", "4r2k/8/8/8/8/R2n4/8/4K3 w - -", 0, Mv("a3d3"), false },
        { "double check, the king steps aside", "4r2k/8/8/8/8/R2n4/8/4K3 w - -", 0, Mv("e1f1"),
            true },
        { "king steps back along the check", "4k3/8/8/8/8/8/4K3/4r3 w - -", 0, Mv("e2e3"), false },
        { "pawn pinned along the rank", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 0, Mv("b5b6"),
            false },
        { "black, pinned along a diagonal", "4k3/3p4/8/1B6/8/8/8/4K3 b - -", 0, Mv("d7d6"), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Position p = Load(c.fen);
        // When an opponent's move is given, the FEN's side plays it and the other side's moves are
        // listed; otherwise the FEN's own side lists.
        const int side = c.opponentMove ? testGame.sideToMove ^ 1 : testGame.sideToMove;
        MoveList list;
        ASSERT_EQ(GenerateFor(side, list, c.opponentMove, p) & MOVE_ILLEGAL, 0u);
        bool probeListed = false;
        for (const Move* m = list; *m; ++m) {
            // The mark is taken off so that the trial gets the bare move and has to find the check
            // by itself.
            const Move move = *m & ~MOVE_ILLEGAL;
            // The trial plays onto the record, so each move needs a fresh copy.
            Position copy = p;
            const bool trialIllegal = GenerateFor(side ^ 1, nullptr, move, copy) & MOVE_ILLEGAL;
            EXPECT_EQ((*m & MOVE_ILLEGAL) != 0, trialIllegal) << std::hex << move;
            if (move == c.probe) {
                probeListed = true;
                EXPECT_EQ(trialIllegal, !c.probeLegal);
            }
        }
        // Without this a probe missing from the list would pass unnoticed, because its check sits
        // inside the loop.
        EXPECT_TRUE(probeListed);
    }
}

TEST(GameGenerator, CheckTestThroughTheGenerator)
{
    Position p = Load("4k3/8/8/8/8/8/8/4K2r w - -");
    // KingAttacked takes the side whose king is tested, while IsSquareAttacked takes the attacking
    // side.
    EXPECT_TRUE(KingAttacked(WHITE, p));
    EXPECT_FALSE(KingAttacked(BLACK, p));
    EXPECT_TRUE(IsSquareAttacked(F1, BLACK, p));
    EXPECT_FALSE(IsSquareAttacked(D1, BLACK, p)) << "the king stands between";
    Position q = Load("4k3/8/8/8/8/8/3p4/4K3 w - -");
    // The pawn on d2 attacks c1 and e1, one rank down. The squares d3 and e3 lie behind it.
    EXPECT_TRUE(IsSquareAttacked(E1, BLACK, q)) << "black pawns attack downwards";
    EXPECT_FALSE(IsSquareAttacked(D3, BLACK, q));
    EXPECT_FALSE(IsSquareAttacked(E3, BLACK, q));
}

} // namespace
