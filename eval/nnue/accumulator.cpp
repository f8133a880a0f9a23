/*
 * Turns the pieces of a position into the network's first-layer sums, and those sums into a score.
 * The sums are the bias plus one row of weights per piece, so a child's sums follow from its
 * parent's by adding and subtracting the few rows that changed; a full build from the bias is both
 * the starting point and the fallback. Both the row updates and the output sum pass through a
 * dispatcher that picks AVX2 or plain code by one shared flag. The caller owns the accumulators
 * and must pair each with the piece sets it was made from.
 */
#include "eval/nnue/accumulator.h"

#include <algorithm>

#include "board/types.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TOLVANE_X86 1
#endif

namespace nnue {

namespace {

// A move adds and removes at most this many pieces (castling: two and two).
constexpr int MAX_CHANGES = 4;

// Only the first addedCount and removedCount entries hold values; the rest of the arrays is
// uninitialised.
struct Changes {
    int added[MAX_CHANGES];
    int removed[MAX_CHANGES];
    int addedCount = 0;
    int removedCount = 0;
};

// The set of a colour's pieces of network kind k.
inline Bitboard PiecesOf(const PieceSets& s, int colour, int kind)
{
    // The board keeps a pawn kind for each colour, while the other network kinds index the board's
    // sets directly and are told apart by the side mask.
    const int boardKind = kind == NETWORK_PAWN ? WHITE_PAWN + colour : kind;
    return s.side[colour] & s.kind[boardKind];
}

// The pieces between two sets, as squares of (colour, kind) packed colour * 4096 + kind * 64 +
// square; false when there are more than a move makes.
bool FindChanges(const PieceSets& before, const PieceSets& after, Changes& c)
{
    // A capture gives two removed and one added, a promotion one of each, a null move none. On
    // false, c is left half filled and must not be used.
    for (int colour = 0; colour < 2; ++colour) {
        for (int kind = 0; kind < NETWORK_KINDS; ++kind) {
            const Bitboard old = PiecesOf(before, colour, kind);
            const Bitboard now = PiecesOf(after, colour, kind);
            Bitboard gone = old & ~now;
            Bitboard came = now & ~old;
            while (gone != 0) {
                if (c.removedCount == MAX_CHANGES)
                    return false;
                c.removed[c.removedCount++] = colour * 4096 + kind * 64 + PopSquare(gone);
            }
            while (came != 0) {
                if (c.addedCount == MAX_CHANGES)
                    return false;
                c.added[c.addedCount++] = colour * 4096 + kind * 64 + PopSquare(came);
            }
        }
    }
    return true;
}

inline int InputOf(int view, int packed)
{
    // Undoes the packing: a Black pawn on square 52 is 4096 + 5 * 64 + 52 = 4468, which gives back
    // colour 1, kind 5 and square 52.
    return InputIndex(view, packed >> 12, packed >> 6 & 63, packed & 63);
}

inline const int16_t* Row(const Network& n, int input)
{
    return n.inputWeights + static_cast<size_t>(input) * NETWORK_HIDDEN;
}

// ---- Plain code ----

void UpdatePlain(const Network& n, const int16_t* parent, int16_t* out, const int* added,
    int addedCount, const int* removed, int removedCount)
{
    for (int j = 0; j < NETWORK_HIDDEN; ++j) {
        // Reading parent[j] before writing out[j] lets both be the same array, as
        // RefreshAccumulator passes them. The 16-bit sums wrap, so the order of additions and
        // subtractions does not change the result.
        int16_t v = parent[j];
        for (int i = 0; i < addedCount; ++i)
            v = static_cast<int16_t>(v + Row(n, added[i])[j]);
        for (int i = 0; i < removedCount; ++i)
            v = static_cast<int16_t>(v - Row(n, removed[i])[j]);
        out[j] = v;
    }
}

int64_t OutputSumPlain(const Network& n, const int16_t* us, const int16_t* them)
{
    int64_t sum = 0;
    for (int half = 0; half < 2; ++half) {
        const int16_t* a = half == 0 ? us : them;
        const int16_t* w = n.outputWeights + half * NETWORK_HIDDEN;
        for (int j = 0; j < NETWORK_HIDDEN; ++j) {
            const int v = std::clamp<int>(a[j], 0, NETWORK_QA);
            // The activation is v squared, yet the weight is multiplied in first, in the order the
            // vector code needs. The total is accumulated in 64 bits.
            sum += static_cast<int64_t>(v * w[j]) * v;
        }
    }
    return sum;
}

// ---- AVX2 ----

#ifdef TOLVANE_X86
constexpr int LANES = 16; // 16-bit numbers in a register

// The target attribute allows AVX2 instructions in this function alone, so the rest of the program
// still runs on processors without them. Call it only when vectorCode is set.
__attribute__((target("avx2"))) void UpdateAvx2(const Network& n, const int16_t* parent,
    int16_t* out, const int* added, int addedCount, const int* removed, int removedCount)
{
    for (int j = 0; j < NETWORK_HIDDEN; j += LANES) {
        // The aligned loads need 32-byte boundaries. The arrays are aligned to 64 and a row takes
        // 512 bytes, so every row and every step of 16 numbers meets this; NETWORK_HIDDEN must
        // stay a multiple of LANES.
        __m256i v = _mm256_load_si256(reinterpret_cast<const __m256i*>(parent + j));
        for (int i = 0; i < addedCount; ++i)
            v = _mm256_add_epi16(
                v, _mm256_load_si256(reinterpret_cast<const __m256i*>(Row(n, added[i]) + j)));
        for (int i = 0; i < removedCount; ++i)
            v = _mm256_sub_epi16(
                v, _mm256_load_si256(reinterpret_cast<const __m256i*>(Row(n, removed[i]) + j)));
        _mm256_store_si256(reinterpret_cast<__m256i*>(out + j), v);
    }
}

// Each 32-bit lane sums 64 products of at most QA * 127 * QA: no lane overflows, so the sum is
// the plain code's exactly.
__attribute__((target("avx2"))) int64_t OutputSumAvx2(
    const Network& n, const int16_t* us, const int16_t* them)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i top = _mm256_set1_epi16(NETWORK_QA);
    __m256i sum = _mm256_setzero_si256();
    for (int half = 0; half < 2; ++half) {
        const int16_t* a = half == 0 ? us : them;
        const int16_t* w = n.outputWeights + half * NETWORK_HIDDEN;
        for (int j = 0; j < NETWORK_HIDDEN; j += LANES) {
            __m256i v = _mm256_load_si256(reinterpret_cast<const __m256i*>(a + j));
            v = _mm256_min_epi16(_mm256_max_epi16(v, zero), top);
            const __m256i weights = _mm256_load_si256(reinterpret_cast<const __m256i*>(w + j));
            // mullo keeps only the low 16 bits of v * weight, which is exact because 255 * 127 =
            // 32385 fits a signed 16-bit number. madd then multiplies by v again and adds
            // neighbouring pairs into 32-bit lanes.
            sum = _mm256_add_epi32(sum, _mm256_madd_epi16(_mm256_mullo_epi16(v, weights), v));
        }
    }
    alignas(32) int32_t lanes[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), sum);
    int64_t total = 0;
    for (const int32_t lane : lanes)
        total += lane;
    return total;
}

