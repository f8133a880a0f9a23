// What the engine says about its start and its settings, black-box through a shell: --help and
// --version, the warnings on standard error for a setting or file it goes on without (each
// naming what it uses instead), and the look for its configuration and book beside the program
// when the folder it runs in has none.

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "tests/engine/engineprocess.h"

namespace {

using EngineRun = ShellRun;

// Runs `setup` in dir, then the engine (program, default the built one) in the folder setup
// ends in, with the arguments; the input on its standard input, which stays open a little
// longer so that a search it starts has time to show its first lines.
EngineRun RunEngine(const TempDir& dir, const std::string& setup, const std::string& arguments,
    const std::string& input, const std::string& program = TOLVANE_ENGINE_PATH)
{
    dir.Write("input", input);
    const std::string command = "cd '" + dir.Path() + "' && { " + (setup.empty() ? ":" : setup)
        + "; } && { cat '" + dir.File("input") + "'; sleep 0.5; } | '" + program + "' " + arguments
        + " 2>'" + dir.File("stderr") + "'";
    return RunShell(command, dir.File("stderr"));
}

bool HasLine(const std::vector<std::string>& lines, const std::string& line)
{
    for (const std::string& l : lines)
        if (l == line)
            return true;
    return false;
}

constexpr const char* BANNER = "Tolvane 0.01 - a chess engine speaking the xboard protocol";
constexpr const char* EXTENDED_NAME = "feature myname=\"Tolvane 0.01a\" name=1 ping=1 setboard=1 "
                                      "sigint=0 analyze=1 colors=0 memory=1 smp=1 exclude=1 "
                                      "egt=\"gaviota\" variants=\"normal,fischerandom\"";

TEST(StartMessages, SwitchesSettingsAndFiles)
{
    const std::string longTablebaseFolder = "-d/tables,/" + std::string(5000, 'a');
    const std::string longFolderWarning = "warning: tablebase folder /" + std::string(39, 'a')
        + "... has 5001 characters, more than the 1024 the tablebase library takes; no "
          "tablebases are used";
    struct Case {
        const char* name;
        const char* setup; // shell commands run first in the folder
        const char* arguments;
        const char* input;
        std::vector<std::string> err; // standard error, whole
        std::vector<std::string> outHas; // lines standard output must hold
        int exitCode;
    };
    const Case cases[] = {
        { "--help prints the usage and ends", "", "--help", "", {},
            { "usage: tolvane [-hN] [-tN] [-dPATH] [-x|-x0] [-sNAME] [-cN] [-eN] [-wNAME] "
              "[-nFILE]" },
            0 },
        { "--version", "", "-h21 --version", "", {}, { "Tolvane 0.01" }, 0 },
        { "words without a dash stay ignored; a switch that is none is said", "",
            "help -- -version", "protover 2\n",
            { "tolvane: -- is no switch; ignored (the switches: -h -s -n -w -c -e -d -x -b -l -t "
              "-p -f "
              "--help --version)",
                "tolvane: -version is no switch; ignored (nearest: --version)" },
            { BANNER }, 0 },
        { "the console's help stays unknown", "", "", "help\n", {},
            { "Error (unknown command): HELP" }, 0 },
        { "a hash size that is no number", "echo HASHTABLE=abc >tolvane.cfg", "", "",
            { "tolvane: tolvane.cfg: HASHTABLE=abc is not a number; the table has its default "
              "size, 2^20 entries (19 to 23 are taken)" },
            { BANNER }, 0 },
        { "EXTENDED=yes turns the mode on", "echo EXTENDED=yes >tolvane.cfg", "", "protover 2\n",
            {}, { EXTENDED_NAME }, 0 },
        { "an EXTENDED value that is none", "echo 'EXTENDED = maybe' >tolvane.cfg", "", "ping 1\n",
            { "tolvane: tolvane.cfg: EXTENDED=maybe is not 0 or 1; the extended mode stays off" },
            { "Error (unknown command): PING 1" }, 0 },
        { "-x with a word that is none", "", "-xfoo", "protover 2\n",
            { "tolvane: -xfoo: not 0 or 1; the extended mode is on (nearest: -x, -x0)" },
            { EXTENDED_NAME }, 0 },
        { "-xoff", "echo EXTENDED=1 >tolvane.cfg", "-xoff", "ping 1\n", {},
            { "Error (unknown command): PING 1" }, 0 },
        { "a configuration that cannot be read", "mkdir tolvane.cfg", "", "",
            { "tolvane: cannot read tolvane.cfg (not a regular file); going on without it" },
            { BANNER }, 0 },
        { "a tablebase folder longer than the library takes", "", longTablebaseFolder.c_str(), "",
            { longFolderWarning }, { BANNER }, 0 },
        { "a log that cannot be written", "", "-lnodir/x.log", "new\n",
            { "tolvane: cannot write the log nodir/x.log: No such file or directory; going on "
              "without one" },
            { BANNER }, 0 },
        { "a book that cannot be read", "echo BOOKFILE=gone.bo2 >tolvane.cfg", "", "",
            { "tolvane: cannot read the book gone.bo2: No such file or directory; playing "
              "without a book" },
            { BANNER }, 0 },
        { "partie with a file that is not there", "", "", "partie nonexist.txt\n",
            { "tolvane: partie: nonexist.txt: not a readable game file, or its FEN is refused; "
              "the game stays as it was" },
            { BANNER }, 0 },
        { "xboard's Hash above the classic tables", "", "-x", "option Hash=5000\nping 1\n",
            { "tolvane: Hash 5000: the classic search's tables stop at 98 MB; the modern "
              "search's table takes 4096 MB" },
            { "pong 1" }, 0 },
        { "xboard's Hash above the classic tables for the modern search", "", "-x -sMODERN",
            "option Hash=200\nping 1\n", {}, { "pong 1" }, 0 },
        { "memory below the smallest table", "", "-x", "memory 3\nping 1\n",
            { "tolvane: Hash 3 is below 7 MB, the smallest table; using 7 MB" }, { "pong 1" }, 0 },
        // The classic search, so that the modern table of 64 GB is not tried for it.
        { "UCI's Hash above the largest table", "", "-sCLASSIC",
            "uci\nsetoption name Hash value 99999\nisready\n", {},
            { "info string Hash 99999 is above 65536 MB, the largest table; using 65536 MB",
                "readyok" },
            0 },
        { "UCI's Hash within the range", "", "", "uci\nsetoption name Hash value 49\nisready\n", {},
            { "readyok" }, 0 },
        { "threads with the classic search", "echo THREADS=4 >tolvane.cfg", "", "new\n",
            { "tolvane: 4 threads: the classic search thinks on one thread; the count is for the "
              "modern search" },
            { BANNER }, 0 },
        { "threads with the modern search", "printf 'THREADS = 4\\nSEARCH=MODERN\\n' >tolvane.cfg",
            "", "", {}, { BANNER }, 0 },
        { "threads in the UCI mode, which thinks with the modern search",
            "echo THREADS=2 >tolvane.cfg", "", "uci\nisready\n", {}, { "readyok" }, 0 },
        { "threads with the classic search named", "", "-c3 -sCLASSIC", "",
            { "tolvane: 3 threads: the classic search thinks on one thread; the count is for the "
              "modern search" },
            { BANNER }, 0 },
        { "threads above the most", "echo THREADS=100 >tolvane.cfg", "-sMODERN", "",
            { "tolvane: tolvane.cfg: THREADS=100 is above 64, the most; using 64" }, { BANNER },
            0 },
        { "a switch that is no thread count", "", "-c0 -sMODERN", "",
            { "tolvane: -c0 is no thread count (1 to 64); the search keeps 1" }, { BANNER }, 0 },
        { "the switch after the configuration", "echo THREADS=x >tolvane.cfg", "-c2", "new\n",
            { "tolvane: tolvane.cfg: THREADS=x is no thread count (1 to 64); the search keeps 1",
                "tolvane: 2 threads: the classic search thinks on one thread; the count is for "
                "the modern search" },
            { BANNER }, 0 },
        { "an Elo outside the range, and one that is none", "echo ELO=900 >tolvane.cfg", "-efast",
            "uci\nuci\n",
            { "tolvane: tolvane.cfg: ELO=900: Elo 900 is below the range 1350 to 2500; using 1350",
                "tolvane: -efast is no Elo (1350 to 2500, or 0 for full strength); the strength "
                "stays as it is" },
            { "option name UCI_LimitStrength type check default true",
                "option name UCI_Elo type spin default 1350 min 1350 max 2500" },
            0 },
        { "-e0 after ELO= gives full strength", "echo ELO=2000 >tolvane.cfg", "-e0", "uci\n", {},
            { "option name UCI_LimitStrength type check default false",
                "option name UCI_Elo type spin default 2000 min 1350 max 2500" },
            0 },
        { "xboard's cores", "", "-x", "cores 3\ncores 0\ncores 99\nping 1\n",
            { "tolvane: 3 threads: the classic search thinks on one thread; the count is for the "
              "modern search",
                "tolvane: cores 99 is above 64, the most; using 64" },
            { "Error (command not legal): cores 0", "pong 1" }, 0 },
        { "UCI's Threads", "", "-sMODERN",
            "uci\nsetoption name Threads value 0\nsetoption name Threads value 65\n"
            "setoption name Threads value 8\nuci\n",
            {},
            { "option name Threads type spin default 1 min 1 max 64",
                "info string bad value for option Threads 0",
                "info string Threads 65 is above 64, the most; using 64",
                "option name Threads type spin default 8 min 1 max 64" },
            0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempDir dir;
        const EngineRun run = RunEngine(dir, c.setup, c.arguments, c.input);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.err, c.err);
        for (const std::string& line : c.outHas)
            EXPECT_TRUE(HasLine(run.out, line)) << line;
        if (std::string(c.arguments).find("--") == 0) {
            EXPECT_FALSE(HasLine(run.out, BANNER)); // printed instead of the engine's start
        }
    }
}

// Every mistaken switch or configuration line gets one line on standard error: the word, what
// is used instead and the nearest switch, key or value. The replies that the engine has always
// given on standard output (temps??, fichier??) stay, with the English line beside them.
TEST(StartMessages, EveryMistakeIsOneLine)
{
    struct Case {
        const char* arguments;
        const char* config; // tolvane.cfg's text; nullptr for none
        const char* err; // the one line, after "tolvane: "
        const char* outHas; // a line standard output must hold
    };
    constexpr const char* SEARCH_DEFAULT
        = "the default search thinks (CLASSIC; MODERN in the UCI mode)";
    const std::string fastSearch = std::string("tolvane.cfg: SEARCH=FAST is no search (CLASSIC or "
                                               "MODERN); ")
        + SEARCH_DEFAULT + "; nearest: CLASSIC";
    const std::string fooSearch = std::string("-sFOO is no search (CLASSIC or MODERN); ")
        + SEARCH_DEFAULT + "; nearest: MODERN";
    const std::string commentSearch
        = std::string("tolvane.cfg: SEARCH=modern ; comment is no search (CLASSIC or MODERN); ")
        + SEARCH_DEFAULT + "; nearest: MODERN";
    const Case cases[] = {
        { "-z", nullptr,
            "-z is no switch; ignored (the switches: -h -s -n -w -c -e -d -x -b -l -t -p -f --help "
            "--version)",
            BANNER },
        { "--foo", nullptr, "--foo is no switch; ignored (nearest: --help)", BANNER },
        { "--verison", nullptr, "--verison is no switch; ignored (nearest: --version)", BANNER },
        { "-x2", nullptr, "-x2: not 0 or 1; the extended mode is on (nearest: -x, -x0)",
            EXTENDED_NAME },
        { "-h99", nullptr, "-h99 is above 23, the most; using 23", BANNER },
        { "-h5", nullptr,
            "-h5 is below 19, the smallest; the table has its default size, 2^20 entries (19 to "
            "23 are taken)",
            BANNER },
        { "-hfoo", nullptr,
            "-hfoo is not a number; the table has its default size, 2^20 entries (19 to 23 are "
            "taken)",
            BANNER },
        { "-h21x", nullptr, "-h21x is not a number; read as 21", BANNER },
        { "-sFOO", nullptr, fooSearch.c_str(), BANNER },
        { "-t0", nullptr,
            "-t0 is no number of seconds above 0; a batch search keeps 60 seconds a move",
            "temps??" },
        { "-pmissing.pos", nullptr, "-pmissing.pos: not a readable position file; ending",
            "fichier??" },
        { "", "SEARCH=FAST\n", fastSearch.c_str(), BANNER },
        { "", "search=modern ; comment\n", commentSearch.c_str(), BANNER },
        { "", "HASH=22\n",
            "tolvane.cfg: HASH=22: HASH is no key; the line is ignored (nearest: "
            "HASHTABLE)",
            BANNER },
        { "", "  THREAD = 2\r\n",
            "tolvane.cfg: THREAD = 2: THREAD is no key; the line is ignored "
            "(nearest: THREADS)",
            BANNER },
        { "", "HASHTABLE 18\n",
            "tolvane.cfg: HASHTABLE 18: no \"=\" after HASHTABLE; the line is ignored", BANNER },
        { "", "hashtable=99\n", "tolvane.cfg: HASHTABLE=99 is above 23, the most; using 23",
            BANNER },
        // A search named first stays when a later line names none.
        { "", "SEARCH=MODERN\nSEARCH=quick\n",
            "tolvane.cfg: SEARCH=quick is no search (CLASSIC or MODERN); the search stays MODERN; "
            "nearest: CLASSIC",
            BANNER },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.arguments) + (c.config != nullptr ? c.config : ""));
        const TempDir dir;
        if (c.config != nullptr)
            dir.Write("tolvane.cfg", c.config);
        const EngineRun run = RunEngine(dir, "", c.arguments, "protover 2\n");
        EXPECT_EQ(run.err, std::vector<std::string>({ std::string("tolvane: ") + c.err }));
        EXPECT_TRUE(HasLine(run.out, c.outHas)) << testing::PrintToString(run.out);
    }
    // Lines the grammar takes stay silent: blanks, comments, a key in any case with blanks
    // around the "=", a longer key that starts with a known one, a CR LF line end.
    const TempDir dir;
    dir.Write("tolvane.cfg",
        "\n   \n; a comment\n\t; another\nsearch = modern\r\nHASHTABLESIZE=21\nEXTENDED=2\n");
    const EngineRun run = RunEngine(dir, "", "-x0", "protover 2\n");
    EXPECT_EQ(run.err, std::vector<std::string>());
}

