#pragma once
// Positions for the search tests: hand-made records (tests/board/hand_position.h) and the same
// prepared as the root of a search.

#include "search/searchroot.h"
#include "tests/board/hand_position.h"

namespace searchtest {

// Builds the position and prepares it as a search root, so the piece-square table and the
// values are those a search from this root would use.
inline Position Prepared(const char* diagram, const char* castling = "")
{
    Position p = BuildPosition(diagram, castling);
    PrepareSearchRoot(p);
    return p;
}

} // namespace searchtest
