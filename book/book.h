#pragma once
// The opening book: a file of 100-byte records in no order, one per position, each a text key
// (the position in a FEN-like form, zero-terminated within 70 bytes) and up to five entries of
// three little-endian 16-bit words (games, points in half-points, move). Entries end at the
// first one whose move is 0. The file is scanned from the start on every probe and nothing of
// it is cached; learning rewrites one record in place and never adds one.

#include <cstdint>
#include <cstdio>
#include <string>

#include "board/position.h"
#include "board/types.h"

// The book's file name, opened in the current folder. Tests point it elsewhere.
constexpr const char* BOOK_FILE_NAME = "Tolvane.bo2";
extern const char* bookFileName;

// Whether the first size bytes of a record (all BOOK_RECORD_SIZE, or fewer at a file's end)
// begin with a key: printable characters ended by a zero within its first BOOK_KEY_SIZE bytes.
// No text file passes, since it holds no zero.
[[nodiscard]] bool RecordHasKey(const unsigned char* bytes, size_t size);
// Why the file of that name is no book ("not a regular file", "empty", "its size, 7 bytes, is
// no whole number of 100-byte records", "its first record holds no position"), judged by its size
// and its first record's key; empty for a file that looks like a book.
[[nodiscard]] std::string BookFault(const std::string& name);

// Record layout
constexpr int BOOK_RECORD_SIZE = 100;
constexpr int BOOK_KEY_SIZE = 70; // a key fits when it is shorter than this
constexpr int BOOK_ENTRIES = 5;
constexpr int BOOK_ENTRY_SIZE = 6;
// Pick weights: an entry never weighs more than this, so the pick table stays within bounds.
constexpr int BOOK_MAX_WEIGHT = 10;
constexpr int BOOK_PICK_TABLE_SIZE = BOOK_ENTRIES * BOOK_MAX_WEIGHT;
// Counts stop here: games at 65535, points once they reach 65534.
constexpr int BOOK_GAMES_LIMIT = 65535;
constexpr int BOOK_POINTS_LIMIT = 65534;

// What the book keeps between probes of one game: the probes without a book move still
// allowed (at 0 the book is no longer opened; a new game, a set-up and a take-back into the
// opening give back the full count) and the ply of the last book move found (-1 for none).
constexpr int BOOK_MISSES_AFTER_RESET = 10;
struct BookState {
    int bookMissesLeft = BOOK_MISSES_AFTER_RESET;
    int lastBookPly = -1;
};

// A position to ask the book about: its placement (board, kinds, castling), side to move and
// en-passant square, the ply of the game's last move (-1 before the first), and the book state
// of its game.
struct BookQuery {
    Position position;
    int side;
    int epSquare;
    int gamePly;
    BookState* state;
};

struct BookEntry {
    uint16_t games;
    uint16_t points; // half-points of the side that played the move: 2 won, 1 drawn, 0 lost
    uint16_t move; // from, to and kind; 0 for an empty entry
};

// The bytes of one record as they stand in the file.
struct BookRecord {
    unsigned char bytes[BOOK_RECORD_SIZE];
};

BookEntry GetBookEntry(const BookRecord& record, int index);
void SetBookEntry(BookRecord& record, int index, const BookEntry& entry);
// The record's key, read no further than its 70 bytes (a key without a terminator there is
// all 70 bytes and so matches no key that fits).
std::string RecordKey(const BookRecord& record);
// A record of key (cut to 69 characters) without entries.
BookRecord MakeBookRecord(const std::string& key);

// The key of a position: the board from rank 8 to rank 1, each rank followed by "/", then the
// side to move, the available castlings (KQkq or -) and the en-passant square (or -).
std::string BookKey(const Position& position, int side, int epSquare);
// The key of the asked position.
std::string BookKey(const BookQuery& query);

// Scans file from the start for the first whole record with key. Found: record holds it and
// the file stands at its first byte, ready for it to be rewritten. Not found: record holds
// zeros with key at its start. A key of 70 characters or more prints "too long" and is not
// found; a short last record and anything after a read error are never matched.
[[nodiscard]] bool FindBookRecord(std::FILE* file, const std::string& key, BookRecord& record);

// The pick weights of the record's entries up to the first empty one (weights[i] for entry i,
// each 1..10); returns how many there are (0..5).
int BookWeights(const BookRecord& record, int* weights);
// The entry that the random number r picks: the one at table[r mod T] of a table holding each
// entry's index as often as its weight. -1 when the record has no moves.
[[nodiscard]] int PickBookEntry(const BookRecord& record, int r);

// The book's move for the asked position (its 16-bit word), or 0 when there is none. A found
// record with moves sets the state's lastBookPly to the ply the move would be played at.
[[nodiscard]] Move ChooseBookMove(const BookQuery& query);

// Asked by the root search with its zero-terminated root moves: true when the book's move is
// among them, moved to the front (matched by its from- and to-square only). A probe that finds
// no move costs one of the state's misses.
[[nodiscard]] bool ProbeBook(Move* rootMoves, const BookQuery& query);
