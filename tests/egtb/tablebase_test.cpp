// The tablebase interface on Debian's Gaviota tables (the 3-man set): signature and piece
// lists, the kit values of the library's answers, probes against distances the tables hold,
// the folder list, and the positions the tables cannot answer for.

#include <gtest/gtest.h>

#include <gtb-probe.h>
#include <string>

#include "egtb/gaviota.h"
#include "egtb/tablebase.h"
#include "engine/game.h"
#include "engine/gamesetup.h"
#include "tests/board/hand_position.h"
#include "tests/engine/testgame.h"

namespace {

// The Debian tables in another compression scheme than the default one.
const char* const DEBIAN_TABLES_CP1 = "/usr/share/gaviotatb/gtb1";

// Sets up a FEN text in the game and probes it as the search does (no en-passant square).
int ProbeFen(const char* fen)
{
    EXPECT_EQ(SetupFromFen(testGame, fen), 0) << fen;
    TablebaseSignature(testGame.position);
    TablebasePieceLists(testGame.position);
    return TablebaseProbe(testGame.sideToMove, -1);
}

class Tablebase : public ::testing::Test {
protected:
    void SetUp() override
    {
        TablebaseStartup(GAVIOTA_DEBIAN_TABLES);
        ASSERT_TRUE(TablebasesAvailable()) << "the gaviotatb package's tables are missing";
    }
    void TearDown() override { TablebaseShutdown(); }
};

TEST(TablebaseLists, SignatureAndListsCountKindsNotSlots)
{
    struct Cell {
        int side;
        int cell;
        const char* square;
    };
    struct Case {
        const char* name;
        const char* diagram;
        int men;
        int signature[TB_SIGNATURE_SIZE];
        std::initializer_list<Cell> cells; // every other cell is -1
    };
    const Case cases[] = {
        { "king, rook and king", "4k3/8/8/8/8/8/8/R3K3", 1, { 0, 0, 0, 1, 0, 0, 0, 0, 0, 0 },
            { { WHITE, 0, "e1" }, { WHITE, 4, "a1" }, { BLACK, 0, "e8" } } },
        { "Black's pawn", "8/8/8/8/8/2k5/1p6/4K3", 1, { 0, 0, 0, 0, 0, 1, 0, 0, 0, 0 },
            { { WHITE, 0, "e1" }, { BLACK, 0, "c3" }, { BLACK, 13, "b2" } } },
        // The second queen stands in a pawn slot, as after a promotion: it counts as a queen.
        { "two queens against knight and bishop", "4k3/8/3nb3/8/8/8/8/QQ2K3", 4,
            { 0, 0, 0, 0, 2, 0, 1, 1, 0, 0 },
            { { WHITE, 0, "e1" }, { WHITE, 1, "a1" }, { WHITE, 2, "b1" }, { BLACK, 0, "e8" },
                { BLACK, 7, "e6" }, { BLACK, 10, "d6" } } },
        { "bare kings", "4k3/8/8/8/8/8/8/4K3", 0, {}, { { WHITE, 0, "e1" }, { BLACK, 0, "e8" } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Position p = BuildPosition(c.diagram);
        EXPECT_EQ(TablebaseSignature(p), c.men);
        for (int i = 0; i < TB_SIGNATURE_SIZE; ++i)
            EXPECT_EQ(tablebaseSignature[i], c.signature[i]) << "counter " << i;
        TablebasePieceLists(p);
        int expected[2][TB_LIST_SIZE];
        for (auto& list : expected)
            for (int& cell : list)
                cell = -1;
        for (const Cell& cell : c.cells)
            expected[cell.side][cell.cell] = Sq(cell.square);
        for (int side = WHITE; side <= BLACK; ++side)
            for (int i = 0; i < TB_LIST_SIZE; ++i)
                EXPECT_EQ(tablebasePieceList[side][i], expected[side][i])
                    << "side " << side << " cell " << i;
    }
}

TEST(TablebaseKitValue, LibraryAnswersBecomeKitValues)
{
    struct Case {
        const char* name;
        bool answered;
        unsigned info;
        unsigned plies;
        int side;
        int expected;
    };
    const Case cases[] = {
        { "no answer", false, tb_WMATE, 1, WHITE, TB_UNKNOWN },
        { "draw", true, tb_DRAW, 0, BLACK, 0 },
        { "mate in one", true, tb_WMATE, 1, WHITE, 32766 },
        { "Black mates in one", true, tb_BMATE, 1, BLACK, 32766 },
        { "mate in ten", true, tb_WMATE, 19, WHITE, 32757 },
        { "checkmated now", true, tb_WMATE, 0, BLACK, -32766 },
        { "mated in one", true, tb_BMATE, 2, WHITE, -32765 },
        { "mated in ten", true, tb_WMATE, 20, BLACK, -32756 },
        { "forbidden position", true, tb_FORBID, 0, WHITE, TB_UNKNOWN },
        { "unknown result", true, tb_UNKNOWN, 0, WHITE, TB_UNKNOWN },
        { "a win at distance 0 cannot be", true, tb_BMATE, 0, BLACK, TB_UNKNOWN },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GaviotaKitValue(c.answered, c.info, c.plies, c.side), c.expected);
    }
}

TEST(TablebaseKitValue, SearchScoresAreMatesFromTheRoot)
{
    struct Case {
        int value;
        int ply;
        int drawValue;
        int expected;
    };
    const Case cases[] = {
        { 32766, 5, 0, 32700 - 6 }, // mate in one, five plies below the root
        { -32766, 5, 0, 5 - 32700 }, // checkmated at ply 5
        { 32757, 1, 0, 32700 - 20 }, // mate in ten found at ply 1: the 20th ply from the root
        { -32756, 2, 0, 22 - 32700 }, // mated in ten at ply 2
        { 0, 3, -100, -100 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(TablebaseScore(c.value, c.ply, c.drawValue), c.expected)
            << c.value << " at ply " << c.ply;
}

// Distances as the tables hold them: mates in one, the longest mates of KQK, KRK and KPK (the
// last through a promotion), with either colour to move and either colour stronger.
TEST_F(Tablebase, ProbesGiveTheTablesDistances)
{
    struct Case {
        const char* name;
        const char* fen;
        int expected;
    };
    const Case cases[] = {
        { "KQK mate in one", "k7/8/1K6/8/8/8/8/6Q1 w - -", 32766 },
        { "KRK mate in one", "k7/8/1K6/8/8/8/8/7R w - -", 32766 },
        { "checkmated", "R6k/8/6K1/8/8/8/8/8 b - -", -32766 },
        { "Black's queen mates in one", "8/8/8/4q3/8/8/8/K1k5 w - -", -32765 },
        { "KQK longest mate, in 10", "8/8/8/5k2/8/8/1Q6/K7 w - -", 32757 },
        { "KQK longest, the losing side to move", "8/8/8/5k2/8/8/1Q6/K7 b - -", -32756 },
        { "KRK longest mate, in 16", "8/8/8/8/8/2k5/1R6/K7 w - -", 32751 },
        { "KRK longest, Black's rook", "k7/1r6/2K5/8/8/8/8/8 b - -", 32751 },
        { "KPK draw", "8/8/8/4k3/8/8/4P3/4K3 w - -", 0 },
        { "KPK longest win, through a promotion", "8/8/8/1k6/8/8/K5P1/8 w - -", 32739 },
        { "KPK longest win, Black's pawn", "8/k5p1/8/8/1K6/8/8/8 b - -", 32739 },
        { "stalemate", "7k/5Q2/6K1/8/8/8/8/8 b - -", 0 },
        { "four men: no such table here", "8/8/8/4k3/8/8/3PP3/4K3 w - -", TB_UNKNOWN },
        // King and rook at home: the engine may still castle, which no table knows.
        { "castling right left", "7k/8/8/8/8/8/8/R3K3 w Q -", TB_UNKNOWN },
        { "the same men, no right", "7k/8/8/8/8/8/8/R2K4 w - -", 32757 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ProbeFen(c.fen), c.expected);
    }
}

TEST(TablebaseOpen, FolderListsAndTheirFailures)
{
    const std::string debian = GAVIOTA_DEBIAN_TABLES;
    struct Case {
        std::string path;
        bool found;
    };
    const Case cases[] = {
        { "", false }, { "/nonexistent/tables", false },
        { "/tmp", false }, // a folder without tables
        { debian + " ", false }, // trailing blanks are part of the folder's name
        { debian, true }, { "/nonexistent;" + debian, true }, { debian + ",/nonexistent", true },
        { ";;," + debian + ";", true }, { DEBIAN_TABLES_CP1, true }, // another compression scheme
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("path '" + c.path + "'");
        EXPECT_EQ(TablebaseStartup(c.path.c_str()), 0);
        EXPECT_EQ(TablebasesAvailable(), c.found);
        EXPECT_EQ(ProbeFen("8/8/8/5k2/8/8/1Q6/K7 w - -"), c.found ? 32757 : TB_UNKNOWN);
        EXPECT_EQ(ProbeFen("8/8/8/4k3/8/8/4P3/4K3 w - -"), c.found ? 0 : TB_UNKNOWN);
        TablebaseShutdown();
        EXPECT_FALSE(TablebasesAvailable());
        EXPECT_EQ(ProbeFen("8/8/8/5k2/8/8/1Q6/K7 w - -"), TB_UNKNOWN) << "after the shutdown";
    }
}

// The library writes each folder into a fixed buffer on its stack: a folder longer than it takes
// is refused before the library sees the list, and one within it works (slashes pad the Debian
// folder to the length).
TEST(TablebaseOpen, FoldersLongerThanTheLibraryTakesAreRefused)
{
    const std::string debian = GAVIOTA_DEBIAN_TABLES;
    const std::string longest = debian + std::string(GAVIOTA_FOLDER_MAX - debian.size(), '/');
    const std::string tooLong = longest + "/";
    const std::string hostile = "/" + std::string(5000, 'a');
    struct Case {
        std::string path;
        bool refused;
        bool found;
    };
    const Case cases[] = {
        { longest, false, true },
        { tooLong, true, false },
        { hostile, true, false },
        { debian + ";" + hostile, true, false }, // every folder of the list is checked
        { hostile.substr(0, 1000) + "," + hostile.substr(0, 1000) + ";" + debian, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("path of " + std::to_string(c.path.size()) + " characters");
        const std::string fault = TablebasePathFault(c.path.c_str());
        EXPECT_EQ(!fault.empty(), c.refused) << fault;
        if (c.refused) {
            EXPECT_NE(
                fault.find("more than the 1024 the tablebase library takes"), std::string::npos)
                << fault;
        }
        EXPECT_EQ(GaviotaOpen(c.path.c_str(), TB_CACHE_BYTES), c.found);
        EXPECT_EQ(ProbeFen("8/8/8/5k2/8/8/1Q6/K7 w - -"), c.found ? 32757 : TB_UNKNOWN);
        GaviotaClose();
    }
}

// The library says yes to a cache it could not allocate and then answers nothing; the kit
// notices and stays closed.
TEST(TablebaseOpen, ACacheThatCannotBeHadLeavesTheKitClosed)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' allocators end the process on a request beyond memory";
#else
    EXPECT_FALSE(GaviotaOpen(GAVIOTA_DEBIAN_TABLES, size_t { 1 } << 62));
    EXPECT_FALSE(TablebasesAvailable());
    EXPECT_EQ(ProbeFen("8/8/8/5k2/8/8/1Q6/K7 w - -"), TB_UNKNOWN);
    EXPECT_TRUE(GaviotaOpen(GAVIOTA_DEBIAN_TABLES, TB_CACHE_BYTES)) << "open again";
    EXPECT_EQ(ProbeFen("8/8/8/5k2/8/8/1Q6/K7 w - -"), 32757);
    GaviotaClose();
#endif
}

TEST(TablebaseEnPassant, OnlyADoubleStepBesideAnEnemyPawnOpensACapture)
{
    struct Case {
        const char* name;
        const char* diagram;
        const char* move; // the last move, played already
        const char* expected; // the capture's target, or nullptr
    };
    const Case cases[] = {
        { "beside, left", "4k3/8/8/8/3pP3/8/8/4K3", "e2e4", "e3" },
        { "beside, right", "4k3/8/8/8/4Pp2/8/8/4K3", "e2e4", "e3" },
        { "Black's double step", "4k3/8/8/3pP3/8/8/8/4K3", "d7d5", "d6" },
        { "no pawn beside", "4k3/8/8/8/4P3/8/8/4K3", "e2e4", nullptr },
        { "own pawn beside", "4k3/8/8/8/3PP3/8/8/4K3", "e2e4", nullptr },
        { "a piece beside", "4k3/8/8/8/3nP3/8/8/4K3", "e2e4", nullptr },
        { "single step", "4k3/8/8/8/3pP3/8/8/4K3", "e3e4", nullptr },
        { "a-file pawn, enemy pawn at the end of the rank below", "4k3/8/8/8/P7/7p/8/4K3", "a2a4",
            nullptr },
        { "h-file pawn, enemy pawn at the start of the rank above", "4k3/8/8/p7/7P/8/8/4K3", "h2h4",
            nullptr },
        { "a rook's two-rank move beside a pawn", "4k3/8/8/8/3pR3/8/8/4K3", "e2e4", nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Position p = BuildPosition(c.diagram);
        p.lastMove = static_cast<int32_t>((static_cast<uint32_t>(EMPTY) << 16) | Mv(c.move));
        EXPECT_EQ(TablebaseEnPassantTarget(p), c.expected ? Sq(c.expected) : -1);
    }
    Position p = BuildPosition("4k3/8/8/8/3pP3/8/8/4K3");
    p.lastMove = static_cast<int32_t>(static_cast<uint32_t>(EMPTY) << 16); // the null move
    EXPECT_EQ(TablebaseEnPassantTarget(p), -1);
}

} // namespace
