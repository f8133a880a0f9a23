#pragma once
// The pseudo-legal listing that the game generator and the search's generator share, and the
// walk of the slots under it that the capture listing shares too: the slots of one side in order
// (pawn table walks with their skips, piece table walks that stop at the first occupied square of a
// ray), then en passant, derived only from the move just played, then short and long castling when
// the squares the king and the rook pass or reach are empty but for the two of them. Whether a move
// leaves the king attacked is left to the caller. The list is not terminated; its room is MAX_MOVES
// words.

#include "board/castling.h"
#include "board/position.h"
#include "board/sidetraits.h"
#include "board/tables.h"
#include "board/types.h"

// Appends a move while the list has room; the terminator always fits.
inline void AddMove(Move* list, int& n, Move m)
{
    if (n < MAX_MOVES - 1)
        list[n++] = m;
}

inline void AddPromotions(Move* list, int& n, int from, int to)
{
    AddMove(list, n, MakeMove(from, to, MOVE_PROMOTE_QUEEN));
    AddMove(list, n, MakeMove(from, to, MOVE_PROMOTE_ROOK));
    AddMove(list, n, MakeMove(from, to, MOVE_PROMOTE_BISHOP));
    AddMove(list, n, MakeMove(from, to, MOVE_PROMOTE_KNIGHT));
}

// Which moves a walk of the slots gives: all of them, or only captures and promotions by a push
// (the quiescence search's list).
enum class SlotWalk { AllMoves, Captures };

// Walks the slots of Us in order through the move tables and hands each move found to
// add(slot, from, to, victim, promotion), victim being the board's entry on the target (EMPTY for
// a push). A capture walk passes over the pushes that promote on nothing but an empty square,
// and over every quiet piece move.
template <int Us, SlotWalk Walk, typename Add> inline void WalkSlots(const Position& p, Add&& add)
{
    using U = SideTraits<Us>;
    using T = SideTraits<Us ^ 1>;
    for (int slot = U::base; slot < U::base + 16; ++slot) {
        const int from = p.pieceSquare[slot];
        if (from < 0)
            continue;
        const int kind = p.pieceKind[slot];
        if (kind == U::pawnKind) {
            const PawnTableEntry* e = pawnMoves[Us][from];
            while (e->target >= 0) {
                const PawnTableEntry& entry = *e;
                const int to = entry.target;
                const int victim = p.board[to];
                if (entry.flags & PAWN_PUSH) {
                    if constexpr (Walk == SlotWalk::AllMoves) {
                        const bool open = victim == EMPTY;
                        e += open ? 1 : entry.skip;
                        if (open)
                            add(slot, from, to, victim, (entry.flags & PAWN_PROMOTION) != 0);
                    } else {
                        e += entry.skip;
                        if (victim == EMPTY && (entry.flags & PAWN_PROMOTION))
                            add(slot, from, to, victim, true);
                    }
                    continue;
                }
                e += 1;
                if (Occupant(victim) == T::occupant)
                    add(slot, from, to, victim, (entry.flags & PAWN_PROMOTION) != 0);
            }
        } else {
            const MoveTableEntry* e = pieceMoves[kind][from];
            while (e->target >= 0) {
                const int to = e->target;
                const int victim = p.board[to];
                const int occupant = Occupant(victim);
                if (occupant == OCCUPANT_EMPTY) {
                    if constexpr (Walk == SlotWalk::AllMoves)
                        add(slot, from, to, victim, false);
                    e += 1;
                } else {
                    if (occupant == T::occupant)
                        add(slot, from, to, victim, false);
                    e += e->skip;
                }
            }
        }
    }
}

// Lists the moves of Us in p, lastMove being the opponent's move that led to p (0 for none);
// returns how many were listed.
template <int Us> int ListMoves(const Position& p, Move lastMove, Move* list)
{
    using U = SideTraits<Us>;
    using T = SideTraits<Us ^ 1>;
    int n = 0;

    WalkSlots<Us, SlotWalk::AllMoves>(p, [&](int, int from, int to, int, bool promotion) {
        if (promotion)
            AddPromotions(list, n, from, to);
        else
            AddMove(list, n, MakeMove(from, to));
    });

    // En passant comes only from the double step just played.
    if (lastMove != 0) {
        const int from = MoveFrom(lastMove);
        const int to = MoveTo(lastMove);
        const int mover = p.board[to];
        if (mover != EMPTY && p.pieceKind[mover] == T::pawnKind
            && RankOf(from) == T::doubleStepFromRank && RankOf(to) == T::doubleStepToRank) {
            const int target = to + U::forward;
            if (FileOf(to) > 0) {
                const int left = p.board[to - 1];
                if (Occupant(left) == U::occupant && p.pieceKind[left] == U::pawnKind)
                    AddMove(list, n, MakeMove(to - 1, target, MOVE_EN_PASSANT));
            }
            if (FileOf(to) < 7) {
                const int right = p.board[to + 1];
                if (Occupant(right) == U::occupant && p.pieceKind[right] == U::pawnKind)
                    AddMove(list, n, MakeMove(to + 1, target, MOVE_EN_PASSANT));
            }
        }
    }

    if (p.castleShort[Us] == CASTLE_AVAILABLE && CastlingListed<Us>(p, true))
        AddMove(list, n, CastlingMoveIn<Us>(p, true));
    if (p.castleLong[Us] == CASTLE_AVAILABLE && CastlingListed<Us>(p, false))
        AddMove(list, n, CastlingMoveIn<Us>(p, false));
    return n;
}
