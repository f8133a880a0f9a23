// The network's accumulators and file: accumulators kept move by move along random games
// (castling, en passant, promotions and captures among their moves) equal fresh ones, the vector
// and plain code give the same numbers, and every damaged or foreign network file is refused in
// one line naming it, the network in use staying.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "board/pieces.h"
#include "engine/game.h"
#include "engine/gamesetup.h"
#include "eval/nnue/accumulator.h"
#include "eval/nnue/builtin.h"
#include "eval/nnue/network.h"
#include "eval/nnue/networkfile.h"
#include "tests/engine/engineprocess.h"
#include "tests/engine/testgame.h"

namespace {

using nnue::Accumulator;
using nnue::Network;

// A network of random weights: inputs within inputSpread, output weights over their whole range.
std::unique_ptr<Network> RandomNetwork(uint64_t seed, int inputSpread)
{
    auto n = std::make_unique<Network>();
    // The seed fixes the generator, but how a distribution maps its numbers is left to the
    // standard library, so tests may compare results with each other and not with literal scores.
    std::mt19937_64 rng(seed);
    std::uniform_int_distribution<int> input(-inputSpread, inputSpread);
    std::uniform_int_distribution<int> output(
        -nnue::NETWORK_OUTPUT_WEIGHT_MAX, nnue::NETWORK_OUTPUT_WEIGHT_MAX);
    for (int16_t& w : n->inputWeights)
        w = static_cast<int16_t>(input(rng));
    for (int16_t& w : n->inputBias)
        w = static_cast<int16_t>(input(rng) + nnue::NETWORK_QA / 2);
    for (int16_t& w : n->outputWeights)
        w = static_cast<int16_t>(output(rng));
    n->outputBias = 12345;
    return n;
}

// Compares the bytes of the side arrays alone; whatever else an Accumulator holds plays no part.
bool SameAccumulator(const Accumulator& a, const Accumulator& b)
{
    return std::memcmp(a.side, b.side, sizeof a.side) == 0;
}

// The game's state has to be saved into testGame.position first, since the piece sets are built
// from that copy and would otherwise show an earlier board.
PieceSets GameSets()
{
    testGame.SaveToPosition();
    return BuildPieceSets(testGame.position);
}

// The kinds of move a random game met.
struct Met {
    // The counters add up over all games that share one Met, so a test can demand at the end that
    // each kind really occurred.
    int castles = 0;
    int enPassant = 0;
    int promotions = 0;
    int captures = 0;
};

// Plays random legal moves from fen (at most plies), calling step(before, after, side to move
// after) after each.
template <typename Step>
void RandomGame(const char* fen, uint64_t seed, int plies, Met& met, Step step)
{
    // A failed ASSERT returns from this function only, so the caller carries on with its next
    // game. Setting up here makes each game start from fen, whatever was played before.
    ASSERT_EQ(SetupFromFen(testGame, fen), 0) << fen;
    std::mt19937_64 rng(seed);
    for (int ply = 0; ply < plies; ++ply) {
        std::vector<Move> legal;
        // The list ends at a zero move and keeps illegal moves under a flag, so they are filtered
        // here. The mask leaves the bare move, which the kind tests and PlayMove below are given.
        for (const Move* m = testGame.moveList; *m != 0; ++m)
            if ((*m & MOVE_ILLEGAL) == 0)
                legal.push_back(*m & MOVE_LOW_MASK);
        if (legal.empty())
            return;
        // Moves of the rarer kinds are taken whenever there is one.
        Move m = legal[rng() % legal.size()];
        // Each special move replaces the choice on a coin flip, and a later one can replace an
        // earlier one. With two of them, the second is taken half the time, the first a quarter,
        // and the uniform pick stands for the last quarter.
        for (const Move candidate : legal)
            if (MoveKind(candidate) != MOVE_NORMAL && rng() % 2 == 0)
                m = candidate;
        // Has to be read before PlayMove changes the board. An en passant capture lands on an
        // empty square, so it counts under enPassant and not here.
        const bool capture = testGame.board[MoveTo(m)] != EMPTY;
        met.castles += MoveKind(m) == MOVE_CASTLE_SHORT || MoveKind(m) == MOVE_CASTLE_LONG;
        met.enPassant += MoveKind(m) == MOVE_EN_PASSANT;
        met.promotions += IsPromotion(m);
        met.captures += capture;
        const PieceSets before = GameSets();
        // A result other than PLAY_OK ends the game without a step, although the move is already
        // in the counts of met.
        if (testGame.PlayMove(m) != PLAY_OK)
            return;
        step(before, GameSets(), testGame.sideToMove);
    }
}

// Starts with castling on both wings, en passant at hand, and pawns about to promote.
constexpr const char* GAME_STARTS[] = {
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
};
constexpr int GAMES_PER_START = 6;
// At most 5 x 6 x 120 = 3600 moves in all; games that end early lower this, and the first test
// still asks for more than 1000.
constexpr int GAME_PLIES = 120;

// One accumulator is carried through a whole game by updates alone, so an error in any update
// stays in it and shows against the fresh one at that move or a later one.
TEST(Network, IncrementalAccumulatorsEqualFreshOnesAlongRandomGames)
{
    const auto network = RandomNetwork(1, 60);
    Met met;
    long moves = 0;
    for (const char* fen : GAME_STARTS) {
        for (int g = 0; g < GAMES_PER_START; ++g) {
            SCOPED_TRACE(std::string(fen) + " game " + std::to_string(g));
            Accumulator kept;
            // RandomGame reports only after its first move, so the starting accumulator is made
            // here from the same fen. It must match the first "before" or every later comparison
            // fails.
            ASSERT_EQ(SetupFromFen(testGame, fen), 0);
            nnue::RefreshAccumulator(*network, GameSets(), kept);
            RandomGame(fen, 100 + static_cast<uint64_t>(g), GAME_PLIES, met,
                [&](const PieceSets& before, const PieceSets& after, int side) {
                    Accumulator next;
                    // The update reads the parent and writes a separate child, which then becomes
                    // the parent of the next move.
                    nnue::UpdateAccumulator(*network, before, after, kept, next);
                    kept = next;
                    Accumulator fresh;
                    nnue::RefreshAccumulator(*network, after, fresh);
                    ASSERT_TRUE(SameAccumulator(kept, fresh)) << "move " << moves;
                    // The second score is computed from the pieces alone, so this also ties the
                    // kept accumulator to the full evaluation for the side now to move.
                    ASSERT_EQ(nnue::EvaluateAccumulator(*network, kept, side),
                        nnue::EvaluateNetwork(*network, after, side));
                    // A null move (the same pieces) keeps the accumulator as it is.
                    nnue::UpdateAccumulator(*network, after, after, kept, next);
                    ASSERT_TRUE(SameAccumulator(next, kept));
                    ++moves;
                });
        }
    }
    // Without these checks, a change of seeds or starts could drop a kind of move and the test
    // would still pass while covering less.
    EXPECT_GT(met.castles, 0);
    EXPECT_GT(met.enPassant, 0);
    EXPECT_GT(met.promotions, 0);
    EXPECT_GT(met.captures, 0);
    EXPECT_GT(moves, 1000);
}

// Along the same games, the accumulators and scores of the vector code equal the plain code's,
// for moderate weights and for weights that drive the sums far beyond the clipping range.
TEST(Network, VectorAndPlainCodeGiveTheSameNumbers)
{
    if (!nnue::VectorCodeAvailable())
        GTEST_SKIP() << "no AVX2 on this processor";
    for (const int spread : { 60, 900 }) {
        SCOPED_TRACE("input weights within " + std::to_string(spread));
        const auto network = RandomNetwork(static_cast<uint64_t>(spread), spread);
        Met met;
        long compared = 0;
        for (const char* fen : GAME_STARTS) {
            RandomGame(fen, 7, GAME_PLIES, met,
                [&](const PieceSets& before, const PieceSets& after, int side) {
                    Accumulator parent[2], child[2];
                    int score[2];
                    // Index 0 is the plain code and 1 the vector code. The switch holds for the
                    // calls that follow, so refresh, update and evaluation all run under the same
                    // setting before it changes.
                    for (int vector = 0; vector < 2; ++vector) {
                        ASSERT_EQ(nnue::UseVectorCode(vector == 1), vector == 1);
                        nnue::RefreshAccumulator(*network, before, parent[vector]);
                        nnue::UpdateAccumulator(
                            *network, before, after, parent[vector], child[vector]);
                        score[vector] = nnue::EvaluateAccumulator(*network, child[vector], side);
                    }
                    ASSERT_TRUE(SameAccumulator(parent[0], parent[1]));
                    ASSERT_TRUE(SameAccumulator(child[0], child[1]));
                    ASSERT_EQ(score[0], score[1]);
                    ++compared;
                });
        }
        EXPECT_GT(compared, 300);
    }
    // A failed assertion may leave a step while the plain code is selected, so the vector code is
    // chosen again for the tests that follow.
    nnue::UseVectorCode(true);
}

// ---- The file ----

void PutWord(std::string& bytes, size_t at, uint32_t word)
{
    // Lowest byte first, whatever the machine's own order: 640 is 0x280 and becomes 80 02 00 00.
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<size_t>(i)] = static_cast<char>(word >> (8 * i) & 0xFF);
}

