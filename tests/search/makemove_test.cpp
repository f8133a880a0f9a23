/*
 * Checks that making a search move on a Position keeps its derived fields right, and that the
 * tests of the mover's king answer correctly afterwards. Moves are made both in place and as a
 * child copied from its parent, and the two results must be identical. The king tests run on the
 * position after the move, because the code makes a move first and only then asks whether it left
 * its own king attacked. Most tests walk a table of small positions, while the last compares the
 * faster king tests with the full one on every generated move.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "board/attacks.h"
#include "board/fen.h"
#include "board/movegen.h"
#include "engine/game.h"
#include "engine/gamesetup.h"
#include "search/makemove.h"
#include "search/recordcheck.h"
#include "search/searchgen.h"
#include "search/searchroot.h"
#include "tests/engine/testgame.h"
#include "tests/search/search_fixture.h"

namespace {

using searchtest::Prepared;

// One bit per file with the a-file lowest, so a set of files is an OR: pawns on d and e give 8 |
// 16 = 24. The plain 4 in the black en passant case is the c-file.
constexpr int FILE_A = 1, FILE_B = 2, FILE_D = 8, FILE_E = 16;

// Turns the side, known only at run time here, into the matching one-sided function. The move is
// made in place, so a caller that needs the parent must copy it first.
SearchMoveResult Make(int mover, Position& p, Move m)
{
    return mover == WHITE ? MakeSearchMoveWhite(p, m) : MakeSearchMoveBlack(p, m);
}

TEST(MakeSearchMove, KeepsEveryDerivedFieldCurrent)
{
    struct Case {
        const char* name;
        const char* diagram;
        const char* castling;
        int mover;
        Move move;
        int captured; // slot, or EMPTY
        // Indexed by side, White first, like the castling arrays below. A file's bit stays set
        // while at least one pawn of that side remains on it.
        int pawnFiles[2]; // after the move
        int castleShort[2];
        int castleLong[2];
    };
    // A right that was never granted reads as lost, which is why cases with an empty castling
    // string expect L everywhere. Castling marks its own wing done and the other wing lost.
    constexpr int A = CASTLE_AVAILABLE, D = CASTLE_DONE, L = CASTLE_LOST;
    // The expected slots show the pawn numbering: a lone pawn sits at 8 plus its file index for
    // White and 24 plus it for Black, so the black e-pawn is 24 + 4 = 28. With black pawns on e7
    // and e5, the one on e5 is in slot 31 instead.
    const Case cases[] = {
        { "pawn capture leaves its old file", "4k3/8/8/4p3/3P4/8/8/4K3", "", WHITE, Mv("d4e5"), 28,
            { FILE_E, 0 }, { L, L }, { L, L } },
        { "second pawn keeps both files", "4k3/4p3/8/4p3/3P4/8/3P4/4K3", "", WHITE, Mv("d4e5"), 31,
            { FILE_D | FILE_E, FILE_E }, { L, L }, { L, L } },
        { "last pawn of a file captured", "4k3/8/8/3p4/4P3/8/8/4K3", "", BLACK, Mv("d5e4"), 12,
            { 0, FILE_E }, { L, L }, { L, L } },
        { "promotion clears its file", "4k3/P7/8/8/8/8/8/4K3", "", WHITE, Mv("a7a8q"), EMPTY,
            { 0, 0 }, { L, L }, { L, L } },
        { "promotion beside a second pawn", "4k3/P7/P7/8/8/8/8/4K3", "", WHITE, Mv("a7a8n"), EMPTY,
            { FILE_A, 0 }, { L, L }, { L, L } },
        { "capturing promotion", "1r2k3/P7/8/8/8/8/8/4K3", "", WHITE, Mv("a7b8r"), 18, { 0, 0 },
            { L, L }, { L, L } },
        { "black promotion", "4k3/8/8/8/8/8/1p6/4K3", "", BLACK, Mv("b2b1b"), EMPTY, { 0, 0 },
            { L, L }, { L, L } },
        { "white en passant", "4k3/8/8/3pP3/8/8/8/4K3", "", WHITE, Mv("e5d6", MOVE_EN_PASSANT), 27,
            { FILE_D, 0 }, { L, L }, { L, L } },
        { "black en passant", "4k3/8/8/8/1pP5/8/8/4K3", "", BLACK, Mv("b4c3", MOVE_EN_PASSANT), 10,
            { 0, 4 }, { L, L }, { L, L } },
        { "white castles short", "r3k2r/8/8/8/8/8/8/R3K2R", "KQkq", WHITE, WHITE_CASTLE_SHORT,
            EMPTY, { 0, 0 }, { D, A }, { L, A } },
        { "black castles long", "r3k2r/8/8/8/8/8/8/R3K2R", "KQkq", BLACK, BLACK_CASTLE_LONG, EMPTY,
            { 0, 0 }, { A, L }, { A, D } },
        { "rook takes rook in its corner", "r3k2r/8/8/8/8/8/8/R3K2R", "KQkq", WHITE, Mv("a1a8"), 18,
            { 0, 0 }, { A, A }, { L, L } },
        { "rook that left its corner taken", "4k2r/8/8/8/8/8/r7/R3K3", "Qk", WHITE, Mv("a1a2"), 18,
            { 0, 0 }, { L, A }, { L, L } },
        { "king move loses both rights", "r3k2r/8/8/8/8/8/8/R3K2R", "KQkq", BLACK, Mv("e8d7"),
            EMPTY, { 0, 0 }, { A, L }, { A, L } },
        { "short rook move loses one right", "r3k2r/8/8/8/8/8/8/R3K2R", "KQkq", WHITE, Mv("h1h5"),
            EMPTY, { 0, 0 }, { L, A }, { A, A } },
        { "knight takes pawn", "4k3/8/3p4/8/4N3/8/8/4K3", "", WHITE, Mv("e4d6"), 27, { 0, 0 },
            { L, L }, { L, L } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Position p = Prepared(c.diagram, c.castling);
        // The start must already be consistent, or a stale field found later could not be blamed
        // on the move.
        ASSERT_STREQ(FirstStaleField(p), nullptr);
        const Position parent = p;
        // Read before the move, since the piece has left its from-square afterwards.
        const int moved = p.board[MoveFrom(c.move)];
        const SearchMoveResult r = Make(c.mover, p, c.move);
        EXPECT_STREQ(FirstStaleField(p), nullptr);
        EXPECT_EQ(r.moved, moved);
        // For en passant this slot cannot come from the target square: e5d6 ends on the empty d6
        // but captures slot 27, the pawn on d5.
        EXPECT_EQ(r.captured, c.captured);
        // The node's form, a fresh copy that reads the parent, gives the same record.
        Position child;
        CopyPosition(child, parent);
        const SearchMoveResult rc = c.mover == WHITE ? MakeSearchMove<WHITE>(child, parent, c.move)
                                                     : MakeSearchMove<BLACK>(child, parent, c.move);
        // Compares every byte, so a field that only one of the two forms updates fails here even
        // if no other check names it.
        EXPECT_EQ(std::memcmp(&child, &p, sizeof p), 0);
        EXPECT_EQ(rc.moved, r.moved);
        EXPECT_EQ(rc.captured, r.captured);
        EXPECT_EQ(p.pieceSquare[moved], MoveTo(c.move)) << "a promoted pawn keeps its slot";
        for (int side = 0; side < 2; ++side) {
            EXPECT_EQ(p.pawnFiles[side], c.pawnFiles[side]) << "side " << side;
            EXPECT_EQ(p.castleShort[side], c.castleShort[side]) << "side " << side;
            EXPECT_EQ(p.castleLong[side], c.castleLong[side]) << "side " << side;
        }
    }
}

TEST(MakeSearchMove, PromotionTakesWhitesReferenceValues)
{
    Position p = BuildPosition("4k3/8/8/8/8/8/1p6/4K3");
    p.pieceValue[SLOT_KNIGHT_B] = 1234; // White's knight slot, absent, sets the value
    // The value was changed by hand, so the totals are rebuilt first. The stale-field check at the
    // end then judges the promotion alone.
    ComputeSearchTotals(p);
    const int slot = p.board[Sq("b2")];
    MakeSearchMoveBlack(p, Mv("b2b1n"));
    EXPECT_EQ(p.pieceKind[slot], KNIGHT);
    EXPECT_EQ(p.pieceValue[slot], 1234);
    // Black ends with a king and a knight, yet the count is 1: kings are left out, and the
    // promotion moves the pawn from pawnCount to pieceCount.
    EXPECT_EQ(p.pieceCount[BLACK], 1);
    EXPECT_EQ(p.pawnCount[BLACK], 0);
    EXPECT_STREQ(FirstStaleField(p), nullptr);
}

TEST(MoverKingAttacked, CastlingTestsTheKingsPath)
{
    struct Case {
        const char* name;
        const char* diagram;
        int mover;
        Move move;
        bool attacked;
    };
    // The squares that matter are where the king starts, passes and lands. With a black rook on f8
    // the king ends on g1, but f1 is attacked, so castling fails; b1 is crossed only by the rook
    // and does not count.
    const Case cases[] = {
        { "free short castling", "4k3/8/8/8/8/8/8/4K2R", WHITE, WHITE_CASTLE_SHORT, false },
        { "king lands on an attacked square", "4k1r1/8/8/8/8/8/8/4K2R", WHITE, WHITE_CASTLE_SHORT,
            true },
        { "king passes an attacked square", "4kr2/8/8/8/8/8/8/4K2R", WHITE, WHITE_CASTLE_SHORT,
            true },
        { "king castles out of check", "4r1k1/8/8/8/8/8/8/4K2R", WHITE, WHITE_CASTLE_SHORT, true },
        { "b1 attacked does not stop long castling", "1r2k3/8/8/8/8/8/8/R3K3", WHITE,
            WHITE_CASTLE_LONG, false },
        { "d8 attacked stops black long castling", "r3k3/8/8/8/8/8/8/3RK3", BLACK,
            BLACK_CASTLE_LONG, true },
        { "bishop on f8's diagonal stops black short castling", "4k2r/8/8/8/8/B7/8/4K3", BLACK,
            BLACK_CASTLE_SHORT, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool isShort = MoveKind(c.move) == MOVE_CASTLE_SHORT;
        // Grants just the right the case uses, as the diagram may lack the rook for any other.
        const char* right = c.mover == WHITE ? (isShort ? "K" : "Q") : (isShort ? "k" : "q");
        Position p = BuildPosition(c.diagram, right);
        Make(c.mover, p, c.move);
        const bool attacked = c.mover == WHITE ? IsMoverKingAttackedWhite(p, c.move)
                                               : IsMoverKingAttackedBlack(p, c.move);
        EXPECT_EQ(attacked, c.attacked);
    }
}

TEST(MoverKingAttacked, IsInCheckIgnoresTheEnemyKing)
{
    struct Case {
        const char* diagram;
        bool whiteInCheck;
        bool blackInCheck;
    };
    const Case cases[] = {
        { "8/8/8/3k4/3K4/8/8/8", false, false }, // kings side by side: attacked, yet no check
        { "8/8/8/3k4/8/8/8/r2K4", true, false },
        { "8/8/8/3k4/4P3/8/8/3K4", false, true },
        { "8/8/8/3k4/2P5/8/8/3K4", false, true },
        { "8/8/8/3k4/3P4/8/8/3K4", false, false }, // a pawn does not attack straight ahead
        { "8/8/4n3/3k4/8/8/8/3K4", false, false },
        { "8/8/8/3k4/8/4n3/8/3K4", true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.diagram);
        const Position p = BuildPosition(c.diagram);
        EXPECT_EQ(IsInCheckWhite(p), c.whiteInCheck);
        EXPECT_EQ(IsInCheckBlack(p), c.blackInCheck);
    }
    // The same adjacent kings seen by the general attack test, which does count a king as an
    // attacker. The two functions are therefore not interchangeable.
    const Position kings = BuildPosition("8/8/8/3k4/3K4/8/8/8");
    EXPECT_TRUE(IsSquareAttacked(Sq("d4"), BLACK, kings));
}

// The shortcuts for a mover known to be in or out of check, and the child step with the lines to
// the king, must agree with the full test on every move: pins on files, ranks and diagonals,
// checks, en passant exposing the king.
TEST(MoverKingAttacked, ShortcutAgreesWithTheFullTest)
{
    struct Case {
        const char* fen;
        Move incoming; // the double step just played, for en passant
    };
    // In the two positions with an incoming move, en passant takes two pawns off the fifth rank at
    // once. With king a5, pawns d5 and e5 and rook h5, e5d6 clears both and opens the rank to the
    // king, though neither pawn was pinned alone.
    const Case cases[] = {
        { "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 0 },
        { "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 0 },
        { "8/8/3p4/KPp4r/1R3p1k/8/4P1P1/8 w - -", MakeMove(C7, C5) },
        { "4k3/8/8/8/1b6/8/3N4/4K3 w - -", 0 },
        { "4k3/4r3/8/8/8/8/4B3/4K3 w - -", 0 },
        { "4k3/8/8/8/8/8/3q4/4K3 w - -", 0 },
        { "7k/8/8/K2pP2r/8/8/8/8 w - -", MakeMove(D7, D5) },
        { "rnb1kbnr/pppp1ppp/8/4p3/5P1q/8/PPPPP1PP/RNBQKBNR w KQkq -", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        ASSERT_EQ(SetupFromFen(testGame, c.fen), 0);
        // The calls below are fixed to White, so a position with Black to move would test the
        // wrong side.
        ASSERT_EQ(testGame.sideToMove, WHITE);
        Position root = testGame.position;
        PrepareSearchRoot(root);
        // Both this and the looked-at squares describe the root before any move, and are computed
        // once and shared by all its moves.
        const bool inCheck = IsInCheck<WHITE>(root);
        const uint64_t looked = LookedSquares<WHITE>(root, inCheck);
        MoveList list;
        GenerateSearchMoves<WHITE>(root, c.incoming, list);
        // The list ends with a zero move. It can hold moves that leave the king attacked, and
        // these are kept because the shortcuts must reject them too.
        for (const Move* m = list; *m; ++m) {
            Position child = root;
            MakeSearchMove<WHITE>(child, *m);
            const bool attacked = IsMoverKingAttacked<WHITE>(child, *m);
            EXPECT_EQ(IsMoverKingAttacked<WHITE>(child, *m, inCheck), attacked)
                << "move " << std::hex << *m;
            // Starts again from the root, since child already has the move made on it.
            Position stepped = root;
            // The child step returns true when the move is legal, the opposite sense of the attack
            // test, hence the negation.
            EXPECT_EQ(PlayChild<WHITE>(stepped, root, *m, inCheck, looked), !attacked)
                << "child step, move " << std::hex << *m;
        }
    }
}

} // namespace
