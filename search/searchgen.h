#pragma once
// The search's own move listing: pseudo-legal moves walked from the board tables, with no
// legality pass (the child that plays a move tests it). Lists are zero-terminated and need
// MAX_MOVES words of room; a list never holds more than MAX_MOVES - 1 moves.
//
// All moves come in the game generator's order: slots in order (pawns through the pawn tables,
// promotions as queen, rook, bishop, knight), then en passant from the incoming move, then short
// and long castling (attacks on the king's path are the child's test). The capture list of the
// quiescence search carries each move's ordering score in its high 16 bits: a queen promotion
// 103, a capture (victim value - mover value) / 400 + 10.

#include "board/position.h"
#include "board/types.h"

constexpr uint32_t CAPTURE_SCORE_PROMOTION = 103;
constexpr int CAPTURE_SCORE_BASE = 10;

// Lists every pseudo-legal move of Us in p, reached by the enemy move incoming (0 for none or the
// null move, which allow no en passant). Returns the number of moves.
template <int Us> int GenerateSearchMoves(const Position& p, Move incoming, Move* list);

// Lists the captures and queen promotions of Us in p with their ordering scores (no en passant,
// no castling, no under-promotion). Returns the number of moves.
template <int Us> int GenerateCaptures(const Position& p, Move* list);

extern template int GenerateSearchMoves<WHITE>(const Position&, Move, Move*);
extern template int GenerateSearchMoves<BLACK>(const Position&, Move, Move*);
extern template int GenerateCaptures<WHITE>(const Position&, Move*);
extern template int GenerateCaptures<BLACK>(const Position&, Move*);

inline int GenerateSearchMovesWhite(const Position& p, Move incoming, Move* list)
{
    return GenerateSearchMoves<WHITE>(p, incoming, list);
}
inline int GenerateSearchMovesBlack(const Position& p, Move incoming, Move* list)
{
    return GenerateSearchMoves<BLACK>(p, incoming, list);
}
inline int GenerateCapturesWhite(const Position& p, Move* list)
{
    return GenerateCaptures<WHITE>(p, list);
}
inline int GenerateCapturesBlack(const Position& p, Move* list)
{
    return GenerateCaptures<BLACK>(p, list);
}
