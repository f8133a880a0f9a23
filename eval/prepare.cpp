/*
 * Turns the root position into the figures a search scores with: piece counts, phase, piece
 * values, material, pawn file masks and a piece-square table per side. PrepareEvaluation drives
 * the helpers in dependency order: the phase needs the counts, the base rows need the king squares
 * and file bonuses, and the piece-square sum needs the finished table. Base rows are assigned
 * afresh on each call, then phase-gated adjustments add to them or overwrite them. Results land
 * partly in the position and partly in globals, so a later call replaces what an earlier one left.
 */
#include "eval/prepare.h"

#include <cassert>

#include "board/sidetraits.h"
#include "board/tables.h"

namespace {

// Development markers above which the game is still in its opening phase.
constexpr int OPENING_MARKER_LIMIT = 4;
constexpr int CASTLE_MARKER = 2;

// Phase thresholds on the counts of both sides together.
constexpr int LATE_MIDDLEGAME_PAWNS = 12;
constexpr int LATE_MIDDLEGAME_PIECES = 10;
constexpr int ENDGAME_PIECES = 6;
constexpr int BARE_ENDGAME_PIECES = 4;

// Piece values by kind: phases 0 to 2, then phases 3 to 5.
constexpr int32_t valueByKind[2][7] = {
    { 4400, 4000, 2000, 1440, 1400, 400, 400 },
    { 4400, 4400, 2200, 1440, 1400, 400, 400 },
};

// Open files give rooks and queens this much while the board is not too open.
constexpr int OPEN_FILE_BONUS = 40;
constexpr int OPEN_FILE_LIMIT = 4;

// Indexed by the rank counted from the owner's side. Rooks get the bonus whole, queens a quarter
// of it.
constexpr int rankBonus[8] = { 0, 0, 0, 0, 20, 40, 70, 70 };

// White's pawn table; Black reads square XOR 56.
// clang-format off
constexpr int32_t pawnSquareTable[64] = {
    0,   0,   0,   0,   0,   0,   0,   0,   // rank 1
    0,   0,   0,   0,   0,   0,   0,   0,   // rank 2
    0,   0,   8,   20,  24,  8,   0,   0,   // rank 3
    8,   8,   16,  28,  32,  16,  8,   8,   // rank 4
    16,  16,  24,  36,  40,  24,  16,  16,  // rank 5
    32,  32,  40,  42,  56,  40,  32,  32,  // rank 6
    120, 120, 128, 140, 140, 128, 120, 120, // rank 7
    0,   0,   0,   0,   0,   0,   0,   0,   // rank 8
};
// clang-format on

// Piece-square adjustments.
constexpr int EARLY_QUEEN_MINORS = 2; // undeveloped minors that make a queen sortie early
constexpr int EARLY_QUEEN_PER_PIECE = 7; // per enemy piece
constexpr int EARLY_KING_PIECES = 4; // enemy pieces that make a king walk dangerous
constexpr int EARLY_KING_PER_RANK = 10;
constexpr int SEVENTH_RANK_BONUS = 50;
constexpr int KNIGHT_NEAR_CORNER = -40; // the corners on the knight's own side
constexpr int KNIGHT_FAR_CORNER = -75;
constexpr int KING_AWAY_FROM_PAWNS = -40;

// 3, 2, 1, 0, 0, 1, 2, 3 for index 0..7: the distance of a file or rank from the centre.
constexpr int CentreDistance(int i)
{
    return i < 4 ? 3 - i : i - 4;
}

// Grows by 10 per ring towards the centre, taking the worse of file and rank: a corner gives 0, b2
// 10, c3 20 and d4 30.
constexpr int CentreBonus(int square)
{
    const int f = CentreDistance(FileOf(square));
    const int r = CentreDistance(RankOf(square));
    return 10 * (3 - (f > r ? f : r));
}

constexpr bool IsPawnKind(int kind)
{
    return kind == WHITE_PAWN || kind == BLACK_PAWN;
}

// Number of minor pieces of the side still on their start squares.
template <int Side> int UndevelopedMinors(const Position& position)
{
    constexpr int base = SideTraits<Side>::base;
    int count = 0;
    // A captured minor has a negative square, so it matches no start square and counts as
    // developed.
    for (int slot = base + SLOT_BISHOP_C; slot <= base + SLOT_KNIGHT_G; ++slot)
        count += position.pieceSquare[slot] == startSquare[slot];
    return count;
}

// Bit f set when a pawn of either colour stands on file f (ranks 2 to 7).
int PawnFileMaskOfBoard(const Position& position)
{
    int mask = 0;
    for (int square = A2; square <= H7; ++square) {
        const int slot = position.board[square];
        if (slot != EMPTY && IsPawnKind(position.pieceKind[slot]))
            mask |= 1 << FileOf(square);
    }
    return mask;
}

// Kings are left out of both counts. The current kind decides, not the slot, so a promoted pawn
// counts as a piece.
void ComputeCounts(Position& position)
{
    position.pieceCount[WHITE] = position.pieceCount[BLACK] = 0;
    position.pawnCount[WHITE] = position.pawnCount[BLACK] = 0;
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
        if (position.pieceSquare[slot] < 0 || position.pieceKind[slot] == KING)
            continue;
        const int side = IsBlackSlot(slot) ? BLACK : WHITE;
        if (IsPawnKind(position.pieceKind[slot]))
            ++position.pawnCount[side];
        else
            ++position.pieceCount[side];
    }
}

