// The evaluation of a position equals that of its colour-flipped image (ranks mirrored, colours
// and slots exchanged, side to move and root side exchanged), checked over real-game positions
// and positions reached by random legal play from them, in every phase.

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "board/movegen.h"
#include "eval/evaluate.h"
#include "tests/eval/eval_fixture.h"

namespace {

using evaltest::Flip;
using evaltest::FreshPawnHash;
using evaltest::Load;
using evaltest::PrepareRoot;
using evaltest::RefreshTotals;

constexpr int GAME_PLIES = 120;
constexpr int SAMPLE_EVERY = 9;
constexpr int ROOT_LAG = 4; // the search root lies up to this many plies before the sample
constexpr int OPENING_PLIES = 24; // captures are preferred less before this ply

struct Sample {
    Position root;
    int rootSide;
    Position leaf;
    int leafSide;
};

std::vector<std::string> ReadPositions()
{
    std::vector<std::string> fens;
    std::ifstream in(TOLVANE_SOURCE_DIR "/tests/data/eval_positions.txt");
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != '#')
            fens.push_back(line);
    }
    return fens;
}

// A random game from fen, captures preferred after the first plies so that the endings come; every
// few plies the position and an earlier root become a sample.
void PlayRandomGame(const std::string& fen, std::mt19937& rng, std::vector<Sample>& samples)
{
    int side = WHITE;
    Position p = Load(fen.c_str(), &side);
    std::vector<Position> history;
    MoveList list;
    uint32_t status = GenerateFor(side, list, 0, p);
    for (int ply = 0; ply <= GAME_PLIES; ++ply) {
        history.push_back(p);
        if (ply % SAMPLE_EVERY == 0) {
            const int lag = std::min<int>(static_cast<int>(rng() % ROOT_LAG), ply);
            samples.push_back({ history[ply - lag], side ^ (lag & 1), p, side });
        }
        if (status == STATUS_MATE || status == STATUS_STALEMATE || status == STATUS_INSUFFICIENT)
            break;
        std::vector<Move> legal;
        std::vector<Move> captures;
        for (const Move* m = list; *m != 0; ++m) {
            if (*m & MOVE_ILLEGAL)
                continue;
            legal.push_back(*m);
            if (p.board[MoveTo(*m)] != EMPTY || MoveKind(*m) == MOVE_EN_PASSANT)
                captures.push_back(*m);
        }
        if (legal.empty())
            break;
        const unsigned captureOdds = ply < OPENING_PLIES ? 2 : 7; // in ten
        const std::vector<Move>& pool
            = !captures.empty() && rng() % 10 < captureOdds ? captures : legal;
        const Move move = pool[rng() % pool.size()];
        status = GenerateFor(side ^ 1, list, move, p);
        ASSERT_EQ(status & MOVE_ILLEGAL, 0u);
        side ^= 1;
    }
}

// Evaluates leaf inside a search prepared at root for rootSideToMove, to which a draw is worth
// draw, with an empty pawn hash table.
int EvaluateInSearch(
    Position root, int rootSideToMove, int draw, Position leaf, int leafSide, EvalTrace& trace)
{
    root.phase = PHASE_OPENING;
    PrepareRoot(root);
    leaf.phase = root.phase;
    RefreshTotals(leaf, root);
    FreshPawnHash();
    return EvaluateTraced(leafSide, leaf, DrawValue(rootSideToMove, draw), trace);
}

TEST(EvaluateMirror, ColourFlippedPositionsScoreTheSame)
{
    const std::vector<std::string> fens = ReadPositions();
    ASSERT_GE(fens.size(), 50u);
    std::mt19937 rng(20261222);
    std::vector<Sample> samples;
    for (const std::string& fen : fens)
        PlayRandomGame(fen, rng, samples);
    ASSERT_GE(samples.size(), 300u);

    int phaseCount[6] = {};
    for (size_t i = 0; i < samples.size(); ++i) {
        const Sample& s = samples[i];
        const int draw = i % 2 == 0 ? 0 : 100;
        EvalTrace original;
        EvalTrace flipped;
        const int value = EvaluateInSearch(s.root, s.rootSide, draw, s.leaf, s.leafSide, original);
        const int mirror = EvaluateInSearch(
            Flip(s.root), s.rootSide ^ 1, draw, Flip(s.leaf), s.leafSide ^ 1, flipped);
        ++phaseCount[original.phase];

        SCOPED_TRACE("sample " + std::to_string(i) + ", phase " + std::to_string(original.phase));
        EXPECT_EQ(value % 3, 0);
        EXPECT_EQ(value, mirror);
        EXPECT_EQ(original.phase, flipped.phase);
        for (int term = 0; term < TERM_COUNT; ++term) {
            EXPECT_EQ(original.used[term], flipped.used[term]) << "term " << term;
            EXPECT_EQ(original.value[term], -flipped.value[term]) << "term " << term;
        }
        EXPECT_EQ(original.whiteShelter, flipped.blackShelter);
        if (value != mirror)
            break; // the first mismatch tells enough
    }
    for (int phase = PHASE_OPENING; phase <= PHASE_BARE_ENDGAME; ++phase)
        EXPECT_GT(phaseCount[phase], 0) << "no sample in phase " << phase;
}

} // namespace
