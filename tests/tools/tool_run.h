#pragma once
// Runs the built tolvane-tool as a shell would, with a shell-quoted argument text, and keeps
// its exit status and its output lines, standard output and standard error apart.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/engineprocess.h"

using ToolRun = ShellRun;

inline ToolRun RunTool(const std::string& arguments)
{
    const TempDir dir;
    return RunShell(std::string(TOLVANE_TOOL_PATH) + " " + arguments + " 2>" + dir.File("stderr"),
        dir.File("stderr"));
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
