/*
 * Fills the lookup tables from which callers read piece targets, lines between squares, a
 * pawn-file score and hash words instead of computing them. BuildBoardTables works from square
 * arithmetic alone, so a second call writes the same contents. InitHashKeys instead draws from
 * NextRandom, whose state is shared by all its callers: an earlier draw, or a second call, gives
 * different keys. Both must run before their tables are read, because until then the tables hold
 * zeros.
 */
#include "board/tables.h"

#include <bit>
#include <cstdlib>

// The longest list is a queen's 27 targets from a central square plus the end entry, so 32 places
// are enough.
MoveTableEntry pieceMoves[5][64][32];
// Five places hold the fullest list exactly: two pushes, two captures and the end entry.
PawnTableEntry pawnMoves[2][64][5];
int32_t lineStep[64][64];
// Indexed by the absolute value of a lineStep entry, at most a knight's 17. A1 to H1 has step 1,
// not 7, so 7 can only mean a diagonal.
const int32_t stepClass[18] = { 0, 1, 0, 0, 0, 0, 3, 2, 1, 2, 3, 0, 0, 0, 0, 3, 0, 3 };
int32_t squareDistance[64][64];
uint64_t lineSquares[64];
uint64_t straightSquares[64];
uint64_t diagonalSquares[64];
uint64_t knightSquares[64];
int8_t pawnFileScore[256][256];
uint32_t hashKeyLow[1024];
uint32_t hashKeyHigh[1024];
uint64_t hashKeyPair[1024];

// clang-format off
const int32_t startSquare[32] = {
    E1, D1, A1, H1, C1, F1, B1, G1, A2, B2, C2, D2, E2, F2, G2, H2,
    E8, D8, A8, H8, C8, F8, B8, G8, A7, B7, C7, D7, E7, F7, G7, H7,
};
const int32_t startKind[32] = {
    KING, QUEEN, ROOK, ROOK, BISHOP, BISHOP, KNIGHT, KNIGHT,
    WHITE_PAWN, WHITE_PAWN, WHITE_PAWN, WHITE_PAWN, WHITE_PAWN, WHITE_PAWN, WHITE_PAWN, WHITE_PAWN,
    KING, QUEEN, ROOK, ROOK, BISHOP, BISHOP, KNIGHT, KNIGHT,
    BLACK_PAWN, BLACK_PAWN, BLACK_PAWN, BLACK_PAWN, BLACK_PAWN, BLACK_PAWN, BLACK_PAWN, BLACK_PAWN,
};
// clang-format on
const int32_t startValueByKind[7] = { 4400, 4000, 2200, 1300, 1200, 400, 400 };

