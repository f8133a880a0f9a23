// Playing below full strength through both front ends: the move is legal, a decided position
// gets its best move, and the strength settings at full strength leave the search as it is.

#include <set>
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

// Runs a UCI session: the lines are sent in turn, each go waited for to its bestmove. Returns
// every line the engine wrote.
Lines UciRun(const Lines& sent)
{
    TempDir dir;
    EngineProcess process(dir.Path());
    size_t offset = 0;
    for (const std::string& line : sent) {
        process.SendLine(line);
        std::string found;
        if (StartsWith(line, "go")) {
            EXPECT_TRUE(process.WaitForLine("bestmove", offset, found, 30000)) << line;
        }
    }
    process.SendLine("quit");
    EXPECT_EQ(process.Finish(), 0);
    return SplitLines(process.Output());
}

Lines Matching(const Lines& lines, const std::string& prefix)
{
    Lines found;
    for (const std::string& line : lines)
        if (StartsWith(line, prefix))
            found.push_back(line);
    return found;
}

// A mate in one (Qxf7) beside ordinary moves, out of the book.
const char* SCHOLAR = "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4";
// Black's queen stands en prise to a pawn, the only piece that attacks it: cxd4 alone wins.
const char* HANGING_QUEEN = "rnb1kbnr/pppp1ppp/8/4p3/3q4/2P5/PP1PPPPP/RNBQKBNR w KQkq - 0 3";
// Black's king has one move.
const char* ONE_MOVE = "7k/8/8/8/8/8/6R1/K7 b - - 0 1";
// A quiet middle game with many moves near the best.
const char* MIDDLE_GAME = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8";

// The lowest strength, by each setting, with the moves a decided position allows; every
// search of the position (several, for several draws of the error) plays one of them.
TEST(Strength, LimitedSearchPlaysLegalAndDecidedMoves)
{
    const Lines weakest[] = {
        { "setoption name UCI_LimitStrength value true", "setoption name UCI_Elo value 1350" },
        { "setoption name Skill Level value 0" },
    };
    struct Case {
        const char* name;
        std::string position; // after "position "
        const char* expected; // the one move allowed; "" for any legal one
    };
    const Case cases[] = {
        { "the mate in one", std::string("fen ") + SCHOLAR, "h5f7" },
        { "the only winning move", std::string("fen ") + HANGING_QUEEN, "c3d4" },
        { "the only move", std::string("fen ") + ONE_MOVE, "h8h7" },
        { "an ordinary position", "startpos moves e2e4 e7e5 g1f3", "" },
    };
    constexpr int SEARCHES = 4;
    const std::string go = "go wtime 5000 btime 5000 winc 50 binc 50";
    for (const Lines& setting : weakest) {
        for (const Case& c : cases) {
            SCOPED_TRACE(setting.back() + ": " + c.name);
            Lines sent = { "uci", "setoption name Search value MODERN" };
            sent.insert(sent.end(), setting.begin(), setting.end());
            for (int i = 0; i < SEARCHES; ++i) {
                sent.push_back("position " + c.position);
                sent.push_back(go);
            }
            const Lines moves = Matching(UciRun(sent), "bestmove ");
            ASSERT_EQ(moves.size(), static_cast<size_t>(SEARCHES));
            for (const std::string& line : moves) {
                const std::string move = WordAfter(line, "bestmove");
                if (*c.expected != '\0') {
                    EXPECT_EQ(move, c.expected);
                    continue;
                }
                // Legal: the position takes it as a move.
                const Lines after
                    = UciRun({ "uci", "position " + c.position + " " + move, "isready" });
                EXPECT_TRUE(Matching(after, "info string illegal").empty()) << move;
            }
        }
    }
}

// The error is made: searches of a quiet position at the lowest strength do not all play one
// move (each of its four lines is chosen about as often as the others).
TEST(Strength, LowestStrengthVariesItsMoves)
{
    constexpr int SEARCHES = 8;
    Lines sent
        = { "uci", "setoption name Search value MODERN", "setoption name Skill Level value 0" };
    const std::string go = "go wtime 5000 btime 5000";
    for (int i = 0; i < SEARCHES; ++i) {
        sent.push_back(std::string("position fen ") + MIDDLE_GAME);
        sent.push_back(go);
    }
    const Lines moves = Matching(UciRun(sent), "bestmove ");
    ASSERT_EQ(moves.size(), static_cast<size_t>(SEARCHES));
    std::set<std::string> distinct;
    for (const std::string& line : moves)
        distinct.insert(WordAfter(line, "bestmove"));
    EXPECT_GT(distinct.size(), 1u) << testing::PrintToString(moves);
}

