#include "book/book.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/file.h"
#include "platform/output.h"

const char* bookFileName = BOOK_FILE_NAME;

namespace {

// Weight factor: 0.1 rounded to single precision (a little above 0.1), so that a percentage
// that is an exact multiple of ten gives its exact tenth.
constexpr double WEIGHT_FACTOR = static_cast<double>(0.1f);
constexpr double PERCENT_WITHOUT_GAMES = 50.0;
// Bytes the probe's stream reads at a time, and records the scan takes from it at a time.
constexpr size_t BOOK_READ_BUFFER = 64 * 1024;
constexpr size_t BOOK_SCAN_RECORDS = 64;
// The pick's random numbers lie in 0..32767.
constexpr int RANDOM_MASK = 0x7FFF;

// Letters of the key, by kind; fixed, whatever letter set the notation uses.
constexpr const char* KEY_LETTERS = "KQRBNPP";

uint16_t ReadWord(const unsigned char* bytes)
{
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

void WriteWord(unsigned char* bytes, uint16_t value)
{
    bytes[0] = static_cast<unsigned char>(value & 0xFF);
    bytes[1] = static_cast<unsigned char>(value >> 8);
}

unsigned char* EntryBytes(BookRecord& record, int index)
{
    return record.bytes + BOOK_KEY_SIZE + index * BOOK_ENTRY_SIZE;
}

const unsigned char* EntryBytes(const BookRecord& record, int index)
{
    return record.bytes + BOOK_KEY_SIZE + index * BOOK_ENTRY_SIZE;
}

std::string KeyOf(const int32_t* board, const int32_t* kinds, int side, const int32_t* castleShort,
    const int32_t* castleLong, int epSquare)
{
    std::string key;
    for (int rank = 7; rank >= 0; --rank) {
        int run = 0;
        for (int file = 0; file < 8; ++file) {
            const int slot = board[MakeSquare(file, rank)];
            if (slot == EMPTY) {
                ++run;
                continue;
            }
            if (run > 0)
                key += static_cast<char>('0' + run);
            run = 0;
            const char letter = KEY_LETTERS[kinds[slot]];
            key += IsBlackSlot(slot) ? static_cast<char>(letter - 'A' + 'a') : letter;
        }
        if (run > 0)
            key += static_cast<char>('0' + run);
        key += '/';
    }
    key += side == WHITE ? " w " : " b ";
    const size_t before = key.size();
    if (castleShort[WHITE] == CASTLE_AVAILABLE)
        key += 'K';
    if (castleLong[WHITE] == CASTLE_AVAILABLE)
        key += 'Q';
    if (castleShort[BLACK] == CASTLE_AVAILABLE)
        key += 'k';
    if (castleLong[BLACK] == CASTLE_AVAILABLE)
        key += 'q';
    if (key.size() == before)
        key += '-';
    key += ' ';
    if (epSquare == 0) {
        key += '-';
    } else {
        key += static_cast<char>('a' + FileOf(epSquare));
        key += static_cast<char>('1' + RankOf(epSquare));
    }
    return key;
}

} // namespace

BookEntry GetBookEntry(const BookRecord& record, int index)
{
    const unsigned char* bytes = EntryBytes(record, index);
    return { ReadWord(bytes), ReadWord(bytes + 2), ReadWord(bytes + 4) };
}

void SetBookEntry(BookRecord& record, int index, const BookEntry& entry)
{
    unsigned char* bytes = EntryBytes(record, index);
    WriteWord(bytes, entry.games);
    WriteWord(bytes + 2, entry.points);
    WriteWord(bytes + 4, entry.move);
}

std::string RecordKey(const BookRecord& record)
{
    const char* text = reinterpret_cast<const char*>(record.bytes);
    return std::string(text, strnlen(text, BOOK_KEY_SIZE));
}

BookRecord MakeBookRecord(const std::string& key)
{
    BookRecord record = {};
    std::memcpy(record.bytes, key.data(), std::min<size_t>(key.size(), BOOK_KEY_SIZE - 1));
    return record;
}

std::string BookKey(const Position& position, int side, int epSquare)
{
    return KeyOf(position.board, position.pieceKind, side, position.castleShort,
        position.castleLong, epSquare);
}

std::string BookKey(const BookQuery& query)
{
    return BookKey(query.position, query.side, query.epSquare);
}

bool RecordHasKey(const unsigned char* bytes, size_t size)
{
    const void* zero = std::memchr(bytes, 0, std::min<size_t>(size, BOOK_KEY_SIZE));
    if (zero == nullptr || zero == bytes)
        return false;
    return std::all_of(bytes, static_cast<const unsigned char*>(zero),
        [](unsigned char c) { return c >= ' ' && c <= '~'; });
}

std::string BookFault(const std::string& name)
{
    std::FILE* file = OpenRegularFileForReading(name.c_str());
    if (file == nullptr)
        return IsReadable(name) ? "not a regular file" : std::strerror(errno);
    BookRecord first {};
    const size_t got = std::fread(first.bytes, 1, BOOK_RECORD_SIZE, file);
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fclose(file);
    if (size <= 0)
        return "empty";
    if (size % BOOK_RECORD_SIZE != 0 || got != BOOK_RECORD_SIZE)
        return "its size, " + std::to_string(size) + " bytes, is no whole number of "
            + std::to_string(BOOK_RECORD_SIZE) + "-byte records";
    if (!RecordHasKey(first.bytes, got))
        return "its first record holds no position";
    return "";
}

bool FindBookRecord(std::FILE* file, const std::string& key, BookRecord& record)
{
    std::fseek(file, 0, SEEK_SET);
    // A key of 70 characters or more cannot be stored, so nothing may match it: not even a
    // damaged record whose 70 key bytes hold no terminator.
    const bool fits = key.size() < static_cast<size_t>(BOOK_KEY_SIZE);
    if (!fits)
        SendOutput("too long\n");
    // Whole records are read a block at a time; a short last record is never counted, and a
    // read error ends the scan as the end of the file does.
    unsigned char block[BOOK_SCAN_RECORDS * BOOK_RECORD_SIZE];
    long index = 0;
    while (fits) {
        const size_t got = std::fread(block, BOOK_RECORD_SIZE, BOOK_SCAN_RECORDS, file);
        for (size_t r = 0; r < got; ++r) {
            const unsigned char* bytes = block + r * BOOK_RECORD_SIZE;
            // The record's key equals key when it holds key's characters and then its
            // terminator, which for a key that fits lies within the 70 bytes.
            if (std::memcmp(bytes, key.data(), key.size()) == 0 && bytes[key.size()] == 0) {
                std::memcpy(record.bytes, bytes, BOOK_RECORD_SIZE);
                std::fseek(file, (index + static_cast<long>(r)) * BOOK_RECORD_SIZE, SEEK_SET);
                return true;
            }
        }
        index += static_cast<long>(got);
        if (got < BOOK_SCAN_RECORDS)
            break;
    }
    record = MakeBookRecord(key);
    return false;
}

int BookWeights(const BookRecord& record, int* weights)
{
    int n = 0;
    for (; n < BOOK_ENTRIES; ++n) {
        const BookEntry entry = GetBookEntry(record, n);
        if (entry.move == 0)
            break;
        const double pct
            = entry.games == 0 ? PERCENT_WITHOUT_GAMES : entry.points * 0.5 / entry.games * 100.0;
        const int weight = static_cast<int>(std::trunc(pct * WEIGHT_FACTOR));
        // An over-full record (points above twice the games) is held to the weight of 100 %.
        weights[n] = std::clamp(weight, 1, BOOK_MAX_WEIGHT);
    }
    return n;
}

int PickBookEntry(const BookRecord& record, int r)
{
    int weights[BOOK_ENTRIES];
    const int n = BookWeights(record, weights);
    if (n == 0)
        return -1;
    int table[BOOK_PICK_TABLE_SIZE];
    int total = 0;
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < weights[i]; ++k)
            table[total++] = i;
    return table[r % total];
}