// -l names the log; without it the log is named after the program in the folder it runs in.
TEST(StartMessages, LogNamedBySwitch)
{
    const TempDir dir;
    const EngineRun run = RunEngine(dir, "", "-lgame.log", "new\nforce\ne2e4\n");
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_TRUE(dir.Exists("game.log"));
    EXPECT_NE(dir.Read("game.log").find("1.   e4"), std::string::npos) << dir.Read("game.log");
}

// A front end that starts the engine in a folder of its own: the configuration and the book
// beside the program are taken when that folder has none; the folder's configuration overrides
// the one beside the program key by key, and a book of its own that is no book is said and
// passed over.
TEST(StartMessages, ConfigurationAndBookBesideTheProgram)
{
    struct Case {
        const char* name;
        const char* more; // shell commands run in the working folder first
        bool extended;
        bool book;
        const char* err; // the start of the one line on standard error; "" for none
    };
    const Case cases[] = {
        { "beside the program", ":", true, true, "" },
        { "the working folder's configuration wins", "echo EXTENDED=0 >tolvane.cfg", false, true,
            "" },
        { "key by key", "echo HASHTABLE=19 >tolvane.cfg", true, true, "" },
        { "-b names the book", "echo > empty.bo2", true, false,
            "tolvane: empty.bo2 is no book (its size, 1 bytes, is no whole number of 100-byte "
            "records); no book move will be found in it" },
        { "a text file named as the book", "echo hello >Tolvane.bo2", true, true,
            "tolvane: Tolvane.bo2 is no book (its size, 6 bytes, is no whole number of 100-byte "
            "records); using " },
        { "a file of records that are no book's", "head -c 200 /dev/zero >Tolvane.bo2", true, true,
            "tolvane: Tolvane.bo2 is no book (its first record holds no position); using " },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempDir dir;
        const std::string setup
            = "mkdir prog work && cp '" TOLVANE_ENGINE_PATH "' prog/ && cp '" TOLVANE_DEFAULT_BOOK
              "' prog/ && echo EXTENDED=1 >prog/tolvane.cfg && cd work && ";
        const EngineRun result = RunEngine(dir, setup + c.more, c.book ? "" : "-bempty.bo2",
            "protover 2\npost\nnew\ntime 100\notim 100\ngo\n", dir.File("prog/tolvane"));
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(HasLine(result.out, EXTENDED_NAME), c.extended);
        // A book move comes without thinking lines; a search shows them.
        bool thought = false;
        for (const std::string& line : result.out)
            thought = thought || (!line.empty() && line[0] >= '2' && line[0] <= '9');
        EXPECT_EQ(!thought, c.book) << testing::PrintToString(result.out);
        if (*c.err == '\0') {
            EXPECT_EQ(result.err, std::vector<std::string>());
        } else {
            ASSERT_EQ(result.err.size(), 1U);
            EXPECT_EQ(result.err[0].rfind(c.err, 0), 0U) << result.err[0];
        }
    }
}

// The game log: beside the program when it is started by its path and may write there; the UCI
// mode, which keeps no game log, makes none.
TEST(StartMessages, TheLogIsMadeOnlyForTheXboardModes)
{
    const struct {
        const char* input;
        bool log;
    } cases[] = { { "new\nforce\ne2e4\n", true }, { "uci\nisready\n", false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const TempDir dir;
        const std::string setup
            = "mkdir prog work && cp '" TOLVANE_ENGINE_PATH "' prog/ && cd work";
        const EngineRun run = RunEngine(dir, setup, "", c.input, dir.File("prog/tolvane"));
        EXPECT_EQ(run.err, std::vector<std::string>());
        EXPECT_EQ(dir.Exists("prog/tolvane.log"), c.log);
        EXPECT_FALSE(dir.Exists("work/tolvane.log"));
        if (c.log) {
            EXPECT_NE(dir.Read("prog/tolvane.log").find("1.   e4"), std::string::npos);
        }
    }
}

} // namespace
