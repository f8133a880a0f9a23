// The game record: playing a listed move, taking the last one back, the repetition records
// replayed across a take-back, and the room the record grows into.
#include <cassert>
#include <cstddef>
#include <cstdlib>

#include "board/attacks.h"
#include "board/castling.h"
#include "board/movegen.h"
#include "board/repetition.h"
#include "board/sidetraits.h"
#include "board/tables.h"
#include "engine/game.h"
#include "engine/gamefault.h"
#include "engine/gamepositions.h"
#include "search/classic/tt.h"
#include "search/recordcheck.h"

namespace {

// A new game, a set-up, or a take-back into the first BOOK_RESET_LAST_PLY + 1 half-moves lets
// the book be asked again its full count of times.
constexpr int BOOK_RESET_LAST_PLY = 19;

void* DefaultReallocate(void* block, size_t bytes)
{
    return std::realloc(block, bytes);
}

HistoryReallocator historyReallocate = DefaultReallocate;

} // namespace

void SetHistoryReallocator(HistoryReallocator reallocator)
{
    historyReallocate = reallocator ? reallocator : DefaultReallocate;
}

void Game::ResetHistory()
{
    gamePly = -1;
    if (historyRoom == HISTORY_START_ROOM)
        return;
    // A failed shrink keeps the larger block, which is still valid; a missing block is retried.
    void* block = historyReallocate(history, HISTORY_START_ROOM * sizeof(HistoryEntry));
    if (block) {
        history = static_cast<HistoryEntry*>(block);
        historyRoom = HISTORY_START_ROOM;
    }
}

bool Game::ReserveHistory()
{
    if (gamePly + 1 < historyRoom)
        return true;
    const int room = history ? historyRoom + HISTORY_GROWTH : HISTORY_START_ROOM;
    void* block = historyReallocate(history, static_cast<size_t>(room) * sizeof(HistoryEntry));
    if (!block)
        return false;
    history = static_cast<HistoryEntry*>(block);
    historyRoom = room;
    return true;
}

// Step 1: find the listed move by its squares (castling by its wing), and for a promotion by its
// piece as well.
// Step 2: make sure the record can take it, so that nothing changes when it cannot.
// Step 3: play it with the opponent's generator, which lists the replies.
// Step 4: record it and take the game fields from the position after it.
// Step 5: mate, stalemate, bare material, then repetition and the fifty-move rule.
int Game::PlayMove(Move move)
{
    const int code = PlayListedMove(move);
    assert(FirstGameFault(*this) == nullptr && "the game is inconsistent after a move");
    return code;
}

int Game::PlayListedMove(Move move)
{
    move &= MOVE_LOW_MASK;
    // Castling is found by its wing and the king's goal (O-O names the king's standard start,
    // and in Chess960 the king's squares may also be those of a plain king move); any other
    // move by its squares.
    int index = IsCastling(move) ? FindListed(moveList, move, MOVE_KIND_MASK | MOVE_TO_MASK)
                                 : FindListed(moveList, move, MOVE_SQUARES_MASK);
    if (index < 0)
        return PLAY_NOT_FOUND;
    if (IsPromotion(moveList[index])) {
        if (!IsPromotion(move))
            return PLAY_NEEDS_PROMOTION;
        index = FindListed(moveList, move, MOVE_LOW_MASK);
        if (index < 0)
            return PLAY_NOT_FOUND;
    }

    if (!ReserveHistory())
        return PLAY_NO_ROOM;

    moveList[index] &= MOVE_LOW_MASK;
    const Move e = moveList[index];
    SaveToPosition();
    const int irreversible = IsIrreversible(e, position);
    const int ep = EnPassantTarget(e, position);

    const uint32_t status = sideToMove == WHITE ? GenerateBlack(moveList, e, position)
                                                : GenerateWhite(moveList, e, position);
    if (status & MOVE_ILLEGAL)
        return PLAY_INTO_CHECK;

    gamePly += 1;
    history[gamePly] = { static_cast<uint16_t>(e), static_cast<int16_t>(CapturedSlot(e)),
        static_cast<uint16_t>(PackCastling()), static_cast<int8_t>(CastlingRookHome(e)) };
    lastGameMove = e;
    epSquare = ep;
    LoadFromPosition();
    sideToMove ^= 1;

    if (status == STATUS_MATE) {
        gameOver = GAME_MATE;
        return PLAY_MATE;
    }
    if (status == STATUS_STALEMATE) {
        gameOver = GAME_STALEMATE;
        return PLAY_STALEMATE;
    }
    if (status == STATUS_INSUFFICIENT)
        return PLAY_INSUFFICIENT;

    const int seen = RecordPosition(position, sideToMove, irreversible, ep);
    if (seen == RECORD_THIRD_OCCURRENCE)
        return PLAY_REPETITION;
    if (seen == RECORD_FIFTY_MOVES)
        return PLAY_FIFTY_MOVES;
    return PLAY_OK;
}

int Game::RecordPosition(Position& p, int side, int irreversible, int ep)
{
    const int seen = RecordGamePosition(gameRepetitionTable, side, irreversible, p);
    // With an en-passant capture open this position differs from every later one that has the
    // same pieces: none of them may count it as an earlier occurrence. (The double step cleared
    // the table, so this position is all it holds.)
    if (ep != 0)
        ClearRepetitionTable(gameRepetitionTable);
    if (irreversible)
        startCounts = 0;
    const bool isStart = startCounts && side == startSide
        && p.hashKey[0] == startPosition.hashKey[0] && p.hashKey[1] == startPosition.hashKey[1];
    return seen != RECORD_FIFTY_MOVES && isStart ? seen + 1 : seen;
}

