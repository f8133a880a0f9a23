#pragma once
// Bitboards, for the modern evaluation and search: bit s stands for square s (a1 = 0). The
// attack sets are built at compile time; sliding pieces use ray tables cut at the first blocker,
// which costs one bit scan per direction.

#include <array>
#include <bit>
#include <cstdint>

using Bitboard = uint64_t;

constexpr Bitboard FILE_A_BB = 0x0101010101010101ULL;
constexpr Bitboard FILE_H_BB = FILE_A_BB << 7;
constexpr Bitboard RANK_1_BB = 0xFFULL;

constexpr Bitboard SquareBit(int square)
{
    return Bitboard { 1 } << square;
}
constexpr Bitboard FileBits(int file)
{
    return FILE_A_BB << file;
}
constexpr Bitboard RankBits(int rank)
{
    return RANK_1_BB << (8 * rank);
}
inline int PopCount(Bitboard b)
{
    return std::popcount(b);
}
inline int LowestSquare(Bitboard b)
{
    return std::countr_zero(b);
}
inline int HighestSquare(Bitboard b)
{
    return 63 - std::countl_zero(b);
}
// Removes and returns the lowest square of a non-empty set.
inline int PopSquare(Bitboard& b)
{
    const int s = std::countr_zero(b);
    b &= b - 1;
    return s;
}

constexpr Bitboard ShiftNorth(Bitboard b)
{
    return b << 8;
}
constexpr Bitboard ShiftSouth(Bitboard b)
{
    return b >> 8;
}
constexpr Bitboard ShiftEast(Bitboard b)
{
    return (b & ~FILE_H_BB) << 1;
}
constexpr Bitboard ShiftWest(Bitboard b)
{
    return (b & ~FILE_A_BB) >> 1;
}

// The squares the pawns of a side attack.
template <int Side> constexpr Bitboard PawnAttacks(Bitboard pawns)
{
    const Bitboard ahead = Side == 0 ? ShiftNorth(pawns) : ShiftSouth(pawns);
    return ShiftEast(ahead) | ShiftWest(ahead);
}

// Every square ahead of the set, from Side's point of view (not the set's own squares).
template <int Side> constexpr Bitboard FillAhead(Bitboard b)
{
    if constexpr (Side == 0) {
        b |= b << 8;
        b |= b << 16;
        b |= b << 32;
        return b << 8;
    } else {
        b |= b >> 8;
        b |= b >> 16;
        b |= b >> 32;
        return b >> 8;
    }
}

namespace bitboard_detail {

// Directions 0..3 step to higher squares (north, north-east, east, north-west), 4..7 to lower
// ones (south, south-west, west, south-east).
constexpr int rayFileStep[8] = { 0, 1, 1, -1, 0, -1, -1, 1 };
constexpr int rayRankStep[8] = { 1, 1, 0, 1, -1, -1, 0, -1 };

struct AttackTables {
    Bitboard ray[8][64] {};
    Bitboard knight[64] {};
    Bitboard king[64] {};
};

constexpr AttackTables BuildAttackTables()
{
    AttackTables t;
    for (int s = 0; s < 64; ++s) {
        const int f = s & 7;
        const int r = s >> 3;
        for (int d = 0; d < 8; ++d) {
            for (int ff = f + rayFileStep[d], rr = r + rayRankStep[d];
                 ff >= 0 && ff < 8 && rr >= 0 && rr < 8; ff += rayFileStep[d], rr += rayRankStep[d])
                t.ray[d][s] |= Bitboard { 1 } << (rr * 8 + ff);
        }
        constexpr int knightFile[8] = { 1, 2, 2, 1, -1, -2, -2, -1 };
        constexpr int knightRank[8] = { 2, 1, -1, -2, -2, -1, 1, 2 };
        for (int i = 0; i < 8; ++i) {
            const int ff = f + knightFile[i];
            const int rr = r + knightRank[i];
            if (ff >= 0 && ff < 8 && rr >= 0 && rr < 8)
                t.knight[s] |= Bitboard { 1 } << (rr * 8 + ff);
            const int kf = f + rayFileStep[i];
            const int kr = r + rayRankStep[i];
            if (kf >= 0 && kf < 8 && kr >= 0 && kr < 8)
                t.king[s] |= Bitboard { 1 } << (kr * 8 + kf);
        }
    }
    return t;
}

inline constexpr AttackTables attackTables = BuildAttackTables();

template <int Direction> inline Bitboard RayAttack(int square, Bitboard occupied)
{
    Bitboard a = attackTables.ray[Direction][square];
    const Bitboard blockers = a & occupied;
    if (blockers != 0) {
        const int first = Direction < 4 ? LowestSquare(blockers) : HighestSquare(blockers);
        a ^= attackTables.ray[Direction][first];
    }
    return a;
}

} // namespace bitboard_detail

inline Bitboard KnightAttacks(int square)
{
    return bitboard_detail::attackTables.knight[square];
}
inline Bitboard KingAttacks(int square)
{
    return bitboard_detail::attackTables.king[square];
}
inline Bitboard RookAttacks(int square, Bitboard occupied)
{
    return bitboard_detail::RayAttack<0>(square, occupied)
        | bitboard_detail::RayAttack<2>(square, occupied)
        | bitboard_detail::RayAttack<4>(square, occupied)
        | bitboard_detail::RayAttack<6>(square, occupied);
}
inline Bitboard BishopAttacks(int square, Bitboard occupied)
{
    return bitboard_detail::RayAttack<1>(square, occupied)
        | bitboard_detail::RayAttack<3>(square, occupied)
        | bitboard_detail::RayAttack<5>(square, occupied)
        | bitboard_detail::RayAttack<7>(square, occupied);
}
