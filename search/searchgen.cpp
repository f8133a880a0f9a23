#include "search/searchgen.h"

#include <cassert>

#include "board/movelisting.h"
#include "board/sidetraits.h"
#include "board/tables.h"

namespace {

inline Move WithScore(Move m, int score)
{
    assert(score >= 0 && score <= 0xFFFF);
    return m | (static_cast<Move>(score) << 16);
}

} // namespace

template <int Us> int GenerateSearchMoves(const Position& p, Move incoming, Move* list)
{
    const int n = ListMoves<Us>(p, incoming, list);
    list[n] = 0;
    return n;
}

template <int Us> int GenerateCaptures(const Position& p, Move* list)
{
    using U = SideTraits<Us>;
    using T = SideTraits<U::them>;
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
                        AddMove(list, n,
                            WithScore(
                                MakeMove(from, to, MOVE_PROMOTE_QUEEN), CAPTURE_SCORE_PROMOTION));
                    e += entry.skip;
                    continue;
                }
                if (Occupant(victim) == T::occupant) {
                    if (entry.flags & PAWN_PROMOTION)
                        AddMove(list, n,
                            WithScore(
                                MakeMove(from, to, MOVE_PROMOTE_QUEEN), CAPTURE_SCORE_PROMOTION));
                    else
                        AddMove(list, n,
                            WithScore(MakeMove(from, to),
                                (p.pieceValue[victim] - moverValue) / PAWN_VALUE
                                    + CAPTURE_SCORE_BASE));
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
                    AddMove(list, n,
                        WithScore(MakeMove(from, to),
                            (p.pieceValue[victim] - moverValue) / PAWN_VALUE + CAPTURE_SCORE_BASE));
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
