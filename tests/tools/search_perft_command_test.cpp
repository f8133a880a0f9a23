// tolvane-tool perft --search, black-box: the last line is the leaf count alone.

#include <gtest/gtest.h>

#include "tests/tools/tool_run.h"

namespace {

TEST(SearchPerftCommand, PrintsTheLeafCountLast)
{
    struct Case {
        const char* arguments;
        const char* lastLine;
    };
    const Case cases[] = {
        { "'r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1' 3", "97862" },
        { "'8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1' 4", "43238" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ToolRun run = RunTool(std::string("perft --search ") + c.arguments);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.LastLine(), c.lastLine);
    }
}

} // namespace
