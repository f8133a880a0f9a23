// The search backend: the book is asked once, before either search, and answers for both; a
// classic ponder hit with its reply ready answers before the book is asked.

#include <gtest/gtest.h>

#include <cstring>

#include "engine/gamepositions.h"
#include "search/backend.h"
#include "search/classic/budget.h"
#include "tests/book/book_fixture.h"
#include "tests/engine/testgame.h"

namespace {

using booktest::BookFiles;
using booktest::Word;

constexpr const char* START_KEY = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/ w KQkq -";
constexpr const char* AFTER_E4_KEY = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR/ b KQkq -";

// A think of kind to depth 1 on the game position with the game's book, on copies of the
// root and its list.
SearchResult ThinkWithBook(int kind, PonderCarry& carry)
{
    testGame.SaveToPosition();
    Position root = testGame.position;
    MoveList moves;
    std::memcpy(moves, testGame.moveList, sizeof moves);
    BookQuery book = BookQueryOf(testGame);
    SearchRequest request;
    request.kind = kind;
    request.position = &root;
    request.side = testGame.sideToMove;
    request.rootMoves = moves;
    request.gamePositions = gameRepetitionTable;
    request.limits = FixedLimits(1, PONDER_SECONDS);
    request.book = &book;
    request.lastGameMove = testGame.lastGameMove;
    request.carry = &carry;
    return ThinkOfKind(request);
}

TEST_F(BookFiles, TheBookAnswersForEitherSearch)
{
    gametest::EnsureHashTables();
    for (const int kind : { SEARCH_CLASSIC, SEARCH_MODERN }) {
        SCOPED_TRACE(kind);
        testGame.NewGame();
        testGame.SetupStart();
        WriteBook({ { START_KEY, { { 0, 0, Word("d2d4") } } } });
        PonderCarry carry { Mv("e7e5"), static_cast<int>(Mv("g1f3")), 3, 4, 5 };
        const SearchResult result = ThinkWithBook(kind, carry);
        EXPECT_EQ(result.move, Word("d2d4"));
        EXPECT_EQ(result.score, SCORE_BOOK_MOVE);
        EXPECT_EQ(result.lastScore, SCORE_NONE);
        EXPECT_EQ(result.nodes, 0u) << "no search ran";
        EXPECT_EQ(result.pv[0], 0u);
        EXPECT_EQ(carry.ponderMove, 0u) << "nothing to ponder on after a book move";
        EXPECT_EQ(carry.ponderReply, 0);
        EXPECT_EQ(testGame.book.lastBookPly, 0);

        // No record: one think costs one miss, whichever search then runs.
        WriteBook({});
        const int missesBefore = testGame.book.bookMissesLeft;
        const SearchResult searched = ThinkWithBook(kind, carry);
        EXPECT_NE(searched.move, 0u);
        EXPECT_NE(searched.score, SCORE_BOOK_MOVE);
        EXPECT_GT(searched.nodes, 0u);
        EXPECT_EQ(testGame.book.bookMissesLeft, missesBefore - 1);
    }
}

// The reply prepared on the opponent's time for the move the opponent played, its target time
// used up: the classic search answers with it at once and the book is not asked; the modern
// search prepares no reply, so the book answers.
TEST_F(BookFiles, AClassicPonderHitAnswersBeforeTheBook)
{
    gametest::EnsureHashTables();
    const struct {
        int kind;
        const char* move;
        int score;
    } cases[] = {
        { SEARCH_CLASSIC, "c7c5", 0 },
        { SEARCH_MODERN, "e7e5", SCORE_BOOK_MOVE },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        testGame.NewGame();
        testGame.SetupStart();
        Play({ "e2e4" });
        WriteBook({ { AFTER_E4_KEY, { { 0, 0, Word("e7e5") } } } });
        PonderCarry carry { testGame.lastGameMove, Word("c7c5"), PONDER_SECONDS, 3, 20 };
        const SearchResult result = ThinkWithBook(c.kind, carry);
        EXPECT_EQ(result.move, Word(c.move));
        EXPECT_EQ(result.score, c.score);
        EXPECT_EQ(testGame.book.lastBookPly, c.kind == SEARCH_CLASSIC ? -1 : 1);
    }
}

} // namespace