Move ChooseBookMove(const BookQuery& query)
{
    std::FILE* file = std::fopen(bookFileName, "rb");
    if (file == nullptr)
        return 0;
    // The scan reads the whole file on a miss: in large blocks, fewer reads of the system.
    std::setvbuf(file, nullptr, _IOFBF, BOOK_READ_BUFFER);
    Move move = 0;
    BookRecord record;
    if (FindBookRecord(file, BookKey(query), record)) {
        int weights[BOOK_ENTRIES];
        if (BookWeights(record, weights) > 0) {
            query.state->lastBookPly = query.gamePly + 1;
            const int pick = PickBookEntry(record, std::rand() & RANDOM_MASK);
            move = GetBookEntry(record, pick).move;
        }
    }
    std::fclose(file);
    return move;
}

bool ProbeBook(Move* rootMoves, const BookQuery& query)
{
    if (query.state->bookMissesLeft == 0)
        return false;
    const Move move = ChooseBookMove(query);
    if (move == 0) {
        query.state->bookMissesLeft -= 1;
        return false;
    }
    // A root move marked illegal is passed over: a damaged book must not make the engine play
    // one.
    for (int i = 0; i < MAX_MOVES && rootMoves[i] != 0; ++i) {
        if ((rootMoves[i] & MOVE_ILLEGAL) == 0
            && ((rootMoves[i] ^ move) & MOVE_SQUARES_MASK) == 0) {
            std::swap(rootMoves[0], rootMoves[i]);
            return true;
        }
    }
    return false;
}
