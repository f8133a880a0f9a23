#include "board/fen.h"

#include <cassert>
#include <cstring>
#include <utility>

#include "board/movegen.h"
#include "book/book.h"
#include "search/tt.h"

namespace {

constexpr int FEN_REFUSED = -2;
constexpr int BOOK_MISSES_AFTER_SETUP = 10;

constexpr int PAWN_SLOT_COUNT = 8;

// The first free slot of base + candidates[0..n), then, when pawnSlots, of the pawn slots
// from the h-file one down; -1 when all are taken.
int FirstFreeSlot(const Engine& game, int base, const int* candidates, int n, bool pawnSlots)
{
    for (int i = 0; i < n; ++i) {
        if (game.pieceSquare[base + candidates[i]] < 0)
            return base + candidates[i];
    }
    if (pawnSlots) {
        for (int s = base + SLOT_PAWN + PAWN_SLOT_COUNT - 1; s >= base + SLOT_PAWN; --s) {
            if (game.pieceSquare[s] < 0)
                return s;
        }
    }
    return -1;
}

int Put(Engine& game, int slot, int kind, int square)
{
    game.pieceSquare[slot] = square;
    game.board[square] = slot;
    game.pieceKind[slot] = kind;
    return slot;
}

bool IsDark(int square)
{
    return ((FileOf(square) + RankOf(square)) & 1) == 0;
}

void SwapSlots(Engine& game, int a, int b)
{
    std::swap(game.pieceSquare[a], game.pieceSquare[b]);
    std::swap(game.pieceKind[a], game.pieceKind[b]);
    std::swap(game.pieceValue[a], game.pieceValue[b]);
    if (game.pieceSquare[a] >= 0)
        game.board[game.pieceSquare[a]] = a;
    if (game.pieceSquare[b] >= 0)
        game.board[game.pieceSquare[b]] = b;
}

// A rook of homeSlot's colour standing on homeSquare in another slot takes homeSlot over.
void GiveRookItsHomeSlot(Engine& game, int homeSquare, int homeSlot)
{
    const int s = game.board[homeSquare];
    if (s == EMPTY || s == homeSlot || Occupant(s) != Occupant(homeSlot)
        || game.pieceKind[s] != ROOK)
        return;
    SwapSlots(game, s, homeSlot);
}

bool KingAndRookAtHome(const Engine& game, int side, bool kingSide)
{
    const int base = side == WHITE ? 0 : BLACK_BASE;
    const int rook = base + (kingSide ? SLOT_ROOK_SHORT : SLOT_ROOK_LONG);
    const int rookHome = side == WHITE ? (kingSide ? H1 : A1) : (kingSide ? H8 : A8);
    return game.pieceSquare[base + SLOT_KING] == (side == WHITE ? E1 : E8)
        && game.pieceSquare[rook] == rookHome;
}

void SkipBlanks(const unsigned char*& p)
{
    while (*p == ' ' || *p == '\t')
        ++p;
}

// Places the piece a FEN letter names on square; 0 when c is no piece letter, 1 when placed,
// -1 when refused.
int PlaceFenLetter(Engine& game, unsigned char c, int square)
{
    const int isBlack = c >= 'a' ? 1 : 0;
    const unsigned char letter = isBlack ? static_cast<unsigned char>(c - ('a' - 'A')) : c;
    int kind;
    switch (letter) {
    case 'K':
        kind = KING;
        break;
    case 'Q':
        kind = QUEEN;
        break;
    case 'R':
        kind = ROOK;
        break;
    case 'B':
        kind = BISHOP;
        break;
    case 'N':
        kind = KNIGHT;
        break;
    case 'P':
        return PlacePawn(game, isBlack, square) < 0 ? -1 : 1;
    default:
        return 0;
    }
    return PlacePiece(game, isBlack, kind, square) < 0 ? -1 : 1;
}

// The placement field, rank 8 first: digits skip squares, piece letters place, any other
// character takes one square; after the eighth file one character (the slash or the blank) is
// passed over. Refused when the text ends before all eight ranks and the character after them.
bool ReadPlacement(Engine& game, const unsigned char*& p)
{
    int file = 0;
    for (int rankBase = 56; rankBase >= 0;) {
        const unsigned char c = *p;
        if (c == 0)
            return false;
        ++p;
        if (c >= '0' && c <= '9') {
            file += c - '0';
        } else {
            if (PlaceFenLetter(game, c, rankBase + file) < 0)
                return false;
            file += 1;
        }
        if (file > 7) {
            if (*p == 0)
                return false;
            ++p;
            rankBase -= 8;
            file = 0;
        }
    }
    return true;
}

// Step 1: placement. Step 2: both kings. Step 3: side to move. Step 4: castling statuses from
// the placement, then the letters K, Q, k, q in that order, each honoured only when that king
// and rook stand at home in their slots. The rest of the text is not read.
int ReadFen(Engine& game, const char* text)
{
    if (!text)
        return FEN_REFUSED;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    SkipBlanks(p);
    ClearBoard(game);
    if (!ReadPlacement(game, p))
        return FEN_REFUSED;
    if (game.pieceSquare[SLOT_KING] < 0 || game.pieceSquare[BLACK_BASE + SLOT_KING] < 0)
        return FEN_REFUSED;

    SkipBlanks(p);
    if (*p == 0)
        return FEN_REFUSED;
    const int side = *p == 'w' || *p == 'W' ? WHITE : BLACK;
    ++p;

    SkipBlanks(p);
    DeriveCastling(game);
    const auto letter = [&](unsigned char c, int colour, bool kingSide) {
        if (*p != c)
            return;
        ++p;
        if (KingAndRookAtHome(game, colour, kingSide))
            (kingSide ? game.castleShort : game.castleLong)[colour] = CASTLE_AVAILABLE;
    };
    letter('K', WHITE, true);
    letter('Q', WHITE, false);
    letter('k', BLACK, true);
    letter('q', BLACK, false);

    return FinishSetup(game, side);
}

} // namespace

