#pragma once
// The modern search's transposition table: buckets of four 16-byte entries (one cache line).
// An entry is two 64-bit words, the data and the key XOR the data, each written and read as a
// whole (relaxed atomics): a reader recomputes key = check ^ data, so a torn write (one word
// new, one old) reads as a miss, and several search threads can share the table without locks.
// Data word: move (16 bits), score (16), static evaluation (16), depth + 1 (8), bound (2) and
// generation (6). Replacement in a bucket: the entry of the same key, else the one whose depth
// less eight per generation of age is least; an entry of the same key is kept when it is deeper
// by more than three plies and the new one is no exact score.
// Mate scores are stored as distances from the node and moved to the reading node's ply.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "board/types.h"

namespace modern {

constexpr int TT_BOUND_NONE = 0;
constexpr int TT_BOUND_UPPER = 1;
constexpr int TT_BOUND_LOWER = 2;
constexpr int TT_BOUND_EXACT = 3;
constexpr int TT_BUCKET_ENTRIES = 4;
constexpr int TT_AGE_WEIGHT = 8; // plies of depth one generation of age is worth
constexpr int TT_KEEP_DEEPER = 3;
constexpr int TT_NO_EVAL = -32768;

struct TableEntry {
    std::atomic<uint64_t> data;
    std::atomic<uint64_t> check; // key ^ data
};

struct alignas(64) TableBucket {
    TableEntry entry[TT_BUCKET_ENTRIES];
};
static_assert(sizeof(TableBucket) == 64);

// What a probe found.
struct TableHit {
    Move move;
    int score; // at the reading node's ply
    int eval; // TT_NO_EVAL when none was stored
    int depth;
    int bound;
};

class Table {
public:
    Table() = default;
    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    // Sizes the table for entries (rounded down to a power of two buckets, at least one) and
    // clears it; a size already in place is kept with its contents. false when memory ran out
    // (the table is then empty, of no entries). A table of a few megabytes or more sits in large
    // pages where the system gives them.
    bool Resize(size_t entries);
    // The same without the clearing, for a caller that clears with ClearPart on several
    // threads: returns whether the size changed (the new table must then be cleared).
    bool ResizeUncleared(size_t entries, bool& changed);
    void Clear();
    // Clears share part of parts (0 <= part < parts), so that several threads clear it at once;
    // the generation restarts with ClearGeneration.
    void ClearPart(size_t part, size_t parts);
    void ClearGeneration() { generation = 0; }
    // A new search: entries of older searches become the first to be replaced.
    void NextGeneration();
    [[nodiscard]] size_t Entries() const { return bucketCount * TT_BUCKET_ENTRIES; }

    [[nodiscard]] bool Probe(uint64_t key, int ply, TableHit& hit) const;
    void Store(uint64_t key, int ply, int score, int eval, Move move, int depth, int bound);
    // The table move of key, or 0.
    [[nodiscard]] Move ProbeMove(uint64_t key) const;
    // Starts loading the bucket of key into the cache.
    void Prefetch(uint64_t key) const
    {
        if (bucketCount != 0)
            __builtin_prefetch(&BucketOf(key));
    }
    // Per mille of the first thousand buckets' entries written in this generation.
    [[nodiscard]] int Hashfull() const;

private:
    [[nodiscard]] TableBucket& BucketOf(uint64_t key) const
    {
        return buckets[(key >> 32 ^ key) & (bucketCount - 1)];
    }

    TableBucket* buckets = nullptr;
    size_t bucketCount = 0;
    uint8_t generation = 0;
};

// The table the modern search shares among its threads.
extern Table sharedTable;

// The key of position key words with Us to move (the side is no part of the board's keys).
constexpr uint64_t SIDE_KEY = 0x9D39247E33776D41ull;
constexpr uint64_t PositionKey(const uint32_t key[2], int side)
{
    const uint64_t k = static_cast<uint64_t>(key[1]) << 32 | key[0];
    return side == WHITE ? k : k ^ SIDE_KEY;
}

// A score as the table keeps it (mates counted from the node) and back.
constexpr int ScoreToTable(int score, int ply)
{
    return score > SCORE_MATE_BOUND ? score + ply : score < -SCORE_MATE_BOUND ? score - ply : score;
}
constexpr int ScoreFromTable(int score, int ply)
{
    return score > SCORE_MATE_BOUND ? score - ply : score < -SCORE_MATE_BOUND ? score + ply : score;
}

} // namespace modern
