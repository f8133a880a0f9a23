#pragma once
// The game: the game position, the game record (every half-move with what is needed to take it
// back), the legal moves of the side to move, the working Position from which move generation
// and the search start, and the per-game state the loop, search and book share. The program's
// main owns the one it plays and hands it to the front ends' sessions, which hand it to the core
// with each search. The main thread changes the game only while no search thread runs (the
// commands that stop a ponder search first are the exception).

#include <cstddef>
#include <cstdint>

#include "board/fen.h"
#include "board/moveeffect.h"
#include "board/movelist.h"
#include "board/position.h"
#include "board/types.h"
#include "book/book.h"
#include "search/request.h"

// One half-move of the game record.
struct HistoryEntry {
    uint16_t move; // low half of the move: from, to, kind
    int16_t capturedSlot; // EMPTY when nothing was captured; the victim pawn for en passant
    uint16_t castling; // castling statuses before the move, PackCastling form
    int8_t rookHome; // for castling, the square the rook started on; else NO_SQUARE
};

// PlayMove result codes
constexpr int PLAY_NOT_FOUND = -1;
constexpr int PLAY_NEEDS_PROMOTION = 1;
constexpr int PLAY_INTO_CHECK = -2;
constexpr int PLAY_OK = 0;
constexpr int PLAY_MATE = 2;
constexpr int PLAY_STALEMATE = 3;
constexpr int PLAY_REPETITION = 4;
constexpr int PLAY_FIFTY_MOVES = 5;
constexpr int PLAY_INSUFFICIENT = 6;
// The record is full and could not grow: the move is refused and the game left unchanged.
constexpr int PLAY_NO_ROOM = -3;

// gameOver values
constexpr int GAME_RUNNING = 0;
constexpr int GAME_ILLEGAL_SETUP = 1;
constexpr int GAME_MATE = 2;
constexpr int GAME_STALEMATE = 3;

// The game record starts with room for HISTORY_START_ROOM half-moves and grows by
// HISTORY_GROWTH whenever a move finds it full; a new game or set-up shrinks it back.
constexpr int HISTORY_START_ROOM = 80;
constexpr int HISTORY_GROWTH = 40;

// The allocator behind the game record (realloc semantics; nullptr on failure, leaving the old
// block). Tests install one that fails; nullptr restores std::realloc.
using HistoryReallocator = void* (*)(void* block, size_t bytes);
void SetHistoryReallocator(HistoryReallocator reallocator);

class Game {
public:
    Game();
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Start position, White to move, empty record; moveList is filled by SetupStart.
    void NewGame();
    // Lists White's moves in the game position (after NewGame).
    void SetupStart();
    // Game fields to the working position and back: squares, board, kinds, castling, values.
    void SaveToPosition();
    void LoadFromPosition();
    // The same fields to and from any record.
    void SavePlacement(Position& p) const;
    void LoadPlacement(const Position& p);
    // Plays a move (only its low half counts) matched against moveList; returns a PLAY_ code.
    [[nodiscard]] int PlayMove(Move move);
    // 0 when the last move was taken back, 1 when there was none.
    [[nodiscard]] int TakeBack();
    // Takes entry's move back on the game fields (castling statuses excepted).
    void UnmakeMove(const HistoryEntry& entry);
    // Slot the move captures in the game position (EMPTY when none; the victim for en passant).
    [[nodiscard]] int CapturedSlot(Move move) const;
    // For a castling move, the square its rook stands on in the game position; else NO_SQUARE.
    [[nodiscard]] int CastlingRookHome(Move move) const;
    // The castling statuses plus one, two bits each: bits 0-1 White short, 2-3 White long,
    // 4-5 Black short, 6-7 Black long (85 when all are available).
    [[nodiscard]] int PackCastling() const;
    void UnpackCastling(int packed);

    // Empties the record (gamePly -1) and gives back any room it grew beyond the start size.
    void ResetHistory();
    // Takes the working position as the game's first one, from which the repetition records
    // are rebuilt after a take-back, and starts its game afresh for learning (done by
    // SetupStart and FinishSetup).
    void MarkGameStart();
    // Sets the halfmove clock of the game's first position, before any move is played; a clock
    // at or beyond the fifty-move limit is kept just below it, so the next reversible move
    // still claims the draw.
    void SetStartClock(int plies);
    int HistoryRoom() const { return historyRoom; }

    HistoryEntry* history = nullptr;
    int historyRoom = 0;
    int gamePly = -1;
    BookState book; // the opening book's state for this game
    int epSquare = 0;
    int32_t pieceSquare[32] = {};
    int32_t board[64] = {};
    int32_t pieceKind[32] = {};
    int32_t pieceValue[32] = {};
    int sideToMove = WHITE;
    int32_t castleShort[2] = {};
    int32_t castleLong[2] = {};
    MoveList moveList = {};
    Position position = {};
    int gameOver = GAME_RUNNING;
    int lowScoreCount = 0;
    int resetClearsHash = 0;
    Move lastGameMove = 0;
    Move ponderMove = 0;
    int ponderReply = 0;
    int ponderSeconds = 0;
    int ponderDepth = 0;
    int ponderScore = 0;
    // The game's first position (with its halfmove clock and hash key) and side to move, and
    // whether that position still counts as an earlier occurrence: it does until the first
    // irreversible move.
    Position startPosition = {};
    int startSide = WHITE;
    int startCounts = 1;
    // Moves at the front of the record that only set the first position up (the double step
    // that gives a FEN's en-passant square), not played in this game.
    int setupMoves = 0;
    // 1 once a result of this game has been learnt from.
    int resultLearnt = 0;
    // Chess960: set-ups read castling rights by rook file (the front end's variant; a new game
    // still starts from the standard position). The book and learning stay out of such a game.
    bool chess960 = false;
    // The form the last set-up's castling field was written in, for writing it back.
    CastlingNotation castlingNotation = CastlingNotation::Letters;
    // The worth of a draw to the engine, handed to every search: 0, or 100 once NAME has named
    // a program a draw is worth playing for against (a new game keeps it). Changed with the
    // interlocked operations: a search reads it as it starts.
    int32_t drawScore = 0;

private:
    [[nodiscard]] int PlayListedMove(Move move);
    [[nodiscard]] int TakeBackLastMove();
    // Makes room for the entry of the next move, growing the record when it is full; false
    // when it is full and cannot grow.
    [[nodiscard]] bool ReserveHistory();
    // Enters p, reached by a move, into the repetition records and returns RecordGamePosition's
    // result with the game's first position counted as an occurrence as well.
    [[nodiscard]] int RecordPosition(Position& p, int side, int irreversible, int ep);
    // The repetition records and the halfmove clock of the game as played so far, replayed
    // from its first position.
    void RebuildRepetitions();
};
