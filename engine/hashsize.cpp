/*
 * Converts between megabytes and the power-of-two size of the classic tables, and resizes those
 * tables on request. A resize first stores the clamped megabytes for the modern table, then
 * allocates the classic tables, falling back to their former size on failure. From then on the
 * stored figure, not the classic tables' size, is what gets reported.
 */
#include "engine/hashsize.h"

#include <algorithm>

#include "engine/output.h"
#include "engine/settings.h"
#include "eval/pawnhash.h"
#include "platform/atomic.h"
#include "platform/memory.h"
#include "search/classic/tt.h"
#include "search/modern/table.h"

int HashBitsForMegabytes(int64_t megabytes)
{
    int bits = TT_LOW_LIMIT_BITS;
    // Testing megabytes > 0 first keeps a negative request from turning into a huge unsigned one;
    // it gets the lowest size instead.
    while (bits < TT_MAX_BITS && megabytes > 0
        && HashTableBytes(bits + 1) <= static_cast<uint64_t>(megabytes) * MEGABYTE)
        ++bits;
    return bits;
}

namespace {

int MegabytesOf(int bits)
{
    // Rounds up, so that asking for the reported megabytes is enough for a table of this many
    // bits.
    return static_cast<int>((HashTableBytes(bits) + MEGABYTE - 1) / MEGABYTE);
}

// The megabytes the modern table could take now (its own counting as free), as it is sized.
int64_t ModernTableRoom()
{
    const uint64_t held = modern::sharedTable.Entries() * sizeof(modern::TableEntry);
    const uint64_t room = SafeAllocationBytes(ReadMemoryFigures(), held) / MEGABYTE;
    return static_cast<int64_t>(std::min<uint64_t>(room, INT64_MAX));
}

} // namespace

int HashMinMegabytes()
{
    return MegabytesOf(TT_LOW_LIMIT_BITS);
}

int HashMaxMegabytes()
{
    return MODERN_TABLE_MAX_MEGABYTES;
}

int ClassicHashMaxMegabytes()
{
    return MegabytesOf(TT_MAX_BITS);
}

std::string HashRangeNote(int64_t megabytes)
{
    const std::string asked = "Hash " + std::to_string(megabytes);
    if (megabytes > HashMaxMegabytes())
        return asked + " is above " + std::to_string(HashMaxMegabytes())
            + " MB, the largest table; using " + std::to_string(HashMaxMegabytes()) + " MB";
    if (megabytes < HashMinMegabytes())
        return asked + " is below " + std::to_string(HashMinMegabytes())
            + " MB, the smallest table; using " + std::to_string(HashMinMegabytes()) + " MB";
    if (megabytes > ClassicHashMaxMegabytes() && AtomicRead(settings.searchKind) == SEARCH_CLASSIC)
        return asked + ": the classic search's tables stop at "
            + std::to_string(ClassicHashMaxMegabytes()) + " MB; the modern search's table takes "
            + std::to_string(ModernTableMegabytes(std::min(megabytes, ModernTableRoom()))) + " MB";
    return "";
}

int HashMegabytes()
{
    // A stored request wins; the classic tables are measured only while there is none.
    if (AtomicRead(settings.modernTableMegabytes) > 0)
        return AtomicRead(settings.modernTableMegabytes);
    int bits = 0;
    // Widened to 64 bits so that a full 32-bit mask plus one does not wrap to 0. A mask of 1023
    // gives 10 bits.
    while (bits < 32 && (uint64_t { 1 } << bits) < uint64_t { ttMask } + 1)
        ++bits;
    if (bits < PAWN_HASH_SHIFT)
        return 0;
    return MegabytesOf(bits);
}

bool ResizeHashTables(int64_t megabytes)
{
    AtomicExchange(settings.modernTableMegabytes,
        static_cast<int32_t>(
            std::clamp<int64_t>(megabytes, HashMinMegabytes(), HashMaxMegabytes())));
    const int bits = HashBitsForMegabytes(megabytes);
    const uint32_t oldMask = ttMask;
    // Tables already of this size are left alone, contents included.
    if (transpositionTable != nullptr && oldMask == (uint32_t { 1 } << bits) - 1)
        return true;
    int oldBits = 0;
    // Recovers the old size from its mask, 1023 giving 10, before the allocation can change
    // ttMask.
    while (oldBits < 31 && (uint32_t { 1 } << oldBits) - 1 < oldMask)
        ++oldBits;
    bool done = SizeHashTables(bits) >= 0;
    // Going back to the old size still counts as failure: done stays false.
    if (!done) [[maybe_unused]]
        const bool back = AllocateHashTables(oldBits) >= 0;
    hashBits = bits;
    return done;
}

int SizeHashTables(int bits)
{
    // Clamped as well, so that the warning compares the result with a size that could be had.
    const int asked = ClampHashBits(bits);
    const int used = AllocateHashTables(bits);
    if (used < 0)
        Warn("no hash tables fit in memory, not even " + std::to_string(MegabytesOf(TT_MIN_BITS))
            + " MB");
    else if (used < asked)
        Warn("hash tables of " + std::to_string(MegabytesOf(asked))
            + " MB do not fit in memory; using " + std::to_string(MegabytesOf(used)) + " MB");
    return used;
}
