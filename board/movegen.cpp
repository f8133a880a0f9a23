#include "board/movegen.h"

#include <bit>
#include <cassert>
#include <cstdint>
#include <cstdlib>

#include "board/attacks.h"
#include "board/castling.h"
#include "board/movelisting.h"
#include "board/positioncopy.h"
#include "board/sidetraits.h"
#include "board/tables.h"

namespace {

// Is square attacked by a piece of Attacker? The generator asks from the square (SquareAttackedBy):
// the same answer as the slot loop of IsSquareAttacked, with fewer pieces looked at in a
// crowded position.
template <int Attacker> inline bool Attacked(int square, const Position& p)
{
    return SquareAttackedBy<Attacker, true>(p, square);
}

// Takes the captured slot off the board's totals (its square is already reused or emptied).
template <int Mover> void RemoveCaptured(Position& p, int captured)
{
    constexpr int materialSign = Mover == WHITE ? 1 : -1;
    p.pieceSquare[captured] = NO_SQUARE;
    p.material += materialSign * p.pieceValue[captured];
    if (p.pieceKind[captured] == SideTraits<Mover ^ 1>::pawnKind)
        p.pawnCount[Mover ^ 1] -= 1;
    else
        p.pieceCount[Mover ^ 1] -= 1;
}

// Plays move m of side Mover on p, keeping every field the generator keeps; returns the
// captured slot or EMPTY.
template <int Mover> int PlayGeneratorMove(Position& p, Move m)
{
    using M = SideTraits<Mover>;
    using V = SideTraits<Mover ^ 1>; // the side that may lose a piece
    constexpr int materialSign = Mover == WHITE ? 1 : -1;

    if (IsCastling(m)) {
        const bool isShort = MoveKind(m) == MOVE_CASTLE_SHORT;
        PlaceCastlingPieces<Mover>(p, m, CastlingRookIn<Mover>(p, isShort));
        p.castleShort[Mover] = isShort ? CASTLE_DONE : CASTLE_LOST;
        p.castleLong[Mover] = isShort ? CASTLE_LOST : CASTLE_DONE;
        return EMPTY;
    }

    const int from = MoveFrom(m);
    const int to = MoveTo(m);
    const int s = p.board[from];
    p.board[from] = EMPTY;
    int captured = p.board[to];
    p.board[to] = s;
    p.pieceSquare[s] = to;

    if (captured != EMPTY) {
        RemoveCaptured<Mover>(p, captured);
        if (p.castleShort[Mover ^ 1] == CASTLE_AVAILABLE && captured == V::base + SLOT_ROOK_SHORT)
            p.castleShort[Mover ^ 1] = CASTLE_LOST;
        else if (p.castleLong[Mover ^ 1] == CASTLE_AVAILABLE
            && captured == V::base + SLOT_ROOK_LONG)
            p.castleLong[Mover ^ 1] = CASTLE_LOST;
    }

    switch (MoveKind(m)) {
    case MOVE_NORMAL:
        if (p.castleShort[Mover] == CASTLE_AVAILABLE || p.castleLong[Mover] == CASTLE_AVAILABLE) {
            if (s == M::base + SLOT_KING) {
                p.castleShort[Mover] = CASTLE_LOST;
                p.castleLong[Mover] = CASTLE_LOST;
            }
            if (s == M::base + SLOT_ROOK_SHORT && p.castleShort[Mover] == CASTLE_AVAILABLE)
                p.castleShort[Mover] = CASTLE_LOST;
            if (s == M::base + SLOT_ROOK_LONG && p.castleLong[Mover] == CASTLE_AVAILABLE)
                p.castleLong[Mover] = CASTLE_LOST;
        }
        break;
    case MOVE_EN_PASSANT: {
        const int victimSquare = to - M::forward;
        captured = p.board[victimSquare];
        p.board[victimSquare] = EMPTY;
        RemoveCaptured<Mover>(p, captured);
        break;
    }
    default: { // promotions; White's reference slots give the new value for either colour
        const int kind = PromotionKind(m);
        const int newValue = p.pieceValue[promotionReferenceSlot[kind]];
        p.pieceKind[s] = kind;
        p.material += materialSign * (newValue - p.pieceValue[s]);
        p.pawnCount[Mover] -= 1;
        p.pieceCount[Mover] += 1;
        p.pieceValue[s] = newValue;
        break;
    }
    }
    return captured;
}

// Where the pieces of one side stand in a node, by what they attack: queens and rooks along
// straight lines, queens and bishops along diagonals, knights, and the king. The trials of a
// node's moves never move these pieces, they can only capture one (the square `gone`).
struct SideMen {
    uint64_t straight = 0;
    uint64_t diagonal = 0;
    uint64_t knights = 0;
    int king = 0;
};

template <int Side> SideMen FindMen(const Position& p)
{
    using S = SideTraits<Side>;
    SideMen men;
    men.king = p.pieceSquare[S::kingSlot];
    for (int slot = S::base + SLOT_QUEEN; slot < S::base + 16; ++slot) {
        const int q = p.pieceSquare[slot];
        if (q < 0)
            continue;
        const uint64_t bit = uint64_t { 1 } << q;
        switch (p.pieceKind[slot]) {
        case QUEEN:
            men.straight |= bit;
            men.diagonal |= bit;
            break;
        case ROOK:
            men.straight |= bit;
            break;
        case BISHOP:
            men.diagonal |= bit;
            break;
        case KNIGHT:
            men.knights |= bit;
            break;
        default:
            break;
        }
    }
    return men;
}

// Is square attacked by a piece of Attacker, whose men are listed in men, less the one on gone
// (captured)? The same rules as SquareAttackedBy: knights and the king by where they stand,
// pawns from behind, and each slider on a line of its kind when nothing stands between.
template <int Attacker>
bool AttackedByMen(const Position& p, int square, const SideMen& men, uint64_t gone)
{
    if (PawnAttacks<Attacker>(p, square))
        return true;
    if ((knightSquares[square] & men.knights & ~gone) != 0)
        return true;
    if (squareDistance[square][men.king] == 1)
        return true;
    uint64_t sliders
        = ((men.straight & straightSquares[square]) | (men.diagonal & diagonalSquares[square]))
        & ~gone;
    while (sliders != 0) {
        const int q = std::countr_zero(sliders);
        sliders &= sliders - 1;
        const int step = lineStep[square][q];
        int t = square + step;
        while (t != q && p.board[t] == EMPTY)
            t += step;
        if (t == q)
            return true;
    }
    return false;
}

// Would move m of side Mover leave its king attacked (or, castling, cross or leave an attacked
// square; the square left only when CastlingOrigin)? Plays only what the attack test reads, on p
// itself, and puts it back.
template <int Mover, bool CastlingOrigin = true>
bool TrialLeavesKingAttacked(Position& p, Move m, const SideMen& men)
{
    using M = SideTraits<Mover>;
    constexpr int Enemy = Mover ^ 1;

    const int from = MoveFrom(m);
    const int to = MoveTo(m);
    const Move kind = MoveKind(m);
    if (kind == MOVE_CASTLE_SHORT || kind == MOVE_CASTLE_LONG) {
        // The king on its goal, then every square it leaves or passes, with the rook moved.
        const CastlingRook rook = CastlingRookIn<Mover>(p, kind == MOVE_CASTLE_SHORT);
        PlaceCastlingPieces<Mover>(p, m, rook);
        const auto attackedAt = [&](int square) { return AttackedByMen<Enemy>(p, square, men, 0); };
        const bool attacked
            = attackedAt(to) || KingPathAttacked(from, to, CastlingOrigin, attackedAt);
        UnplaceCastlingPieces<Mover>(p, m, rook);
        return attacked;
    }
    const int s = p.board[from];
    const int captured = p.board[to];

    p.board[from] = EMPTY;
    p.board[to] = s;
    p.pieceSquare[s] = to;
    if (captured != EMPTY)
        p.pieceSquare[captured] = NO_SQUARE;
    const uint64_t gone = captured != EMPTY ? uint64_t { 1 } << to : 0;

    bool attacked;
    if (kind != MOVE_EN_PASSANT) {
        attacked = AttackedByMen<Enemy>(p, p.pieceSquare[M::base + SLOT_KING], men, gone);
    } else {
        const int victimSquare = to - M::forward;
        const int victim = p.board[victimSquare];
        p.board[victimSquare] = EMPTY;
        p.pieceSquare[victim] = NO_SQUARE;
        attacked = AttackedByMen<Enemy>(p, p.pieceSquare[M::base + SLOT_KING], men, gone);
        p.board[victimSquare] = victim;
        p.pieceSquare[victim] = victimSquare;
    }

    p.board[to] = captured;
    p.board[from] = s;
    p.pieceSquare[s] = from;
    if (captured != EMPTY)
        p.pieceSquare[captured] = to;
    return attacked;
}

// Out of check, a move of another piece than the king (not en passant) can expose the king only
// along the line it leaves, which is read without playing the move, and only when it leaves one of
// the lines to the king; every other move is tried. The move is en passant, or comes from the
// king's square or one of those lines, or the king is in check.
template <int Us>
bool LookedLeavesKingAttacked(Position& p, Move m, int king, bool inCheck, const SideMen& men)
{
    const int from = MoveFrom(m);
    const Move kind = MoveKind(m);
    if (kind == MOVE_CASTLE_SHORT || kind == MOVE_CASTLE_LONG) {
        // The king's origin is attacked after castling only when it was before or when the
        // king's goal is attacked too: a line through the square the rook left reaches the goal
        // before the origin, and the king's and rook's new squares only block. So a king in
        // check may not castle, and one out of check needs only the squares it passes and
        // reaches tried.
        if (inCheck)
            return true;
        return TrialLeavesKingAttacked<Us, false>(p, m, men);
    }
    if (inCheck || from == king || kind == MOVE_EN_PASSANT)
        return TrialLeavesKingAttacked<Us>(p, m, men);
    return LineOpenedToKing(p, king, from, MoveTo(m), SideTraits<Us ^ 1>::occupant);
}

// Plays the opponent's move (if any) and lists the moves of Us; see the header for results.
// legalCount receives the number of legal moves listed (left alone without a list or when the
// move was illegal).
template <int Us>
uint32_t Generate(Move* list, Move opponentMove, Position& position, int& legalCount)
{
    constexpr int Them = Us ^ 1;
    using U = SideTraits<Us>;
    using T = SideTraits<Them>;
    assert((opponentMove & ~MOVE_LOW_MASK) == 0);

    alignas(POSITION_ALIGNMENT) Position cp;
    CopyPosition(cp, position);
    int captured = EMPTY;
    if (opponentMove != 0)
        captured = PlayGeneratorMove<Them>(cp, opponentMove);

    // The side that just moved (or, with no move, the side not to move) must not be in check;
    // castling must also not have crossed or left an attacked square.
    bool attacked = Attacked<Us>(cp.pieceSquare[T::base + SLOT_KING], cp);
    const Move kind = MoveKind(opponentMove);
    if (!attacked && (kind == MOVE_CASTLE_SHORT || kind == MOVE_CASTLE_LONG)) {
        attacked = KingPathAttacked(MoveFrom(opponentMove), MoveTo(opponentMove), true,
            [&](int square) { return Attacked<Us>(square, cp); });
    }
    if (attacked)
        return opponentMove | MOVE_ILLEGAL;
    cp.lastMove = static_cast<int32_t>(
        (static_cast<uint32_t>(captured) << 16) | (opponentMove & MOVE_LOW_MASK));
    if (!list)
        return opponentMove;

    const int n = ListMoves<Us>(cp, opponentMove, list);
    const int king = cp.pieceSquare[U::base + SLOT_KING];
    const SideMen men = FindMen<Them>(cp);
    const bool inCheck = AttackedByMen<Them>(cp, king, men, 0);
    const uint64_t looked = LookedSquares<Us>(cp, inCheck);
    // Out of check, a move from a square off the lines to the king, other than the king's own
    // and en passant, is legal at once; the others are looked at.
    int legal = 0;
    for (int i = 0; i < n; ++i) {
        const Move m = list[i];
        if ((looked >> MoveFrom(m) & 1) == 0 && MoveKind(m) != MOVE_EN_PASSANT)
            ++legal;
        else if (LookedLeavesKingAttacked<Us>(cp, m, king, inCheck, men))
            list[i] |= MOVE_ILLEGAL;
        else
            ++legal;
    }
    list[n] = 0;
    CopyPosition(position, cp);
    legalCount = legal;

    if (legal == 0)
        return inCheck ? STATUS_MATE : STATUS_STALEMATE;
    if (IsInsufficientMaterial(cp))
        return STATUS_INSUFFICIENT;
    return opponentMove;
}

} // namespace

