#pragma once
// Reading the FEN text of a position into a board record: the placement, the side to move and
// the castling field (the rest of the text is not read). The castling field states the rights;
// a text that ends before it keeps the rights the placement gives. Pieces are placed by the
// operations of board/placement.h, so slots follow their roles; the game turns the record into
// a playable position (SetupFromFen, on the set-up path of engine/gamesetup.h).

#include <string>

#include "board/position.h"

// ReadFen's result for a text it refuses.
constexpr int FEN_REFUSED = -2;

// Square of a file letter a..h and a rank digit 1..8; -1 for any other character.
[[nodiscard]] int SquareFromText(char file, char rank);

// How a castling field names the rights: by the letters KQkq (X-FEN: in Chess960 K and Q name
// the outermost rook of their wing, a file letter an inner one), or by the rooks' files alone
// (Shredder-FEN: HAha for the standard rooks).
enum class CastlingNotation { Letters, Files };

// Reads the placement, side and castling fields of text into p's placement fields and side.
// Returns 0, or FEN_REFUSED (bad or incomplete placement, a missing or second king, no side
// field, rook-file castling letters outside Chess960, or a null text), after which p's
// placement fields are undefined. Never reads past the terminator. Values move with the slots
// they belong to and are otherwise left as they were.
//
// Outside Chess960 a right stands only with its king on e and its rook in the corner. In
// Chess960 the field may also name rooks by file; a right whose king is not on its back rank or
// whose rook is not there on that wing's side of the king is dropped, and each named rook is
// given its wing's rook slot. notation, when given, receives the form the field was written in.
[[nodiscard]] int ReadFen(Position& p, const char* text, int& side, bool chess960 = false,
    CastlingNotation* notation = nullptr);

// The castling field of p in notation (X-FEN for Letters: K or Q when the castling rook is the
// outermost rook of its wing, else its file), "-" when no right is available.
[[nodiscard]] std::string CastlingField(const Position& p, CastlingNotation notation);
