#pragma once
// Move ordering inside the search and the tables it reads. Each listed move gets its score in
// the high 16 bits; the node picks the greatest score (unsigned, ties to the earlier move).
// Full-width nodes: the table move 65535; promotions 65526..65523; captures 65520 + gain in
// pawns (65510..65530); the counter move 65511; the killers 65509 and 65508; other quiet moves
// by history shifted into 16 bits; 0 for captures that lose material onto a square an enemy
// pawn guards and for pieces stepping onto squares enemy pawns attack.
// Frontier nodes (one or two plies left) keep only the few moves SelectFrontierMoves retains.
//
// The tables hold one set per side to move (0 White, 1 Black) in the search's record
// (search/classic/searchstate.h); the node procedure writes them on cut-offs and best moves. The
// functions below work on the record of the calling thread.

#include <cstdint>

#include "board/position.h"
#include "board/types.h"
#include "search/classic/searchstate.h"

constexpr uint32_t ORDER_TABLE_MOVE = 65535;
constexpr uint32_t ORDER_PROMOTION_BASE = 65536 - 6; // minus (move / 4096): queen 65526
constexpr uint32_t ORDER_CAPTURE_BASE = 65520;
constexpr uint32_t ORDER_COUNTER_MOVE = 65511;
constexpr uint32_t ORDER_KILLER_NEW = 65509;
constexpr uint32_t ORDER_KILLER_OLD = 65508;
constexpr uint32_t ORDER_PAWN_GUARDED = 0;

// Scores every move of Us's list for a full-width node; tableMove may be 0, incoming is the
// node's incoming move (0 after the null move). Reads killers at p.ply.
template <int Us> void OrderMoves(Move* list, Move tableMove, Move incoming, const Position& p);

// Keeps, at the front of the list and in list order, only the moves a frontier node searches,
// scored; ends the kept part with 0 and returns its length. twoPly: two plies left (checks,
// pins and king approaches are kept too); otherwise only queen promotions and captures.
template <int Us>
int SelectFrontierMoves(Move* list, Move tableMove, Move incoming, bool twoPly, const Position& p);

extern template void OrderMoves<WHITE>(Move*, Move, Move, const Position&);
extern template void OrderMoves<BLACK>(Move*, Move, Move, const Position&);
extern template int SelectFrontierMoves<WHITE>(Move*, Move, Move, bool, const Position&);
extern template int SelectFrontierMoves<BLACK>(Move*, Move, Move, bool, const Position&);

inline void OrderMovesWhite(Move* list, Move tableMove, Move incoming, const Position& p)
{
    OrderMoves<WHITE>(list, tableMove, incoming, p);
}
inline void OrderMovesBlack(Move* list, Move tableMove, Move incoming, const Position& p)
{
    OrderMoves<BLACK>(list, tableMove, incoming, p);
}
inline int SelectFrontierMovesWhite(
    Move* list, Move tableMove, Move incoming, bool twoPly, const Position& p)
{
    return SelectFrontierMoves<WHITE>(list, tableMove, incoming, twoPly, p);
}
inline int SelectFrontierMovesBlack(
    Move* list, Move tableMove, Move incoming, bool twoPly, const Position& p)
{
    return SelectFrontierMoves<BLACK>(list, tableMove, incoming, twoPly, p);
}

// History counters grow across the searches that continue a ponder search; once a counter
// passes this, both sides' tables are halved (order kept, room left below the int limit).
constexpr int32_t HISTORY_HALVING_LIMIT = 1 << 30;
// Halves every counter of both sides' tables and their maxima.
void HalveHistory();

// A fresh search starts from empty tables.
void ClearHistory();
void ClearCounterMoves();
void ClearKillers();
