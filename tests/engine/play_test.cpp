// The engine playing, black-box through pipes as a front end sees it: every announced move is
// replayed on a game in this process, whose generator judges its legality. The waits for a
// search are generous (a loaded machine, sanitizer builds); only the clock tests bound the
// time of an answer, as the clock itself does.

#include <algorithm>
#include <chrono>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "board/fen.h"
#include "board/notation.h"
#include "engine/game.h"
#include "engine/gamesetup.h"
#include "tests/engine/engineprocess.h"
#include "tests/engine/testgame.h"

namespace {

using Clock = std::chrono::steady_clock;

// A wait for a search that is not timed by the test: far beyond any budget used here.
constexpr int SEARCH_WAIT_MS = 60000;
constexpr int SYNC_WAIT_MS = 20000;

const char* const START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// The game as the front end keeps it, on the tests' game.
class Referee {
public:
    explicit Referee(const char* fen = START_FEN) { Reset(fen); }

    void Reset(const char* fen = START_FEN)
    {
        testGame.NewGame();
        testGame.SetupStart();
        EXPECT_EQ(SetupFromFen(testGame, fen), 0) << fen;
    }

    // Plays a move in coordinate text; false when the game's generator refuses it.
    bool Play(const std::string& text, int* code = nullptr)
    {
        std::string word = text;
        const Move move = ParseMove(word.data(), testGame.sideToMove);
        if (move == 0)
            return false;
        const int result = testGame.PlayMove(move);
        if (code != nullptr)
            *code = result;
        return result == PLAY_OK || result >= PLAY_MATE;
    }

    // Coordinate texts of the legal moves of the side to move.
    std::vector<std::string> LegalMoves() const
    {
        std::vector<std::string> moves;
        for (const Move* m = testGame.moveList; *m != 0; ++m) {
            if (*m & MOVE_ILLEGAL)
                continue;
            char text[MOVE_TEXT_SIZE];
            MoveToText(*m, text);
            moves.push_back(text);
        }
        return moves;
    }
};

// A thinking line: "iteration score centiseconds nodes move move ...".
struct Thinking {
    int iteration = 0;
    int centiseconds = 0; // whole seconds since the search began, times 100 (at least 100)
    std::vector<std::string> pv;
};

bool IsNumber(const std::string& word)
{
    const size_t digits = word.size() > 1 && word[0] == '-' ? 1 : 0;
    return word.size() > digits
        && std::all_of(word.begin() + static_cast<long>(digits), word.end(),
            [](char c) { return c >= '0' && c <= '9'; });
}

bool ParseThinking(const std::string& line, Thinking& thinking)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    if (words.size() < 4 || !std::all_of(words.begin(), words.begin() + 4, IsNumber))
        return false;
    thinking.iteration = std::stoi(words[0]);
    thinking.centiseconds = std::stoi(words[2]);
    thinking.pv.assign(words.begin() + 4, words.end());
    return true;
}

// The thinking lines of text (whole lines only).
std::vector<Thinking> ThinkingLines(const std::string& text)
{
    std::vector<Thinking> lines;
    for (const std::string& line : SplitLines(text)) {
        Thinking thinking;
        if (ParseThinking(line, thinking))
            lines.push_back(thinking);
    }
    return lines;
}

int CountMoveLines(const std::string& text)
{
    int n = 0;
    for (const std::string& line : SplitLines(text))
        n += line.rfind("move ", 0) == 0 ? 1 : 0;
    return n;
}

// Waits for the next move line from offset on and returns its move ("" on timeout).
std::string NextMove(EngineProcess& process, size_t& offset, int milliseconds = SEARCH_WAIT_MS)
{
    std::string line;
    if (!process.WaitForLine("move ", offset, line, milliseconds))
        return "";
    return line.substr(5);
}

// The engine's log and configuration stay in a directory of their own.
struct Session {
    TempDir dir;
    EngineProcess process { dir.Path() };
};

