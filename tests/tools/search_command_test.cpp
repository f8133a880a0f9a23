// tolvane-tool search, epd and bench think, black-box: the tool is run as a developer runs it.

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

struct ToolRun {
    int exitCode;
    std::vector<std::string> lines; // standard output, or standard error when asked for
};

// Runs the tool with arguments (shell words); keeps standard output, or standard error alone.
ToolRun RunTool(const std::string& arguments, bool errorOutput = false)
{
    const std::string command = std::string(TOLVANE_TOOL_PATH) + " " + arguments
        + (errorOutput ? " 2>&1 >/dev/null" : " 2>/dev/null");
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return { -1, {} };
    ToolRun run { -1, {} };
    std::string line;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        line += buffer;
        if (line.back() == '\n') {
            line.pop_back();
            run.lines.push_back(line);
            line.clear();
        }
    }
    if (!line.empty())
        run.lines.push_back(line);
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

bool IsNumber(const std::string& word, bool signedNumber)
{
    const size_t first = signedNumber && word.size() > 1 && word[0] == '-' ? 1 : 0;
    return word.size() > first && word.find_first_not_of("0123456789", first) == std::string::npos;
}

// A move as the engine announces it: e2e4, e7e8Q, O-O, O-O-O.
bool IsMoveText(const std::string& word)
{
    if (word == "O-O" || word == "O-O-O")
        return true;
    if (word.size() != 4 && word.size() != 5)
        return false;
    for (const size_t i : { 0, 2 }) {
        if (word[i] < 'a' || word[i] > 'h' || word[i + 1] < '1' || word[i + 1] > '8')
            return false;
    }
    return word.size() == 4 || std::string("QRBN").find(word[4]) != std::string::npos;
}

std::vector<std::string> Words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// The words of a line with a mate score ("mate N") made one word, as any other score is.
std::vector<std::string> ScoreJoined(std::vector<std::string> w, size_t at)
{
    if (w.size() > at + 1 && w[at] == "mate" && IsNumber(w[at + 1], true) && w[at + 1] != "0") {
        w[at] = w[at + 1];
        w.erase(w.begin() + static_cast<std::ptrdiff_t>(at) + 1);
    }
    return w;
}

// "bestmove MOVE score SCORE nodes N", SCORE in centipawns or "mate N"
bool IsBestmoveLine(const std::string& line)
{
    const std::vector<std::string> w = ScoreJoined(Words(line), 3);
    return w.size() == 6 && w[0] == "bestmove" && IsMoveText(w[1]) && w[2] == "score"
        && IsNumber(w[3], true) && w[4] == "nodes" && IsNumber(w[5], false);
}

// "iteration score centiseconds nodes pv", the score as in the result line, each move of the
// variation followed by a blank.
bool IsThinkingLine(const std::string& line)
{
    const std::vector<std::string> w = ScoreJoined(Words(line), 1);
    if (w.size() < 5 || line.back() != ' ' || !IsNumber(w[0], false) || !IsNumber(w[1], true)
        || !IsNumber(w[2], false) || !IsNumber(w[3], false))
        return false;
    for (size_t i = 4; i < w.size(); ++i) {
        if (!IsMoveText(w[i]))
            return false;
    }
    return true;
}