// From PHASE_ENDGAME on the second row applies, lifting a rook from 2000 to 2200. Slots off the
// board still get a value but add nothing to material.
void ComputeValuesAndMaterial(Position& position, int phase)
{
    const int32_t* values = valueByKind[phase >= PHASE_ENDGAME ? 1 : 0];
    position.material = 0;
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
        int kind = position.pieceKind[slot];
        assert(kind >= KING && kind <= BLACK_PAWN);
        // A slot that never held a piece (a set-up clears kinds to 0) takes its role's kind,
        // so that White's queen, rook, bishop and knight slots always hold the reference
        // values that promotions use.
        if (kind == KING && slot != SLOT_KING && slot != BLACK_BASE + SLOT_KING)
            kind = startKind[slot];
        position.pieceValue[slot] = values[kind];
        if (slot == SLOT_KING || slot == BLACK_BASE + SLOT_KING || position.pieceSquare[slot] < 0)
            continue;
        position.material
            += IsBlackSlot(slot) ? -position.pieceValue[slot] : position.pieceValue[slot];
    }
}

void ComputeFileBonus(const Position& position, int phase)
{
    const int pawnMask = PawnFileMaskOfBoard(position);
    int openFiles = 0;
    for (int file = 0; file < 8; ++file)
        openFiles += (pawnMask >> file & 1) == 0;
    // With three open files each gets 40; a fourth switches the bonus off for all of them. Zeros
    // are written as well, so nothing from the previous search lingers.
    const bool enabled = phase <= PHASE_ENDGAME && openFiles < OPEN_FILE_LIMIT;
    for (int file = 0; file < 8; ++file)
        fileBonus[file] = enabled && (pawnMask >> file & 1) == 0 ? OPEN_FILE_BONUS : 0;
}

// Bit f of Side's mask set when a pawn slot of Side holds a pawn on file f.
template <int Side> void ComputePawnFiles(Position& position)
{
    using S = SideTraits<Side>;
    position.pawnFiles[Side] = 0;
    for (int slot = S::base + SLOT_PAWN; slot < S::base + SLOT_PAWN + 8; ++slot) {
        const int square = position.pieceSquare[slot];
        // The kind test keeps out a pawn slot that now holds a promoted piece.
        if (square >= 0 && position.pieceKind[slot] == S::pawnKind)
            position.pawnFiles[Side] |= 1 << FileOf(square);
    }
}

// The piece rows of one side before the adjustments.
template <int Side> void BuildBaseRows()
{
    const int enemyKing = rootKingSquare[SideTraits<Side>::them];
    for (int square = 0; square < 64; ++square) {
        const int c = CentreBonus(square);
        const int b = rankBonus[SideTraits<Side>::RelativeRank(square)];
        const int f = fileBonus[FileOf(square)];
        // Closeness to the enemy king's root square, weighing most for knights: on e4 at distance
        // 3, c is 30 and p is 4, so a knight gets 30 + 5 * 4 = 50 and a bishop 30 + 3 * 4 = 42.
        const int p = 7 - squareDistance[square][enemyKing];
        int32_t(&rows)[7][64] = pieceSquareTable[Side];
        rows[KING][square] = c / 4 + p;
        rows[QUEEN][square] = f / 2 + (b + c) / 4 + 3 * p;
        rows[ROOK][square] = b + f + c / 2 + 3 * p;
        rows[BISHOP][square] = c + 3 * p;
        rows[KNIGHT][square] = c + 5 * p;
    }
}

