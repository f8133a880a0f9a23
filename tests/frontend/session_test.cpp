// The UCI and extended xboard front ends run in this process on session records made fresh for
// each test, with a stand-in behind the engine core that answers at once with the first legal
// move and notes the request it was given.

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core.h"
#include "engine/game.h"
#include "engine/settings.h"
#include "frontend/uci.h"
#include "frontend/xboard.h"
#include "platform/atomic.h"
#include "tests/engine/engineprocess.h"
#include "tests/engine/testgame.h"

namespace {

using Lines = std::vector<std::string>;

SearchRequest lastRequest;

SearchResult FirstLegalAnswer(SearchRequest& request)
{
    lastRequest = request;
    SearchResult result;
    result.move = FirstLegal(request.rootMoves);
    result.score = 0;
    return result;
}

void WaitWhileSearching()
{
    for (int i = 0; i < 10000 && SearchBusy(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

class FrontEndSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = searchBackend;
        searchBackend = { FirstLegalAnswer, nullptr };
        testGame.NewGame();
        testGame.SetupStart();
    }
    void TearDown() override
    {
        StopSearch();
        searchBackend = saved;
        extendedMode = 0;
        AtomicExchange(testGame.drawScore, 0);
        testGame.NewGame();
        testGame.SetupStart();
    }

    // Each UCI line in turn in session; a search that answers by itself is waited for.
    static Lines Uci(UciSession& session, const Lines& sent)
    {
        session.game = &testGame;
        const std::string output = CaptureOutput([&] {
            for (const std::string& line : sent) {
                ASSERT_TRUE(HandleUciCommand(session, line));
                const bool held = line.find("infinite") != std::string::npos
                    || line.find("ponder ") != std::string::npos;
                if (line.rfind("go", 0) == 0 && !held)
                    WaitWhileSearching();
            }
        });
        return SplitLines(output);
    }

    // Each line in turn in session, extended mode on; an engine move is waited for.
    static Lines Xboard(XboardSession& session, const Lines& sent)
    {
        session.game = &testGame;
        extendedMode = 1;
        const std::string output = CaptureOutput([&] {
            for (const std::string& line : sent) {
                ASSERT_TRUE(HandleCommand(session, line));
                if (!session.extended.analysing)
                    WaitWhileSearching();
            }
        });
        return SplitLines(output);
    }

private:
    SearchBackend saved {};
};

// A session's accepted position is its own: a refused "position" line in a fresh session
// goes back to the start position, whatever an earlier session had set up.
TEST_F(FrontEndSession, UciSessionsStartFresh)
{
    {
        UciSession first;
        EXPECT_EQ(Uci(first, { "position startpos moves e2e4 e7e5", "go depth 1" }),
            (Lines { "bestmove e1e2" }));
        EXPECT_EQ(testGame.gamePly, 1);
    }
    UciSession second;
    EXPECT_EQ(Uci(second, { "position startpos moves e2e5", "isready" }),
        (Lines { "info string illegal move: e2e5 (position unchanged)", "readyok" }));
    EXPECT_EQ(testGame.gamePly, -1);
}

// "go infinite" holds its answer until "stop"; "ponderhit" turns a ponder search into one on
// the engine's clock, whose answer is the only one given.
TEST_F(FrontEndSession, UciHeldAnswersComeAtTheStop)
{
    struct Case {
        const char* name;
        Lines sent;
        Lines expected;
    };
    const Case cases[] = {
        { "infinite, then stop", { "position startpos", "go infinite", "isready", "stop" },
            { "readyok", "bestmove b1c3" } },
        { "ponder, then ponderhit",
            { "position startpos", "go ponder wtime 60000 btime 60000", "ponderhit", "stop" },
            { "bestmove b1c3" } },
        { "stop with no search", { "stop", "isready" }, { "readyok" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UciSession session;
        EXPECT_EQ(Uci(session, c.sent), c.expected);
        EXPECT_FALSE(SearchBusy());
    }
}

// The per-move depth and time of one extended session reach the search's request; a fresh
// session has none, and its search gets the time control's budget.
TEST_F(FrontEndSession, ExtendedSessionLimitsAreTheSessionsOwn)
{
    {
        XboardSession limited;
        EXPECT_EQ(
            Xboard(limited, { "ping 3", "sd 4", "st 7", "go" }), (Lines { "pong 3", "move b1c3" }));
        EXPECT_EQ(lastRequest.limits.depth, 4);
        EXPECT_EQ(lastRequest.limits.moveTime, 7000);
    }
    XboardSession fresh;
    EXPECT_EQ(Xboard(fresh, { "new", "go" }), (Lines { "move b1c3" }));
    EXPECT_EQ(lastRequest.limits.depth, 0);
    EXPECT_EQ(lastRequest.limits.moveTime, -1);
}

// The worth of a draw that an opponent's name raises reaches every search's request, through
// new games too.
TEST_F(FrontEndSession, OpponentNameReachesTheRequest)
{
    XboardSession session;
    EXPECT_EQ(Xboard(session, { "go" }), (Lines { "move b1c3" }));
    EXPECT_EQ(lastRequest.drawScore, 0);
    EXPECT_EQ(Xboard(session, { "new", "name Crafty-23.4", "new", "go" }), (Lines { "move b1c3" }));
    EXPECT_EQ(lastRequest.drawScore, 100);
}

// Analysis answers nothing, restarts on a move played during it and ends with "exit"; the
// analysis flag belongs to the session.
TEST_F(FrontEndSession, ExtendedAnalysisPlaysNothing)
{
    XboardSession session;
    EXPECT_EQ(Xboard(session, { "force", "analyze", "e2e4", "?" }), Lines {});
    EXPECT_TRUE(session.extended.analysing);
    EXPECT_TRUE(SearchBusy());
    EXPECT_EQ(testGame.gamePly, 0);
    EXPECT_EQ(Xboard(session, { "exit", "ping 1" }), (Lines { "pong 1" }));
    EXPECT_FALSE(session.extended.analysing);
    EXPECT_FALSE(SearchBusy());
    XboardSession other;
    EXPECT_FALSE(other.extended.analysing);
}

} // namespace
