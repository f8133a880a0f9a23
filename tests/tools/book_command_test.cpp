// tolvane-tool book, black-box: making a book (the default one among them) and showing one.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/book/book_fixture.h"
#include "tests/tools/tool_run.h"
#include "tools/toolreport.h"

namespace {

// The form of a position in a book: a slash follows the last rank too, and the two move counters
// are left off.
constexpr const char* START_KEY = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/ w KQkq -";
constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

uint16_t Word(int from, int to)
{
    return static_cast<uint16_t>(MakeMove(from, to));
}

std::string Quoted(const std::string& text)
{
    // The command line goes through a shell, where the spaces in a FEN would otherwise split it
    // into several arguments.
    return "'" + text + "'";
}

// The build's default book is what the tool makes of the opening lines in the sources, and
// making it again gives the same bytes.
TEST(BookCommand, TheDefaultBookIsTheOpeningLinesMadeReproducibly)
{
    const TempDir dir;
    const std::string openings = std::string(TOLVANE_SOURCE_DIR) + "/book/data/openings.tsv";
    const ToolRun run = RunTool("book make " + dir.File("book.bo2") + " " + openings);
    ASSERT_EQ(run.exitCode, 0);
    ASSERT_EQ(run.out.size(), 3u);
    EXPECT_EQ(run.out[0], "3807 lines and 0 games read, 0 ended at a move that did not match");
    EXPECT_TRUE(run.err.empty());
    const std::string made = dir.Read("book.bo2");
    ASSERT_FALSE(made.empty());
    // The file is a plain row of records of equal size, with nothing before, between or after
    // them.
    EXPECT_EQ(made.size() % BOOK_RECORD_SIZE, 0u);
    // One character more than the key is compared, to include the zero that ends it in the record.
    EXPECT_EQ(made.compare(0, std::string(START_KEY).size() + 1,
                  std::string(START_KEY) + std::string(1, '\0')),
        0); // the position reached most often comes first
    std::FILE* built = std::fopen(TOLVANE_DEFAULT_BOOK, "rb");
    ASSERT_NE(built, nullptr) << TOLVANE_DEFAULT_BOOK;
    // One byte more than the new book, so that a longer built file reads as longer and fails the
    // comparison. The resize then cuts the buffer to what was really read.
    std::string builtBytes(made.size() + 1, '\0');
    builtBytes.resize(std::fread(builtBytes.data(), 1, builtBytes.size(), built));
    std::fclose(built);
    // Compared with == inside EXPECT_TRUE, so that a failure does not print two whole binary
    // files.
    EXPECT_TRUE(builtBytes == made);
}

TEST(BookCommand, ShowPrintsEveryRecordOrTheOneOfAPosition)
{
    const TempDir dir;
    // Each move is given as games, points and the move word. A win counts two points: 8 from 4
    // games is 100.0%, and 3 from 10 is 3 / 20 = 15.0%. A move without games has no percentage.
    // The all-zero entry ends the list, so the a2a3 after it must not be printed.
    std::string bytes = booktest::Bytes(
        { { START_KEY,
              { { 4, 8, Word(E2, E4) }, { 0, 0, WHITE_CASTLE_SHORT }, { 10, 3, Word(D2, D4) },
                  { 0, 0, 0 }, { 9, 9, Word(A2, A3) } } },
            { "x", {} } });
    // Too short for a record, since the start position's key alone is longer. The tool must report
    // these bytes and still show the records before them.
    bytes += std::string(30, 'z');
    dir.Write("book.bo2", bytes);
    const std::vector<std::string> startRecord
        = { START_KEY, "  e2e4   games     4  points     8  100.0%  weight 10",
              "  e1g1   games     0  points     0       -  weight  5  castling",
              "  d2d4   games    10  points     3   15.0%  weight  1" };
    struct Case {
        const char* name;
        std::string arguments;
        std::vector<std::string> out;
    };
    std::vector<std::string> all = startRecord;
    for (const char* line : { "x", "  no moves", "2 records",
             "30 bytes at the end are no whole record and are never read" })
        all.push_back(line);
    // Asked for one position, the tool prints neither the number of records nor the note about the
    // end of the file. A position that is not in the book is an answer and not an error, so the
    // exit code stays 0.
    const Case cases[] = {
        { "every record", "", all },
        { "the start position", Quoted(START_FEN), startRecord },
        { "a position without a record", Quoted("4k3/8/8/8/8/8/8/4K3 b - - 0 1"),
            { "4k3/8/8/8/8/8/8/4K3/ b - -", "  no record" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun run = RunTool("book show " + dir.File("book.bo2") + " " + c.arguments);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out, c.out);
        EXPECT_TRUE(run.err.empty());
    }
}

TEST(BookCommand, MakeReadsPgnAndRefusesWhatItCannotDo)
{
    const TempDir dir;
    // The king cannot go from e1 to e3, so the game breaks off at its third half-move.
    dir.Write("games.pgn", "[Event \"a\"]\n1. e4 e5 2. Ke3 1-0\n");
    dir.Write("notes.txt", "a text, not a book\n");
    const std::string book = dir.File("book.bo2");
    const std::string games = dir.File("games.pgn");
    struct Case {
        const char* name;
        std::string arguments;
        int exitCode;
        std::vector<std::string> err;
    };
    // The first case has to succeed, because it writes the book that is shown at the end. A game
    // with a bad move only brings a warning and exit code 0. The cases after it are refused, and
    // those that name the same output must leave the book as it is.
    const Case cases[] = {
        { "a game ending at a bad move", "make " + book + " --max-ply 8 " + games, 0,
            { "tolvane-tool: book: " + games
                + ": game 1: ply 3: move 'Ke3': no legal move "
                  "matches" } },
        { "an input that cannot be read", "make " + book + " " + dir.File("none.pgn"), TOOL_ERROR,
            { "tolvane-tool: book: cannot read '" + dir.File("none.pgn") + "'" } },
        { "no input", "make " + book, TOOL_ERROR,
            { "tolvane-tool: book: make needs OUT and at least one FILE" } },
        { "an option without its number", "make " + book + " " + games + " --min-games", TOOL_ERROR,
            { "tolvane-tool: book: --min-games needs a number" } },
        { "an option out of range", "make " + book + " --min-games 0 " + games, TOOL_ERROR,
            { "tolvane-tool: book: --min-games '0': not a whole number from 1 to 1000000" } },
        { "an output that is no book", "make " + dir.File("notes.txt") + " " + games, TOOL_ERROR,
            { "tolvane-tool: book: '" + dir.File("notes.txt")
                + "' is not a book; it is left as it is" } },
        { "a book that cannot be read", "show " + dir.File("none.bo2"), TOOL_ERROR,
            { "tolvane-tool: book: cannot read '" + dir.File("none.bo2")
                + "' (not a readable file)" } },
        { "a refused FEN", "show " + games + " nonsense", TOOL_ERROR,
            { "tolvane-tool: book: FEN 'nonsense': placement: the text ends after rank 8 (a "
              "placement has "
              "8 ranks)" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun run = RunTool("book " + c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        // The whole error output is compared, so an extra line fails as well as a wrong one.
        EXPECT_EQ(run.err, c.err);
    }
    // The refused output file must not have been emptied or partly written.
    EXPECT_EQ(dir.Read("notes.txt"), "a text, not a book\n");
    // The game's two moves before the bad one are in the book.
    const ToolRun show = RunTool("book show " + book);
    // Calling back() on an empty vector is undefined, so the test ends here if nothing was
    // printed.
    ASSERT_FALSE(show.out.empty());
    // The two records are the start position, with e4, and the position after it, with e5. The
    // position after e5 has none, because its only move did not match.
    EXPECT_EQ(show.out.back(), "2 records");
}

} // namespace
