#pragma once
// Setting the game up, one path: ReadFen (board/fen.h) reads a FEN's placement, side and
// castling, SetupFromFen puts them on the game, FinishSetup turns the placed pieces into the
// game. On it, the front ends' set-up from a whole FEN text is all or nothing. A text the
// FEN reader refuses, a position without both kings or with the side not to move in check
// leaves the game as it was. An en-passant field that names a capture the last
// move allowed is kept by setting up the position before that double step and playing it, since
// the engine knows en passant only from the move just played. The halfmove clock field is kept
// as well.

#include <string>

#include "engine/game.h"

constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Sets game up from fen; 0, or -1 when refused (the game unchanged). Besides what the FEN
// reader refuses, a front end's FEN must have eight ranks of eight squares and w or b (either
// case) to move.
[[nodiscard]] int SetupFromWholeFen(Game& game, const std::string& fen);
// The field of fen that breaks those two rules, with what is wrong with it ("placement: rank 8
// has 9 squares, not 8", "side to move: x is neither w nor b"); empty when both hold.
[[nodiscard]] std::string WholeFenFault(const std::string& fen);

// Sets up the placement, side and castling fields of a FEN text (the rest is not read).
// Returns 0, FEN_REFUSED (-2) when the text is refused (bad or incomplete placement, a missing
// or second king, no side field), or MOVE_ILLEGAL when the side not to move is in check (set
// up, with gameOver 1). Never reads past the terminator; a refusal changes nothing.
[[nodiscard]] int SetupFromFen(Game& game, const char* text);

// Turns the placed pieces into the game position with side to move (WHITE or BLACK), an empty
// record and its move list; no en-passant square, last move, expected opponent move or earlier
// position remains, and the book may be asked again. Returns 0, or MOVE_ILLEGAL when the side
// not to move is in check or a king is missing (gameOver 1, and an empty move list, so nothing
// can be played).
[[nodiscard]] int FinishSetup(Game& game, int side);
