#include "search/classic/tt.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

#include "board/repetition.h"
#include "eval/pawnhash.h"

TtEntry* transpositionTable = nullptr;
uint32_t ttMask = 0;
uint8_t ttGeneration = 0;

namespace {

void* DefaultAllocate(size_t bytes)
{
    return std::malloc(bytes);
}

HashAllocator hashAllocate = DefaultAllocate;

template <typename T> T* Allocate(size_t count)
{
    return static_cast<T*>(hashAllocate(count * sizeof(T)));
}

template <typename T> void Release(T*& table)
{
    std::free(table);
    table = nullptr;
}

// Bytes of the repetition tables, the game's and a search's, which every size comes with.
constexpr uint64_t REPETITION_BYTES = 2 * uint64_t { REPETITION_ENTRIES } * sizeof(RepetitionEntry);

} // namespace

uint64_t HashTableBytes(int bits)
{
    return (uint64_t { 1 } << bits) * sizeof(TtEntry)
        + (uint64_t { 1 } << (bits - PAWN_HASH_SHIFT)) * sizeof(PawnHashEntry) + REPETITION_BYTES;
}

int ClampHashBits(int bits)
{
    if (bits < TT_LOW_LIMIT_BITS)
        return TT_DEFAULT_BITS;
    return bits > TT_MAX_BITS ? TT_MAX_BITS : bits;
}

void SetHashAllocator(HashAllocator allocator)
{
    hashAllocate = allocator ? allocator : DefaultAllocate;
}

// The largest transposition table that fits together with its pawn hash table at 1/8 of the
// entries, from the clamped request down to 2^TT_MIN_BITS entries. Both end cleared.
int AllocateHashTables(int bits)
{
    Release(transpositionTable);
    ttMask = 0;
    FreePawnHashTable();
    int n = ClampHashBits(bits);
    for (; n >= TT_MIN_BITS; --n) {
        transpositionTable = Allocate<TtEntry>(size_t { 1 } << n);
        if (!transpositionTable)
            continue;
        if (AllocatePawnHashTable(n - PAWN_HASH_SHIFT, hashAllocate))
            break;
        Release(transpositionTable);
    }
    if (!transpositionTable)
        return -1;
    ttMask = (1u << n) - 1;
    ClearHashTable();
    return n;
}

void ClearHashTable()
{
    if (transpositionTable)
        std::memset(transpositionTable, 0, (size_t { ttMask } + 1) * sizeof(TtEntry));
    ttGeneration = 0;
}

void FreeHashTables()
{
    Release(transpositionTable);
    ttMask = 0;
    FreePawnHashTable();
}

void NextGeneration()
{
    ttGeneration = ttGeneration == 255 ? 1 : ttGeneration + 1;
}

const TtEntry* TableProbe(const uint32_t key[2], int side)
{
    assert(transpositionTable);
    const TtEntry& entry = transpositionTable[KeySlot(key, side, ttMask)];
    return TtBound(entry) != BOUND_NONE && entry.check == key[1] ? &entry : nullptr;
}

void TableStore(
    const uint32_t key[2], int side, int score, Move move, int bound, int depth, int ply)
{
    assert(transpositionTable);
    assert(bound > BOUND_NONE && bound <= BOUND_MOVE_ONLY);
    assert(score >= -SCORE_INFINITE && score <= SCORE_INFINITE);
    assert(depth >= 0 && ply >= 0);
    TtEntry& entry = transpositionTable[KeySlot(key, side, ttMask)];
    if (TtBound(entry) != BOUND_NONE && depth < TtDepth(entry) && entry.generation == ttGeneration)
        return;
    entry.check = key[1];
    entry.score = static_cast<int16_t>(score);
    entry.move = static_cast<uint16_t>(move & MOVE_LOW_MASK);
    entry.info = static_cast<uint16_t>(
        (entry.info & TT_INFO_KEPT) | (bound & 7) | ((depth & 63) << 3) | ((ply & 63) << 9));
    entry.generation = ttGeneration;
}

// Scores are stored as the node saw them, so a mate is counted from the root of the search that
// stored it. Met again at another ply, the mate keeps its distance from the position itself;
// this holds for bounds in the mate band as much as for exact scores. Window edges beyond the
// band (up to +-SCORE_INFINITE) are no mates and stay as they are.
int AdjustMateScore(int score, int ply, int storedPly)
{
    if (score < -SCORE_MATE_BOUND && score >= -SCORE_MATE)
        return score + ply - storedPly;
    if (score > SCORE_MATE_BOUND && score <= SCORE_MATE)
        return score + storedPly - ply;
    return score;
}

bool TtScoreUsable(const TtEntry& entry)
{
    const int generation = entry.generation;
    return generation == ttGeneration || generation == ttGeneration - 1;
}
