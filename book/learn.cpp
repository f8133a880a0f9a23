#include "book/learn.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <sys/file.h>

#include "board/movegen.h"
#include "board/movelist.h"
#include "board/tables.h"
#include "book/book.h"

namespace {

// Holds an exclusive lock on an open book from the read of a record to its write, released at
// the close.
bool LockBook(std::FILE* file)
{
    int result;
    do {
        result = flock(fileno(file), LOCK_EX);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

} // namespace

Position BookStartPosition()
{
    Position position = {};
    for (int& slot : position.board)
        slot = EMPTY;
    for (int s = 0; s < SLOT_COUNT; ++s) {
        position.pieceSquare[s] = startSquare[s];
        position.board[startSquare[s]] = s;
        position.pieceKind[s] = startKind[s];
        position.pieceValue[s] = startValueByKind[startKind[s]];
    }
    for (int side = WHITE; side <= BLACK; ++side) {
        position.castleShort[side] = CASTLE_AVAILABLE;
        position.castleLong[side] = CASTLE_AVAILABLE;
    }
    return position;
}

void UpdateBookEntry(const std::string& key, Move move, int code)
{
    std::FILE* file = std::fopen(bookFileName, "rb+");
    if (file == nullptr)
        return;
    if (!LockBook(file)) {
        std::fclose(file);
        return;
    }
    BookRecord record;
    if (FindBookRecord(file, key, record)) {
        for (int i = 0; i < BOOK_ENTRIES; ++i) {
            BookEntry entry = GetBookEntry(record, i);
            if (entry.move != (move & MOVE_LOW_MASK))
                continue;
            if (entry.games < BOOK_GAMES_LIMIT)
                entry.games += 1;
            if (entry.points < BOOK_POINTS_LIMIT)
                entry.points = static_cast<uint16_t>(entry.points + code);
            SetBookEntry(record, i, entry);
            break;
        }
        std::fwrite(record.bytes, 1, BOOK_RECORD_SIZE, file);
        std::fflush(file);
    }
    std::fclose(file);
}

// Only a game that began at the start position passed through the positions of the book; a
// game set up anywhere else learns nothing.
void LearnFromResult(const Position& start, int startSide, const Move* played, int playedCount,
    int lastBookPly, int code, int engineSide)
{
    Position position = BookStartPosition();
    if (BookKey(start, startSide, 0) != BookKey(position, WHITE, 0))
        return;
    // The replay ends at the last move actually played: lastBookPly can lie beyond it when the
    // book's move was not played or moves were taken back.
    const int last = std::min(lastBookPly, playedCount - 1);
    MoveList list;
    GenerateWhite(list, 0, position);
    for (int i = 0; i <= last; ++i) {
        const Move move = played[i] & MOVE_LOW_MASK;
        // The generator plays only what it is given: a move that is not among the legal moves
        // of the replayed position (a game set up elsewhere) ends the replay.
        if (!IsListedLegal(list, move))
            break;
        const int side = i & 1;
        if (side == engineSide)
            UpdateBookEntry(BookKey(position, side, 0), move, code);
        const uint32_t result = GenerateFor(side ^ 1, list, move, position);
        if ((result & MOVE_ILLEGAL) != 0)
            break;
    }
}
