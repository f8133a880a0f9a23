#pragma once
// The transposition table of the classic search: one packed 11-byte entry per slot of the key
// (board/hashkeys.h), replaced when empty, shallower or of another generation. It is sized
// together with the evaluation's pawn hash table (eval/pawnhash.h), which gets 1/8 of its
// entries.
//
// Replacement: a store overwrites its slot when the slot is empty, the new depth is at least the
// stored one, or the slot belongs to another generation. Scores are stored as the node saw them;
// a mate-band score, exact or bound, is moved to the reading node's ply on the way out
// (AdjustMateScore).

#include <cstddef>
#include <cstdint>

#include "board/hashkeys.h"
#include "board/position.h"
#include "board/types.h"

constexpr int BOUND_NONE = 0;
constexpr int BOUND_LOWER = 1;
constexpr int BOUND_UPPER = 2;
constexpr int BOUND_EXACT = 3;
constexpr int BOUND_MOVE_ONLY = 4;

#pragma pack(push, 1)
struct TtEntry {
    uint32_t check; // hashKey[1]
    int16_t score; // as the node saw it
    uint16_t move; // low half of a Move, 0 for none
    uint16_t info; // bits 0-2 bound, 3-8 depth (mod 64), 9-14 ply (mod 64), bit 15 kept
    uint8_t generation;
};

#pragma pack(pop)

static_assert(sizeof(TtEntry) == 11);

constexpr int TT_MIN_BITS = 13; // smallest table tried when memory is short
constexpr int TT_MAX_BITS = 23;
constexpr int TT_DEFAULT_BITS = 20; // requests below TT_LOW_LIMIT_BITS get this size
constexpr int TT_LOW_LIMIT_BITS = 19;
constexpr int PAWN_HASH_SHIFT = 3; // the pawn hash table has 1/8 of the entries
constexpr uint16_t TT_INFO_KEPT = 0x8000;

constexpr int TtBound(const TtEntry& e)
{
    return e.info & 7;
}
constexpr int TtDepth(const TtEntry& e)
{
    return (e.info >> 3) & 63;
}
constexpr int TtPly(const TtEntry& e)
{
    return (e.info >> 9) & 63;
}

extern TtEntry* transpositionTable;
extern uint32_t ttMask;
extern uint8_t ttGeneration;

// The allocator behind AllocateHashTables: returns nullptr on failure; blocks are released with
// std::free. Tests install one that fails on chosen sizes; nullptr restores std::malloc.
using HashAllocator = void* (*)(size_t bytes);
void SetHashAllocator(HashAllocator allocator);

// Bytes the hash tables take for 2^bits transposition entries.
[[nodiscard]] uint64_t HashTableBytes(int bits);
// The size exponent a request gets: small or unset requests the default, large ones the most.
[[nodiscard]] int ClampHashBits(int bits);
// Sizes the tables for 2^bits transposition entries (clamped; when memory is short, smaller
// sizes are tried until the transposition and pawn hash tables both fit) and clears them.
// Returns the exponent used, or -1 when memory ran out.
[[nodiscard]] int AllocateHashTables(int bits);
void ClearHashTable();
// Releases both tables; calling it again does nothing.
void FreeHashTables();
void NextGeneration();
// The slot's entry when it is filled and its check word is key[1], else nullptr.
[[nodiscard]] const TtEntry* TableProbe(const uint32_t key[2], int side);
void TableStore(
    const uint32_t key[2], int side, int score, Move move, int bound, int depth, int ply);
// A score read from an entry stored at storedPly, seen again at ply: mate-band scores (exact or
// bound) keep their distance from the position; every other score is returned unchanged.
[[nodiscard]] int AdjustMateScore(int score, int ply, int storedPly);
// May an entry's score and bound be used? Only those of this search and the one before; right
// after the wrap from 255 to 1 only current entries qualify. Its move is usable whatever its age.
[[nodiscard]] bool TtScoreUsable(const TtEntry& entry);
