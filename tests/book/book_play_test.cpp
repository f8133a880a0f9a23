// The engine playing from a book in its folder, black-box through pipes: its book moves come at
// once without thinking, its later moves from the search, and the result is credited in the
// book file.

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "tests/book/book_fixture.h"
#include "tests/engine/testgame.h"

namespace {

constexpr int MOVE_WAIT_MS = 60000;

// Thinking lines (they begin with the depth) from offset to the next "move" line, which is
// returned in move; the offset moves past it.
int ThinkingLinesBefore(EngineProcess& process, size_t& offset, std::string& move)
{
    const size_t from = offset;
    if (!process.WaitForLine("move ", offset, move, MOVE_WAIT_MS))
        return -1;
    int lines = 0;
    for (const std::string& line : SplitLines(process.Output().substr(from, offset - from)))
        if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0])) != 0)
            ++lines;
    return lines;
}

// The engine runs in the fixture's folder, next to the book the test writes.
class BookPlay : public booktest::BookFiles {
protected:
    // With the start position's book move in the book, the extended mode's engine given setup
    // searches its first move and, after a result, leaves the book as it was.
    void ExpectSearchedAndNothingLearnt(const std::vector<std::string>& setup) const
    {
        WriteBook({ { BookKey(testGame), { { 0, 0, booktest::Word("e2e4") } } } });
        const std::string before = ReadRaw();

        EngineProcess process(dir.Path(), { "-x" });
        size_t offset = 0;
        std::string move;
        process.SendLine("new");
        for (const std::string& line : setup)
            process.SendLine(line);
        process.SendLine("post");
        process.SendLine("time 100");
        process.SendLine("go");
        EXPECT_GT(ThinkingLinesBefore(process, offset, move), 0) << process.Output();
        process.SendLine("result 0-1 {White resigns}");
        EXPECT_EQ(process.Finish(), 0);
        EXPECT_EQ(ReadRaw(), before);
    }
};

TEST_F(BookPlay, FirstMovesFromTheBookThenTheSearchThenLearning)
{
    const std::string startKey = BookKey(testGame);
    const uint16_t e4 = booktest::Word("e2e4");
    Play({ "e2e4", "e7e5" });
    const std::string openKey = BookKey(testGame);
    const uint16_t knight = booktest::Word("g1f3");
    WriteBook({ { startKey, { { 0, 0, e4 } } }, { openKey, { { 2, 1, knight } } } });

    EngineProcess process(dir.Path());
    size_t offset = 0;
    std::string move;
    process.SendLine("new");
    process.SendLine("post");
    process.SendLine("time 100");
    process.SendLine("go");
    EXPECT_EQ(ThinkingLinesBefore(process, offset, move), 0);
    EXPECT_EQ(move, "move e2e4");
    process.SendLine("e7e5");
    EXPECT_EQ(ThinkingLinesBefore(process, offset, move), 0);
    EXPECT_EQ(move, "move g1f3");
    process.SendLine("time 100");
    process.SendLine("b8c6");
    EXPECT_GT(ThinkingLinesBefore(process, offset, move), 0) << process.Output();
    process.SendLine("result 1-0 {White mates}");
    EXPECT_EQ(process.Finish(), 0);

    const BookEntry first = GetBookEntry(RecordAt(0), 0);
    const BookEntry second = GetBookEntry(RecordAt(1), 0);
    EXPECT_EQ(first.games, 1);
    EXPECT_EQ(first.points, 2);
    EXPECT_EQ(second.games, 3);
    EXPECT_EQ(second.points, 3);
    EXPECT_EQ(ReadRaw().size(), 2u * BOOK_RECORD_SIZE);
}

// A game set up at the position after 1.e4 e5 plays its book move from that position's record,
// and its result leaves the book as it was: neither that record nor the start position's,
// which lists the same move, is credited.
TEST_F(BookPlay, AGameSetUpElsewhereLearnsNothing)
{
    const uint16_t knight = booktest::Word("g1f3");
    const std::string startKey = BookKey(testGame);
    Play({ "e2e4", "e7e5" });
    WriteBook({ { startKey, { { 0, 0, knight } } }, { BookKey(testGame), { { 0, 0, knight } } } });
    const std::string before = ReadRaw();

    EngineProcess process(dir.Path(), { "-x" });
    size_t offset = 0;
    std::string move;
    for (int game = 0; game < 2; ++game) {
        process.SendLine("new");
        process.SendLine("setboard rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2");
        process.SendLine("go");
        EXPECT_EQ(ThinkingLinesBefore(process, offset, move), 0);
        EXPECT_EQ(move, "move g1f3");
        process.SendLine("force");
        process.SendLine("a7a6");
        process.SendLine("result 1-0");
    }
    EXPECT_EQ(process.Finish(), 0);
    EXPECT_EQ(ReadRaw(), before);
}

// Only 1-0, 0-1 and 1/2-1/2 are learnt, once per game: an aborted game, a text that is no
// result and a second result for the same game leave the book alone; the next game learns.
TEST_F(BookPlay, OneResultPerGameAndOnlyAWinLossOrDrawIsLearnt)
{
    Play({ "e2e4" });
    WriteBook({ { BookKey(testGame), { { 0, 0, booktest::Word("e7e5") } } } });
    struct Case {
        std::vector<std::string> results;
        uint16_t games, points; // of e7e5 after the results
    };
    const Case cases[] = {
        { { "result * {xboard: game aborted}", "result 1-O", "result" }, 0, 0 },
        { { "result 0-1 {Black mates}", "result 0-1", "result 1/2-1/2", "result *" }, 1, 2 },
        { { "result 1/2-1/2 {Draw}" }, 2, 3 },
    };
    EngineProcess process(dir.Path(), { "-x" }); // for ping
    size_t offset = 0;
    std::string move;
    for (const Case& c : cases) {
        process.SendLine("new");
        process.SendLine("force");
        process.SendLine("e2e4");
        process.SendLine("go");
        EXPECT_EQ(ThinkingLinesBefore(process, offset, move), 0);
        EXPECT_EQ(move, "move e7e5");
        for (const std::string& result : c.results)
            process.SendLine(result);
        process.SendLine("ping 1"); // the results are through once the answer comes
        std::string pong;
        ASSERT_TRUE(process.WaitForLine("pong", offset, pong));
        SCOPED_TRACE(c.results.front());
        const BookEntry entry = GetBookEntry(RecordAt(0), 0);
        EXPECT_EQ(entry.games, c.games);
        EXPECT_EQ(entry.points, c.points);
    }
    EXPECT_EQ(process.Finish(), 0);
}

// With its own book turned off (the extended mode's option).
TEST_F(BookPlay, OwnBookOffSearchesFromTheFirstMove)
{
    ExpectSearchedAndNothingLearnt({ "option Own book=0" });
}

// In a Chess960 game, even in the standard start position (one of the 960).
TEST_F(BookPlay, Chess960GamesSearchFromTheFirstMoveAndTeachNothing)
{
    ExpectSearchedAndNothingLearnt({ "variant fischerandom",
        "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1" });
}

} // namespace
