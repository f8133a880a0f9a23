#pragma once
// Placing pieces on a board record: pieces go into the slot that plays their role (king base +
// 0, queen 1, rooks 2/3 by wing, bishops 4/5 by square colour, knights 6/7 by wing, pawns 8 +
// file), extra pieces into free pawn slots from the h-file slot down. These operations write
// only the placement fields (board, pieceSquare, pieceKind, castling statuses; SwapSlots moves
// pieceValue along) and never put two pieces on one square nor a pawn on rank 1 or 8.

#include "board/position.h"

// Every square EMPTY, every slot absent, every kind 0.
void ClearBoard(Position& p);

// Places a piece of kind KING..KNIGHT on an empty square; returns the slot, or -1 when the
// square is off the board or occupied, the kind is not a piece, no slot is left, or it would be
// a second king.
[[nodiscard]] int PlacePiece(Position& p, int isBlack, int kind, int square);

// Places a pawn on an empty square of ranks 2..7 in the slot nearest its file; returns the
// slot, or -1 (off the board, occupied, rank 1 or 8, or a ninth pawn).
[[nodiscard]] int PlacePawn(Position& p, int isBlack, int square);

// Removes whatever piece stands on square.
void ClearSquare(Position& p, int square);

// A rook of slot's colour standing on square in another slot takes slot over, exchanging slots
// with the piece that held it (the piece's square, kind and value move with the slot).
void GiveRookSlot(Position& p, int square, int slot);

// Do side's king and the rook of that wing stand on their start squares in their home slots?
[[nodiscard]] bool KingAndRookAtHome(const Position& p, int side, bool kingSide);

// Sets the four castling statuses from where kings and rooks stand. A rook on its start square
// is first given its home slot (exchanging slots with the piece that held it), so that the
// right never depends on the order in which the rooks were placed.
void DeriveCastling(Position& p);
