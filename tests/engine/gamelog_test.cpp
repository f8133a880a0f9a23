/*
 * Checks the text of the game log from two sides. One test feeds a command script through
 * Transcript and compares the whole log file; the other calls the logging functions directly on
 * the global testGame. That second test depends on loggedPv, the variation written last, which
 * PvLogText compares with and then replaces, so the order of its calls matters.
 */
#include "engine/gamelog.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "board/notation.h"
#include "engine/game.h"
#include "search/request.h"
#include "tests/engine/engineprocess.h"
#include "tests/engine/testgame.h"

namespace {

TEST(GameLog, EveryMoveLandsInTheLog)
{
    TempDir dir;
    // Leaves White to move at move 2, hence the later "2.   Nf3".
    dir.Write("game.txt", "1. e2e4 e7e5\n");
    dir.Write("black.txt", "[FEN 4k3/8/8/8/8/8/4P3/4K3 b - -]\n");
    Transcript(dir.Path(),
        { "force", "e2e4", "e7e5", "new", "force", "e2e5", "g1f3", "b8c6", "undo", "g8f6", "e2e4",
            "d7d5", "e4d5", "c8d7", "f1b5", "d7b5", "e1g1", "new", "partie game.txt", "force",
            "g1f3", "partie black.txt", "e8d8", "xyz", "quit" });
    // Number, side marker, SAN with its blank, then the braces; a refused move keeps its line.
    EXPECT_EQ(dir.Read("tolvane.log"),
        "1.   e4 {}\n"
        "1... e5 {}\n"
        "----\n"
        "1.   {}\n"
        "1.   Nf3 {}\n"
        "1... Nc6 {}\n"
        "1... Nf6 {}\n"
        "2.   e4 {}\n"
        "2... d5 {}\n"
        "3.   exd5 {}\n"
        "3... Bd7 {}\n"
        "4.   Bb5 {}\n"
        "4... Bxb5 {}\n"
        "5.   O-O {}\n"
        "----\n"
        "2.   Nf3 {}\n"
        "1... Kd8 {}\n");
}

TEST(GameLog, EngineMovesCarryTheVariationOnlyWhenItChanged)
{
    TempDir dir;
    // A search's result, written here as a search would hand it over.
    SearchResult found;
    std::memset(loggedPv, 0, sizeof loggedPv);
    EXPECT_EQ(PvLogText(SCORE_NONE, found.pv), "")
        << "an empty variation equals the empty logged one";

    ASSERT_TRUE(OpenGameLog(dir.File("t").c_str()));
    SelectEnglishLetters();
    testGame.NewGame();
    testGame.SetupStart();
    // Logged before it is played, since number, side and SAN come from the position before the
    // move.
    LogMove(testGame, MakeMove(E2, E4));
    ASSERT_EQ(testGame.PlayMove(MakeMove(E2, E4)), PLAY_OK);
    const Move line[] = { MakeMove(E7, E5), MakeMove(G1, F3), MakeMove(B8, C6) };
    std::memcpy(found.pv, line, sizeof line);
    found.move = MakeMove(E7, E5);
    // Written as +0.12: 48 / 400.
    found.lastScore = 48;
    LogEngineMove(testGame, found);
    ASSERT_EQ(testGame.PlayMove(MakeMove(E7, E5)), PLAY_OK);
    found.move = MakeMove(G1, F3);
    LogEngineMove(testGame, found); // the same variation: empty braces
    CloseGameLog();
    EXPECT_EQ(dir.Read("t.log"), "1.   e4 {}\n1... e5 {+0.12 e7e5 g1f3 b8c6 }\n2.   Nf3 {}\n");
    EXPECT_EQ(std::memcmp(loggedPv, found.pv, sizeof loggedPv), 0);

    // A full variation of 39 moves is written whole; a change in its last word is seen.
    for (int i = 0; i < VARIATION_WORDS - 1; ++i)
        found.pv[i] = MakeMove(G1, F3);
    // Each move takes four characters and a blank; the last word of pv stays zero.
    EXPECT_EQ(PvLogText(48, found.pv).size(), std::string("+0.12 ").size() + 39 * 5);
    found.pv[VARIATION_WORDS - 2] = MakeMove(F3, G1);
    // This call also records the variation, so the identical call below returns an empty text.
    EXPECT_NE(PvLogText(48, found.pv), "");
    EXPECT_EQ(PvLogText(48, found.pv), "");

    // loggedPv and testGame are globals that outlive this test, so both are put back.
    std::memset(loggedPv, 0, sizeof loggedPv);
    testGame.NewGame();
    testGame.SetupStart();
}

} // namespace
