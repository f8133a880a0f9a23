/*
 * Keeps search results in a power-of-two array of buckets, each entry packed into one data word
 * beside a check word. Sizing allocates raw memory, so a new table must be cleared before it is
 * probed or stored to: Resize does so itself, ResizeUncleared leaves it to the caller. Store and
 * Probe reach the same bucket from the key and convert mate scores by ply on the way in and out.
 * The generation packed into each entry steers replacement and the fill count.
 */
#include "search/modern/table.h"

#include <cstdlib>
#include <new>
#include <sys/mman.h>

namespace modern {

Table sharedTable;

namespace {

constexpr int GENERATION_BITS = 6;
constexpr uint8_t GENERATION_MASK = (1 << GENERATION_BITS) - 1;
constexpr int HASHFULL_BUCKETS = 250;
// Tables of this size or more are aligned to it and offered the system's large pages.
constexpr size_t LARGE_PAGE_BYTES = size_t { 2 } << 20;

struct Unpacked {
    Move move;
    int score;
    int eval;
    int depth; // -1 for an empty entry
    int bound;
    int generation;
};

constexpr uint64_t Pack(Move move, int score, int eval, int depth, int bound, int generation)
{
    // Score and eval pass through uint16_t so that a negative one, such as -5 as 0xFFFB, does not
    // spread its sign over the higher fields. Depth -1 packs as 0, and 254 is the largest depth
    // that survives the eight bits.
    return (move & 0xFFFF) | static_cast<uint64_t>(static_cast<uint16_t>(score)) << 16
        | static_cast<uint64_t>(static_cast<uint16_t>(eval)) << 32
        | static_cast<uint64_t>((depth + 1) & 0xFF) << 48 | static_cast<uint64_t>(bound & 3) << 56
        | static_cast<uint64_t>(generation & GENERATION_MASK) << 58;
}

constexpr Unpacked Unpack(uint64_t data)
{
    return { static_cast<Move>(data & 0xFFFF), static_cast<int16_t>(data >> 16 & 0xFFFF),
        static_cast<int16_t>(data >> 32 & 0xFFFF), static_cast<int>(data >> 48 & 0xFF) - 1,
        static_cast<int>(data >> 56 & 3), static_cast<int>(data >> 58 & GENERATION_MASK) };
}

inline int Age(int now, int then)
{
    // The mask carries the age over the wrap: now 2 and then 62 give 4.
    return (now - then) & GENERATION_MASK;
}

} // namespace

Table::~Table()
{
    std::free(buckets);
}

bool Table::Resize(size_t entries)
{
    bool changed = false;
    const bool sized = ResizeUncleared(entries, changed);
    if (changed)
        Clear();
    return sized;
}

bool Table::ResizeUncleared(size_t entries, bool& changed)
{
    size_t count = 1;
    // BucketOf masks with the count less one, which needs a power of two. 1000 entries give 128
    // buckets, as 256 would hold 1024.
    while (count * 2 * TT_BUCKET_ENTRIES <= entries)
        count *= 2;
    changed = false;
    if (count == bucketCount && buckets != nullptr)
        return true;
    changed = true;
    // The old block goes first, so the two are never held at once; if the allocation fails, the
    // old entries are lost too.
    std::free(buckets);
    const size_t bytes = count * sizeof(TableBucket);
    const bool large = bytes >= LARGE_PAGE_BYTES;
    buckets = static_cast<TableBucket*>(std::aligned_alloc(large ? LARGE_PAGE_BYTES : 64, bytes));
    bucketCount = buckets == nullptr ? 0 : count;
    if (buckets == nullptr)
        return false;
    // Fewer misses of the address cache; refused or unknown, the table works as it is.
    if (large) [[maybe_unused]]
        const int advised = madvise(buckets, bytes, MADV_HUGEPAGE);
    return true;
}

void Table::Clear()
{
    ClearPart(0, 1);
    generation = 0;
}

void Table::ClearPart(size_t part, size_t parts)
{
    const size_t first = bucketCount / parts * part;
    // The last part takes the remainder: 8 buckets in 3 parts are cleared as 2, 2 and 4.
    const size_t end = part + 1 == parts ? bucketCount : bucketCount / parts * (part + 1);
    for (size_t i = first; i < end; ++i)
        new (&buckets[i]) TableBucket {};
}

void Table::NextGeneration()
{
    generation = (generation + 1) & GENERATION_MASK;
}

bool Table::Probe(uint64_t key, int ply, TableHit& hit) const
{
    if (bucketCount == 0)
        return false;
    TableBucket& bucket = BucketOf(key);
    for (TableEntry& e : bucket.entry) {
        const uint64_t data = e.data.load(std::memory_order_relaxed);
        // An empty entry is two zero words and would match key 0, hence the test of data.
        if ((e.check.load(std::memory_order_relaxed) ^ data) != key || data == 0)
            continue;
        const Unpacked u = Unpack(data);
        hit = { u.move, ScoreFromTable(u.score, ply), u.eval, u.depth, u.bound };
        return true;
    }
    return false;
}

Move Table::ProbeMove(uint64_t key) const
{
    TableHit hit {};
    return Probe(key, 0, hit) ? hit.move : 0;
}

void Table::Store(uint64_t key, int ply, int score, int eval, Move move, int depth, int bound)
{
    if (bucketCount == 0)
        return;
    TableBucket& bucket = BucketOf(key);
    TableEntry* target = nullptr;
    int worst = 1 << 30;
    Unpacked old {};
    for (TableEntry& e : bucket.entry) {
        const uint64_t data = e.data.load(std::memory_order_relaxed);
        const Unpacked u = Unpack(data);
        if ((e.check.load(std::memory_order_relaxed) ^ data) == key && data != 0) {
            target = &e;
            old = u;
            break;
        }
        // An empty slot goes first, as no other is worth less than -1 - 8 * 63 = -505. Depth 12
        // from one generation back is worth 4 and goes before a current depth 6.
        const int worth
            = data == 0 ? -(1 << 20) : u.depth - TT_AGE_WEIGHT * Age(generation, u.generation);
        if (worth < worst) {
            worst = worth;
            target = &e;
            // Depth -1 marks the victim as another position, so that its move is not carried over
            // below.
            old = Unpacked { 0, 0, 0, -1, 0, 0 };
        }
    }
    if (old.depth >= 0) {
        // The same position: keep a deeper result unless this one is exact or the old one stale.
        if (move == 0)
            move = old.move;
        // Against an old depth of 10, a new 6 is dropped, its move included, while a new 7
        // overwrites.
        if (bound != TT_BOUND_EXACT && depth + TT_KEEP_DEEPER < old.depth
            && old.generation == generation)
            return;
    }
    const uint64_t data = Pack(move, ScoreToTable(score, ply), eval, depth, bound, generation);
    target->data.store(data, std::memory_order_relaxed);
    target->check.store(key ^ data, std::memory_order_relaxed);
}

int Table::Hashfull() const
{
    const size_t n = bucketCount < HASHFULL_BUCKETS ? bucketCount : HASHFULL_BUCKETS;
    int used = 0;
    for (size_t i = 0; i < n; ++i) {
        for (const TableEntry& e : buckets[i].entry) {
            const uint64_t data = e.data.load(std::memory_order_relaxed);
            if (data != 0 && Unpack(data).generation == generation)
                ++used;
        }
    }
    // A full sample is 250 * 4 = 1000 entries, its count already per mille; 16 buckets with 32
    // entries used give 500.
    return n == 0 ? 0 : static_cast<int>(used * 1000 / (n * TT_BUCKET_ENTRIES));
}

} // namespace modern
