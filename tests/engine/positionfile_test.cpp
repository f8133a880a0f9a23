/*
 * Sends POSITION, PARTIE and EDIT commands to the engine and compares its whole printed answer
 * with the expected lines. Rows of SetupCase go through RunCases, which writes the row's files to
 * a folder, sends its commands and checks the transcript. Two further tests call the loaders
 * directly on testGame, because they check return codes and fields of the game. That a refusal
 * left the game alone is shown by what comes after it: the old board is printed, or a move or undo
 * of the old game still works.
 */
#include "engine/positionfile.h"

#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "board/notation.h"
#include "engine/game.h"
#include "engine/gamefault.h"
#include "eval/prepare.h"
#include "tests/engine/engineprocess.h"
#include "tests/engine/testgame.h"

namespace {

using Lines = std::vector<std::string>;

struct SetupCase {
    const char* name;
    // File name and content. The commands in sent use the same name without a folder; the EDIT
    // cases leave this empty.
    std::vector<std::pair<std::string, std::string>> files;
    Lines sent;
    Lines expected; // every line after the banner
};

void RunCases(const SetupCase* begin, const SetupCase* end)
{
    for (const SetupCase* c = begin; c != end; ++c) {
        SCOPED_TRACE(c->name);
        // A new folder for each row, so that a file written for one row cannot answer a name used
        // in another.
        TempDir dir;
        for (const auto& [name, text] : c->files)
            dir.Write(name, text);
        // Both sides' moves come from the test: in force mode no search answers them.
        Lines sent = { "force" };
        sent.insert(sent.end(), c->sent.begin(), c->sent.end());
        // The comparison is exact, so an accepted move is proved by silence: one unexpected
        // "Illegal move" line makes the row fail.
        EXPECT_EQ(Transcript(dir.Path(), sent), c->expected);
    }
}

// Boards are printed from rank 8 down to rank 1, with Black in capitals and White in small
// letters. The pieces are T rook, C knight, F bishop, D queen, R king and P pawn. After e2e4 the
// fifth string, rank 4, reads "....p...", its fifth character being the e file.
const Lines START = { "TCFDRFCT", "PPPPPPPP", "........", "........", "........", "........",
    "pppppppp", "tcfdrfct" };
const Lines AFTER_E4 = { "TCFDRFCT", "PPPPPPPP", "........", "........", "....p...", "........",
    "pppp.ppp", "tcfdrfct" };
const Lines AFTER_E4_E5 = { "TCFDRFCT", "PPPP.PPP", "........", "....P...", "....p...", "........",
    "pppp.ppp", "tcfdrfct" };
const Lines KINGS_AND_PAWN = { "....R...", "........", "........", "........", "........",
    "........", "....p...", "....r..." };

// Takes the board by value, so the shared constants stay as they are. It also joins two boards
// when a case prints twice.
Lines With(Lines board, const Lines& more)
{
    board.insert(board.end(), more.begin(), more.end());
    return board;
}

// In a piece list a "b" line makes the following pieces White's and an "n" line makes them
// Black's. The side to move is the opposite of the last colour line, which each of the first two
// cases proves by one refused move and one accepted move.
TEST(PositionFile, PieceLists)
{
    // Each refused file breaks one rule: a king before any colour line, no black king, nine white
    // pawns, a pawn on rank 1, a square off the board, two pieces on e1, a piece without a square.
    // The single print at the end must still show the starting position. In the last case the
    // second space after "position" belongs to the name, so that file is not found.
    const SetupCase cases[] = {
        { "kings and a pawn, White to move after the n line",
            { { "a.pos", "b\nre1\npe2\nn\nre8\n" } }, { "position a.pos", "print", "e8d8", "e2e4" },
            With(KINGS_AND_PAWN, { "Illegal move: E8D8" }) },
        { "Black to move when the last colour line is b; case and stray lines do not matter",
            { { "a.pos", "N\nRE8\n; a comment\n\nxyz\nB\nRE1\nPE2\n" } },
            { "position a.pos", "print", "e2e4", "e8d8" },
            With(KINGS_AND_PAWN, { "Illegal move: E2E4" }) },
        { "refused files",
            { { "kings.pos", "re8\nb\nre1\n" }, { "noblack.pos", "b\nre1\n" },
                { "nine.pos", "b\nre1\npa2\npb2\npc2\npd2\npe2\npf2\npg2\npa3\npb3\nn\nre8\n" },
                { "rank1.pos", "b\nre1\npa1\nn\nre8\n" }, { "square.pos", "b\nre1\nri3\nn\nre8\n" },
                { "twice.pos", "b\nre1\nte1\nn\nre8\n" }, { "short.pos", "b\nre1\nd\nn\nre8\n" } },
            { "position kings.pos", "position noblack.pos", "position nine.pos",
                "position rank1.pos", "position square.pos", "position twice.pos",
                "position short.pos", "print" },
            With({ "Erreur", "Erreur", "Erreur", "Erreur", "Erreur", "Erreur", "Erreur" }, START) },
        { "the name is the rest of the line, as typed",
            { { "My File.pos", "b\nre1\npe2\nn\nre8\n" } },
            { "position My File.pos", "print", "position my file.pos", "position  My File.pos" },
            With(KINGS_AND_PAWN, { "Quel Fichier?!", "Quel Fichier?!" }) },
    };
    RunCases(std::begin(cases), std::end(cases));
}

TEST(PositionFile, GameFiles)
{
    // Some boards depend on whose turn it is. In "1.e2e4 e7e5" the first word is skipped whole, so
    // e7e5 is tried for White, is illegal and ends the file before d2d4; the board stays at the
    // start. After a skipped 0-0 it is likewise still White's turn, so e8g8 fails and nothing
    // moves, while O-O castles and lets Black answer e8c8. In word.txt "xyz" drops only d2d4, and
    // the next line still plays e7e5.
    const SetupCase cases[] = {
        { "moves with numbers, then a FEN tag replaces the position",
            { { "a.txt", "1. e2e4 e7e5 2. g1f3\n" },
                { "b.txt", "1. e2e4 e7e5 2. g1f3\n  [FEN 4k3/8/8/8/8/8/4P3/4K3 b - -]\n" } },
            { "partie a.txt", "print", "partie b.txt", "print", "e2e4", "e8d8" },
            { "TCFDRFCT", "PPPP.PPP", "........", "....P...", "....p...", ".....c..", "pppp.ppp",
                "tcfdrf.t", "....R...", "........", "........", "........", "........", "........",
                "....p...", "....r...", "Illegal move: E2E4" } },
        { "a move glued to its number is skipped with it", { { "a.txt", "1.e2e4 e7e5\nd2d4\n" } },
            { "partie a.txt", "print" }, START },
        { "0-0 is skipped like a number, O-O is castling",
            { { "zero.txt", "[FEN: r3k2r/8/8/8/8/8/8/R3K2R w KQkq -]\n0-0 e8g8\n" },
                { "letter.txt", "[FEN: r3k2r/8/8/8/8/8/8/R3K2R w KQkq -]\nO-O e8c8\n" } },
            { "partie zero.txt", "print", "partie letter.txt", "print" },
            { "T...R..T", "........", "........", "........", "........", "........", "........",
                "t...r..t", "..RT...T", "........", "........", "........", "........", "........",
                "........", "t....tr." } },
        { "an illegal move ends the file, a word that is no move ends the line",
            { { "illegal.txt", "e2e4 e7e5\ne2e5\nd2d4\n" }, { "word.txt", "e2e4 xyz d2d4\ne7e5\n" },
                { "dot.txt", "e2e4 . e7e5\n" } },
            { "partie illegal.txt", "print", "partie word.txt", "print", "partie dot.txt",
                "print" },
            With(With(AFTER_E4_E5, AFTER_E4_E5), AFTER_E4) },
        { "other lines are ignored",
            { { "a.txt", "[Event \"x\"]\n{comment}\n\t e2e4\n*\n  e7e5 1-0\n" } },
            { "partie a.txt", "print" }, AFTER_E4_E5 },
        { "a refused FEN tag or a missing file leaves the game as it was",
            { { "bad.txt", "d2d4\n[FEN 8/8/8/8/8/8/8/8 w - -]\nd7d5\n" },
                { "check.txt", "[FEN 4k3/8/8/8/8/8/4R3/4K3 w - -]\n" } },
            { "e2e4", "partie bad.txt", "partie check.txt", "partie missing.txt", "partie BAD.TXT",
                "print", "undo", "undo" },
            With(AFTER_E4, { "Error (command not legal now): undo" }) },
    };
    // The last case prints no line for its four refused files. Its first undo takes back e2e4 and
    // the second finds nothing left, so the record still held exactly the one move played before
    // them.
    RunCases(std::begin(cases), std::end(cases));
}

// The game's phase is part of the game a refused file must put back: once a search has taken it
// past the opening, the set-up the replay starts from must not bring the opening phase back.
TEST(PositionFile, RefusedGameFileKeepsThePhase)
{
    TempDir dir;
    // The file plays a legal move before its broken tag, so the loader has already changed the
    // game by the time it must refuse.
    dir.Write("bad.txt", "e2e4\n[FEN 8/8/8 w\n");
    testGame.NewGame();
    testGame.SetupStart();
    char move[] = "D2D4";
    ASSERT_EQ(testGame.PlayMove(ParseMove(move, WHITE)), PLAY_OK);
    // Set by hand, since no search runs here. A single move from the start would not otherwise
    // give a phase that differs from the opening.
    testGame.position.phase = PHASE_ENDGAME;
    ASSERT_EQ(LoadGameFile(testGame, dir.File("bad.txt").c_str()), -10);
    EXPECT_EQ(testGame.position.phase, PHASE_ENDGAME);
    // gamePly is the index of the last move and is -1 before the first, so 0 means that D2D4 alone
    // is on record.
    EXPECT_EQ(testGame.gamePly, 0);
    EXPECT_EQ(FirstGameFault(testGame), nullptr);
}

// Only regular files are read: a pipe without a writer, a device that never ends and a folder
// are answered as files that cannot be opened, at once, and the game stays as it was.
TEST(PositionFile, OnlyRegularFilesAreRead)
{
    TempDir dir;
    const std::string fifo = dir.File("pipe");
    // A plain blocking open of this pipe for reading would wait for a writer that never comes, so
    // a loader that tried it would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    testGame.NewGame();
    testGame.SetupStart();
    const int ply = testGame.gamePly;
    for (const std::string& name : { fifo, std::string("/dev/zero"), dir.Path() }) {
        SCOPED_TRACE(name);
        EXPECT_EQ(LoadPositionFile(testGame, name.c_str()), -1);
        EXPECT_EQ(LoadGameFile(testGame, name.c_str()), -10);
        EXPECT_EQ(testGame.gamePly, ply);
        EXPECT_EQ(FirstGameFault(testGame), nullptr);
    }
}

TEST(PositionFile, EditMode)
{
    // EDIT places White's pieces until "c" switches the colour, and "." ends it. In the third case
    // the second white king on e4, the pawn on a8, the unknown piece, the square off the board and
    // the incomplete lines are all dropped, while Qd7 replaces Black's pawn. In the castling case
    // White has lost the a1 rook but may still castle on the king's side. In the last case e7e5 is
    // accepted after the failed edit, so the turn was kept as well as the board.
    const SetupCase cases[] = {
        { "clear, place, switch colour; the side to move stays", {},
            { "edit", "#", "Pe2", "Ke1", "c", "Ke8", ".", "print", "e2e4" }, KINGS_AND_PAWN },
        { "Black stays to move", {},
            { "e2e4", "edit", "#", "Pe2", "Ke1", "C", "Ke8", ".", "e2e3", "e8d8" },
            { "Illegal move: E2E3" } },
        { "x empties a square, a piece replaces what stood there, bad lines change nothing", {},
            { "edit", "xe2", "Qd7", "Ke4", "Pa8", "Zb3", "Pi3", "P", "Ne", ".", "print" },
            { "TCFDRFCT", "PPPdPPPP", "........", "........", "........", "........", "pppp.ppp",
                "tcfdrfct" } },
        { "castling follows where king and rooks stand", {},
            { "edit", "xf1", "xg1", "xb8", "xc8", "xd8", "xa1", ".", "e1g1", "e8c8", "print" },
            { "..RT.FCT", "PPPPPPPP", "........", "........", "........", "........", "pppppppp",
                ".cfd.tr." } },
        { "without both kings the position before EDIT stands", {},
            { "e2e4", "edit", "#", "Pe2", "Ke1", ".", "print", "e7e5" }, AFTER_E4 },
    };
    RunCases(std::begin(cases), std::end(cases));
}

} // namespace
