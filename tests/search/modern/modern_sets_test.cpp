// The bit sets of the modern search against the board walks they stand in for: over every move
// three plies deep from the reference perft positions (castling, en passant, promotions, pins and
// uncovered checks among them), the sets a move makes equal those built afresh, and the exchange
// test, the check test of the node, the legality test and the test of check read from the sets
// answer as the walks do.

#include <gtest/gtest.h>

#include <string>

#include "board/attacks.h"
#include "board/movelist.h"
#include "board/piecesets.h"
#include "board/positioncopy.h"
#include "board/sidetraits.h"
#include "engine/game.h"
#include "search/makemove.h"
#include "search/modern/checks.h"
#include "search/modern/see.h"
#include "search/searchgen.h"
#include "search/searchroot.h"
#include "tests/board/perft_cases.h"
#include "tests/engine/testgame.h"
#include "tests/search/root_fixture.h"

namespace {

struct Tally {
    long moves = 0;
    long checks = 0;
    long uncovered = 0; // checks by a piece other than the mover
    long illegal = 0;
};

template <int Us> void CompareMoves(const Position& p, int plies, Tally& tally)
{
    const PieceSets sets = BuildPieceSets(p);
    const modern::CheckSquares checkSquares = modern::MakeCheckSquares<Us>(p, sets);
    const bool inCheck = IsInCheck<Us>(p);
    const uint64_t looked = LookedSquares<Us>(p, inCheck);
    Move list[MAX_MOVES];
    const int n = GenerateSearchMoves<Us>(p, static_cast<Move>(p.lastMove) & MOVE_LOW_MASK, list);
    for (int i = 0; i < n; ++i) {
        const Move m = list[i] & MOVE_LOW_MASK;
        SCOPED_TRACE(std::to_string(m));
        for (const int threshold : { -3900, -2000, -900, -400, 0, 1, 400, 900, 1300, 2000 })
            ASSERT_EQ(modern::SeeAtLeast(p, sets, m, Us, threshold),
                modern::SeeAtLeast(p, m, Us, threshold))
                << "threshold " << threshold;
        const bool checks = modern::GivesCheck<Us>(p, m);
        ASSERT_EQ(modern::GivesCheck<Us>(p, checkSquares, m), checks);

        alignas(POSITION_ALIGNMENT) Position child;
        CopyPosition(child, p);
        PieceSets played {};
        PlayOnSets<Us>(played, sets, p, m);
        bool setsSay = false;
        const bool legal = PlayChildWith<Us>(child, p, m, [&](const Position& c) {
            setsSay = IsMoverKingAttackedWith<Us>(c, m, inCheck, looked,
                [&](int square) { return AttackedOnSets<Us ^ 1, true>(played, square); });
            return IsMoverKingAttacked<Us>(c, m, inCheck, looked);
        });
        ASSERT_EQ(played, BuildPieceSets(child));
        ASSERT_EQ(setsSay, !legal);
        if (!legal) {
            tally.illegal += 1;
            continue;
        }
        const bool gaveCheck = IsInCheck<Us ^ 1>(child);
        const int theirKing = child.pieceSquare[SideTraits<Us ^ 1>::kingSlot];
        ASSERT_EQ((AttackedOnSets<Us, false>(played, theirKing)), gaveCheck);
        // The walk counts castling and en passant as checks; every other answer is exact.
        if (MoveKind(m) != MOVE_CASTLE_SHORT && MoveKind(m) != MOVE_CASTLE_LONG
            && MoveKind(m) != MOVE_EN_PASSANT) {
            ASSERT_EQ(checks, gaveCheck);
        }
        tally.moves += 1;
        tally.checks += gaveCheck ? 1 : 0;
        const int kind = IsPromotion(m) ? PromotionKind(m) : p.pieceKind[p.board[MoveFrom(m)]];
        tally.uncovered += gaveCheck && (checkSquares.byKind[kind] >> MoveTo(m) & 1) == 0 ? 1 : 0;
        if (plies > 1)
            CompareMoves<Us ^ 1>(child, plies - 1, tally);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

// Compares the sets with the board walks over the first position of each FEN of a perft file.
void CompareFile(const char* file, Tally& tally)
{
    std::string last;
    for (const PerftCase& c : ReadPerftCases(file)) {
        if (c.fen == last)
            continue;
        last = c.fen;
        SCOPED_TRACE(c.fen);
        roottest::SetUpGame(c.fen.c_str());
        Position p = testGame.position;
        PrepareSearchRoot(p);
        if (testGame.sideToMove == WHITE)
            CompareMoves<WHITE>(p, 3, tally);
        else
            CompareMoves<BLACK>(p, 3, tally);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

TEST(ModernSets, MovesExchangesAndChecksMatchTheBoardWalks)
{
    Tally tally;
    CompareFile(STANDARD_PERFT, tally);
    if (HasFatalFailure())
        return;
    // The positions hold enough of what is compared for the test to mean something.
    EXPECT_GT(tally.moves, 300000);
    EXPECT_GT(tally.checks, 10000);
    EXPECT_GT(tally.uncovered, 200);
    EXPECT_GT(tally.illegal, 10000);
}

// Chess960 castlings: kings that stay, rooks on their goal or on the king's, toggled in the sets.
TEST(ModernSets, Chess960CastlingsMatchTheBoardWalks)
{
    const Chess960SetUps chess960;
    Tally tally;
    CompareFile(CHESS960_PERFT, tally);
    if (HasFatalFailure())
        return;
    EXPECT_GT(tally.moves, 100000);
}

} // namespace
