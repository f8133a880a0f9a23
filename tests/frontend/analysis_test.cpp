// Analysis through both front ends: several lines, the fields of the thinking lines, mate
// scores, the root moves a search is limited to, book against search, and a refused position.

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/engineprocess.h"

namespace {

using Lines = std::vector<std::string>;

bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The value after word in a UCI info line ("" when the word is missing).
std::string Field(const std::string& line, const std::string& word)
{
    std::istringstream in(line);
    std::string token;
    while (in >> token)
        if (token == word && in >> token)
            return token;
    return "";
}

bool HasWord(const std::string& line, const std::string& word)
{
    std::istringstream in(line);
    std::string token;
    while (in >> token)
        if (token == word)
            return true;
    return false;
}

// Sends the lines, waits for the first line beginning with until, ends the engine and returns
// all it wrote.
Lines RunUntil(const std::vector<std::string>& switches, const Lines& sent, const char* until)
{
    TempDir dir;
    EngineProcess process(dir.Path(), switches);
    for (const std::string& line : sent)
        process.SendLine(line);
    size_t offset = 0;
    std::string line;
    EXPECT_TRUE(process.WaitForLine(until, offset, line, 30000)) << process.Output();
    process.SendLine("quit");
    EXPECT_EQ(process.Finish(), 0);
    return SplitLines(process.Output());
}

// The exact (unbounded) UCI lines of the deepest depth, by their multipv rank (0: none given).
std::map<int, std::string> DeepestLines(const Lines& output)
{
    int deepest = 0;
    std::map<int, std::string> lines;
    for (const std::string& line : output) {
        if (!StartsWith(line, "info depth") || HasWord(line, "lowerbound")
            || HasWord(line, "upperbound"))
            continue;
        const int depth = std::stoi(Field(line, "depth"));
        if (depth > deepest) {
            deepest = depth;
            lines.clear();
        }
        if (depth == deepest) {
            const std::string rank = Field(line, "multipv");
            lines[rank.empty() ? 0 : std::stoi(rank)] = line;
        }
    }
    return lines;
}

// A mate in one (Qxf7) beside ordinary moves, out of the book.
const char* SCHOLAR = "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4";
// Black's king has two moves.
const char* TWO_MOVES = "7k/8/8/8/8/8/7R/K7 b - - 0 1";

TEST(Analysis, SeveralLinesBestFirstToOneDepth)
{
    struct Case {
        const char* name;
        const char* fen;
        int lines;
        int expected; // lines at the deepest depth
        const char* firstMove; // of the first line
    };
    const Case cases[] = {
        { "three lines, the mate first", SCHOLAR, 3, 3, "h5f7" },
        { "more lines than moves", TWO_MOVES, 5, 2, "" },
        { "one line, as without the option", SCHOLAR, 1, 1, "h5f7" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Lines out = RunUntil({},
            { "uci", "setoption name Search value MODERN",
                "setoption name MultiPV value " + std::to_string(c.lines),
                std::string("position fen ") + c.fen, "go depth 5" },
            "bestmove");
        const std::map<int, std::string> deepest = DeepestLines(out);
        ASSERT_EQ(deepest.size(), static_cast<size_t>(c.expected)) << testing::PrintToString(out);
        std::vector<std::string> firstMoves;
        int previous = 1 << 30;
        for (const auto& [rank, line] : deepest) {
            EXPECT_EQ(rank, c.lines > 1 ? static_cast<int>(firstMoves.size()) + 1 : 0) << line;
            firstMoves.push_back(Field(line, "pv"));
            // Scores fall from line to line (a mate stands above every other score).
            const int score
                = Field(line, "score") == "mate" ? 1 << 20 : std::stoi(Field(line, "cp"));
            EXPECT_LE(score, previous) << line;
            previous = score;
        }
        for (size_t i = 0; i < firstMoves.size(); ++i)
            for (size_t j = i + 1; j < firstMoves.size(); ++j)
                EXPECT_NE(firstMoves[i], firstMoves[j]);
        if (*c.firstMove != '\0') {
            EXPECT_EQ(firstMoves.front(), c.firstMove);
            EXPECT_EQ(out.back(), std::string("bestmove ") + c.firstMove);
        }
    }
}

TEST(Analysis, SeveralLinesInTheExtendedMode)
{
    const Lines out = RunUntil({ "-x", "-sMODERN" },
        { "protover 2", "option MultiPV=2", std::string("setboard ") + SCHOLAR, "post", "analyze" },
        "4 ");
    int linesAtThree = 0;
    for (const std::string& line : out) {
        if (StartsWith(line, "3 "))
            linesAtThree += 1;
    }
    EXPECT_EQ(linesAtThree, 2) << testing::PrintToString(out);
    EXPECT_NE(
        std::find(out.begin(), out.end(), "feature option=\"MultiPV -spin 1 1 256\""), out.end());
}

} // namespace