// The checksum made right again after a change.
void Reseal(std::string& bytes)
{
    // The checksum is the last four bytes and covers all before them, so this must come after
    // every other change.
    PutWord(bytes, bytes.size() - 4,
        nnue::NetworkChecksum(
            reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size() - 4));
}

TEST(NetworkFile, WrittenAndReadBackTheSame)
{
    const auto network = RandomNetwork(3, 200);
    const std::string bytes = nnue::NetworkBytes(*network, "made by hand\n");
    auto read = std::make_unique<Network>();
    std::string recipe, why;
    ASSERT_TRUE(nnue::ReadNetwork(
        reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), *read, recipe, why))
        << why;
    EXPECT_EQ(recipe, "made by hand\n");
    EXPECT_EQ(std::memcmp(read.get(), network.get(), sizeof(Network)), 0);
}

TEST(NetworkFile, TheBuiltInNetworkIsAWholeNetwork)
{
    auto read = std::make_unique<Network>();
    std::string recipe, why;
    // The built-in bytes pass through the same reader as a file, so they must meet the same
    // checks.
    EXPECT_TRUE(nnue::ReadNetwork(
        nnue::BuiltinNetworkBytes(), nnue::BuiltinNetworkSize(), *read, recipe, why))
        << why;
    EXPECT_EQ(nnue::BuiltinRecipe(), recipe);
}

