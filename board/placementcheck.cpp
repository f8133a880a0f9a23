/*
 * Tests a position in three passes, each returning the name of the first field found wrong or
 * nullptr. The link pass must come first, because the kind pass takes ranks from slot squares
 * without checking their range again.
 */
#include "board/placementcheck.h"

#include "board/castling.h"
#include "board/sidetraits.h"

namespace {

const char* LinkFault(const Position& p)
{
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
        const int square = p.pieceSquare[slot];
        if (square == NO_SQUARE)
            continue;
        if (square < 0 || square > 63 || p.board[square] != slot)
            return "pieceSquare";
    }
    // The reverse pass catches stale squares the first loop can't see: with slot 3 on square 7 but
    // board[7] and board[12] both 3, only square 12 fails here.
    for (int square = 0; square < 64; ++square) {
        const int slot = p.board[square];
        if (slot == EMPTY)
            continue;
        if (slot < 0 || slot >= SLOT_COUNT || p.pieceSquare[slot] != square)
            return "board";
    }
    return nullptr;
}

const char* KindFault(const Position& p)
{
    for (int side = 0; side < 2; ++side) {
        const int base = side * BLACK_BASE;
        if (p.pieceSquare[base + SLOT_KING] == NO_SQUARE || p.pieceKind[base + SLOT_KING] != KING)
            return "pieceKind";
        // Starts past the king slot, so a KING kind in any other present slot falls below QUEEN
        // and is rejected as a second king.
        for (int slot = base + 1; slot < base + 16; ++slot) {
            if (p.pieceSquare[slot] == NO_SQUARE)
                continue;
            const int kind = p.pieceKind[slot];
            const int rank = RankOf(p.pieceSquare[slot]);
            const bool pawn = kind == WHITE_PAWN || kind == BLACK_PAWN;
            if (kind < QUEEN || kind > BLACK_PAWN)
                return "pieceKind";
            // The slot rule binds pawns only; a queen in a pawn slot passes, since extra pieces
            // are placed there.
            if (pawn
                && (kind != (side == WHITE ? WHITE_PAWN : BLACK_PAWN) || slot < base + SLOT_PAWN
                    || rank == 0 || rank == 7))
                return "pieceKind";
        }
    }
    return nullptr;
}

const char* CastleFault(const Position& p)
{
    // Only CASTLE_AVAILABLE is tested; lost or done statuses pass wherever king and rook stand.
    if ((p.castleShort[WHITE] == CASTLE_AVAILABLE && !CastlingRightFits<WHITE>(p, true))
        || (p.castleShort[BLACK] == CASTLE_AVAILABLE && !CastlingRightFits<BLACK>(p, true)))
        return "castleShort";
    if ((p.castleLong[WHITE] == CASTLE_AVAILABLE && !CastlingRightFits<WHITE>(p, false))
        || (p.castleLong[BLACK] == CASTLE_AVAILABLE && !CastlingRightFits<BLACK>(p, false)))
        return "castleLong";
    return nullptr;
}

} // namespace

const char* FirstPlacementFault(const Position& p)
{
    if (const char* fault = LinkFault(p))
        return fault;
    if (const char* fault = KindFault(p))
        return fault;
    return CastleFault(p);
}
