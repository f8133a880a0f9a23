#pragma once
// Runs the built tolvane-tool as a shell would, with a shell-quoted argument text, and keeps
// its exit status and its output lines, standard output and standard error apart.

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "tests/engine/engineprocess.h"

struct ToolRun {
    int exitCode = -1;
    std::vector<std::string> out;
    std::vector<std::string> err;

    std::string LastLine() const { return out.empty() ? "" : out.back(); }
};

inline std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

inline ToolRun RunTool(const std::string& arguments)
{
    const TempDir dir;
    const std::string command
        = std::string(TOLVANE_TOOL_PATH) + " " + arguments + " 2>" + dir.File("stderr");
    ToolRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    std::string text;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        text += buffer;
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = SplitLines(text);
    run.err = SplitLines(dir.Read("stderr"));
    return run;
}

// The tool refuses arguments with status 2, nothing on standard output and firstLine as the
// first line on standard error.
inline void ExpectRefused(const std::string& arguments, const std::string& firstLine)
{
    SCOPED_TRACE(arguments);
    const ToolRun run = RunTool(arguments);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.out.empty());
    ASSERT_FALSE(run.err.empty());
    EXPECT_EQ(run.err[0], firstLine);
}
