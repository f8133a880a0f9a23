#include "search/classic/tt.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

#include "board/tables.h"
#include "eval/pawnhash.h"

TtEntry* transpositionTable = nullptr;
uint32_t ttMask = 0;
uint8_t ttGeneration = 0;
RepetitionEntry* gameRepetitionTable = nullptr;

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

// Bytes of the repetition tables, the game's and a search's, which every size has.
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

// Step 1: the game's repetition table, once. Step 2: the largest transposition table that fits
// together with its pawn hash table at 1/8 of the entries, from the clamped request down to
// 2^TT_MIN_BITS entries. Everything ends cleared.
int AllocateHashTables(int bits)
{
    if (!gameRepetitionTable) {
        gameRepetitionTable = Allocate<RepetitionEntry>(REPETITION_ENTRIES);
        if (!gameRepetitionTable)
            return -1;
    }

    Release(transpositionTable);
    ttMask = 0;
    Release(pawnHashTable);
    pawnHashMask = 0;
    int n = ClampHashBits(bits);
    for (; n >= TT_MIN_BITS; --n) {
        transpositionTable = Allocate<TtEntry>(size_t { 1 } << n);
        if (!transpositionTable)
            continue;
        pawnHashTable = Allocate<PawnHashEntry>(size_t { 1 } << (n - PAWN_HASH_SHIFT));
        if (pawnHashTable)
            break;
        Release(transpositionTable);
    }
    if (!transpositionTable)
        return -1;
    ttMask = (1u << n) - 1;
    ClearHashTable();
    ClearRepetitionTable(gameRepetitionTable);
    pawnHashMask = (1u << (n - PAWN_HASH_SHIFT)) - 1;
    ClearPawnHashTable();
    return n;
}

void ClearHashTable()
{
    if (transpositionTable)
        std::memset(transpositionTable, 0, (size_t { ttMask } + 1) * sizeof(TtEntry));
    ttGeneration = 0;
}

void ClearRepetitionTable(RepetitionEntry* table)
{
    if (!table)
        return;
    for (int i = 0; i < REPETITION_ENTRIES; ++i)
        table[i] = { 0, 0, REPETITION_FREE };
}

void FreeHashTables()
{
    Release(transpositionTable);
    ttMask = 0;
    Release(pawnHashTable);
    pawnHashMask = 0;
    Release(gameRepetitionTable);
}

// Both keys from scratch: every present slot by side, kind and square, then each side's
// castling rights; the pawn key from the pawn slots that still hold pawns.
void ComputeHashKeys(Position& position)
{
    uint32_t key[2] = { 0, 0 };
    uint32_t pawnKey[2] = { 0, 0 };
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
        const int square = position.pieceSquare[slot];
        if (square < 0)
            continue;
        const int side = IsBlackSlot(slot) ? BLACK : WHITE;
        const int kind = position.pieceKind[slot];
        assert(square < 64 && kind >= KING && kind <= BLACK_PAWN);
        XorComponent(key, HashIndex(side, kind, square));
    }
    XorComponent(key, CastleComponent(position, WHITE));
    XorComponent(key, CastleComponent(position, BLACK));

    for (int f = 0; f < 8; ++f) {
        const int white = SLOT_PAWN + f;
        const int black = BLACK_BASE + SLOT_PAWN + f;
        if (position.pieceSquare[white] >= 0 && position.pieceKind[white] == WHITE_PAWN)
            XorComponent(pawnKey, HashIndex(WHITE, WHITE_PAWN, position.pieceSquare[white]));
        if (position.pieceSquare[black] >= 0 && position.pieceKind[black] == BLACK_PAWN)
            XorComponent(pawnKey, HashIndex(BLACK, BLACK_PAWN, position.pieceSquare[black]));
    }
    position.hashKey[0] = key[0];
    position.hashKey[1] = key[1];
    position.pawnHashKey[0] = pawnKey[0];
    position.pawnHashKey[1] = pawnKey[1];
}

// An irreversible move forgets every earlier position and restarts the halfmove clock. A slot
// taken by another position is overwritten: the older position is forgotten.
int RecordGamePosition(RepetitionEntry* table, int side, int irreversible, Position& position)
{
    if (irreversible) {
        ClearRepetitionTable(table);
        position.halfmoveClock = 0;
    } else {
        position.halfmoveClock += 1;
    }
    ComputeHashKeys(position);

    int count = 1;
    if (table) {
        RepetitionEntry& entry = table[RepetitionIndex(position.hashKey, side)];
        if (entry.check == position.hashKey[1]) {
            entry.count = static_cast<uint8_t>(entry.count + 1);
        } else {
            entry = { position.hashKey[1], 1, 0 };
        }
        count = entry.count;
    }
    return position.halfmoveClock == FIFTY_MOVE_PLIES ? RECORD_FIFTY_MOVES : count;
}

void CopyRepetitionTable(RepetitionEntry* to)
{
    if (gameRepetitionTable)
        std::memcpy(to, gameRepetitionTable, REPETITION_ENTRIES * sizeof(RepetitionEntry));
}

void NextGeneration()
{
    ttGeneration = ttGeneration == 255 ? 1 : ttGeneration + 1;
}

const TtEntry* TableProbe(const uint32_t key[2], int side)
{
    assert(transpositionTable);
    const TtEntry& entry = transpositionTable[TtIndex(key, side, ttMask)];
    return TtBound(entry) != BOUND_NONE && entry.check == key[1] ? &entry : nullptr;
}

void TableStore(
    const uint32_t key[2], int side, int score, Move move, int bound, int depth, int ply)
{
    assert(transpositionTable);
    assert(bound > BOUND_NONE && bound <= BOUND_MOVE_ONLY);
    assert(score >= -SCORE_INFINITE && score <= SCORE_INFINITE);
    assert(depth >= 0 && ply >= 0);
    TtEntry& entry = transpositionTable[TtIndex(key, side, ttMask)];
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
