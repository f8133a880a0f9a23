/*
 * Runs the engine as a separate process in a fresh temporary directory, sends it front-end
 * commands as lines of text and checks what it prints. The first test compares whole transcripts;
 * the others start an EngineProcess, send lines, usually wait for a line that begins with a given
 * text, and then look through the collected output. Settings reach the engine through a
 * tolvane.cfg or a book written into the directory before the process starts, through its
 * switches, or through the commands themselves. FEATURES, Concat and StartsWith serve several of
 * the tests.
 */
#include "frontend/xboardext.h"

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/engineprocess.h"

namespace {

using Lines = std::vector<std::string>;

// The whole answer to "protover 2" while the settings stand at their defaults. Order and text both
// count, since the tests compare complete vectors. A spin lists value, minimum and maximum, so
// "Hash -spin 13 7 65536" is 13 within 7 to 65536, and the asterisk in a combo marks the chosen
// entry. A test that changes a setting spells out its own list with that line altered.
const Lines FEATURES
    = { "feature myname=\"Tolvane 0.01a\" name=1 ping=1 setboard=1 sigint=0 analyze=1 colors=0 "
        "memory=1 smp=1 exclude=1 egt=\"gaviota\" variants=\"normal,fischerandom\"",
          "feature option=\"Hash -spin 13 7 65536\"", "feature option=\"OwnBook -check 1\"",
          "feature option=\"Ponder -check 0\"", "feature option=\"Resign -check 1\"",
          "feature option=\"TablebasePath -path \"", "feature option=\"MultiPV -spin 1 1 256\"",
          "feature option=\"LimitStrength -check 0\"",
          "feature option=\"Elo -spin 2500 1350 2500\"",
          "feature option=\"SkillLevel -spin 20 0 20\"",
          "feature option=\"Search -combo *CLASSIC /// MODERN\"",
          "feature option=\"Eval -combo HCE /// *NNUE\"",
          "feature option=\"EvalFile -path built-in\"", "feature done=1" };

// What "print" gives for the start position, eighth rank first. Upper case is Black and lower case
// White, the reverse of a FEN: a white king and rook on g1 and f1 come out as ".....tr.".
const Lines START_BOARD = { "TCFDRFCT", "PPPPPPPP", "........", "........", "........", "........",
    "pppppppp", "tcfdrfct" };

// The first list is taken by value and extended, so passing FEATURES leaves the shared constant as
// it was for the next test.
Lines Concat(Lines a, const Lines& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One session: the lines sent and the full answer to them. The comparison is exact, so a command
// that must stay silent is checked by having no line in expected.
struct TranscriptCase {
    const char* name;
    Lines sent;
    Lines expected; // every line after the banner
};

TEST(ExtendedXboard, Transcripts)
{
    // Several cases read settings back with a closing "protover 2", because a corrected value
    // prints no error. Hash=-1 shows up as 7, its minimum, and SkillLevel=21 as 20, its maximum,
    // after SkillLevel=0 had moved it off the default. Elo=x is refused and leaves 1777 standing.
    // In the halfmove case the clock starts at 98, a1b1 makes it 99 and h8g8 100, so the draw is
    // announced there and the b1a1 that follows gets no answer. A repeated e2e4 is illegal because
    // the pawn has already left e2.
    const TranscriptCase cases[] = {
        { "feature reply", { "xboard", "protover 2", "accepted ping", "rejected egt" }, FEATURES },
        { "ping answers after a move has taken effect",
            { "force", "e2e4", "ping 7", "e2e4", "ping", "PING 8" },
            { "pong 7", "Illegal move: E2E4", "pong ", "pong 8" } },
        { "a refused setboard leaves the game as it was",
            { "force", "e2e4", "setboard 8/8/8/8/8/8/8/8 w - - 0 1",
                "setboard 4k3/4R3/8/8/8/8/8/4K3 w - - 0 1", "setboard 4k3/8 w", "setboard",
                "setboard 4k3/8/8/8/8/8/8/4K3p w - - 0 1", "setboard 4k3/8/8/8/8/8/8/4K3 x - - 0 1",
                "undo", "print" },
            Concat({ "Error (illegal position): 8/8/8/8/8/8/8/8 w - - 0 1",
                       "Error (illegal position): 4k3/4R3/8/8/8/8/8/4K3 w - - 0 1",
                       "Error (illegal position): 4k3/8 w", "Error (illegal position): ",
                       "Error (illegal position): 4k3/8/8/8/8/8/8/4K3p w - - 0 1",
                       "Error (illegal position): 4k3/8/8/8/8/8/8/4K3 x - - 0 1" },
                START_BOARD) },
        { "setboard keeps the case of the FEN, castling and en passant",
            { "force", "setboard r3k3/8/8/3pP3/8/8/8/4K2R w Kq d6 0 1", "e5d6", "e8c8", "e1g1",
                "print" },
            { "..RT....", "........", "...p....", "........", "........", "........", "........",
                ".....tr." } },
        { "setboard's castling field states the rights",
            { "force", "setboard r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", "e1g1", "e1c1",
                "setboard r3k2r/8/8/8/8/8/8/R3K2R w Q - 0 1", "e1g1", "e1c1", "e8g8", "e8c8",
                "print" },
            { "Illegal move: E1G1", "Illegal move: E1C1", "Illegal move: E1G1",
                "Illegal move: E8G8", "Illegal move: E8C8", "T...R..T", "........", "........",
                "........", "........", "........", "........", "..rt...t" } },
        { "fischerandom: rook-file rights, O-O with the king staying; new is standard again",
            { "force", "variant fischerandom", "setboard k4r2/8/8/8/8/7b/7P/6KR w H - 0 1", "O-O",
                "print", "new", "setboard k4r2/8/8/8/8/7b/7P/6KR w H - 0 1", "variant crazyhouse" },
            { "R....T..", "........", "........", "........", "........", ".......F", ".......p",
                ".....tr.", "Error (illegal position): k4r2/8/8/8/8/7b/7P/6KR w H - 0 1",
                "Error (variant not supported): crazyhouse" } },
        { "fischerandom: the engine castles as O-O",
            { "variant fischerandom", "setboard k4r2/8/8/8/8/7b/7P/6KR w H - 0 1", "go" },
            { "move O-O" } },
        { "setboard keeps the halfmove clock",
            { "force", "setboard 7k/8/8/p7/P7/8/8/K7 w - - 98 80", "a1b1", "h8g8", "b1a1" },
            { "1/2-1/2 {50 moves rule}" } },
        { "sd, st, memory, egtpath and their errors",
            { "sd 3", "sd x", "sd -1", "sd 99", "sd 99999999999999999999", "st 2", "st",
                "st 99999999999", "memory 0", "memory -1", "memory 99999999999", "memory 32",
                "memory lots", "egtpath gaviota /tb", "egtpath nalimov /tb", "egtpath gaviota",
                "protover 2" },
            Concat({ "Error (command not legal): sd x", "Error (command not legal): sd -1",
                       "Error (command not legal): st", "Error (command not legal): memory lots",
                       "Error (command not legal): egtpath nalimov /tb",
                       "Error (command not legal): egtpath gaviota",
                       "feature myname=\"Tolvane 0.01a\" name=1 ping=1 setboard=1 sigint=0 "
                       "analyze=1 colors=0 memory=1 smp=1 exclude=1 egt=\"gaviota\" "
                       "variants=\"normal,fischerandom\"",
                       "feature option=\"Hash -spin 32 7 65536\"" },
                { "feature option=\"OwnBook -check 1\"", "feature option=\"Ponder -check 0\"",
                    "feature option=\"Resign -check 1\"",
                    "feature option=\"TablebasePath -path /tb\"",
                    "feature option=\"MultiPV -spin 1 1 256\"",
                    "feature option=\"LimitStrength -check 0\"",
                    "feature option=\"Elo -spin 2500 1350 2500\"",
                    "feature option=\"SkillLevel -spin 20 0 20\"",
                    "feature option=\"Search -combo *CLASSIC /// MODERN\"",
                    "feature option=\"Eval -combo HCE /// *NNUE\"",
                    "feature option=\"EvalFile -path built-in\"", "feature done=1" }) },
        { "options and their errors (the older names with blanks read too)",
            { "option Resign=0", "option OwnBook=0", "option Ponder=1", "option Hash=-1",
                "option Tablebase path=/somewhere else", "option Hash=big", "option Resign",
                "option Colour=red", "option Search=modern", "option Search=fast",
                "option LimitStrength=1", "option Elo=1200", "option Elo=1777", "option Elo=x",
                "option SkillLevel=0", "option SkillLevel=21", "option Eval=hce",
                "option Eval=fast", "option EvalFile=/nowhere.nnue", "protover 2" },
            { "Error (bad option value): Hash=big", "Error (bad option value): Resign",
                "Error (unknown option): Colour", "Error (bad option value): Search=fast",
                "Error (bad option value): Elo=x", "Error (bad option value): Eval=fast",
                "feature myname=\"Tolvane 0.01a\" name=1 ping=1 setboard=1 sigint=0 analyze=1 "
                "colors=0 memory=1 smp=1 exclude=1 egt=\"gaviota\" "
                "variants=\"normal,fischerandom\"",
                "feature option=\"Hash -spin 7 7 65536\"", "feature option=\"OwnBook -check 0\"",
                "feature option=\"Ponder -check 1\"", "feature option=\"Resign -check 0\"",
                "feature option=\"TablebasePath -path /somewhere else\"",
                "feature option=\"MultiPV -spin 1 1 256\"",
                "feature option=\"LimitStrength -check 1\"",
                "feature option=\"Elo -spin 1777 1350 2500\"",
                "feature option=\"SkillLevel -spin 20 0 20\"",
                "feature option=\"Search -combo CLASSIC /// *MODERN\"",
                "feature option=\"Eval -combo *HCE /// NNUE\"",
                "feature option=\"EvalFile -path built-in\"", "feature done=1" } },
        { "commands front ends send that need no answer",
            { "random", "computer", "hint", "bk", "draw", "rating 2000 1800", "ics -",
                "rejected ping" },
            {} },
        { "outside analysis, exit and . are as without the mode", { "exit", ".", "post", "." },
            { "Error (unknown command): ." } },
    };
    for (const TranscriptCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.Write("tolvane.cfg", "extended = 1\n");
        // Starts at a failing value, so a status that was not filled in cannot pass for a normal
        // exit.
        int status = -1;
        EXPECT_EQ(Transcript(dir.Path(), c.sent, &status), c.expected);
        EXPECT_EQ(status, 0);
    }
}

// The search is chosen by the configuration file and the switch, the later one winning; the
// extended mode's option list shows the choice.
TEST(ExtendedXboard, SearchChosenByConfigurationOrSwitch)
{
    // The two lines differ only in where the asterisk stands, so comparing the whole line also
    // checks that both names stay on offer.
    const std::string classic = "feature option=\"Search -combo *CLASSIC /// MODERN\"";
    const std::string modern = "feature option=\"Search -combo CLASSIC /// *MODERN\"";
    // The unknown names test both outcomes: "SEARCH=fast" after MODERN leaves MODERN in force, and
    // "-sMODERNE" leaves the default, CLASSIC. The second case also covers blanks around the
    // equals sign, mixed letter case and a carriage return at the line's end.
    const struct {
        const char* name;
        const char* config; // nullptr: no file
        Lines switches;
        bool modern;
    } cases[] = {
        { "default", nullptr, { "-x" }, false },
        { "configuration", "  search = Modern\r\n", { "-x" }, true },
        { "configuration, unknown name kept out", "SEARCH=MODERN\nSEARCH=fast\n", { "-x" }, true },
        { "switch", nullptr, { "-x", "-smodern" }, true },
        { "switch after configuration", "SEARCH=MODERN\n", { "-x", "-sCLASSIC" }, false },
        { "unknown switch value", nullptr, { "-x", "-sMODERNE" }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        if (c.config != nullptr)
            dir.Write("tolvane.cfg", c.config);
        EngineProcess process(dir.Path(), c.switches);
        process.SendLine("protover 2");
        EXPECT_EQ(process.Finish(), 0);
        const Lines lines = SplitLines(process.Output());
        // The size is unsigned, so with fewer than four lines the subtraction below would wrap
        // round and index far outside the vector.
        ASSERT_GE(lines.size(), 4u);
        // The Search line is counted from the end, where Eval, EvalFile and "done=1" follow it. In
        // FEATURES that is index 14 - 4 = 10. An option added after Search moves it and needs a
        // new offset here.
        EXPECT_EQ(lines[lines.size() - 4], c.modern ? modern : classic);
    }
}

TEST(ExtendedXboard, TurnedOnByConfigurationOrSwitchOnly)
{
    // The plain mode's answer to the two lines sent below: a single feature line that already
    // carries done=1, then a refusal of ping, echoed in capitals.
    const Lines plain
        = { "feature myname=\"Tolvane 0.01a\" name=1 done=1", "Error (unknown command): PING 1" };
    // The last two cases set file and switch against each other in both directions, so a switch
    // that could only turn the mode on, or only off, would fail one of them.
    const struct {
        const char* name;
        const char* config; // nullptr: no file
        Lines switches;
        bool on;
    } cases[] = {
        { "neither", nullptr, {}, false },
        { "configuration on", "; a comment\n  EXTENDED=1\n", {}, true },
        { "configuration off", "extended=0\n", {}, false },
        { "comment only", ";extended=1\n", {}, false },
        { "switch on", nullptr, { "-x" }, true },
        { "switch off after configuration on", "extended=1\n", { "-x0" }, false },
        { "switch on after configuration off", "extended=0\n", { "-x1" }, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        if (c.config != nullptr)
            dir.Write("tolvane.cfg", c.config);
        EngineProcess process(dir.Path(), c.switches);
        process.SendLine("protover 2");
        process.SendLine("ping 1");
        EXPECT_EQ(process.Finish(), 0);
        Lines lines = SplitLines(process.Output());
        // Erasing the first element of an empty vector is undefined, so an engine that printed
        // nothing must end the test here.
        ASSERT_FALSE(lines.empty());
        // Drops the banner, which neither FEATURES nor plain contains.
        lines.erase(lines.begin());
        EXPECT_EQ(lines, c.on ? Concat(FEATURES, { "pong 1" }) : plain);
    }
}

bool StartsWith(const std::string& text, const std::string& prefix)
{
    // The compared range is cut to the text's length, so a text shorter than the prefix simply
    // compares unequal.
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The numbers of a "stat01:" line: time, nodes, depth, moves left, moves in all; then the move.
struct Status {
    // A line that ends early leaves the fields it does not reach at -1, and the checks on depth,
    // moves left and total then fail.
    long time = -1, nodes = -1, depth = -1, left = -1, total = -1;
    std::string move;
};

Status ReadStatus(const std::string& line)
{
    // Skips the seven characters of "stat01:". The line must be at least that long, as substr
    // throws for a start beyond the end; the callers pass lines they waited for by that very text.
    std::istringstream in(line.substr(7));
    Status s;
    in >> s.time >> s.nodes >> s.depth >> s.left >> s.total >> s.move;
    return s;
}

// An analysis session with the engine started with arguments.
void AnalyseWithStatusMovesAndExit(const std::vector<std::string>& arguments)
{
    // Names the run by its last switch, "-x" or "-c4", so the argument list must not be empty. A
    // failed ASSERT below leaves only this function, and the caller still goes on to its next
    // argument list.
    SCOPED_TRACE(arguments.back());
    TempDir dir;
    EngineProcess process(dir.Path(), arguments);
    // The same offset goes into every wait. The second wait for "stat01:" has to deliver the later
    // status line, since the checks after it expect a total of 1 instead of 20.
    size_t offset = 0;
    std::string line;
    process.SendLine("post");
    process.SendLine("analyze");
    // Asking for the status only after this line is what makes the check for a depth of at least 2
    // sound; asked earlier, the first iteration could still be running.
    ASSERT_TRUE(process.WaitForLine("2 ", offset, line)); // the thinking of the second iteration
    process.SendLine(".");
    ASSERT_TRUE(process.WaitForLine("stat01:", offset, line));
    Status s = ReadStatus(line);
    EXPECT_GE(s.depth, 2);
    // The start position has 20 legal moves: 16 by pawns and 4 by knights.
    EXPECT_EQ(s.total, 20);
    EXPECT_GE(s.left, 0);
    EXPECT_LT(s.left, 20);
    EXPECT_GT(s.nodes, 0);
    EXPECT_FALSE(s.move.empty());

    // A move and a set-up carry the analysis on to the new position: one legal move there.
    process.SendLine("e2e4");
    // The rook on g2 covers g7 and g8, so h7 is the black king's only square. That fixes the
    // status checked below: one move in all, none left, and h8h7 as the move.
    process.SendLine("setboard 7k/8/8/8/8/8/6R1/K7 b - - 0 1");
    // No output line is waited for at this point, so the pause gives the analysis time to take up
    // the new position. Without it the status might still describe an earlier one.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    process.SendLine(".");
    ASSERT_TRUE(process.WaitForLine("stat01:", offset, line));
    s = ReadStatus(line);
    EXPECT_EQ(s.total, 1);
    EXPECT_EQ(s.left, 0);
    EXPECT_EQ(s.move, "h8h7");

    // undo and an illegal move while analysing; go is ignored; exit ends it.
    process.SendLine("undo");
    // Illegal because g8 lies on the rook's open file.
    process.SendLine("h8g8");
    process.SendLine("go");
    process.SendLine("exit");
    process.SendLine(".");
    // Works as a barrier: once "pong 3" is there, the commands sent before it have been dealt
    // with, and the analysis has not kept the engine from answering.
    process.SendLine("ping 3");
    ASSERT_TRUE(process.WaitForLine("pong 3", offset, line));
    EXPECT_EQ(process.Finish(), 0);
    const std::string& out = process.Output();
    EXPECT_NE(out.find("Error (command not legal now): undo\n"), std::string::npos);
    EXPECT_NE(out.find("Illegal move: H8G8\n"), std::string::npos);
    // The "go" sent during the analysis must not make the engine play, so a move line anywhere in
    // the session is a failure.
    for (const std::string& l : SplitLines(out))
        EXPECT_FALSE(StartsWith(l, "move ")) << l;
}

TEST(ExtendedXboard, AnalysisWithStatusMovesAndExit)
{
    // The classic search, and the modern one on four threads.
    for (const std::vector<std::string>& arguments :
        { std::vector<std::string> { "-x" }, std::vector<std::string> { "-x", "-sMODERN", "-c4" } })
        AnalyseWithStatusMovesAndExit(arguments);
}

// In a book position a search the front end watches, rather than a move it waits for, still
// searches and shows its thinking; a move asked for in the same position comes from the book.
TEST(ExtendedXboard, WatchedSearchesInABookPositionSearch)
{
    const std::string book = ReadWholeFile(TOLVANE_DEFAULT_BOOK);
    // With an empty book the watched searches below would search anyway and their cases would pass
    // without proving anything.
    ASSERT_FALSE(book.empty()) << TOLVANE_DEFAULT_BOOK;
    struct Case {
        const char* name;
        std::vector<std::string> switches;
        Lines sent;
        // Both forms ask for the third iteration, which a move taken straight from the book would
        // not produce.
        const char* thinking; // the start of a thinking line that must come
        const char* stop; // the line that ends the search
    };
    const Case cases[] = {
        { "extended analysis", { "-x" }, { "new", "post", "analyze" }, "3 ", "exit" },
        { "UCI go infinite", {}, { "uci", "position startpos", "go infinite" }, "info depth 3 ",
            "stop" },
        { "UCI go with no limit", {}, { "uci", "position startpos", "go" }, "info depth 3 ",
            "stop" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.Write("Tolvane.bo2", book);
        EngineProcess process(dir.Path(), c.switches);
        for (const std::string& line : c.sent)
            process.SendLine(line);
        size_t offset = 0;
        std::string line;
        // EXPECT and not ASSERT, so that the stop line and "quit" are still sent when the thinking
        // does not appear.
        EXPECT_TRUE(process.WaitForLine(c.thinking, offset, line)) << process.Output();
        // These searches were started without a limit, so they have to be ended explicitly before
        // the engine is told to quit.
        process.SendLine(c.stop);
        process.SendLine("quit");
        EXPECT_EQ(process.Finish(), 0);
    }
    // The same start position played from the book: an answer without a search.
    TempDir dir;
    dir.Write("Tolvane.bo2", book);
    EngineProcess process(dir.Path());
    // The clock times make this a request for a move, unlike the two UCI cases above, and that is
    // the difference that brings in the book.
    for (const char* sent : { "uci", "position startpos", "go wtime 5000 btime 5000" })
        process.SendLine(sent);
    size_t offset = 0;
    std::string line;
    EXPECT_TRUE(process.WaitForLine("bestmove", offset, line, 2000));
    // The move alone would not tell a book answer from a quick search; the absence of any depth
    // report does.
    EXPECT_EQ(process.Output().find("info depth"), std::string::npos) << process.Output();
    EXPECT_EQ(process.Finish(), 0);
}

// The time field of the thinking lines: real centiseconds in the extended mode, whole seconds
// (at least one) as hundreds in the plain one.
TEST(ExtendedXboard, ThinkingLinesShowTheRealTime)
{
    struct Case {
        std::vector<std::string> switches;
        bool real;
    };
    const Case cases[] = { { { "-x" }, true }, { {}, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.real ? "extended" : "plain");
        TempDir dir;
        EngineProcess process(dir.Path(), c.switches);
        size_t offset = 0;
        std::string line;
        for (const char* sent : { "new", "post", "sd 6", "go" })
            process.SendLine(sent);
        ASSERT_TRUE(process.WaitForLine("move ", offset, line, 20000));
        EXPECT_EQ(process.Finish(), 0);
        std::vector<long> times;
        for (const std::string& l : SplitLines(process.Output())) {
            std::istringstream in(l);
            int iteration = 0;
            long score = 0;
            long time = -1;
            // Keeps lines that start with a digit from 1 to 9 and yield three numbers. The test
            // for an empty line must come first, as it protects l[0]. A result line such as "1-0
            // {White mates}" starts with a digit too, but gives 1 and -0 and then fails at the
            // brace, so it is skipped.
            if (l.empty() || l[0] < '1' || l[0] > '9' || !(in >> iteration >> score >> time))
                continue;
            times.push_back(time);
            if (!c.real) {
                // A time of 100 or 200 passes; 0 or 137 does not.
                EXPECT_TRUE(time >= 100 && time % 100 == 0) << l;
            }
        }
        // Makes sure there is something to compare, and that front() below has an element to
        // return.
        ASSERT_GE(times.size(), 4u) << process.Output();
        for (size_t i = 1; i < times.size(); ++i)
            EXPECT_LE(times[i - 1], times[i]);
        if (c.real) {
            // Under 100 centiseconds is a value the plain mode cannot show, because it starts at
            // 100, so this check tells the two forms apart.
            EXPECT_LT(times.front(), 100) << "the second iteration within its first second";
        }
    }
}

// The engine's mate on the move that reaches the fifty-move count is played and claimed as
// mate, in both searches.
TEST(ExtendedXboard, AMateOnTheFiftiethMoveIsPlayedAndClaimed)
{
    // The halfmove clock stands at 99 and White has no pawn to move and nothing to capture, so
    // whatever White plays brings it to 100. Mate and the fifty-move draw therefore fall on the
    // same move, and mate must win.
    for (const Lines& switches : { Lines { "-x" }, Lines { "-x", "-sMODERN" } }) {
        SCOPED_TRACE(switches.back());
        TempDir dir;
        EngineProcess process(dir.Path(), switches);
        size_t offset = 0;
        std::string line;
        for (const char* sent :
            { "new", "setboard 7k/5Q2/6K1/8/8/8/8/8 w - - 99 80", "sd 6", "go" })
            process.SendLine(sent);
        ASSERT_TRUE(process.WaitForLine("move ", offset, line, 20000));
        // Other queen moves mate as well, f7g7 for one, so this fixes the engine's choice and not
        // just the fact of mate.
        EXPECT_EQ(line, "move f7f8");
        // Waiting for "1" alone lets a wrong "1/2-1/2" claim through as well, so it fails in the
        // comparison below with its text shown.
        ASSERT_TRUE(process.WaitForLine("1", offset, line));
        EXPECT_EQ(line, "1-0 {White mates}");
        EXPECT_EQ(process.Finish(), 0);
    }
}

TEST(ExtendedXboard, DepthPerMoveLimitsTheSearch)
{
    TempDir dir;
    EngineProcess process(dir.Path(), { "-x" });
    size_t offset = 0;
    std::string line;
    // The 30 seconds of "st" leave ample time for deeper iterations, so the depth of 3 has to be
    // what ends the search.
    for (const char* sent : { "new", "post", "sd 3", "st 30", "go" })
        process.SendLine(sent);
    ASSERT_TRUE(process.WaitForLine("move ", offset, line, 20000));
    EXPECT_EQ(process.Finish(), 0);
    for (const std::string& l : SplitLines(process.Output()))
        EXPECT_FALSE(StartsWith(l, "4 ")) << l; // no fourth iteration
}

} // namespace

namespace {

TEST(ExtendedXboard, TablesAreNotChangedUnderTheEnginesOwnSearch)
{
    TempDir dir;
    EngineProcess process(dir.Path(), { "-x" });
    size_t offset = 0;
    std::string line;
    // "st 20" keeps the engine thinking while both ways of resizing the table arrive, and "?" then
    // makes it move at once so the test need not wait the time out.
    for (const char* sent : { "new", "st 20", "go", "memory 32", "option Hash=32", "?" })
        process.SendLine(sent);
    ASSERT_TRUE(process.WaitForLine("move ", offset, line));
    // The same command after the move must be accepted. It prints nothing when it succeeds, so the
    // ping shows that it has been read, and the exact list of two errors below shows that it was
    // not refused.
    process.SendLine("memory 32");
    process.SendLine("ping 1");
    ASSERT_TRUE(process.WaitForLine("pong 1", offset, line));
    EXPECT_EQ(process.Finish(), 0);
    Lines errors;
    for (const std::string& l : SplitLines(process.Output()))
        if (StartsWith(l, "Error"))
            errors.push_back(l);
    EXPECT_EQ(errors,
        Lines({ "Error (command not legal now): memory 32",
            "Error (command not legal now): option Hash=32" }));
}

} // namespace
