// The modern evaluation: a position scores the same as its colour-flipped image (for the other
// side) and as its file-mirrored image, its counts rebuild its score exactly, and the counts of
// single terms come out right on small positions.

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "board/movegen.h"
#include "eval/modern/evaluate_modern.h"
#include "tests/eval/eval_fixture.h"

namespace {

using evaltest::Flip;
using evaltest::Load;

constexpr int RANDOM_PLIES = 80;
constexpr int SAMPLE_EVERY = 5;

// Files mirrored (a <-> h); slots keep their roles, which the modern evaluation never reads.
Position MirrorFiles(const Position& p)
{
    Position m = p;
    for (int& b : m.board)
        b = EMPTY;
    for (int s = 0; s < SLOT_COUNT; ++s) {
        if (p.pieceSquare[s] < 0)
            continue;
        m.pieceSquare[s] = p.pieceSquare[s] ^ 7;
        m.board[m.pieceSquare[s]] = s;
    }
    return m;
}

struct Sample {
    Position position;
    int side;
};

// The positions of the evaluation tests' file and of random games from them.
std::vector<Sample> Samples()
{
    std::vector<Sample> samples;
    std::ifstream in(TOLVANE_SOURCE_DIR "/tests/data/eval_positions.txt");
    std::mt19937 rng(20261225);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        int side = WHITE;
        Position p = Load(line.c_str(), &side);
        MoveList list;
        uint32_t status = GenerateFor(side, list, 0, p);
        for (int ply = 0; ply < RANDOM_PLIES && status < STATUS_MATE; ++ply) {
            if (ply % SAMPLE_EVERY == 0)
                samples.push_back({ p, side });
            std::vector<Move> legal;
            for (const Move* m = list; *m != 0; ++m)
                if (!(*m & MOVE_ILLEGAL))
                    legal.push_back(*m);
            if (legal.empty())
                break;
            const Move move = legal[rng() % legal.size()];
            side ^= 1;
            status = GenerateFor(side, list, move, p);
        }
    }
    return samples;
}

// The score rebuilt from the counts, as the tuner sees it.
int FromTrace(const ModernTrace& trace, int side)
{
    int mg = 0;
    int eg = 0;
    for (int w = 0; w < MODERN_WEIGHT_COUNT; ++w) {
        const int c = trace.coefficient[w][WHITE] - trace.coefficient[w][BLACK];
        mg += c * modernWeights[w].mg;
        eg += c * modernWeights[w].eg;
    }
    const int value
        = (mg * trace.phase
              + eg * trace.scale / MODERN_SCALE_NORMAL * (MODERN_PHASE_MAX - trace.phase))
        / MODERN_PHASE_MAX;
    return side == WHITE ? value : -value;
}

TEST(ModernEvaluate, MirrorsAndTraceAgree)
{
    const std::vector<Sample> samples = Samples();
    ASSERT_GT(samples.size(), 100u);
    for (const Sample& s : samples) {
        Position p = s.position;
        Position flipped = Flip(p);
        Position mirrored = MirrorFiles(p);
        const int score = EvaluateModern(s.side, p);
        SCOPED_TRACE(testing::Message() << "side " << s.side << " score " << score);
        EXPECT_EQ(EvaluateModern(s.side ^ 1, flipped), score);
        EXPECT_EQ(EvaluateModern(s.side, mirrored), score);
        ModernTrace trace;
        EXPECT_EQ(EvaluateModernTraced(s.side, p, trace), score);
        EXPECT_EQ(FromTrace(trace, s.side), score);
    }
}

struct TermCase {
    const char* fen;
    int weight;
    int white; // count for White
    int black; // count for Black
};

