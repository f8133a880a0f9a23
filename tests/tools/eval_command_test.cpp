// tolvane-tool eval, black-box: the last line is the evaluation for the side to move alone.

#include <gtest/gtest.h>

#include "tests/tools/tool_run.h"

namespace {

TEST(EvalCommand, PrintsTheEvaluationLast)
{
    struct Case {
        const char* fen;
        const char* lastLine;
    };
    const Case cases[] = {
        { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "0" },
        { "4k3/8/8/8/8/8/8/R3K3 w - -", "2193" },
        { "4k3/8/8/8/8/8/8/R3K3 b - -", "-2193" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        const ToolRun run = RunTool(std::string("eval '") + c.fen + "'");
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.LastLine(), c.lastLine);
    }
}

} // namespace
