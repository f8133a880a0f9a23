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
// all it wrote; with book, the engine's folder holds the engine's book.
Lines RunUntil(const std::vector<std::string>& switches, const Lines& sent, const char* until,
    bool book = false)
{
    TempDir dir;
    if (book)
        dir.Write("Tolvane.bo2", ReadWholeFile(TOLVANE_DEFAULT_BOOK));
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
        const int depth = std::stoi(WordAfter(line, "depth"));
        if (depth > deepest) {
            deepest = depth;
            lines.clear();
        }
        if (depth == deepest) {
            const std::string rank = WordAfter(line, "multipv");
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
            firstMoves.push_back(WordAfter(line, "pv"));
            // Scores fall from line to line (a mate stands above every other score).
            const int score
                = WordAfter(line, "score") == "mate" ? 1 << 20 : std::stoi(WordAfter(line, "cp"));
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

// In a book position only a move of a game on its clock comes from the book; a search with
// another limit, or any search while the front end analyses, searches.
TEST(Analysis, OnlyAGameOnItsClockPlaysFromTheBook)
{
    struct Case {
        const char* name;
        std::vector<std::string> switches;
        Lines sent;
        const char* answer; // the start of the line that answers
        const char* thinking; // the start of a thinking line; "" for a book move (no thinking)
    };
    const char* modern = "setoption name Search value MODERN";
    const char* clock = "go wtime 5000 btime 5000";
    const Case cases[] = {
        { "UCI clock", {}, { "uci", "position startpos", clock }, "bestmove", "" },
        { "UCI depth", {}, { "uci", "position startpos", "go depth 4" }, "bestmove", "info depth" },
        { "UCI movetime", {}, { "uci", "position startpos", "go movetime 200" }, "bestmove",
            "info depth" },
        { "UCI mate", {}, { "uci", "position startpos", "go mate 2" }, "bestmove", "info depth" },
        { "UCI nodes", {}, { "uci", modern, "position startpos", "go nodes 3000" }, "bestmove",
            "info depth" },
        { "UCI clock while analysing", {},
            { "uci", "setoption name UCI_AnalyseMode value true", "position startpos", clock },
            "bestmove", "info depth" },
        { "UCI clock after analysing", {},
            { "uci", "setoption name UCI_AnalyseMode value true",
                "setoption name UCI_AnalyseMode value false", "position startpos", clock },
            "bestmove", "" },
        { "extended, a game's move", { "-x" }, { "new", "post", "go" }, "move ", "" },
        { "extended, a depth per move", { "-x" }, { "new", "post", "sd 3", "go" }, "move ", "3 " },
        { "extended, a time per move", { "-x", "-sMODERN" }, { "new", "post", "st 1", "go" },
            "move ", "2 " },
        { "plain, as the design plays", {}, { "new", "post", "go" }, "move ", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Lines out = RunUntil(c.switches, c.sent, c.answer, true);
        bool thought = false;
        for (const std::string& line : out)
            thought = thought || (*c.thinking != '\0' && StartsWith(line, c.thinking));
        EXPECT_EQ(thought, *c.thinking != '\0') << testing::PrintToString(out);
        if (*c.thinking == '\0') {
            for (const std::string& line : out)
                EXPECT_FALSE(StartsWith(line, "info depth")) << line;
        }
    }
}

// The fields of the modern search's info lines, and what the classic search says of them.
TEST(Analysis, InfoLinesCarryWhatClientsRead)
{
    const Lines out = RunUntil({},
        { "uci", "setoption name Search value MODERN", "setoption name UCI_ShowWDL value true",
            "position fen r1bqkbnr/1ppp1ppp/p1n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 0 4",
            "go depth 8" },
        "bestmove");
    int exact = 0;
    int bounds = 0;
    for (const std::string& line : out) {
        if (!StartsWith(line, "info depth"))
            continue;
        SCOPED_TRACE(line);
        const int depth = std::stoi(WordAfter(line, "depth"));
        EXPECT_GE(std::stoi(WordAfter(line, "seldepth")), depth);
        const int hashfull = std::stoi(WordAfter(line, "hashfull"));
        EXPECT_TRUE(hashfull >= 0 && hashfull <= 1000);
        EXPECT_EQ(WordAfter(line, "tbhits"), "0");
        EXPECT_EQ(WordAfter(line, "multipv"), "");
        // wdl W D L: three chances in permille that add up to a thousand.
        std::istringstream in(line.substr(line.find(" wdl ") + 5));
        int win = -1, draw = -1, loss = -1;
        ASSERT_TRUE(in >> win >> draw >> loss);
        EXPECT_TRUE(win >= 0 && draw >= 0 && loss >= 0);
        EXPECT_EQ(win + draw + loss, 1000);
        const bool bound = HasWord(line, "lowerbound") || HasWord(line, "upperbound");
        (bound ? bounds : exact) += 1;
    }
    EXPECT_GE(exact, 8);
    EXPECT_GE(bounds, 1) << "a window fails in this search";

    // The classic search: no such fields, and a word on what it does not show.
    const Lines classic = RunUntil({},
        { "uci", "setoption name Search value CLASSIC", "setoption name UCI_ShowWDL value true",
            "setoption name MultiPV value 2", "position startpos moves e2e4 e7e5",
            "go depth 4 searchmoves a2a3" },
        "bestmove");
    for (const char* said : { "info string MultiPV 2: the classic search shows one line",
             "info string searchmoves: the classic search searches every move",
             "info string UCI_ShowWDL: the chances are the modern search's; the classic search "
             "shows none" })
        EXPECT_NE(std::find(classic.begin(), classic.end(), said), classic.end()) << said;
    for (const std::string& line : classic)
        for (const char* field : { " seldepth ", " wdl ", " hashfull ", " multipv " })
            EXPECT_EQ(line.find(field), std::string::npos) << line;
}

// After its first second the search says which root move it is on.
// A root move is named once it starts after the first second; 1.5 s more leave a loaded machine
// time to reach the next root move.
TEST(Analysis, CurrentMoveAfterTheFirstSecond)
{
    const Lines out = RunUntil({},
        { "uci", "setoption name Search value MODERN", "position startpos", "go movetime 2500" },
        "bestmove");
    int shown = 0;
    for (const std::string& line : out) {
        if (!HasWord(line, "currmove"))
            continue;
        shown += 1;
        EXPECT_EQ(WordAfter(line, "currmove").size(), 4u) << line;
        EXPECT_GE(std::stoi(WordAfter(line, "currmovenumber")), 1) << line;
        EXPECT_LE(std::stoi(WordAfter(line, "currmovenumber")), 20) << line;
    }
    EXPECT_GE(shown, 1) << testing::PrintToString(out);
}

// searchmoves keeps the modern search to the moves given; none of them legal: every move.
TEST(Analysis, SearchMovesLimitTheRoot)
{
    struct Case {
        const char* go;
        int lines; // MultiPV
        std::vector<std::string> allowed; // empty: any move
        size_t linesShown;
    };
    const Case cases[] = {
        { "go depth 5 searchmoves a2a3 h2h4", 1, { "a2a3", "h2h4" }, 1 },
        { "go movetime 300 searchmoves a2a3", 1, { "a2a3" }, 1 },
        { "go depth 4 searchmoves a2a3 h2h4", 3, { "a2a3", "h2h4" }, 2 },
        { "go depth 4 searchmoves a2a5 e1e3", 1, {}, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.go);
        const Lines out = RunUntil({},
            { "uci", "setoption name Search value MODERN",
                "setoption name MultiPV value " + std::to_string(c.lines),
                "position startpos moves e2e4 e7e5", c.go },
            "bestmove");
        const std::string best = WordAfter(out.back(), "bestmove");
        EXPECT_EQ(DeepestLines(out).size(), c.linesShown);
        if (c.allowed.empty())
            continue;
        EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), best), c.allowed.end()) << best;
        for (const std::string& line : out)
            if (StartsWith(line, "info depth") && !HasWord(line, "currmove")) {
                const std::string first = WordAfter(line, "pv");
                EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), first), c.allowed.end())
                    << line;
            }
    }
}

