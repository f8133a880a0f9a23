#pragma once
// Positions made by hand for tests, and moves from coordinate text. Both builders start from the
// same empty record: every slot absent with its role's start kind and value, no castling right.
// MakePosition puts pieces in the slots it is given and counts them; BuildPosition reads a board
// diagram in FEN piece-placement form ("4k3/8/8/8/8/8/8/4K3") and completes the record with the
// engine's ComputeSearchTotals (for whatever piece-square table is current).

#include <cctype>
#include <initializer_list>
#include <string>

#include "board/position.h"
#include "board/tables.h"
#include "board/types.h"
#include "search/recordcheck.h"

// Square from text such as "e4".
constexpr int Sq(const char* text)
{
    return MakeSquare(text[0] - 'a', text[1] - '1');
}

// Move from coordinate text: "e2e4", "e7e8q" (promotions: q r b n); kind may be given instead.
constexpr Move Mv(const char* text, Move kind = MOVE_NORMAL)
{
    switch (text[4]) {
    case 'q':
        kind = MOVE_PROMOTE_QUEEN;
        break;
    case 'r':
        kind = MOVE_PROMOTE_ROOK;
        break;
    case 'b':
        kind = MOVE_PROMOTE_BISHOP;
        break;
    case 'n':
        kind = MOVE_PROMOTE_KNIGHT;
        break;
    default:
        break;
    }
    return MakeMove(Sq(text), Sq(text + 2), kind);
}

struct Piece {
    int slot;
    int kind;
    int square;
};

inline Position EmptyRecord()
{
    Position p {};
    for (int32_t& s : p.board)
        s = EMPTY;
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
        p.pieceSquare[slot] = NO_SQUARE;
        p.pieceKind[slot] = startKind[slot];
        p.pieceValue[slot] = startValueByKind[startKind[slot]];
    }
    for (int side = 0; side < 2; ++side)
        p.castleShort[side] = p.castleLong[side] = CASTLE_LOST;
    return p;
}

inline void PutPiece(Position& p, const Piece& piece)
{
    p.pieceSquare[piece.slot] = piece.square;
    p.board[piece.square] = piece.slot;
    p.pieceKind[piece.slot] = piece.kind;
    p.pieceValue[piece.slot] = startValueByKind[piece.kind];
}

// The listed pieces in their slots, with their counts; no other total is set.
inline Position MakePosition(std::initializer_list<Piece> pieces)
{
    Position p = EmptyRecord();
    for (const Piece& piece : pieces) {
        const int side = IsBlackSlot(piece.slot) ? BLACK : WHITE;
        PutPiece(p, piece);
        if (piece.kind == WHITE_PAWN || piece.kind == BLACK_PAWN)
            p.pawnCount[side] += 1;
        else if (piece.kind != KING)
            p.pieceCount[side] += 1;
    }
    return p;
}

namespace handposition {

inline int FreeSlot(const Position& p, int base, int first, int last)
{
    for (int s = base + first; s <= base + last; ++s)
        if (p.pieceSquare[s] == NO_SQUARE)
            return s;
    return -1;
}

inline int FreePawnSlot(const Position& p, int base, int file)
{
    if (file >= 0 && p.pieceSquare[base + SLOT_PAWN + file] == NO_SQUARE)
        return base + SLOT_PAWN + file;
    for (int s = base + 15; s >= base + SLOT_PAWN; --s)
        if (p.pieceSquare[s] == NO_SQUARE)
            return s;
    return -1;
}

// The slot of a diagram letter on square: kings in slots 0 / 16, a pawn in its file's slot
// (else the next free pawn slot), the first queen, rooks (the wing's rook slot first), bishops
// and knights in their role slots, any further piece in a free pawn slot from the h-file down.
inline Piece DiagramPiece(const Position& p, char letter, int square)
{
    const bool white = std::isupper(static_cast<unsigned char>(letter));
    const int base = white ? 0 : BLACK_BASE;
    int slot = -1, kind = 0;
    switch (std::tolower(static_cast<unsigned char>(letter))) {
    case 'k':
        slot = base + SLOT_KING;
        kind = KING;
        break;
    case 'q':
        slot = FreeSlot(p, base, SLOT_QUEEN, SLOT_QUEEN);
        kind = QUEEN;
        break;
    case 'r': {
        const int wing = base + (FileOf(square) >= 4 ? SLOT_ROOK_SHORT : SLOT_ROOK_LONG);
        slot = p.pieceSquare[wing] == NO_SQUARE
            ? wing
            : FreeSlot(p, base, SLOT_ROOK_LONG, SLOT_ROOK_SHORT);
        kind = ROOK;
        break;
    }
    case 'b':
        slot = FreeSlot(p, base, SLOT_BISHOP_C, SLOT_BISHOP_F);
        kind = BISHOP;
        break;
    case 'n':
        slot = FreeSlot(p, base, SLOT_KNIGHT_B, SLOT_KNIGHT_G);
        kind = KNIGHT;
        break;
    case 'p':
        slot = FreePawnSlot(p, base, FileOf(square));
        kind = white ? WHITE_PAWN : BLACK_PAWN;
        break;
    default:
        break;
    }
    if (slot < 0)
        slot = FreePawnSlot(p, base, -1);
    return { slot, kind, square };
}

} // namespace handposition

// castling: any of "KQkq" (the right is given as written; the diagram must agree). No move led
// here (lastMove holds EMPTY as the captured slot).
inline Position BuildPosition(const char* diagram, const char* castling = "")
{
    Position p = EmptyRecord();
    int rank = 7, file = 0;
    for (const char* c = diagram; *c; ++c) {
        if (*c == '/') {
            --rank;
            file = 0;
            continue;
        }
        if (std::isdigit(static_cast<unsigned char>(*c))) {
            file += *c - '0';
            continue;
        }
        PutPiece(p, handposition::DiagramPiece(p, *c, MakeSquare(file++, rank)));
    }
    const std::string rights = castling;
    if (rights.find('K') != std::string::npos)
        p.castleShort[WHITE] = CASTLE_AVAILABLE;
    if (rights.find('Q') != std::string::npos)
        p.castleLong[WHITE] = CASTLE_AVAILABLE;
    if (rights.find('k') != std::string::npos)
        p.castleShort[BLACK] = CASTLE_AVAILABLE;
    if (rights.find('q') != std::string::npos)
        p.castleLong[BLACK] = CASTLE_AVAILABLE;
    p.lastMove = static_cast<int32_t>(EMPTY << 16);
    ComputeSearchTotals(p);
    return p;
}
