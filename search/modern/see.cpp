#include "search/modern/see.h"

#include <cassert>
#include <cstdlib>

#include "board/castling.h"
#include "board/tables.h"
#include "search/modern/constants.h"

namespace modern {

namespace {

constexpr uint64_t Bit(int square)
{
    return uint64_t { 1 } << square;
}

// The kind standing on square for the exchange: -1 when empty or taken off.
inline int KindOn(const Position& p, int square, uint64_t removed)
{
    const int slot = p.board[square];
    if (slot == EMPTY || (removed & Bit(square)) != 0)
        return -1;
    return p.pieceKind[slot];
}

inline bool SideOn(const Position& p, int square, int side)
{
    const int slot = p.board[square];
    return Occupant(slot) == (side == WHITE ? OCCUPANT_WHITE : OCCUPANT_BLACK);
}

// The kind a move puts on the to-square, and what it captures there (for en passant the pawn
// behind), in exchange values.
inline int CapturedValue(const Position& p, Move m)
{
    if (MoveKind(m) == MOVE_EN_PASSANT)
        return SEE_VALUE[WHITE_PAWN];
    const int victim = CapturedOnTarget(p, m);
    return victim == EMPTY ? 0 : SEE_VALUE[p.pieceKind[victim]];
}

} // namespace

int LeastValuableAttacker(const Position& p, int square, int side, uint64_t removed)
{
    assert(square >= 0 && square < 64);
    const int pawnKind = side == WHITE ? WHITE_PAWN : BLACK_PAWN;
    // Pawns: from behind the square as the side sees it.
    const int file = FileOf(square);
    const int behind = side == WHITE ? square - 8 : square + 8;
    if (behind >= 0 && behind < 64) {
        if (file > 0 && SideOn(p, behind - 1, side) && KindOn(p, behind - 1, removed) == pawnKind)
            return behind - 1;
        if (file < 7 && SideOn(p, behind + 1, side) && KindOn(p, behind + 1, removed) == pawnKind)
            return behind + 1;
    }
    for (const MoveTableEntry* e = pieceMoves[KNIGHT][square]; e->target >= 0; ++e)
        if (SideOn(p, e->target, side) && KindOn(p, e->target, removed) == KNIGHT)
            return e->target;
    // Sliders: the first piece on each ray, the best of them by value.
    int best = -1;
    int bestValue = 1 << 30;
    for (const MoveTableEntry* e = pieceMoves[QUEEN][square]; e->target >= 0;) {
        const int kind = KindOn(p, e->target, removed);
        if (kind < 0) {
            ++e;
            continue;
        }
        if (SideOn(p, e->target, side)) {
            const bool straight = stepClass[std::abs(lineStep[square][e->target])] == STEP_STRAIGHT;
            if ((kind == QUEEN || kind == (straight ? ROOK : BISHOP))
                && SEE_VALUE[kind] < bestValue) {
                best = e->target;
                bestValue = SEE_VALUE[kind];
            }
        }
        e += e->skip;
    }
    if (best >= 0)
        return best;
    const int king = p.pieceSquare[side == WHITE ? SLOT_KING : BLACK_BASE + SLOT_KING];
    if (king >= 0 && (removed & Bit(king)) == 0 && squareDistance[square][king] == 1)
        return king;
    return -1;
}

int LeastValuableAttacker(
    const Position& p, const PieceSets& s, int square, int side, uint64_t removed)
{
    assert(square >= 0 && square < 64);
    const Bitboard mine = s.side[side] & ~removed;
    // The square of a lone attacker; a tie of one kind goes to the walk, for its order.
    auto pick = [&](Bitboard b) {
        return (b & (b - 1)) == 0 ? LowestSquare(b)
                                  : LeastValuableAttacker(p, square, side, removed);
    };
    const Bitboard target = SquareBit(square);
    // Pawns of side attack the square from where a pawn of the other side on it would attack.
    Bitboard b = (side == WHITE ? PawnAttacks<BLACK>(target) : PawnAttacks<WHITE>(target)) & mine
        & s.kind[side == WHITE ? WHITE_PAWN : BLACK_PAWN];
    if (b != 0)
        return LowestSquare(b); // the walk, too, looks at the lower square first
    b = KnightAttacks(square) & mine & s.kind[KNIGHT];
    if (b != 0)
        return pick(b);
    const Bitboard occupied = s.Occupied() & ~removed;
    const Bitboard diagonal = BishopAttacks(square, occupied);
    b = diagonal & mine & s.kind[BISHOP];
    if (b != 0)
        return pick(b);
    const Bitboard straight = RookAttacks(square, occupied);
    b = straight & mine & s.kind[ROOK];
    if (b != 0)
        return pick(b);
    b = (diagonal | straight) & mine & s.kind[QUEEN];
    if (b != 0)
        return pick(b);
    b = KingAttacks(square) & mine & s.kind[KING];
    return b != 0 ? LowestSquare(b) : -1;
}

namespace {

// The exchange on the move's to-square, with attackers(square, side, removed) finding each
// side's least valuable one.
template <typename Attackers>
inline bool SeeAtLeastWith(const Position& p, Move m, int side, int threshold, Attackers attackers)
{
    const Move kind = MoveKind(m);
    if (kind == MOVE_CASTLE_SHORT || kind == MOVE_CASTLE_LONG)
        return threshold <= 0;
    const int from = MoveFrom(m);
    const int to = MoveTo(m);
    int moverValue = SEE_VALUE[p.pieceKind[p.board[from]]];
    int swap = CapturedValue(p, m) - threshold;
    if (IsPromotion(m)) {
        const int promoted = SEE_VALUE[PromotionKind(m)];
        swap += promoted - SEE_VALUE[WHITE_PAWN];
        moverValue = promoted;
    }
    if (swap < 0)
        return false;
    swap = moverValue - swap;
    if (swap <= 0)
        return true;
    uint64_t removed = Bit(from);
    if (kind == MOVE_EN_PASSANT)
        removed |= Bit(side == WHITE ? to - 8 : to + 8);
    int stm = side;
    int result = 1;
    for (;;) {
        stm ^= 1;
        const int attacker = attackers(to, stm, removed);
        if (attacker < 0)
            break;
        result ^= 1;
        const int attackerKind = p.pieceKind[p.board[attacker]];
        if (attackerKind == KING) {
            // The king may take only when the other side has nothing left to take back.
            return attackers(to, stm ^ 1, removed | Bit(attacker)) >= 0 ? result ^ 1 : result;
        }
        swap = SEE_VALUE[attackerKind] - swap;
        if (swap < result)
            break;
        removed |= Bit(attacker);
    }
    return result != 0;
}

} // namespace

bool SeeAtLeast(const Position& p, Move m, int side, int threshold)
{
    return SeeAtLeastWith(p, m, side, threshold, [&](int square, int stm, uint64_t removed) {
        return LeastValuableAttacker(p, square, stm, removed);
    });
}

bool SeeAtLeast(const Position& p, const PieceSets& s, Move m, int side, int threshold)
{
    return SeeAtLeastWith(p, m, side, threshold, [&](int square, int stm, uint64_t removed) {
        return LeastValuableAttacker(p, s, square, stm, removed);
    });
}

int SeeValue(const Position& p, Move m, int side)
{
    // The largest threshold the move still reaches, by bisection over the exchange values.
    int low = -SEE_VALUE[QUEEN] * 2;
    int high = SEE_VALUE[QUEEN] * 2;
    while (low < high) {
        const int mid = low + (high - low + 1) / 2;
        if (SeeAtLeast(p, m, side, mid))
            low = mid;
        else
            high = mid - 1;
    }
    return low;
}

} // namespace modern
