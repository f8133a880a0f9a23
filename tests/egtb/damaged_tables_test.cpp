// Damaged table folders, built at test time from Debian's tables: a table that is empty, a
// folder, cut short, has a broken header, or holds another ending's contents is left out with
// one warning naming it, its ending answers unknown, and every other ending still answers.
// The engine itself, given such a folder, searches the ending instead of crashing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "egtb/gaviota.h"
#include "egtb/tablebase.h"
#include "egtb/tablefile.h"
#include "engine/game.h"
#include "engine/gamesetup.h"
#include "tests/engine/engineprocess.h"
#include "tests/engine/testgame.h"

namespace {

// BuildFolder copies a table for each of these, but PROBES has no position for "knk", so that
// table is only loaded, not asked.
const char* const ENDINGS[] = { "kbk", "knk", "kpk", "kqk", "krk" };

// A FEN of each ending and its value with sound tables.
struct Probe {
    const char* ending;
    const char* fen;
    int value;
};
// A win counts down from 32767 by the moves to mate: 32757 is mate in 10 and 32751 mate in 16. A
// draw is 0, so it stays distinct from TB_UNKNOWN.
const Probe PROBES[] = {
    { "kpk", "8/8/8/4k3/8/8/4P3/4K3 w - -", 0 },
    { "kqk", "8/8/8/5k2/8/8/1Q6/K7 w - -", 32757 },
    { "krk", "8/8/8/8/8/2k5/1R6/K7 w - -", 32751 },
    { "kbk", "4k3/8/8/8/8/8/8/2B1K3 w - -", 0 },
};

int ProbeFen(const char* fen)
{
    // EXPECT, because gtest's ASSERT macros need a function returning void. After a failed setup
    // the probe still runs, and the FEN in the message tells which one it was.
    EXPECT_EQ(SetupFromFen(testGame, fen), 0) << fen;
    // The probe is handed only the side to move and the en-passant square (-1 for none), so the
    // signature and piece lists must be filled from the position first.
    TablebaseSignature(testGame.position);
    TablebasePieceLists(testGame.position);
    return TablebaseProbe(testGame.sideToMove, -1);
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // The stream-buffer iterators copy raw bytes without skipping whitespace; {} is the
    // end-of-stream iterator. A file that cannot be opened gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    // The temporary stream is flushed and closed at the end of this statement, so a ReadFile
    // straight afterwards sees all the bytes.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string Table(const std::string& ending)
{
    return ending + ".gtb.cp4";
}

// Copies Debian's tables into folder, then damages them as named.
void BuildFolder(const std::string& folder, const std::string& damage)
{
    // Every ending is copied whole first, so the damage below works on copies only. A name
    // matching no branch, such as "none", leaves the folder sound.
    for (const char* ending : ENDINGS)
        WriteFile(folder + "/" + Table(ending),
            ReadFile(std::string(GAVIOTA_DEBIAN_TABLES) + "/" + Table(ending)));
    const std::string kpk = folder + "/" + Table("kpk");
    std::string bytes = ReadFile(kpk);
    if (damage == "empty") {
        WriteFile(kpk, "");
    } else if (damage == "folder") {
        // mkdir fails while a file of that name exists, so the copy has to go first.
        std::remove(kpk.c_str());
        mkdir(kpk.c_str(), 0700);
    } else if (damage == "cut short") {
        WriteFile(kpk, bytes.substr(0, bytes.size() / 2));
    } else if (damage == "shorter than a header") {
        WriteFile(kpk, bytes.substr(0, 20));
    } else if (damage == "damaged header") {
        // Overwrites the 16 bytes 32 to 47 and keeps the file's length, so its size cannot give
        // the damage away.
        for (size_t i = 32; i < 48; ++i)
            bytes[i] = '\xff';
        WriteFile(kpk, bytes);
    } else if (damage == "swapped") {
        // Held in memory because the next write replaces this file. Both files stay undamaged
        // tables; only their names are wrong.
        const std::string kqk = ReadFile(folder + "/" + Table("kqk"));
        WriteFile(folder + "/" + Table("kqk"), ReadFile(folder + "/" + Table("krk")));
        WriteFile(folder + "/" + Table("krk"), kqk);
    }
}

TEST(DamagedTables, AreLeftOutWithAWarningAndTheRestStillAnswer)
{
    struct Case {
        const char* damage;
        // The ending must be exactly three letters: the loop below splits each item there.
        std::vector<std::string> leftOut; // "ending: why"
    };
    const Case cases[] = {
        { "none", {} },
        { "empty", { "kpk: empty" } },
        { "folder", { "kpk: not a file" } },
        { "cut short", { "kpk: cut short" } },
        { "shorter than a header", { "kpk: too short for a table" } },
        { "damaged header", { "kpk: damaged header" } },
        { "swapped", { "kqk: wrong values", "krk: wrong values" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        TempDir folder;
        BuildFolder(folder.Path(), c.damage);
        std::string warnings;
        // Capturing has to start before the startup, which is when the warnings are written.
        testing::internal::CaptureStderr();
        TablebaseStartup(folder.Path().c_str());
        warnings = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(TablebasesAvailable());
        std::string expected;
        std::vector<std::string> leftOutEndings;
        for (const std::string& item : c.leftOut) {
            const std::string ending = item.substr(0, 3);
            leftOutEndings.push_back(ending);
            // "kpk: empty" becomes "warning: tablebase ", the path of kpk.gtb.cp4, then ": empty;
            // its ending is left out".
            expected += "warning: tablebase " + folder.File(Table(ending)) + item.substr(3)
                + "; its ending is left out\n";
        }
        // Whole-text equality also rejects extra or repeated warnings, demands kqk before krk in
        // the swapped case, and demands silence for "none".
        EXPECT_EQ(warnings, expected);
        for (const Probe& p : PROBES) {
            const bool out = std::find(leftOutEndings.begin(), leftOutEndings.end(), p.ending)
                != leftOutEndings.end();
            // In the swapped case the queen and rook positions must be unknown, while kpk and kbk
            // still give 0.
            EXPECT_EQ(ProbeFen(p.fen), out ? TB_UNKNOWN : p.value) << p.ending;
        }
        TablebaseShutdown();
    }
}

TEST(DamagedTables, NothingSoundLeftClosesTheKit)
{
    TempDir folder;
    // The folder's only table is an empty one, so no ending remains to be opened.
    WriteFile(folder.File(Table("kqk")), "");
    testing::internal::CaptureStderr();
    TablebaseStartup(folder.Path().c_str());
    const std::string warnings = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(TablebasesAvailable());
    EXPECT_NE(warnings.find(Table("kqk") + ": empty"), std::string::npos) << warnings;
    TablebaseShutdown();
}

TEST(DamagedTables, TheEngineSearchesTheEndingInsteadOfCrashing)
{
    struct Case {
        const char* damage;
        std::vector<std::string> switches;
        std::vector<std::string> lines;
    };
    const std::vector<std::string> extended
        = { "setboard 8/8/8/4k3/8/8/4P3/4K3 w - - 0 1", "st 1", "go" };
    // The same position as the setboard line, for an engine run without -x: "#" clears the board,
    // "c" switches to Black's men and "." leaves edit mode.
    const std::vector<std::string> plain
        = { "edit", "#", "Ke1", "Pe2", "c", "Ke5", ".", "st 1", "go" };
    // Each position belongs to a damaged ending; the swapped case needs the queen position because
    // its kpk table is sound.
    const Case cases[] = {
        { "empty", { "-x" }, extended },
        { "folder", { "-x" }, extended },
        { "damaged header", {}, plain },
        { "swapped", { "-x" }, { "setboard 8/8/8/5k2/8/8/1Q6/K7 w - - 0 1", "st 1", "go" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        TempDir directory;
        const std::string tables = directory.File("t");
        mkdir(tables.c_str(), 0700);
        BuildFolder(tables, c.damage);
        std::vector<std::string> switches = c.switches;
        // The folder is joined to -d without a space, as one argument.
        switches.push_back("-d" + tables);
        EngineProcess process(directory.Path(), switches);
        for (const std::string& line : c.lines)
            process.SendLine(line);
        // Any move will do, since the point is that the engine still answers; the exit status
        // below shows that it also ended normally.
        EXPECT_TRUE(process.WaitFor("move ")) << process.Output();
        process.SendLine("quit");
        EXPECT_EQ(process.Finish(), 0) << process.Output();
    }
}

TEST(TableFileNames, GiveTheEndingWhicheverSideHoldsTheMen)
{
    const int kqkr = TableFileEnding("kqkr.gtb.cp4", ".gtb.cp4");
    struct Case {
        const char* name;
        const char* extension;
        bool sameAsKqkr;
        bool table;
    };
    const Case cases[] = {
        { "krkq.gtb.cp4", ".gtb.cp4", true, true },
        { "kqkr.gtb", ".gtb", true, true },
        { "kqkp.gtb.cp4", ".gtb.cp4", false, true },
        { "kqkr.gtb.cp1", ".gtb.cp4", false, false }, // another compression
        { "kqxkr.gtb.cp4", ".gtb.cp4", false, false },
        { "qkr.gtb.cp4", ".gtb.cp4", false, false },
        { "kqr.gtb.cp4", ".gtb.cp4", false, false }, // one king
        { "kqqqqqk.gtb.cp4", ".gtb.cp4", false, false }, // more than a side's digit holds
        { ".gtb.cp4", ".gtb.cp4", false, false },
    };
    // A negative result means no table. Without this check, a rejected kqkr could compare equal to
    // the rejected names below.
    ASSERT_GE(kqkr, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int ending = TableFileEnding(c.name, c.extension);
        EXPECT_EQ(ending >= 0, c.table);
        // Being a table is not enough: kqkp is accepted but must differ from kqkr, while krkq must
        // give the same number.
        EXPECT_EQ(ending == kqkr, c.sameAsKqkr);
    }
}

} // namespace