TEST(SearchCommand, LastLineGivesMoveScoreAndNodes)
{
    struct Case {
        const char* arguments;
        const char* move; // nullptr: any move
        const char* score; // nullptr: any score
        bool thinking; // thinking lines come before the result
    };
    const Case cases[] = {
        // Mate in one: the back rank, found at once and scored as mate at the next ply.
        { "'6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1' 6", "d1d8", "mate 1", false },
        { "'3r2k1/8/8/8/8/8/5PPP/6K1 b - - 0 1' 6", "d8d1", "mate 1", false },
        // Mates of different lengths keep their distance, and a side mated sees it negative.
        { "'6k1/p4pp1/6n1/1p2p1qp/8/PPR1N1PK/4QP1P/6r1 b - - 0 1' 5", "g5h4", "mate 2", false },
        { "--modern '6k1/p4pp1/6n1/1p2p1qp/8/PPR1N1PK/4QP1P/6r1 b - - 0 1' 7", "g5h4", "mate 2",
            true },
        { "'7k/8/8/8/8/1r6/r7/7K w - - 0 1' 4", "h1g1", "mate -1", false },
        { "'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1' 4", nullptr, nullptr, true },
        // A second may end before the second iteration on a loaded machine (a debug build),
        // so thinking lines are allowed here, not required.
        { "--seconds 1 'r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1'",
            nullptr, nullptr, false },
        // One legal move: it is played.
        { "'k7/8/1K6/8/8/8/8/7R b - - 0 1' 5", "a8b8", nullptr, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ToolRun run = RunTool("search " + std::string(c.arguments));
        EXPECT_EQ(run.exitCode, 0);
        ASSERT_FALSE(run.lines.empty());
        const std::string& last = run.lines.back();
        EXPECT_TRUE(IsBestmoveLine(last)) << last;
        if (c.move != nullptr) {
            EXPECT_EQ(last.substr(0, last.find(" score")), std::string("bestmove ") + c.move);
        }
        if (c.score != nullptr) {
            EXPECT_NE(last.find(std::string(" score ") + c.score + " "), std::string::npos) << last;
        }
        for (size_t i = 0; i + 1 < run.lines.size(); ++i) {
            EXPECT_TRUE(IsThinkingLine(run.lines[i])) << run.lines[i];
        }
        if (c.thinking) {
            EXPECT_GE(run.lines.size(), 2u);
        }
    }
}

// The lines of a run with the time of each thinking line left out: a loaded machine may take a
// second longer, and that is all it may change.
std::vector<std::string> Untimed(const std::vector<std::string>& lines)
{
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        std::vector<std::string> w = Words(line);
        if (IsThinkingLine(line))
            w.erase(w.begin() + 2);
        std::string joined;
        for (const std::string& word : w)
            joined += word + " ";
        out.push_back(joined);
    }
    return out;
}

TEST(SearchCommand, SameSearchSameResult)
{
    const std::string arguments
        = "search 'r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 1' 5";
    const ToolRun first = RunTool(arguments);
    const ToolRun second = RunTool(arguments);
    ASSERT_FALSE(first.lines.empty());
    EXPECT_EQ(Untimed(first.lines), Untimed(second.lines));
}

TEST(SearchCommand, BadInputIsRefused)
{
    const char* const cases[] = {
        "search",
        "search 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1'",
        "search 'not a position' 3",
        "search 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1' 0",
        "search 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1' 40",
        "search 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1' 3x",
        "search 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1' 3 4",
        "search --seconds 0 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1'",
        "search --seconds 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1'",
        "search 3 --seconds 1",
        // The side not to move in check; mate and stalemate leave nothing to search.
        "search '4k3/8/8/8/8/8/8/r3K3 b - - 0 1' 3",
        "search '6rk/5Npp/8/8/8/8/8/6K1 b - - 0 1' 3",
        "search 'k7/2Q5/1K6/8/8/8/8/8 b - - 0 1' 3",
        "epd",
        "epd /nonexistent/suite.epd",
        "epd " TOLVANE_SOURCE_DIR "/tests/data/small_suite.epd --depth 0",
        "epd " TOLVANE_SOURCE_DIR "/tests/data/small_suite.epd --seconds",
        "epd " TOLVANE_SOURCE_DIR "/tests/data/small_suite.epd --nodes 5",
        "epd --modern " TOLVANE_SOURCE_DIR "/tests/data/small_suite.epd --nodes 0",
        "epd --modern " TOLVANE_SOURCE_DIR "/tests/data/small_suite.epd --nodes 5x",
        "bench thinking",
    };
    for (const char* arguments : cases) {
        SCOPED_TRACE(arguments);
        const ToolRun run = RunTool(arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.lines.empty());
        EXPECT_FALSE(RunTool(arguments, true).lines.empty()) << "no message on standard error";
    }
}

