// tolvane-tool perft --search, black-box: the last line is the leaf count alone.

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// With --960 the castling field may name rook files, through both generators; divide writes
// castling as the king taking its rook. Without it such a field is refused, saying why.
TEST(PerftCommand, Chess960PositionsWithTheFlag)
{
    constexpr const char* FEN
        = "'bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9'";
    for (const char* generator : { "perft --960 ", "perft --960 --search " }) {
        SCOPED_TRACE(generator);
        const ToolRun run = RunTool(generator + std::string(FEN) + " 3");
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.LastLine(), "12189");
    }
    const ToolRun divide = RunTool("divide --960 'k4r2/8/8/8/8/7b/7P/6KR w H - 0 1' 2");
    EXPECT_EQ(divide.exitCode, 0);
    EXPECT_EQ(divide.out, (std::vector<std::string> { "g1h1 23", "total 23" }));
    ExpectRefused(std::string("perft ") + FEN + " 3",
        std::string("tolvane-tool: perft: FEN ") + FEN
            + ": castling: rook files (Shredder-FEN) are read only with --960");
}

} // namespace
