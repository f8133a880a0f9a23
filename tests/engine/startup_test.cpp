#include "engine/settings.h"
#include "engine/startup.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/engine/engineprocess.h"

namespace {

// The banner text the engine stores scrambled; change both together. On a mismatch the test
// prints the bytes to paste into scrambledBanner.
constexpr const char* BANNER_TEXT = "Tolvane 0.01 - a chess engine speaking the xboard protocol\n";

std::string AsByteList(const std::string& bytes)
{
    std::string list;
    char hex[8];
    for (const char c : bytes) {
        std::snprintf(hex, sizeof hex, "0x%02X, ", static_cast<unsigned char>(c));
        list += hex;
    }
    return list + "0x00";
}

TEST(Banner, StoredBannerIsTheScrambledText)
{
    const std::string scrambled = ScrambleText(BANNER_TEXT);
    ASSERT_FALSE(scrambled.empty()) << "a byte scrambles to 0: change the seeds or the text";
    EXPECT_EQ(reinterpret_cast<const char*>(scrambledBanner), scrambled)
        << "scrambledBanner should be {" << AsByteList(scrambled) << "}";
    EXPECT_EQ(UnscrambleText(scrambledBanner), BANNER_TEXT);
    EXPECT_EQ(std::string(BANNER_TEXT).find('%'), std::string::npos);
}

TEST(Banner, ScramblingRoundTrips)
{
    for (const std::string text : { "", "a", "100% sure\n", "\x7f\x80\xff text" }) {
        SCOPED_TRACE(text);
        const std::string scrambled = ScrambleText(text);
        if (!text.empty() && scrambled.empty())
            continue; // this text cannot be stored; ScrambleText said so
        EXPECT_EQ(UnscrambleText(reinterpret_cast<const unsigned char*>(scrambled.c_str())), text);
    }
}

// The settings read from the configuration are not visible on the protocol, so these run
// ReadConfig in-process, in a directory of their own.
class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(getcwd(saved, sizeof saved) != nullptr);
        ASSERT_EQ(chdir(dir.Path().c_str()), 0);
        hashBits = 0;
        tablebasePath.clear();
    }
    void TearDown() override
    {
        ASSERT_EQ(chdir(saved), 0);
        hashBits = 0;
        tablebasePath.clear();
    }

    TempDir dir;
    char saved[4096] = {};
};

TEST_F(ConfigTest, Lines)
{
    struct Case {
        const char* file;
        int bits;
        const char* path;
    };
    const Case cases[] = {
        { "HASHTABLE=21\n", 21, "" },
        { ";HASHTABLE=22\n", 0, "" },
        { "  \t; HASHTABLE=22\n", 0, "" },
        { "  hashtable = 22\n", 22, "" },
        { "HASHTABLESIZE=23\r\n", 23, "" },
        { "HASHTABLE 18\n", 0, "" }, // no "=": ignored
        { "HASHTABLE=x\n", 0, "" }, // malformed number
        { "HASHTABLE=20\nHASHTABLE=16\n", 16, "" }, // later lines win
        { "TABLEBASE=  /tb/one;/tb/two \n", 0, "/tb/one;/tb/two " },
        { "tablebase\t=\t/tb\r\n", 0, "/tb" },
        { "TABLEBASE=/a\nTABLEBASE=/b", 0, "/b" },
        { "XHASHTABLE=20\nTABLES=4\n", 0, "" },
        { "HASHTABLE=19\nTABLEBASE=/tb\nHASHTABLE=99999999999\n", 2147483647, "/tb" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        dir.Write("tolvane.cfg", c.file);
        hashBits = 0;
        tablebasePath.clear();
        ReadConfig();
        EXPECT_EQ(hashBits, c.bits);
        EXPECT_EQ(tablebasePath, c.path);
    }
}

TEST_F(ConfigTest, LongLinesAreReadInPieces)
{
    // Lines are read 126 characters at a time, each piece judged as a line: the tail of a long
    // comment is a line of its own, and a long path is cut at the piece's end.
    dir.Write("tolvane.cfg", ";" + std::string(125, 'x') + "HASHTABLE=17\n");
    ReadConfig();
    EXPECT_EQ(hashBits, 17);
    const std::string path(130, 'p');
    dir.Write("tolvane.cfg", "TABLEBASE=" + path + "\n");
    ReadConfig();
    EXPECT_EQ(tablebasePath, path.substr(0, 116));
}

TEST_F(ConfigTest, MissingFileKeepsDefaults)
{
    hashBits = 5;
    ReadConfig();
    EXPECT_EQ(hashBits, 5);
}

// Is output one or more thinking lines: iteration, score, centiseconds, nodes, then the
// variation's moves, each field followed by a blank?
bool OnlyThinkingLines(const std::string& output)
{
    std::istringstream lines(output);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        long long number = 0;
        for (int i = 0; i < 4; ++i)
            if (!(fields >> number))
                return false;
        std::string move;
        while (fields >> move)
            if (move.size() < 3 || move.size() > 5)
                return false;
        if (line.empty() || line.back() != ' ')
            return false;
        ++count;
    }
    return count > 0 && output.back() == '\n';
}

