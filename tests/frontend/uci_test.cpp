/*
 * Checks the UCI front end from the outside: UCI lines go to an engine process and its output
 * lines are compared with what the protocol and the engine's own messages require. Most tests are
 * tables whose rows each get a fresh temporary directory and process, so no option, position or
 * search carries over from one row to the next. UciSession serves the tests that compare a whole
 * transcript, waiting at each self-ending go so that the next line cannot cut the search short.
 * Tests about timing or held answers drive the process directly and carry an offset through the
 * output, so that each wait looks for a new line. The output is mostly examined as a whole once
 * the process has finished, together with its exit status.
 */
#include "frontend/uci.h"

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/text.h"
#include "tests/engine/engineprocess.h"

namespace {

using Lines = std::vector<std::string>;

// The whole reply to "uci" at default settings, in the order the engine gives it. The defaults
// printed are the current settings, so a second "uci" after a setoption differs from this list in
// the changed lines. Expected transcripts start with it because their sessions send "uci" first;
// an option added, moved or given another default must be changed here as well.
const Lines IDENTITY = { "id name Tolvane 0.01", "id author the tolvane developers",
    "option name Hash type spin default 13 min 7 max 65536",
    "option name Ponder type check default false",
    "option name Search type combo default MODERN var CLASSIC var MODERN",
    "option name Eval type combo default NNUE var HCE var NNUE",
    "option name EvalFile type string default built-in",
    "option name Threads type spin default 1 min 1 max 64",
    "option name MultiPV type spin default 1 min 1 max 256",
    "option name UCI_AnalyseMode type check default false",
    "option name UCI_ShowWDL type check default false",
    "option name OwnBook type check default true",
    "option name GaviotaTbPath type string default <empty>", "option name Clear Hash type button",
    "option name UCI_Chess960 type check default false",
    "option name UCI_LimitStrength type check default false",
    "option name UCI_Elo type spin default 2500 min 1350 max 2500",
    "option name Skill Level type spin default 20 min 0 max 20", "uciok" };

// The first list is taken by value, so IDENTITY can be extended for one expectation without being
// altered for the others. Calls nest to join three parts, as in identity, "readyok", identity.
Lines Concat(Lines a, const Lines& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A text shorter than the prefix is simply unequal: compare clips the length to what is there, and
// position 0 is valid even in an empty string.
bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Sends the lines in turn; after a "go" that ends by itself, waits for its bestmove before the
// next line. Returns the output after the banner without the thinking lines ("info depth").
Lines UciSession(const Lines& sent, int* status = nullptr)
{
    TempDir dir;
    EngineProcess process(dir.Path());
    // One offset serves the whole session. If it began at 0 for every go, the second go would be
    // satisfied by the bestmove of the first, and the next line would be sent while the second
    // search still ran.
    size_t offset = 0;
    for (const std::string& line : sent) {
        process.SendLine(line);
        // An infinite or ponder search gives no answer until it is released, so waiting here would
        // only run into the time limit. The words are looked for in any line, but the result
        // counts only for lines that start with "go ".
        const bool holds = line.find("infinite") != std::string::npos
            || line.find("ponder") != std::string::npos;
        std::string found;
        if (StartsWith(line, "go ") && !holds) {
            // A fatal assertion needs a function that returns void, so a missing bestmove is
            // recorded as a failure and the session goes on to its end.
            EXPECT_TRUE(process.WaitForLine("bestmove", offset, found)) << line;
        }
    }
    // The output is read only after the process has ended, so the list also holds what was written
    // after the last line was sent.
    const int result = process.Finish();
    if (status != nullptr)
        *status = result;
    Lines lines;
    // Thinking lines carry times and node counts that differ from run to run, so they are left
    // out; what remains can be compared exactly.
    for (const std::string& line : SplitLines(process.Output()))
        if (!StartsWith(line, "info depth"))
            lines.push_back(line);
    EXPECT_FALSE(lines.empty());
    // The check above does not stop the function, and front() on an empty list is undefined, so
    // the banner is looked at only when there is a line.
    if (!lines.empty()) {
        EXPECT_EQ(lines.front(), BANNER_LINE);
        lines.erase(lines.begin());
    }
    return lines;
}

// Black's king on h8 has one move, h8h7: the answer to any search shows the position stood.
const char* ONE_MOVE_FEN = "position fen 7k/8/8/8/8/8/6R1/K7 b - - 0 1";

// Stands in the expected transcript once for each go sent while the last position was a refused
// one, each time directly before "bestmove 0000".
const char* GO_REFUSED
    = "info string go: the last position was refused; no search until a position is accepted";

// One row of the transcript table. The comparison is exact in text, number and order, so a line
// the engine should accept in silence is tested by having nothing in expected.
struct SessionCase {
    const char* name;
    Lines sent;
    Lines expected; // after the banner, without "info depth" lines
};

// An accepted position line says nothing, so many rows prove a position by what can be played from
// it. In the castling row both lines castle with e1g1: f1e1 then passes, because the rook has
// landed on f1, while e1f1 is refused, because nothing stands on e1 any more. Only that one
// refusal is expected. The en passant row works alike: e5d6 passes with d6 in the FEN field and is
// refused when the field is "-".
TEST(Uci, Transcripts)
{
    // The ply count of a game far beyond one ordinary input line: knights out and back.
    std::string longGame = "position startpos moves";
    // Each round is four plies and 20 characters and brings the knights home again, so 100 rounds
    // make 400 legal plies and a line of just over 2000 characters.
    for (int i = 0; i < 100; ++i)
        longGame += " g1f3 g8f6 f3g1 f6g8";
    // The identity once the tablebase folder is /tables.
    Lines withTables = IDENTITY;
    // Replaces only a line equal to the whole old text. The wording here has to match the entry in
    // IDENTITY to the letter, or the list stays unchanged and the tablebase row fails.
    std::replace(withTables.begin(), withTables.end(),
        std::string("option name GaviotaTbPath type string default <empty>"),
        std::string("option name GaviotaTbPath type string default /tables"));
    // The options row ends with "uci", so the last listing shows which values were kept. Hash
    // 99999999999999999999 is read as 9223372036854775807 and brought down to 65536, 32 then
    // replaces it, and the unreadable x leaves 32 standing. MultiPV 0 is refused while 300 becomes
    // 256, before 4 is set. In the tablebase row the second folder is a slash and 5000 letters,
    // 5001 characters; the message quotes the first 40 of them, and the listing still shows
    // /tables.
    const SessionCase cases[] = {
        { "identity, readiness and a second uci", { "uci", "isready", "debug on", "uci" },
            Concat(Concat(IDENTITY, { "readyok" }), IDENTITY) },
        { "castling as the king's move: only the castled rook can go to e1",
            { "uci", "position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1 f8c5 f1e1",
                "position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1 f8c5 e1f1" },
            Concat(IDENTITY, { "info string illegal move: e1f1 (position unchanged)" }) },
        { "the FEN's castling field states the rights",
            { "uci",
                "position fen r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w - - 4 4 "
                "moves e1g1",
                "position fen r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w Kq - 4 4 "
                "moves e1g1 e8g8",
                "position fen r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w Kkq - 4 4 "
                "moves e1g1 g8f6 d2d3 e8g8" },
            Concat(IDENTITY,
                { "info string illegal move: e1g1 (position unchanged)",
                    "info string illegal move: e8g8 (position unchanged)" }) },
        { "UCI_Chess960: rook-file rights, castling as the king taking its rook",
            { "uci", "position fen k4r2/8/8/8/8/7b/7P/6KR w H - 0 1",
                "setoption name UCI_Chess960 value true",
                "position fen k4r2/8/8/8/8/7b/7P/6KR w K - 0 1 moves g1g1",
                "position fen k4r2/8/8/8/8/7b/7P/6KR w H - 0 1", "go depth 3",
                "position fen r5kr/ppp2ppp/2nbbn2/3qp3/3QP3/2NBBN2/PPP2PPP/R5KR w HAha - 0 1 "
                "moves g1h1 g8a8 f1e1",
                "setoption name UCI_Chess960 value false",
                "position fen r5kr/ppp2ppp/2nbbn2/3qp3/3QP3/2NBBN2/PPP2PPP/R5KR w HAha - 0 1" },
            Concat(IDENTITY,
                { "info string illegal position: k4r2/8/8/8/8/7b/7P/6KR w H - 0 1 (position "
                  "unchanged)",
                    "info string illegal move: g1g1 (position unchanged)",
                    "bestmove g1h1 ponder f8f1",
                    "info string illegal position: r5kr/ppp2ppp/2nbbn2/3qp3/3QP3/2NBBN2/PPP2PPP/"
                    "R5KR w HAha - 0 1 (position unchanged)" }) },
        { "en passant from the moves and from the FEN field",
            { "uci", "position startpos moves e2e4 a7a6 e4e5 d7d5 e5d6",
                "position fen rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2 moves "
                "e5d6 c7d6",
                "position fen rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2 moves "
                "e5d6" },
            Concat(IDENTITY, { "info string illegal move: e5d6 (position unchanged)" }) },
        { "promotions in lower case, the piece chosen counts",
            { "uci", "position fen 8/P7/8/8/8/8/8/k6K w - - 0 1 moves a7a8q a1b2 a8b7",
                "position fen 8/P7/8/8/8/8/8/k6K w - - 0 1 moves a7a8n a1b2 a8b6",
                "position fen 8/P7/8/8/8/8/8/k6K w - - 0 1 moves a7a8n a1b2 a8b7",
                "position fen 8/P7/8/8/8/8/8/k6K w - - 0 1 moves a7a8" },
            Concat(IDENTITY,
                { "info string illegal move: a8b7 (position unchanged)",
                    "info string illegal move: a7a8 (position unchanged)" }) },
        { "after a refused position go answers 0000 until a position is accepted",
            { "uci", "setoption name Search value CLASSIC",
                "position startpos moves e2e4 e7e5 e1e2 e8e7 e2e1 e7e8 e1e2 e8e7 e2e1 e7e8 e1e2",
                ONE_MOVE_FEN, "position fen 7k/8/8/8/8/8/6R1/K7 b - - 0 1 moves h8h7 zz",
                "position fen 8/8/8/8/8/8/8/8 w - - 0 1", "position fen 7k/8 w",
                "position fen 7k1/8/8/8/8/8/8/K7 b - - 0 1",
                "position fen 6k/8/8/8/8/8/8/K7 b - - 0 1",
                "position fen 7k/8/8/8/8/8/8/K7/8 b - - 0 1",
                "position fen 7k/8/8/8/8/8/8/K7 x - - 0 1",
                "position fen 4k3/4R3/8/8/8/8/8/4K3 w - - 0 1", "position", "position start",
                "position startpos e2e4", "go depth 3", ONE_MOVE_FEN, "go depth 3",
                "position startpos moves e2e5", "go depth 3" },
            Concat(IDENTITY,
                { "info string illegal move: zz (position unchanged)",
                    "info string illegal position: 8/8/8/8/8/8/8/8 w - - 0 1 (position unchanged)",
                    "info string illegal position: 7k/8 w; placement: 2 ranks, not 8 (position "
                    "unchanged)",
                    "info string illegal position: 7k1/8/8/8/8/8/8/K7 b - - 0 1; placement: rank 8 "
                    "has 9 squares, not 8 (position unchanged)",
                    "info string illegal position: 6k/8/8/8/8/8/8/K7 b - - 0 1; placement: rank 8 "
                    "has 7 squares, not 8 (position unchanged)",
                    "info string illegal position: 7k/8/8/8/8/8/8/K7/8 b - - 0 1; placement: 9 "
                    "ranks, not 8 (position unchanged)",
                    "info string illegal position: 7k/8/8/8/8/8/8/K7 x - - 0 1; side to move: x is "
                    "neither w nor b (position unchanged)",
                    "info string illegal position: 4k3/4R3/8/8/8/8/8/4K3 w - - 0 1 (position "
                    "unchanged)",
                    "info string position needs startpos or fen: position",
                    "info string position needs startpos or fen: position start",
                    "info string position: unexpected e2e4", GO_REFUSED, "bestmove 0000",
                    "bestmove h8h7 ponder a1a2",
                    "info string illegal move: e2e5 (position unchanged)", GO_REFUSED,
                    "bestmove 0000" }) },
        { "a long game on one line", { "uci", longGame, "isready" },
            Concat(IDENTITY, { "readyok" }) },
        { "no move to play: bestmove 0000",
            { "uci", "position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "go depth 3",
                "position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1 moves a1a8", "go movetime 100" },
            Concat(IDENTITY, { "bestmove 0000", "bestmove 0000" }) },
        { "a mate in one, and the clock forms of go",
            { "uci", "position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "go depth 4",
                "go wtime 3000 btime 3000 winc 100 binc 100", "go wtime 60000 btime 1 movestogo 3",
                "go movetime 200" },
            Concat(
                IDENTITY, { "bestmove a1a8", "bestmove a1a8", "bestmove a1a8", "bestmove a1a8" }) },
        // The classic search until it is changed below, so that the modern table is not made
        // at the largest size asked on the way.
        { "options and their errors",
            { "uci", "setoption name Search value CLASSIC", "setoption name Hash value 0",
                "setoption name Hash value -1", "setoption name Hash value 99999999999999999999",
                "setoption name Hash value 32", "setoption name Hash value x",
                "setoption name OwnBook value false", "setoption name OwnBook value maybe",
                "setoption name Clear Hash", "setoption name GaviotaTbPath value /nowhere",
                "setoption name Nope value 1", "setoption name Search value modern",
                "setoption name Search value fast", "setoption name Threads value 3",
                "setoption name Threads value many", "setoption name MultiPV value 0",
                "setoption name MultiPV value 300", "setoption name MultiPV value 4",
                "setoption name UCI_LimitStrength value maybe",
                "setoption name UCI_LimitStrength value true", "setoption name UCI_Elo value 1000",
                "setoption name UCI_Elo value 9999", "setoption name UCI_Elo value 1800",
                "setoption name UCI_Elo value strong", "setoption name Skill Level value -1",
                "setoption name Skill Level value 25", "setoption name Skill Level value 7",
                "setoption name Eval value hce", "setoption name Eval value fast",
                "setoption name EvalFile value /nowhere.nnue", "setoption Hash 4", "uci" },
            Concat(Concat(IDENTITY,
                       { "info string Hash 0 is below 7 MB, the smallest table; using 7 MB",
                           "info string Hash -1 is below 7 MB, the smallest table; using 7 MB",
                           "info string Hash 9223372036854775807 is above 65536 MB, the largest "
                           "table; using 65536 MB",
                           "info string bad value for option Hash x",
                           "info string bad value for option OwnBook maybe",
                           "info string unknown option: Nope",
                           "info string bad value for option Search fast",
                           "info string bad value for option Threads many",
                           "info string bad value for option MultiPV 0",
                           "info string MultiPV 300 is above 256, the most; using 256",
                           "info string bad value for option UCI_LimitStrength maybe",
                           "info string Elo 1000 is below the range 1350 to 2500; using 1350",
                           "info string Elo 9999 is above the range 1350 to 2500; using 2500",
                           "info string bad value for option UCI_Elo strong",
                           "info string Skill Level -1 is outside 0 to 20; using 0",
                           "info string Skill Level 25 is outside 0 to 20; using 20",
                           "info string bad value for option Eval fast",
                           "info string network file /nowhere.nnue: missing or unreadable; the "
                           "network stays built-in",
                           "info string setoption needs a name: setoption Hash 4",
                           "id name Tolvane 0.01", "id author the tolvane developers",
                           "option name Hash type spin default 32 min 7 max 65536",
                           "option name Ponder type check default false",
                           "option name Search type combo default MODERN var CLASSIC var MODERN",
                           "option name Eval type combo default HCE var HCE var NNUE",
                           "option name EvalFile type string default built-in",
                           "option name Threads type spin default 3 min 1 max 64",
                           "option name MultiPV type spin default 4 min 1 max 256",
                           "option name UCI_AnalyseMode type check default false",
                           "option name UCI_ShowWDL type check default false",
                           "option name OwnBook type check default false",
                           "option name GaviotaTbPath type string default /nowhere",
                           "option name Clear Hash type button",
                           "option name UCI_Chess960 type check default false",
                           "option name UCI_LimitStrength type check default true",
                           "option name UCI_Elo type spin default 1800 min 1350 max 2500",
                           "option name Skill Level type spin default 7 min 0 max 20" }),
                { "uciok" }) },
        { "a tablebase folder longer than the library takes is refused, the last path kept",
            { "uci", "setoption name GaviotaTbPath value /tables",
                "setoption name GaviotaTbPath value /tables;/" + std::string(5000, 'a'), "isready",
                "uci" },
            Concat(Concat(IDENTITY,
                       { "info string tablebase folder /" + std::string(39, 'a')
                               + "... has 5001 characters, more than the 1024 the "
                                 "tablebase library takes; the tablebases stay as they were",
                           "readyok" }),
                withTables) },
        { "the classic search shows one line, and says so",
            { "uci", "setoption name Search value CLASSIC", "setoption name MultiPV value 2",
                ONE_MOVE_FEN, "go depth 2" },
            Concat(IDENTITY,
                { "info string MultiPV 2: the classic search shows one line",
                    "bestmove h8h7 ponder a1a2" }) },
        { "unknown commands; stop and ponderhit with no search",
            { "uci", "xboard", "stop", "ponderhit", "" },
            Concat(IDENTITY, { "info string unknown command: xboard" }) },
        { "quit ends at once", { "uci", "quit", "isready" }, IDENTITY },
    };
    // Both checks in the loop are non-fatal, so one wrong transcript does not keep the later rows
    // from running; the trace names the row that failed.
    for (const SessionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at a value the check below rejects, so a status that was never filled in cannot
        // pass for a clean exit. UciSession writes it during the comparison, which therefore has
        // to come first.
        int status = -1;
        EXPECT_EQ(UciSession(c.sent, &status), c.expected);
        EXPECT_EQ(status, 0);
    }
}

// Tests the rule twice: first the predicate on single lines, then a real session in which "uci"
// arrives second.
TEST(Uci, OnlyAFirstLineUciStartsTheMode)
{
    // Surrounding blanks and letter case do not matter, so "  UCI " starts the mode. The word must
    // stand alone, though: "ucinewgame" merely begins with it and "uci 2" has a word too many.
    const struct {
        const char* line;
        bool starts;
    } cases[] = { { "uci", true }, { "  UCI ", true }, { "ucinewgame", false }, { "uci 2", false },
        { "", false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(IsUciStart(c.line), c.starts);
    }
    TempDir dir;
    // Once "protover 2" has been the first line, the process stays with the other protocol: "uci"
    // is answered as an unknown command, and the message shows it in capitals.
    EXPECT_EQ(Transcript(dir.Path(), { "protover 2", "uci" }),
        Lines(
            { "feature myname=\"Tolvane 0.01a\" name=1 done=1", "Error (unknown command): UCI" }));
}

// A go line is read as far as it is sound, and the search it starts ends by itself unless the
// line asks for an unbounded one.
TEST(Uci, AGoThatCannotBeReadIsReadAsFarAsItIsSound)
{
    // The rook mates on a8 because Black's own pawns shut the king in on g8. Even a very short
    // search finds it, so every row can expect the same bestmove whatever limit was left to it,
    // and no ponder move follows a mate.
    const char* mateInOne = "position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1";
    struct Case {
        const char* go;
        const char* info;
    };
    // The message tells whether a usable limit was left. White is to move, so in "go wtime abc
    // btime 1000" the one readable clock is the opponent's and the search falls back to 1000 ms.
    // In "go wtime btime 1000 winc x depth 2" wtime is followed by another keyword and so has no
    // value, winc has a bad one, and depth 2 still bounds the search.
    const Case cases[] = {
        { "go wtime abc", "info string go: cannot read wtime abc; searching 1000 ms" },
        { "go depth x", "info string go: cannot read depth x; searching 1000 ms" },
        { "go frob", "info string go: cannot read frob; searching 1000 ms" },
        { "go wtime abc btime 1000", "info string go: cannot read wtime abc; searching 1000 ms" },
        { "go wtime 1000 btime 1000 movestogo",
            "info string go: cannot read movestogo; the rest is used" },
        { "go wtime btime 1000 winc x depth 2",
            "info string go: cannot read wtime, winc x; the rest is used" },
        { "go movetime 200 nodes", "info string go: cannot read nodes; the rest is used" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.go);
        // A copy of the identity for this row. The complaint must come before the answer, since
        // the lists are compared in order.
        Lines expected = IDENTITY;
        expected.push_back(c.info);
        expected.push_back("bestmove a1a8");
        EXPECT_EQ(UciSession({ "uci", mateInOne, c.go }), expected);
    }
}

// go nodes and go mate end by themselves: the modern search stops at its node count, the classic
// search, which counts none, searches a second instead; a mate in N is looked for to 2N - 1
// plies. The session waits for each bestmove, so a search left running fails it.
TEST(Uci, NodeAndMateLimitsEndTheSearch)
{
    // With the mate on a8 the answer is known in advance, so the rows using this position can name
    // the exact move. The rows from the start position cannot, and give only the start of the
    // line.
    const char* mateInOne = "position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1";
    const char* modern = "setoption name Search value MODERN";
    const char* classic = "setoption name Search value CLASSIC";
    struct Case {
        Lines sent;
        Lines said; // after the identity; a bestmove line ending in a space is matched as a start
    };
    // "go mate 1" allows 2 * 1 - 1 = 1 ply, which is enough for a1a8. Two rows add a depth to the
    // node or mate limit, to show that a second limit does not keep the search from ending.
    const Case cases[] = {
        { { "uci", classic, mateInOne, "go nodes 5000" },
            { "info string go nodes: the classic search counts no nodes; searching 1000 ms",
                "bestmove a1a8" } },
        { { "uci", modern, "position startpos", "go nodes 3000" }, { "bestmove " } },
        { { "uci", modern, "position startpos", "go nodes 3000 depth 30" }, { "bestmove " } },
        { { "uci", classic, mateInOne, "go mate 1" }, { "bestmove a1a8" } },
        { { "uci", modern, mateInOne, "go mate 1" }, { "bestmove a1a8" } },
        { { "uci", classic, mateInOne, "go mate 1 depth 2" }, { "bestmove a1a8" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent.back());
        Lines said = UciSession(c.sent);
        // Erasing more lines than there are would be undefined, so a session that broke off inside
        // the identity has to stop the test here.
        ASSERT_GE(said.size(), IDENTITY.size());
        said.erase(said.begin(), said.begin() + static_cast<std::ptrdiff_t>(IDENTITY.size()));
        // The loop below indexes both lists with one counter and needs them equally long. The last
        // line received is printed, as it usually tells where the session went astray.
        ASSERT_EQ(said.size(), c.said.size()) << (said.empty() ? "" : said.back());
        for (size_t i = 0; i < said.size(); ++i) {
            // The closing space ends the word "bestmove", so the line must go on to name a move,
            // though which one is left open.
            if (c.said[i].back() == ' ')
                EXPECT_TRUE(StartsWith(said[i], c.said[i])) << said[i];
            else
                EXPECT_EQ(said[i], c.said[i]);
        }
    }
}

// Starts a session with the search named and the book off (so that every go searches), sets the
// position up and sends the go line.
void SearchFromOutOfBook(
    EngineProcess& process, const char* search, const std::string& position, const std::string& go)
{
    process.SendLine("uci");
    // A book move would be given without a search, and then the thinking lines that the callers
    // look for would not appear. The options go in before the go line, so that they hold for the
    // search it starts. Nothing is waited for here; the caller collects the answer.
    process.SendLine("setoption name OwnBook value false");
    process.SendLine(std::string("setoption name Search value ") + search);
    process.SendLine(position);
    process.SendLine(go);
}

// A depth, nodes or mate of 0 or less is a limit reached at once: the answer is the move of a
// one-ply search, given without a stop, in both searches (the book is off, so each searches).
TEST(Uci, ZeroAndNegativeLimitsAnswerAtOnceWithAOnePlySearch)
{
    for (const char* search : { "CLASSIC", "MODERN" }) {
        // The later rows pair the spent limit with a generous one, and the spent one has to win:
        // "go depth 0 nodes 5000000" must not use its nodes, nor "go wtime 60000 btime 60000 depth
        // 0" its clock. The long negative depth is the smallest signed 64-bit number, which has no
        // positive counterpart, so code that negates it would overflow.
        for (const char* go : { "go depth 0", "go nodes 0", "go mate 0", "go depth -3",
                 "go nodes -1", "go mate -2", "go depth 0 nodes 5000000", "go mate 0 depth 9",
                 "go depth -9223372036854775808", "go wtime 60000 btime 60000 depth 0" }) {
            SCOPED_TRACE(std::string(search) + ": " + go);
            TempDir dir;
            EngineProcess process(dir.Path());
            SearchFromOutOfBook(process, search, "position startpos", go);
            size_t offset = 0;
            std::string line;
            // No stop is sent, so only a search that ends by itself can satisfy this wait.
            ASSERT_TRUE(process.WaitForLine("bestmove ", offset, line, 5000));
            // The engine gives 0000 when it has no move to offer. From the start position that
            // would mean the limit had suppressed the search instead of shortening it.
            EXPECT_NE(line, "bestmove 0000");
            EXPECT_EQ(process.Finish(), 0);
            // The two checks together pin the search to exactly one ply: depth 1 was reported and
            // depth 2 was not. The space after the number keeps "info depth 1 " from matching
            // depth 10 and later.
            EXPECT_NE(process.Output().find("info depth 1 "), std::string::npos);
            EXPECT_EQ(process.Output().find("info depth 2 "), std::string::npos);
        }
    }
}

// Numbers at and past the ends of 64 bits are clamped as they are read: nothing overflows (the
// sanitizer build ends the engine at undefined behaviour, which fails the exit status), a huge
// clock or time is a long search that waits for stop, and a huge limit beside a short time
// ends with that time.
TEST(Uci, GoLinesWithExtremeNumbers)
{
    // The two ends of the signed 64-bit range, and a number too long for it. They are kept as text
    // because the reading of the digits is itself under test.
    const char* max = "9223372036854775807";
    const char* min = "-9223372036854775808";
    const char* past = "99999999999999999999999";
    // Puts a space before each word, so go({ "movetime", "200", "depth", max }) gives "go movetime
    // 200 depth 9223372036854775807". Taking strings lets literals and the named numbers above be
    // mixed.
    auto go = [](std::initializer_list<std::string> words) {
        std::string line = "go";
        for (const std::string& word : words)
            line += " " + word;
        return line;
    };
    // Black is to move in the position used below, so btime and binc are the clock that counts;
    // both sides get equal numbers, so the result does not hang on that. A row is marked true when
    // the time it grants is far longer than the test waits. The smallest number as a time means
    // none is left, so those rows must answer by themselves.
    const struct {
        std::string line;
        bool untilStop; // a long search, stopped; else it answers by itself
    } cases[] = {
        { go({ "movetime", max }), true },
        { go({ "movetime", past }), true },
        { go({ "wtime", max, "btime", max }), true },
        { go({ "wtime", past, "btime", past }), true },
        { go({ "wtime", "60000", "btime", "60000", "winc", max, "binc", max }), true },
        { go({ "wtime", max, "btime", max, "winc", max, "binc", max, "movestogo", max }), true },
        { go({ "movetime", min }), false },
        { go({ "wtime", min, "btime", min, "winc", min, "binc", min }), false },
        { go({ "wtime", "300", "btime", "300", "movestogo", min }), false },
        { go({ "wtime", "300", "btime", "300", "movestogo", max }), false },
        { go({ "movetime", "200", "depth", max }), false },
        { go({ "movetime", "200", "depth", past }), false },
        { go({ "movetime", "200", "nodes", max }), false },
        { go({ "movetime", "200", "mate", max }), false },
    };
    for (const char* search : { "CLASSIC", "MODERN" }) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(search) + ": " + c.line);
            TempDir dir;
            EngineProcess process(dir.Path());
            SearchFromOutOfBook(process, search, "position startpos moves e2e4", c.line);
            size_t offset = 0;
            std::string line;
            if (c.untilStop) {
                // A depth 2 line proves that the search is under way. A huge time that wrapped
                // round to a negative one would end the search early, and the pause that follows
                // gives such an answer time to show up.
                ASSERT_TRUE(process.WaitForLine("info depth 2 ", offset, line));
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                // The pause has already done the waiting, so this only looks for an answer that is
                // there. It must come before the stop, after which a bestmove is expected.
                EXPECT_FALSE(process.WaitFor("bestmove", 1)) << "a long search answered early";
                process.SendLine("stop");
            }
            // Both kinds of row meet here: the long searches have just been stopped, and the
            // others must finish without help.
            ASSERT_TRUE(process.WaitForLine("bestmove ", offset, line, 5000));
            EXPECT_NE(line, "bestmove 0000");
            // Numbers out of range are to be clamped and used, not reported as unreadable like
            // "depth x". The complaint would precede the bestmove, so the output already holds it
            // if it was made.
            EXPECT_EQ(process.Output().find("cannot read"), std::string::npos);
            EXPECT_EQ(process.Finish(), 0);
        }
    }
}

// The move that reaches the fifty-move count and mates wins; any other move there draws, a check
// that leaves a reply as well. Both searches, either side to move.
TEST(Uci, AMateOnTheMoveThatReachesTheFiftyMoveCountStands)
{
    // The FEN counter stands at 99 half-moves, so any quiet move brings it to 100, the fifty-move
    // limit. In the first two rows, the same pattern with colours reversed, the queen mates with
    // that very move and the mate takes precedence. In the first, f7g7 and f7h7 would mate as
    // well, so the expected answer also pins which mate is given. In the third no mate in one
    // exists, and the score must be 0 although White is a queen up.
    const struct {
        const char* fen;
        const char* answer; // nullptr: any move, each draws
        const char* score; // of the last thinking line
    } cases[] = {
        { "7k/5Q2/6K1/8/8/8/8/8 w - - 99 80", "bestmove f7f8", " score mate 1 " },
        { "8/8/8/8/8/6k1/5q2/7K b - - 99 80", "bestmove f2f1", " score mate 1 " },
        { "7k/8/5K2/8/8/8/8/Q7 w - - 99 80", nullptr, " score cp 0 " },
    };
    for (const char* search : { "CLASSIC", "MODERN" }) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(search) + ": " + c.fen);
            TempDir dir;
            EngineProcess process(dir.Path());
            process.SendLine("uci");
            process.SendLine(std::string("setoption name Search value ") + search);
            process.SendLine(std::string("position fen ") + c.fen);
            process.SendLine("go depth 6");
            size_t offset = 0;
            std::string line;
            ASSERT_TRUE(process.WaitForLine("bestmove ", offset, line));
            if (c.answer != nullptr) {
                EXPECT_TRUE(StartsWith(line, c.answer)) << line;
            }
            EXPECT_EQ(process.Finish(), 0);
            // Each matching line overwrites the one before, which leaves the result of the deepest
            // search reported. If there was no thinking line the string stays empty and the score
            // check fails.
            std::string last;
            for (const std::string& info : SplitLines(process.Output()))
                if (StartsWith(info, "info depth "))
                    last = info;
            EXPECT_NE(last.find(c.score), std::string::npos) << last;
        }
    }
}

