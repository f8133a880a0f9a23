#include "search/makemove.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

#include "board/attacks.h"
#include "board/sidetraits.h"
#include "board/tables.h"
#include "eval/prepare.h"
#include "search/recordcheck.h"
#include "search/tt.h"

namespace {

inline uint64_t Pair(int index)
{
    return hashKeyPair[index];
}

// The change of Side's castling component between two sets of statuses.
inline uint64_t CastleChange(int before, int after)
{
    return Pair(before) ^ Pair(after);
}

// Does another pawn of Side stand on file (ranks 2 to 7)?
template <int Side> inline bool PawnOnFile(const Position& p, int file)
{
    using S = SideTraits<Side>;
    for (int square = file + 8; square < 56; square += 8) {
        const int slot = p.board[square];
        if (Occupant(slot) == S::occupant && p.pieceKind[slot] == S::pawnKind)
            return true;
    }
    return false;
}

// Clears file's bit of Side's pawn-file mask when no pawn of Side is left on it.
template <int Side> inline void PawnLeftFile(Position& p, int file)
{
    if (!PawnOnFile<Side>(p, file))
        p.pawnFiles[Side] &= ~(1 << file);
}

// What a move changes in the record's running totals, summed up before they are written once.
struct TotalsChange {
    int material = 0;
    int pstSum = 0;
    uint64_t hashKey = 0;
    uint64_t pawnHashKey = 0;
};

// Removes the piece of Victim in slot x standing on square (captured by the other side); the
// counts are read from src, the record p was copied from (or p itself).
template <int Victim>
inline void RemoveVictim(Position& p, const Position& src, int x, int square, TotalsChange& c)
{
    using V = SideTraits<Victim>;
    const int kind = src.pieceKind[x];
    p.pieceSquare[x] = NO_SQUARE;
    c.material -= V::sign * src.pieceValue[x];
    c.pstSum -= V::sign * pieceSquareTable[Victim][kind][square];
    const uint64_t component = Pair(HashIndex(Victim, kind, square));
    c.hashKey ^= component;
    if (kind == V::pawnKind) {
        p.pawnCount[Victim] = src.pawnCount[Victim] - 1;
        c.pawnHashKey ^= component;
        PawnLeftFile<Victim>(p, FileOf(square));
    } else {
        p.pieceCount[Victim] = src.pieceCount[Victim] - 1;
    }
}

// A pawn of Mover captured from file `from` onto file `to`.
template <int Mover> inline void PawnChangedFile(Position& p, int fromFile, int toFile)
{
    p.pawnFiles[Mover] |= 1 << toFile;
    PawnLeftFile<Mover>(p, fromFile);
}

// Key word pairs of a two-word key.
inline uint64_t KeyPair(const uint32_t key[2])
{
    uint64_t both;
    std::memcpy(&both, key, sizeof both);
    return both;
}
inline void SetKeyPair(uint32_t key[2], uint64_t both)
{
    std::memcpy(key, &both, sizeof both);
}

// Plays m on p, a copy of src or src itself, and keeps every derived field by the few terms that
// change. The fields the move reads before it changes them come from src, so that a fresh copy
// need not be read back before the move can start.
template <int Mover> SearchMoveResult PlaySearchMove(Position& p, const Position& src, Move m)
{
    using M = SideTraits<Mover>;
    constexpr int Victim = M::them;

    const int from = MoveFrom(m);
    const int to = MoveTo(m);
    const int s = src.board[from];
    assert(Occupant(s) == M::occupant);
    int x = src.board[to];
    assert(x == EMPTY || Occupant(x) == SideTraits<Victim>::occupant);
    const int kind = src.pieceKind[s];
    p.board[from] = EMPTY;
    p.board[to] = s;
    p.pieceSquare[s] = to;
    TotalsChange c;

    // Step 1: the mover's own terms.
    const int32_t* pst = pieceSquareTable[Mover][kind];
    c.pstSum = M::sign * (pst[to] - pst[from]);
    c.hashKey = Pair(HashIndex(Mover, kind, from)) ^ Pair(HashIndex(Mover, kind, to));
    if (kind == M::pawnKind)
        c.pawnHashKey = c.hashKey;

    // Step 2: a capture on the to-square.
    if (x != EMPTY) {
        RemoveVictim<Victim>(p, src, x, to, c);
        using V = SideTraits<Victim>;
        if ((x == V::rookShortSlot && p.castleShort[Victim] == CASTLE_AVAILABLE)
            || (x == V::rookLongSlot && p.castleLong[Victim] == CASTLE_AVAILABLE)) {
            const int before = CastleComponent(p, Victim);
            if (x == V::rookShortSlot)
                p.castleShort[Victim] = CASTLE_LOST;
            else
                p.castleLong[Victim] = CASTLE_LOST;
            c.hashKey ^= CastleChange(before, CastleComponent(p, Victim));
        }
        if (kind == M::pawnKind)
            PawnChangedFile<Mover>(p, FileOf(from), FileOf(to));
    }

    // Step 3: what the kind of move adds.
    switch (MoveKind(m)) {
    case MOVE_NORMAL:
        // Only a move of the king or of a castling rook can take rights away.
        if ((s == M::kingSlot || s == M::rookShortSlot || s == M::rookLongSlot)
            && (p.castleShort[Mover] == CASTLE_AVAILABLE
                || p.castleLong[Mover] == CASTLE_AVAILABLE)) {
            const int before = CastleComponent(p, Mover);
            if (s == M::kingSlot) {
                p.castleShort[Mover] = CASTLE_LOST;
                p.castleLong[Mover] = CASTLE_LOST;
            } else if (s == M::rookShortSlot && p.castleShort[Mover] == CASTLE_AVAILABLE) {
                p.castleShort[Mover] = CASTLE_LOST;
            } else if (s == M::rookLongSlot && p.castleLong[Mover] == CASTLE_AVAILABLE) {
                p.castleLong[Mover] = CASTLE_LOST;
            }
            const int after = CastleComponent(p, Mover);
            if (after != before)
                c.hashKey ^= CastleChange(before, after);
        }
        break;
    case MOVE_CASTLE_SHORT:
    case MOVE_CASTLE_LONG: {
        const bool isShort = MoveKind(m) == MOVE_CASTLE_SHORT;
        const auto [rook, home, castled] = CastlingRookOf<Mover>(isShort);
        assert(p.board[home] == rook && p.board[castled] == EMPTY && p.pieceKind[rook] == ROOK);
        p.board[home] = EMPTY;
        p.board[castled] = rook;
        p.pieceSquare[rook] = castled;
        const int before = CastleComponent(p, Mover);
        p.castleShort[Mover] = isShort ? CASTLE_DONE : CASTLE_LOST;
        p.castleLong[Mover] = isShort ? CASTLE_LOST : CASTLE_DONE;
        c.hashKey ^= CastleChange(before, CastleComponent(p, Mover))
            ^ Pair(HashIndex(Mover, ROOK, home)) ^ Pair(HashIndex(Mover, ROOK, castled));
        const int32_t* rookPst = pieceSquareTable[Mover][ROOK];
        c.pstSum += M::sign * (rookPst[castled] - rookPst[home]);
        break;
    }
    case MOVE_EN_PASSANT: {
        const int victimSquare = to - M::forward;
        x = p.board[victimSquare];
        assert(Occupant(x) == SideTraits<Victim>::occupant);
        p.board[victimSquare] = EMPTY;
        RemoveVictim<Victim>(p, src, x, victimSquare, c);
        PawnChangedFile<Mover>(p, FileOf(from), FileOf(to));
        break;
    }
    default: { // promotions
        const int newKind = PromotionKind(m);
        const int newValue = src.pieceValue[promotionReferenceSlot[newKind]];
        c.material += M::sign * (newValue - src.pieceValue[s]);
        p.pieceCount[Mover] = src.pieceCount[Mover] + 1;
        p.pawnCount[Mover] = src.pawnCount[Mover] - 1;
        c.pstSum += M::sign * (pieceSquareTable[Mover][newKind][to] - pst[to]);
        p.pieceValue[s] = newValue;
        p.pieceKind[s] = newKind;
        const uint64_t pawn = Pair(HashIndex(Mover, M::pawnKind, to));
        c.hashKey ^= pawn ^ Pair(HashIndex(Mover, newKind, to));
        c.pawnHashKey ^= pawn;
        PawnLeftFile<Mover>(p, FileOf(to));
        break;
    }
    }

    // The running totals, each written once.
    p.material = src.material + c.material;
    p.pstSum = src.pstSum + c.pstSum;
    SetKeyPair(p.hashKey, KeyPair(src.hashKey) ^ c.hashKey);
    SetKeyPair(p.pawnHashKey, KeyPair(src.pawnHashKey) ^ c.pawnHashKey);
    assert(FirstStaleField(p) == nullptr && "a search move left a stale field");
    return { s, x };
}

} // namespace

