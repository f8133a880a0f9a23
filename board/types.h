#pragma once
// Numbers the whole engine shares: squares (a1 = 0 .. h8 = 63, square = 8 * rank + file),
// piece kinds, the 32 piece slots (0..15 White, 16..31 Black, s and s + 16 in the same role),
// castling statuses, the 32-bit move word and the generator's status results.
//
// Move word: bits 0-5 from, 6-11 to, 12-14 kind, bit 15 MOVE_ILLEGAL; the high half is zero
// in generated lists and carries a score or a captured slot where a caller says so.

#include <cstdint>

using Move = uint32_t;

// Squares
constexpr int FileOf(int square)
{
    return square & 7;
}
constexpr int RankOf(int square)
{
    return square >> 3;
}
constexpr int MakeSquare(int file, int rank)
{
    return rank * 8 + file;
}

// Square colour: a1 is dark.
constexpr bool IsDarkSquare(int square)
{
    return ((FileOf(square) + RankOf(square)) & 1) == 0;
}

// clang-format off
enum SquareName : int {
    A1, B1, C1, D1, E1, F1, G1, H1,
    A2, B2, C2, D2, E2, F2, G2, H2,
    A3, B3, C3, D3, E3, F3, G3, H3,
    A4, B4, C4, D4, E4, F4, G4, H4,
    A5, B5, C5, D5, E5, F5, G5, H5,
    A6, B6, C6, D6, E6, F6, G6, H6,
    A7, B7, C7, D7, E7, F7, G7, H7,
    A8, B8, C8, D8, E8, F8, G8, H8,
};
// clang-format on

// Sides
constexpr int WHITE = 0;
constexpr int BLACK = 1;

// Piece kinds; kinds 0..4 carry no colour, the slot gives it.
constexpr int KING = 0;
constexpr int QUEEN = 1;
constexpr int ROOK = 2;
constexpr int BISHOP = 3;
constexpr int KNIGHT = 4;
constexpr int WHITE_PAWN = 5;
constexpr int BLACK_PAWN = 6;

// Piece slots and markers
constexpr int SLOT_COUNT = 32;
constexpr int BLACK_BASE = 16;
constexpr int EMPTY = 32; // empty square; also "nothing captured"
constexpr int NO_SQUARE = -1; // absent slot
constexpr int SLOT_KING = 0;
constexpr int SLOT_QUEEN = 1;
constexpr int SLOT_ROOK_LONG = 2; // queen-side rook
constexpr int SLOT_ROOK_SHORT = 3; // king-side rook
constexpr int SLOT_BISHOP_C = 4;
constexpr int SLOT_BISHOP_F = 5;
constexpr int SLOT_KNIGHT_B = 6;
constexpr int SLOT_KNIGHT_G = 7;
constexpr int SLOT_PAWN = 8; // pawn of file f sits in SLOT_PAWN + f

// White's slots whose current values a promoted pawn of either colour takes, by new kind
// (QUEEN..KNIGHT; entry 0 unused).
inline constexpr int promotionReferenceSlot[5]
    = { 0, SLOT_QUEEN, SLOT_ROOK_LONG, SLOT_BISHOP_C, SLOT_KNIGHT_B };

// Occupant test: (slot & 48) is 0 for White, 16 for Black, 32 for EMPTY.
constexpr int SLOT_COLOUR_MASK = 48;
constexpr int OCCUPANT_WHITE = 0;
constexpr int OCCUPANT_BLACK = 16;
constexpr int OCCUPANT_EMPTY = 32;

// Castling statuses
constexpr int CASTLE_AVAILABLE = 0;
constexpr int CASTLE_DONE = 1;
constexpr int CASTLE_LOST = -1;

// Move word
constexpr Move MOVE_FROM_MASK = 0x003F;
constexpr Move MOVE_TO_MASK = 0x0FC0;
constexpr Move MOVE_SQUARES_MASK = 0x0FFF;
constexpr Move MOVE_KIND_MASK = 0x7000;
constexpr Move MOVE_NORMAL = 0x0000;
constexpr Move MOVE_CASTLE_SHORT = 0x1000;
constexpr Move MOVE_CASTLE_LONG = 0x2000;
constexpr Move MOVE_EN_PASSANT = 0x3000;
constexpr Move MOVE_PROMOTE_QUEEN = 0x4000;
constexpr Move MOVE_PROMOTE_ROOK = 0x5000;
constexpr Move MOVE_PROMOTE_BISHOP = 0x6000;
constexpr Move MOVE_PROMOTE_KNIGHT = 0x7000;
constexpr Move MOVE_PROMOTION_BIT = 0x4000;
constexpr Move MOVE_ILLEGAL = 0x8000;
constexpr Move MOVE_LOW_MASK = 0xFFFF;

constexpr Move WHITE_CASTLE_SHORT = 0x1184; // e1g1
constexpr Move WHITE_CASTLE_LONG = 0x2084; // e1c1
constexpr Move BLACK_CASTLE_SHORT = 0x1FBC; // e8g8
constexpr Move BLACK_CASTLE_LONG = 0x2EBC; // e8c8

constexpr int MoveFrom(Move m)
{
    return static_cast<int>(m & MOVE_FROM_MASK);
}
constexpr int MoveTo(Move m)
{
    return static_cast<int>((m >> 6) & 63);
}
constexpr Move MoveKind(Move m)
{
    return m & MOVE_KIND_MASK;
}
constexpr bool IsPromotion(Move m)
{
    return (m & MOVE_PROMOTION_BIT) != 0;
}
constexpr int PromotionKind(Move m)
{
    return static_cast<int>(MoveKind(m) / 0x1000) - 3;
}
constexpr Move MakeMove(int from, int to, Move kind = MOVE_NORMAL)
{
    return static_cast<Move>(from) | (static_cast<Move>(to) << 6) | kind;
}

// Move lists: zero-terminated arrays of MAX_MOVES words (room for any set-up position).
constexpr int MAX_MOVES = 256;
using MoveList = Move[MAX_MOVES];

// Generator status results, above every move word.
constexpr uint32_t STATUS_MATE = 0x10000;
constexpr uint32_t STATUS_STALEMATE = 0x20000;
constexpr uint32_t STATUS_INSUFFICIENT = 0x40000;

// Scores, in 1/400 pawn from the side to move's point of view.
constexpr int SCORE_INFINITE = 32767;
constexpr int SCORE_MATE = 32700; // a side mated at ply p scores p - SCORE_MATE
constexpr int SCORE_MATE_BOUND = 32000; // beyond this magnitude a score is a mate score
constexpr int SCORE_ILLEGAL = 32760;
constexpr int SCORE_NONE = 32761;
constexpr int PAWN_VALUE = 400; // a pawn's worth in score units

// Game phases
constexpr int PHASE_OPENING = 0;
constexpr int PHASE_BARE_ENDGAME = 5;
