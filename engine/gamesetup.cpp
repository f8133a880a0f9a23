// Setting the game up, one path: ReadFen reads a FEN's placement, side and castling; SetupFromFen
// puts them on the game fields; FinishSetup turns the placed pieces into the game. The whole-FEN
// entry of the front ends, SetupFromWholeFen, runs the same path once or twice (through the
// double step that gives an en-passant square) and keeps the halfmove clock.
#include "engine/gamesetup.h"

#include <cassert>
#include <sstream>
#include <vector>

#include "board/attacks.h"
#include "board/fen.h"
#include "board/movegen.h"
#include "board/repetition.h"
#include "engine/game.h"
#include "engine/gamepositions.h"
#include "platform/text.h"

namespace {

// Can the placed pieces of p be played with side to move: both kings on the board and the side
// not to move not in check?
bool IsPlayablePlacement(const Position& p, int side)
{
    const int ownKing = p.pieceSquare[(side == WHITE ? 0 : BLACK_BASE) + SLOT_KING];
    const int otherKing = p.pieceSquare[(side == WHITE ? BLACK_BASE : 0) + SLOT_KING];
    return ownKing >= 0 && otherKing >= 0 && !IsSquareAttacked(otherKing, side, p);
}

} // namespace

int SetupFromFen(Game& game, const char* text)
{
    Position placement {};
    game.SavePlacement(placement);
    int side = WHITE;
    CastlingNotation notation = CastlingNotation::Letters;
    if (ReadFen(placement, text, side, game.chess960, &notation) != 0)
        return FEN_REFUSED;
    game.castlingNotation = notation;
    game.LoadPlacement(placement);
    return FinishSetup(game, side);
}

// A new game's record, the side to move's list and no history of repetitions, en passant or
// expected reply (a reply prepared for the game before must not be taken for a ponder hit).
// With the side not to move in check, or a king missing, nothing may be played or searched, so
// the list is left empty.
int FinishSetup(Game& game, int side)
{
    assert(side == WHITE || side == BLACK);
    game.sideToMove = side;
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
    if (!IsPlayablePlacement(game.position, side)) {
        game.moveList[0] = 0;
        game.MarkGameStart();
        game.gameOver = GAME_ILLEGAL_SETUP;
        return static_cast<int>(MOVE_ILLEGAL);
    }
    GenerateFor(side, game.moveList, 0, game.position);
    game.MarkGameStart();
    return 0;
}

namespace {

// The placement field as 64 characters, a1 = 0, '.' for an empty square; false when the field
// is not eight ranks of eight squares (the FEN reader judges the rest).
bool ExpandPlacement(const std::string& field, std::string& squares)
{
    squares.assign(64, '.');
    int rank = 7;
    int file = 0;
    for (const char c : field) {
        if (c == '/') {
            if (file != 8 || rank == 0)
                return false;
            rank -= 1;
            file = 0;
        } else if (c >= '1' && c <= '8') {
            file += c - '0';
        } else {
            if (file >= 8)
                return false;
            squares[rank * 8 + file] = c;
            file += 1;
        }
        if (file > 8)
            return false;
    }
    return rank == 0 && file == 8;
}

std::string CompressPlacement(const std::string& squares)
{
    std::string field;
    for (int rank = 7; rank >= 0; --rank) {
        int blanks = 0;
        for (int file = 0; file < 8; ++file) {
            const char c = squares[rank * 8 + file];
            if (c == '.') {
                blanks += 1;
                continue;
            }
            if (blanks > 0)
                field += static_cast<char>('0' + blanks);
            blanks = 0;
            field += c;
        }
        if (blanks > 0)
            field += static_cast<char>('0' + blanks);
        if (rank > 0)
            field += '/';
    }
    return field;
}

// Would SetupFromFen accept text on game and leave a playable position?
bool IsPlayableFen(const Game& game, const std::string& text)
{
    Position p {};
    game.SavePlacement(p);
    int side = WHITE;
    return ReadFen(p, text.c_str(), side, game.chess960) == 0 && IsPlayablePlacement(p, side);
}

// The position before the double step that the en-passant field names, and that step; false
// when the field names none (no pawn of the side not to move beside an empty path).
bool BeforeDoubleStep(const std::vector<std::string>& fields, std::string& before, Move& step)
{
    if (fields.size() < 4 || fields[3].size() != 2)
        return false;
    const int target = SquareFromText(fields[3][0], fields[3][1]);
    std::string squares;
    if (target < 0 || !ExpandPlacement(fields[0], squares))
        return false;
    const bool whiteToMove = fields[1] == "w";
    const int forward = whiteToMove ? -8 : 8; // the direction the other side's pawns go
    if (target / 8 != (whiteToMove ? 5 : 2))
        return false;
    const int from = target - forward;
    const int to = target + forward;
    const char pawn = whiteToMove ? 'p' : 'P';
    if (squares[to] != pawn || squares[target] != '.' || squares[from] != '.')
        return false;
    squares[to] = '.';
    squares[from] = pawn;
    before = CompressPlacement(squares) + (whiteToMove ? " b " : " w ")
        + (fields.size() > 2 ? fields[2] : std::string("-"));
    step = MakeMove(from, to);
    return true;
}

// The halfmove clock field as a count of plies; -1 when the text has none or it is no whole
// number (digits only, of a sane length).
int HalfmoveClockField(const std::vector<std::string>& fields)
{
    constexpr size_t MAX_DIGITS = 6;
    if (fields.size() < 5 || fields[4].empty() || fields[4].size() > MAX_DIGITS)
        return -1;
    int plies = 0;
    for (const char c : fields[4]) {
        if (c < '0' || c > '9')
            return -1;
        plies = plies * 10 + (c - '0');
    }
    return plies;
}

} // namespace

std::string WholeFenFault(const std::string& fen)
{
    const std::vector<std::string> fields = SplitWords(fen);
    if (fields.empty())
        return "";
    // Squares by rank, as the FEN reader counts them: a digit its value, anything else one.
    int rank = 8;
    int squares = 0;
    for (const char c : fields[0] + '/') {
        if (c != '/') {
            squares += c >= '0' && c <= '9' ? c - '0' : 1;
            continue;
        }
        if (rank >= 1 && squares != 8)
            return "placement: rank " + std::to_string(rank) + " has " + std::to_string(squares)
                + " squares, not 8";
        rank -= 1;
        squares = 0;
    }
    if (rank != 0)
        return "placement: " + std::to_string(8 - rank) + " ranks, not 8";
    if (fields.size() > 1 && fields[1] != "w" && fields[1] != "b" && fields[1] != "W"
        && fields[1] != "B")
        return "side to move: " + fields[1] + " is neither w nor b";
    return "";
}

// A position set up through the double step its en-passant field names has just had a pawn
// move, so its clock is 0 whatever the text says; otherwise the text's clock is kept.
int SetupFromWholeFen(Game& game, const std::string& fen)
{
    if (!WholeFenFault(fen).empty() || !IsPlayableFen(game, fen))
        return -1;
    std::vector<std::string> fields = SplitWords(fen);
    if (fields.size() > 5)
        fields.resize(5);
    std::string before;
    Move step = 0;
    if (BeforeDoubleStep(fields, before, step) && IsPlayableFen(game, before)
        && SetupFromFen(game, before.c_str()) == 0 && game.PlayMove(step) == PLAY_OK) {
        game.setupMoves = 1;
        return 0;
    }
    if (SetupFromFen(game, fen.c_str()) != 0)
        return -1;
    const int clock = HalfmoveClockField(fields);
    if (clock > 0)
        game.SetStartClock(clock);
    return 0;
}
