/*
 * Owns the pawn hash table's one block: sizing releases the old block before asking for a new one,
 * so a failed allocation leaves a null table and a zero mask.
 */
#include "eval/pawnhash.h"

#include <cstdlib>
#include <cstring>

PawnHashEntry* pawnHashTable = nullptr;
uint32_t pawnHashMask = 0;

void ClearPawnHashTable()
{
    if (pawnHashTable)
        std::memset(pawnHashTable, 0, (size_t { pawnHashMask } + 1) * sizeof(PawnHashEntry));
}

bool AllocatePawnHashTable(int bits, void* (*allocate)(size_t bytes))
{
    FreePawnHashTable();
    const size_t entries = size_t { 1 } << bits;
    pawnHashTable = static_cast<PawnHashEntry*>(allocate(entries * sizeof(PawnHashEntry)));
    if (!pawnHashTable)
        return false;
    // Set before the clear, which takes its length from the mask: 3 bits give 8 entries and mask
    // 7.
    pawnHashMask = static_cast<uint32_t>(entries - 1);
    ClearPawnHashTable();
    return true;
}

void FreePawnHashTable()
{
    std::free(pawnHashTable);
    pawnHashTable = nullptr;
    pawnHashMask = 0;
}
