#include "board/moveeffect.h"

#include <cstdlib>

int IsIrreversible(Move move, const Position& position)
{
    const int slot = position.board[MoveFrom(move)];
    const int kind = slot == EMPTY ? KING : position.pieceKind[slot];
    return kind == WHITE_PAWN || kind == BLACK_PAWN || position.board[MoveTo(move)] != EMPTY
        || MoveKind(move) != MOVE_NORMAL;
}

// A double step sets the square passed over, but only when an enemy pawn stands beside the
// destination and could take en passant.
int EnPassantTarget(Move move, const Position& position)
{
    const int from = MoveFrom(move);
    const int to = MoveTo(move);
    const int slot = position.board[from];
    if (slot == EMPTY)
        return 0;
    const int kind = position.pieceKind[slot];
    if ((kind != WHITE_PAWN && kind != BLACK_PAWN) || std::abs(from - to) != 16)
        return 0;
    const int enemyPawn = RankOf(from) == 1 ? BLACK_PAWN : WHITE_PAWN;
    const auto holdsEnemyPawn = [&](int square) {
        const int s = position.board[square];
        return s != EMPTY && position.pieceKind[s] == enemyPawn;
    };
    if ((FileOf(to) > 0 && holdsEnemyPawn(to - 1)) || (FileOf(to) < 7 && holdsEnemyPawn(to + 1)))
        return (from < to ? from : to) + 8;
    return 0;
}
