#pragma once
// Small positions for the search tests, built from a board diagram in FEN piece-placement form
// ("4k3/8/8/8/8/8/8/4K3"): kings in slots 0 / 16, a pawn in its file's slot (else the next free
// pawn slot), the first queen, rooks (the a-d files' rook in the queen-side slot), bishops and
// knights in their role slots, any further piece in a free pawn slot from the h-file down. Values
// are the start values, absent slots included; the piece-square table is whatever it holds (Prepare
// fills it from the root).

#include <cctype>
#include <cstring>
#include <string>

#include "board/position.h"
#include "board/tables.h"
#include "board/types.h"
#include "eval/prepare.h"
#include "search/recordcheck.h"
#include "search/searchroot.h"

namespace searchtest {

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

// castling: any of "KQkq" (the right is given as written; the diagram must agree).
inline Position Build(const char* diagram, const char* castling = "")
{
    Position p;
    std::memset(&p, 0, sizeof p);
    for (int s = 0; s < SLOT_COUNT; ++s) {
        p.pieceSquare[s] = NO_SQUARE;
        p.pieceKind[s] = startKind[s]; // absent slots keep their role's kind and value
    }
    for (int& b : p.board)
        b = EMPTY;
    for (int side = 0; side < 2; ++side)
        p.castleShort[side] = p.castleLong[side] = CASTLE_LOST;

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
        const int square = MakeSquare(file++, rank);
        const bool white = std::isupper(static_cast<unsigned char>(*c));
        const int base = white ? 0 : BLACK_BASE;
        int slot = -1, kind = 0;
        switch (std::tolower(static_cast<unsigned char>(*c))) {
        case 'k':
            slot = base + SLOT_KING;
            kind = KING;
            break;
        case 'q':
            slot = FreeSlot(p, base, SLOT_QUEEN, SLOT_QUEEN);
            kind = QUEEN;
            break;
        case 'r': { // the wing's rook slot first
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
        p.pieceSquare[slot] = square;
        p.board[square] = slot;
        p.pieceKind[slot] = kind;
    }
    for (int s = 0; s < SLOT_COUNT; ++s)
        p.pieceValue[s] = startValueByKind[p.pieceKind[s]];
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

// Builds the position and prepares the evaluation on it, so the piece-square table and the
// values are those a search from this root would use.
inline Position Prepared(const char* diagram, const char* castling = "")
{
    Position p = Build(diagram, castling);
    PrepareSearchRoot(p);
    return p;
}

// Square from text such as "e4".
constexpr int Sq(const char* text)
{
    return MakeSquare(text[0] - 'a', text[1] - '1');
}

// Move from coordinate text: "e2e4", "e7e8q" (promotions: q r b n); kind may be given instead.
inline Move Mv(const char* text, Move kind = MOVE_NORMAL)
{
    Move m = MakeMove(Sq(text), Sq(text + 2), kind);
    if (text[4]) {
        const char* promos = "qrbn";
        m = MakeMove(Sq(text), Sq(text + 2),
            MOVE_PROMOTE_QUEEN + 0x1000 * static_cast<Move>(std::strchr(promos, text[4]) - promos));
    }
    return m;
}

} // namespace searchtest
