// Learning from a game's result: the records of the positions where the engine played a book
// move get one more game and the game's points, on small book files.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "book/learn.h"
#include "engine/gamesetup.h"
#include "tests/book/book_fixture.h"
#include "tests/engine/testgame.h"

namespace {

using booktest::BookFiles;
using booktest::RecordPlan;
using booktest::Word;

// The keys and listed words of the positions of a game, and the book: one record per
// position, the played move in entry 1 behind another move with the counts given.
struct GameBook {
    std::vector<std::string> keys;
    std::vector<uint16_t> played;
    std::vector<RecordPlan> records;
};

GameBook PlayWithBook(const std::vector<const char*>& moves, BookEntry counts)
{
    GameBook book;
    for (const char* text : moves) {
        book.keys.push_back(BookKey(testGame));
        book.played.push_back(Word(text));
        const uint16_t other = Word(testGame.sideToMove == WHITE ? "h2h3" : "h7h6");
        counts.move = book.played.back();
        book.records.push_back({ book.keys.back(), { { 7, 7, other }, counts } });
        const int code = testGame.PlayMove(Mv(text));
        EXPECT_TRUE(code == PLAY_OK || code >= PLAY_MATE) << text;
    }
    return book;
}

const std::vector<const char*> RUY_LOPEZ = { "e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6" };

TEST_F(BookFiles, LearningCreditsTheEngineSidesBookMoves)
{
    struct Case {
        const char* name;
        int side;
        int code;
    };
    const Case cases[] = {
        { "White won", WHITE, 2 },
        { "White drew", WHITE, 1 },
        { "White lost", WHITE, 0 },
        { "Black won", BLACK, 2 },
        { "Black drew", BLACK, 1 },
        { "Black lost", BLACK, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testGame.NewGame();
        testGame.SetupStart();
        const GameBook book = PlayWithBook(RUY_LOPEZ, { 3, 4, 0 });
        WriteBook(book.records);
        testGame.book.lastBookPly = c.side == WHITE ? 4 : 5;
        LearnFromGame(testGame, c.code, c.side);
        for (size_t ply = 0; ply < RUY_LOPEZ.size(); ++ply) {
            SCOPED_TRACE(RUY_LOPEZ[ply]);
            const BookRecord record = RecordAt(static_cast<int>(ply));
            const bool credited = static_cast<int>(ply & 1) == c.side;
            EXPECT_EQ(GetBookEntry(record, 1).games, credited ? 4 : 3);
            EXPECT_EQ(GetBookEntry(record, 1).points, credited ? 4 + c.code : 4);
            EXPECT_EQ(GetBookEntry(record, 0).games, 7); // the move not played
            EXPECT_EQ(RecordKey(record), book.keys[ply]);
        }
        EXPECT_EQ(testGame.epSquare, 0);
    }
}

TEST_F(BookFiles, LearningLeavesTheBookAloneOrStopsWhereTheGameDoes)
{
    struct Case {
        const char* name;
        int lastBookPly;
        int takeBacks; // moves taken back after the game, their entries left in the record
        int creditedPlies; // White's book moves before this ply are credited
    };
    const Case cases[] = {
        { "no book move in the game", -1, 0, 0 },
        { "the book's last move was not played", 6, 0, 6 },
        { "moves taken back after the book's last move", 4, 3, 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testGame.NewGame();
        testGame.SetupStart();
        GameBook book = PlayWithBook(RUY_LOPEZ, { 0, 0, 0 });
        // A record for the position after the game too, listing the move that would follow.
        book.records.push_back({ BookKey(testGame), { { 0, 0, Word("b5c6") } } });
        WriteBook(book.records);
        const std::string before = ReadRaw();
        for (int i = 0; i < c.takeBacks; ++i)
            ASSERT_EQ(testGame.TakeBack(), 0);
        testGame.book.lastBookPly = c.lastBookPly;
        LearnFromGame(testGame, 2, WHITE);
        if (c.lastBookPly < 0) {
            EXPECT_EQ(ReadRaw(), before);
            continue;
        }
        for (int ply = 0; ply <= 6; ply += 2) {
            SCOPED_TRACE(ply);
            const BookRecord record = RecordAt(ply);
            const int entry = ply == 6 ? 0 : 1;
            EXPECT_EQ(GetBookEntry(record, entry).games, ply < c.creditedPlies ? 1 : 0);
        }
    }
}

TEST_F(BookFiles, LearningCountsStopAtTheirLimits)
{
    struct Case {
        const char* name;
        BookEntry counts;
        BookEntry after;
    };
    const Case cases[] = {
        { "games at 65535 stay, points still grow", { 65535, 100, 0 }, { 65535, 102, 0 } },
        { "points reach 65535 at most", { 10, 65533, 0 }, { 11, 65535, 0 } },
        { "points at 65534 stay", { 10, 65534, 0 }, { 11, 65534, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testGame.NewGame();
        testGame.SetupStart();
        const GameBook book = PlayWithBook({ "e2e4" }, c.counts);
        WriteBook(book.records);
        testGame.book.lastBookPly = 0;
        LearnFromGame(testGame, 2, WHITE);
        const BookEntry after = GetBookEntry(RecordAt(0), 1);
        EXPECT_EQ(after.games, c.after.games);
        EXPECT_EQ(after.points, c.after.points);
    }
}

TEST_F(BookFiles, LearningComparesAllSixteenBitsOfTheMove)
{
    Play({ "e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6" });
    const std::string key = BookKey(testGame);
    Play({ "e1g1" });
    const uint16_t plain = static_cast<uint16_t>(MakeMove(E1, G1));
    WriteBook({ { key, { { 5, 5, plain }, { 0, 0, 0 }, { 5, 5, WHITE_CASTLE_SHORT } } } });
    testGame.book.lastBookPly = 6;
    LearnFromGame(testGame, 2, WHITE);
    const BookRecord record = RecordAt(0);
    EXPECT_EQ(GetBookEntry(record, 0).games, 5); // castling stored as a plain king move
    EXPECT_EQ(GetBookEntry(record, 2).games, 6); // found behind an empty entry
    EXPECT_EQ(GetBookEntry(record, 2).points, 7);
}

TEST_F(BookFiles, LearningUpdatesTheFirstOfTwoRecordsWithOneKey)
{
    const std::string key = BookKey(testGame);
    const uint16_t e4 = Word("e2e4");
    WriteBook({ { key, { { 1, 1, e4 } } }, { key, { { 5, 5, e4 } } } });
    Play({ "e2e4" });
    testGame.book.lastBookPly = 0;
    LearnFromGame(testGame, 2, WHITE);
    EXPECT_EQ(GetBookEntry(RecordAt(0), 0).games, 2);
    EXPECT_EQ(GetBookEntry(RecordAt(0), 0).points, 3);
    EXPECT_EQ(GetBookEntry(RecordAt(1), 0).games, 5);
}

// Learning follows the game from its own first position: a game set up anywhere but the start
// position learns nothing, even where its moves would also be legal from the start, and a
// set-up of the start position learns as a new game does.
TEST_F(BookFiles, OnlyAGameFromTheStartPositionIsLearnt)
{
    const std::string startKey = BookKey(testGame);
    const uint16_t e4 = Word("e2e4");
    const uint16_t knight = Word("g1f3");
    Play({ "e2e4", "e7e5" });
    const std::string openKey = BookKey(testGame);
    struct Case {
        const char* fen;
        std::vector<const char*> moves;
        int lastBookPly;
        int startGames, openGames; // after the win
    };
    const Case cases[] = {
        { "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2", { "g1f3", "a7a6" }, 0, 0,
            0 },
        // set up through the double step that gives the en-passant square
        { "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", { "e7e5", "g1f3" }, 2, 0,
            0 },
        { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
            { "e2e4", "e7e5", "g1f3", "a7a6" }, 2, 1, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        WriteBook({ { startKey, { { 0, 0, knight }, { 0, 0, e4 } } },
            { openKey, { { 0, 0, knight } } } });
        testGame.book.lastBookPly = 4; // left by an earlier game
        ASSERT_EQ(SetupFromWholeFen(testGame, c.fen), 0);
        EXPECT_EQ(testGame.book.lastBookPly, -1);
        Play(c.moves);
        testGame.book.lastBookPly = c.lastBookPly;
        LearnFromGame(testGame, 2, WHITE);
        EXPECT_EQ(GetBookEntry(RecordAt(0), 0).games, 0); // g1f3 from the start
        EXPECT_EQ(GetBookEntry(RecordAt(0), 1).games, c.startGames);
        EXPECT_EQ(GetBookEntry(RecordAt(1), 0).games, c.openGames);
    }
}

// Two engines that share one book learn at once: the lock keeps every update.
TEST_F(BookFiles, ConcurrentLearnersLoseNoUpdate)
{
    constexpr int LEARNERS = 4;
    constexpr int UPDATES = 150;
    const std::string key = BookKey(testGame);
    const uint16_t e4 = Word("e2e4");
    WriteBook({ { "x", {} }, { key, { { 0, 0, e4 } } } });
    std::vector<pid_t> children;
    for (int i = 0; i < LEARNERS; ++i) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            for (int u = 0; u < UPDATES; ++u)
                UpdateBookEntry(key, e4, 1);
            _exit(0);
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const BookEntry entry = GetBookEntry(RecordAt(1), 0);
    EXPECT_EQ(entry.games, LEARNERS * UPDATES);
    EXPECT_EQ(entry.points, LEARNERS * UPDATES);
    EXPECT_EQ(ReadRaw().size(), 2u * BOOK_RECORD_SIZE);
}

} // namespace
