#pragma once
// Scanning a zero-terminated move list as the generators leave it: each entry is a move's low
// half, marked MOVE_ILLEGAL when it leaves the mover's king attacked (the mark is a bit of the
// low half). Moves are compared by their low halves unless a narrower mask is given.

#include "board/types.h"

// Index of the first entry not marked illegal whose bits under mask equal those of move; -1
// when there is none.
[[nodiscard]] inline int FindListed(const Move* list, Move move, Move mask = MOVE_LOW_MASK)
{
    for (int i = 0; i < MAX_MOVES && list[i] != 0; ++i)
        if ((list[i] & MOVE_ILLEGAL) == 0 && (list[i] & mask) == (move & mask))
            return i;
    return -1;
}

// Is move a legal entry of list?
[[nodiscard]] inline bool IsListedLegal(const Move* list, Move move)
{
    return FindListed(list, move) >= 0;
}

// Does list hold an entry whose low half equals move's, the illegal mark included? (For a move
// without the mark the same as IsListedLegal.)
[[nodiscard]] inline bool ContainsMove(const Move* list, Move move)
{
    for (const Move* e = list; *e != 0; ++e)
        if ((*e & MOVE_LOW_MASK) == (move & MOVE_LOW_MASK))
            return true;
    return false;
}

// Does list hold a move not marked illegal?
[[nodiscard]] inline bool HasLegalMove(const Move* list)
{
    for (const Move* e = list; *e != 0; ++e)
        if ((*e & MOVE_ILLEGAL) == 0)
            return true;
    return false;
}

// The first legal entry's low half; 0 when there is none.
[[nodiscard]] inline Move FirstLegal(const Move* list)
{
    for (const Move* e = list; *e != 0; ++e)
        if ((*e & MOVE_ILLEGAL) == 0)
            return *e & MOVE_LOW_MASK;
    return 0;
}
