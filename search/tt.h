#pragma once
// Hash keys of positions and the hashed tables: the transposition table (one packed 11-byte
// entry per slot, replaced when empty, shallower or of another generation), the two repetition
// tables (game positions since the last irreversible move, and the search's working copy), and
// the allocation of the pawn hash table. The side to move picks the low bit of a slot index,
// so it is no part of the key.

#include <cstdint>

#include "board/position.h"

constexpr int BOUND_NONE = 0;
constexpr int BOUND_LOWER = 1;
constexpr int BOUND_UPPER = 2;
constexpr int BOUND_EXACT = 3;
constexpr int BOUND_MOVE_ONLY = 4;

#pragma pack(push, 1)
struct TtEntry {
    uint32_t check; // hashKey[1]
    int16_t score;  // as the node saw it
    uint16_t move;  // low half of a Move, 0 for none
    uint16_t info;  // bits 0-2 bound, 3-8 depth (mod 64), 9-14 ply (mod 64), bit 15 kept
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

constexpr int REPETITION_ENTRIES = 16384;
constexpr uint32_t REPETITION_MASK = REPETITION_ENTRIES - 1;
constexpr uint8_t REPETITION_FREE = 255;

constexpr int TtBound(const TtEntry& e) { return e.info & 7; }
constexpr int TtDepth(const TtEntry& e) { return (e.info >> 3) & 63; }
constexpr int TtPly(const TtEntry& e) { return (e.info >> 9) & 63; }

extern TtEntry* transpositionTable;
extern uint32_t ttMask;
extern uint8_t ttGeneration;
extern RepetitionEntry* gameRepetitionTable;
extern RepetitionEntry* repetitionTable;

constexpr int HashIndex(int side, int kind, int square) { return side * 512 + kind * 64 + square; }

[[nodiscard]] int AllocateHashTables(int bits);
void ClearHashTable();
void ClearRepetitionTable(RepetitionEntry* table);
void ClearPawnHashTable();
void FreeHashTables();
void ComputeHashKeys(Position& position);
int RecordGamePosition(RepetitionEntry* table, int side, int irreversible, Position& position);
void CopyRepetitionTable();
void NextGeneration();
[[nodiscard]] const TtEntry* TableProbe(const uint32_t key[2], int side);
void TableStore(const uint32_t key[2], int side, int score, Move move, int bound, int depth, int ply);
// A mate score read from an exact entry stored at storedPly, seen again at ply.
int AdjustMateScore(int score, int ply, int storedPly);
