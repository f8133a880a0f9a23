// tolvane-tool nnue, black-box on a tiny data set: gen plays games into whole records with its
// recipe beside them, repeats itself for a seed, appends, and stops on a signal with whole
// records; train lowers the loss and writes a network file the engine reads, its recipe naming
// the data's generator; bad arguments and data get the tool's one-line errors. And the records'
// packing.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/game.h"
#include "engine/gamesetup.h"
#include "eval/nnue/network.h"
#include "eval/nnue/networkfile.h"
#include "tests/engine/engineprocess.h"
#include "tests/engine/testgame.h"
#include "tests/tools/tool_run.h"
#include "tools/trainingdata.h"

namespace {

// The NnueCommand tests run the tool as a process on files in a TempDir of their own, then check
// exit code, printed lines and file contents against one another. GEN is the common front of most
// gen command lines, to which each use appends a seed, an output path or both. In the training
// test the order matters: gen makes the data that train and fens then read, and the record count
// ties the text export back to the binary file. The TrainingRecord tests run in-process and share
// testGame, which has to be set up from a FEN and saved to its position before piece sets are
// built from it.
constexpr const char* GEN = "nnue gen --games 6 --nodes 400 --threads 2 --random-plies 6";

// A failed read is reported with the reader's reason but does not end the test, since gtest's
// ASSERT macros need a function returning void. The caller goes on with whatever was read, so it
// checks the number of records itself.
std::vector<TrainingRecord> ReadRecords(const std::string& name)
{
    std::vector<TrainingRecord> records;
    std::string why;
    EXPECT_TRUE(ReadTrainingFiles({ name }, records, why)) << why;
    return records;
}

// The numbers of the lines "epoch N: train loss X, held-out loss Y, ...".
std::vector<double> TrainLosses(const std::vector<std::string>& lines)
{
    std::vector<double> losses;
    for (const std::string& line : lines) {
        int epoch = 0;
        double train = 0, held = 0;
        // sscanf returns 3 only when all three numbers were converted, so other lines of the
        // output are skipped. The held-out loss is parsed just to prove the line has the full
        // form.
        if (std::sscanf(
                line.c_str(), "epoch %d: train loss %lf, held-out loss %lf", &epoch, &train, &held)
            == 3)
            losses.push_back(train);
    }
    return losses;
}

TEST(NnueCommand, GenWritesRepeatableRecordsAndAppends)
{
    const TempDir dir;
    const std::string a = dir.File("a.bin");
    const std::string b = dir.File("b.bin");
    const ToolRun first = RunTool(std::string(GEN) + " --seed 5 --out " + a);
    ASSERT_EQ(first.exitCode, 0);
    ASSERT_FALSE(first.out.empty());
    // rfind with position 0 can match only at the start, so this is a prefix test; the number of
    // positions after it is left open.
    EXPECT_EQ(first.out.back().rfind("games 6 of 6, positions ", 0), 0u) << first.out.back();
    const std::vector<TrainingRecord> records = ReadRecords(a);
    // A floor on the count keeps the byte comparisons below from passing on nearly empty files.
    ASSERT_GT(records.size(), 20u);
    for (const TrainingRecord& r : records) {
        // A chess position has at most 32 pieces, which is the room UnpackRecord is given here.
        // The lower bound of 3 means that each record has something on the board besides the two
        // kings.
        RecordPiece pieces[32];
        int count = 0;
        ASSERT_TRUE(UnpackRecord(r, pieces, count));
        EXPECT_GE(count, 3);
    }
    EXPECT_NE(dir.Read("a.bin.txt").find("nnue gen --games 6 --nodes 400"), std::string::npos);

    // The same seed gives the same bytes; a second run appends its own.
    ASSERT_EQ(RunTool(std::string(GEN) + " --seed 5 --out " + b).exitCode, 0);
    EXPECT_EQ(dir.Read("a.bin"), dir.Read("b.bin"));
    ASSERT_EQ(RunTool(std::string(GEN) + " --seed 6 --out " + b).exitCode, 0);
    const std::string both = dir.Read("b.bin");
    // Two checks together prove an append: the file has grown past the first run's records, and
    // its front is still byte for byte the seed 5 data. A run that overwrote the file would fail
    // the second.
    EXPECT_GT(both.size(), records.size() * sizeof(TrainingRecord));
    EXPECT_EQ(both.substr(0, dir.Read("a.bin").size()), dir.Read("a.bin"));
    EXPECT_FALSE(dir.Exists("b.bin.part0"));
}

TEST(NnueCommand, GenStoppedBySignalKeepsWholeRecordsAndACutRunsPartsStay)
{
    // A run stopped by SIGTERM ends the games in play and appends its whole records as usual.
    const TempDir dir;
    const std::string a = dir.File("a.bin");
    // The tool runs in the background with far more games than it can finish, and the loop waits
    // until both threads' part files hold data, at most 400 times 0.05 s, about 20 seconds.
    // Signalling earlier could stop a run that has nothing to save. wait hands back the tool's own
    // status, which echo prints as the last line.
    const std::string script = std::string(TOLVANE_TOOL_PATH)
        + " nnue gen --games 100000 --nodes 400 --threads 2 --random-plies 6 --progress 3600"
          " --out "
        + a + " & pid=$!; for i in $(seq 400); do [ -s " + a + ".part0 ] && [ -s " + a
        + ".part1 ] && break; sleep 0.05; done; kill -TERM $pid; wait $pid; echo status $?";
    const ToolRun run = RunShell(script + " 2>" + dir.File("stderr"), dir.File("stderr"));
    ASSERT_FALSE(run.out.empty());
    // A process that SIGTERM simply killed would show as 143 (128 + 15) in the shell, so status 0
    // proves the tool caught the signal and finished normally.
    EXPECT_EQ(run.out.back(), "status 0");
    const std::string bytes = dir.Read("a.bin");
    EXPECT_GT(bytes.size(), 0u);
    EXPECT_EQ(bytes.size() % sizeof(TrainingRecord), 0u);
    EXPECT_FALSE(ReadRecords(a).empty());
    EXPECT_FALSE(dir.Exists("a.bin.part0"));
    EXPECT_FALSE(dir.Exists("a.bin.part1"));
    EXPECT_NE(dir.Read("a.bin.txt").find(" : stopped after "), std::string::npos);

    // A part left by a run that was killed is not overwritten by the next one.
    dir.Write("b.bin.part1", "games of a cut run");
    // The leftover is part1 while no part0 exists, so the refusal has to come from looking at the
    // parts of both threads, not just the first.
    ExpectRefused(std::string(GEN) + " --out " + dir.File("b.bin"),
        "tolvane-tool: nnue: gen: " + dir.File("b.bin.part1")
            + " is left from a run that was cut; append its whole records to " + dir.File("b.bin")
            + " or remove it first");
    EXPECT_EQ(dir.Read("b.bin.part1"), "games of a cut run");
}

TEST(NnueCommand, TrainLowersTheLossAndWritesANetworkWithItsRecipe)
{
    const TempDir dir;
    const std::string data = dir.File("d.bin");
    ASSERT_EQ(RunTool(std::string(GEN) + " --seed 9 --out " + data).exitCode, 0);
    const std::string net = dir.File("n.nnue");
    const ToolRun run = RunTool("nnue train " + data
        + " --epochs 6 --batch 64 --lr 0.01 --threads 2 --holdout 10 --seed 3 --out " + net);
    ASSERT_EQ(run.exitCode, 0);
    const std::vector<double> losses = TrainLosses(run.out);
    ASSERT_EQ(losses.size(), 6u);
    // The last epoch must end below 80% of the first epoch's loss: from 0.10, say, to under 0.08.
    // A mere downward wobble is not enough.
    EXPECT_LT(losses.back(), losses.front() * 0.8);

    auto network = std::make_unique<nnue::Network>();
    std::string recipe, why;
    ASSERT_TRUE(nnue::ReadNetworkFile(net, *network, recipe, why)) << why;
    // Seed 3 belongs to the training and seed 9 to the data, so finding both shows that the
    // generator's recipe was carried into the network's own.
    for (const char* part : { "trainer: tolvane-tool nnue train", "seed 3, epochs 6",
             "generator: tolvane-tool nnue gen", "--seed 9", "final train loss" })
        EXPECT_NE(recipe.find(part), std::string::npos) << part << " in\n" << recipe;
    EXPECT_EQ(dir.Read("n.nnue.txt"), recipe);

    // The same data as labelled positions for the tuner: a header naming the generator, then
    // one "FEN;P" line a record.
    ASSERT_EQ(
        RunTool("nnue fens " + data + " --lambda 0.5 --out " + dir.File("f.txt")).exitCode, 0);
    const std::string text = dir.Read("f.txt");
    EXPECT_EQ(text.rfind("# ", 0), 0u);
    EXPECT_NE(text.find("#     tolvane-tool nnue gen"), std::string::npos);
    size_t lines = 0;
    // Each semicolon counts as one record, which holds only while the header has none. The loop's
    // ++at steps past the one just found; without it find would return the same place forever.
    for (size_t at = 0; (at = text.find(';', at)) != std::string::npos; ++at) {
        const double p = std::atof(text.c_str() + at + 1);
        EXPECT_TRUE(p >= 0 && p <= 1) << p;
        ++lines;
    }
    EXPECT_EQ(lines, ReadRecords(data).size());

    // Stretched scores: with lambda 1 each label's odds are the unstretched label's odds to the
    // power of the stretch (to the four decimals written).
    const auto labels = [&](const std::string& options) {
        // Each call writes s.txt anew, so the labels are read into a vector before the next call
        // replaces them.
        EXPECT_EQ(
            RunTool("nnue fens " + data + options + " --out " + dir.File("s.txt")).exitCode, 0);
        const std::string written = dir.Read("s.txt");
        std::vector<double> found;
        for (size_t at = 0; (at = written.find(';', at)) != std::string::npos; ++at)
            found.push_back(std::atof(written.c_str() + at + 1));
        return found;
    };
    const std::vector<double> plain = labels(" --lambda 1");
    const std::vector<double> stretched = labels(" --lambda 1 --stretch 2");
    ASSERT_EQ(plain.size(), stretched.size());
    for (size_t i = 0; i < plain.size(); ++i) {
        // With stretch 2 the odds are squared: a label of 0.8 has odds 4, squared 16, giving 16 /
        // 17 = 0.941. Labels near the ends are left out, as a label of 1 would make the odds
        // infinite and the expected value NaN. Rounding a label by 0.00005 moves the result by at
        // most about twice that, well inside 2e-3.
        const double odds = plain[i] / (1 - plain[i]);
        if (plain[i] > 0.05 && plain[i] < 0.95) {
            EXPECT_NEAR(stretched[i], odds * odds / (1 + odds * odds), 2e-3) << plain[i];
        }
    }
}

TEST(NnueCommand, BadArgumentsAndDataAreRefused)
{
    const TempDir dir;
    dir.Write("odd.bin", std::string(33, 'x'));
    struct Case {
        std::string arguments;
        std::string line;
    };
    // Several cases name data files that the test never creates, yet expect the complaint about
    // the arguments: options are checked before any data is opened.
    const Case cases[] = {
        { "nnue", "tolvane-tool: nnue: wrong arguments" },
        { "nnue show", "tolvane-tool: nnue: gen, train or fens is needed" },
        { "nnue fens d.bin", "tolvane-tool: nnue: fens: DATA... and --out FILE are needed" },
        { "nnue gen --games 2", "tolvane-tool: nnue: gen: --out FILE is needed" },
        { "nnue gen --out x --nodes 0",
            "tolvane-tool: nnue: nodes '0': not a whole number from 1 to 10000000" },
        { "nnue gen --out x --colour red", "tolvane-tool: nnue: gen: unknown option '--colour'" },
        { "nnue train --out x.nnue",
            "tolvane-tool: nnue: train: DATA... and --out FILE are needed" },
        { "nnue train " + dir.File("none.bin") + " --out x.nnue",
            "tolvane-tool: nnue: train: " + dir.File("none.bin") + ": cannot be read" },
        { "nnue train " + dir.File("odd.bin") + " --out x.nnue",
            "tolvane-tool: nnue: train: " + dir.File("odd.bin")
                + ": 33 bytes, not a whole number of records" },
        { "nnue fens d --out x --stretch 0",
            "tolvane-tool: nnue: fens: stretch '0': not a number above 0 up to 4" },
        { "nnue train d --out x --lambda 2",
            "tolvane-tool: nnue: train: lambda '2': not a number from 0 to 1" },
    };
    for (const Case& c : cases)
        ExpectRefused(c.arguments, c.line);
}

TEST(TrainingRecord, PacksAndUnpacksThePieces)
{
    // The positions span the range: all 32 pieces, which fill the array exactly, a middlegame with
    // Black to move, and bare kings.
    for (const char* fen : { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
             "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1",
             "8/8/8/4k3/8/8/8/4K3 w - - 0 1" }) {
        SCOPED_TRACE(fen);
        ASSERT_EQ(SetupFromFen(testGame, fen), 0);
        testGame.SaveToPosition();
        const PieceSets sets = BuildPieceSets(testGame.position);
        const TrainingRecord r = PackRecord(sets, testGame.sideToMove, -1234, RESULT_DRAW, 77);
        RecordPiece pieces[32];
        int count = 0;
        ASSERT_TRUE(UnpackRecord(r, pieces, count));
        EXPECT_EQ(count, std::popcount(sets.Occupied()));
        EXPECT_EQ(RecordSets(pieces, count), sets);
        EXPECT_EQ(r.score, -1234);
        EXPECT_EQ(r.side, testGame.sideToMove);
        EXPECT_EQ(r.ply, 77);
        // Its FEN sets up the same pieces and side to move.
        const std::string text = RecordFen(r, pieces, count);
        EXPECT_EQ(text.substr(0, text.find(' ')), std::string(fen).substr(0, text.find(' ')));
        // Castling rights and en passant come back as '-' even where the source had KQkq. Ply 77
        // gives move 39, as 38 full moves take 76 plies. This check must precede the next setup,
        // which overwrites testGame's side to move.
        EXPECT_EQ(text.substr(text.find(' ')),
            testGame.sideToMove == WHITE ? " w - - 0 39" : " b - - 0 39");
        ASSERT_EQ(SetupFromFen(testGame, text.c_str()), 0) << text;
        testGame.SaveToPosition();
        EXPECT_EQ(BuildPieceSets(testGame.position), sets);
    }
}

TEST(TrainingRecord, RecordsOfNoPositionAreRefused)
{
    ASSERT_EQ(SetupFromFen(testGame, "8/8/8/4k3/8/8/8/4K3 w - - 0 1"), 0);
    testGame.SaveToPosition();
    const TrainingRecord good = PackRecord(BuildPieceSets(testGame.position), 0, 0, 1, 0);
    struct Case {
        const char* name;
        TrainingRecord record;
    };
    // Each copy spoils one field of a record that is otherwise valid, so a refusal can be put down
    // to that field. With only two kings on the board, pieces[0] holds both, one in each half of
    // the byte.
    TrainingRecord result = good, side = good, nibble = good, noKing = good, crowd = good;
    result.result = 3;
    side.side = 2;
    nibble.pieces[0] = 0xCC; // code 12: no kind
    noKing.pieces[0] = 0x55; // two pawns where the kings were
    // All 64 squares are marked occupied, twice what the 32-entry array can take, so the count has
    // to be refused rather than unpacked.
    crowd.occupied = ~uint64_t { 0 };
    const Case cases[] = { { "result", result }, { "side", side }, { "nibble", nibble },
        { "no king", noKing }, { "64 pieces", crowd } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordPiece pieces[32];
        int count = 0;
        EXPECT_FALSE(UnpackRecord(c.record, pieces, count));
    }
}

} // namespace
