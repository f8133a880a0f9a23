// tolvane-tool perft --search, black-box: the last line is the leaf count alone.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {

struct ToolRun {
    int exitCode;
    std::string lastLine;
};

ToolRun RunSearchPerft(const std::string& arguments)
{
    const std::string command
        = std::string(TOLVANE_TOOL_PATH) + " perft --search " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return { -1, "" };
    std::string text;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        text += buffer;
    const int status = pclose(pipe);
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    const size_t cut = text.rfind('\n');
    return { WIFEXITED(status) ? WEXITSTATUS(status) : -1,
        cut == std::string::npos ? text : text.substr(cut + 1) };
}

TEST(SearchPerftCommand, PrintsTheLeafCountLast)
{
    struct Case {
        const char* arguments;
        bool succeeds;
        const char* lastLine;
    };
    const Case cases[] = {
        { "'r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1' 3", true,
            "97862" },
        { "'8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1' 4", true, "43238" },
        { "'not a position' 2", false, "" },
        { "'4k3/8/8/8/8/8/8/4K3 w - -' x", false, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ToolRun run = RunSearchPerft(c.arguments);
        if (c.succeeds) {
            EXPECT_EQ(run.exitCode, 0);
            EXPECT_EQ(run.lastLine, c.lastLine);
        } else {
            EXPECT_NE(run.exitCode, 0);
        }
    }
}

} // namespace
