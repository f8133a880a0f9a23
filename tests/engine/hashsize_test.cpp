#include "engine/hashsize.h"

#include <gtest/gtest.h>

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

} // namespace
