/*
 * Tests the transposition table and the pawn hash table, which are allocated together, and the
 * keys that address them. The fixture gives each test fresh tables of a known size; the tests then
 * resize them, make allocation fail, or store entries and probe for them by key and side. Tables,
 * masks and the generation number are globals, so a test about ageing or replacement clears the
 * table first. The last tests check how mate scores are moved between plies and which changes of a
 * position alter its keys.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>

#include "board/tables.h"
#include "eval/pawnhash.h"
#include "search/classic/tt.h"
#include "tests/board/hand_position.h"

namespace {

// Offset from a White slot to Black's slot of the same kind; alone it is the slot of the black
// king.
constexpr int B = BLACK_BASE;

// Packed fields are compared by value (unary +): the assertion macros bind references, which a
// misaligned field cannot take.

class HashTables : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The random words are drawn once per process; other suites may have drawn them.
        if (hashKeyLow[0] == 0 && hashKeyHigh[0] == 0)
            InitHashKeys();
    }
    void SetUp() override { ASSERT_EQ(AllocateHashTables(TT_LOW_LIMIT_BITS), TT_LOW_LIMIT_BITS); }
    // The allocator has to be reset before the tables are made again, or a limit left by a failed
    // test could refuse them. Any size will do here, as SetUp asks for its own.
    void TearDown() override
    {
        SetHashAllocator(nullptr);
        ASSERT_NE(AllocateHashTables(TT_LOW_LIMIT_BITS), -1);
    }

    static constexpr uint32_t key[2] = { 0x12345678, 0x9ABCDEF0 };
};

TEST_F(HashTables, AllocationClampsTheRequestedSize)
{
    struct Case {
        int requested;
        int used;
    };
    // Sizes are exponents of two. A request below 19 is not raised to 19 but becomes 20, while one
    // above 23 is cut to 23.
    const Case cases[] = { { 0, 20 }, { 18, 20 }, { 19, 19 }, { 23, 23 }, { 25, 23 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested);
        ASSERT_EQ(AllocateHashTables(c.requested), c.used);
        // Each mask is the entry count less one, and the pawn table has an eighth of the entries:
        // 19 bits give 524288 and 65536 entries, so masks of 524287 and 65535.
        EXPECT_EQ(ttMask, (1u << c.used) - 1);
        EXPECT_EQ(pawnHashMask, (1u << (c.used - 3)) - 1);
        ASSERT_NE(transpositionTable, nullptr);
        ASSERT_NE(pawnHashTable, nullptr);
        // Reading the last entry of each table shows that the block reaches as far as its mask and
        // starts out empty.
        EXPECT_EQ(TtBound(transpositionTable[ttMask]), BOUND_NONE);
        EXPECT_EQ(+pawnHashTable[pawnHashMask].check, 0u);
    }
}

// Fails every block above a limit, every block of one record size, or pawn hash tables above
// a limit of their own.
size_t allocationLimit = 0;
size_t failingRecordSize = 0;
size_t pawnTableLimit = 0;
// A limit of 0 is switched off. The tables are told apart by whether the byte count divides by the
// record size, so if a change to either record made one table's size a multiple of the other's
// record, a row would hit both.
void* LimitedAllocate(size_t bytes)
{
    if ((allocationLimit && bytes > allocationLimit)
        || (failingRecordSize && bytes % failingRecordSize == 0)
        || (pawnTableLimit && bytes % sizeof(PawnHashEntry) == 0 && bytes > pawnTableLimit))
        return nullptr;
    return std::malloc(bytes);
}

TEST_F(HashTables, AllocationFallsBackToSmallerTablesAndReportsFailure)
{
    SetHashAllocator(LimitedAllocate);
    struct Case {
        const char* name;
        bool freeFirst;
        size_t limit;
        size_t failingSize;
        size_t pawnLimit;
        int expected;
    };
    // All rows ask for 22 bits, which is in range, so a smaller result comes from the allocator.
    // In the third row 22 bits would need a pawn table of 2^19 entries; 2^15 is the most that
    // fits, so the main table drops to 15 + 3 = 18 bits.
    const Case cases[] = {
        { "room for 2^16 entries", false, sizeof(TtEntry) << 16, 0, 0, 16 },
        { "room for the smallest table", false, sizeof(TtEntry) << TT_MIN_BITS, 0, 0, TT_MIN_BITS },
        // The transposition table fits and its pawn table does not: both are made smaller.
        { "room for a pawn table of 2^15", false, 0, 0, sizeof(PawnHashEntry) << 15, 18 },
        { "no transposition table fits", false, 0, sizeof(TtEntry), 0, -1 },
        { "no pawn hash table", false, 0, sizeof(PawnHashEntry), 0, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.freeFirst)
            FreeHashTables();
        allocationLimit = c.limit;
        failingRecordSize = c.failingSize;
        pawnTableLimit = c.pawnLimit;
        const int used = AllocateHashTables(22);
        EXPECT_EQ(used, c.expected);
        // A failure is reported as -1, which is no valid shift count for the masks.
        if (used > 0) {
            EXPECT_EQ(ttMask, (1u << used) - 1);
            EXPECT_EQ(pawnHashMask, (1u << (used - 3)) - 1);
        }
    }
    allocationLimit = failingRecordSize = pawnTableLimit = 0;
    FreeHashTables();
    FreeHashTables();
    EXPECT_EQ(transpositionTable, nullptr);
    EXPECT_EQ(pawnHashTable, nullptr);
}

TEST_F(HashTables, ProbeFindsOnlyTheStoredPositionAndSide)
{
    EXPECT_EQ(TableProbe(key, WHITE), nullptr);
    // The arguments are wider than their fields: the move loses its upper 16 bits, and depth 70
    // comes back as 70 - 64 = 6.
    TableStore(key, WHITE, -1234, 0xFFFF0000u | MakeMove(E2, E4), BOUND_LOWER, 70, 37);

    const TtEntry* entry = TableProbe(key, WHITE);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(+entry->check, key[1]);
    EXPECT_EQ(+entry->score, -1234);
    EXPECT_EQ(+entry->move, MakeMove(E2, E4));
    EXPECT_EQ(TtBound(*entry), BOUND_LOWER);
    EXPECT_EQ(TtDepth(*entry), 70 % 64);
    EXPECT_EQ(TtPly(*entry), 37);

    EXPECT_EQ(TableProbe(key, BLACK), nullptr);
    const uint32_t otherCheck[2] = { key[0], key[1] ^ 1 };
    EXPECT_EQ(TableProbe(otherCheck, WHITE), nullptr);

    ClearHashTable();
    EXPECT_EQ(TableProbe(key, WHITE), nullptr);
}

TEST_F(HashTables, StoreReplacesEmptyShallowerOrOlderEntries)
{
    struct Case {
        const char* name;
        int firstDepth;
        bool newSearch;
        int secondDepth;
        bool replaced;
    };
    const Case cases[] = {
        { "shallower, same search", 6, false, 5, false },
        { "same depth", 6, false, 6, true },
        { "deeper", 6, false, 7, true },
        { "shallower, older search", 6, true, 1, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearHashTable();
        NextGeneration();
        TableStore(key, BLACK, 100, MakeMove(D2, D4), BOUND_EXACT, c.firstDepth, 3);
        // The bit is set by hand on the stored entry. It has to survive the second store, whether
        // that one replaces the entry or is turned away.
        transpositionTable[KeySlot(key, BLACK, ttMask)].info |= TT_INFO_KEPT;
        if (c.newSearch)
            NextGeneration();
        TableStore(key, BLACK, 200, MakeMove(C2, C4), BOUND_UPPER, c.secondDepth, 4);

        const TtEntry* entry = TableProbe(key, BLACK);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(+entry->score, c.replaced ? 200 : 100);
        EXPECT_EQ(TtDepth(*entry), c.replaced ? c.secondDepth : c.firstDepth);
        // This holds in each row: without a new search both stores share a generation, and in the
        // last row the newer store wins.
        EXPECT_EQ(entry->generation, ttGeneration);
        EXPECT_TRUE(entry->info & TT_INFO_KEPT);
    }
}

TEST_F(HashTables, GenerationWrapsToOneAndAgesOutOldScores)
{
    ClearHashTable();
    EXPECT_EQ(ttGeneration, 0);
    for (int i = 0; i < 255; ++i)
        NextGeneration();
    EXPECT_EQ(ttGeneration, 255);
    TableStore(key, WHITE, 5, 0, BOUND_EXACT, 3, 0);
    const TtEntry stored = *TableProbe(key, WHITE);
    EXPECT_TRUE(TtScoreUsable(stored));

    NextGeneration();
    // The count skips 0 when it wraps. The copied entry is just one search old, yet its generation
    // 255 is not taken as the one before 1, so its score is dropped.
    EXPECT_EQ(ttGeneration, 1);
    EXPECT_FALSE(TtScoreUsable(stored));

    TtEntry entry = stored;
    entry.generation = 1;
    EXPECT_TRUE(TtScoreUsable(entry));
    NextGeneration();
    EXPECT_TRUE(TtScoreUsable(entry)); // the previous search's
    NextGeneration();
    EXPECT_FALSE(TtScoreUsable(entry));
}

TEST(MateAdjustment, KeepsTheDistanceFromThePosition)
{
    struct Case {
        int score;
        int ply;
        int storedPly;
        int expected;
    };
    // A mate score counts plies from the root. SCORE_MATE - 7 stored at ply 5 is a mate 2 plies
    // below that node, so read at ply 3 it becomes SCORE_MATE - 5 and at ply 9 SCORE_MATE - 11.
    // The bound itself and ordinary scores stay as they are.
    const Case cases[] = {
        { SCORE_MATE - 7, 3, 5, SCORE_MATE - 5 },
        { SCORE_MATE - 7, 9, 5, SCORE_MATE - 11 },
        { 7 - SCORE_MATE, 3, 5, 5 - SCORE_MATE },
        { SCORE_MATE_BOUND, 3, 5, SCORE_MATE_BOUND },
        { -SCORE_MATE_BOUND, 3, 5, -SCORE_MATE_BOUND },
        { 400, 3, 5, 400 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        EXPECT_EQ(AdjustMateScore(c.score, c.ply, c.storedPly), c.expected);
    }
}

TEST_F(HashTables, KeysDependOnPlacementNotOnSlotOrder)
{
    // The same men, in other slots: knights swapped, the pawn and the rook in other slots of
    // their kind, a knight held in a pawn slot as a promoted piece.
    const Position a = MakePosition({ { 0, KING, E1 }, { SLOT_KNIGHT_B, KNIGHT, C3 },
        { SLOT_KNIGHT_G, KNIGHT, F3 }, { SLOT_PAWN, WHITE_PAWN, A2 }, { B, KING, E8 },
        { B + SLOT_ROOK_LONG, ROOK, A8 }, { B + SLOT_PAWN + 7, BLACK_PAWN, H7 } });
    const Position b = MakePosition({ { 0, KING, E1 }, { SLOT_KNIGHT_G, KNIGHT, C3 },
        { SLOT_KNIGHT_B, KNIGHT, F3 }, { SLOT_PAWN + 1, WHITE_PAWN, A2 }, { B, KING, E8 },
        { B + SLOT_ROOK_SHORT, ROOK, A8 }, { B + SLOT_PAWN + 7, BLACK_PAWN, H7 } });
    const Position c = MakePosition({ { 0, KING, E1 }, { SLOT_PAWN + 2, KNIGHT, C3 },
        { SLOT_KNIGHT_G, KNIGHT, F3 }, { SLOT_PAWN, WHITE_PAWN, A2 }, { B, KING, E8 },
        { B + SLOT_ROOK_LONG, ROOK, A8 }, { B + SLOT_PAWN + 7, BLACK_PAWN, H7 } });
    // Different placements: a knight moved, a pawn moved, a castling right.
    const Position knightMoved = MakePosition({ { 0, KING, E1 }, { SLOT_KNIGHT_B, KNIGHT, C3 },
        { SLOT_KNIGHT_G, KNIGHT, G1 }, { SLOT_PAWN, WHITE_PAWN, A2 }, { B, KING, E8 },
        { B + SLOT_ROOK_LONG, ROOK, A8 }, { B + SLOT_PAWN + 7, BLACK_PAWN, H7 } });
    const Position pawnMoved = MakePosition({ { 0, KING, E1 }, { SLOT_KNIGHT_B, KNIGHT, C3 },
        { SLOT_KNIGHT_G, KNIGHT, F3 }, { SLOT_PAWN, WHITE_PAWN, A3 }, { B, KING, E8 },
        { B + SLOT_ROOK_LONG, ROOK, A8 }, { B + SLOT_PAWN + 7, BLACK_PAWN, H7 } });
    Position castling = a;
    castling.castleLong[BLACK] = CASTLE_AVAILABLE;

    // The order matters, as the checks below go by index: 1 and 2 must match entry 0, while 3 to 5
    // must differ from it.
    Position keyed[] = { a, b, c, knightMoved, pawnMoved, castling };
    for (Position& p : keyed)
        ComputeHashKeys(p);
    const Position& ka = keyed[0];
    for (int i = 1; i <= 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(keyed[i].hashKey[0], ka.hashKey[0]);
        EXPECT_EQ(keyed[i].hashKey[1], ka.hashKey[1]);
        EXPECT_EQ(keyed[i].pawnHashKey[0], ka.pawnHashKey[0]);
        EXPECT_EQ(keyed[i].pawnHashKey[1], ka.pawnHashKey[1]);
    }
    const Position& kn = keyed[3];
    const Position& kp = keyed[4];
    const Position& kc = keyed[5];
    EXPECT_NE(kn.hashKey[1], ka.hashKey[1]);
    // The pawn key ignores knights and castling rights, so only the pawn's move from a2 to a3
    // changes it.
    EXPECT_EQ(kn.pawnHashKey[1], ka.pawnHashKey[1]);
    EXPECT_NE(kp.hashKey[1], ka.hashKey[1]);
    EXPECT_NE(kp.pawnHashKey[1], ka.pawnHashKey[1]);
    EXPECT_NE(kc.hashKey[1], ka.hashKey[1]);
    EXPECT_EQ(kc.pawnHashKey[1], ka.pawnHashKey[1]);
    // The side picks the lowest bit of the slot, so one key can hold an entry for each side to
    // move.
    EXPECT_EQ(KeySlot(ka.hashKey, BLACK, ttMask), KeySlot(ka.hashKey, WHITE, ttMask) | 1);
}

} // namespace
