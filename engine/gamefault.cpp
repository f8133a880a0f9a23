/*
 * Tests side to move, record index and board agreement in turn, then the placement itself; the
 * first failure is returned.
 */
#include "engine/gamefault.h"

#include <cstring>

#include "board/placementcheck.h"

const char* FirstGameFault(const Game& game)
{
    if (game.sideToMove != WHITE && game.sideToMove != BLACK)
        return "sideToMove";
    if (game.gamePly < -1 || game.gamePly >= game.historyRoom)
        return "gamePly";
    // Starts as a copy, so whatever SavePlacement does not write compares equal.
    Position fields = game.position;
    game.SavePlacement(fields);
    if (std::memcmp(&fields, &game.position, sizeof fields) != 0)
        return "position";
    return FirstPlacementFault(game.position);
}