void ClearBoard(Engine& game)
{
    for (int& slot : game.board)
        slot = EMPTY;
    for (int s = 0; s < SLOT_COUNT; ++s) {
        game.pieceSquare[s] = NO_SQUARE;
        game.pieceKind[s] = 0;
    }
}

// The slot that plays the piece's role, then the other slot of that role, then a pawn slot.
int PlacePiece(Engine& game, int isBlack, int kind, int square)
{
    if (square < 0 || square > 63 || game.board[square] != EMPTY)
        return -1;
    const int base = isBlack ? BLACK_BASE : 0;
    const bool queenSide = FileOf(square) <= 3;
    int slot;
    switch (kind) {
    case KING: {
        constexpr int king[] = { SLOT_KING };
        slot = FirstFreeSlot(game, base, king, 1, false);
        break;
    }
    case QUEEN: {
        constexpr int queen[] = { SLOT_QUEEN };
        slot = FirstFreeSlot(game, base, queen, 1, true);
        break;
    }
    case ROOK: {
        const int rooks[] = { queenSide ? SLOT_ROOK_LONG : SLOT_ROOK_SHORT,
            queenSide ? SLOT_ROOK_SHORT : SLOT_ROOK_LONG };
        slot = FirstFreeSlot(game, base, rooks, 2, true);
        break;
    }
    case BISHOP: {
        const bool first = IsDark(square) != (isBlack != 0);
        const int bishops[]
            = { first ? SLOT_BISHOP_C : SLOT_BISHOP_F, first ? SLOT_BISHOP_F : SLOT_BISHOP_C };
        slot = FirstFreeSlot(game, base, bishops, 2, true);
        break;
    }
    case KNIGHT: {
        const int knights[] = { queenSide ? SLOT_KNIGHT_B : SLOT_KNIGHT_G,
            queenSide ? SLOT_KNIGHT_G : SLOT_KNIGHT_B };
        slot = FirstFreeSlot(game, base, knights, 2, true);
        break;
    }
    default:
        return -1;
    }
    return slot < 0 ? -1 : Put(game, slot, kind, square);
}

// The pawn slot of its own file, else of the nearest file with a free pawn slot (at equal
// distance the file towards a first).
int PlacePawn(Engine& game, int isBlack, int square)
{
    if (square < 0 || square > 63 || game.board[square] != EMPTY)
        return -1;
    if (RankOf(square) == 0 || RankOf(square) == 7)
        return -1;
    const int pawnSlot = (isBlack ? BLACK_BASE : 0) + SLOT_PAWN;
    const int file = FileOf(square);
    for (int d = 0; d < PAWN_SLOT_COUNT; ++d) {
        const int candidates[2] = { file - d, file + d };
        for (int i = 0; i < (d == 0 ? 1 : 2); ++i) {
            const int f = candidates[i];
            if (f >= 0 && f < PAWN_SLOT_COUNT && game.pieceSquare[pawnSlot + f] < 0)
                return Put(game, pawnSlot + f, isBlack ? BLACK_PAWN : WHITE_PAWN, square);
        }
    }
    return -1;
}

