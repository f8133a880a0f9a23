// tolvane-tool perft --search, black-box: the last line is the leaf count alone.

#include <gtest/gtest.h>

#include <string>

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

// The castling field states the rights, through both generators; a text without one keeps the
// rights the placement gives.
TEST(PerftCommand, TheCastlingFieldStatesTheRights)
{
    struct Case {
        const char* fen;
        const char* leaves;
    };
    const Case cases[] = {
        { "r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", "24" },
        { "r3k2r/8/8/8/8/8/8/R3K2R w Q - 0 1", "25" },
        { "r3k2r/8/8/8/8/8/8/R3K2R b kq - 0 1", "26" },
        { "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "26" },
        { "r3k2r/8/8/8/8/8/8/R3K2R w", "26" },
        { "r3k2r/8/8/8/8/8/8/4K2R w Kk - 0 1", "15" },
    };
    for (const char* generator : { "perft ", "perft --search " }) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(generator) + c.fen);
            const ToolRun run = RunTool(generator + ("'" + std::string(c.fen) + "' 1"));
            EXPECT_EQ(run.exitCode, 0);
            EXPECT_EQ(run.LastLine(), c.leaves);
        }
    }
}

} // namespace
