// tolvane-tool eval, black-box: the last line is the evaluation for the side to move alone.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {

struct ToolRun {
    int exitCode;
    std::string lastLine;
};

ToolRun RunTool(const std::string& arguments)
{
    const std::string command
        = std::string(TOLVANE_TOOL_PATH) + " eval " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return { -1, "" };
    std::string line;
    std::string last;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        line += buffer;
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
            last = line;
            line.clear();
        }
    }
    const int status = pclose(pipe);
    return { WIFEXITED(status) ? WEXITSTATUS(status) : -1, last };
}

TEST(EvalCommand, PrintsTheEvaluationLast)
{
    struct Case {
        const char* arguments;
        int exitCode;
        const char* lastLine;
    };
    const Case cases[] = {
        { "'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1'", 0, "0" },
        { "'4k3/8/8/8/8/8/8/R3K3 w - -'", 0, "2193" },
        // The FEN may also come as separate words.
        { "4k3/8/8/8/8/8/8/R3K3 b - -", 0, "-2193" },
        { "'not a position'", 1, "" },
        { "", 2, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ToolRun run = RunTool(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        if (c.exitCode == 0) {
            EXPECT_EQ(run.lastLine, c.lastLine);
        }
    }
}

} // namespace