TEST(Play, GoAnswersOneLegalMoveAndTheGameGoesOn)
{
    Session s;
    Referee referee;
    size_t offset = 0;
    s.process.SendLine("new");
    s.process.SendLine("go");
    for (int ply = 0; ply < 3; ++ply) {
        const std::string move = NextMove(s.process, offset);
        ASSERT_FALSE(move.empty()) << s.process.Output();
        ASSERT_TRUE(referee.Play(move)) << move;
        // The reply starts the engine thinking again (not in force mode).
        const std::string reply = referee.LegalMoves().front();
        ASSERT_TRUE(referee.Play(reply));
        s.process.SendLine(reply);
    }
    const std::string last = NextMove(s.process, offset);
    EXPECT_TRUE(referee.Play(last)) << last;
    Sync(s.process);
    EXPECT_EQ(CountMoveLines(s.process.Output()), 4) << s.process.Output();
    EXPECT_EQ(s.process.Output().find("Illegal"), std::string::npos);
    EXPECT_EQ(s.process.Finish(), 0);
}

// The clock as TIME gives it bounds the answer, whatever the time control would allow.
TEST(Play, AnswerComesWithinTheClock)
{
    struct Case {
        const char* level;
        const char* time;
        int boundMs; // the clock TIME gave
    };
    const Case cases[] = {
        // Every budget has a floor of one second, above a clock of 0.8 s.
        { "level 40 5 0", "time 80", 800 },
        // The increment alone (15 s) is more than the clock holds (12 s).
        { "level 0 1 15", "time 1200", 12000 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.level) + ", " + c.time);
        Session s;
        s.process.SendLine("new");
        s.process.SendLine(c.level);
        s.process.SendLine(c.time);
        s.process.SendLine("otim 30000");
        Sync(s.process);
        size_t offset = s.process.Output().size();
        const auto sent = Clock::now();
        s.process.SendLine("e2e4");
        const std::string move = NextMove(s.process, offset, c.boundMs + SEARCH_WAIT_MS);
        const auto elapsed
            = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent).count();
        ASSERT_FALSE(move.empty()) << s.process.Output();
        EXPECT_LT(elapsed, c.boundMs);
        Referee referee;
        ASSERT_TRUE(referee.Play("e2e4"));
        EXPECT_TRUE(referee.Play(move)) << move;
        EXPECT_EQ(s.process.Finish(), 0);
    }
}

// "?" at any moment of a search: right after GO, or after a short delay, on the first move or
// after a reply. Each time exactly one legal move is announced; afterwards the search still
// sees the positions of the game.
TEST(Play, MoveNowAtAnyMoment)
{
    constexpr int ROUNDS = 20;
    Session s;
    Referee referee;
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> delayMs(0, 60);
    size_t offset = 0;
    // Budgets far beyond the test: only "?" ends these searches.
    s.process.SendLine("level 0 60 0");
    s.process.SendLine("time 360000");
    int announced = 0;
    for (int round = 0; round < ROUNDS; ++round) {
        SCOPED_TRACE(round);
        referee.Reset();
        s.process.SendLine("new");
        // Round 0 sends the stop with GO in one write; the others wait a little.
        if (round == 0) {
            s.process.Send("go\n?\n");
        } else {
            s.process.SendLine("go");
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
            s.process.SendLine("?");
        }
        const std::string first = NextMove(s.process, offset);
        ASSERT_FALSE(first.empty()) << s.process.Output();
        ASSERT_TRUE(referee.Play(first)) << first;
        ++announced;

        std::vector<std::string> replies = referee.LegalMoves();
        const std::string reply = replies[random() % replies.size()];
        ASSERT_TRUE(referee.Play(reply));
        if (round % 2 == 0) {
            s.process.Send(reply + "\n?\n");
        } else {
            s.process.SendLine(reply);
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
            s.process.SendLine("?");
        }
        const std::string second = NextMove(s.process, offset);
        ASSERT_FALSE(second.empty()) << s.process.Output();
        EXPECT_TRUE(referee.Play(second)) << second;
        ++announced;
    }
    Sync(s.process);
    EXPECT_EQ(CountMoveLines(s.process.Output()), announced);
    EXPECT_EQ(s.process.Output().find("Illegal"), std::string::npos) << s.process.Output();

    // Black, a rook for three pawns down, can take its position of the king on h8 a third time:
    // a draw. Without seeing the repetition, Kh8 is mated at once (Re8), so it is played only
    // for the draw.
    s.dir.Write("repeat.pos", "b\nra1\nte1\nn\nrh8\npa7\npg7\nph7\n");
    s.process.SendLine("force");
    s.process.SendLine("position repeat.pos");
    for (const char* move :
        { "a1b1", "a7a6", "b1a1", "h8g8", "a1b1", "g8h8", "b1a1", "h8g8", "a1b1" })
        s.process.SendLine(move);
    s.process.SendLine("time 100");
    s.process.SendLine("go");
    EXPECT_EQ(NextMove(s.process, offset), "g8h8") << s.process.Output();
    std::string result;
    EXPECT_TRUE(s.process.WaitForLine("1/2-1/2", offset, result, SYNC_WAIT_MS));
    EXPECT_EQ(result, "1/2-1/2 {Triple repetition}");
    EXPECT_EQ(s.process.Finish(), 0);
}