// The extended xboard mode's options limit the strength of a game's moves: set as a front end
// sets them after protover, and as gnome-chess's easy level sends them (its lines of
// engines.conf, right after "xboard" and "random").
TEST(Strength, ExtendedModeOptionsLimitTheGame)
{
    const Lines setups[] = {
        { "protover 2", "option LimitStrength=1", "option Elo=1350" },
        { "xboard", "random", "easy", "option SkillLevel=0" },
    };
    for (const Lines& setup : setups) {
        SCOPED_TRACE(setup.back());
        TempDir dir;
        EngineProcess process(dir.Path(), { "-x" });
        for (const std::string& line : setup)
            process.SendLine(line);
        for (const char* line : { "new", "force" })
            process.SendLine(line);
        process.SendLine(std::string("setboard ") + SCHOLAR);
        process.SendLine("go");
        size_t offset = 0;
        std::string line;
        EXPECT_TRUE(process.WaitForLine("move ", offset, line, 30000)) << process.Output();
        EXPECT_EQ(line, "move h5f7");
        process.SendLine("quit");
        EXPECT_EQ(process.Finish(), 0);
    }
}

// At full strength, by either setting, a search to a depth is the search without them: the
// same move after the same nodes. Below it the same search stops far sooner.
TEST(Strength, FullStrengthIsTheSearchAsItIs)
{
    // The last thinking line's depth and nodes, and the bestmove line.
    const auto lastSearch = [](const Lines& options) {
        Lines sent = { "uci", "setoption name Search value MODERN" };
        sent.insert(sent.end(), options.begin(), options.end());
        sent.push_back(std::string("position fen ") + MIDDLE_GAME);
        sent.push_back("go depth 9");
        const Lines out = UciRun(sent);
        const Lines info = Matching(out, "info depth ");
        const Lines best = Matching(out, "bestmove ");
        EXPECT_FALSE(info.empty());
        EXPECT_EQ(best.size(), 1u);
        if (info.empty() || best.empty())
            return std::string();
        return WordAfter(info.back(), "depth") + " " + WordAfter(info.back(), "nodes") + " "
            + best.back();
    };
    const std::string plain = lastSearch({});
    ASSERT_EQ(plain.rfind("9 ", 0), 0u) << plain;
    const Lines fullStrength[] = {
        { "setoption name Skill Level value 20" },
        { "setoption name UCI_Elo value 1350", "setoption name UCI_LimitStrength value false" },
        { "setoption name Skill Level value 3", "setoption name Skill Level value 20" },
    };
    for (const Lines& options : fullStrength) {
        SCOPED_TRACE(options.back());
        EXPECT_EQ(lastSearch(options), plain);
    }
    const std::string limited = lastSearch({ "setoption name Skill Level value 0" });
    EXPECT_LT(std::stoi(limited), 9) << limited;
}

// Below the top Elo the plan's nodes were measured with the hand-made evaluation, which the
// limited search keeps whichever evaluation Eval names: the same thinking lines either way.
TEST(Strength, LimitedSearchKeepsTheHandMadeEvaluation)
{
    const auto thinking = [](const std::string& eval) {
        const Lines out = UciRun({ "uci", "setoption name Eval value " + eval,
            "setoption name UCI_LimitStrength value true", "setoption name UCI_Elo value 2000",
            std::string("position fen ") + MIDDLE_GAME, "go depth 6" });
        Lines lines;
        for (const std::string& line : Matching(out, "info depth "))
            lines.push_back(line.substr(0, line.find(" nps ")) + line.substr(line.find(" pv ")));
        return lines;
    };
    const Lines handMade = thinking("HCE");
    ASSERT_FALSE(handMade.empty());
    EXPECT_EQ(thinking("NNUE"), handMade);
}

} // namespace
