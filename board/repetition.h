#pragma once
// Repetition tables: positions since the last irreversible move, one packed entry per slot of
// the key (board/hashkeys.h), with the count of their occurrences. The game keeps one
// (engine/gamepositions.h); a search works on a copy of it and marks the positions of its path
// in it with their ply.

#include <cstdint>

#include "board/hashkeys.h"
#include "board/position.h"

#pragma pack(push, 1)
struct RepetitionEntry {
    uint32_t check;
    uint8_t count;
    uint8_t ply; // 0 game position, the node's ply for a search-path mark, 255 free
};
#pragma pack(pop)

static_assert(sizeof(RepetitionEntry) == 6);

// The halfmove clock at which the fifty-move rule draws, and RecordGamePosition's results for it
// and for a position met the third time.
constexpr int FIFTY_MOVE_PLIES = 100;
constexpr int RECORD_FIFTY_MOVES = 100;
constexpr int RECORD_THIRD_OCCURRENCE = 3;

constexpr int REPETITION_ENTRIES = 16384;
constexpr uint32_t REPETITION_MASK = REPETITION_ENTRIES - 1;
constexpr uint8_t REPETITION_FREE = 255;

constexpr uint32_t RepetitionIndex(const uint32_t key[2], int side)
{
    return KeySlot(key, side, REPETITION_MASK);
}

// Frees every entry of table (REPETITION_ENTRIES of them); nothing without a table.
void ClearRepetitionTable(RepetitionEntry* table);
// Copies the REPETITION_ENTRIES entries of from into to (nothing when from is null).
void CopyRepetitionTable(RepetitionEntry* to, const RepetitionEntry* from);
// Enters a game position (after a move, irreversible or not) into table; returns
// RECORD_FIFTY_MOVES when the halfmove clock reaches FIFTY_MOVE_PLIES, else the position's
// occurrence count (RECORD_THIRD_OCCURRENCE the third time). Without a table only the clock and
// the keys are updated, and the count is 1.
int RecordGamePosition(RepetitionEntry* table, int side, int irreversible, Position& position);
