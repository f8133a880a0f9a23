/*
 * Checks the chess engine's text protocol from two sides. The first six tests run the engine as a
 * separate process in a temporary directory, send it command lines, and compare its replies, its
 * exit status and at times the log it leaves behind. The last three call the reporting and parsing
 * functions directly inside the test program, and those that change the shared testGame put its
 * fields back afterwards. Replies are compared as whole lists, so a command that should be silent
 * is tested by the absence of a line. A session that must show it is still alive usually ends with
 * "protover 2", whose feature line is the visible answer.
 */
#include "frontend/xboard.h"

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/game.h"
#include "engine/gamebook.h"
#include "engine/input.h"
#include "engine/output.h"
#include "tests/engine/engineprocess.h"
#include "tests/engine/testgame.h"

namespace {

using Lines = std::vector<std::string>;

// The board as "print" shows it: the eighth rank comes first, Black is in upper case, White in
// lower case and a dot is an empty square. The e file holds r for the king and the d file d for
// the queen.
const Lines START_BOARD = { "TCFDRFCT", "PPPPPPPP", "........", "........", "........", "........",
    "pppppppp", "tcfdrfct" };

// Takes its first list by value, so the caller's list is left alone. This lets shared pieces such
// as START_BOARD be joined into a longer expected list.
Lines Concat(Lines a, const Lines& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// White shuffles its king between a1 and b1 while Black's king walks 50 new squares: no
// position comes back, no pawn moves, nothing is taken.
Lines FiftyMoveGame()
{
    // The route has to stay legal as well as new. It goes from b6 to c5 because the white pawn on
    // a4 covers b5, and from b4 to a3 so that it never takes that pawn, which would restart the
    // count.
    const char* blackWalk[] = { "g8", "f8", "e8", "d8", "c8", "b8", "a8", "a7", "b7", "c7", "d7",
        "e7", "f7", "g7", "h7", "h6", "g6", "f6", "e6", "d6", "c6", "b6", "c5", "d5", "e5", "f5",
        "g5", "h5", "h4", "g4", "f4", "e4", "d4", "c4", "b4", "a3", "b3", "c3", "d3", "e3", "f3",
        "g3", "h3", "h2", "g2", "f2", "e2", "d2", "d1", "e1" };
    Lines moves = { "force", "position fifty.pos" };
    std::string black = "h8";
    // Each pass adds one move for each side, so the loop gives 100 half-moves. The last white move
    // is b1a1, which is why the caller can add a1b1 as half-move 101; a single draw line is
    // expected for the whole game.
    for (int i = 0; i < 50; ++i) {
        moves.push_back(i % 2 == 0 ? "a1b1" : "b1a1");
        // Joins the old and the new square into one move: "h8" and "g8" give "h8g8", and the next
        // pass starts from g8 and gives "g8f8".
        moves.push_back(black + blackWalk[i]);
        black = blackWalk[i];
    }
    return moves;
}

// One complete session with the engine. The expected list must match in full and in order, so an
// extra line fails the case just as a missing one does.
struct TranscriptCase {
    const char* name;
    Lines sent;
    Lines expected; // every line after the banner
};

// Files some transcripts load.
void WriteFiles(const TempDir& dir)
{
    // In these files "b" opens White's pieces and "n" Black's, and each further line is a piece
    // letter followed by its square. Here both sides have a king and a pawn; the pawns on a4 and
    // a5 block each other.
    dir.Write("fifty.pos", "b\nra1\npa4\nn\nrh8\npa5\n");
    // After g5g6 the queen and the king on f7 cover g8, g7 and h7, so Black is not in check and
    // has no move.
    dir.Write("stalemate.pos", "b\nrf7\ndg5\nn\nrh8\n");
    dir.Write("bare.pos", "b\nre1\ncf3\nn\nre8\npe5\n");
    dir.Write("promote.pos", "b\nre1\npe7\nn\nra8\n");
    // The capital letter matters: "mixed.pos" must not be found while "Mixed.pos" is, so the test
    // relies on a file system that tells case apart.
    dir.Write("Mixed.pos", "b\nre1\npe2\nn\nre8\n");
    // A piece stands before any side line. The transcripts expect "Erreur" for it and the current
    // game left untouched.
    dir.Write("kings.pos", "re8\nb\nre1\n");
}

TEST(Protocol, Transcripts)
{
    // Some rows hide a rule. The two strings with a NUL are built with an explicit length, 15 and
    // 5, since a plain literal would stop at the NUL. A "remove" after one half-move reports an
    // error but still takes that move back, so the next "print" shows the start board. In the
    // repetition row the eighth half-move brings the start position for the third time, and
    // half-moves 9 to 11 each reach a third occurrence too, which makes four lines.
    const TranscriptCase cases[] = {
        { "feature line", { "protover 2" }, { "feature myname=\"Tolvane 0.01a\" name=1 done=1" } },
        { "prefix rows",
            { "protover 3", "xboard", "xboardx", "accepted san", "otim 300", "timeout", "time 12",
                "name Some Opponent", "names", "fritz", "reset", "result 1-0 {x}", "result" },
            { "Error (unknown command): PROTOVER 3" } },
        { "unknown commands and their echo",
            { "", "hello world", "white", "sd 4", "e2", "i2i4", "bk" },
            { "Error (unknown command): ", "Error (unknown command): HELLO WORLD",
                "Error (unknown command): WHITE", "Error (unknown command): SD 4",
                "Error (unknown command): E2", "Error (unknown command): I2I4",
                "Error (unknown command): BK" } },
        { "a line ends at a NUL byte",
            { std::string("protover 2\0junk", 15), std::string("e2\0e4", 5) },
            { "feature myname=\"Tolvane 0.01a\" name=1 done=1", "Error (unknown command): E2" } },
        { "case does not matter", { "ProToVer 2", "force", "e2e4", "NeW", "pRiNt" },
            Concat({ "feature myname=\"Tolvane 0.01a\" name=1 done=1" }, START_BOARD) },
        { "level formats and its error",
            { "level 40 5 0", "level 0 0:30 0", "LEVEL 40 5", "level", "level x", "level 40" },
            { "Error (command not legal)", "Error (command not legal)",
                "Error (command not legal)" } },
        { "dot with and without post", { ".", "post", ".", "nopost", "." },
            { "Error (unknown command): .", "Error (unknown command): ." } },
        { "illegal moves",
            { "force", "e2e5", "e1e2", "position promote.pos", "e7e8", "e7e8x", "e7d8q", "e7e8n",
                "print" },
            { "Illegal move: E2E5", "Illegal move: E1E2", "Illegal move (promote?): E7E8",
                "Illegal move (promote?): E7E8X", "Illegal move: E7D8Q",
                "1/2-1/2 {Insufficient material}", "R...c...", "........", "........", "........",
                "........", "........", "........", "....r..." } },
        { "undo and remove at the start",
            { "force", "undo", "remove", "e2e4", "remove", "print", "e2e4", "e7e5", "remove",
                "print", "e2e4", "undo", "undo" },
            Concat(Concat({ "Error (command not legal now): undo",
                              "Error (command not legal now): remove",
                              "Error (command not legal now): remove" },
                       START_BOARD),
                Concat(START_BOARD, { "Error (command not legal now): undo" })) },
        { "print after moves",
            { "force", "e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "g8f6", "e1g1", "print" },
            { "T.FDRF.T", "PPPP.PPP", "..C..C..", ".f..P...", "....p...", ".....c..", "pppp.ppp",
                "tcfd.tr." } },
        { "castling typed as O-O and en passant",
            { "force", "e2e4", "a7a6", "e4e5", "d7d5", "e5d6", "h7h6", "g1f3", "h6h5", "f1e2",
                "a6a5", "o-o", "print" },
            { "TCFDRFCT", ".PP.PPP.", "...p....", "P......P", "........", ".....c..", "ppppfppp",
                "tcfd.tr." } },
        { "mates announced, and no search after them",
            { "force", "f2f3", "e7e5", "g2g4", "d8h4", "go", "new", "force", "e2e4", "e7e5", "d1h5",
                "b8c6", "f1c4", "g8f6", "h5f7", "go", "a7a6" },
            { "0-1 {Black mates}", "1-0 {White mates}", "Illegal move: A7A6" } },
        { "stalemate", { "force", "position stalemate.pos", "g5g6", "h8g8" },
            { "1/2-1/2 {Stalemate}", "Illegal move: H8G8" } },
        { "repetition on the third occurrence only",
            { "force", "g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8", "g1f3",
                "g8f6", "f3g1" },
            { "1/2-1/2 {Triple repetition}", "1/2-1/2 {Triple repetition}",
                "1/2-1/2 {Triple repetition}", "1/2-1/2 {Triple repetition}" } },
        { "fifty moves", Concat(FiftyMoveGame(), { "a1b1" }), { "1/2-1/2 {50 moves rule}" } },
        { "insufficient material", { "force", "position bare.pos", "f3e5", "e8e7" },
            { "1/2-1/2 {Insufficient material}", "1/2-1/2 {Insufficient material}" } },
        { "position file replies and the case of file names",
            { "position missing.pos", "position Mixed.pos", "print", "position mixed.pos",
                "POSITION Mixed.pos", "position kings.pos", "protover 2" },
            { "Quel Fichier?!", "....R...", "........", "........", "........", "........",
                "........", "....p...", "....r...", "Quel Fichier?!", "Erreur",
                "feature myname=\"Tolvane 0.01a\" name=1 done=1" } },
        { "a refused position leaves the game as it was",
            { "force", "e2e4", "position kings.pos", "print", "e7e5", "undo", "undo", "undo" },
            { "Erreur", "TCFDRFCT", "PPPPPPPP", "........", "........", "....p...", "........",
                "pppp.ppp", "tcfdrfct", "Error (command not legal now): undo" } },
        { "quit ends the session at once", { "quit", "protover 2" }, {} },
    };
    for (const TranscriptCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new directory for every case keeps the log and files of one session out of the next.
        TempDir dir;
        WriteFiles(dir);
        // Starts at -1 so that a status that was never filled in cannot pass for a normal exit.
        int status = -1;
        EXPECT_EQ(Transcript(dir.Path(), c.sent, &status), c.expected);
        EXPECT_EQ(status, 0);
    }
}

TEST(Protocol, EndOfInputEndsLikeQuit)
{
    TempDir dir;
    // The process works in dir, so dir is declared first: locals are destroyed in reverse order,
    // and the directory outlives the process.
    EngineProcess process(dir.Path());
    process.Send("force\ne2e4\ne7e5"); // the last line has no line end
    EXPECT_EQ(process.Finish(), 0);
    EXPECT_EQ(SplitLines(process.Output()), Lines { BANNER_LINE });
    // The second log entry shows that the unfinished last line was carried out and not dropped.
    EXPECT_EQ(dir.Read("tolvane.log"), "1.   e4 {}\n1... e5 {}\n");
}

TEST(Protocol, AnyLineLengthIsOneCommand)
{
    TempDir dir;
    const std::string longLine(100000, 'a');
    const Lines lines = Transcript(dir.Path(), { longLine, "name " + longLine, "protover 2" });
    // Two lines for three commands: the long "name" is silent, and the tail of the first line must
    // not come back as further commands. This is an ASSERT because the next checks index the list.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Error (unknown command): " + std::string(INPUT_LINE_BOUND, 'A'));
    EXPECT_EQ(lines[1], "feature myname=\"Tolvane 0.01a\" name=1 done=1");
}

TEST(Protocol, InterruptIsIgnoredAndTerminateEndsLikeQuit)
{
    TempDir dir;
    EngineProcess process(dir.Path());
    process.SendLine("force");
    process.SendLine("e2e4");
    process.SendLine("protover 2");
    // Seeing this reply proves that the earlier lines have been handled, so the interrupt reaches
    // an engine that is running and reading input.
    ASSERT_TRUE(process.WaitFor("done=1\n"));
    process.Signal(SIGINT);
    process.SendLine("e7e5");
    process.SendLine("print");
    process.SendLine("protover 2");
    // The last board row followed by the feature line can only come from the commands sent after
    // the interrupt. Waiting for it also makes sure e7e5 has been played before the terminate
    // signal, or the log check could fail.
    ASSERT_TRUE(process.WaitFor("tcfdrfct\nfeature"));
    process.Signal(SIGTERM);
    // The input stays open: the signal alone ends the engine, with its log complete.
    EXPECT_EQ(process.Finish(10000, false), 0);
    EXPECT_EQ(dir.Read("tolvane.log"), "1.   e4 {}\n1... e5 {}\n");
}

// Clock lines with numbers at and past the ends of an int are clamped as they are read: a long
// clock is a long search that "?" ends, a spent one or a tiny share of one moves by itself.
// Nothing overflows (the sanitizer build ends the engine at undefined behaviour, which fails the
// exit status). Both searches, from a position out of the book.
TEST(Protocol, ClockLinesWithExtremeNumbers)
{
    // The values sit on edges: 2147483647 minutes no longer fit an int once turned into seconds,
    // the twenty-digit number is too big even for 64 bits, and 35791394:07 is 35791394 * 60 + 7 =
    // 2147483647 seconds, exactly the largest int.
    const struct {
        Lines clock;
        bool untilMoveNow; // a long search, ended by "?"; else it moves by itself
    } cases[] = {
        { { "level 0 2147483647 2147483647", "time 2147483647", "otim 2147483647" }, true },
        { { "level 0 99999999999999999999 99999999999999999999", "time 99999999999999999999",
              "otim -99999999999999999999" },
            true },
        { { "level 0 35791394:07 0", "time 2147483647" }, true },
        { { "level 40 5 0", "time -2147483648", "otim -2147483648" }, false },
        { { "level -2147483648 1 0", "time 100" }, false },
    };
    for (const Lines& switches : { Lines {}, Lines { "-sMODERN" } }) {
        for (const auto& c : cases) {
            SCOPED_TRACE((switches.empty() ? "classic: " : "modern: ") + c.clock[0]);
            TempDir dir;
            EngineProcess process(dir.Path(), switches);
            // Four half-moves, so White is to move when "go" arrives; "force" keeps the engine
            // from answering them itself.
            for (const char* move : { "new", "force", "a2a3", "h7h5", "h2h3", "a7a5" })
                process.SendLine(move);
            for (const std::string& line : c.clock)
                process.SendLine(line);
            process.SendLine("go");
            size_t offset = 0;
            std::string line;
            if (c.untilMoveNow) {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                // Without this check a move made too early would still satisfy the wait below, and
                // the "?" would prove nothing.
                EXPECT_FALSE(process.WaitFor("move ", 1)) << "a long clock moved early";
                process.SendLine("?");
            }
            ASSERT_TRUE(process.WaitForLine("move ", offset, line, 5000));
            EXPECT_EQ(process.Finish(), 0);
        }
    }
}

TEST(Protocol, UnwritableLogIsNoError)
{
    TempDir dir;
    // Must succeed, since otherwise the log would open normally and the test would pass without
    // testing anything.
    ASSERT_EQ(mkdir(dir.File("tolvane.log").c_str(), 0755), 0); // a directory cannot be opened
    int status = -1;
    EXPECT_EQ(Transcript(dir.Path(), { "force", "e2e4", "e7e5", "new", "protover 2" }, &status),
        Lines { "feature myname=\"Tolvane 0.01a\" name=1 done=1" });
    EXPECT_EQ(status, 0);
}

TEST(Protocol, ReportMoveResultLines)
{
    struct Case {
        int code;
        // Tells who won: with PLAY_MATE the side to move is the one that is mated, so BLACK here
        // gives "1-0 {White mates}".
        int sideToMove; // after the move
        const char* line;
    };
    const Case cases[] = {
        { PLAY_INTO_CHECK, WHITE, "Illegal move (error): E1E2\n" },
        { PLAY_NOT_FOUND, WHITE, "Illegal move: E1E2\n" },
        { PLAY_NEEDS_PROMOTION, WHITE, "Illegal move (promote?): E1E2\n" },
        { PLAY_MATE, BLACK, "1-0 {White mates}\n" },
        { PLAY_MATE, WHITE, "0-1 {Black mates}\n" },
        { PLAY_STALEMATE, WHITE, "1/2-1/2 {Stalemate}\n" },
        { PLAY_REPETITION, BLACK, "1/2-1/2 {Triple repetition}\n" },
        { PLAY_FIFTY_MOVES, WHITE, "1/2-1/2 {50 moves rule}\n" },
        { PLAY_INSUFFICIENT, BLACK, "1/2-1/2 {Insufficient material}\n" },
        { REPORT_RESIGN, WHITE, "resign\n" },
        { PLAY_OK, WHITE, "" },
        { 7, WHITE, "" },
        { PLAY_NO_ROOM, WHITE, "Error (out of memory): E1E2\n" },
    };
    // testGame is shared with other tests. The loop uses EXPECT and not ASSERT, so a failed row
    // does not return before the side is restored.
    const int savedSide = testGame.sideToMove;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        testGame.sideToMove = c.sideToMove;
        EXPECT_EQ(CaptureOutput([&] { ReportMoveResult(testGame, c.code, "E1E2"); }), c.line);
    }
    testGame.sideToMove = savedSide;
}

TEST(Protocol, ResultCodes)
{
    struct Case {
        const char* result;
        int side;
        int code;
    };
    // Codes are seen from the given side: 2 is a win, 1 a draw, 0 a loss. The result must be a
    // whole word, ended by white space, a brace or the end of the text, so "1-00" is unknown
    // although it begins with "1-0".
    const Case cases[] = {
        { "1-0 {White mates}", WHITE, 2 },
        { "1-0", BLACK, 0 },
        { "0-1 {Black mates}", BLACK, 2 },
        { "0-1", WHITE, 0 },
        { "1/2-1/2 {Draw}", WHITE, 1 },
        { "1/2-1/2", BLACK, 1 },
        { "1-0\t{White mates}", WHITE, 2 },
        { "0-1{Black mates}", WHITE, 0 },
        { "*", WHITE, RESULT_UNKNOWN },
        { "* {xboard: game aborted}", BLACK, RESULT_UNKNOWN },
        { "", BLACK, RESULT_UNKNOWN },
        { "1-", WHITE, RESULT_UNKNOWN },
        { "1-00", WHITE, RESULT_UNKNOWN },
        { "1/2", BLACK, RESULT_UNKNOWN },
        { "WHITE WINS", WHITE, RESULT_UNKNOWN },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.result) + " side " + std::to_string(c.side));
        EXPECT_EQ(ResultCode(c.result, c.side), c.code);
    }
}

