#pragma once
// Setting up a position in the game object: pieces go into the slot that plays their role
// (king base + 0, queen 1, rooks 2/3 by wing, bishops 4/5 by square colour, knights 6/7 by
// wing, pawns 8 + file), extra pieces into free pawn slots from the h-file slot down. A placed
// position becomes playable through FinishSetup. Placing never puts two pieces on one square
// nor a pawn on rank 1 or 8, and a refused FEN text leaves the game exactly as it was.

#include <cstdint>

#include "engine/game.h"

// Every square EMPTY, every slot absent, every kind 0.
void ClearBoard(Engine& game);

// Places a piece of kind KING..KNIGHT on an empty square; returns the slot, or -1 when the
// square is off the board or occupied, the kind is not a piece, no slot is left, or it would be
// a second king.
[[nodiscard]] int PlacePiece(Engine& game, int isBlack, int kind, int square);

// Places a pawn on an empty square of ranks 2..7 in the slot nearest its file; returns the
// slot, or -1 (off the board, occupied, rank 1 or 8, or a ninth pawn).
[[nodiscard]] int PlacePawn(Engine& game, int isBlack, int square);

// Sets the four castling statuses from where kings and rooks stand. A rook on its start square
// is first given its home slot (exchanging slots with the piece that held it), so that the
// right never depends on the order in which the rooks were placed.
void DeriveCastling(Engine& game);

// Square of a file letter a..h and a rank digit 1..8; -1 for any other character.
[[nodiscard]] int SquareFromText(char file, char rank);

// Sets up the placement, side and castling fields of a FEN text (the rest is not read).
// Returns 0, -2 when the text is refused (bad or incomplete placement, a missing or second
// king, no side field), or MOVE_ILLEGAL when the side not to move is in check (set up, with
// gameOver 1). Never reads past the terminator; a refusal changes nothing.
[[nodiscard]] int SetupFromFen(Engine& game, const char* text);

// Turns the placed pieces into the game position with side to move (WHITE or BLACK), an empty
// record and its move list; no en-passant square, last move or expected opponent move remains.
// Returns 0, or MOVE_ILLEGAL when the side not to move is in check or a king is missing
// (gameOver 1, and an empty move list, so nothing can be played).
[[nodiscard]] int FinishSetup(Engine& game, int side);

// The game fields that placing pieces writes, kept so that a refused set-up can be undone.
// The record, the move list and the working position change only in FinishSetup.
struct SetupSnapshot {
    int32_t pieceSquare[32];
    int32_t board[64];
    int32_t pieceKind[32];
    int32_t pieceValue[32];
    int32_t castleShort[2];
    int32_t castleLong[2];
    int sideToMove;
};

void SaveSetup(const Engine& game, SetupSnapshot& snapshot);
void RestoreSetup(Engine& game, const SetupSnapshot& snapshot);