TEST(SearchCommand, ErrorsSayWhatIsWrong)
{
    struct Case {
        const char* arguments;
        const char* message; // the first line on standard error
    };
    const Case cases[] = {
        { "search 'not a position' 3",
            "tolvane-tool: search: FEN 'not a position': placement: 'p' on g8: a pawn on the first "
            "or last rank" },
        { "search '4k3/8/8/8/8/8/8/r3K3 b - - 0 1' 3",
            "tolvane-tool: search: FEN '4k3/8/8/8/8/8/8/r3K3 b - - 0 1': the side not to move is "
            "in check" },
        { "search 'k7/2Q5/1K6/8/8/8/8/8 b - - 0 1' 3",
            "tolvane-tool: search: FEN 'k7/2Q5/1K6/8/8/8/8/8 b - - 0 1': the side to move has no "
            "legal move" },
        { "search 'k7/2Q5/1K6/8/8/8/8/8 w - - 0 1' 40",
            "tolvane-tool: search: depth '40': not a whole number from 1 to 20" },
        { "search --seconds 0 'k7/2Q5/1K6/8/8/8/8/8 w - - 0 1'",
            "tolvane-tool: search: seconds '0': not a whole number from 1 to 86400" },
        { "epd /nonexistent/suite.epd",
            "tolvane-tool: epd: cannot read '/nonexistent/suite.epd' (not a readable file)" },
        { "epd " TOLVANE_SOURCE_DIR "/tests/data/small_suite.epd --nodes 5",
            "tolvane-tool: epd: --nodes limits the modern search only (with --modern)" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ToolRun run = RunTool(c.arguments, true);
        ASSERT_FALSE(run.lines.empty());
        EXPECT_EQ(run.lines.front(), c.message);
    }
}

TEST(EpdCommand, EachRecordThenTheCount)
{
    const std::string suite = TOLVANE_SOURCE_DIR "/tests/data/small_suite.epd";
    const ToolRun run = RunTool("epd " + suite + " --depth 4");
    EXPECT_EQ(run.exitCode, 0);
    const std::vector<std::string> expected = {
        "mate.1 Rd8 solved", // bm in SAN with its mate sign
        "queen.1 Rxd5 solved", // bm in coordinates, am not chosen, a quoted semicolon
        "avoid.1 Rd8 unsolved, expected not Rd8+!", // the move to avoid, written with marks
        "no.queen unreadable", // a bm that is no legal move
        "line 6 unreadable", // not a record; the blank line is no record
        "solved 2 of 3, 2 unreadable",
    };
    EXPECT_EQ(run.lines, expected);

    const ToolRun errors = RunTool("epd " + suite + " --depth 4", true);
    ASSERT_EQ(errors.lines.size(), 2u);
    EXPECT_NE(errors.lines[0].find("line 5"), std::string::npos) << errors.lines[0];
    EXPECT_NE(errors.lines[0].find("'Qh5'"), std::string::npos) << errors.lines[0];
    EXPECT_NE(errors.lines[1].find("line 6: position refused"), std::string::npos)
        << errors.lines[1];
}

// A node limit makes the modern search's answers the same from run to run, however long each
// node takes: the same lines twice.
TEST(EpdCommand, ModernSearchByNodesIsRepeatable)
{
    const std::string suite = TOLVANE_SOURCE_DIR "/tests/data/small_suite.epd";
    const ToolRun first = RunTool("epd --modern " + suite + " --nodes 3000");
    const ToolRun second = RunTool("epd --modern " + suite + " --nodes 3000");
    EXPECT_EQ(first.exitCode, 0);
    ASSERT_FALSE(first.lines.empty());
    EXPECT_EQ(first.lines.front(), "mate.1 Rd8 solved");
    EXPECT_EQ(first.lines.back(), "solved 2 of 3, 2 unreadable");
    EXPECT_EQ(first.lines, second.lines);
}

// The last line of a bench part is its node count alone, the search's signature (the figure
// itself is checked against the commit messages by scripts/check_bench.sh).
TEST(BenchThink, LastLineIsTheNodeCount)
{
    const ToolRun run = RunTool("bench think 1");
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_FALSE(run.lines.empty());
    EXPECT_TRUE(IsNumber(run.lines.back(), false)) << run.lines.back();
    EXPECT_NE(run.lines.back(), "0");
}

} // namespace
