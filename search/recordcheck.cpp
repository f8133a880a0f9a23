/*
 * Rebuilds a record's running totals from its piece slots and compares them with the stored ones.
 * The check runs the rebuild on a copy, so the record under test is never altered.
 */
#include "search/recordcheck.h"

#include "board/hashkeys.h"
#include "board/placementcheck.h"
#include "board/sidetraits.h"
#include "eval/prepare.h"

void ComputeSearchTotals(Position& p)
{
    // The loop only adds to these fields, so stale values must be cleared first.
    p.pieceCount[WHITE] = p.pieceCount[BLACK] = 0;
    p.pawnCount[WHITE] = p.pawnCount[BLACK] = 0;
    p.pawnFiles[WHITE] = p.pawnFiles[BLACK] = 0;
    p.material = 0;
    p.pstSum = 0;
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
        const int square = p.pieceSquare[slot];
        if (square == NO_SQUARE)
            continue;
        const int side = slot < BLACK_BASE ? WHITE : BLACK;
        const int sign = side == WHITE ? 1 : -1;
        // The kind is read from the record, not inferred from the slot: a knight in pawn slot 15
        // counts as a piece.
        const int kind = p.pieceKind[slot];
        p.pstSum += sign * pieceSquareTable[side][kind][square];
        // A king adds to pstSum only, never to material or pieceCount.
        if (kind == KING)
            continue;
        p.material += sign * p.pieceValue[slot];
        if (kind == WHITE_PAWN || kind == BLACK_PAWN) {
            p.pawnCount[side] += 1;
            // Doubled pawns set the same bit, so the mask can have fewer bits than pawnCount.
            p.pawnFiles[side] |= 1 << FileOf(square);
        } else {
            p.pieceCount[side] += 1;
        }
    }
    ComputeHashKeys(p);
}

const char* FirstStaleField(const Position& p, bool withPst)
{
    // Placement goes first because the totals are derived from the slots and index tables by them.
    if (const char* fault = FirstPlacementFault(p))
        return fault;

    Position fresh = p;
    ComputeSearchTotals(fresh);
    if (fresh.pieceCount[WHITE] != p.pieceCount[WHITE]
        || fresh.pieceCount[BLACK] != p.pieceCount[BLACK])
        return "pieceCount";
    if (fresh.pawnCount[WHITE] != p.pawnCount[WHITE]
        || fresh.pawnCount[BLACK] != p.pawnCount[BLACK])
        return "pawnCount";
    if (fresh.material != p.material)
        return "material";
    if (withPst && fresh.pstSum != p.pstSum)
        return "pstSum";
    if (fresh.pawnFiles[WHITE] != p.pawnFiles[WHITE]
        || fresh.pawnFiles[BLACK] != p.pawnFiles[BLACK])
        return "pawnFiles";
    if (fresh.hashKey[0] != p.hashKey[0] || fresh.hashKey[1] != p.hashKey[1])
        return "hashKey";
    if (fresh.pawnHashKey[0] != p.pawnHashKey[0] || fresh.pawnHashKey[1] != p.pawnHashKey[1])
        return "pawnHashKey";
    return nullptr;
}
