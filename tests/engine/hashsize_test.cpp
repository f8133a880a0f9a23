#include "engine/hashsize.h"

#include <gtest/gtest.h>

#include "engine/core.h"
#include "engine/settings.h"
#include "platform/atomic.h"
#include "search/modern/table.h"
#include "search/modern/threads.h"

namespace {

TEST(HashSize, InMegabytesPicksTheLargestTablesThatFit)
{
    // Table sizes: 2^19 entries 6.3 MB, 2^20 12.3, 2^21 24.4, 2^22 48.7, 2^23 97.2 (MiB).
    const struct {
        int64_t megabytes;
        int bits;
    } cases[] = { { -5, 19 }, { 0, 19 }, { 1, 19 }, { 12, 19 }, { 13, 20 }, { 24, 20 }, { 25, 21 },
        { 48, 21 }, { 49, 22 }, { 97, 22 }, { 98, 23 }, { 1 << 20, 23 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.megabytes);
        EXPECT_EQ(HashBitsForMegabytes(c.megabytes), c.bits);
        EXPECT_LE(
            HashTableBytes(c.bits), static_cast<uint64_t>(c.megabytes < 7 ? 7 : c.megabytes) << 20);
    }
}

// The Hash size asked in megabytes: the classic tables' size, and the modern table's power of
// two of megabytes, which the modern search gets ready when the settings change.
TEST(HashSize, OfBothSearches)
{
    const struct {
        int64_t asked;
        int64_t modern;
    } sizes[] = { { 7, 4 }, { 13, 8 }, { 98, 64 }, { 1000, 512 }, { 1024, 1024 }, { 65536, 65536 },
        { 1 << 20, 65536 } };
    for (const auto& c : sizes) {
        SCOPED_TRACE(c.asked);
        EXPECT_EQ(ModernTableMegabytes(c.asked), c.modern);
    }

    ASSERT_GE(AllocateHashTables(20), 0);
    LinkSearch();
    const int32_t savedKind = AtomicExchange(settings.searchKind, SEARCH_MODERN);
    const struct {
        int kind;
        int threads;
        int megabytes;
        size_t entries; // of the modern table afterwards
        int threadsAfter;
    } cases[] = {
        { SEARCH_MODERN, 3, 16, size_t { 1 } << 20, 3 },
        { SEARCH_MODERN, 1, 0, size_t { 1 } << 19, 1 }, // half the classic table's 2^20
        { SEARCH_CLASSIC, 5, 32, size_t { 1 } << 19, 1 }, // the classic search: nothing made
        { SEARCH_MODERN, 2, 100, size_t { 4 } << 20, 2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.threads) + " "
            + std::to_string(c.megabytes));
        AtomicExchange(settings.searchKind, c.kind);
        AtomicExchange(settings.searchThreads, c.threads);
        AtomicExchange(settings.modernTableMegabytes, c.megabytes);
        PrepareSearch();
        EXPECT_EQ(modern::sharedTable.Entries(), c.entries);
        EXPECT_EQ(modern::SearchThreads(), c.threadsAfter);
    }
    AtomicExchange(settings.searchKind, savedKind);
    AtomicExchange(settings.searchThreads, 1);
    AtomicExchange(settings.modernTableMegabytes, 0);
    [[maybe_unused]] const int one = modern::SetSearchThreads(1);
}

} // namespace
