// What a front end in match mode sends around the engine's searches, black-box through pipes:
// the commands it sends that the engine does not know, the SIGINT before each move, and the end
// of a game while the engine still thinks or ponders. The searches here have budgets far
// beyond the test, so only the commands of the test end them.

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "board/notation.h"
#include "engine/game.h"
#include "tests/engine/engineprocess.h"
#include "tests/engine/testgame.h"

namespace {

constexpr int SEARCH_WAIT_MS = 60000;
// Long enough for a search to be well under way, for a command to be read and acted on.
constexpr int SETTLE_MS = 300;

void Settle()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(SETTLE_MS));
}

int CountLines(const std::string& text, const std::string& prefix)
{
    int n = 0;
    for (const std::string& line : SplitLines(text))
        n += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

// True when text is a legal move after the given coordinate moves from the start.
bool LegalAfter(const std::vector<std::string>& moves, const std::string& text)
{
    testGame.NewGame();
    testGame.SetupStart();
    for (std::string word : moves) {
        if (testGame.PlayMove(ParseMove(word.data(), testGame.sideToMove)) != PLAY_OK)
            return false;
    }
    std::string word = text;
    const Move move = ParseMove(word.data(), testGame.sideToMove);
    return move != 0 && testGame.PlayMove(move) == PLAY_OK;
}

struct Session {
    TempDir dir;
    EngineProcess process { dir.Path() };

    // An hour on the clock and sixty minutes of sudden death: no budget ends a search here.
    void LongClock()
    {
        process.SendLine("level 0 60 0");
        process.SendLine("time 360000");
        process.SendLine("otim 360000");
    }
};

// xboard sends white, black, computer, random, otim before the first move and more that this
// engine answers with the unknown-command line, and SIGINT before each move it sends; none of
// them changes the game or stops the search.
TEST(FrontEnd, UnknownCommandsAndSigintLeaveTheSearchAlone)
{
    Session s;
    s.process.SendLine("new");
    s.process.SendLine("random");
    s.process.SendLine("otim 6000");
    s.LongClock();
    s.process.SendLine("post");
    s.process.SendLine("e2e4"); // the engine thinks on Black's move
    Settle();
    const std::vector<std::string> unknown
        = { "computer", "white", "black", "random", "draw", "hint", "bk", "sd 4", "st 5", "ics -",
              "ping 7", "rejected ping", "variant normal", "playother", "analyze", "xyzzy" };
    for (const std::string& line : unknown)
        s.process.SendLine(line);
    s.process.SendLine("otim 5000");
    s.process.SendLine("accepted done");
    s.process.SendLine("name Someone");
    s.process.Signal(SIGINT);
    Settle();
    s.process.Signal(SIGINT);
    Settle();
    Sync(s.process);
    const std::string before = s.process.Output();
    EXPECT_EQ(CountLines(before, "move "), 0) << "the search was stopped:\n" << before;
    // One line each, and one for the "random" before the game.
    EXPECT_EQ(CountLines(before, "Error (unknown command): "), static_cast<int>(unknown.size()) + 1)
        << before;

    size_t offset = s.process.Output().size();
    s.process.SendLine("?");
    std::string line;
    ASSERT_TRUE(s.process.WaitForLine("move ", offset, line, SEARCH_WAIT_MS)) << s.process.Output();
    EXPECT_TRUE(LegalAfter({ "e2e4" }, line.substr(5))) << line;
    // The game goes on for both sides as it stood.
    s.process.SendLine("force");
    s.process.SendLine("print");
    Sync(s.process);
    EXPECT_EQ(s.process.Output().find("Illegal"), std::string::npos) << s.process.Output();
    EXPECT_EQ(s.process.Finish(), 0);
}

// A game ended by the front end (its result, or a new game) while the engine thinks on its move
// or ponders: no move line of the old game follows, and the next game starts from its start.
TEST(FrontEnd, GameEndedWhileThinkingOrPonderingAnnouncesNothing)
{
    struct Case {
        const char* name;
        bool ponder; // stop the search with "?", then end the game while it ponders
        const char* end;
    };
    const Case cases[] = {
        { "result while thinking", false, "result 1-0 {White wins by adjudication}" },
        { "result with a star while thinking", false, "result *" },
        { "new while thinking", false, "new" },
        { "result while pondering", true, "result 0-1 {Black wins on time}" },
        { "new while pondering", true, "new" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        s.LongClock();
        s.process.SendLine(c.ponder ? "hard" : "easy");
        s.process.SendLine("new");
        s.process.SendLine("e2e4");
        Settle();
        int announced = 0;
        if (c.ponder) {
            size_t offset = 0;
            std::string line;
            s.process.SendLine("?");
            ASSERT_TRUE(s.process.WaitForLine("move ", offset, line, SEARCH_WAIT_MS));
            ASSERT_TRUE(LegalAfter({ "e2e4" }, line.substr(5))) << line;
            announced = 1;
            Settle(); // pondering now
        }
        s.process.SendLine(c.end);
        Settle();
        Sync(s.process);
        EXPECT_EQ(CountLines(s.process.Output(), "move "), announced) << s.process.Output();

        // The next game: the engine plays White's first move.
        s.process.SendLine("new");
        s.process.SendLine("go");
        Settle();
        size_t offset = s.process.Output().size();
        s.process.SendLine("?");
        std::string line;
        ASSERT_TRUE(s.process.WaitForLine("move ", offset, line, SEARCH_WAIT_MS))
            << s.process.Output();
        EXPECT_TRUE(LegalAfter({}, line.substr(5))) << line;
        Sync(s.process);
        EXPECT_EQ(CountLines(s.process.Output(), "move "), announced + 1) << s.process.Output();
        EXPECT_EQ(s.process.Output().find("Illegal"), std::string::npos) << s.process.Output();
        EXPECT_EQ(s.process.Finish(), 0);
    }
}

} // namespace
