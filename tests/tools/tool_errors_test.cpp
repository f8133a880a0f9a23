// tolvane-tool's one form of errors, black-box: every usage or input error exits with status 2,
// prints nothing on standard output and opens standard error with one line
// "tolvane-tool: COMMAND: WHAT"; a refused FEN is worded alike in every subcommand, and what
// the engine reads, every subcommand reads.

#include <gtest/gtest.h>

#include <string>

#include "tests/tools/tool_run.h"

namespace {

// Evaluations of `bench eval`: each legal child of its twelve positions, 2000 times.
constexpr long long BENCH_EVAL_COUNT = 546000;

constexpr const char* LONE_ROOK = "'4k3/8/8/8/8/8/8/R3K3 w - -'";

TEST(ToolErrors, UsageAndInputErrorsExitWithTwoAndOneLine)
{
    struct Case {
        std::string arguments;
        std::string firstLine;
    };
    const std::string rook = LONE_ROOK;
    const Case cases[] = {
        { "", "tolvane-tool: a command is needed" },
        { "frobnicate", "tolvane-tool: frobnicate: unknown command" },
        { "perft", "tolvane-tool: perft: wrong arguments" },
        { "perft " + rook, "tolvane-tool: perft: wrong arguments" },
        { "perft " + rook + " 3 extra", "tolvane-tool: perft: wrong arguments" },
        { "perft --search " + rook + " 3 extra", "tolvane-tool: perft: wrong arguments" },
        { "perft --serch " + rook + " 3", "tolvane-tool: perft: wrong arguments" },
        { "divide " + rook, "tolvane-tool: divide: wrong arguments" },
        { "divide " + rook + " 2 extra", "tolvane-tool: divide: wrong arguments" },
        { "eval", "tolvane-tool: eval: wrong arguments" },
        { "eval " + rook + " extra", "tolvane-tool: eval: wrong arguments" },
        // A FEN is one argument: its words given apart are extra arguments.
        { "eval 4k3/8/8/8/8/8/8/R3K3 w - -", "tolvane-tool: eval: wrong arguments" },
        { "bench eval 3 extra", "tolvane-tool: bench: wrong arguments" },
        { "bench eval extra",
            "tolvane-tool: bench: runs 'extra': not a whole number from 1 to 100" },
        { "bench eval 0", "tolvane-tool: bench: runs '0': not a whole number from 1 to 100" },
        { "bench all 101", "tolvane-tool: bench: runs '101': not a whole number from 1 to 100" },
        { "bench nonsense",
            "tolvane-tool: bench: unknown part 'nonsense' (all or perft search eval evalmodern "
            "think modern nnue modernnnue tablebase book threads)" },
        { "bench threads 0", "tolvane-tool: bench: runs '0': not a whole number from 1 to 100" },
        { "book frob x", "tolvane-tool: book: unknown subcommand 'frob' (make or show)" },
        { "book show x y z", "tolvane-tool: book: wrong arguments" },
        { "book show " TOLVANE_SOURCE_DIR "/README.md",
            "tolvane-tool: book: '" TOLVANE_SOURCE_DIR
            "/README.md' is not a book: record 1 has no position key" },
        { "book show " TOLVANE_SOURCE_DIR,
            "tolvane-tool: book: cannot read '" TOLVANE_SOURCE_DIR "' (not a readable file)" },
        { "epd " TOLVANE_SOURCE_DIR,
            "tolvane-tool: epd: cannot read '" TOLVANE_SOURCE_DIR "' (not a readable file)" },
        { "probe --tb /nonexistent " + rook,
            "tolvane-tool: probe: tablebase folder '/nonexistent': no such folder" },
        { "probe --tb /usr/share/gaviotatb/gtb4,/nonexistent " + rook,
            "tolvane-tool: probe: tablebase folder '/nonexistent': no such folder" },
        { "search --tb /nonexistent " + rook + " 2",
            "tolvane-tool: search: tablebase folder '/nonexistent': no such folder" },
        // One depth range for every command that takes one.
        { "search " + rook + " 21",
            "tolvane-tool: search: depth '21': not a whole number from 1 to 20" },
        { "epd " TOLVANE_SOURCE_DIR "/README.md --depth 21",
            "tolvane-tool: epd: depth '21': not a whole number from 1 to 20" },
        { "perft " + rook + " x",
            "tolvane-tool: perft: depth 'x': not a whole number from 1 to 20" },
        { "perft " + rook + " 21",
            "tolvane-tool: perft: depth '21': not a whole number from 1 to 20" },
        { "perft --search " + rook + " 3x",
            "tolvane-tool: perft: depth '3x': not a whole number from 1 to 20" },
        { "divide " + rook + " 0",
            "tolvane-tool: divide: depth '0': not a whole number from 1 to 20" },
    };
    for (const Case& c : cases)
        ExpectRefused(c.arguments, c.firstLine);
}

TEST(ToolErrors, EverySubcommandRefusesAFenInTheSameWords)
{
    struct Command {
        const char* name; // as the error line names it
        const char* before;
        const char* after;
    };
    const Command commands[] = {
        { "perft", "perft", " 1" },
        { "perft", "perft --search", " 1" },
        { "divide", "divide", " 1" },
        { "eval", "eval", "" },
    };
    struct Fen {
        const char* text;
        const char* reason;
    };
    // Each refusal names the field and, where there is one, the character refused.
    const Fen fens[] = {
        // The reader lets any character take a square: 'p' lands on g8.
        { "not a position", "placement: 'p' on g8: a pawn on the first or last rank" },
        { "4k3/8/8", "placement: the text ends after rank 6 (a placement has 8 ranks)" },
        { "4k3/8/8/3", "placement: the text ends in rank 5 (a rank needs 8 squares)" },
        { "4k3/8/8/8/8/8/8/4K3",
            "placement: the text ends after rank 1 (no side to move follows)" },
        { "4k3/8/8/8/8/8/8/4K3 ", "side to move: missing after the placement (w or b)" },
        { "8/8/8/8/8/8/8/4K3 w - -", "placement: no black king (k)" },
        { "4k3/8/8/8/8/8/8/8 w - -", "placement: no white king (K)" },
        { "4k3/8/8/8/8/8/8/3KK3 w - -", "placement: 'K' on e1: a second king" },
        { "4k3/8/8/8/8/8/PPPPPPPP/P3K3 w - -",
            "placement: 'P' on a1: a pawn on the first or last rank" },
        { "4k3/8/8/8/8/8/8/R3K3 w - -X", nullptr }, // accepted: the rest is not read
        { "R3k3/8/8/8/8/8/8/4K3 w - -", "the side not to move is in check" },
    };
    for (const Command& command : commands) {
        for (const Fen& fen : fens) {
            const std::string arguments
                = std::string(command.before) + " '" + fen.text + "'" + command.after;
            SCOPED_TRACE(arguments);
            const ToolRun run = RunTool(arguments);
            if (fen.reason == nullptr) {
                EXPECT_EQ(run.exitCode, 0);
                continue;
            }
            EXPECT_EQ(run.exitCode, 2);
            EXPECT_TRUE(run.out.empty());
            ASSERT_EQ(run.err.size(), 1u);
            EXPECT_EQ(run.err[0],
                std::string("tolvane-tool: ") + command.name + ": FEN '" + fen.text
                    + "': " + fen.reason);
        }
    }
}

// The engine reads only the placement, the side and the castling letters, after any blanks;
// the tool asks for nothing more.
TEST(ToolErrors, EverySubcommandTakesWhatTheEngineReads)
{
    const char* const commands[]
        = { "perft %s 1", "perft --search %s 1", "divide %s 1", "eval %s" };
    const char* const fens[] = {
        "'4k3/8/8/8/8/8/8/R3K3 w'",
        "'  4k3/8/8/8/8/8/8/R3K3 b - - not even counters'",
    };
    for (const char* command : commands) {
        for (const char* fen : fens) {
            char arguments[160];
            std::snprintf(arguments, sizeof arguments, command, fen);
            SCOPED_TRACE(arguments);
            const ToolRun run = RunTool(arguments);
            EXPECT_EQ(run.exitCode, 0);
            EXPECT_TRUE(run.err.empty());
            EXPECT_FALSE(run.out.empty());
        }
    }
}

// What a command line may say instead of a FEN or a command, with the first line printed.
TEST(ToolWords, StartposAndVersion)
{
    struct Case {
        const char* arguments;
        const char* firstLine;
    };
    const Case cases[] = {
        { "--version", "tolvane-tool 0.01" },
        { "perft startpos 3", "8902" },
        { "divide startpos 1", "b1c3 1" },
        { "eval startpos", "side to move           white" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ToolRun run = RunTool(c.arguments);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(run.err.empty());
        ASSERT_FALSE(run.out.empty());
        EXPECT_EQ(run.out[0], c.firstLine);
    }
}

TEST(ToolHelp, GoesToStandardOutputWithStatusZero)
{
    for (const char* arguments : { "--help", "-h", "perft --help", "bench -h" }) {
        SCOPED_TRACE(arguments);
        const ToolRun run = RunTool(arguments);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(run.err.empty());
        ASSERT_FALSE(run.out.empty());
        EXPECT_EQ(run.out[0].rfind("usage: tolvane-tool", 0), 0u) << run.out[0];
    }
}

// A bench opens with the build it measures, gives each part the median of its runs with their
// spread, and ends with its node count; for the evaluation part, the evaluations made, which
// every position of its set contributes to (none of them is refused).
TEST(ToolBench, EvaluationPartNamesTheBuildAndEndsWithTheCountOfEvaluations)
{
    const ToolRun run = RunTool("bench eval 3");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.err.empty());
    ASSERT_EQ(run.out.size(), 4u);
    EXPECT_EQ(run.out[0].rfind("build: ", 0), 0u) << run.out[0];
    EXPECT_NE(run.out[0].find("link-time optimisation"), std::string::npos) << run.out[0];
    EXPECT_NE(run.out[1].find("evaluations per second"), std::string::npos) << run.out[1];
    EXPECT_EQ(run.out[2].rfind("eval: median ", 0), 0u) << run.out[2];
    EXPECT_NE(run.out[2].find(" of 3 runs ("), std::string::npos) << run.out[2];
    const std::string& last = run.out[3];
    EXPECT_EQ(last.find_first_not_of("0123456789"), std::string::npos) << last;
    EXPECT_EQ(std::stoll(last), BENCH_EVAL_COUNT);
}

} // namespace
