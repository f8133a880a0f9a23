#pragma once
// Move text in and out: the coordinate parser (e2e4, e7e8=Q, e5d6ep, O-O, 0-0-0), the
// coordinate printer used on the protocol channel, and the short algebraic printer used in the
// game log, and the short algebraic reader of the book maker. Texts are NUL-terminated byte
// strings. The printers never write past the sizes below; the appending ones take the size of the
// caller's buffer and append nothing when the text would not fit. Only the SAN printer looks at a
// position and its move list.

#include <cstddef>
#include <string>

#include "board/position.h"
#include "board/types.h"

// Letters indexed by piece kind: KING, QUEEN, ROOK, BISHOP, KNIGHT, WHITE_PAWN, BLACK_PAWN.
constexpr const char* ENGLISH_LETTERS = "KQRBNPP";
constexpr const char* FRENCH_LETTERS = "RDTFCPP";

// Room for one coordinate move: five characters ("O-O-O", "e7e8Q") and the terminator.
constexpr size_t MOVE_TEXT_SIZE = 6;
// Room for one SAN move with its trailing blank ("exd8=Q ", "Nb1xd2 ") and the terminator.
constexpr size_t SAN_TEXT_SIZE = 8;
// A principal variation is printed up to this many moves, each (at most five characters)
// followed by a blank, then the terminator.
constexpr int PV_TEXT_MOVES = 39;
constexpr size_t PV_TEXT_SIZE = PV_TEXT_MOVES * MOVE_TEXT_SIZE + 1;

// The current letter set; starts French, start-up switches it to English.
extern const char* pieceLetters;

void SelectEnglishLetters();

// Turns a..z into A..Z in place; other bytes are unchanged.
void UpperCase(char* text);

// Reads a coordinate move, upper-casing text in place. Returns the move word (squares and a
// kind only; the position is not consulted) or 0 for a malformed word. side matters only for
// castling (WHITE, otherwise Black). Reads no byte past the terminator.
[[nodiscard]] Move ParseMove(char* text, int side);

// Writes the coordinate text of move into out (MOVE_TEXT_SIZE bytes), replacing its contents.
void MoveToText(Move move, char* out);

// The coordinate text of move as UCI writes it: the squares and a lower-case promotion letter;
// castling as the king's move (e1g1), or in Chess960 as the king taking its own rook (e1h1).
// The rook is read from position, one in which that right still stands (the position the move
// is played in, or an earlier one of the same game: the rook has not moved meanwhile).
[[nodiscard]] std::string UciMoveText(Move move, const Position& position, bool chess960);

// The move of list (the zero-terminated move list of position) that the Chess960 UCI word
// parsed as move names: the king taking its own rook is that castling; a king's move that only
// castling makes (a plain word for a listed castling) is 0; any other word is move itself.
[[nodiscard]] Move Chess960UciMove(Move move, const Move* list, const Position& position);

// Writes the moves of pv, up to its first 0 word and at most PV_TEXT_MOVES of them, into out
// (PV_TEXT_SIZE bytes), each followed by one blank. An empty variation gives the empty text.
void PvToText(char* out, const Move* pv);

// Appends the SAN text of move and a blank to the NUL-terminated text in out (size bytes in
// all), or appends nothing when move does not match list, the position's from-square is empty,
// or the text would not fit. position is the position before the move and list its
// zero-terminated move list. Returns whether text was appended.
bool MoveToSan(char* out, size_t size, Move move, const Move* list, const Position& position);

// Appends the SAN text of one move and a blank: kind is the moving piece's kind, isCapture
// whether the to-square is occupied, disambiguation the from-file and/or from-rank characters
// that tell it from a rival piece ("" when none). Returns false, appending nothing, when the
// text would not fit into size bytes.
bool AppendSan(
    char* out, size_t size, Move move, int kind, bool isCapture, const char* disambiguation);

// Appends one character and a new terminator; returns false, changing nothing, when full.
bool AppendChar(char* text, size_t size, char c);

// The kind of a piece letter of SAN (K, Q, R, B, N); -1 for any other character.
[[nodiscard]] int PieceOfLetter(char c);

// The legal move of list (the zero-terminated move list of position) that the SAN text names:
// piece letter, from-file or rank where given, to-square, promotion ("e8=Q", "e8Q", "exd8q"),
// castling as O-O or 0-0, with check and annotation marks ignored. 0 when the text is malformed
// or no move matches, and also when more than one does (ambiguous is then set).
[[nodiscard]] Move ReadSan(
    const std::string& san, const Move* list, const Position& position, bool& ambiguous);
// Is the SAN text a castling (O-O, 0-0-0, with or without marks)?
[[nodiscard]] bool IsSanCastling(const std::string& san);
