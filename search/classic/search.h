#pragma once
// The tree search: one node procedure on the colour to move (SearchWhite, SearchBlack). A node
// copies its parent's record, plays the incoming move on the copy, tests it when asked, and
// then runs quiescence (under one ply left) or a full-width node: repetition and fifty-move
// detection, table probe, tablebases, null move, generation, internal iterative deepening,
// ordering, a principal-variation loop and the bookkeeping of cut-offs. Scores are fail-soft,
// from the side to move's point of view, in 1/400 pawn; depth is in 1/256 ply.
//
// An abort (abortSearch raised) unwinds the whole search stack from the next node entry by
// throwing SearchAborted; the root catches it. Search frames hold only plain records and ints.

#include <cstdint>

#include "board/position.h"
#include "board/types.h"
#include "search/control.h"

constexpr int PLY_UNIT = 256;
constexpr int HORIZON_PLY = 39; // the horizon: a node at this ply evaluates statically

// Scores beyond this magnitude are mates (or none) or window edges: the null move, the lazy
// cuts and the hopeless-position reduction are taken only inside it, and a null-move result
// below its negative is a mate threat.
constexpr int ORDINARY_LIMIT = 32000;

// Node flags, handed from parent to child.
constexpr int NODE_CHECK_LEGAL = 2; // test whether the incoming move leaves its king attacked
constexpr int NODE_PV = 8; // on the principal variation
constexpr int NODE_PROBE_ONLY = 0x10; // play and test the move, then return 0 or SCORE_ILLEGAL
constexpr int NODE_NULL_SEARCH = 0x80; // below a null move
constexpr int NODE_IID = 0x400; // an internal iterative deepening re-search
constexpr int NODE_REDUCED = 0x800; // the hopeless-position reduction was applied on the path
// Bits for one child only (no mask that hands flags down keeps them):
constexpr int NODE_MOVER_UNCHECKED = 0x1000; // the parent was not in check (faster legality test)
constexpr int NODE_IID_ENTRY = 0x2000; // the re-entry of an IID: the node's own path mark is
                                       // its caller's, so it neither tests, sets nor clears it

// Thrown by a node entry that finds abortSearch raised.
struct SearchAborted { };

// The node with Us to move, reached by move (of the other side; 0 for the null move) from
// parent. Returns a score, SCORE_ILLEGAL, or 0 for a NODE_PROBE_ONLY call.
template <int Us>
int Search(Move move, int flags, int depth, int alpha, int beta, const Position& parent);

extern template int Search<WHITE>(Move, int, int, int, int, const Position&);
extern template int Search<BLACK>(Move, int, int, int, int, const Position&);

inline int SearchWhite(Move move, int flags, int depth, int alpha, int beta, const Position& parent)
{
    return Search<WHITE>(move, flags, depth, alpha, beta, parent);
}
inline int SearchBlack(Move move, int flags, int depth, int alpha, int beta, const Position& parent)
{
    return Search<BLACK>(move, flags, depth, alpha, beta, parent);
}