// Pondering (HARD, POST): the engine's move, then a search on the opponent's time from the
// reply it expects, the second move of its variation, which its thinking lines show first.
class PonderSession {
public:
    PonderSession() { Start(); }

    void Start()
    {
        // A one-second budget for every move: the clock holds 40 s for 40 moves.
        s.process.SendLine("level 40 5 0");
        s.process.SendLine("time 4000");
        s.process.SendLine("otim 4000");
        s.process.SendLine("hard");
        s.process.SendLine("post");
        s.process.SendLine("new");
        s.process.SendLine("go");
        // A search stopped while it re-searches a new best move has only that move in its
        // variation and expects no reply; then the game goes on until one is expected.
        for (int tries = 0; tries < 8 && expected.empty(); ++tries) {
            const size_t thinkStart = offset;
            engineMove = NextMove(s.process, offset);
            ASSERT_FALSE(engineMove.empty()) << s.process.Output();
            ASSERT_TRUE(referee.Play(engineMove)) << engineMove;
            const std::vector<Thinking> lines
                = ThinkingLines(s.process.Output().substr(thinkStart, offset - thinkStart));
            ASSERT_FALSE(lines.empty()) << s.process.Output();
            // The variation shown last is the one the move came from.
            ASSERT_FALSE(lines.back().pv.empty());
            EXPECT_EQ(lines.back().pv[0], engineMove) << s.process.Output();
            if (lines.back().pv.size() >= 2) {
                expected = lines.back().pv[1];
                break;
            }
            const std::string reply = referee.LegalMoves().front();
            ASSERT_TRUE(referee.Play(reply));
            s.process.SendLine(reply);
        }
        EXPECT_FALSE(expected.empty()) << "no reply expected:\n" << s.process.Output();
    }

    // Waits until the ponder search has printed a line of at least the given iteration.
    bool WaitForPonderIteration(int iteration)
    {
        for (;;) {
            std::string line;
            if (!s.process.WaitForLine("", offset, line, SEARCH_WAIT_MS))
                return false;
            Thinking thinking;
            if (ParseThinking(line, thinking)) {
                ponderLines.push_back(thinking);
                if (thinking.iteration >= iteration)
                    return true;
            }
        }
    }

    // What followed the opponent's move.
    struct Answered {
        std::vector<Thinking> before; // thinking lines up to the move, all of the ponder search
        std::vector<Thinking> after; // thinking lines after it, before the answer
        std::string move;
    };