// The moves are played again on the first position as PlayMove played them, and each position
// a move reached is recorded, so that repetitions and the fifty-move count across a take-back
// are seen as if the game had never gone further.
void Game::RebuildRepetitions()
{
    ClearRepetitionTable(gameRepetitionTable);
    startCounts = 1;
    Position p = startPosition;
    int side = startSide;
    MoveList replies;
    for (int ply = 0; ply <= gamePly; ++ply) {
        const Move move = history[ply].move;
        const int irreversible = IsIrreversible(move, p);
        const int ep = EnPassantTarget(move, p);
        const uint32_t status = GenerateFor(side ^ 1, replies, move, p);
        side ^= 1;
        if ((status & MOVE_ILLEGAL) != 0)
            break; // cannot happen: the record holds the moves that were played
        if (status != STATUS_MATE && status != STATUS_STALEMATE && status != STATUS_INSUFFICIENT)
            (void)RecordPosition(p, side, irreversible, ep);
    }
    position.halfmoveClock = p.halfmoveClock;
}

int Game::TakeBack()
{
    const int code = TakeBackLastMove();
    assert(FirstGameFault(*this) == nullptr && "the game is inconsistent after a take-back");
    return code;
}

int Game::TakeBackLastMove()
{
    if (gamePly < 0)
        return 1;
    const HistoryEntry entry = history[gamePly];
    UnmakeMove(entry);
    gamePly -= 1;
    UnpackCastling(entry.castling);

    gameOver = GAME_RUNNING;
    if (gamePly <= BOOK_RESET_LAST_PLY)
        book.bookMissesLeft = BOOK_MISSES_AFTER_RESET;

    SaveToPosition();
    if (gamePly >= 0) {
        // The replies are listed by playing the move before again, so that an en-passant
        // capture it allows stays playable and epSquare describes the position again.
        const HistoryEntry previous = history[gamePly];
        const int side = sideToMove;
        UnmakeMove(previous);
        UnpackCastling(previous.castling);
        SaveToPosition();
        epSquare = EnPassantTarget(previous.move, position);
        sideToMove = side;
        GenerateFor(side, moveList, previous.move, position);
        LoadFromPosition();
    } else {
        epSquare = 0;
        GenerateFor(sideToMove, moveList, 0, position);
    }
    RebuildRepetitions();
    lastGameMove = 0;
    ponderMove = 0;
    ttGeneration = 0;
    return 0;
}

void Game::UnmakeMove(const HistoryEntry& entry)
{
    const Move m = entry.move;
    const int from = MoveFrom(m);
    const int to = MoveTo(m);
    if (IsCastling(m)) {
        sideToMove ^= 1;
        const CastlingRook rook = CastlingRookFor(sideToMove, MoveKind(m) == MOVE_CASTLE_SHORT);
        const int king = sideToMove == WHITE ? SLOT_KING : BLACK_BASE + SLOT_KING;
        ShiftKingAndRook(
            board, pieceSquare, king, to, from, rook.slot, rook.castled, entry.rookHome);
        return;
    }
    const int s = board[to];
    assert(s != EMPTY);
    board[to] = EMPTY;
    board[from] = s;
    pieceSquare[s] = from;
    if (entry.capturedSlot != EMPTY) {
        pieceSquare[entry.capturedSlot] = to;
        board[to] = entry.capturedSlot;
    }
    sideToMove ^= 1;

    const bool white = sideToMove == WHITE;
    switch (MoveKind(m)) {
    case MOVE_NORMAL:
        break;
    case MOVE_EN_PASSANT: {
        const int victim = entry.capturedSlot;
        const int victimSquare = white ? to - 8 : to + 8;
        board[to] = EMPTY;
        pieceSquare[victim] = victimSquare;
        board[victimSquare] = victim;
        break;
    }
    default: // a promotion: the slot holds a pawn again; its value is set again before a search
        pieceKind[s] = white ? WHITE_PAWN : BLACK_PAWN;
        break;
    }
}

int Game::CapturedSlot(Move move) const
{
    const int to = MoveTo(move);
    if (IsCastling(move))
        return EMPTY; // the king may land on its own rook
    if (MoveKind(move) == MOVE_EN_PASSANT)
        return board[sideToMove == WHITE ? to - 8 : to + 8];
    return board[to];
}

int Game::CastlingRookHome(Move move) const
{
    if (!IsCastling(move))
        return NO_SQUARE;
    return pieceSquare[CastlingRookFor(sideToMove, MoveKind(move) == MOVE_CASTLE_SHORT).slot];
}

int Game::PackCastling() const
{
    return (castleShort[WHITE] + 1) | ((castleLong[WHITE] + 1) << 2)
        | ((castleShort[BLACK] + 1) << 4) | ((castleLong[BLACK] + 1) << 6);
}

void Game::UnpackCastling(int packed)
{
    castleShort[WHITE] = (packed & 3) - 1;
    castleLong[WHITE] = ((packed >> 2) & 3) - 1;
    castleShort[BLACK] = ((packed >> 4) & 3) - 1;
    castleLong[BLACK] = ((packed >> 6) & 3) - 1;
}
