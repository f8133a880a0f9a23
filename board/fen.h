#pragma once
// Reading the FEN text of a position into a board record: the placement, the side to move and
// the castling field (the rest of the text is not read). The castling field states the rights;
// a text that ends before it keeps the rights the placement gives. Pieces are placed by the
// operations of board/placement.h, so slots follow their roles; the game turns the record into
// a playable position (SetupFromFen, on the set-up path of engine/gamesetup.h).

#include "board/position.h"

// ReadFen's result for a text it refuses.
constexpr int FEN_REFUSED = -2;

// Square of a file letter a..h and a rank digit 1..8; -1 for any other character.
[[nodiscard]] int SquareFromText(char file, char rank);

// Reads the placement, side and castling fields of text into p's placement fields and side.
// Returns 0, or FEN_REFUSED (bad or incomplete placement, a missing or second king, no side
// field, rook-file castling letters, or a null text), after which p's placement fields are
// undefined. Never reads past the terminator. Values move with the slots they belong to and are
// otherwise left as they were.
[[nodiscard]] int ReadFen(Position& p, const char* text, int& side);