    // Sends the opponent's move and waits for the answer; with stopAfter lines after the move,
    // sends "?" so that a long search ends there.
    Answered Answer(const std::string& move, size_t stopAfter = 0)
    {
        Answered answered;
        EXPECT_TRUE(referee.Play(move)) << move;
        Sync(s.process);
        const size_t sent = LineStart(s.process.Output(), s.process.Output().size());
        answered.before = ThinkingLines(s.process.Output().substr(0, sent));
        s.process.SendLine(move);
        size_t scan = sent;
        std::string line;
        while (s.process.WaitForLine("", scan, line, SEARCH_WAIT_MS)) {
            Thinking thinking;
            if (line.rfind("move ", 0) == 0) {
                answered.move = line.substr(5);
                break;
            }
            if (ParseThinking(line, thinking)) {
                answered.after.push_back(thinking);
                if (answered.after.size() == stopAfter)
                    s.process.SendLine("?");
            }
        }
        offset = scan;
        EXPECT_FALSE(answered.move.empty()) << s.process.Output();
        EXPECT_TRUE(referee.Play(answered.move)) << answered.move;
        return answered;
    }

    Session s;
    Referee referee;
    size_t offset = 0;
    std::string engineMove;
    std::string expected; // the reply the engine ponders on
    std::vector<Thinking> ponderLines;
};

TEST(Play, PonderHitAfterTheWholeTargetIsAnsweredAtOnce)
{
    PonderSession p;
    ASSERT_FALSE(p.expected.empty());
    ASSERT_TRUE(p.WaitForPonderIteration(2));
    // The ponder search runs longer than the one-second target of the next move, so its lines
    // show at least 200 centiseconds from here on; a search started by the move would show 100.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    PonderSession::Answered a = p.Answer(p.expected);
    for (const Thinking& t : a.after) {
        EXPECT_GE(t.centiseconds, 200) << "searched again:\n" << p.s.process.Output();
        a.before.push_back(t); // printed by the ponder search before it read the move
    }
    ASSERT_FALSE(a.before.empty());
    // The ponder search's variation starts with the move it expects, as a front end reads it
    // from its board, then the prepared answer.
    for (const Thinking& t : p.ponderLines) {
        ASSERT_FALSE(t.pv.empty());
        EXPECT_EQ(t.pv[0], p.expected) << p.s.process.Output();
    }
    ASSERT_GE(a.before.back().pv.size(), 2u);
    EXPECT_EQ(a.before.back().pv[0], p.expected);
    EXPECT_EQ(a.move, a.before.back().pv[1]) << "not the prepared answer:\n"
                                             << p.s.process.Output();
    EXPECT_EQ(p.s.process.Finish(), 0);
}

TEST(Play, PonderHitWithTimeLeftContinuesTheSearch)
{
    PonderSession p;
    ASSERT_FALSE(p.expected.empty());
    // Seven seconds for the next move: the ponder search has used only part of them.
    p.s.process.SendLine("time 30000");
    ASSERT_TRUE(p.WaitForPonderIteration(5));
    const PonderSession::Answered a = p.Answer(p.expected, 2);
    ASSERT_FALSE(a.after.empty()) << p.s.process.Output();
    // A fresh search would print iteration 2 first; this one goes on from the ponder depth.
    for (const Thinking& t : a.after)
        EXPECT_GE(t.iteration, 4) << p.s.process.Output();
    EXPECT_EQ(p.s.process.Finish(), 0);
}

TEST(Play, OtherMoveThanExpectedStartsAFreshSearch)
{
    PonderSession p;
    ASSERT_FALSE(p.expected.empty());
    ASSERT_TRUE(p.WaitForPonderIteration(5));
    std::vector<std::string> moves = p.referee.LegalMoves();
    moves.erase(std::remove(moves.begin(), moves.end(), p.expected), moves.end());
    ASSERT_FALSE(moves.empty());
    const PonderSession::Answered a = p.Answer(moves.front());
    // Iteration 2 is printed only by a search that starts from the beginning (the ponder
    // search was beyond it).
    const bool fresh = std::any_of(
        a.after.begin(), a.after.end(), [](const Thinking& t) { return t.iteration == 2; });
    EXPECT_TRUE(fresh) << p.s.process.Output();
    EXPECT_EQ(p.s.process.Finish(), 0);
}

