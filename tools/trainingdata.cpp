/*
 * Converts chess positions to and from fixed-size training records and loads files of them.
 * Packing and unpacking both take the occupied squares in PopSquare order, so the nth nibble
 * belongs to the nth square and no square is stored beside its piece. Unpacking yields a piece
 * list, from which the piece sets or a FEN are rebuilt. Loading copies raw bytes and checks only
 * sizes, so a record's contents are first checked when it is unpacked.
 */
#include "tools/trainingdata.h"

#include <cstdio>
#include <cstring>

#include "board/bitboard.h"
#include "board/types.h"
#include "eval/nnue/architecture.h"

namespace {

// A nibble can hold 0 to 15, but only codes below this bound name a piece.
constexpr int PIECE_CODES = 2 * nnue::NETWORK_KINDS;

} // namespace

TrainingRecord PackRecord(const PieceSets& sets, int side, int whiteScore, int result, int ply)
{
    TrainingRecord r {};
    r.occupied = sets.Occupied();
    int n = 0;
    // The nibble array holds 32 pieces, so the loop stops there. The occupied set keeps its
    // further bits, which makes UnpackRecord refuse such a record.
    for (Bitboard b = r.occupied; b != 0 && n < 32; ++n) {
        const int square = PopSquare(b);
        const Bitboard bit = SquareBit(square);
        const int colour = (sets.side[BLACK] & bit) != 0 ? BLACK : WHITE;
        // Pawn is the default because the loop tests only king to knight; pawns have a separate
        // set for each colour.
        int kind = nnue::NETWORK_PAWN;
        for (int k = KING; k <= KNIGHT; ++k)
            if ((sets.kind[k] & bit) != 0)
                kind = k;
        const int code = colour * nnue::NETWORK_KINDS + kind;
        // With 6 kinds a colour, a white pawn (5) followed by a black knight (6 + 4 = 10) gives
        // the byte 5 | 10 << 4 = 165. The OR relies on the record starting zeroed.
        r.pieces[n / 2] |= static_cast<uint8_t>(n % 2 == 0 ? code : code << 4);
    }
    // Clamped before the cast, as a larger value would not fit in 16 bits.
    r.score = static_cast<int16_t>(whiteScore < -32000 ? -32000
            : whiteScore > 32000                       ? 32000
                                                       : whiteScore);
    r.result = static_cast<uint8_t>(result);
    r.side = static_cast<uint8_t>(side);
    r.ply = static_cast<uint16_t>(ply < 0 ? 0 : ply > 65535 ? 65535 : ply);
    return r;
}

bool UnpackRecord(const TrainingRecord& r, RecordPiece* pieces, int& count)
{
    count = 0;
    // The piece count must be checked before the loop, which would otherwise read past the
    // nibbles. On a false return, count and pieces may be partly filled.
    if (std::popcount(r.occupied) > 32 || r.result > RESULT_WHITE_WINS || r.side > BLACK)
        return false;
    int kings[2] = { 0, 0 };
    for (Bitboard b = r.occupied; b != 0; ++count) {
        const int square = PopSquare(b);
        const int code = r.pieces[count / 2] >> (count % 2 == 0 ? 0 : 4) & 15;
        if (code >= PIECE_CODES)
            return false;
        pieces[count] = { code / nnue::NETWORK_KINDS, code % nnue::NETWORK_KINDS, square };
        if (pieces[count].kind == KING)
            kings[pieces[count].colour] += 1;
    }
    return kings[WHITE] == 1 && kings[BLACK] == 1;
}

PieceSets RecordSets(const RecordPiece* pieces, int count)
{
    PieceSets s {};
    for (int i = 0; i < count; ++i) {
        const RecordPiece& p = pieces[i];
        const Bitboard bit = SquareBit(p.square);
        s.side[p.colour] |= bit;
        // Pawns go to a set of their own colour, while the other kinds share one set between both
        // colours.
        s.kind[p.kind == nnue::NETWORK_PAWN ? WHITE_PAWN + p.colour : p.kind] |= bit;
    }
    return s;
}

std::string RecordFen(const TrainingRecord& r, const RecordPiece* pieces, int count)
{
    constexpr const char* LETTERS = "kqrbnp";
    char board[64] = {};
    for (int i = 0; i < count; ++i) {
        const char letter = LETTERS[pieces[i].kind];
        board[pieces[i].square]
            = static_cast<char>(pieces[i].colour == WHITE ? letter - 'a' + 'A' : letter);
    }
    std::string fen;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const char c = board[MakeSquare(file, rank)];
            if (c == 0) {
                ++empty;
                continue;
            }
            if (empty > 0)
                fen += static_cast<char>('0' + empty);
            empty = 0;
            fen += c;
        }
        if (empty > 0)
            fen += static_cast<char>('0' + empty);
        if (rank > 0)
            fen += '/';
    }
    fen += r.side == WHITE ? " w - - 0 " : " b - - 0 ";
    // Two plies make a move: plies 0 and 1 give move 1, ply 5 gives move 3.
    return fen + std::to_string(r.ply / 2 + 1);
}

bool ReadTrainingFiles(
    const std::vector<std::string>& names, std::vector<TrainingRecord>& records, std::string& why)
{
    for (const std::string& name : names) {
        std::FILE* file = std::fopen(name.c_str(), "rb");
        if (file == nullptr) {
            why = name + ": cannot be read";
            return false;
        }
        std::fseek(file, 0, SEEK_END);
        const long size = std::ftell(file);
        std::fseek(file, 0, SEEK_SET);
        // A failed ftell gives -1 and is refused here; an empty file passes and adds nothing.
        if (size < 0 || size % static_cast<long>(sizeof(TrainingRecord)) != 0) {
            std::fclose(file);
            why = name + ": " + std::to_string(size) + " bytes, not a whole number of records";
            return false;
        }
        const size_t first = records.size();
        const size_t n = static_cast<size_t>(size) / sizeof(TrainingRecord);
        records.resize(first + n);
        const size_t got = std::fread(records.data() + first, sizeof(TrainingRecord), n, file);
        std::fclose(file);
        if (got != n) {
            // Drops this file's partly read records; those of earlier files stay.
            records.resize(first);
            why = name + ": read short";
            return false;
        }
    }
    return true;
}
