#pragma once
// The one game object: the game position, the game record (every half-move with what is needed
// to take it back), the legal moves of the side to move, the working Position from which move
// generation and the search start, and the per-game state the loop, search and book share.
// The main thread changes the game only while no search thread runs (the commands that stop a
// ponder search first are the exception).

#include <cstdint>

#include "board/position.h"
#include "board/types.h"

// One half-move of the game record.
struct HistoryEntry {
    uint16_t move;        // low half of the move: from, to, kind
    int16_t capturedSlot; // EMPTY when nothing was captured; the victim pawn for en passant
    uint16_t castling;    // castling statuses before the move, PackCastling form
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

// gameOver values
constexpr int GAME_RUNNING = 0;
constexpr int GAME_ILLEGAL_SETUP = 1;
constexpr int GAME_MATE = 2;
constexpr int GAME_STALEMATE = 3;

constexpr int HISTORY_START_ROOM = 80;
constexpr int HISTORY_GROWTH = 40;

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    void NewGame();
    void SetupStart();
    void SaveToPosition();
    void LoadFromPosition();
    [[nodiscard]] int PlayMove(Move move);
    [[nodiscard]] int TakeBack();
    void UnmakeMove(const HistoryEntry& entry);
    [[nodiscard]] int CapturedSlot(Move move) const;
    int PackCastling() const;
    void UnpackCastling(int packed);

    // Empties the record and gives back any room it grew beyond the start size.
    void ResetHistory();
    int HistoryRoom() const { return historyRoom; }

    HistoryEntry* history = nullptr;
    int historyRoom = 0;
    int gamePly = -1;
    int depthLimit = 999;
    int lastBookPly = -1;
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
    int timeTarget = 60;
    int timeLimit = 60;
    int lowScoreCount = 0;
    int resetClearsHash = 0;
    Move lastGameMove = 0;
    Move ponderMove = 0;
    int ponderReply = 0;
    int ponderSeconds = 0;
    int ponderDepth = 0;
    int ponderScore = 0;
    int lastScore = 0;

private:
    // Stores entry at gamePly, growing the record by HISTORY_GROWTH when full.
    [[nodiscard]] bool StoreHistory(int ply, const HistoryEntry& entry);
};

extern Engine engine;

// Copies of game state the search and evaluation read.
extern int rootSide;  // side the engine searches for; follows sideToMove
extern int drawScore; // worth of a draw to the engine (0, or 100 against certain opponents)

// Operations on a move and the position before it.
[[nodiscard]] int IsIrreversible(Move move, const Position& position);
[[nodiscard]] int EnPassantTarget(Move move, const Position& position);
