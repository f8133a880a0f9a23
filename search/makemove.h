#pragma once
// Move making inside the search. Every node copies its parent's record and plays one
// pseudo-legal move on the copy; besides the board, slots, kinds, values, counts, material and
// castling statuses, the move keeps hashKey, pawnHashKey, pstSum and pawnFiles current, so no
// node recomputes a key or a sum. Legality is tested afterwards on the copy.
//
// pstSum is the classic evaluation's term (its piece-square table, eval/prepare.h): the moves
// are played with KeepsPst = false by a search that never evaluates with it (the modern one),
// which then neither reads the table nor keeps the sum; everything else is kept alike.
//
// The colour in a name is the colour of the move (MakeSearchMoveBlack plays a black move, the
// one a White node receives) or of the king tested (IsInCheckWhite: White to move).

#include <cassert>
#include <cstdint>
#include <cstring>

#include "board/attacks.h"
#include "board/castling.h"
#include "board/hashkeys.h"
#include "board/position.h"
#include "board/positioncopy.h"
#include "board/sidetraits.h"
#include "board/tables.h"
#include "board/types.h"
#include "eval/prepare.h"
#include "search/recordcheck.h"

struct SearchMoveResult {
    int moved; // the moving slot
    int captured; // the captured slot (the victim for en passant), or EMPTY
};

// Plays move m of Mover on p. m comes from a list generated for p or from the table and must be
// pseudo-legal there; only its low 16 bits are read. Debug builds check the whole record
// afterwards (FirstStaleField), so p must be a complete record (PrepareSearchRoot, or a
// descendant of one).
template <int Mover, bool KeepsPst = true> SearchMoveResult MakeSearchMove(Position& p, Move m);

// The same move on child, a copy of parent just made (CopyPosition): the fields the move reads
// before it changes them are read from parent. The result on child is the same as that of
// MakeSearchMove(child, m).
template <int Mover, bool KeepsPst = true>
SearchMoveResult MakeSearchMove(Position& child, const Position& parent, Move m);

// After Mover played m on p: is Mover's king attacked? For castling, also the squares the king
// passed and its origin (tested from its goal back, with the rook already moved).
template <int Mover> [[nodiscard]] bool IsMoverKingAttacked(const Position& p, Move m);

// The same answer, faster, for a caller that knows whether Mover was in check before m: out of
// check, a move of another piece than the king (not castling, not en passant) can expose the
// king only along the line from the king through m's from-square, and only when it leaves one
// of the lines that LinesToKing found before m. looked, when given, is LookedSquares before m:
// out of check, any other move than castling or en passant from a square off it is let through
// at once. wasInCheck and looked must be the true state of the parent,
// never a guess: a wrong one lets an illegal move through.
template <int Mover>
[[nodiscard]] bool IsMoverKingAttacked(
    const Position& p, Move m, bool wasInCheck, uint64_t looked = ~uint64_t { 0 });

// The two tests with the caller's attack test: attacked(square) tells whether a piece of the
// other side (its king included) attacks square in p.
template <int Mover, typename Attacked>
[[nodiscard]] bool IsMoverKingAttackedWith(const Position& p, Move m, Attacked attacked);
template <int Mover, typename Attacked>
[[nodiscard]] bool IsMoverKingAttackedWith(
    const Position& p, Move m, bool wasInCheck, uint64_t looked, Attacked attacked);

// With Side to move: is its king attacked by an enemy piece other than the enemy king?
template <int Side> [[nodiscard]] bool IsInCheck(const Position& p);

