// tolvane-tool probe and search --tb, black-box, on Debian's tables.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tools/tool_run.h"

namespace {

// These tests run the tool on small endgames and compare its output with known table results,
// first through probe alone, then through a search that may consult the same tables. The position
// carries its own single quotes so that the shell passes the FEN, blanks included, as one
// argument.
const std::string KQK_LONGEST = "'8/8/8/5k2/8/8/1Q6/K7 w - - 0 1'";

TEST(ProbeCommand, PrintsTheMeaningThenTheKitValue)
{
    struct Case {
        std::string arguments;
        std::vector<std::string> out;
        std::string err; // the first line on standard error, if any
    };
    // A mate in N is valued 32767 - N, so mate in 10 gives 32757; being mated in N is N - 32766,
    // so 10 gives -32756 and 0 gives -32766. Unknown, 32767, lies above every mate value and
    // cannot be confused with one.
    const Case cases[] = {
        { "probe " + KQK_LONGEST, { "mate in 10", "32757" }, "" },
        { "probe '8/8/8/5k2/8/8/1Q6/K7 b - -'", { "mated in 10", "-32756" }, "" },
        { "probe 'R6k/8/6K1/8/8/8/8/8 b - -'", { "mated in 0", "-32766" }, "" },
        { "probe '8/8/8/4k3/8/8/4P3/4K3 w - -'", { "draw", "0" }, "" },
        { "probe '8/8/8/4k3/8/8/8/4K3 b - -'", { "draw", "0" }, "" }, // bare kings
        { "probe '4k3/8/8/8/8/8/8/R3K3 w Q -'", { "unknown", "32767" }, "" }, // may castle
        { "probe --tb /usr/share/gaviotatb/gtb2 " + KQK_LONGEST, { "mate in 10", "32757" }, "" },
        // A folder without tables is a warning; one that does not exist, an error.
        { "probe --tb " TOLVANE_SOURCE_DIR " " + KQK_LONGEST, { "unknown", "32767" },
            "tolvane-tool: probe: no tablebases found in '" TOLVANE_SOURCE_DIR "'" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ToolRun run = RunTool(c.arguments);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out, c.out);
        // A silent run has no err[0] to read, so it is compared as an empty string.
        EXPECT_EQ(run.err.empty() ? "" : run.err[0], c.err);
    }
}

TEST(ProbeCommand, UsageAndInputErrors)
{
    struct Case {
        std::string arguments;
        std::string firstLine;
    };
    // In the second case --tb takes the FEN as its folder, which leaves no position to probe.
    const Case cases[] = {
        { "probe", "tolvane-tool: probe: wrong arguments" },
        { "probe --tb " + KQK_LONGEST, "tolvane-tool: probe: wrong arguments" },
        { "probe --tx /tmp " + KQK_LONGEST, "tolvane-tool: probe: wrong arguments" },
        { "probe --tb /tmp " + KQK_LONGEST + " extra", "tolvane-tool: probe: wrong arguments" },
        { "probe '8/8/8 w'",
            "tolvane-tool: probe: FEN '8/8/8 w': placement: the text ends in rank 5 (a rank needs "
            "8 squares)" },
        { "probe 'K7/8/8/8/8/8/8/R6k w - -'",
            "tolvane-tool: probe: FEN 'K7/8/8/8/8/8/8/R6k w - -': the side not to move is in "
            "check" },
        { "search --tb /tmp", "tolvane-tool: search: wrong arguments" },
        { "search --tb /tmp --seconds 1", "tolvane-tool: search: wrong arguments" },
    };
    for (const Case& c : cases)
        ExpectRefused(c.arguments, c.firstLine);
}

// With --tb the search scores the table's mate in 10 exactly (19 plies) at iteration 2;
// without it the same search sees no mate.
TEST(ProbeCommand, SearchWithTablesFindsTheTablesMate)
{
    // A mate 19 plies away is far beyond two iterations, so its score can only come from the
    // tables. The blank after the 10 keeps a longer number such as 100 from matching.
    const ToolRun tables = RunTool("search --tb /usr/share/gaviotatb/gtb4 " + KQK_LONGEST + " 2");
    EXPECT_EQ(tables.exitCode, 0);
    EXPECT_NE(tables.LastLine().find(" score mate 10 "), std::string::npos) << tables.LastLine();
    const ToolRun none = RunTool("search " + KQK_LONGEST + " 2");
    EXPECT_EQ(none.exitCode, 0);
    EXPECT_EQ(none.LastLine().find(" score mate 10 "), std::string::npos) << none.LastLine();
}

} // namespace