template <int Side> void AdjustEarlyQueen(const Position& position)
{
    // With fewer than two minors at home the queen may leave freely. Otherwise every square beyond
    // the side's first two ranks loses 7 per enemy piece, 49 against seven.
    if (UndevelopedMinors<Side>(position) < EARLY_QUEEN_MINORS)
        return;
    const int penalty = EARLY_QUEEN_PER_PIECE * position.pieceCount[Side ^ 1];
    for (int square = A3; square <= H8; ++square)
        pieceSquareTable[Side][QUEEN][SideTraits<Side>::Relative(square)] -= penalty;
}

template <int Side> void AdjustEarlyKing(const Position& position)
{
    constexpr int enemy = SideTraits<Side>::enemyBase;
    const bool heavy = position.pieceSquare[enemy + SLOT_QUEEN] >= 0
        || (position.pieceSquare[enemy + SLOT_ROOK_LONG] >= 0
            && position.pieceSquare[enemy + SLOT_ROOK_SHORT] >= 0);
    if (position.pieceCount[Side ^ 1] < EARLY_KING_PIECES || !heavy)
        return;
    // The loop runs in the side's own view and Relative maps it to the real board, so for both
    // colours the cost grows from 20 on the third rank to 70 on the eighth.
    for (int square = A3; square <= H8; ++square)
        pieceSquareTable[Side][KING][SideTraits<Side>::Relative(square)]
            -= EARLY_KING_PER_RANK * RankOf(square);
}

template <int Side> void AdjustSeventhRank()
{
    // Comes on top of the rank bonus: a rook already has 70 here, so the two together make 120.
    for (int square = A7; square <= H7; ++square) {
        pieceSquareTable[Side][QUEEN][SideTraits<Side>::Relative(square)] += SEVENTH_RANK_BONUS;
        pieceSquareTable[Side][ROOK][SideTraits<Side>::Relative(square)] += SEVENTH_RANK_BONUS;
    }
}

template <int Side> void AdjustKnightCorners()
{
    int32_t(&row)[64] = pieceSquareTable[Side][KNIGHT];
    row[SideTraits<Side>::Relative(A1)] += KNIGHT_NEAR_CORNER;
    row[SideTraits<Side>::Relative(H1)] += KNIGHT_NEAR_CORNER;
    row[SideTraits<Side>::Relative(A8)] += KNIGHT_FAR_CORNER;
    row[SideTraits<Side>::Relative(H8)] += KNIGHT_FAR_CORNER;
}

// In endings the kings belong near the files that still hold pawns.
void AdjustKingsNearPawns(const Position& position)
{
    const int pawnMask = PawnFileMaskOfBoard(position);
    // These starting values form an empty range: with no pawns the test below holds for every
    // square and the king rows become a flat -40.
    int lo = 8;
    int hi = -1;
    for (int file = 0; file < 8; ++file) {
        if (pawnMask >> file & 1) {
            lo = file < lo ? file : lo;
            hi = file;
        }
    }
    for (int square = 0; square < 64; ++square) {
        // One file beyond the outermost pawns is still near, and so are gaps between them: pawns
        // on c and e spare b to f and mark a, g and h. The value replaces the base row, so this
        // must follow BuildBaseRows.
        if (FileOf(square) < lo - 1 || FileOf(square) > hi + 1) {
            pieceSquareTable[WHITE][KING][square] = KING_AWAY_FROM_PAWNS;
            pieceSquareTable[BLACK][KING][square] = KING_AWAY_FROM_PAWNS;
        }
    }
}

void ComputePstSum(Position& position)
{
    // White's squares count positive and Black's negative, kings included. This must run after the
    // last adjustment, since it reads the finished rows.
    position.pstSum = 0;
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
        const int square = position.pieceSquare[slot];
        if (square < 0)
            continue;
        const int side = IsBlackSlot(slot) ? BLACK : WHITE;
        const int32_t value = pieceSquareTable[side][position.pieceKind[slot]][square];
        position.pstSum += side == WHITE ? value : -value;
    }
}

} // namespace

int rootKingSquare[2];
int rootPieceCount[2];
int rootPawnCount[2];
int fileBonus[8];
int32_t pieceSquareTable[2][7][64];

