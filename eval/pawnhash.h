#pragma once
// The pawn hash table: packed 9-byte records keyed by the pawn key's check word, with the
// kings and piece counts they were scored for. Sized with the classic search's transposition
// table, at one eighth of its entry count (AllocateHashTables in search/classic/tt.h).

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct PawnHashEntry {
    uint32_t check; // pawnHashKey[1]
    int16_t score; // EvaluatePawns, White's point of view
    uint16_t kings; // black king square * 256 + white king square
    uint8_t counts; // pieceCount[black] * 16 + pieceCount[white]
};
#pragma pack(pop)

static_assert(sizeof(PawnHashEntry) == 9);

extern PawnHashEntry* pawnHashTable;
extern uint32_t pawnHashMask;

// Makes the table 2^bits entries from allocate (a block std::free releases), emptied; false,
// with no table, when allocate fails.
[[nodiscard]] bool AllocatePawnHashTable(int bits, void* (*allocate)(size_t bytes));
// Empties every entry; does nothing while the table is not allocated.
void ClearPawnHashTable();
// Releases the table; calling it again does nothing.
void FreePawnHashTable();
