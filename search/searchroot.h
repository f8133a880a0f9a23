#pragma once
// The root of a search: a record completed so that every node below it can keep its fields by
// increments. The evaluation is prepared on it (phase, values, this search's piece-square
// table), then its running totals and both hash keys are computed from scratch, and its ply is 0.

#include "board/position.h"

// Completes root, a record with its placement, castling statuses and phase set (the phase of a
// fresh position is PHASE_OPENING; a game's record keeps its own), as the root of a search.
void PrepareSearchRoot(Position& root);
