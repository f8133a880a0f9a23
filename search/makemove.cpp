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

// Adds (or takes out: the same) a component of hashKeyPair to a two-word key.
inline void XorPair(uint32_t key[2], uint64_t pair)
{
    uint64_t both;
    std::memcpy(&both, key, sizeof both);
    both ^= pair;
    std::memcpy(key, &both, sizeof both);
}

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

// Removes the piece of Victim in slot x standing on square (captured by the other side).
template <int Victim> inline void RemoveVictim(Position& p, int x, int square)
{
    using V = SideTraits<Victim>;
    const int kind = p.pieceKind[x];
    p.pieceSquare[x] = NO_SQUARE;
    p.material -= V::sign * p.pieceValue[x];
    p.pstSum -= V::sign * pieceSquareTable[Victim][kind][square];
    const uint64_t component = Pair(HashIndex(Victim, kind, square));
    XorPair(p.hashKey, component);
    if (kind == V::pawnKind) {
        p.pawnCount[Victim] -= 1;
        XorPair(p.pawnHashKey, component);
        PawnLeftFile<Victim>(p, FileOf(square));
    } else {
        p.pieceCount[Victim] -= 1;
    }
}

// A pawn of Mover captured from file `from` onto file `to`.
template <int Mover> inline void PawnChangedFile(Position& p, int fromFile, int toFile)
{
    p.pawnFiles[Mover] |= 1 << toFile;
    PawnLeftFile<Mover>(p, fromFile);
}

} // namespace

// Plays m and keeps every derived field by the few terms that change.
template <int Mover> SearchMoveResult MakeSearchMove(Position& p, Move m)
{
    using M = SideTraits<Mover>;
    constexpr int Victim = M::them;

    const int from = MoveFrom(m);
    const int to = MoveTo(m);
    const int s = p.board[from];
    assert(Occupant(s) == M::occupant);
    int x = p.board[to];
    assert(x == EMPTY || Occupant(x) == SideTraits<Victim>::occupant);
    p.board[from] = EMPTY;
    p.board[to] = s;
    p.pieceSquare[s] = to;

    // Step 1: the mover's own terms.
    const int kind = p.pieceKind[s];
    const int32_t* pst = pieceSquareTable[Mover][kind];
    p.pstSum += M::sign * (pst[to] - pst[from]);
    const uint64_t moved = Pair(HashIndex(Mover, kind, from)) ^ Pair(HashIndex(Mover, kind, to));
    XorPair(p.hashKey, moved);
    if (kind == M::pawnKind)
        XorPair(p.pawnHashKey, moved);

    // Step 2: a capture on the to-square.
    if (x != EMPTY) {
        RemoveVictim<Victim>(p, x, to);
        using V = SideTraits<Victim>;
        if ((x == V::rookShortSlot && p.castleShort[Victim] == CASTLE_AVAILABLE)
            || (x == V::rookLongSlot && p.castleLong[Victim] == CASTLE_AVAILABLE)) {
            const int before = CastleComponent(p, Victim);
            if (x == V::rookShortSlot)
                p.castleShort[Victim] = CASTLE_LOST;
            else
                p.castleLong[Victim] = CASTLE_LOST;
            XorPair(p.hashKey, CastleChange(before, CastleComponent(p, Victim)));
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
                XorPair(p.hashKey, CastleChange(before, after));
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
        XorPair(p.hashKey,
            CastleChange(before, CastleComponent(p, Mover)) ^ Pair(HashIndex(Mover, ROOK, home))
                ^ Pair(HashIndex(Mover, ROOK, castled)));
        const int32_t* rookPst = pieceSquareTable[Mover][ROOK];
        p.pstSum += M::sign * (rookPst[castled] - rookPst[home]);
        break;
    }
    case MOVE_EN_PASSANT: {
        const int victimSquare = to - M::forward;
        x = p.board[victimSquare];
        assert(Occupant(x) == SideTraits<Victim>::occupant);
        p.board[victimSquare] = EMPTY;
        RemoveVictim<Victim>(p, x, victimSquare);
        PawnChangedFile<Mover>(p, FileOf(from), FileOf(to));
        break;
    }
    default: { // promotions
        const int newKind = PromotionKind(m);
        const int newValue = p.pieceValue[promotionReferenceSlot[newKind]];
        p.material += M::sign * (newValue - p.pieceValue[s]);
        p.pieceCount[Mover] += 1;
        p.pawnCount[Mover] -= 1;
        p.pstSum += M::sign * (pieceSquareTable[Mover][newKind][to] - pst[to]);
        p.pieceValue[s] = newValue;
        p.pieceKind[s] = newKind;
        const uint64_t pawn = Pair(HashIndex(Mover, M::pawnKind, to));
        XorPair(p.hashKey, pawn ^ Pair(HashIndex(Mover, newKind, to)));
        XorPair(p.pawnHashKey, pawn);
        PawnLeftFile<Mover>(p, FileOf(to));
        break;
    }
    }
    assert(FirstStaleField(p) == nullptr && "a search move left a stale field");
    return { s, x };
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
template bool IsMoverKingAttacked<WHITE>(const Position&, Move);
template bool IsMoverKingAttacked<BLACK>(const Position&, Move);
template bool IsMoverKingAttacked<WHITE>(const Position&, Move, bool);
template bool IsMoverKingAttacked<BLACK>(const Position&, Move, bool);
template bool IsInCheck<WHITE>(const Position&);
template bool IsInCheck<BLACK>(const Position&);
