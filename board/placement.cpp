#include "board/placement.h"

#include <utility>

#include "board/sidetraits.h"

namespace {

constexpr int PAWN_SLOT_COUNT = 8;

// The first free slot of base + candidates[0..n), then, when pawnSlots, of the pawn slots
// from the h-file one down; -1 when all are taken.
int FirstFreeSlot(const Position& p, int base, const int* candidates, int n, bool pawnSlots)
{
    for (int i = 0; i < n; ++i) {
        if (p.pieceSquare[base + candidates[i]] < 0)
            return base + candidates[i];
    }
    if (pawnSlots) {
        for (int s = base + SLOT_PAWN + PAWN_SLOT_COUNT - 1; s >= base + SLOT_PAWN; --s) {
            if (p.pieceSquare[s] < 0)
                return s;
        }
    }
    return -1;
}

int Put(Position& p, int slot, int kind, int square)
{
    p.pieceSquare[slot] = square;
    p.board[square] = slot;
    p.pieceKind[slot] = kind;
    return slot;
}

void SwapSlots(Position& p, int a, int b)
{
    std::swap(p.pieceSquare[a], p.pieceSquare[b]);
    std::swap(p.pieceKind[a], p.pieceKind[b]);
    std::swap(p.pieceValue[a], p.pieceValue[b]);
    if (p.pieceSquare[a] >= 0)
        p.board[p.pieceSquare[a]] = a;
    if (p.pieceSquare[b] >= 0)
        p.board[p.pieceSquare[b]] = b;
}

template <int Side> void DeriveCastlingOf(Position& p)
{
    using S = SideTraits<Side>;
    GiveRookSlot(p, S::rookLongHome, S::rookLongSlot);
    GiveRookSlot(p, S::rookShortHome, S::rookShortSlot);

    p.castleShort[Side] = CASTLE_LOST;
    p.castleLong[Side] = CASTLE_LOST;
    if (KingAndRookAtHome(p, Side, true))
        p.castleShort[Side] = CASTLE_AVAILABLE;
    if (KingAndRookAtHome(p, Side, false))
        p.castleLong[Side] = CASTLE_AVAILABLE;

    const int king = p.pieceSquare[S::kingSlot];
    if (king >= 0 && p.castleShort[Side] == CASTLE_LOST && p.castleLong[Side] == CASTLE_LOST) {
        if (FileOf(king) >= 4)
            p.castleShort[Side] = CASTLE_DONE;
        else
            p.castleLong[Side] = CASTLE_DONE;
    }
}

} // namespace

void GiveRookSlot(Position& p, int square, int slot)
{
    const int s = p.board[square];
    if (s == EMPTY || s == slot || Occupant(s) != Occupant(slot) || p.pieceKind[s] != ROOK)
        return;
    SwapSlots(p, s, slot);
}

void ClearBoard(Position& p)
{
    for (int32_t& slot : p.board)
        slot = EMPTY;
    for (int s = 0; s < SLOT_COUNT; ++s) {
        p.pieceSquare[s] = NO_SQUARE;
        p.pieceKind[s] = 0;
    }
}

// The slot that plays the piece's role, then the other slot of that role, then a pawn slot.
int PlacePiece(Position& p, int isBlack, int kind, int square)
{
    if (square < 0 || square > 63 || p.board[square] != EMPTY)
        return -1;
    const int base = isBlack ? BLACK_BASE : 0;
    const bool queenSide = FileOf(square) <= 3;
    int slot;
    switch (kind) {
    case KING: {
        constexpr int king[] = { SLOT_KING };
        slot = FirstFreeSlot(p, base, king, 1, false);
        break;
    }
    case QUEEN: {
        constexpr int queen[] = { SLOT_QUEEN };
        slot = FirstFreeSlot(p, base, queen, 1, true);
        break;
    }
    case ROOK: {
        const int rooks[] = { queenSide ? SLOT_ROOK_LONG : SLOT_ROOK_SHORT,
            queenSide ? SLOT_ROOK_SHORT : SLOT_ROOK_LONG };
        slot = FirstFreeSlot(p, base, rooks, 2, true);
        break;
    }
    case BISHOP: {
        const bool first = IsDarkSquare(square) != (isBlack != 0);
        const int bishops[]
            = { first ? SLOT_BISHOP_C : SLOT_BISHOP_F, first ? SLOT_BISHOP_F : SLOT_BISHOP_C };
        slot = FirstFreeSlot(p, base, bishops, 2, true);
        break;
    }
    case KNIGHT: {
        const int knights[] = { queenSide ? SLOT_KNIGHT_B : SLOT_KNIGHT_G,
            queenSide ? SLOT_KNIGHT_G : SLOT_KNIGHT_B };
        slot = FirstFreeSlot(p, base, knights, 2, true);
        break;
    }
    default:
        return -1;
    }
    return slot < 0 ? -1 : Put(p, slot, kind, square);
}

// The pawn slot of its own file, else of the nearest file with a free pawn slot (at equal
// distance the file towards a first).
int PlacePawn(Position& p, int isBlack, int square)
{
    if (square < 0 || square > 63 || p.board[square] != EMPTY)
        return -1;
    if (RankOf(square) == 0 || RankOf(square) == 7)
        return -1;
    const int pawnSlot = (isBlack ? BLACK_BASE : 0) + SLOT_PAWN;
    const int file = FileOf(square);
    for (int d = 0; d < PAWN_SLOT_COUNT; ++d) {
        const int candidates[2] = { file - d, file + d };
        for (int i = 0; i < (d == 0 ? 1 : 2); ++i) {
            const int f = candidates[i];
            if (f >= 0 && f < PAWN_SLOT_COUNT && p.pieceSquare[pawnSlot + f] < 0)
                return Put(p, pawnSlot + f, isBlack ? BLACK_PAWN : WHITE_PAWN, square);
        }
    }
    return -1;
}

void ClearSquare(Position& p, int square)
{
    const int slot = p.board[square];
    p.board[square] = EMPTY;
    if (slot != EMPTY)
        p.pieceSquare[slot] = NO_SQUARE;
}

bool KingAndRookAtHome(const Position& p, int side, bool kingSide)
{
    const int base = side == WHITE ? 0 : BLACK_BASE;
    const CastlingRook rook = CastlingRookFor(side, kingSide);
    return p.pieceSquare[base + SLOT_KING] == KingHome(side)
        && p.pieceSquare[rook.slot] == rook.home;
}

// For each side: both wings lost; a king at home keeps the wing of each rook at home; a side
// left with neither right counts as castled on its king's wing.
void DeriveCastling(Position& p)
{
    DeriveCastlingOf<WHITE>(p);
    DeriveCastlingOf<BLACK>(p);
}