uint32_t GenerateWhite(Move* list, Move blackMove, Position& position)
{
    int legal;
    return Generate<WHITE>(list, blackMove, position, legal);
}

uint32_t GenerateBlack(Move* list, Move whiteMove, Position& position)
{
    int legal;
    return Generate<BLACK>(list, whiteMove, position, legal);
}

uint32_t GenerateWhite(Move* list, Move blackMove, Position& position, int& legalCount)
{
    return Generate<WHITE>(list, blackMove, position, legalCount);
}

uint32_t GenerateBlack(Move* list, Move whiteMove, Position& position, int& legalCount)
{
    return Generate<BLACK>(list, whiteMove, position, legalCount);
}

bool IsCheckmated(int side, const Position& position)
{
    alignas(POSITION_ALIGNMENT) Position copy;
    CopyPosition(copy, position);
    MoveList list;
    return GenerateFor(side, list, 0, copy) == STATUS_MATE;
}

bool IsInsufficientMaterial(const Position& p)
{
    int pieces[2] = { 0, 0 };
    int lastSlot[2] = { -1, -1 };
    for (int side = 0; side < 2; ++side) {
        const int base = side * BLACK_BASE;
        for (int slot = base + 1; slot < base + 16; ++slot) {
            if (p.pieceSquare[slot] >= 0) {
                if (++pieces[side] > 1)
                    return false;
                lastSlot[side] = slot;
            }
        }
    }
    auto isMinor
        = [&](int slot) { return p.pieceKind[slot] == BISHOP || p.pieceKind[slot] == KNIGHT; };
    if (pieces[WHITE] == 0 && pieces[BLACK] == 0)
        return true;
    if (pieces[WHITE] + pieces[BLACK] == 1)
        return isMinor(lastSlot[pieces[WHITE] ? WHITE : BLACK]);
    // One piece each: only bishops on squares of one colour can never mate.
    const int w = lastSlot[WHITE];
    const int b = lastSlot[BLACK];
    if (p.pieceKind[w] != BISHOP || p.pieceKind[b] != BISHOP)
        return false;
    const int sw = p.pieceSquare[w];
    const int sb = p.pieceSquare[b];
    return IsDarkSquare(sw) == IsDarkSquare(sb);
}
