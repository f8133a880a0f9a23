// Whole games with tablebases, black-box through pipes: the engine, given the Debian tables by
// -d or by tolvane.cfg, plays the stronger side of king and rook or king and queen against the
// longest defence the tables know (chosen here, in this process, by probing every reply). It
// must mate within the table's distance, and never stalemate or let the game be drawn.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/fen.h"
#include "board/notation.h"
#include "egtb/gaviota.h"
#include "egtb/tablebase.h"
#include "engine/game.h"
#include "engine/gamesetup.h"
#include "tests/engine/engineprocess.h"
#include "tests/engine/testgame.h"

namespace {

constexpr int MOVE_WAIT_MS = 60000;

// The kit value of the game position in this process (bare kings: a draw).
int ProbeGame()
{
    if (TablebaseSignature(testGame.position) == 0)
        return 0;
    TablebasePieceLists(testGame.position);
    return TablebaseProbe(testGame.sideToMove, -1);
}

// The reply that puts the mate furthest off (a draw when one exists), as coordinate text.
std::string LongestDefence()
{
    std::string best;
    int bestValue = 0;
    std::vector<Move> moves;
    for (const Move* m = testGame.moveList; *m != 0; ++m)
        if (!(*m & MOVE_ILLEGAL))
            moves.push_back(*m);
    for (const Move m : moves) {
        const int result = testGame.PlayMove(m);
        EXPECT_TRUE(result == PLAY_OK || result == PLAY_INSUFFICIENT) << result;
        const int value = ProbeGame(); // for the side to move, the stronger side again
        EXPECT_NE(value, TB_UNKNOWN);
        EXPECT_EQ(testGame.TakeBack(), 0);
        if (best.empty() || value < bestValue) { // a draw (0) is best, then the longest mate
            char text[MOVE_TEXT_SIZE];
            MoveToText(m, text);
            best = text;
            bestValue = value;
        }
    }
    return best;
}

// Plays a coordinate text in this process's game; the PLAY_ code, or PLAY_NOT_FOUND.
int Play(const std::string& text)
{
    std::string word = text;
    const Move move = ParseMove(word.data(), testGame.sideToMove);
    return move == 0 ? PLAY_NOT_FOUND : testGame.PlayMove(move);
}

TEST(TablebasePlay, MatesWithinTheTablesDistanceAgainstTheLongestDefence)
{
    struct Case {
        const char* name;
        const char* fen; // White to move
        std::vector<std::string> edit; // the same position for the engine's edit mode
        int distance; // the tables' mate in moves
        bool config; // the tables named in tolvane.cfg, else by -d
    };
    const Case cases[] = {
        { "KRK", "8/8/8/8/8/2k5/1R6/K7 w - -", { "#", "Ka1", "Rb2", "c", "Kc3", "." }, 16, false },
        { "KQK", "8/8/8/5k2/8/8/1Q6/K7 w - -", { "#", "Ka1", "Qb2", "c", "Kf5", "." }, 10, true },
    };
    TablebaseStartup(GAVIOTA_DEBIAN_TABLES);
    ASSERT_TRUE(TablebasesAvailable());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(SetupFromFen(testGame, c.fen), 0);
        ASSERT_EQ(ProbeGame(), TB_UNKNOWN - c.distance);
        TempDir dir;
        std::vector<std::string> switches;
        if (c.config)
            dir.Write("tolvane.cfg", std::string("TABLEBASE=") + GAVIOTA_DEBIAN_TABLES + "\n");
        else
            switches.push_back(std::string("-d") + GAVIOTA_DEBIAN_TABLES);
        EngineProcess process(dir.Path(), switches);
        process.SendLine("new");
        process.SendLine("level 0 1 0");
        process.SendLine("time 6000");
        process.SendLine("otim 6000");
        process.SendLine("edit");
        for (const std::string& line : c.edit)
            process.SendLine(line);
        process.SendLine("go");
        size_t offset = 0;
        int moves = 0;
        int result = PLAY_OK;
        while (result == PLAY_OK && moves <= c.distance) {
            std::string line;
            ASSERT_TRUE(process.WaitForLine("move ", offset, line, MOVE_WAIT_MS))
                << process.Output();
            ++moves;
            result = Play(line.substr(5));
            ASSERT_TRUE(result == PLAY_OK || result == PLAY_MATE) << line << ": " << result;
            if (result == PLAY_OK) {
                const std::string reply = LongestDefence();
                ASSERT_EQ(Play(reply), PLAY_OK) << reply;
                process.SendLine(reply);
            }
        }
        EXPECT_EQ(result, PLAY_MATE) << "no mate in " << moves << " moves\n" << process.Output();
        EXPECT_LE(moves, c.distance);
        EXPECT_TRUE(process.WaitFor("1-0 {White mates}")) << process.Output();
        EXPECT_EQ(process.Output().find("Illegal"), std::string::npos);
        EXPECT_EQ(process.Finish(), 0);
    }
    TablebaseShutdown();
}

} // namespace
