// Setting the game up from placed pieces: from a FEN's placement (SetupFromFen) or from pieces
// already on the game fields (FinishSetup).
#include <cassert>

#include "board/attacks.h"
#include "board/fen.h"
#include "board/movegen.h"
#include "engine/game.h"
#include "eval/evaluate.h"
#include "search/tt.h"

int SetupFromFen(Engine& game, const char* text)
{
    Position placement {};
    game.SavePlacement(placement);
    int side = WHITE;
    if (ReadFen(placement, text, side) != 0)
        return FEN_REFUSED;
    game.LoadPlacement(placement);
    return FinishSetup(game, side);
}

// A new game's record, the side to move's list and no history of repetitions, en passant or
// expected reply (a reply prepared for the game before must not be taken for a ponder hit).
// With the side not to move in check, or a king missing, nothing may be played or searched, so
// the list is left empty.
int FinishSetup(Engine& game, int side)
{
    assert(side == WHITE || side == BLACK);
    game.sideToMove = side;
    rootSide = side;
    game.gameOver = GAME_RUNNING;
    game.position.halfmoveClock = 0;
    game.position.phase = PHASE_OPENING; // a set-up starts the phase afresh, as a new game does
    game.ResetHistory();
    game.book.bookMissesLeft = BOOK_MISSES_AFTER_RESET;
    game.book.lastBookPly = -1;
    game.epSquare = 0;
    game.lastGameMove = 0;
    game.ponderMove = 0;
    ClearRepetitionTable(gameRepetitionTable);

    game.SaveToPosition();
    const int ownKing = game.pieceSquare[(side == WHITE ? 0 : BLACK_BASE) + SLOT_KING];
    const int otherKing = game.pieceSquare[(side == WHITE ? BLACK_BASE : 0) + SLOT_KING];
    if (ownKing < 0 || otherKing < 0 || IsSquareAttacked(otherKing, side, game.position)) {
        game.moveList[0] = 0;
        game.MarkGameStart();
        game.gameOver = GAME_ILLEGAL_SETUP;
        return static_cast<int>(MOVE_ILLEGAL);
    }
    GenerateFor(side, game.moveList, 0, game.position);
    game.MarkGameStart();
    return 0;
}
