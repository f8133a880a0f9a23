#pragma once
// The copy of a record that every search node and every game-generator call makes: 720 bytes
// written out as unrolled block moves, so that the compiler does not turn them back into a
// string move, whose start-up cost dominates a record this small. The wide copy moves 32-byte
// blocks (22 of them and a 16-byte tail) and is used where the processor has them; the plain
// copy moves 16-byte blocks (memcpy without SSE2). Both give the same bytes. Hot records are
// kept at POSITION_ALIGNMENT so that no block of a copy straddles a cache line.

#include <cstring>
#include <utility>

#if defined(__AVX__) || defined(__SSE2__)
#include <immintrin.h>
#endif

#include "board/position.h"

constexpr size_t POSITION_ALIGNMENT = 64;

#if defined(__SSE2__)
template <size_t... I>
inline void CopyBlocks16(__m128i* to, const __m128i* from, std::index_sequence<I...>)
{
    (_mm_storeu_si128(to + I, _mm_loadu_si128(from + I)), ...);
}
#endif

#if defined(__AVX__)
constexpr bool POSITION_COPY_WIDE = true;

template <size_t... I>
inline void CopyBlocks32(__m256i* to, const __m256i* from, std::index_sequence<I...>)
{
    (_mm256_storeu_si256(to + I, _mm256_loadu_si256(from + I)), ...);
}

inline void CopyPositionWide(Position& child, const Position& parent)
{
    static_assert(sizeof(Position) % 32 == 16);
    constexpr size_t blocks = sizeof(Position) / 32;
    CopyBlocks32(reinterpret_cast<__m256i*>(&child), reinterpret_cast<const __m256i*>(&parent),
        std::make_index_sequence<blocks> {});
    CopyBlocks16(reinterpret_cast<__m128i*>(&child) + 2 * blocks,
        reinterpret_cast<const __m128i*>(&parent) + 2 * blocks, std::index_sequence<0> {});
}
#else
constexpr bool POSITION_COPY_WIDE = false;
#endif

inline void CopyPositionPlain(Position& child, const Position& parent)
{
#if defined(__SSE2__)
    static_assert(sizeof(Position) % 16 == 0);
    CopyBlocks16(reinterpret_cast<__m128i*>(&child), reinterpret_cast<const __m128i*>(&parent),
        std::make_index_sequence<sizeof(Position) / 16> {});
#else
    std::memcpy(&child, &parent, sizeof(Position));
#endif
}

inline void CopyPosition(Position& child, const Position& parent)
{
#if defined(__AVX__)
    CopyPositionWide(child, parent);
#else
    CopyPositionPlain(child, parent);
#endif
}