// Waits a little and returns whether the engine has answered with a bestmove so far.
bool AnsweredAfterPause(EngineProcess& process, int milliseconds)
{
    // The pause comes first so that an answer given too early has time to arrive; the short wait
    // after it then only reports whether one is there.
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    return process.WaitFor("bestmove", 1);
}

// Each row goes through the same stages: start a search that must be held, see it running, find no
// answer after a pause, release it, and receive exactly one bestmove. A finished search is no
// reason to answer: the mate in one and the position without a legal move are settled at once and
// still have to wait.
TEST(Uci, InfiniteAndPonderSearchesAnswerOnlyWhenReleased)
{
    // The release is "stop" where the answer is wanted at once and "ponderhit" where the search
    // goes on under its own limits first. The row without a legal move has no thinking line to
    // wait for, hence its nullptr, and its held answer is 0000.
    const struct {
        const char* name;
        Lines setup;
        const char* release;
        const char* answer; // the bestmove line's start
        const char* shown; // a thinking line seen before the release is sent; nullptr: none
    } cases[] = {
        { "go infinite, stop", { "position startpos", "go infinite" }, "stop", "bestmove ",
            "info depth 2" },
        { "a mate found at once still waits for stop",
            { "position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "go infinite" }, "stop",
            "bestmove a1a8", "info depth 1 seldepth 1 score mate 1 " },
        { "go ponder, stop",
            { "position startpos moves e2e4 e7e5", "go ponder wtime 1000 btime 1000" }, "stop",
            "bestmove ", "info depth 2" },
        { "go ponder, ponderhit: a search on the clock follows",
            { "position startpos moves e2e4 e7e5", "go ponder wtime 1500 btime 1500" }, "ponderhit",
            "bestmove ", "info depth 2" },
        { "a go line that cannot be read but asks for infinite",
            { ONE_MOVE_FEN, "go infinite depth x" }, "stop", "bestmove h8h7", "info depth 2" },
        { "nothing to play, still held",
            { "position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "go infinite" }, "stop",
            "bestmove 0000", nullptr },
        { "the modern search on four threads: go infinite, stop",
            { "setoption name Search value MODERN", "setoption name Threads value 4",
                "position startpos", "go infinite" },
            "stop", "bestmove ", "info depth 2" },
        { "the modern search on four threads: go ponder, ponderhit",
            { "setoption name Search value MODERN", "setoption name Threads value 4",
                "position startpos moves e2e4 e7e5", "go ponder wtime 1500 btime 1500" },
            "ponderhit", "bestmove ", "info depth 2" },
        // A ponder line without a limit of its own searches a second after the hit.
        { "go ponder without a clock, ponderhit",
            { "position startpos moves e2e4 e7e5", "go ponder" }, "ponderhit", "bestmove ",
            "info depth 2" },
        { "go ponder nodes N, which the classic search does not count, ponderhit",
            { "position startpos moves e2e4 e7e5", "go ponder nodes 5000" }, "ponderhit",
            "bestmove ", "info depth 2" },
        { "the modern search: go ponder without a clock, ponderhit",
            { "setoption name Search value MODERN", "position startpos moves e2e4 e7e5",
                "go ponder" },
            "ponderhit", "bestmove ", "info depth 2" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        EngineProcess process(dir.Path());
        process.SendLine("uci");
        for (const std::string& line : c.setup)
            process.SendLine(line);
        size_t offset = 0;
        std::string line;
        if (c.shown != nullptr) {
            // A separate offset for the thinking line leaves the main one at the start of the
            // output, so the waits that follow do not depend on how far this one read.
            size_t shownAt = 0;
            ASSERT_TRUE(process.WaitForLine(c.shown, shownAt, line));
        }
        EXPECT_FALSE(AnsweredAfterPause(process, 300));
        // isready is answered at once, whatever the search does.
        process.SendLine("isready");
        ASSERT_TRUE(process.WaitForLine("readyok", offset, line));
        // The readyok has arrived by now, so this shows that isready was served during the search
        // and did not release the held answer.
        EXPECT_EQ(process.Output().find("bestmove"), std::string::npos);
        process.SendLine(c.release);
        ASSERT_TRUE(process.WaitForLine("bestmove", offset, line));
        EXPECT_TRUE(StartsWith(line, c.answer)) << line;
        // A second round trip after the answer gives a surplus bestmove the chance to be written
        // before the session ends and the answers are counted.
        process.SendLine("isready");
        ASSERT_TRUE(process.WaitForLine("readyok", offset, line));
        EXPECT_EQ(process.Finish(), 0);
        // One search, one answer.
        const std::string& out = process.Output();
        // The first and the last occurrence are at the same place only if there is just one. Two
        // failed lookups would be equal too, but the wait above has already found a bestmove.
        EXPECT_EQ(out.find("bestmove"), out.rfind("bestmove"));
    }
}

// With next to no time, none at all or a negative amount, the engine still has to produce a move
// and stay alive for the next go. All the go lines run in one process and share the offset, so
// each is matched with its own answer.
TEST(Uci, AClockAlmostSpentStillGivesALegalMove)
{
    TempDir dir;
    EngineProcess process(dir.Path());
    process.SendLine("uci");
    process.SendLine(ONE_MOVE_FEN);
    // Black is to move, so the clock that counts is the 5 ms one and not White's 500. The position
    // allows a single move, which makes the legal answer known beforehand.
    process.SendLine("go wtime 500 btime 5");
    size_t offset = 0;
    std::string line;
    ASSERT_TRUE(process.WaitForLine("bestmove", offset, line));
    EXPECT_TRUE(StartsWith(line, "bestmove h8h7")) << line;
    process.SendLine("position startpos");
    // White is to move now, so wtime decides: 1 ms, then -1, then -500 with no clock given for
    // Black. The position is sent once and stays in force for all three searches.
    for (const char* go :
        { "go wtime 1 btime 1", "go wtime -1 btime -1", "go wtime -500 winc 0" }) {
        process.SendLine(go);
        ASSERT_TRUE(process.WaitForLine("bestmove", offset, line)) << go;
        EXPECT_NE(line, "bestmove 0000");
    }
    EXPECT_EQ(process.Finish(), 0);
}

// A game of the engine against itself on the clock, the modern search on several threads: the
// engine takes every move it gave back in the next position line (it refuses an illegal one).
TEST(Uci, SeveralThreadsPlayOnlyLegalMoves)
{
    // Twelve plies are six moves for each side, with the same process choosing for both.
    constexpr int PLIES = 12;
    for (const char* threads : { "2", "5" }) {
        SCOPED_TRACE(threads);
        TempDir dir;
        EngineProcess process(dir.Path());
        process.SendLine("uci");
        process.SendLine("setoption name Search value MODERN");
        process.SendLine(std::string("setoption name Threads value ") + threads);
        std::string moves;
        size_t offset = 0;
        std::string line;
        for (int ply = 0; ply < PLIES; ++ply) {
            // The whole game is sent again each time. At ply 0 the list is empty and the word
            // "moves" is left out; after e2e4 and e7e5 the line reads "position startpos moves
            // e2e4 e7e5". The entries in the list carry their own leading space.
            process.SendLine("position startpos" + (moves.empty() ? "" : " moves" + moves));
            process.SendLine("go wtime 2000 btime 2000 winc 20 binc 20");
            ASSERT_TRUE(process.WaitForLine("bestmove", offset, line));
            // The line may go on with "ponder" and a second move, so it is split and only the word
            // after "bestmove" is taken.
            const Lines words = SplitWords(line);
            ASSERT_GE(words.size(), 2u) << line;
            // Must stop the test before the word joins the list: 0000 is also the answer after a
            // refused position, and once added it would spoil every later position line.
            ASSERT_NE(words[1], "0000") << moves;
            moves += " " + words[1];
        }
        process.SendLine("isready");
        ASSERT_TRUE(process.WaitForLine("readyok", offset, line));
        EXPECT_EQ(process.Finish(), 0);
        // A refused move is reported with the word "illegal", so its absence shows that every
        // position line sent was accepted. The moves are printed to let the game be replayed.
        EXPECT_EQ(process.Output().find("illegal"), std::string::npos) << moves;
    }
}

// Each thinking line must carry the fields a front end reads, and the mate must be given as a
// distance in moves, "mate 1", instead of a large centipawn score.
TEST(Uci, ThinkingLinesInUciUnits)
{
    TempDir dir;
    EngineProcess process(dir.Path());
    process.SendLine("uci");
    process.SendLine("position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
    process.SendLine("go depth 3");
    size_t offset = 0;
    std::string line;
    ASSERT_TRUE(process.WaitForLine("bestmove", offset, line));
    EXPECT_EQ(process.Finish(), 0);
    bool mateShown = false;
    for (const std::string& info : SplitLines(process.Output())) {
        if (!StartsWith(info, "info depth"))
            continue;
        // The blanks on both sides make these whole words; without them "pv" would also be found
        // inside "multipv".
        for (const char* field : { " score ", " nodes ", " nps ", " time ", " pv " })
            EXPECT_NE(info.find(field), std::string::npos) << info;
        // One line with the mate is enough, since a search may report it at one depth or at
        // several. The flag also fails the test when no thinking line came at all, a case in which
        // the field checks would never have run.
        mateShown = mateShown || info.find("score mate 1 ") != std::string::npos;
    }
    EXPECT_TRUE(mateShown);
}

// An infinite search holds its answer until it is released, and no stop is sent here, so quit
// itself has to end the search and let the process exit with status 0.
TEST(Uci, QuitDuringASearchEndsTheEngine)
{
    TempDir dir;
    EngineProcess process(dir.Path());
    process.SendLine("uci");
    process.SendLine("position startpos");
    process.SendLine("go infinite");
    // Gives the search time to get under way; without the pause quit might be read before there
    // was much to interrupt.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    process.SendLine("quit");
    EXPECT_EQ(process.Finish(5000, false), 0);
}

} // namespace
