#pragma once
// The board record: a 64-square mailbox of slot numbers linked both ways to the 32 slot
// squares, with kinds, values, castling statuses and the running totals that move making keeps
// current. Invariants: board[pieceSquare[s]] == s for every present slot, every other square is
// EMPTY; slots 0 and 16 hold the kings; pawns only in pawn slots and never on rank 1 or 8;
// CASTLE_AVAILABLE implies king and that wing's rook slot stand on their start squares.
// It is a plain value of 32-bit words, copied whole; it holds no side to move and no en-passant
// square (en passant comes from lastMove).

#include <cstdint>
#include <type_traits>

#include "board/types.h"

struct Position {
    int32_t pieceSquare[32]; // square of each slot, -1 when absent
    int32_t board[64]; // slot on each square, EMPTY when none
    int32_t pieceKind[32];
    int32_t castleShort[2];
    int32_t castleLong[2];
    int32_t pieceValue[32];
    int32_t pieceCount[2]; // queens, rooks, bishops and knights present
    int32_t pawnCount[2];
    uint32_t hashKey[2]; // [0] picks the table slot, [1] is the check word kept in entries
    uint32_t pawnHashKey[2];
    int32_t phase;
    int32_t material; // White minus Black
    int32_t pstSum;
    int32_t ply;
    int32_t lastMove; // low half: the move that led here; high half: the slot it captured
    int32_t halfmoveClock;
    int32_t pawnFiles[2]; // bit f set when that side has a pawn (in a pawn slot) on file f
};

static_assert(std::is_trivially_copyable_v<Position>);
static_assert(sizeof(Position) == 180 * 4);

constexpr int LastMoveCaptured(int32_t lastMove)
{
    return static_cast<int>(static_cast<uint32_t>(lastMove) >> 16);
}

// The colour of an occupant: (slot & 48) is OCCUPANT_WHITE, OCCUPANT_BLACK or OCCUPANT_EMPTY.
constexpr int Occupant(int slot)
{
    return slot & SLOT_COLOUR_MASK;
}
constexpr bool IsBlackSlot(int slot)
{
    return slot >= BLACK_BASE;
}
