#pragma once
// Move making inside the search. Every node copies its parent's record and plays one
// pseudo-legal move on the copy; besides the board, slots, kinds, values, counts, material and
// castling statuses, the move keeps hashKey, pawnHashKey, pstSum and pawnFiles current, so no
// node recomputes a key or a sum. Legality is tested afterwards on the copy.
//
// The colour in a name is the colour of the move (MakeSearchMoveBlack plays a black move, the
// one a White node receives) or of the king tested (IsInCheckWhite: White to move).

#include "board/position.h"
#include "board/positioncopy.h"
#include "board/types.h"

struct SearchMoveResult {
    int moved; // the moving slot
    int captured; // the captured slot (the victim for en passant), or EMPTY
};

// Plays move m of Mover on p. m comes from a list generated for p or from the table and must be
// pseudo-legal there; only its low 16 bits are read. Debug builds check the whole record
// afterwards (FirstStaleField), so p must be a complete record (PrepareSearchRoot, or a
// descendant of one).
template <int Mover> SearchMoveResult MakeSearchMove(Position& p, Move m);

// The same move on child, a copy of parent just made (CopyPosition): the fields the move reads
// before it changes them are read from parent. The result on child is the same as that of
// MakeSearchMove(child, m).
template <int Mover>
SearchMoveResult MakeSearchMove(Position& child, const Position& parent, Move m);

// After Mover played m on p: is Mover's king attacked? For castling, also the square the king
// passed and its origin (tested in that order, with the rook already moved).
template <int Mover> [[nodiscard]] bool IsMoverKingAttacked(const Position& p, Move m);

// The same answer, faster, for a caller that knows whether Mover was in check before m: out of
// check, a move of another piece than the king (not castling, not en passant) can expose the
// king only along the line from the king through m's from-square. wasInCheck must be the true
// state (IsInCheck of the parent), never a guess: a wrong false lets an illegal move through.
template <int Mover>
[[nodiscard]] bool IsMoverKingAttacked(const Position& p, Move m, bool wasInCheck);

// With Side to move: is its king attacked by an enemy piece other than the enemy king?
template <int Side> [[nodiscard]] bool IsInCheck(const Position& p);

extern template SearchMoveResult MakeSearchMove<WHITE>(Position&, Move);
extern template SearchMoveResult MakeSearchMove<BLACK>(Position&, Move);
extern template SearchMoveResult MakeSearchMove<WHITE>(Position&, const Position&, Move);
extern template SearchMoveResult MakeSearchMove<BLACK>(Position&, const Position&, Move);
extern template bool IsMoverKingAttacked<WHITE>(const Position&, Move);
extern template bool IsMoverKingAttacked<BLACK>(const Position&, Move);
extern template bool IsMoverKingAttacked<WHITE>(const Position&, Move, bool);
extern template bool IsMoverKingAttacked<BLACK>(const Position&, Move, bool);
extern template bool IsInCheck<WHITE>(const Position&);
extern template bool IsInCheck<BLACK>(const Position&);

// The child step of a search node: plays m of Us on child (a copy of parent just made), tests
// its legality with the parent's true check state, and on a legal move records lastMove (m and
// the captured slot) and counts the ply. Returns false for an illegal move; child is then
// spoiled.
template <int Us>
[[nodiscard]] inline bool PlayChild(
    Position& child, const Position& parent, Move m, bool parentInCheck)
{
    const SearchMoveResult made = MakeSearchMove<Us>(child, parent, m);
    if (IsMoverKingAttacked<Us>(child, m, parentInCheck))
        return false;
    child.lastMove
        = static_cast<int32_t>((static_cast<uint32_t>(made.captured) << 16) | (m & MOVE_LOW_MASK));
    child.ply += 1;
    return true;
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
