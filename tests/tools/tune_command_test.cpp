// tolvane-tool tune, black-box: the fit lowers the error on a small labelled sample and writes
// a whole weight table; self-play writes labelled positions; bad data and arguments get the
// tool's one-line errors.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "eval/modern/weights.h"
#include "tests/engine/engineprocess.h"
#include "tests/tools/tool_run.h"

namespace {

// The path is relative, so it is resolved against the working directory the tool is started in.
constexpr const char* SAMPLE = "tests/data/tune_sample.txt";

// The two numbers of a line "LABEL before X after Y".
bool BeforeAfter(
    const std::vector<std::string>& lines, const std::string& label, double& before, double& after)
{
    // The first line that begins with the label decides: if its numbers do not parse, the result
    // is false even when a later line would fit.
    for (const std::string& line : lines) {
        if (line.rfind(label + " before ", 0) == 0)
            return std::sscanf(
                       line.c_str() + label.size(), " before %lf after %lf", &before, &after)
                == 2;
    }
    return false;
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
size_t CountOf(const std::string& text, const std::string& word)
{
    size_t n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++n;
    return n;
}

TEST(TuneCommand, FitLowersTheErrorAndWritesTheTable)
{
    const TempDir dir;
    // The 60 is the EPOCHS argument, and the file after it is OUT, which the second half of the
    // test reads back.
    const ToolRun run = RunTool(std::string("tune fit ") + SAMPLE + " 60 " + dir.File("w.cpp"));
    ASSERT_EQ(run.exitCode, 0);
    double before = 0;
    double after = 0;
    ASSERT_TRUE(BeforeAfter(run.out, "error", before, after)) << run.LastLine();
    // The error must fall by more than a fifth: from 0.10, say, to below 0.08. A value that is not
    // a number fails both checks, since every ordering comparison with it is false.
    EXPECT_LT(after, before * 0.8);
    EXPECT_GT(after, 0);

    const std::string table = dir.Read("w.cpp");
    EXPECT_NE(table.find("tolvane-tool tune fit"), std::string::npos);
    EXPECT_NE(table.find("Stockfish 15.1 at depth 8"), std::string::npos); // the data's comment
    // Counts one brace followed by a space for each weight, so such a pair anywhere else in the
    // written file, even in a comment, would upset the total.
    EXPECT_EQ(CountOf(table, "{ "), static_cast<size_t>(MODERN_WEIGHT_COUNT));
}

TEST(TuneCommand, PlayWritesLabelledPositions)
{
    const TempDir dir;
    // Two games at depth 1 with seed 9, which keeps the run short.
    const ToolRun run = RunTool("tune play " + dir.File("games.txt") + " 2 1 9");
    ASSERT_EQ(run.exitCode, 0);
    const std::vector<std::string> lines = SplitLines(dir.Read("games.txt"));
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines) {
        // The label is what follows the last semicolon, and it is compared as text, so "1.0" would
        // not pass for "1".
        const size_t semicolon = line.rfind(';');
        ASSERT_NE(semicolon, std::string::npos) << line;
        const std::string result = line.substr(semicolon + 1);
        EXPECT_TRUE(result == "1" || result == "0" || result == "0.5") << line;
    }
    // What play writes, fit reads.
    EXPECT_EQ(RunTool("tune fit " + dir.File("games.txt") + " 1").exitCode, 0);
}

// The term lines, then phase and scale, then the score; a position and its colour-flipped
// image with the other side to move score alike.
TEST(TuneCommand, EvalShowsEveryTermAndTheScore)
{
    const ToolRun white
        = RunTool("tune eval 'r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ -'");
    // Ranks are in reverse order and the case of each piece is swapped: the first rank field
    // above, r1bq1rk1, is the last one here, R1BQ1RK1. Castling rights and the side to move change
    // colour with them.
    const ToolRun black
        = RunTool("tune eval 'r2qkb1r/pp2bppp/2n1pn2/2pp4/3P4/2N1PN2/PP2BPPP/R1BQ1RK1 b kq -'");
    ASSERT_EQ(white.exitCode, 0);
    ASSERT_EQ(black.exitCode, 0);
    EXPECT_EQ(white.out.size(), std::size(modernTerms) + 2);
    EXPECT_EQ(white.LastLine(), black.LastLine());
    // Two zero scores would also be equal, so this keeps the comparison above from passing on an
    // evaluation that yields nothing.
    EXPECT_NE(white.LastLine(), "0");
}

TEST(TuneCommand, BadDataAndArgumentsAreRefused)
{
    const TempDir dir;
    dir.Write("label.txt", "4k3/8/8/8/8/8/8/R3K3 w - -;1.5\n");
    dir.Write("nolabel.txt", "# a comment\n\n4k3/8/8/8/8/8/8/R3K3 w - -\n");
    dir.Write("fen.txt", "4k3/8/8/8/8/8/8/R3K2K w - -;0.5\n");
    dir.Write("empty.txt", "# nothing\n");
    // The text before the label is no FEN either, so the expected message also pins that length is
    // judged before the position is parsed.
    dir.Write("long.txt", std::string(600, 'x') + ";0.5\n");
    // Paths are built at run time from the temporary folder, hence strings and not literals.
    // none.txt is deliberately never written.
    const struct {
        std::string arguments;
        std::string firstLine;
    } cases[] = {
        { "tune", "tolvane-tool: tune: wrong arguments" },
        { "tune guess x", "tolvane-tool: tune: unknown mode 'guess': play, fit or eval" },
        { "tune eval", "tolvane-tool: tune: eval needs FEN" },
        { "tune eval '8/8/8/8/8/8/8/8 w - -'",
            "tolvane-tool: tune: FEN '8/8/8/8/8/8/8/8 w - -': placement: no white king (K)" },
        { "tune fit", "tolvane-tool: tune: fit needs DATA [EPOCHS [OUT]]" },
        { "tune fit " + dir.File("none.txt"),
            "tolvane-tool: tune: cannot read '" + dir.File("none.txt") + "'" },
        { "tune fit " + dir.File("label.txt"),
            "tolvane-tool: tune: " + dir.File("label.txt")
                + " line 1: not FEN;P with P from 0 to 1" },
        { "tune fit " + dir.File("nolabel.txt"),
            "tolvane-tool: tune: " + dir.File("nolabel.txt")
                + " line 3: not FEN;P with P from 0 to 1" },
        { "tune fit " + dir.File("fen.txt"),
            "tolvane-tool: tune: FEN '4k3/8/8/8/8/8/8/R3K2K w - -': placement: 'K' on h1: a second "
            "king" },
        { "tune fit " + dir.File("empty.txt"),
            "tolvane-tool: tune: " + dir.File("empty.txt") + ": no positions" },
        { "tune fit " + dir.File("long.txt"),
            "tolvane-tool: tune: " + dir.File("long.txt") + " line 1: too long" },
        { std::string("tune fit ") + SAMPLE + " x",
            "tolvane-tool: tune: epochs 'x': not a whole number from 0 to 100000" },
        { "tune play " + dir.File("g.txt") + " 0",
            "tolvane-tool: tune: games '0': not a whole number from 1 to 10000000" },
        { "tune play " + dir.File("g.txt"),
            "tolvane-tool: tune: play needs OUT GAMES [DEPTH [SEED]]" },
        { "tune play " + dir.Path() + "/no/such/g.txt 1",
            "tolvane-tool: tune: cannot write '" + dir.Path() + "/no/such/g.txt'" },
    };
    // A fatal assertion inside ExpectRefused leaves only that helper, so the remaining cases still
    // run, and its trace names the arguments that failed.
    for (const auto& c : cases)
        ExpectRefused(c.arguments, c.firstLine);
}

} // namespace