namespace {

constexpr int kingQueenOffsets[] = { 8, -8, 1, -1, 7, -7, 9, -9 };
constexpr int rookOffsets[] = { 8, -8, 1, -1 };
constexpr int bishopOffsets[] = { 7, -7, 9, -9 };
constexpr int knightOffsets[] = { 10, -10, 17, -17, 15, -15, 6, -6 };

// A step is valid when it stays on the board and moves at most two files.
bool StepIsValid(int from, int to)
{
    // The file test catches wrap-around: H1 + 1 is A2, seven files away. The limit is two, not
    // one, so that knight jumps pass.
    return to >= 0 && to <= 63 && std::abs(FileOf(to) - FileOf(from)) <= 2;
}

// Each target is a ray of its own, so skip is 1 throughout. Castling is not in the king's list.
template <int N> void BuildLeaper(int kind, const int (&offsets)[N])
{
    for (int s = 0; s < 64; ++s) {
        int n = 0;
        for (int d : offsets) {
            if (StepIsValid(s, s + d))
                pieceMoves[kind][s][n++] = { s + d, 1 };
        }
        pieceMoves[kind][s][n] = { -1, 0 };
    }
}

template <int N> void BuildSlider(int kind, const int (&offsets)[N])
{
    for (int s = 0; s < 64; ++s) {
        int n = 0;
        for (int d : offsets) {
            const int rayStart = n;
            for (int from = s, to = s + d; StepIsValid(from, to); from = to, to += d)
                pieceMoves[kind][s][n++] = { to, 0 };
            // A second pass is needed because the ray's length is known only at its end. For a
            // rook on A1 the upward ray fills entries 0 to 6; a blocker on A4 (entry 2, skip 5)
            // leads to entry 7, B1 on the next ray.
            for (int i = rayStart; i < n; ++i)
                pieceMoves[kind][s][i].skip = n - i;
        }
        pieceMoves[kind][s][n] = { -1, 0 };
    }
}

void BuildPawnLists()
{
    // Lists are filled even for ranks 1 and 8, where targets can leave the board (White's push
    // from A8 gives 64), so they may be walked only for squares where a pawn can stand.
    for (int s = 0; s < 64; ++s) {
        const int rank = RankOf(s);
        const int file = FileOf(s);

        PawnTableEntry* w = pawnMoves[WHITE][s];
        const int32_t wPromo = rank == 6 ? PAWN_PROMOTION : 0;
        int n = 0;
        // On the start rank skip is 2, so a blocked single push also passes over the double push,
        // which must come directly after it.
        w[n++] = { s + 8, rank == 1 ? 2 : 1, PAWN_PUSH | wPromo };
        if (rank == 1)
            w[n++] = { s + 16, 1, PAWN_PUSH };
        if (file > 0)
            w[n++] = { s + 7, 1, wPromo };
        if (file < 7)
            w[n++] = { s + 9, 1, wPromo };
        w[n] = { -1, 0, 0 };

        PawnTableEntry* b = pawnMoves[BLACK][s];
        const int32_t bPromo = rank == 1 ? PAWN_PROMOTION : 0;
        n = 0;
        b[n++] = { s - 8, rank == 6 ? 2 : 1, PAWN_PUSH | bPromo };
        if (rank == 6)
            b[n++] = { s - 16, 1, PAWN_PUSH };
        if (file > 0)
            b[n++] = { s - 9, 1, bPromo };
        if (file < 7)
            b[n++] = { s - 7, 1, bPromo };
        b[n] = { -1, 0, 0 };
    }
}

void BuildLineTables()
{
    for (int from = 0; from < 64; ++from) {
        for (int to = 0; to < 64; ++to) {
            const int df = std::abs(FileOf(to) - FileOf(from));
            const int dr = std::abs(RankOf(to) - RankOf(from));
            // The divisions are exact and keep the sign: A1 to D4 is 27 / 3 = 9, and D4 to A1 is
            // -9. Unlinked squares keep 0.
            int step = 0;
            if (from == to)
                step = 0;
            else if (df == 0)
                step = (to - from) / dr;
            else if (dr == 0 || df == dr)
                step = (to - from) / df;
            else if ((df == 1 && dr == 2) || (df == 2 && dr == 1))
                step = to - from;
            lineStep[from][to] = step;
            squareDistance[from][to] = df > dr ? df : dr;
            const uint64_t bit = uint64_t { 1 } << to;
            const int line = step == 0 ? 0 : stepClass[std::abs(step)];
            if (line == STEP_STRAIGHT)
                straightSquares[from] |= bit;
            else if (line == STEP_DIAGONAL)
                diagonalSquares[from] |= bit;
            else if (line == STEP_KNIGHT)
                knightSquares[from] |= bit;
            if (line == STEP_STRAIGHT || line == STEP_DIAGONAL)
                lineSquares[from] |= bit;
        }
    }
}

int CountBits(int m)
{
    int n = 0;
    for (; m; m &= m - 1)
        ++n;
    return n;
}

// Number of maximal runs of set bits, and of those of length exactly one.
void CountIslands(int m, int& islands, int& isolated)
{
    // For m = 0x2D (files 0, 2, 3 and 5) this gives three islands, two of them isolated.
    islands = isolated = 0;
    for (int f = 0; f < 8;) {
        if (!(m & (1 << f))) {
            ++f;
            continue;
        }
        int len = 0;
        while (f < 8 && (m & (1 << f))) {
            ++len;
            ++f;
        }
        ++islands;
        if (len == 1)
            ++isolated;
    }
}

void BuildPawnFileScore()
{
    for (int w = 0; w < 256; ++w) {
        for (int b = 0; b < 256; ++b) {
            int islandsW, isolatedW, islandsB, isolatedB;
            CountIslands(w, islandsW, isolatedW);
            CountIslands(b, islandsB, isolatedB);
            // Positive favours White, and swapping w and b flips the sign. With w = 0x07 and b =
            // 0x05 it is 2 * (2 - 0) + 1 - 0 + (2 - 1) = 6. The magnitude cannot pass 20, so
            // int8_t holds it.
            const int value = 2 * (isolatedB - isolatedW) + CountBits(w & ~b) - CountBits(b & ~w)
                + (islandsB - islandsW);
            pawnFileScore[w][b] = static_cast<int8_t>(value);
        }
    }
}

// Seed words of the lagged-Fibonacci generator, drawn once from a fixed 64-bit mixer.
struct SeedTable {
    uint32_t words[55];
};

// Runs at compile time; the unsigned sums and products wrap mod 2^64 by design of the mixer.
constexpr SeedTable MakeSeedTable()
{
    SeedTable t {};
    uint64_t x = 0x746F6C76616E6521ull;
    for (uint32_t& w : t.words) {
        x += 0x9E3779B97F4A7C15ull;
        uint64_t z = x;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        w = static_cast<uint32_t>(z >> 16);
    }
    return t;
}

constexpr SeedTable seedTable = MakeSeedTable();

struct RandomState {
    uint32_t state[55];
    int j = 23;
    int k = 54;
    bool loaded = false;
};

RandomState randomState;

} // namespace

