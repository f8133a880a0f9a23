#include <gtest/gtest.h>

#include "eval/evaluate.h"
#include "tests/eval/eval_fixture.h"

namespace {

using evaltest::FreshPawnHash;
using evaltest::Load;
using evaltest::PrepareRoot;
using evaltest::Root;

constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

TEST(Evaluate, Values)
{
    struct Case {
        const char* name;
        const char* fen;
        int root; // the side searched for
        int draw; // the worth of a draw to it
        int expected;
    };
    const Case cases[] = {
        { "start, White", START, WHITE, 0, 0 },
        { "start, Black", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -", BLACK, 0, 0 },
        // 2200 - king distance 7 - 2 x edge 0.
        { "rook against bare king", "4k3/8/8/8/8/8/8/R3K3 w - -", WHITE, 0, 2193 },
        { "rook against bare king, Black to move", "4k3/8/8/8/8/8/8/R3K3 b - -", BLACK, 0, -2193 },
        // Bare kings: the draw value, rounded toward zero to a multiple of 3.
        { "bare kings", "4k3/8/8/8/8/8/8/4K3 w - -", WHITE, 0, 0 },
        { "bare kings, draw 100", "4k3/8/8/8/8/8/8/4K3 w - -", WHITE, 100, 99 },
        { "bare kings, draw 100, Black to move", "4k3/8/8/8/8/8/8/4K3 b - -", WHITE, 100, -99 },
        { "bare kings, draw 100, Black at the root", "4k3/8/8/8/8/8/8/4K3 w - -", BLACK, 100, -99 },
        // A lone minor piece is never worth more than the draw.
        { "lone bishop", "4k3/4p3/8/8/8/8/8/2B1K3 w - -", WHITE, 0, 0 },
        { "lone bishop, Black at the root", "4k3/4p3/8/8/8/8/8/2B1K3 w - -", BLACK, 100, -99 },
        { "lone knight", "4k3/8/8/8/8/8/4P3/n3K3 b - -", BLACK, 0, 0 },
        { "two knights", "8/8/4k3/8/8/8/8/1N2K1N1 w - -", WHITE, 0, 0 },
        // Heavy pieces drive the king to the edge: 4400 - 2 x 3; 2200 - 4 - 2 x 3.
        { "two rooks", "8/8/8/4k3/8/8/8/R3K2R w - -", WHITE, 0, 4392 },
        { "queen against rook", "8/8/8/4k3/8/8/8/r2QK3 w - -", WHITE, 0, 2190 },
        { "rook against rook", "7r/8/8/4k3/8/8/8/R3K3 w - -", WHITE, 0, 0 },
        // Two bishops drive it to any corner: 2880 - 4 - 2 x 3.
        { "two bishops", "8/8/8/4k3/8/8/8/2B1KB2 w - -", WHITE, 0, 2868 },
        // Eight unstoppable passers would be worth more than a mate: the value stops below.
        { "eight passers", "8/PPPPPPPP/8/8/8/8/8/K6k w - -", WHITE, 0, 31998 },
        { "eight passers, Black", "k6K/8/8/8/8/8/pppppppp/8 w - -", BLACK, 0, -31998 },
        // Bishop and knight drive the king to a corner of the bishop's colour: 2840 - 7 - corner.
        { "light bishop and knight", "7k/8/8/8/8/8/8/4KBN1 w - -", WHITE, 0, 2826 },
        { "dark bishop and knight", "7k/8/8/8/8/8/8/2B1K1N1 w - -", WHITE, 0, 2832 },
        { "bishop and knight, Black", "4kbn1/8/8/8/8/8/8/7K b - -", BLACK, 0, 2826 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int side = WHITE;
        Position p = Root(c.fen, &side);
        FreshPawnHash();
        const int value = Evaluate(side, p, DrawValue(c.root, c.draw));
        EXPECT_EQ(value, c.expected);
        EXPECT_EQ(value % 3, 0);
    }
}

TEST(Evaluate, TrappedBishop)
{
    struct Case {
        const char* fen;
        int expected;
    };
    const Case cases[] = {
        // Phase 1: White's f1 bishop on h7 behind g6 with Black's f-pawn still on f7.
        { "r1bq1rk1/ppppbp1B/2n2np1/7p/4P3/5N2/PPPP1PPP/RNBQ1RK1 b - -", -400 },
        // The f-pawn has gone to f5 and nothing else guards the way out.
        { "r1bq1rk1/ppppb2B/2n2np1/5p1p/4P3/5N2/PPPP1PPP/RNBQ1RK1 b - -", 0 },
        // Its mirror image for Black: +400.
        { "rnbq1rk1/pppp1ppp/5n2/4p3/7P/2N2NP1/PPPPBP1b/R1BQ1RK1 w - -", 400 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        int side = WHITE;
        Position p = Root(c.fen, &side);
        ASSERT_EQ(p.phase, PHASE_MIDDLEGAME);
        EvalTrace trace;
        EvaluateTraced(side, p, 0, trace);
        EXPECT_EQ(trace.value[TERM_TRAPPED_PIECES], c.expected);
    }
}

TEST(Evaluate, TrappedPieceCatalogue)
{
    // White's half of the catalogue, each pattern alone on the board; the colour-flipped
    // image checks Black's half.
    struct Case {
        const char* name;
        const char* fen;
        int expected;
    };
    const Case cases[] = {
        { "bishop h7, king f7", "8/5k1B/6p1/8/8/8/8/4K3 w - -", -400 },
        { "bishop a7, knight d7", "4k3/B2n4/1p6/8/8/8/8/4K3 w - -", -400 },
        { "bishop b3 behind a2, c2", "4k3/8/8/1p6/2p5/1B6/P1P5/4K3 w - -", -400 },
        { "knight h7", "4k3/6pN/7p/8/8/8/8/4K3 w - -", -400 },
        { "knight a7", "4k3/Np6/2p5/8/8/8/8/4K3 w - -", -400 },
        { "knight a4", "4k3/p7/1p6/8/N7/2P5/1P6/4K3 w - -", -100 },
        { "knight g7", "4k3/5pN1/6p1/8/8/8/8/4K3 w - -", -400 },
        { "knight b7", "4k3/1Np5/1p6/8/8/8/8/4K3 w - -", -400 },
        { "knight f7", "4k3/2p2Np1/5p2/8/8/8/8/4K3 w - -", -400 },
        { "knight c7", "4k3/1pN2p2/2p5/8/8/8/8/4K3 w - -", -400 },
        { "knight h6", "4k3/5p2/6pN/7p/8/8/8/4K3 w - -", -400 },
        { "knight a6", "4k3/2p5/Np6/p7/8/8/8/4K3 w - -", -400 },
        { "bishop g3", "4k3/8/8/6p1/5p2/6B1/5P1P/4K3 w - -", -400 },
        { "bishop h3", "4k3/8/8/7p/6p1/7B/6P1/4K3 w - -", -400 },
        { "bishop h3, no second pawn", "4k3/8/8/8/6p1/7B/6P1/4K3 w - -", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int side = WHITE;
        Position p = Root(c.fen, &side);
        ASSERT_LE(p.phase, PHASE_ENDGAME);
        EvalTrace trace;
        EvaluateTraced(side, p, 0, trace);
        EXPECT_EQ(trace.value[TERM_TRAPPED_PIECES], c.expected);

        Position flipped = evaltest::Flip(p);
        PrepareRoot(flipped);
        EvaluateTraced(side ^ 1, flipped, 0, trace);
        EXPECT_EQ(trace.value[TERM_TRAPPED_PIECES], -c.expected);
    }
}

TEST(Evaluate, KingShelter)
{
    struct Case {
        const char* name;
        const char* fen;
        bool bothRightsLost; // castling statuses set to lost for the side to move
        int expected; // shelter of the side to move
    };
    const Case cases[] = {
        // Castled short behind f2, g3, h2 with the bishop on g2: 0 + 2 + 0 - 4.
        { "fianchetto", "r2q1rk1/ppp2ppp/2n5/3b4/8/6P1/PPP2PBP/R2Q1RK1 w - -", false, -2 },
        { "fianchetto, Black", "r2q1rk1/ppp2pbp/2n3p1/8/8/2N5/PPP2PPP/R2Q1RK1 b - -", false, -2 },
        // King on e1 without rights, no pawn on the d- and e-files: 0 + 10 + 10.
        { "open centre", "r2q1rk1/ppp2ppp/2n5/8/8/8/PPP2PPP/R2QK2R w - -", true, 20 },
        { "open centre, Black", "r2qk2r/ppp2ppp/8/8/8/2N5/PPP2PPP/R2Q1RK1 b - -", true, 20 },
        // Castled short, no g-pawn, a black h-pawn, Black not castled: 0 + 10 + 8 + 2 + 1.
        { "castled, half-open files", "r2qk2r/ppp2p2/2n4p/8/8/2N5/PPP2P2/R2Q1RK1 w kq -", false,
            21 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int side = WHITE;
        Position p = Load(c.fen, &side);
        if (c.bothRightsLost)
            p.castleShort[side] = p.castleLong[side] = CASTLE_LOST;
        PrepareRoot(p);
        ASSERT_LE(p.phase, PHASE_LATE_MIDDLEGAME);
        EvalTrace trace;
        EvaluateTraced(side, p, 0, trace);
        ASSERT_TRUE(trace.used[TERM_KING_SAFETY]);
        EXPECT_EQ(side == WHITE ? trace.whiteShelter : trace.blackShelter, c.expected);
    }
}

TEST(Evaluate, TermsFollowThePhase)
{
    struct Case {
        const char* fen;
        int phase;
        int shutInRooks; // -1: not used
        bool kingSafety;
        bool activity;
        bool endgame;
    };
    const Case cases[] = {
        // A black rook shut in on h2 by the h3 pawn and the g2 bishop.
        { "r2q2k1/pp1n1ppp/2n5/8/8/2N4P/5PBr/R2Q2K1 w - -", PHASE_LATE_MIDDLEGAME, 200, true, true,
            false },
        { "6k1/pp3ppp/8/8/8/7P/5PBr/6K1 w - -", PHASE_ENDGAME, 200, false, false, true },
        { START, PHASE_OPENING, -1, true, true, false },
        { "8/5pk1/6p1/8/4P3/5K2/8/8 w - -", PHASE_PAWN_ENDGAME, -1, false, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        int side = WHITE;
        Position p = Root(c.fen, &side);
        EvalTrace trace;
        EvaluateTraced(side, p, 0, trace);
        EXPECT_EQ(trace.phase, c.phase);
        EXPECT_EQ(trace.used[TERM_SHUT_IN_ROOKS], c.shutInRooks >= 0);
        if (c.shutInRooks >= 0) {
            EXPECT_EQ(trace.value[TERM_SHUT_IN_ROOKS], c.shutInRooks);
        }
        EXPECT_EQ(trace.used[TERM_KING_SAFETY], c.kingSafety);
        EXPECT_EQ(trace.used[TERM_ACTIVITY], c.activity);
        EXPECT_EQ(trace.used[TERM_ENDGAME], c.endgame);
        EXPECT_EQ(trace.used[TERM_DEVELOPMENT], c.phase == PHASE_OPENING);
        EXPECT_EQ(
            trace.used[TERM_PIECE_PAIRS], c.phase >= PHASE_MIDDLEGAME && c.phase <= PHASE_ENDGAME);
        EXPECT_TRUE(trace.used[TERM_PAWNS]);
    }
}

TEST(Evaluate, TermValues)
{
    // One term of White's point of view each; the colour-flipped images are left to the mirror
    // test. Castling statuses, when given, replace those of the FEN (white short, white long,
    // black short, black long).
    constexpr int FEN_STATUS = 2;
    constexpr int A = CASTLE_AVAILABLE, D = CASTLE_DONE, L = CASTLE_LOST, K = FEN_STATUS;
    struct Case {
        const char* name;
        const char* fen;
        int castle[4];
        EvalTerm term;
        int expected;
    };
    const Case cases[] = {
        // The c1 bishop behind d2 and a blocked d3 (-70), the g1 knight behind f3 (-50), the
        // b8 knight behind c6 (+50).
        { "development", "rnbqkbnr/pp1p1ppp/2p5/4p3/4P3/3B1P2/PPPP2PP/RNBQK1NR b KQkq -",
            { K, K, K, K }, TERM_DEVELOPMENT, -70 },
        // Castled short +75; Black has lost both rights: +37 + 22.
        { "castled against lost rights", START, { D, L, L, L }, TERM_CASTLING, 134 },
        // Castled long +45, with no loss counted for the short side; Black's lost long side +22.
        { "castled long", START, { L, D, A, L }, TERM_CASTLING, 67 },
        { "rights intact against castled", START, { A, A, D, L }, TERM_CASTLING, -75 },
        // Rooks a1 and e1 see each other and both bishops are on; Black's rooks are apart and
        // it has one bishop.
        { "pairs", "r2qkr2/ppp2ppp/2n2n2/3p4/3P4/3BBN2/PPP2PPP/R3R1K1 w - -", { K, K, K, K },
            TERM_PIECE_PAIRS, 80 },
        // Shelters -2 (White) and 0 (Black); only the d5 bishop is near the white king (1):
        // 0 x 0 - 1 x -2 + 16 x (0 + 2).
        { "king safety", "r2q1rk1/ppp2ppp/2n5/3b4/8/6P1/PPP2PBP/R2Q1RK1 w - -", { K, K, K, K },
            TERM_KING_SAFETY, 34 },
        // A lone a-pawn with the bishop of a8's colour: +80, and the white king is nearer the
        // pawn, 16 x (6 - 4).
        { "queening-square bishop", "4k3/8/8/8/8/8/P7/4KB2 w - -", { K, K, K, K }, TERM_ENDGAME,
            80 + 32 },
        // The same bishop with an h-pawn controls nothing of h8: 16 x (6 - 3).
        { "wrong bishop", "4k3/8/8/8/8/8/7P/4KB2 w - -", { K, K, K, K }, TERM_ENDGAME, 48 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int side = WHITE;
        Position p = Load(c.fen, &side);
        int32_t* statuses[4] = { &p.castleShort[WHITE], &p.castleLong[WHITE], &p.castleShort[BLACK],
            &p.castleLong[BLACK] };
        for (int i = 0; i < 4; ++i) {
            if (c.castle[i] != FEN_STATUS)
                *statuses[i] = c.castle[i];
        }
        PrepareRoot(p);
        EvalTrace trace;
        EvaluateTraced(side, p, 0, trace);
        ASSERT_TRUE(trace.used[c.term]);
        EXPECT_EQ(trace.value[c.term], c.expected);
    }
}

TEST(Evaluate, TradingDownWhenAhead)
{
    // Root: White a knight up with all pieces. After Black's queen leaves the board, White,
    // still ahead, gains 40 for the piece traded.
    Position root = Root("r1b1kb1r/pppp1ppp/4qn2/4p3/4P3/2N2N2/PPPP1PPP/R1BQKB1R w KQkq -");
    Position leaf = root;
    leaf.board[leaf.pieceSquare[BLACK_BASE + SLOT_QUEEN]] = EMPTY;
    leaf.pieceSquare[BLACK_BASE + SLOT_QUEEN] = NO_SQUARE;
    evaltest::RefreshTotals(leaf, root);
    ASSERT_GE(leaf.material, 400);
    EvalTrace trace;
    EvaluateTraced(WHITE, leaf, 0, trace);
    EXPECT_EQ(trace.value[TERM_TRADING_DOWN], 40);
}

TEST(EvaluateActivity, MovesAndContacts)
{
    struct Case {
        const char* name;
        const char* fen;
        int whiteRookLine;
        int expected;
    };
    const Case cases[] = {
        // Kings h1 and h8 with 3 moves each; the rook 13 moves and a contact with its king (120).
        { "rook", "7k/8/8/8/8/8/8/R6K w - -", 0, 120 / 20 + 4 * 13 },
        // The e4 pawn attacks the d5 knight (1400 - 400) and cannot move (-12); the knight has 8
        // moves, the kings 3 each.
        { "pawn against knight", "7k/8/8/3n4/4P3/8/8/K7 w - -", 0,
            1000 / 20 + 4 * (3 - 12 - 3 - 8) },
        // Rooks a1 and h1 see each other (120 each) and 13 moves each; kings e2 8, e8 5 moves.
        { "rooks", "4k3/8/8/8/8/8/4K3/R6R w - -", 0, 240 / 20 + 4 * (8 + 26 - 5) },
        { "connected rooks", "4k3/8/8/8/8/8/4K3/R6R w - -", 1, 480 / 20 + 4 * (8 + 26 - 5) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Position p = Root(c.fen);
        EXPECT_EQ(EvaluateActivity(p, c.whiteRookLine, 0), c.expected);
    }
}

} // namespace
