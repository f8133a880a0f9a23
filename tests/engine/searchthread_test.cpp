#include "engine/core.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "board/fen.h"
#include "board/notation.h"
#include "engine/core.h"
#include "engine/game.h"
#include "engine/gamesetup.h"
#include "engine/output.h"
#include "frontend/xboard.h"
#include "platform/atomic.h"
#include "tests/engine/engineprocess.h"
#include "tests/engine/testgame.h"

namespace {

// Test doubles for the search behind the core: they play the first legal move of the list
// with a score the test chooses, at once or only once the search is told to stop.
std::vector<int> scripted;
// Index of the next scripted score. It doubles as a count of searches, which is how a test can
// tell that none was started.
size_t nextScore = 0;

SearchResult Answer(Move move, int score)
{
    SearchResult result;
    result.move = move;
    result.score = score;
    return result;
}

SearchResult FirstLegalMove(int score)
{
    // The list ends with a zero entry, and illegal moves stay in it with a flag bit set. The mask
    // strips the flag bits so that only the move itself is returned.
    for (int i = 0; testGame.moveList[i] != 0; ++i)
        if ((testGame.moveList[i] & MOVE_ILLEGAL) == 0)
            return Answer(testGame.moveList[i] & MOVE_LOW_MASK, score);
    return {};
}

SearchResult ScriptedThink(SearchRequest&)
{
    // Once the script is used up every further search scores 0 and the index stands still.
    const int score = nextScore < scripted.size() ? scripted[nextScore++] : 0;
    return FirstLegalMove(score);
}

SearchResult ThinkUntilStopped(SearchRequest&)
{
    // The wait is bounded, at 10000 sleeps of a millisecond, so a stop that never arrives ends in
    // a failed expectation and not in a hung test.
    for (int i = 0; i < 10000 && AtomicRead(abortSearch) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return FirstLegalMove(SCORE_NONE);
}

// A ponder search that runs until it is stopped.
std::atomic<int> pondering { 0 };
// Counts ponder searches ever started, while pondering tells whether one is running now. The count
// is raised first, so a test that sees pondering at 1 also sees the new count.
std::atomic<int> pondersStarted { 0 };
void PonderUntilStopped(SearchRequest&)
{
    ++pondersStarted;
    pondering = 1;
    for (int i = 0; i < 10000 && AtomicRead(abortSearch) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    pondering = 0;
}

// A search that comes back with a move the game refuses.
SearchResult RefusedMove(SearchRequest&)
{
    // Counted like a scripted search, so that the test can see this one did run.
    ++nextScore;
    char text[] = "e2e5";
    return Answer(ParseMove(text, WHITE), 0);
}

void WaitForSearchEnd()
{
    // Gives up after the same bound without reporting it; the caller's own expectations then fail.
    for (int i = 0; i < 10000 && AtomicRead(searchRunning) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Each output line reduced to its first word.
std::string Kinds(const std::string& output)
{
    std::string kinds;
    size_t at = 0;
    while (at < output.size()) {
        const size_t end = output.find('\n', at);
        const std::string line = output.substr(at, end - at);
        // Each word gets a trailing space, which is why the expected strings end in one: "move
        // e2e4\nresign\n" becomes "move resign ". A line without a space is taken whole.
        kinds += line.substr(0, line.find(' ')) + " ";
        at = end == std::string::npos ? output.size() : end + 1;
    }
    return kinds;
}

class SearchThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = searchBackend;
        xboardSession.game = &testGame;
        ASSERT_TRUE(HandleCommand("new"));
    }
    void TearDown() override
    {
        // The search thread must have ended before the backend it calls is exchanged, and before
        // NEW clears the game it works on.
        StopSearch();
        searchBackend = saved;
        ASSERT_TRUE(HandleCommand("new"));
    }

private:
    SearchBackend saved {};
};

TEST_F(SearchThreadTest, ResignsOnTheThirdHopelessScoreInARow)
{
    struct Case {
        const char* name;
        std::vector<int> scores;
        const char* kinds;
    };
    // The limit lies between -4000 and -4001. With -4001, -4001, book move, -4001 the count runs
    // 1, 2, 2, 3 and the fourth search resigns; with -4000 in third place it runs 1, 2, 0, 1, 2
    // and no search does. A fourth low score takes the count past 3, so the resignation is not
    // repeated.
    const Case cases[] = {
        { "three low", { -4001, -4001, -4001 }, "move move resign " },
        { "a fourth low does not resign again", { -4001, -4001, -4001, -5000 },
            "move move resign move " },
        { "a book move neither counts nor resets", { -4001, -4001, SCORE_BOOK_MOVE, -4001 },
            "move move move resign " },
        { "no completed iteration neither counts nor resets", { -4001, SCORE_NONE, -4001, -4001 },
            "move move move resign " },
        { "-4000 sets the count back", { -4001, -4001, -4000, -4001, -4001 },
            "move move move move move " },
        { "a search whose clock failed neither counts nor resets",
            { -4001, -4001, SCORE_NO_CLOCK, -4001 }, "move move move resign " },
    };
    searchBackend.think = ScriptedThink;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(HandleCommand("new"));
        scripted = c.scores;
        nextScore = 0;
        const std::string output = CaptureOutput([&] {
            for (size_t i = 0; i < c.scores.size(); ++i) {
                ASSERT_TRUE(HandleCommand("go"));
                // GO is ignored while the engine thinks, so without this wait a later GO could be
                // lost and its score never used.
                WaitForSearchEnd();
            }
        });
        EXPECT_EQ(Kinds(output), c.kinds) << output;
        // The resigned move was played all the same.
        EXPECT_EQ(testGame.gamePly, static_cast<int>(c.scores.size()) - 1);
    }
}

TEST_F(SearchThreadTest, CommandsThatChangeTheGameStopTheSearchFirst)
{
    struct Case {
        const char* command;
        int gamePly; // after the command
        int running = 0; // a user move starts the next search
        bool announced = true; // the stopped search's move; not for a game that has ended
    };
    // The ply after e2e4 is 0, and the stopped search still plays its move, which makes it 1. From
    // there "remove" takes back two plies and gives -1, "undo" gives 0, and g1f3 gives 2. The file
    // commands stop the search even though their file does not exist. After "result" the engine's
    // move is dropped, so the ply stays 0.
    const Case cases[] = {
        { "remove", -1 },
        { "undo", 0 },
        { "position no-such-file.pos", 1 },
        { "partie no-such-file.txt", 1 },
        { "reset", 1 },
        { "force", 1 },
        { "?", 1 },
        { "exit", 1 },
        { "result 1-0", 0, 0, false },
        { "new", -1, 0, false },
        { "g1f3", 2, 1 },
    };
    searchBackend.think = ThinkUntilStopped;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_TRUE(HandleCommand("new"));
        int runningBefore = -1;
        int runningAfter = -1;
        // Starts at a value no case expects, since -1 already means a game without moves. A failed
        // ASSERT leaves only the lambda, and the untouched value then fails the checks below.
        int gamePly = -2;
        const std::string output = CaptureOutput([&] {
            ASSERT_TRUE(HandleCommand("e2e4")); // the engine now thinks on Black's move
            ASSERT_TRUE(HandleCommand("go")); // and a second go is ignored
            runningBefore = AtomicRead(searchRunning);
            ASSERT_TRUE(HandleCommand(c.command));
            runningAfter = AtomicRead(searchRunning);
            // Read before StopSearch, which would make the search started by g1f3 play its move
            // and raise the ply to 3.
            gamePly = testGame.gamePly;
            StopSearch();
        });
        EXPECT_EQ(runningBefore, 1);
        EXPECT_EQ(runningAfter, c.running);
        EXPECT_EQ(gamePly, c.gamePly);
        EXPECT_EQ(output.substr(0, 5) == "move ", c.announced) << output;
        // Both requests must be used up by the stop they belong to; one left set would cut short
        // the next search or drop its move.
        EXPECT_EQ(AtomicRead(stopRequested), 0);
        EXPECT_EQ(AtomicRead(discardSearchMove), 0);
    }
}

TEST_F(SearchThreadTest, UserMoveStartsTheEngineOutsideForceMode)
{
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        int running; // after the last line
    };
    TempDir dir;
    // White has king and knight, Black king and one pawn, with White to move after the "n" line.
    // The capture f3e5 leaves king and knight against a bare king, which is the draw the cases
    // below rely on.
    dir.Write("bare.pos", "b\nre1\ncf3\nn\nre8\npe5\n");
    const std::string bare = "position " + dir.File("bare.pos");
    const Case cases[] = {
        { "a plain move", { "e2e4" }, 1 },
        { "in force mode", { "force", "e2e4" }, 0 },
        { "a refused move", { "e2e5" }, 0 },
        // The front end ends the game at the engine's claim; it may still ask for more.
        { "a claimed draw ends the engine's play", { bare, "f3e5" }, 0 },
        { "GO plays on after the claim", { bare, "f3e5", "go" }, 1 },
        { "the draw in force mode", { bare, "force", "f3e5" }, 0 },
        { "a move after the game's result", { "result 1-0 {White mates}", "e2e4" }, 0 },
        { "GO after the game's result", { "result *", "e2e4", "go" }, 1 },
    };
    searchBackend.think = ThinkUntilStopped;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(HandleCommand("new"));
        int running = -1;
        CaptureOutput([&] {
            for (const std::string& line : c.lines)
                ASSERT_TRUE(HandleCommand(line));
            // Read while the search may still run, because StopSearch on the next line ends it in
            // every case.
            running = AtomicRead(searchRunning);
            StopSearch();
        });
        EXPECT_EQ(running, c.running);
    }
}