// Start-up of the real binary: what reaches standard output and the exit status.
TEST(StartupProcess, SwitchesAndFiles)
{
    struct Case {
        std::vector<std::string> switches;
        std::vector<std::string> files; // name, text pairs
        std::string expected; // the whole output before the command loop ends
        int status;
        bool thinks = false; // batch mode: thinking lines only, instead of expected
    };
    const std::string banner = std::string(BANNER_LINE) + "\n";
    const Case cases[] = {
        { {}, {}, banner, 0 },
        { { "-t0" }, {}, "temps??\n" + banner, 0 },
        { { "-t-5", "-tx", "-t30" }, {}, "temps??\ntemps??\n" + banner, 0 },
        { { "word", "-z", "-", "-h10", "-dsomewhere" }, {}, banner, 0 },
        { { "-pmissing.pos" }, {}, "fichier??\n", 1 },
        { { "-fmissing.pgn" }, {}, "fichier??\n", 1 },
        // Switches act left to right: the bad -t is reported before the missing file stops.
        { { "-t0", "-pmissing.pos", "-t0" }, {}, "temps??\nfichier??\n", 1 },
        // A readable file means batch mode: no banner, one search with thinking lines, and
        // the process ends by itself.
        { { "-t1", "-pgood.pos" }, { "good.pos", "b\nre1\nn\nre8\n" }, "", 0, true },
        { { "-t1", "-fgood.txt" }, { "good.txt", "1. e2e4 e7e5\n" }, "", 0, true },
        { { "-pbad.pos" }, { "bad.pos", "b\nre1\n" }, "fichier??\n", 1 },
        { { "-fbad.txt" }, { "bad.txt", "[FEN 8/8/8/8/8/8/8/8 w - -]\n" }, "fichier??\n", 1 },
        // A refused move fails the game file; a game that ends in it does not, and its
        // finished game is not searched.
        { { "-fillegal.txt" }, { "illegal.txt", "1. e2e5\n" }, "fichier??\n", 1 },
        { { "-fmate.txt" }, { "mate.txt", "f2f3 e7e5 g2g4 d8h4\n" }, "", 0 },
    };
    for (const Case& c : cases) {
        std::string name;
        for (const std::string& word : c.switches)
            name += word + " ";
        SCOPED_TRACE(name);
        TempDir dir;
        for (size_t i = 0; i + 1 < c.files.size(); i += 2)
            dir.Write(c.files[i], c.files[i + 1]);
        EngineProcess process(dir.Path(), c.switches);
        const int status = process.Finish();
        if (c.thinks) {
            EXPECT_TRUE(OnlyThinkingLines(process.Output())) << process.Output();
        } else {
            EXPECT_EQ(process.Output(), c.expected);
        }
        EXPECT_EQ(status, c.status);
    }
}

// Under a memory limit the engine takes the largest tables that fit, says so in one line on
// standard error, and starts; standard output is as always.
TEST(StartupProcess, AMemoryLimitGivesSmallerTablesAndOneLine)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers reserve more address space than the limit allows";
#else
    struct Case {
        int kilobytes; // the limit on the address space
        const char* hashSwitch;
        const char* warning; // the line on standard error, or "" for none
    };
    const Case cases[] = {
        { 100000, "-h23", "tolvane: hash tables of 98 MB do not fit in memory; using 49 MB\n" },
        { 400000, "-h23", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kilobytes) + " KB, " + c.hashSwitch);
        TempDir dir;
        const std::string command = "cd '" + dir.Path() + "' && ulimit -v "
            + std::to_string(c.kilobytes) + " && echo quit | '" + TOLVANE_ENGINE_PATH + "' "
            + c.hashSwitch + " >out.txt 2>err.txt";
        const int status = std::system(("sh -c \"" + command + "\"").c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(dir.Read("out.txt"), std::string(BANNER_LINE) + "\n");
        EXPECT_EQ(dir.Read("err.txt"), c.warning);
    }
#endif
}

} // namespace