TEST(Protocol, OpponentNames)
{
    struct Case {
        std::string name;
        int drawScore;
    };
    // The name may stand anywhere in the text and in either case. For the two bound rows, 1 +
    // (OPPONENT_NAME_BOUND - 5) + 4 is exactly OPPONENT_NAME_BOUND characters, so the name is
    // still seen; in the last row it begins after the bound.
    const Case cases[] = {
        { " GNU Chess", 0 }, { " Crafty-23.4", 100 }, { " my anmon", 100 }, { "yace", 100 },
        { " " + std::string(OPPONENT_NAME_BOUND - 5, 'x') + "YACE", 100 }, // just inside
        { " " + std::string(OPPONENT_NAME_BOUND, 'x') + "CRAFTY", 0 }, // cut off
    };
    const int saved = testGame.drawScore;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.substr(0, 20));
        // Needed for each row, because CheckOpponentName does not lower the score again and a 100
        // from an earlier row would carry over.
        testGame.drawScore = 0;
        CheckOpponentName(testGame, c.name.c_str());
        EXPECT_EQ(testGame.drawScore, c.drawScore);
        CheckOpponentName(testGame, " Someone Else"); // never set back
        EXPECT_EQ(testGame.drawScore, c.drawScore);
    }
    testGame.drawScore = saved;
}

} // namespace