// The bodies follow in this header so that the node loops that call them can inline them.
namespace makemove_detail {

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
template <int Victim, bool KeepsPst>
inline void RemoveVictim(Position& p, const Position& src, int x, int square, TotalsChange& c)
{
    using V = SideTraits<Victim>;
    const int kind = src.pieceKind[x];
    p.pieceSquare[x] = NO_SQUARE;
    c.material -= V::sign * src.pieceValue[x];
    if constexpr (KeepsPst)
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
template <int Mover, bool KeepsPst>
[[gnu::always_inline]] inline SearchMoveResult PlaySearchMove(
    Position& p, const Position& src, Move m)
{
    using M = SideTraits<Mover>;
    constexpr int Victim = M::them;

    constexpr uint32_t castlingSlots
        = 1u << M::kingSlot | 1u << M::rookShortSlot | 1u << M::rookLongSlot;

    const int from = MoveFrom(m);
    const int to = MoveTo(m);
    const int s = src.board[from];
    assert(Occupant(s) == M::occupant);
    // A castling king may land on its own rook's square: that is no capture.
    int x = IsCastling(m) ? EMPTY : src.board[to];
    assert(x == EMPTY || Occupant(x) == SideTraits<Victim>::occupant);
    const int kind = src.pieceKind[s];
    p.board[from] = EMPTY;
    p.board[to] = s;
    p.pieceSquare[s] = to;
    TotalsChange c;

    // Step 1: the mover's own terms.
    if constexpr (KeepsPst) {
        const int32_t* pst = pieceSquareTable[Mover][kind];
        c.pstSum = M::sign * (pst[to] - pst[from]);
    }
    c.hashKey = Pair(HashIndex(Mover, kind, from)) ^ Pair(HashIndex(Mover, kind, to));
    if (kind == M::pawnKind)
        c.pawnHashKey = c.hashKey;

    // Step 2: a capture on the to-square.
    if (x != EMPTY) {
        RemoveVictim<Victim, KeepsPst>(p, src, x, to, c);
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
        if ((castlingSlots >> s & 1) != 0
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
        const auto [rook, home, castled] = CastlingRookIn<Mover>(src, isShort);
        assert(src.board[home] == rook && src.pieceKind[rook] == ROOK);
        // The king already stands on its goal; the rook's square is emptied unless the king
        // took it, and the rook goes to its goal (the king's old square, possibly).
        if (home != to)
            p.board[home] = EMPTY;
        p.board[castled] = rook;
        p.pieceSquare[rook] = castled;
        const int before = CastleComponent(p, Mover);
        p.castleShort[Mover] = isShort ? CASTLE_DONE : CASTLE_LOST;
        p.castleLong[Mover] = isShort ? CASTLE_LOST : CASTLE_DONE;
        c.hashKey ^= CastleChange(before, CastleComponent(p, Mover))
            ^ Pair(HashIndex(Mover, ROOK, home)) ^ Pair(HashIndex(Mover, ROOK, castled));
        if constexpr (KeepsPst) {
            const int32_t* rookPst = pieceSquareTable[Mover][ROOK];
            c.pstSum += M::sign * (rookPst[castled] - rookPst[home]);
        }
        break;
    }
    case MOVE_EN_PASSANT: {
        const int victimSquare = to - M::forward;
        x = p.board[victimSquare];
        assert(Occupant(x) == SideTraits<Victim>::occupant);
        p.board[victimSquare] = EMPTY;
        RemoveVictim<Victim, KeepsPst>(p, src, x, victimSquare, c);
        PawnChangedFile<Mover>(p, FileOf(from), FileOf(to));
        break;
    }
    default: { // promotions
        const int newKind = PromotionKind(m);
        const int newValue = src.pieceValue[promotionReferenceSlot[newKind]];
        c.material += M::sign * (newValue - src.pieceValue[s]);
        p.pieceCount[Mover] = src.pieceCount[Mover] + 1;
        p.pawnCount[Mover] = src.pawnCount[Mover] - 1;
        if constexpr (KeepsPst)
            c.pstSum += M::sign
                * (pieceSquareTable[Mover][newKind][to] - pieceSquareTable[Mover][kind][to]);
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
    if constexpr (KeepsPst)
        p.pstSum = src.pstSum + c.pstSum;
    SetKeyPair(p.hashKey, KeyPair(src.hashKey) ^ c.hashKey);
    SetKeyPair(p.pawnHashKey, KeyPair(src.pawnHashKey) ^ c.pawnHashKey);
    assert(FirstStaleField(p, KeepsPst) == nullptr && "a search move left a stale field");
    return { s, x };
}

} // namespace makemove_detail

template <int Mover, bool KeepsPst> inline SearchMoveResult MakeSearchMove(Position& p, Move m)
{
    return makemove_detail::PlaySearchMove<Mover, KeepsPst>(p, p, m);
}

template <int Mover, bool KeepsPst>
[[gnu::always_inline]] inline SearchMoveResult MakeSearchMove(
    Position& child, const Position& parent, Move m)
{
    return makemove_detail::PlaySearchMove<Mover, KeepsPst>(child, parent, m);
}

template <int Mover, typename Attacked>
inline bool IsMoverKingAttackedWith(const Position& p, Move m, Attacked attacked)
{
    using M = SideTraits<Mover>;
    if (attacked(p.pieceSquare[M::kingSlot]))
        return true;
    if (!IsCastling(m))
        return false;
    return KingPathAttacked(MoveFrom(m), MoveTo(m), true, attacked);
}

template <int Mover, typename Attacked>
[[gnu::always_inline]] inline bool IsMoverKingAttackedWith(
    const Position& p, Move m, bool wasInCheck, uint64_t looked, Attacked attacked)
{
    using M = SideTraits<Mover>;
    const Move kind = MoveKind(m);
    const bool plain = kind == MOVE_NORMAL || IsPromotion(m);
    if (!wasInCheck && (looked >> MoveFrom(m) & 1) == 0 && plain)
        return false;
    const int king = p.pieceSquare[M::kingSlot];
    if (wasInCheck || MoveTo(m) == king || !plain)
        return IsMoverKingAttackedWith<Mover>(p, m, attacked);
    return LineOpenedToKing(p, king, MoveFrom(m), MoveTo(m), SideTraits<M::them>::occupant);
}

// The board's attack test for the legality tests: is square attacked by the side that did not
// play (its king included)?
template <int Mover> inline auto BoardAttacks(const Position& p)
{
    return [&p](int square) { return SquareAttackedBy<SideTraits<Mover>::them, true>(p, square); };
}

template <int Mover> inline bool IsMoverKingAttacked(const Position& p, Move m)
{
    return IsMoverKingAttackedWith<Mover>(p, m, BoardAttacks<Mover>(p));
}

template <int Mover>
[[gnu::always_inline]] inline bool IsMoverKingAttacked(
    const Position& p, Move m, bool wasInCheck, uint64_t looked)
{
    return IsMoverKingAttackedWith<Mover>(p, m, wasInCheck, looked, BoardAttacks<Mover>(p));
}

template <int Side> inline bool IsInCheck(const Position& p)
{
    using S = SideTraits<Side>;
    constexpr int Enemy = S::them;
    return SquareAttackedBy<Enemy, false>(p, p.pieceSquare[S::kingSlot]);
}

// The child step of a search node: plays m of Us on child (a copy of parent just made), tests
// its legality with kingAttacked(child), and on a legal move records lastMove (m and the
// captured slot) and counts the ply. Returns false for an illegal move; child is then spoiled.
template <int Us, bool KeepsPst = true, typename KingAttacked>
[[nodiscard]] [[gnu::always_inline]] inline bool PlayChildWith(
    Position& child, const Position& parent, Move m, KingAttacked kingAttacked)
{
    const SearchMoveResult made = MakeSearchMove<Us, KeepsPst>(child, parent, m);
    if (kingAttacked(child))
        return false;
    child.lastMove
        = static_cast<int32_t>((static_cast<uint32_t>(made.captured) << 16) | (m & MOVE_LOW_MASK));
    child.ply += 1;
    return true;
}

// The same with the board's legality test, from the parent's true check state; looked is
// LookedSquares of the parent.
template <int Us>
[[nodiscard]] inline bool PlayChild(
    Position& child, const Position& parent, Move m, bool parentInCheck, uint64_t looked)
{
    return PlayChildWith<Us>(child, parent, m, [&](const Position& played) {
        return IsMoverKingAttacked<Us>(played, m, parentInCheck, looked);
    });
}

inline SearchMoveResult MakeSearchMoveWhite(Position& p, Move m)
{
    return MakeSearchMove<WHITE>(p, m);
}
inline SearchMoveResult MakeSearchMoveBlack(Position& p, Move m)
{
    return MakeSearchMove<BLACK>(p, m);
}
[[nodiscard]] inline bool IsMoverKingAttackedWhite(const Position& p, Move m)
{
    return IsMoverKingAttacked<WHITE>(p, m);
}
[[nodiscard]] inline bool IsMoverKingAttackedBlack(const Position& p, Move m)
{
    return IsMoverKingAttacked<BLACK>(p, m);
}
[[nodiscard]] inline bool IsInCheckWhite(const Position& p)
{
    return IsInCheck<WHITE>(p);
}
[[nodiscard]] inline bool IsInCheckBlack(const Position& p)
{
    return IsInCheck<BLACK>(p);
}
