#pragma once
// The training records the generator writes and the trainer reads: one position in 32 bytes,
// with the search's score and the game's result, both from White's view.
//   occupied: the occupied squares (bit s for square s);
//   pieces: a nibble per occupied square in rising order, colour * 6 + network kind (0..5:
//     king, queen, rook, bishop, knight, pawn), the low nibble first;
//   score: the search's score in 1/400 pawn; result: 0 Black won, 1 draw, 2 White won;
//   side: the side to move; ply: the game's ply.

#include <cstdint>
#include <string>
#include <vector>

#include "board/pieces.h"

struct TrainingRecord {
    uint64_t occupied;
    uint8_t pieces[16];
    int16_t score;
    uint8_t result;
    uint8_t side;
    uint16_t ply;
    uint8_t reserved[2];
};
static_assert(sizeof(TrainingRecord) == 32);

constexpr int RESULT_BLACK_WINS = 0;
constexpr int RESULT_DRAW = 1;
constexpr int RESULT_WHITE_WINS = 2;

// A piece of a record.
struct RecordPiece {
    int colour;
    int kind; // 0..5 as the network counts them
    int square;
};

// The record of the position whose pieces are sets.
[[nodiscard]] TrainingRecord PackRecord(
    const PieceSets& sets, int side, int whiteScore, int result, int ply);
// The pieces of a record (at most 32); false when it is no record of a position (more than 32
// pieces, a nibble beyond the kinds, a result or side out of range, not one king a side).
[[nodiscard]] bool UnpackRecord(const TrainingRecord& r, RecordPiece* pieces, int& count);
// The piece sets of a record that unpacks.
[[nodiscard]] PieceSets RecordSets(const RecordPiece* pieces, int count);

// The position of a record as a FEN: no castling rights, no en-passant square, the halfmove
// clock 0 and the move number from the ply.
[[nodiscard]] std::string RecordFen(const TrainingRecord& r, const RecordPiece* pieces, int count);

// Reads every record of the files into records (appended); false with the fault in why (a file
// that cannot be read or whose size is no multiple of 32 bytes).
[[nodiscard]] bool ReadTrainingFiles(
    const std::vector<std::string>& names, std::vector<TrainingRecord>& records, std::string& why);