// Needs current piece and pawn counts. It also reads the phase left by the previous call: once
// that is past PHASE_OPENING the marker test is skipped.
int ComputePhase(Position& position)
{
    if (position.phase == PHASE_OPENING) {
        int markers = 0;
        for (int side = WHITE; side <= BLACK; ++side) {
            markers += CASTLE_MARKER * (position.castleShort[side] == CASTLE_AVAILABLE);
            markers += CASTLE_MARKER * (position.castleLong[side] == CASTLE_AVAILABLE);
        }
        markers += UndevelopedMinors<WHITE>(position) + UndevelopedMinors<BLACK>(position);
        // One side with both castling rights and one minor at home makes 2 + 2 + 1 = 5 and stays
        // in the opening; 4 falls through to the counts. The stored phase is already
        // PHASE_OPENING, so nothing needs writing.
        if (markers > OPENING_MARKER_LIMIT)
            return PHASE_OPENING;
    }
    const int pieces = position.pieceCount[WHITE] + position.pieceCount[BLACK];
    const int pawns = position.pawnCount[WHITE] + position.pawnCount[BLACK];
    // Later tests override earlier ones, so their order matters. Eight pieces with 14 pawns give
    // the late middlegame, six pieces the endgame, and no pawns with at most four pieces the bare
    // endgame, even when no piece is left.
    int phase = PHASE_MIDDLEGAME;
    if (pawns < LATE_MIDDLEGAME_PAWNS || pieces < LATE_MIDDLEGAME_PIECES)
        phase = PHASE_LATE_MIDDLEGAME;
    if (pieces == 0)
        phase = PHASE_PAWN_ENDGAME;
    else if (pieces <= ENDGAME_PIECES)
        phase = PHASE_ENDGAME;
    if (pawns == 0 && pieces <= BARE_ENDGAME_PIECES)
        phase = PHASE_BARE_ENDGAME;
    position.phase = phase;
    return phase;
}

void PrepareEvaluation(Position& position)
{
    // The king squares index the distance table, so both kings must be on the board.
    assert(
        position.pieceSquare[SLOT_KING] >= 0 && position.pieceSquare[BLACK_BASE + SLOT_KING] >= 0);
    rootKingSquare[WHITE] = position.pieceSquare[SLOT_KING];
    rootKingSquare[BLACK] = position.pieceSquare[BLACK_BASE + SLOT_KING];

    ComputeCounts(position);
    for (int side = WHITE; side <= BLACK; ++side) {
        rootPieceCount[side] = position.pieceCount[side];
        rootPawnCount[side] = position.pawnCount[side];
    }

    const int phase = ComputePhase(position);
    ComputeValuesAndMaterial(position, phase);
    ComputeFileBonus(position, phase);
    ComputePawnFiles<WHITE>(position);
    ComputePawnFiles<BLACK>(position);

    BuildBaseRows<WHITE>();
    BuildBaseRows<BLACK>();
    for (int square = 0; square < 64; ++square) {
        pieceSquareTable[WHITE][WHITE_PAWN][square] = pawnSquareTable[square];
        pieceSquareTable[BLACK][BLACK_PAWN][square] = pawnSquareTable[square ^ 56];
    }

    // The gates overlap: the late middlegame gets the king, seventh-rank and knight-corner
    // adjustments, the pawn endgame only the king overwrite, and the bare endgame keeps its base
    // rows.
    if (phase <= PHASE_MIDDLEGAME) {
        AdjustEarlyQueen<WHITE>(position);
        AdjustEarlyQueen<BLACK>(position);
    }
    if (phase <= PHASE_LATE_MIDDLEGAME) {
        AdjustEarlyKing<WHITE>(position);
        AdjustEarlyKing<BLACK>(position);
    }
    if (phase == PHASE_LATE_MIDDLEGAME || phase == PHASE_ENDGAME) {
        AdjustSeventhRank<WHITE>();
        AdjustSeventhRank<BLACK>();
    }
    if (phase <= PHASE_LATE_MIDDLEGAME) {
        AdjustKnightCorners<WHITE>();
        AdjustKnightCorners<BLACK>();
    }
    if (phase == PHASE_ENDGAME || phase == PHASE_PAWN_ENDGAME)
        AdjustKingsNearPawns(position);

    ComputePstSum(position);
}