void BuildBoardTables()
{
    BuildLeaper(KING, kingQueenOffsets);
    BuildSlider(QUEEN, kingQueenOffsets);
    BuildSlider(ROOK, rookOffsets);
    BuildSlider(BISHOP, bishopOffsets);
    BuildLeaper(KNIGHT, knightOffsets);
    BuildPawnLists();
    BuildLineTables();
    BuildPawnFileScore();
}

// Additive lagged-Fibonacci generator: x(n) = x(n - 24) + x(n - 55) mod 2^32.
uint32_t NextRandom()
{
    RandomState& r = randomState;
    if (!r.loaded) {
        for (int i = 0; i < 55; ++i)
            r.state[i] = seedTable.words[i];
        r.j = 23;
        r.k = 54;
        r.loaded = true;
    }
    // The slot at k still holds x(n - 55) and is overwritten with the new word. Both indices step
    // down together, so j stays 31 places from k around the ring, which gives the lag 55 - 31 =
    // 24.
    r.state[r.k] += r.state[r.j];
    const uint32_t result = r.state[r.k];
    if (--r.j < 0)
        r.j = 54;
    if (--r.k < 0)
        r.k = 54;
    return result;
}

void InitHashKeys()
{
    // The fill order is part of the result: the first 1024 draws go to the low words, the next
    // 1024 to the high words.
    for (uint32_t& w : hashKeyLow)
        w = NextRandom();
    for (uint32_t& w : hashKeyHigh)
        w = NextRandom();
    // The low word must lie at the lower address, which is the low half of the 64-bit value on a
    // little-endian machine and the high half otherwise.
    for (int i = 0; i < 1024; ++i)
        hashKeyPair[i] = std::endian::native == std::endian::little
            ? hashKeyLow[i] | static_cast<uint64_t>(hashKeyHigh[i]) << 32
            : hashKeyHigh[i] | static_cast<uint64_t>(hashKeyLow[i]) << 32;
}