TEST(Play, MoveNowWhilePonderingAnnouncesNothing)
{
    PonderSession p;
    ASSERT_FALSE(p.expected.empty());
    const int announced = CountMoveLines(p.s.process.Output());
    ASSERT_TRUE(p.WaitForPonderIteration(2));
    p.s.process.SendLine("?");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Sync(p.s.process);
    EXPECT_EQ(CountMoveLines(p.s.process.Output()), announced) << p.s.process.Output();
    // The game goes on: the expected move is answered.
    p.Answer(p.expected);
    EXPECT_EQ(CountMoveLines(p.s.process.Output()), announced + 1) << p.s.process.Output();
    EXPECT_EQ(p.s.process.Finish(), 0);
}

// The modern search on four threads, pondering: the engine's moves are legal, and after each
// the opponent plays in turn the reply it expects (a ponder hit) and another one.
TEST(Play, TheModernSearchOnSeveralThreadsPlaysAndPonders)
{
    TempDir dir;
    EngineProcess process(dir.Path(), { "-sMODERN", "-c4" });
    Referee referee;
    for (const char* line :
        { "level 40 0:20 0", "time 2000", "otim 2000", "hard", "post", "new", "go" })
        process.SendLine(line);
    size_t offset = 0;
    for (int move = 0; move < 8; ++move) {
        const size_t thinkStart = offset;
        const std::string engineMove = NextMove(process, offset);
        ASSERT_FALSE(engineMove.empty()) << process.Output();
        ASSERT_TRUE(referee.Play(engineMove)) << engineMove << "\n" << process.Output();
        const std::vector<Thinking> lines
            = ThinkingLines(process.Output().substr(thinkStart, offset - thinkStart));
        std::vector<std::string> replies = referee.LegalMoves();
        ASSERT_FALSE(replies.empty());
        std::string reply = replies[static_cast<size_t>(move) % replies.size()];
        if (move % 2 == 0 && !lines.empty() && lines.back().pv.size() >= 2
            && std::find(replies.begin(), replies.end(), lines.back().pv[1]) != replies.end())
            reply = lines.back().pv[1];
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ASSERT_TRUE(referee.Play(reply)) << reply;
        process.SendLine(reply);
    }
    EXPECT_EQ(process.Finish(), 0);
}

// Set-ups where the engine is to move: the only legal move is played; with none (mate,
// stalemate) GO starts nothing and the engine writes no refusal of a move of its own.
TEST(Play, SetUpPositions)
{
    struct Case {
        const char* name;
        const char* file; // position file: b White, n Black; r king, d queen, t rook
        const char* answer; // nullptr: nothing
    };
    const Case cases[] = {
        { "one legal move", "b\nra1\nn\ntb8\nrc3\n", "a1a2" },
        { "mate", "b\nra1\nn\ndb2\nrc3\n", nullptr },
        { "stalemate", "b\nra1\nn\ndb3\nrc3\n", nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        s.dir.Write("setup.pos", c.file);
        s.process.SendLine("position setup.pos");
        s.process.SendLine("go");
        size_t offset = 0;
        if (c.answer != nullptr) {
            EXPECT_EQ(NextMove(s.process, offset), c.answer) << s.process.Output();
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            Sync(s.process);
            EXPECT_EQ(CountMoveLines(s.process.Output()), 0) << s.process.Output();
        }
        // Nothing else runs: a new game is played as usual.
        s.process.SendLine("new");
        s.process.SendLine("go");
        const size_t before = offset;
        const std::string move = NextMove(s.process, offset);
        Referee referee;
        EXPECT_TRUE(referee.Play(move)) << s.process.Output().substr(before);
        EXPECT_EQ(s.process.Output().find("Illegal"), std::string::npos) << s.process.Output();
        EXPECT_EQ(s.process.Finish(), 0);
    }
}

} // namespace
