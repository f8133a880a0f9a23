/*
 * Sets a game up and carries its placement between the Game's fields and a Position. The
 * constructor builds the board tables and hash keys, then calls NewGame, which resets the fields
 * but leaves the placement in the working position alone. SetupStart must follow: it copies the
 * fields across, lists White's moves and takes the result as the game's first position.
 */
#include "engine/game.h"

#include <cassert>
#include <chrono>
#include <cstdlib>

#include "board/movegen.h"
#include "board/repetition.h"
#include "board/tables.h"
#include "engine/gamepositions.h"
#include "search/classic/tt.h"

namespace {

void SeedRandom()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    std::srand(static_cast<unsigned>(ms));
}

} // namespace

Game::Game()
{
    // An empty record: the first reservation asks for the start room.
    if (!ReserveHistory())
        historyRoom = 0;
    BuildBoardTables();
    InitHashKeys();
    // Set before NewGame, which reads it.
    resetClearsHash = 0;
    NewGame();
}

Game::~Game()
{
    FreeHashTables();
    std::free(history);
    history = nullptr;
    historyRoom = 0;
}

void Game::NewGame()
{
    for (int& slot : board)
        slot = EMPTY;
    // Both directions are written together: board[pieceSquare[s]] == s must hold for each slot.
    for (int s = 0; s < SLOT_COUNT; ++s) {
        pieceSquare[s] = startSquare[s];
        board[startSquare[s]] = s;
        pieceKind[s] = startKind[s];
    }
    sideToMove = WHITE;
    castlingNotation = CastlingNotation::Letters;
    for (int s = 0; s < SLOT_COUNT; ++s)
        pieceValue[s] = startValueByKind[startKind[s]];
    for (int side = WHITE; side <= BLACK; ++side) {
        castleShort[side] = CASTLE_AVAILABLE;
        castleLong[side] = CASTLE_AVAILABLE;
    }
    gameOver = GAME_RUNNING;

    position.pieceCount[WHITE] = position.pieceCount[BLACK] = 0;
    position.pawnCount[WHITE] = position.pawnCount[BLACK] = 0;
    position.phase = PHASE_OPENING;
    position.material = 0;
    position.halfmoveClock = 0;

    book.bookMissesLeft = BOOK_MISSES_AFTER_RESET;
    lastGameMove = 0;
    ponderMove = 0;
    ponderSeconds = 0;
    ResetHistory();
    epSquare = 0;

    // Zero clears the table; any other value lets its entries survive into the new game.
    if (transpositionTable && resetClearsHash == 0)
        ClearHashTable();
    ClearRepetitionTable(gameRepetitionTable);
    book.lastBookPly = -1;
    lowScoreCount = 0;
    SeedRandom();
}

void Game::SetupStart()
{
    // The copy comes first because the generator reads the working position, not the Game's
    // fields.
    SaveToPosition();
    GenerateWhite(moveList, 0, position);
    MarkGameStart();
}

void Game::MarkGameStart()
{
    startPosition = position;
    // The key is computed in the copy; the working position is not touched here.
    ComputeHashKeys(startPosition);
    startSide = sideToMove;
    startCounts = 1;
    setupMoves = 0;
    resultLearnt = 0;
}

void Game::SetStartClock(int plies)
{
    assert(gamePly == -1);
    // Negative input becomes 0, and FIFTY_MOVE_PLIES or more becomes FIFTY_MOVE_PLIES - 1.
    const int clock = plies < 0 ? 0 : plies < FIFTY_MOVE_PLIES ? plies : FIFTY_MOVE_PLIES - 1;
    position.halfmoveClock = clock;
    // MarkGameStart has already taken its copy, so the clock must be written to both.
    startPosition.halfmoveClock = clock;
}

void Game::SaveToPosition()
{
    SavePlacement(position);
}

void Game::LoadFromPosition()
{
    LoadPlacement(position);
}

// Copies squares, kinds, values, board and castling only. Side to move, en passant square, piece
// counts, material, clock and hash key stay as they were in p.
void Game::SavePlacement(Position& p) const
{
    for (int s = 0; s < SLOT_COUNT; ++s) {
        p.pieceSquare[s] = pieceSquare[s];
        p.pieceKind[s] = pieceKind[s];
        p.pieceValue[s] = pieceValue[s];
    }
    for (int sq = 0; sq < 64; ++sq)
        p.board[sq] = board[sq];
    for (int side = WHITE; side <= BLACK; ++side) {
        p.castleShort[side] = castleShort[side];
        p.castleLong[side] = castleLong[side];
    }
}

// Overwrites the same fields that SavePlacement writes, so a save followed by a load restores them
// exactly; the move list is not regenerated.
void Game::LoadPlacement(const Position& p)
{
    for (int s = 0; s < SLOT_COUNT; ++s) {
        pieceSquare[s] = p.pieceSquare[s];
        pieceKind[s] = p.pieceKind[s];
        pieceValue[s] = p.pieceValue[s];
    }
    for (int sq = 0; sq < 64; ++sq)
        board[sq] = p.board[sq];
    for (int side = WHITE; side <= BLACK; ++side) {
        castleShort[side] = p.castleShort[side];
        castleLong[side] = p.castleLong[side];
    }
}