TEST(ModernEvaluate, TermCounts)
{
    const TermCase cases[] = {
        // A lone passed pawn on d5: isolated, passed and free on its rank, the kings' distances
        // to d6.
        { "4k3/8/8/3P4/8/8/8/4K3 w - -", W_PAWN_ISOLATED, 1, 0 },
        { "4k3/8/8/3P4/8/8/8/4K3 w - -", W_PASSED + 4, 1, 0 },
        { "4k3/8/8/3P4/8/8/8/4K3 w - -", W_PASSED_FREE + 4, 1, 0 },
        { "4k3/8/8/3P4/8/8/8/4K3 w - -", W_PASSED_OWN_KING + 4, 5, 0 },
        { "4k3/8/8/3P4/8/8/8/4K3 w - -", W_PASSED_ENEMY_KING + 4, 2, 0 },
        // Black's pawn on d4 is the same from its side; a blocker takes away the free path.
        { "4k3/8/8/8/3p4/8/8/3NK3 b - -", W_PASSED + 4, 0, 1 },
        { "4k3/8/8/8/3p4/8/8/3NK3 b - -", W_PASSED_FREE + 4, 0, 0 },
        // The stop square d6 is safe until the black king guards it.
        { "4k3/8/8/3P4/8/8/8/4K3 w - -", W_PASSED_SAFE + 4, 1, 0 },
        { "8/4k3/8/3P4/8/8/8/4K3 w - -", W_PASSED_SAFE + 4, 0, 0 },
        { "8/4k3/8/3P4/8/8/8/4K3 w - -", W_PASSED + 4, 1, 0 },
        // Doubled pawns: the rear one is doubled, only the front one passed.
        { "4k3/8/8/8/3P4/3P4/8/4K3 w - -", W_PAWN_DOUBLED, 1, 0 },
        { "4k3/8/8/8/3P4/3P4/8/4K3 w - -", W_PASSED + 3, 1, 0 },
        { "4k3/8/8/8/3P4/3P4/8/4K3 w - -", W_PASSED + 2, 0, 0 },
        // A pawn beside an enemy pawn's file is not passed; e3 is backward (e4 held by f5).
        { "4k3/8/8/5p2/3P4/4P3/8/4K3 w - -", W_PAWN_BACKWARD, 1, 0 },
        { "4k3/8/8/5p2/3P4/4P3/8/4K3 w - -", W_PASSED + 2, 0, 0 },
        { "4k3/8/8/2P5/1P6/8/8/4K3 w - -", W_PAWN_CONNECTED + 4, 1, 0 },
        { "4k3/8/8/8/1PP5/8/8/4K3 w - -", W_PAWN_CONNECTED + 3, 2, 0 },
        // d4-d5 would attack the knight; a knight with seven pawns; the king's nearest pawn;
        // a knight behind its pawn.
        { "4k3/8/2n5/8/3P4/8/8/4K3 w - -", W_PAWN_PUSH_THREAT, 1, 0 },
        { "4k3/8/2n1p3/8/3P4/8/8/4K3 w - -", W_PAWN_PUSH_THREAT, 0, 0 },
        { "4k3/pppppp2/8/8/8/8/PPPPPPP1/1N2K3 w - -", W_KNIGHT_PAWNS, 2, 0 },
        { "4k3/8/8/8/8/8/P7/4K3 w - -", W_KING_PAWN_DISTANCE, 4, 0 },
        { "4k3/8/8/8/8/3P4/3N4/4K3 w - -", W_MINOR_BEHIND_PAWN, 1, 0 },
        // Space: twelve centre squares each, e4 takes one of White's and gives two behind it,
        // and takes two of Black's.
        { "4k3/8/8/8/8/8/8/4K3 w - -", W_SPACE, 12, 12 },
        { "4k3/8/8/8/4P3/8/8/4K3 w - -", W_SPACE, 13, 10 },
        // A bare king in the corner, the winning king two files away; a bishop shut in on a7;
        // castling rights (a rook off its corner has lost its own).
        { "8/8/8/8/8/8/4R3/k1K5 w - -", W_MOPUP_EDGE, 6, 0 },
        { "8/8/8/8/8/8/4R3/k1K5 w - -", W_MOPUP_KINGS, 5, 0 },
        { "8/8/8/8/8/8/4B3/k1K5 w - -", W_MOPUP_EDGE, 0, 0 },
        { "4k3/B7/1p6/8/8/8/8/4K3 w - -", W_TRAPPED_BISHOP, 1, 0 },
        { "r3k3/7r/8/8/8/8/8/R3K2R w KQq -", W_CASTLING_RIGHTS, 2, 1 },
        // Rooks on open and half-open files, the bishop pair.
        { "4k3/p7/8/8/8/8/8/2B1KB1R w - -", W_ROOK_OPEN, 1, 0 },
        { "4k3/p7/8/8/8/8/8/2B1KB1R w - -", W_BISHOP_PAIR, 1, 0 },
        { "4k3/7p/8/8/8/8/8/4K2R w - -", W_ROOK_SEMI_OPEN, 1, 0 },
        { "4k3/7p/8/8/8/8/8/4K2R w - -", W_ROOK_OPEN, 0, 0 },
        // Mobility: a cornered knight reaches two squares, a rook on an empty file and rank 14
        // less those its own king takes.
        { "4k3/8/8/8/8/8/8/N3K3 w - -", W_MOBILITY_KNIGHT + 2, 1, 0 },
        { "7k/8/8/8/8/8/8/R6K w - -", W_MOBILITY_ROOK + 13, 1, 0 },
        // Threats: a pawn attacks an undefended knight.
        { "4k3/8/8/3n4/4P3/8/8/4K3 w - -", W_THREAT_BY_PAWN, 1, 0 },
        { "4k3/8/8/3n4/4P3/8/8/4K3 w - -", W_HANGING, 1, 0 },
        { "4k3/8/8/3n4/4P3/8/8/4K3 w - -", W_THREAT_BY_MINOR + MK_PAWN, 0, 0 },
        // Shelter of a castled king: g2 on its file, f2 and h2 beside it; the a-file has none.
        { "4k3/8/8/8/8/8/5PPP/6K1 w - -", W_SHELTER + 1, 1, 0 },
        { "4k3/8/8/8/8/8/5PPP/6K1 w - -", W_SHELTER + 8 + 1, 2, 0 },
        { "4k3/8/8/8/8/8/1P6/K7 w - -", W_SHELTER + 0, 1, 1 },
        // A queen with a safe check on d8 (counted against the king's side) and a knight
        // hitting f7 and h7 in the king's zone (counted for the attacker).
        { "6k1/5ppp/8/6N1/8/8/8/3Q2K1 w - -", W_SAFE_CHECKS + 3, 0, 1 },
        { "6k1/5ppp/8/6N1/8/8/8/3Q2K1 w - -", W_SAFE_CHECKS + 0, 0, 0 },
        { "6k1/5ppp/8/6N1/8/8/8/3Q2K1 w - -", W_KING_ZONE_ATTACKS + 0, 2, 0 },
        { "6k1/5ppp/8/6N1/8/8/8/3Q2K1 w - -", W_KING_ZONE_WEAK, 0, 2 },
        { "6k1/5ppp/8/6N1/8/8/8/3Q2K1 w - -", W_TEMPO, 1, 0 },
        { "6k1/5ppp/8/6N1/8/8/8/3Q2K1 b - -", W_TEMPO, 0, 1 },
    };
    for (const TermCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fen << " weight " << c.weight);
        int side = WHITE;
        Position p = Load(c.fen, &side);
        ModernTrace trace;
        EvaluateModernTraced(side, p, trace);
        EXPECT_EQ(trace.coefficient[c.weight][WHITE], c.white);
        EXPECT_EQ(trace.coefficient[c.weight][BLACK], c.black);
    }
}