// An engine move that the game record cannot take is not played, so it is not announced.
TEST_F(SearchThreadTest, AMoveThatCannotBeRecordedIsNotAnnounced)
{
    searchBackend.think = ScriptedThink;
    scripted = { 0 };
    nextScore = 0;
    const char* cycle[] = { "g1f3", "g8f6", "f3g1", "f6g8" };
    CaptureOutput([&] {
        ASSERT_TRUE(HandleCommand("force"));
        // Knights go out and back, so any number of legal plies can be played. This fills the
        // record exactly to its starting room, and the engine's next move is the first that needs
        // it to grow.
        for (int ply = 0; ply < HISTORY_START_ROOM; ++ply)
            ASSERT_TRUE(HandleCommand(cycle[ply % 4]));
    });
    ASSERT_EQ(testGame.gamePly, HISTORY_START_ROOM - 1);
    // Refuses only requests beyond the starting room, so growing the record fails while a request
    // of that size or less still succeeds.
    SetHistoryReallocator([](void* block, size_t bytes) -> void* {
        return bytes > HISTORY_START_ROOM * sizeof(HistoryEntry) ? nullptr
                                                                 : std::realloc(block, bytes);
    });
    const std::string output = CaptureOutput([&] {
        ASSERT_TRUE(HandleCommand("go"));
        WaitForSearchEnd();
    });
    // Put back before the checks, so that the NEW in TearDown and later tests get the normal
    // allocator again.
    SetHistoryReallocator(nullptr);
    EXPECT_EQ(output, "Error (out of memory): b1c3\n");
    EXPECT_EQ(testGame.gamePly, HISTORY_START_ROOM - 1);
}

