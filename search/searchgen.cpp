#include "search/searchgen.h"

#include <cassert>

#include "board/tables.h"
#include "search/searchside.h"

namespace {

// Appends while the list has room; the terminator always fits.
inline void Add(Move* list, int& n, Move m)
{
    if (n < MAX_MOVES - 1)
        list[n++] = m;
}

inline Move WithScore(Move m, int score)
{
    assert(score >= 0 && score <= 0xFFFF);
    return m | (static_cast<Move>(score) << 16);
}

} // namespace

template <int Us> int GenerateSearchMoves(const Position& p, Move incoming, Move* list)
{
    using U = SearchSide<Us>;
    using T = SearchSide<U::them>;
    int n = 0;

    for (int slot = U::base; slot < U::base + 16; ++slot) {
        const int from = p.pieceSquare[slot];
        if (from < 0)
            continue;
        const int kind = p.pieceKind[slot];
        if (kind == U::pawnKind) {
            const PawnTableEntry* e = pawnMoves[Us][from];
            while (e->target >= 0) {
                const PawnTableEntry& entry = *e;
                if (entry.flags & PAWN_PUSH) {
                    if (p.board[entry.target] != EMPTY) {
                        e += entry.skip; // a blocked single push also passes over the double one
                        continue;
                    }
                } else if (Occupant(p.board[entry.target]) != T::occupant) {
                    ++e;
                    continue;
                }
                ++e;
                if (entry.flags & PAWN_PROMOTION) {
                    Add(list, n, MakeMove(from, entry.target, MOVE_PROMOTE_QUEEN));
                    Add(list, n, MakeMove(from, entry.target, MOVE_PROMOTE_ROOK));
                    Add(list, n, MakeMove(from, entry.target, MOVE_PROMOTE_BISHOP));
                    Add(list, n, MakeMove(from, entry.target, MOVE_PROMOTE_KNIGHT));
                } else {
                    Add(list, n, MakeMove(from, entry.target));
                }
            }
        } else {
            const MoveTableEntry* e = pieceMoves[kind][from];
            while (e->target >= 0) {
                const int to = e->target;
                const int occupant = Occupant(p.board[to]);
                if (occupant == OCCUPANT_EMPTY) {
                    Add(list, n, MakeMove(from, to));
                    ++e;
                } else {
                    if (occupant == T::occupant)
                        Add(list, n, MakeMove(from, to));
                    e += e->skip;
                }
            }
        }
    }

    // En passant only right after the enemy pawn's double step.
    if (incoming != 0) {
        const int from = MoveFrom(incoming);
        const int to = MoveTo(incoming);
        const int mover = p.board[to];
        if (Occupant(mover) == T::occupant && p.pieceKind[mover] == T::pawnKind
            && RankOf(from) == T::doubleStepFromRank && RankOf(to) == T::doubleStepToRank) {
            const int target = to + U::forward;
            if (FileOf(to) > 0) {
                const int left = p.board[to - 1];
                if (Occupant(left) == U::occupant && p.pieceKind[left] == U::pawnKind)
                    Add(list, n, MakeMove(to - 1, target, MOVE_EN_PASSANT));
            }
            if (FileOf(to) < 7) {
                const int right = p.board[to + 1];
                if (Occupant(right) == U::occupant && p.pieceKind[right] == U::pawnKind)
                    Add(list, n, MakeMove(to + 1, target, MOVE_EN_PASSANT));
            }
        }
    }

    if (p.castleShort[Us] == CASTLE_AVAILABLE && p.board[U::rookShortCastled] == EMPTY
        && p.board[U::kingShortTarget] == EMPTY)
        Add(list, n, U::castleShort);
    if (p.castleLong[Us] == CASTLE_AVAILABLE && p.board[U::rookLongCastled] == EMPTY
        && p.board[U::kingLongTarget] == EMPTY && p.board[U::knightLongHome] == EMPTY)
        Add(list, n, U::castleLong);

    list[n] = 0;
    return n;
}

template <int Us> int GenerateCaptures(const Position& p, Move* list)
{
    using U = SearchSide<Us>;
    using T = SearchSide<U::them>;
    int n = 0;

    for (int slot = U::base; slot < U::base + 16; ++slot) {
        const int from = p.pieceSquare[slot];
        if (from < 0)
            continue;
        const int kind = p.pieceKind[slot];
        const int moverValue = p.pieceValue[slot];
        if (kind == U::pawnKind) {
            for (const PawnTableEntry* e = pawnMoves[Us][from]; e->target >= 0;) {
                const PawnTableEntry& entry = *e;
                const int to = entry.target;
                const int victim = p.board[to];
                if (entry.flags & PAWN_PUSH) {
                    if ((entry.flags & PAWN_PROMOTION) && victim == EMPTY)
                        Add(list, n,
                            WithScore(
                                MakeMove(from, to, MOVE_PROMOTE_QUEEN), CAPTURE_SCORE_PROMOTION));
                    e += entry.skip;
                    continue;
                }
                if (Occupant(victim) == T::occupant) {
                    if (entry.flags & PAWN_PROMOTION)
                        Add(list, n,
                            WithScore(
                                MakeMove(from, to, MOVE_PROMOTE_QUEEN), CAPTURE_SCORE_PROMOTION));
                    else
                        Add(list, n,
                            WithScore(MakeMove(from, to),
                                (p.pieceValue[victim] - moverValue) / 400 + CAPTURE_SCORE_BASE));
                }
                ++e;
            }
        } else {
            const MoveTableEntry* e = pieceMoves[kind][from];
            while (e->target >= 0) {
                const int to = e->target;
                const int victim = p.board[to];
                const int occupant = Occupant(victim);
                if (occupant == OCCUPANT_EMPTY) {
                    ++e;
                    continue;
                }
                if (occupant == T::occupant)
                    Add(list, n,
                        WithScore(MakeMove(from, to),
                            (p.pieceValue[victim] - moverValue) / 400 + CAPTURE_SCORE_BASE));
                e += e->skip;
            }
        }
    }
    list[n] = 0;
    return n;
}

template int GenerateSearchMoves<WHITE>(const Position&, Move, Move*);
template int GenerateSearchMoves<BLACK>(const Position&, Move, Move*);
template int GenerateCaptures<WHITE>(const Position&, Move*);
template int GenerateCaptures<BLACK>(const Position&, Move*);