TEST(NetworkFile, DamagedOrForeignFilesAreRefusedInOneLine)
{
    const TempDir dir;
    const std::string good = nnue::NetworkBytes(*RandomNetwork(4, 100), "recipe");
    constexpr size_t HEADER = 40; // magic and nine words
    struct Case {
        const char* name;
        std::string bytes; // written to the file unless name is "missing"
        const char* why; // a part of the refusal
    };
    // The header cases leave the old checksum in place: the refusal must name the wrong field, so
    // that field has to be checked before the checksum.
    auto changed = [&](size_t at, uint32_t word, bool reseal) {
        std::string b = good;
        PutWord(b, at, word);
        if (reseal)
            Reseal(b);
        return b;
    };
    std::string flipped = good;
    // The 6 is the length of "recipe", which follows the header. Size and header stay right and
    // the checksum is not renewed, so only the checksum can reveal the changed bit.
    flipped[HEADER + 6 + 1000] ^= 0x10;
    std::string wideWeight = good;
    // Counted from the end: four bytes of checksum, four of output bias, then 2 x NETWORK_HIDDEN
    // output weights of two bytes each.
    const size_t outputAt = good.size() - 4 - 4 - 2 * 2 * nnue::NETWORK_HIDDEN;
    // Low byte 200 and high byte 0 make the first output weight 200, above the limit of 127.
    // Resealing lets the file past the checksum, so the range check itself must refuse it.
    wideWeight[outputAt] = static_cast<char>(200);
    wideWeight[outputAt + 1] = 0;
    Reseal(wideWeight);
    const Case cases[] = {
        { "missing", "", "missing or unreadable" },
        { "empty", "", "not a network file" },
        { "text", "hello, this is no network at all", "not a network file" },
        { "header", good.substr(0, 20), "short (20 bytes)" },
        { "version", changed(4, 2, false), "another architecture (version 2" },
        { "inputs", changed(8, 640, false), "another architecture (inputs 640" },
        { "hidden", changed(12, 512, false), "another architecture (hidden 512" },
        { "activation", changed(20, 1, false), "another architecture (activation 1" },
        { "scale", changed(32, 400, false), "another architecture (output scale 400" },
        { "recipe", changed(36, 1u << 30, false), "recipe of 1073741824 bytes" },
        { "cut", good.substr(0, good.size() - 100), "short" },
        { "longer", good + "x", "too long" },
        { "flipped", flipped, "checksum differs" },
        { "weight", wideWeight, "output weight 200 beyond 127" },
    };
    // Two rounds: one with the built-in network in use, one with a network loaded from a file,
    // since a refused load must leave either in place.
    for (const std::string& before : { std::string(), std::string("good.nnue") }) {
        nnue::UseBuiltinNetwork();
        std::string why;
        if (!before.empty()) {
            dir.Write(before, good);
            ASSERT_TRUE(nnue::LoadActiveNetwork(dir.File(before), why)) << why;
        }
        // The address is kept as well as the name, so replacing the network by an equal copy
        // elsewhere would also fail.
        const Network* inUse = &nnue::ActiveNetwork();
        const std::string name = nnue::ActiveNetworkName();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " after " + name);
            const std::string file = dir.File(std::string(c.name) + ".nnue");
            if (std::string(c.name) != "missing")
                dir.Write(std::string(c.name) + ".nnue", c.bytes);
            // Cleared so that the text of the previous refusal can't satisfy the searches below.
            why.clear();
            EXPECT_FALSE(nnue::LoadActiveNetwork(file, why));
            EXPECT_EQ(why.find('\n'), std::string::npos) << why;
            EXPECT_NE(why.find("network file " + file + ": "), std::string::npos) << why;
            EXPECT_NE(why.find(c.why), std::string::npos) << why;
            EXPECT_NE(why.find("the network stays " + name), std::string::npos) << why;
            EXPECT_EQ(&nnue::ActiveNetwork(), inUse);
            EXPECT_EQ(nnue::ActiveNetworkName(), name);
        }
    }
    // The active network outlives this test, so the built-in one is put back for those that
    // follow.
    nnue::UseBuiltinNetwork();
    EXPECT_EQ(&nnue::ActiveNetwork(), &nnue::BuiltinNetwork());
}

} // namespace
