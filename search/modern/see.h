#pragma once
// Static exchange evaluation on the slot mailbox: the captures and recaptures on one square,
// each side taking with its least valuable attacker, with the pieces that stood behind a
// capturer (x-rays) joining in as the line opens. Pieces already taken off the board in the
// exchange are a 64-bit mask over the unchanged record. The search passes the position's piece
// sets beside it, read with bit scans; without them the board is walked square by square, with
// the same answers.

#include <cstdint>

#include "board/pieces.h"
#include "board/position.h"
#include "board/types.h"

namespace modern {

// The least valuable piece of side attacking square, the squares in removed taken as empty:
// its square, or -1 when there is none.
[[nodiscard]] int LeastValuableAttacker(const Position& p, int square, int side, uint64_t removed);
// The same read from the piece sets s of p; among several attackers of one kind, the one the
// walk of the board meets first.
[[nodiscard]] int LeastValuableAttacker(
    const Position& p, const PieceSets& s, int square, int side, uint64_t removed);

// Does move m of side (pseudo-legal in p) gain at least threshold in the exchange it starts?
// Castling gains nothing; a promotion counts its gain of material.
[[nodiscard]] bool SeeAtLeast(const Position& p, Move m, int side, int threshold);
// The same with the piece sets s of p.
[[nodiscard]] bool SeeAtLeast(
    const Position& p, const PieceSets& s, Move m, int side, int threshold);

// The exchange's outcome for side, in SEE_VALUE units (for tests and the tool).
[[nodiscard]] int SeeValue(const Position& p, Move m, int side);

} // namespace modern