// The first whole word of each extended-mode thinking line's variation (after the tab).
std::vector<std::string> FirstMoves(const Lines& out)
{
    std::vector<std::string> moves;
    for (const std::string& line : out) {
        const size_t tab = line.find('\t');
        if (line.empty() || line[0] < '1' || line[0] > '9' || tab == std::string::npos)
            continue;
        std::istringstream in(line.substr(tab + 1));
        std::string move;
        in >> move;
        moves.push_back(move);
    }
    return moves;
}

// The extended mode's thinking lines: the extra fields, mates in moves, the first iteration of
// the classic search, and exclude and include in analysis.
TEST(Analysis, ExtendedModeThinkingLines)
{
    const char* mateInOne = "setboard 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1";
    const char* matedInOne = "setboard 7k/8/8/8/8/1r6/r7/7K w - - 0 1";
    struct Case {
        const char* name;
        std::vector<std::string> switches;
        Lines sent;
        const char* awaited; // the start of the thinking line that must come
    };
    const Case cases[] = {
        { "classic, mate in one at the first iteration", { "-x" }, { "post", mateInOne, "analyze" },
            "1 100001 " },
        { "modern, mate in one", { "-x", "-sMODERN" }, { "post", mateInOne, "analyze" },
            "2 100001 " },
        { "classic, mated in one", { "-x" }, { "post", matedInOne, "analyze" }, "1 -100001 " },
        { "modern, mated in one", { "-x", "-sMODERN" }, { "post", matedInOne, "analyze" },
            "2 -100001 " },
        { "modern, a move searched to a depth", { "-x", "-sMODERN" },
            { "post", mateInOne, "sd 3", "go" }, "3 100001 " },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Lines out = RunUntil(c.switches, c.sent, c.awaited);
        for (const std::string& line : out) {
            if (!StartsWith(line, c.awaited))
                continue;
            // depth score time nodes, then selective depth, speed, tablebase hits, a tab.
            std::istringstream in(line);
            long fields[7] = {};
            for (long& field : fields)
                EXPECT_TRUE(in >> field) << line;
            EXPECT_GE(fields[4], fields[0]) << line;
            EXPECT_NE(line.find("\t"), std::string::npos) << line;
        }
    }

    // exclude and include: the analysis keeps to the moves left.
    const Lines out = RunUntil(
        { "-x", "-sMODERN" }, { "protover 2", "post", mateInOne, "exclude d1d8", "analyze" }, "4 ");
    EXPECT_NE(std::find(out.begin(), out.end(),
                  "feature myname=\"Tolvane 0.01a\" name=1 ping=1 setboard=1 sigint=0 "
                  "analyze=1 colors=0 memory=1 smp=1 exclude=1 egt=\"gaviota\" "
                  "variants=\"normal,fischerandom\""),
        out.end());
    for (const std::string& move : FirstMoves(out))
        EXPECT_NE(move, "d1d8");
    const Lines only = RunUntil({ "-x", "-sMODERN" },
        { "post", mateInOne, "exclude all", "include g2g3", "exclude z9", "analyze" }, "3 ");
    EXPECT_NE(std::find(only.begin(), only.end(), "Error (command not legal now): exclude z9"),
        only.end());
    for (const std::string& move : FirstMoves(only))
        EXPECT_EQ(move, "g2g3");
    const Lines all = RunUntil({ "-x", "-sMODERN" },
        { "post", mateInOne, "exclude all", "include all", "analyze" }, "1 100001");
    EXPECT_FALSE(all.empty());
}

} // namespace
