#pragma once
// The first layer's sums of a position for both sides (the accumulator), made in full from the
// piece sets or from the parent's accumulator with the pieces a move added and removed (found
// by comparing the parent's sets with the child's, so that every kind of move, castling and en
// passant included, is one path), and the network's score from them. Vector code (AVX2) runs
// where the processor has it, chosen at run time; the plain code gives the same numbers.

#include <cstdint>

#include "board/pieces.h"
#include "eval/nnue/architecture.h"

namespace nnue {

struct Accumulator {
    alignas(64) int16_t side[2][NETWORK_HIDDEN]; // by the side whose view it is
};

// The accumulator of the position whose pieces are sets.
void RefreshAccumulator(const Network& network, const PieceSets& sets, Accumulator& out);
// The accumulator of after from the one of before (its parent by one move or a null move).
void UpdateAccumulator(const Network& network, const PieceSets& before, const PieceSets& after,
    const Accumulator& parent, Accumulator& out);
// Whether a equals the fresh accumulator of sets (the debug builds' check of the kept ones).
[[nodiscard]] bool AccumulatorMatches(
    const Network& network, const PieceSets& sets, const Accumulator& a);
// The network's score for side to move, in 1/400 pawn.
[[nodiscard]] int EvaluateAccumulator(const Network& network, const Accumulator& a, int side);
// The same from the sets, with a fresh accumulator.
[[nodiscard]] int EvaluateNetwork(const Network& network, const PieceSets& sets, int side);

// Whether the vector code runs: on by default where the processor has AVX2. Turning it on where
// it has none leaves it off; returns whether it is on.
bool UseVectorCode(bool on);
[[nodiscard]] bool VectorCodeAvailable();

} // namespace nnue
