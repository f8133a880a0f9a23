/*
 * Holds the pawn table's pointer and index mask, and zeroes its mask + 1 entries.
 */
#include "eval/pawnhash.h"

#include <cstddef>
#include <cstring>

PawnHashEntry* pawnHashTable = nullptr;
uint32_t pawnHashMask = 0;

void ClearPawnHashTable()
{
    if (pawnHashTable)
        std::memset(pawnHashTable, 0, (size_t { pawnHashMask } + 1) * sizeof(PawnHashEntry));
}
