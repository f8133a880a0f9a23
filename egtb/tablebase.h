#pragma once
// The engine's side of the endgame tablebases: the material signature and piece lists of a
// position in the form the table access expects, and the probe. No table library is linked in
// yet, so every probe answers TB_UNKNOWN and the search goes on normally.
//
// Probe values are from the side to move's point of view: TB_UNKNOWN no result, 0 a draw,
// 1..32766 a win (mate in 32767 - value moves), -32766..-1 a loss (mated in value + 32766).

#include "board/position.h"

constexpr int TB_UNKNOWN = 32767;
constexpr int TB_SIGNATURE_SIZE = 10; // White's pawns, knights, bishops, rooks, queens; Black's
constexpr int TB_LIST_SIZE = 17; // king 0, queens 1-3, rooks 4-6, bishops 7-9, knights 10-12,
                                 // pawns 13-16

// Scratch filled before every probe and read by TablebaseProbe (search thread only).
extern int tablebaseSignature[TB_SIGNATURE_SIZE];
extern int tablebasePieceList[2][TB_LIST_SIZE];

// Fills tablebaseSignature from the present slots other than the kings; returns their number.
int TablebaseSignature(const Position& position);
// Fills both piece lists from the present slots (-1 in unused cells).
void TablebasePieceLists(const Position& position);
// The stored value of the position described by the last signature and lists, side to move
// side (0 White, 1 Black); enPassant is the en-passant square or -1.
[[nodiscard]] int TablebaseProbe(int side, int enPassant);