// For each side: both wings lost; a king at home keeps the wing of each rook at home; a side
// left with neither right counts as castled on its king's wing.
void DeriveCastling(Engine& game)
{
    for (int side = WHITE; side <= BLACK; ++side) {
        const int base = side == WHITE ? 0 : BLACK_BASE;
        GiveRookItsHomeSlot(game, side == WHITE ? A1 : A8, base + SLOT_ROOK_LONG);
        GiveRookItsHomeSlot(game, side == WHITE ? H1 : H8, base + SLOT_ROOK_SHORT);

        game.castleShort[side] = CASTLE_LOST;
        game.castleLong[side] = CASTLE_LOST;
        if (KingAndRookAtHome(game, side, true))
            game.castleShort[side] = CASTLE_AVAILABLE;
        if (KingAndRookAtHome(game, side, false))
            game.castleLong[side] = CASTLE_AVAILABLE;

        const int king = game.pieceSquare[base + SLOT_KING];
        if (king >= 0 && game.castleShort[side] == CASTLE_LOST
            && game.castleLong[side] == CASTLE_LOST) {
            if (FileOf(king) >= 4)
                game.castleShort[side] = CASTLE_DONE;
            else
                game.castleLong[side] = CASTLE_DONE;
        }
    }
}

int SquareFromText(char file, char rank)
{
    if (file < 'a' || file > 'h' || rank < '1' || rank > '8')
        return -1;
    return ((rank - '1') * 8) | (file - 'a');
}

int SetupFromFen(Engine& game, const char* text)
{
    SetupSnapshot before;
    SaveSetup(game, before);
    const int result = ReadFen(game, text);
    if (result == FEN_REFUSED)
        RestoreSetup(game, before);
    return result;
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
    game.ResetHistory();
    bookMissesLeft = BOOK_MISSES_AFTER_SETUP;
    game.epSquare = 0;
    game.lastGameMove = 0;
    game.ponderMove = 0;
    ClearRepetitionTable(gameRepetitionTable);

    game.SaveToPosition();
    const int ownKing = game.pieceSquare[(side == WHITE ? 0 : BLACK_BASE) + SLOT_KING];
    const int otherKing = game.pieceSquare[(side == WHITE ? BLACK_BASE : 0) + SLOT_KING];
    if (ownKing < 0 || otherKing < 0 || IsSquareAttacked(otherKing, side, game.position)) {
        game.moveList[0] = 0;
        game.gameOver = GAME_ILLEGAL_SETUP;
        return static_cast<int>(MOVE_ILLEGAL);
    }
    GenerateFor(side, game.moveList, 0, game.position);
    return 0;
}

void SaveSetup(const Engine& game, SetupSnapshot& snapshot)
{
    std::memcpy(snapshot.pieceSquare, game.pieceSquare, sizeof snapshot.pieceSquare);
    std::memcpy(snapshot.board, game.board, sizeof snapshot.board);
    std::memcpy(snapshot.pieceKind, game.pieceKind, sizeof snapshot.pieceKind);
    std::memcpy(snapshot.pieceValue, game.pieceValue, sizeof snapshot.pieceValue);
    std::memcpy(snapshot.castleShort, game.castleShort, sizeof snapshot.castleShort);
    std::memcpy(snapshot.castleLong, game.castleLong, sizeof snapshot.castleLong);
    snapshot.sideToMove = game.sideToMove;
}

void RestoreSetup(Engine& game, const SetupSnapshot& snapshot)
{
    std::memcpy(game.pieceSquare, snapshot.pieceSquare, sizeof snapshot.pieceSquare);
    std::memcpy(game.board, snapshot.board, sizeof snapshot.board);
    std::memcpy(game.pieceKind, snapshot.pieceKind, sizeof snapshot.pieceKind);
    std::memcpy(game.pieceValue, snapshot.pieceValue, sizeof snapshot.pieceValue);
    std::memcpy(game.castleShort, snapshot.castleShort, sizeof snapshot.castleShort);
    std::memcpy(game.castleLong, snapshot.castleLong, sizeof snapshot.castleLong);
    game.sideToMove = snapshot.sideToMove;
}
