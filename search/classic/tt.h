#pragma once
// Hash keys of positions and the hashed tables: the transposition table (one packed 11-byte
// entry per slot, replaced when empty, shallower or of another generation), the two repetition
// tables (game positions since the last irreversible move, and the search's working copy), and
// the allocation of the pawn hash table (eval/pawnhash.h). The side to move picks the low bit of a
// slot index, so it is no part of the key.
//
// Replacement: a store overwrites its slot when the slot is empty, the new depth is at least the
// stored one, or the slot belongs to another generation. Scores are stored as the node saw them;
// a mate-band score, exact or bound, is moved to the reading node's ply on the way out
// (AdjustMateScore).

#include <cstddef>
#include <cstdint>

#include "board/position.h"
#include "board/tables.h"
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

struct RepetitionEntry {
    uint32_t check;
    uint8_t count;
    uint8_t ply; // 0 game position, the node's ply for a search-path mark, 255 free
};
#pragma pack(pop)

static_assert(sizeof(TtEntry) == 11);
static_assert(sizeof(RepetitionEntry) == 6);

// The halfmove clock at which the fifty-move rule draws, and RecordGamePosition's results for it
// and for a position met the third time.
constexpr int FIFTY_MOVE_PLIES = 100;
constexpr int RECORD_FIFTY_MOVES = 100;
constexpr int RECORD_THIRD_OCCURRENCE = 3;

constexpr int REPETITION_ENTRIES = 16384;
constexpr uint32_t REPETITION_MASK = REPETITION_ENTRIES - 1;
constexpr uint8_t REPETITION_FREE = 255;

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
extern RepetitionEntry* gameRepetitionTable;

constexpr int HashIndex(int side, int kind, int square)
{
    return side * 512 + kind * 64 + square;
}
constexpr int CASTLE_HASH_KIND = 7; // the castling component's kind field

// Index of a side's castling component: its square field is 2 for the short right still
// available plus 1 for the long one.
constexpr int CastleComponent(const Position& p, int side)
{
    return HashIndex(side, CASTLE_HASH_KIND,
        2 * (p.castleShort[side] == CASTLE_AVAILABLE) + (p.castleLong[side] == CASTLE_AVAILABLE));
}

// Adds (or takes out: the same) the key component of index to a two-word key.
inline void XorComponent(uint32_t key[2], int index)
{
    key[0] ^= hashKeyLow[index];
    key[1] ^= hashKeyHigh[index];
}

// Table slots: both sides to move of one placement sit in neighbouring slots.
constexpr uint32_t TtIndex(const uint32_t key[2], int side, uint32_t mask)
{
    return ((key[0] & ~1u) | static_cast<uint32_t>(side)) & mask;
}
constexpr uint32_t RepetitionIndex(const uint32_t key[2], int side)
{
    return TtIndex(key, side, REPETITION_MASK);
}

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
void ClearRepetitionTable(RepetitionEntry* table);
// Releases every table; calling it again does nothing.
void FreeHashTables();
void ComputeHashKeys(Position& position);
// Enters a game position (after a move, irreversible or not) into table; returns
// RECORD_FIFTY_MOVES when the halfmove clock reaches FIFTY_MOVE_PLIES, else the position's
// occurrence count (RECORD_THIRD_OCCURRENCE the third time). Without a table only the clock and
// the keys are updated, and the count is 1.
int RecordGamePosition(RepetitionEntry* table, int side, int irreversible, Position& position);
// Copies the game's repetition record into a search's (nothing without the game's record).
void CopyRepetitionTable(RepetitionEntry* to);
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
