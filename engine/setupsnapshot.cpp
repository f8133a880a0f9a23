#include "engine/setupsnapshot.h"

#include <cstddef>
#include <cstring>

namespace {

// One field array to another of the same type and length.
template <typename T, std::size_t N> void CopyArray(T (&to)[N], const T (&from)[N])
{
    std::memcpy(to, from, sizeof to);
}

// The set-up fields, copied from a game to a snapshot or back; both hold them under one name.
template <typename To, typename From> void CopySetupFields(To& to, const From& from)
{
    CopyArray(to.pieceSquare, from.pieceSquare);
    CopyArray(to.board, from.board);
    CopyArray(to.pieceKind, from.pieceKind);
    CopyArray(to.pieceValue, from.pieceValue);
    CopyArray(to.castleShort, from.castleShort);
    CopyArray(to.castleLong, from.castleLong);
    to.sideToMove = from.sideToMove;
}

} // namespace

void SaveSetup(const Game& game, SetupSnapshot& snapshot)
{
    CopySetupFields(snapshot, game);
}

void RestoreSetup(Game& game, const SetupSnapshot& snapshot)
{
    CopySetupFields(game, snapshot);
}
