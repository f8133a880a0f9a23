#include <gtest/gtest.h>

#include "eval/prepare.h"
#include "tests/eval/eval_fixture.h"

namespace {

using evaltest::Load;
using evaltest::Root;

constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

TEST(ComputePhase, FollowsDevelopmentAndCounts)
{
    struct Case {
        const char* fen;
        int storedPhase;
        int expected;
    };
    const Case cases[] = {
        { START, 0, PHASE_OPENING },
        // Once out of the opening, the start position's markers no longer count.
        { START, PHASE_MIDDLEGAME, PHASE_MIDDLEGAME },
        { START, PHASE_LATE_MIDDLEGAME, PHASE_MIDDLEGAME },
        // Four markers (White's two castling rights) leave the opening; five do not.
        { "r2q1rk1/pppp1ppp/2n2n2/2b1p3/2B1P1b1/2N2N2/PPPP1PPP/R2QK2R w KQ -", 0,
            PHASE_MIDDLEGAME },
        { "r2q1rk1/pppp1ppp/2n2n2/2b1p3/2B1P1b1/2N2N2/PPPP1PPP/R1BQK2R w KQ -", 0, PHASE_OPENING },
        // 11 pawns; then 9 pieces.
        { "r1bq1rk1/pp3ppp/2n2n2/8/8/2N2N2/PPP2PPP/R1BQ1RK1 w - -", 0, PHASE_LATE_MIDDLEGAME },
        { "r2q1rk1/ppp2ppp/2n5/3b4/8/6P1/PPP2PBP/R2Q1RK1 w - -", 0, PHASE_LATE_MIDDLEGAME },
        { "8/8/8/4k3/8/2NB4/1Q6/1R3RK1 w - -", 0, PHASE_ENDGAME },
        { "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -", 0, PHASE_ENDGAME },
        { "8/5pk1/6p1/8/4P3/5K2/8/8 w - -", 0, PHASE_PAWN_ENDGAME },
        { "8/8/4k3/8/8/8/8/4K3 w - -", 0, PHASE_BARE_ENDGAME },
        { "8/8/8/4k3/8/8/8/R3K3 w - -", PHASE_MIDDLEGAME, PHASE_BARE_ENDGAME },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        Position p = Root(c.fen);
        p.phase = c.storedPhase;
        EXPECT_EQ(ComputePhase(p), c.expected);
        EXPECT_EQ(p.phase, c.expected);
    }
}

TEST(PrepareEvaluation, StartPosition)
{
    const Position p = Root(START);
    EXPECT_EQ(p.phase, PHASE_OPENING);
    EXPECT_EQ(p.pieceValue[SLOT_KING], 4400);
    EXPECT_EQ(p.pieceValue[SLOT_QUEEN], 4000);
    EXPECT_EQ(p.pieceValue[BLACK_BASE + SLOT_ROOK_SHORT], 2000);
    EXPECT_EQ(p.pieceValue[SLOT_BISHOP_C], 1440);
    EXPECT_EQ(p.pieceValue[BLACK_BASE + SLOT_KNIGHT_G], 1400);
    EXPECT_EQ(p.pieceValue[SLOT_PAWN + 3], 400);
    EXPECT_EQ(p.material, 0);
    EXPECT_EQ(p.pstSum, 0);
    EXPECT_EQ(p.pieceCount[WHITE], 7);
    EXPECT_EQ(p.pawnCount[BLACK], 8);
    EXPECT_EQ(p.pawnFiles[WHITE], 255);
    EXPECT_EQ(p.pawnFiles[BLACK], 255);
    EXPECT_EQ(rootKingSquare[WHITE], E1);
    EXPECT_EQ(rootKingSquare[BLACK], E8);
    EXPECT_EQ(rootPieceCount[BLACK], 7);
    EXPECT_EQ(rootPawnCount[WHITE], 8);
    for (int file = 0; file < 8; ++file)
        EXPECT_EQ(fileBonus[file], 0);

    // Drawn toward the black king's root square, discouraged from walking out early.
    EXPECT_EQ(pieceSquareTable[WHITE][KNIGHT][D4], 30 + 5 * (7 - 4));
    EXPECT_EQ(pieceSquareTable[WHITE][KING][G1], 0);
    EXPECT_EQ(pieceSquareTable[WHITE][KING][E3], 5 + 2 - 20);
    EXPECT_EQ(pieceSquareTable[BLACK][KING][E6], 5 + 2 - 20);
    // Four minors at home: a queen beyond the second rank loses 7 per enemy piece.
    EXPECT_EQ(pieceSquareTable[WHITE][QUEEN][D2], 10 / 4 + 3 * 1);
    EXPECT_EQ(pieceSquareTable[WHITE][QUEEN][D3], 20 / 4 + 3 * 2 - 7 * 7);
    EXPECT_EQ(pieceSquareTable[BLACK][QUEEN][D7], 10 / 4 + 3 * 1);
    EXPECT_EQ(pieceSquareTable[BLACK][QUEEN][D6], 20 / 4 + 3 * 2 - 7 * 7);
    EXPECT_EQ(pieceSquareTable[WHITE][KNIGHT][A8], 0 + 5 * 3 - 75);
    EXPECT_EQ(pieceSquareTable[BLACK][KNIGHT][H8], 0 + 5 * 0 - 40);
    EXPECT_EQ(pieceSquareTable[WHITE][WHITE_PAWN][E3], 24);
    EXPECT_EQ(pieceSquareTable[BLACK][BLACK_PAWN][D3], 42);
}

TEST(PrepareEvaluation, AbsentSlotKeepsAValueOfItsKind)
{
    Position p = Load(START);
    p.board[C1] = EMPTY;
    p.pieceSquare[SLOT_BISHOP_C] = NO_SQUARE;
    p.pieceValue[SLOT_BISHOP_C] = 1300;
    evaltest::PrepareRoot(p);
    EXPECT_EQ(p.pieceValue[SLOT_BISHOP_C], 1440);
    EXPECT_EQ(p.material, -1440);
    EXPECT_EQ(p.pieceCount[WHITE], 6);
}

TEST(PrepareEvaluation, EndgameValuesAndSeventhRank)
{
    // Phase 3: queens and rooks gain value and the seventh rank.
    const Position p = Root("6k1/5ppp/8/8/8/8/5PPP/Q5K1 w - -");
    ASSERT_EQ(p.phase, PHASE_ENDGAME);
    EXPECT_EQ(p.pieceValue[SLOT_QUEEN], 4400);
    EXPECT_EQ(p.material, 4400);
    // Rank bonus plus the seventh rank; both squares are 6 from the g8 king.
    EXPECT_EQ(
        pieceSquareTable[WHITE][ROOK][A7] - pieceSquareTable[WHITE][ROOK][A6], (70 + 50) - 40);
    EXPECT_EQ(pieceSquareTable[BLACK][QUEEN][H2], 70 / 4 + 3 * (7 - 1) + 50);
    EXPECT_EQ(pieceSquareTable[BLACK][QUEEN][H3], 40 / 4 + 3 * (7 - 2));
}

TEST(PrepareEvaluation, OpenFilesGiveRooksAndQueensABonus)
{
    struct Case {
        const char* fen;
        int expected[8];
    };
    const Case cases[] = {
        { "r3k2r/pp3ppp/8/8/8/8/PP3PPP/R3K2R w KQkq -", { 0, 0, 40, 40, 40, 0, 0, 0 } },
        // Four open files: none of them counts.
        { "r3k2r/p4ppp/8/8/8/8/P4PPP/R3K2R w KQkq -", { 0, 0, 0, 0, 0, 0, 0, 0 } },
        // Pawn endings (phase 4) have no file bonus.
        { "4k3/pp3ppp/8/8/8/8/PP3PPP/4K3 w - -", { 0, 0, 0, 0, 0, 0, 0, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        Root(c.fen);
        for (int file = 0; file < 8; ++file)
            EXPECT_EQ(fileBonus[file], c.expected[file]) << "file " << file;
    }
    // The bonus enters the rook and queen rows: the open c-file against the closed b-file.
    Root(cases[0].fen);
    EXPECT_EQ(pieceSquareTable[WHITE][ROOK][C1] - pieceSquareTable[WHITE][ROOK][B1], 40);
    EXPECT_EQ(pieceSquareTable[BLACK][QUEEN][C8] - pieceSquareTable[BLACK][QUEEN][B8], 20);
}

TEST(PrepareEvaluation, EndgameKingsStayNearThePawns)
{
    // Phase 3, pawns only on the e- and f-files: every king square on files a-c and h is -40.
    const Position p = Root("4k3/4p3/8/8/8/8/5P2/R3K3 w - -");
    ASSERT_EQ(p.phase, PHASE_ENDGAME);
    for (int square = 0; square < 64; ++square) {
        const int file = FileOf(square);
        const bool away = file <= 2 || file == 7;
        SCOPED_TRACE(square);
        EXPECT_EQ(pieceSquareTable[WHITE][KING][square] == -40, away);
        EXPECT_EQ(pieceSquareTable[BLACK][KING][square] == -40, away);
    }
}

TEST(PrepareEvaluation, PieceSquareSumFollowsTheTable)
{
    const Position p = Root("r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ -");
    int sum = 0;
    for (int s = 0; s < SLOT_COUNT; ++s) {
        if (p.pieceSquare[s] >= 0) {
            const int side = IsBlackSlot(s) ? BLACK : WHITE;
            const int value = pieceSquareTable[side][p.pieceKind[s]][p.pieceSquare[s]];
            sum += side == WHITE ? value : -value;
        }
    }
    EXPECT_EQ(p.pstSum, sum);
    EXPECT_NE(p.pstSum, 0);
}

} // namespace