TEST_F(SearchThreadTest, NoThreadWithoutASearchOrInAFinishedGame)
{
    // Calls StartSearch directly: with no think function it must report false and leave
    // searchRunning at 0.
    searchBackend.think = nullptr;
    EXPECT_FALSE(StartSearch(SearchJob {}));
    EXPECT_EQ(AtomicRead(searchRunning), 0);
    searchBackend.think = ScriptedThink;
    scripted = { 0 };
    nextScore = 0;
    const std::string output = CaptureOutput([] {
        // The four moves are the shortest mate. FORCE keeps the engine from answering them, so the
        // result line is the only output, and the final GO must add nothing.
        for (const char* line : { "force", "f2f3", "e7e5", "g2g4", "d8h4", "go" })
            ASSERT_TRUE(HandleCommand(line));
    });
    EXPECT_EQ(output, "0-1 {Black mates}\n");
    EXPECT_EQ(AtomicRead(searchRunning), 0);
}

// GO while the engine ponders after its move: the ponder search stops and the engine thinks
// on the side to move. GO while it thinks is ignored.
TEST_F(SearchThreadTest, GoWhilePonderingStopsItAndThinks)
{
    searchBackend.think = ScriptedThink;
    searchBackend.ponder = PonderUntilStopped;
    scripted = { 0, 0 };
    nextScore = 0;
    pondersStarted = 0;
    const int32_t savedPonder = AtomicExchange(ponderEnabled, 1);
    const std::string output = CaptureOutput([] {
        ASSERT_TRUE(HandleCommand("go"));
        // The second GO has to arrive during pondering; sent while the engine still thinks it
        // would be ignored and only one move would come out.
        for (int i = 0; i < 10000 && pondering == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(pondering, 1);
        ASSERT_TRUE(HandleCommand("go"));
        // Waits on the count and not on pondering, which the first ponder search also sets. A
        // second start means that the second search has finished and its move has been played.
        for (int i = 0; i < 10000 && pondersStarted < 2; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        StopSearch();
    });
    // Reached even when an ASSERT above fails, because that leaves only the lambda, so the setting
    // does not leak into later tests.
    AtomicExchange(ponderEnabled, savedPonder);
    EXPECT_EQ(Kinds(output), "move move ") << output;
    EXPECT_EQ(testGame.gamePly, 1);
}

// A resignation or a result line ends the game for the front end: no ponder search follows.
TEST_F(SearchThreadTest, PondersOnlyWhileTheGameGoesOn)
{
    struct Case {
        const char* name;
        const char* fen;
        std::vector<int> scores;
        int ponders;
        const char* kinds;
    };
    const char* const start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    // Three hopeless scores give two ponder searches, after the first and second moves, since the
    // third move resigns. King and knight against king is drawn after any move, so the result line
    // follows the move and nothing is pondered.
    const Case cases[] = {
        { "a move", start, { 0 }, 1, "move " },
        { "the resignation", start, { -4001, -4001, -4001 }, 2, "move move resign " },
        { "a move that leaves no mating material", "7k/8/8/8/8/8/8/KN6 w - - 0 1", { 0 }, 0,
            "move 1/2-1/2 " },
    };
    searchBackend.think = ScriptedThink;
    searchBackend.ponder = PonderUntilStopped;
    const int32_t savedPonder = AtomicExchange(ponderEnabled, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(HandleCommand("new"));
        ASSERT_EQ(SetupFromFen(testGame, c.fen), 0);
        scripted = c.scores;
        nextScore = 0;
        pondersStarted = 0;
        const std::string output = CaptureOutput([&] {
            for (size_t i = 0; i < c.scores.size(); ++i) {
                ASSERT_TRUE(HandleCommand("go"));
                // Ends on whichever comes first, a ponder search that has begun or a thread that
                // has finished without one; waiting for pondering alone would use up the whole
                // bound in the cases that end the game.
                for (int n = 0; n < 10000 && pondering == 0 && AtomicRead(searchRunning) != 0; ++n)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            StopSearch();
        });
        EXPECT_EQ(pondersStarted, c.ponders);
        EXPECT_EQ(Kinds(output), c.kinds) << output;
    }
    AtomicExchange(ponderEnabled, savedPonder);
}

// A set-up that is already mate or stalemate starts no search; an engine move the game refuses
// is not answered with a refusal line (the front end would take it for its own move's).
TEST_F(SearchThreadTest, NoSearchWithoutALegalMoveAndNoRefusalLine)
{
    struct Case {
        const char* name;
        const char* fen;
        SearchResult (*think)(SearchRequest&);
        size_t searches;
    };
    const Case cases[] = {
        { "stalemate set up", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", ScriptedThink, 0 },
        { "mate set up", "R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", ScriptedThink, 0 },
        { "a refused engine move", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
            RefusedMove, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(HandleCommand("new"));
        ASSERT_EQ(SetupFromFen(testGame, c.fen), 0);
        searchBackend.think = c.think;
        // One score is needed here: with an empty script ScriptedThink would not advance
        // nextScore, and the expected count of 0 would prove nothing.
        scripted = { 0 };
        nextScore = 0;
        const std::string output = CaptureOutput([&] {
            ASSERT_TRUE(HandleCommand("go"));
            WaitForSearchEnd();
        });
        EXPECT_EQ(nextScore, c.searches);
        EXPECT_EQ(output, "");
        EXPECT_EQ(testGame.gamePly, -1);
    }
}

// The answer outside play (UCI, analysis) comes from the core's search, a stand-in here, and the
// game keeps its position and move list whatever the stand-in leaves behind.
TEST_F(SearchThreadTest, AnAnswerOutsidePlayComesFromTheStandIn)
{
    ASSERT_TRUE(HandleCommand("e2e4"));
    searchBackend.think = [](SearchRequest&) {
        // The answer is taken before the damage. A zero in the first entry makes the move list
        // look empty, so a list that was not put back would show at once.
        const SearchResult result = FirstLegalMove(-7);
        testGame.moveList[0] = 0;
        testGame.position.pawnFiles[0] = 0;
        return result;
    };
    const Position before = testGame.position;
    const Move firstListed = testGame.moveList[0];
    const SearchResult result = ThinkWithoutPlaying(testGame, {}, PostedThinking());
    // Asks the same question again of the restored list; the two moves agree only if the list
    // survived.
    EXPECT_EQ(result.move, FirstLegalMove(-7).move);
    EXPECT_EQ(result.score, -7);
    // Without this check two empty results would also count as equal.
    EXPECT_NE(result.move, 0u);
    EXPECT_EQ(testGame.moveList[0], firstListed);
    EXPECT_EQ(std::memcmp(&testGame.position, &before, sizeof before), 0);
    EXPECT_EQ(testGame.gamePly, 0);
}

} // namespace
