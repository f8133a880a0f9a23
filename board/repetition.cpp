#include "board/repetition.h"

#include <cstring>

void ClearRepetitionTable(RepetitionEntry* table)
{
    if (!table)
        return;
    for (int i = 0; i < REPETITION_ENTRIES; ++i)
        table[i] = { 0, 0, REPETITION_FREE };
}

void CopyRepetitionTable(RepetitionEntry* to, const RepetitionEntry* from)
{
    if (from)
        std::memcpy(to, from, REPETITION_ENTRIES * sizeof(RepetitionEntry));
}

// An irreversible move forgets every earlier position and restarts the halfmove clock. A slot
// taken by another position is overwritten: the older position is forgotten.
int RecordGamePosition(RepetitionEntry* table, int side, int irreversible, Position& position)
{
    if (irreversible) {
        ClearRepetitionTable(table);
        position.halfmoveClock = 0;
    } else {
        position.halfmoveClock += 1;
    }
    ComputeHashKeys(position);

    int count = 1;
    if (table) {
        RepetitionEntry& entry = table[RepetitionIndex(position.hashKey, side)];
        if (entry.check == position.hashKey[1]) {
            entry.count = static_cast<uint8_t>(entry.count + 1);
        } else {
            entry = { position.hashKey[1], 1, 0 };
        }
        count = entry.count;
    }
    return position.halfmoveClock == FIFTY_MOVE_PLIES ? RECORD_FIFTY_MOVES : count;
}
