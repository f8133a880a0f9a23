#pragma once
// The network the modern search may evaluate with: 768 inputs seen from each side (a piece's
// kind, whether it is that side's or the other's, and its square, mirrored by rank for Black),
// a first layer of NETWORK_HIDDEN neurons per side with the same weights for both, the side to
// move's half first, a squared clipped activation and one output. The first layer is in 16-bit
// integers scaled by NETWORK_QA, the output weights by NETWORK_QB; the output, times
// NETWORK_OUTPUT_SCALE / (QA * QB), is the score in 1/400 pawn. Accumulators (the first layer's
// sums for both sides) are made once at the root and then changed by the pieces each move adds
// and removes (eval/nnue/accumulator.h).

#include <cstdint>

namespace nnue {

constexpr int NETWORK_INPUTS = 768;
constexpr int NETWORK_HIDDEN = 256;
constexpr int NETWORK_QA = 255;
constexpr int NETWORK_QB = 64;
// Score units (1/400 pawn) per unit of the output before the sigmoid the trainer fits it with:
// the scale on which the modern search's own games turn its scores into results (at a few
// thousand nodes a move, sigmoid(score / 600) fits the results best).
constexpr int NETWORK_OUTPUT_SCALE = 600;
// The most an output weight may be: the product of a clipped input (at most QA) and an output
// weight stays within 16 bits, as the vector code needs.
constexpr int NETWORK_OUTPUT_WEIGHT_MAX = 127;
// The network's scores stay within this, well clear of the mate scores.
constexpr int NETWORK_SCORE_MAX = 30000;

// Kinds of the inputs, 0..5: the board's KING..KNIGHT, then the pawn.
constexpr int NETWORK_KINDS = 6;
constexpr int NETWORK_PAWN = 5;

struct Network {
    alignas(64) int16_t inputWeights[NETWORK_INPUTS * NETWORK_HIDDEN]; // input-major
    alignas(64) int16_t inputBias[NETWORK_HIDDEN];
    alignas(64) int16_t outputWeights[2 * NETWORK_HIDDEN]; // side to move's half first
    int32_t outputBias;
};

// The input of a piece (colour, network kind 0..5, square) seen from view.
constexpr int InputIndex(int view, int colour, int kind, int square)
{
    return (colour == view ? 0 : NETWORK_INPUTS / 2) + kind * 64
        + (view == 0 ? square : square ^ 56);
}

} // namespace nnue