TEST(ModernEvaluate, PhaseAndScale)
{
    struct Case {
        const char* fen;
        int phase;
        int scale;
    } const cases[] = {
        { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", MODERN_PHASE_MAX,
            MODERN_SCALE_NORMAL },
        // A rook against a bishop with no pawns is drawish; bishops of opposite colours too.
        { "4k3/8/8/4b3/8/8/8/R3K3 w - -", 3, 16 },
        { "4k3/p7/8/3b4/8/8/P7/2B1K3 w - -", 2, 32 },
        { "4k3/p7/8/4b3/8/8/P7/2B1K3 w - -", 2, MODERN_SCALE_NORMAL },
        { "4k3/8/8/8/8/8/8/Q3K3 w - -", 4, MODERN_SCALE_NORMAL },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        int side = WHITE;
        Position p = Load(c.fen, &side);
        ModernTrace trace;
        EvaluateModernTraced(side, p, trace);
        EXPECT_EQ(trace.phase, c.phase);
        EXPECT_EQ(trace.scale, c.scale);
    }
}

// Sound preferences whatever the weights' tuning: an extra piece wins, a pawn near promotion
// is worth more than one at home.
TEST(ModernEvaluate, Orderings)
{
    struct Case {
        const char* better;
        const char* worse;
    } const cases[] = {
        { "4k3/pppppppp/8/8/8/8/PPPPPPPP/RN2K3 w - -", "4k3/pppppppp/8/8/8/8/PPPPPPPP/R3K3 w - -" },
        { "4k3/8/1P6/8/8/8/8/4K3 w - -", "4k3/8/8/8/8/8/1P6/4K3 w - -" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.better);
        Position better = Load(c.better);
        Position worse = Load(c.worse);
        EXPECT_GT(EvaluateModern(WHITE, better), EvaluateModern(WHITE, worse));
    }
}

// Nine queens against a bare king: a large score, still clear of the mate scores.
TEST(ModernEvaluate, StaysBelowMateScores)
{
    int side = WHITE;
    Position p = Load("7k/8/8/8/8/8/QQQQQQQQ/Q3K3 b - -", &side);
    const int score = EvaluateModern(side, p);
    EXPECT_LT(score, -20000);
    EXPECT_GT(score, -SCORE_MATE_BOUND);
}

} // namespace