template <int Mover> SearchMoveResult MakeSearchMove(Position& p, Move m)
{
    return PlaySearchMove<Mover>(p, p, m);
}

template <int Mover>
SearchMoveResult MakeSearchMove(Position& child, const Position& parent, Move m)
{
    return PlaySearchMove<Mover>(child, parent, m);
}

template <int Mover> bool IsMoverKingAttacked(const Position& p, Move m)
{
    using M = SideTraits<Mover>;
    constexpr int Enemy = M::them;
    if (SquareAttackedBy<Enemy, true>(p, p.pieceSquare[M::kingSlot]))
        return true;
    const Move kind = MoveKind(m);
    if (kind != MOVE_CASTLE_SHORT && kind != MOVE_CASTLE_LONG)
        return false;
    const int passed = kind == MOVE_CASTLE_SHORT ? MoveTo(m) - 1 : MoveTo(m) + 1;
    return SquareAttackedBy<Enemy, true>(p, passed)
        || SquareAttackedBy<Enemy, true>(p, MoveFrom(m));
}

template <int Mover> bool IsMoverKingAttacked(const Position& p, Move m, bool wasInCheck)
{
    using M = SideTraits<Mover>;
    const int king = p.pieceSquare[M::kingSlot];
    const Move kind = MoveKind(m);
    if (wasInCheck || MoveTo(m) == king || (kind != MOVE_NORMAL && !IsPromotion(m)))
        return IsMoverKingAttacked<Mover>(p, m);

    return LineOpenedToKing(p, king, MoveFrom(m), MoveTo(m), SideTraits<M::them>::occupant);
}

template <int Side> bool IsInCheck(const Position& p)
{
    using S = SideTraits<Side>;
    constexpr int Enemy = S::them;
    return SquareAttackedBy<Enemy, false>(p, p.pieceSquare[S::kingSlot]);
}

template SearchMoveResult MakeSearchMove<WHITE>(Position&, Move);
template SearchMoveResult MakeSearchMove<BLACK>(Position&, Move);
template SearchMoveResult MakeSearchMove<WHITE>(Position&, const Position&, Move);
template SearchMoveResult MakeSearchMove<BLACK>(Position&, const Position&, Move);
template bool IsMoverKingAttacked<WHITE>(const Position&, Move);
template bool IsMoverKingAttacked<BLACK>(const Position&, Move);
template bool IsMoverKingAttacked<WHITE>(const Position&, Move, bool);
template bool IsMoverKingAttacked<BLACK>(const Position&, Move, bool);
template bool IsInCheck<WHITE>(const Position&);
template bool IsInCheck<BLACK>(const Position&);
