// The modern search under an address-space limit, black-box in every mode: with 64 threads and a
// large table asked, each search still starts and gives a legal move, and what memory cut short
// is said in the mode's own line.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/memory.h"
#include "platform/text.h"
#include "tests/engine/engineprocess.h"

namespace {

// The sanitizers reserve terabytes of address space for their shadow memory: no limit fits.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool SHADOW_MEMORY = true;
#else
constexpr bool SHADOW_MEMORY = false;
#endif
constexpr int PLIES = 4;

bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

struct LimitCase {
    const char* name;
    std::vector<std::string> switches;
    uint64_t limitMegabytes;
    std::vector<std::string> setup;
    const char* said; // the start of a line that tells of the cut; nullptr when none must come
};

// UCI: each move the engine gives, after thinking lines, comes back in the next position line,
// which refuses an illegal one with an info string.
void PlayUci(const LimitCase& c, std::string& output)
{
    TempDir dir;
    EngineProcess process(dir.Path(), c.switches, c.limitMegabytes * MEGABYTE);
    for (const std::string& line : c.setup)
        process.SendLine(line);
    std::string moves;
    size_t offset = 0;
    std::string line;
    for (int ply = 0; ply < PLIES; ++ply) {
        process.SendLine("position startpos" + (moves.empty() ? "" : " moves" + moves));
        process.SendLine("go movetime 200");
        const size_t searched = offset;
        ASSERT_TRUE(process.WaitForLine("bestmove", offset, line, 20000)) << process.Output();
        // A move that was searched for, not the first legal one.
        EXPECT_NE(process.Output().find("info depth", searched), std::string::npos) << line;
        const std::vector<std::string> words = SplitWords(line);
        ASSERT_GE(words.size(), 2u) << line;
        ASSERT_NE(words[1], "0000") << moves;
        moves += " " + words[1];
    }
    process.SendLine("isready");
    ASSERT_TRUE(process.WaitForLine("readyok", offset, line, 20000));
    EXPECT_EQ(process.Finish(), 0);
    output = process.Output();
    EXPECT_EQ(output.find("illegal"), std::string::npos) << moves;
}

// The xboard modes: each go makes the engine play the side to move, which it must do with a
// move of its own ("move ..."), never in silence.
void PlayXboard(const LimitCase& c, std::string& output)
{
    TempDir dir;
    EngineProcess process(dir.Path(), c.switches, c.limitMegabytes * MEGABYTE);
    for (const std::string& line : c.setup)
        process.SendLine(line);
    size_t offset = 0;
    std::string line;
    for (int ply = 0; ply < PLIES; ++ply) {
        process.SendLine("go");
        ASSERT_TRUE(process.WaitForLine("move ", offset, line, 20000)) << process.Output();
    }
    EXPECT_EQ(process.Finish(), 0);
    output = process.Output();
    EXPECT_EQ(output.find("Illegal"), std::string::npos);
}

// Whether a line of output starts with prefix.
bool HasLineStarting(const std::string& output, const std::string& prefix)
{
    for (const std::string& line : SplitLines(output))
        if (StartsWith(line, prefix))
            return true;
    return false;
}

TEST(MemoryLimit, EverySearchStartsAndGivesALegalMove)
{
    if (SHADOW_MEMORY)
        GTEST_SKIP() << "the sanitizers reserve terabytes of address space for their shadow memory";
    const std::vector<std::string> uci64 = { "uci", "setoption name Search value MODERN",
        "setoption name Threads value 64", "setoption name Hash value 1024", "isready" };
    const std::vector<std::string> uciHuge = { "uci", "setoption name Search value MODERN",
        "setoption name Threads value 64", "setoption name Hash value 65536", "isready" };
    const std::vector<std::string> extended
        = { "xboard", "protover 2", "cores 64", "memory 1024", "new", "level 40 0:10 0" };
    const std::vector<std::string> plain = { "xboard", "new", "level 40 0:10 0" };
    const LimitCase uciCases[] = {
        { "UCI, 64 threads and Hash 1024 in 300 MB", {}, 300, uci64,
            "info string 64 threads asked, " },
        { "UCI, 64 threads and Hash 65536 in 4 GB", {}, 4000, uciHuge,
            "info string the modern search's table takes " },
    };
    const LimitCase xboardCases[] = {
        { "extended mode, cores 64 in 300 MB", { "-x", "-sMODERN" }, 300, extended,
            "telluser 64 threads asked, " },
        { "extended mode, cores 64 in 4 GB", { "-x", "-sMODERN" }, 4000, extended, nullptr },
        { "plain mode, 64 threads in 300 MB", { "-sMODERN", "-c64" }, 300, plain, nullptr },
    };
    for (const bool isUci : { true, false }) {
        for (const LimitCase& c : isUci ? std::span<const LimitCase>(uciCases)
                                        : std::span<const LimitCase>(xboardCases)) {
            SCOPED_TRACE(c.name);
            std::string output;
            if (isUci)
                PlayUci(c, output);
            else
                PlayXboard(c, output);
            if (c.said != nullptr) {
                EXPECT_TRUE(HasLineStarting(output, c.said)) << output;
            }
        }
    }
}

} // namespace
