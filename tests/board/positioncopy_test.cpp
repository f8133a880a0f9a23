#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "board/position.h"
#include "board/positioncopy.h"

namespace {

// A record whose every byte differs from its neighbours, so that a block copied to the wrong
// place, or one left out, shows.
Position Patterned(uint8_t seed)
{
    Position p;
    auto* bytes = reinterpret_cast<uint8_t*>(&p);
    for (size_t i = 0; i < sizeof p; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 7);
    return p;
}

// The copies give the bytes of memcpy, aligned and not (a record inside a byte buffer may start
// anywhere); the wide copy is built only where the processor has it.
TEST(CopyPosition, PlainAndWideCopiesMatchMemcpy)
{
    using Copy = void (*)(Position&, const Position&);
    struct Case {
        const char* name;
        Copy copy;
    };
    const Case cases[]
        = { { "plain", CopyPositionPlain },
#if defined(__AVX__)
              { "wide", CopyPositionWide },
#endif
              { "chosen", CopyPosition },
          };
    alignas(POSITION_ALIGNMENT) static uint8_t from[sizeof(Position) + 64];
    alignas(POSITION_ALIGNMENT) static uint8_t to[sizeof(Position) + 64];
    for (const Case& c : cases) {
        for (size_t offset : { size_t { 0 }, size_t { 4 }, size_t { 36 } }) {
            SCOPED_TRACE(std::string(c.name) + " at offset " + std::to_string(offset));
            const Position source = Patterned(static_cast<uint8_t>(offset + 1));
            std::memcpy(from + offset, &source, sizeof source);
            std::memset(to, 0xA5, sizeof to);
            c.copy(*reinterpret_cast<Position*>(to + offset),
                *reinterpret_cast<const Position*>(from + offset));
            EXPECT_EQ(std::memcmp(to + offset, &source, sizeof source), 0);
            EXPECT_EQ(to[offset + sizeof source], 0xA5) << "wrote past the record";
            if (offset > 0) {
                EXPECT_EQ(to[offset - 1], 0xA5) << "wrote before the record";
            }
        }
    }
}

} // namespace
