#include <gtest/gtest.h>

#include "eval/pawns.h"
#include "tests/eval/eval_fixture.h"

namespace {

using evaltest::FreshPawnHash;
using evaltest::PawnEntry;
using evaltest::Root;

// Positions with three pieces a side unless a case needs fewer.
TEST(EvaluatePawns, StructureAndPassedPawns)
{
    struct Case {
        const char* name;
        const char* fen;
        int expected; // either side to move
    };
    const Case cases[] = {
        // a7 passer out of the black king's square, Black without pieces: 600 x 6; the lone
        // isolated pawn costs 20 x -2; the kings are equally far from a7.
        { "unstoppable", "8/P7/8/8/8/7K/8/1N5k w - -", 3600 - 40 },
        // The same pawn against three black pieces: 6 x 5 x (8 - 3).
        { "passer against pieces", "1b1n4/P7/8/8/8/7K/8/1N1r3k w - -", 6 * 25 - 40 },
        // d5 and e6: 4 x 25 + 5 x 25, the group ending on the e-file (5 + 2) x 25; the pawn
        // file table gives 20 x 1 and d5 is backward (-15).
        { "connected passers", "1nb1k2r/8/4P3/3P4/8/8/8/1NB1K2R w Kk -",
            100 + 125 + 175 + 20 - 15 },
        // d2 behind c4 and e4 is backward; pawn files 20 x 6.
        { "backward", "1nb1k2r/8/8/2p1p3/2P1P3/8/3P4/1NB1K2R w - -", 120 - 15 },
        // An isolated d2 is not backward; pawn files 20 x 2.
        { "isolated", "1nb1k2r/8/8/2p1p3/8/8/3P4/1NB1K2R w - -", 40 },
        // Doubled: two white pawns on one file, 30 each beyond the first.
        { "doubled", "1nb1k2r/3p4/8/8/8/3P4/3P4/1NB1K2R w - -", -30 },
        // Phase 4, e6 pawn, kings e5 and e7: opposition (+335); passer 5 x 40, pawn files -40.
        { "opposition", "8/4k3/4P3/4K3/8/8/8/8 w - -", 200 + 335 - 40 },
        { "opposition, Black to move", "8/4k3/4P3/4K3/8/8/8/8 b - -", 200 + 335 - 40 },
        // With the king on e4 there is no opposition; the black king is nearer e6 (-10).
        { "no opposition", "8/4k3/4P3/8/4K3/8/8/8 w - -", 200 - 10 - 40 },
        // Black a2 passer, White without pieces, white king on e4 (rank 3 > 1): -600 x 6;
        // the kings are equally far from a2.
        { "black unstoppable", "8/8/4k3/8/4K3/8/p7/6n1 b - -", -3600 + 40 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int side = WHITE;
        const Position p = Root(c.fen, &side);
        FreshPawnHash();
        EXPECT_EQ(EvaluatePawns(p, side), c.expected);
        // A second call is answered from the table.
        EXPECT_EQ(EvaluatePawns(p, side), c.expected);
    }
}

TEST(EvaluatePawns, SinglePawnRunsThroughWithoutBeingStored)
{
    // Phase 4, a5 pawn, black king h1 behind it: 2000 + 266 x 4 at once, nothing stored.
    struct Case {
        const char* fen;
        int expected;
    };
    const Case cases[] = {
        { "8/8/8/P7/8/8/8/4K2k w - -", 3064 },
        { "8/8/8/P7/8/8/8/4K2k b - -", 3064 },
        // Mirror: black h4 pawn, white king on a8 behind it: -(2000 + 266 x 4).
        { "K3k3/8/8/8/7p/8/8/8 w - -", 266 * 3 - 3862 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        int side = WHITE;
        const Position p = Root(c.fen, &side);
        ASSERT_EQ(p.phase, PHASE_PAWN_ENDGAME);
        FreshPawnHash();
        EXPECT_EQ(EvaluatePawns(p, side), c.expected);
        for (uint32_t i = 0; i <= pawnHashMask; ++i) {
            const uint32_t check = pawnHashTable[i].check; // packed: read it into a local
            ASSERT_EQ(check, 0u) << "entry " << i;
        }
    }
}

TEST(EvaluatePawns, HashEntryReuse)
{
    // An entry is poked with a marker score; a probe that takes it returns the marker.
    constexpr int16_t MARKER = 777;
    struct Case {
        const char* name;
        const char* stored;
        int storedSide;
        const char* probed;
        int probedSide;
        bool reused;
    };
    const Case cases[] = {
        { "same position", "1nb1k2r/8/8/2p1p3/2P1P3/8/3P4/1NB1K2R w - -", WHITE,
            "1nb1k2r/8/8/2p1p3/2P1P3/8/3P4/1NB1K2R w - -", WHITE, true },
        // More than two pieces a side: the king squares do not matter.
        { "other kings, many pieces", "1nb1k2r/8/8/2p1p3/2P1P3/8/3P4/1NB1K2R w - -", WHITE,
            "1nb2k1r/8/8/2p1p3/2P1P3/8/3P4/1NB2K1R w - -", WHITE, true },
        // Two pieces or fewer: they do.
        { "other kings, few pieces", "1n2k3/8/8/2p1p3/2P1P3/8/3P4/1N2K3 w - -", WHITE,
            "1n3k2/8/8/2p1p3/2P1P3/8/3P4/1N3K2 w - -", WHITE, false },
        { "same kings, few pieces", "1n2k3/8/8/2p1p3/2P1P3/8/3P4/1N2K3 w - -", WHITE,
            "1n2k3/8/8/2p1p3/2P1P3/8/3P4/1N2K3 w - -", WHITE, true },
        // The other side to move finds the neighbouring entry when both sides have pieces...
        { "other side to move", "1nb1k2r/8/8/2p1p3/2P1P3/8/3P4/1NB1K2R w - -", WHITE,
            "1nb1k2r/8/8/2p1p3/2P1P3/8/3P4/1NB1K2R b - -", BLACK, true },
        { "other side to move, Black stored", "1nb1k2r/8/8/2p1p3/2P1P3/8/3P4/1NB1K2R b - -", BLACK,
            "1nb1k2r/8/8/2p1p3/2P1P3/8/3P4/1NB1K2R w - -", WHITE, true },
        // ...but not when one side has none.
        { "other side to move, bare side", "4k3/8/8/2p1p3/2P1P3/8/3P4/1N2K3 w - -", WHITE,
            "4k3/8/8/2p1p3/2P1P3/8/3P4/1N2K3 b - -", BLACK, false },
        // Other piece counts never match.
        { "other counts", "1nb1k2r/8/8/2p1p3/2P1P3/8/3P4/1NB1K2R w - -", WHITE,
            "1nb1k3/8/8/2p1p3/2P1P3/8/3P4/1NB1K2R w - -", WHITE, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshPawnHash();
        const Position stored = Root(c.stored);
        const int fresh = EvaluatePawns(stored, c.storedSide);
        PawnHashEntry& entry = const_cast<PawnHashEntry&>(PawnEntry(stored, c.storedSide));
        const int storedScore = entry.score;
        ASSERT_EQ(storedScore, fresh);
        entry.score = MARKER;

        const Position probed = Root(c.probed);
        const int result = EvaluatePawns(probed, c.probedSide);
        if (c.reused) {
            EXPECT_EQ(result, MARKER);
        } else {
            EXPECT_NE(result, MARKER);
            const int newScore = PawnEntry(probed, c.probedSide).score; // at the first index
            EXPECT_EQ(newScore, result);
        }
    }
}

} // namespace

TEST(EvaluatePawns, KingMismatchEndsTheProbe)
{
    // With two pieces or fewer, an entry of this structure with other kings is a miss at once:
    // the neighbouring entry is not looked at, even when its kings would match.
    constexpr int16_t MARKER = 777;
    FreshPawnHash();
    const Position home = Root("1n2k3/8/8/2p1p3/2P1P3/8/3P4/1N2K3 w - -");
    const Position moved = Root("1n3k2/8/8/2p1p3/2P1P3/8/3P4/1N3K2 w - -");
    ASSERT_EQ(home.pawnHashKey[0], moved.pawnHashKey[0]);
    const int fresh = EvaluatePawns(moved, BLACK); // the neighbour: moved's kings
    (void)EvaluatePawns(home, WHITE); // the first entry: home's kings
    const_cast<PawnHashEntry&>(PawnEntry(moved, BLACK)).score = MARKER;

    EXPECT_EQ(EvaluatePawns(moved, WHITE), fresh);
    const int stored = PawnEntry(moved, WHITE).score;
    EXPECT_EQ(stored, fresh);
}