bool HasAvx2()
{
    return __builtin_cpu_supports("avx2");
}
#else
// Without x86 the flag can never be set, so the plain code always runs.
bool HasAvx2()
{
    return false;
}
#endif

// Both paths produce the same first-layer sums, so accumulators made before a switch stay valid
// after it.
bool vectorCode = HasAvx2();

void Update(const Network& n, const int16_t* parent, int16_t* out, const int* added, int addedCount,
    const int* removed, int removedCount)
{
#ifdef TOLVANE_X86
    if (vectorCode) {
        UpdateAvx2(n, parent, out, added, addedCount, removed, removedCount);
        return;
    }
#endif
    UpdatePlain(n, parent, out, added, addedCount, removed, removedCount);
}

int64_t OutputSum(const Network& n, const int16_t* us, const int16_t* them)
{
#ifdef TOLVANE_X86
    if (vectorCode)
        return OutputSumAvx2(n, us, them);
#endif
    return OutputSumPlain(n, us, them);
}

} // namespace

void RefreshAccumulator(const Network& network, const PieceSets& sets, Accumulator& out)
{
    for (int view = 0; view < 2; ++view) {
        // Starting from the bias overwrites whatever out held, so it needs no clearing beforehand.
        std::copy(network.inputBias, network.inputBias + NETWORK_HIDDEN, out.side[view]);
        for (int colour = 0; colour < 2; ++colour) {
            for (int kind = 0; kind < NETWORK_KINDS; ++kind) {
                // Four rows at a time through the update.
                int inputs[MAX_CHANGES];
                int count = 0;
                for (Bitboard b = PiecesOf(sets, colour, kind); b != 0;) {
                    inputs[count++] = InputIndex(view, colour, kind, PopSquare(b));
                    // Flushes when four rows are gathered or the kind has no pieces left: eight
                    // pawns take two updates of four, a lone king one update of one.
                    if (count == MAX_CHANGES || b == 0) {
                        Update(network, out.side[view], out.side[view], inputs, count, nullptr, 0);
                        count = 0;
                    }
                }
            }
        }
    }
}

