#pragma once
// Hash keys of positions: a two-word key of every piece by side, kind and square and of each
// side's castling rights (the random words of board/tables.h), and the pawn key of the pawns
// alone. The side to move is no part of a key: it picks the low bit of a table slot instead
// (KeySlot), so that both sides to move of one placement sit in neighbouring slots.

#include <cstdint>

#include "board/position.h"
#include "board/tables.h"
#include "board/types.h"

constexpr int HashIndex(int side, int kind, int square)
{
    return side * 512 + kind * 64 + square;
}
constexpr int CASTLE_HASH_KIND = 7; // the castling component's kind field

// Index of a side's castling component: its square field is 2 for the short right still
// available plus 1 for the long one.
constexpr int CastleComponent(const Position& p, int side)
{
    return HashIndex(side, CASTLE_HASH_KIND,
        2 * (p.castleShort[side] == CASTLE_AVAILABLE) + (p.castleLong[side] == CASTLE_AVAILABLE));
}

// Adds (or takes out: the same) the key component of index to a two-word key.
inline void XorComponent(uint32_t key[2], int index)
{
    key[0] ^= hashKeyLow[index];
    key[1] ^= hashKeyHigh[index];
}

// The slot of a key with side to move in a table of mask + 1 slots (a power of two).
constexpr uint32_t KeySlot(const uint32_t key[2], int side, uint32_t mask)
{
    return ((key[0] & ~1u) | static_cast<uint32_t>(side)) & mask;
}

// Both keys of position (hashKey and pawnHashKey) from scratch.
void ComputeHashKeys(Position& position);