// parent must be the accumulator of before, since only the differences between the sets are
// applied to it. With no differences, out becomes a copy of parent.
void UpdateAccumulator(const Network& network, const PieceSets& before, const PieceSets& after,
    const Accumulator& parent, Accumulator& out)
{
    Changes c;
    if (!FindChanges(before, after, c)) {
        RefreshAccumulator(network, after, out);
        return;
    }
    // One change maps to different rows in the two views. A White pawn going from square 12 to 28
    // removes input 332 and adds 348 in view 0, but removes 756 and adds 740 in view 1.
    for (int view = 0; view < 2; ++view) {
        int added[MAX_CHANGES];
        int removed[MAX_CHANGES];
        for (int i = 0; i < c.addedCount; ++i)
            added[i] = InputOf(view, c.added[i]);
        for (int i = 0; i < c.removedCount; ++i)
            removed[i] = InputOf(view, c.removed[i]);
        Update(network, parent.side[view], out.side[view], added, c.addedCount, removed,
            c.removedCount);
    }
}

// Exact equality is the right test: integer sums do not drift, however many updates led to a.
bool AccumulatorMatches(const Network& network, const PieceSets& sets, const Accumulator& a)
{
    Accumulator fresh;
    RefreshAccumulator(network, sets, fresh);
    return std::equal(&fresh.side[0][0], &fresh.side[0][0] + 2 * NETWORK_HIDDEN, &a.side[0][0]);
}

int EvaluateAccumulator(const Network& network, const Accumulator& a, int side)
{
    // The mover's half goes first because the first half of outputWeights belongs to the side to
    // move.
    const int64_t sum = OutputSum(network, a.side[side], a.side[side ^ 1]);
    // The sum carries QA twice and QB once; dividing by QA brings it to the scale of outputBias.
    // One neuron at 255 with weight 64 and no bias gives 4161600, then 16320, then a score of 600.
    const int64_t output = sum / NETWORK_QA + network.outputBias;
    const int64_t score = output * NETWORK_OUTPUT_SCALE / (NETWORK_QA * NETWORK_QB);
    return static_cast<int>(std::clamp<int64_t>(score, -NETWORK_SCORE_MAX, NETWORK_SCORE_MAX));
}

int EvaluateNetwork(const Network& network, const PieceSets& sets, int side)
{
    Accumulator a;
    RefreshAccumulator(network, sets, a);
    return EvaluateAccumulator(network, a, side);
}

bool UseVectorCode(bool on)
{
    // Asking the processor again keeps AVX2 instructions from running where they would be illegal.
    vectorCode = on && HasAvx2();
    return vectorCode;
}

bool VectorCodeAvailable()
{
    return HasAvx2();
}

} // namespace nnue
