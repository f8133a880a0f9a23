#include "eval/pawns.h"

#include <bit>
#include <cassert>
#include <cstdlib>

#include "board/sidetraits.h"
#include "board/tables.h"
#include "eval/pawnhash.h"
#include "eval/prepare.h"

namespace {

// Structure.
constexpr int DOUBLED_PAWN = 30;
constexpr int BACKWARD_PAWN = 15;
constexpr int PAWN_FILE_WEIGHT = 20;

// Passed pawns: a passer is worth its advance times PASSER_WEIGHT per missing enemy piece.
constexpr int PASSER_WEIGHT = 5;
constexpr int PASSER_PIECE_BASE = 8;
constexpr int UNSTOPPABLE_PER_RANK = 600;

// Single pawn against a bare king.
constexpr int RUNAWAY_BASE = 2000;
constexpr int RUNAWAY_PER_RANK = 266;
constexpr int OPPOSITION_BONUS = 335;

// The kings' nearness to the leading passers counts while a side has this few pieces.
constexpr int PROXIMITY_PIECES = 2;
constexpr int PROXIMITY_WEIGHT = 2;

// Both sides' hit test ignores the kings above this many pieces each.
constexpr int KINGS_IGNORED_ABOVE = 2;

// Per side and file: front = advance of the most advanced pawn, back = 7 - advance of the
// rearmost pawn, both 0 without a pawn. Advance is the rank counted from the owner's side.
struct PawnFiles {
    int front[2][8];
    int back[2][8];
    int pawns[2];
    int files[2];
};

template <int Side> void ScanPawns(const Position& position, PawnFiles& scan)
{
    using S = SideTraits<Side>;
    constexpr int base = S::base + SLOT_PAWN;
    for (int f = 0; f < 8; ++f)
        scan.front[Side][f] = scan.back[Side][f] = 0;
    scan.pawns[Side] = 0;
    int fileMask = 0;
    for (int slot = base; slot < base + 8; ++slot) {
        const int square = position.pieceSquare[slot];
        if (square < 0 || position.pieceKind[slot] != S::pawnKind)
            continue;
        const int f = FileOf(square);
        const int advance = S::RelativeRank(square);
        if (advance > scan.front[Side][f])
            scan.front[Side][f] = advance;
        if (7 - advance > scan.back[Side][f])
            scan.back[Side][f] = 7 - advance;
        ++scan.pawns[Side];
        fileMask |= 1 << f;
    }
    scan.files[Side] = std::popcount(static_cast<unsigned>(fileMask));
}

template <int Side> int BackwardFiles(const PawnFiles& scan)
{
    const int* back = scan.back[Side];
    int count = 0;
    for (int f = 0; f < 8; ++f) {
        if (back[f] == 0)
            continue;
        const int left = f > 0 ? back[f - 1] : 0;
        const int right = f < 7 ? back[f + 1] : 0;
        if ((left != 0 || right != 0) && back[f] > left && back[f] > right)
            ++count;
    }
    return count;
}

// Can the enemy king no longer catch a passer of advance r on file f? The defender's move
// gives it one more step.
template <int Side> bool OutsideSquare(int kingSquare, int f, int r, int side)
{
    const int tempo = side != Side;
    return SideTraits<Side>::RelativeRank(kingSquare) < r - tempo
        || std::abs(FileOf(kingSquare) - f) > 7 - r + tempo;
}

// Passed pawns of Side, scored for Side. leader receives the square made of the last passer's
// file and the highest passer's rank, or -1 without a passer.
template <int Side>
int PassedPawns(const Position& position, const PawnFiles& scan, int side, int& leader)
{
    using S = SideTraits<Side>;
    constexpr int them = S::them;
    const int* front = scan.front[Side];
    const int* enemyBack = scan.back[them];
    const int mult = PASSER_WEIGHT * (PASSER_PIECE_BASE - position.pieceCount[them]);
    const bool defenderBare = position.pieceCount[them] == 0;
    const int enemyKing = position.pieceSquare[SideTraits<them>::kingSlot];

    int score = 0;
    int groupLength = 0;
    int groupLastAdvance = 0;
    int lastFile = -1;
    int highest = 0;
    for (int f = 0; f <= 8; ++f) {
        const bool passed = f < 8 && front[f] != 0 && front[f] > enemyBack[f]
            && (f == 0 || front[f] >= enemyBack[f - 1]) && (f == 7 || front[f] >= enemyBack[f + 1]);
        if (passed) {
            const int r = front[f];
            if (defenderBare && OutsideSquare<Side>(enemyKing, f, r, side))
                score += UNSTOPPABLE_PER_RANK * r;
            else
                score += r * mult;
            ++groupLength;
            groupLastAdvance = r;
            lastFile = f;
            highest = r > highest ? r : highest;
        } else {
            if (groupLength >= 2)
                score += (groupLastAdvance + groupLength) * mult;
            groupLength = 0;
        }
    }
    leader = lastFile < 0 ? -1 : S::Relative(MakeSquare(lastFile, highest));
    return score;
}

// A lone pawn of Side against a bare king. Returns true with the final score when the pawn
// runs through; otherwise adds the opposition term to score.
template <int Side> bool SinglePawnEnding(const Position& position, int side, int& score)
{
    using S = SideTraits<Side>;
    int pawn = -1;
    for (int slot = S::base + SLOT_PAWN; slot < S::base + 16 && pawn < 0; ++slot)
        pawn = position.pieceSquare[slot];
    assert(pawn >= 0);
    const int r = S::RelativeRank(pawn);
    const int ownKing = position.pieceSquare[S::kingSlot];
    const int enemyKing = position.pieceSquare[SideTraits<S::them>::kingSlot];
    if (OutsideSquare<Side>(enemyKing, FileOf(pawn), r, side)) {
        score = S::sign * (RUNAWAY_BASE + RUNAWAY_PER_RANK * r);
        return true;
    }
    const int ownRank = S::RelativeRank(ownKing);
    const bool opposition
        = FileOf(ownKing) == FileOf(enemyKing) && S::RelativeRank(enemyKing) == ownRank + 2;
    if (opposition && (r == 5 || (r == 4 && ownRank > 4) || (r < 4 && ownRank > r && side != Side)))
        score += S::sign * OPPOSITION_BONUS;
    return false;
}

int LeaderProximity(const Position& position, int whiteLeader, int blackLeader)
{
    const int whiteKing = position.pieceSquare[SLOT_KING];
    const int blackKing = position.pieceSquare[BLACK_BASE + SLOT_KING];
    int score = 0;
    if (whiteLeader >= 0)
        score += PROXIMITY_WEIGHT * RankOf(whiteLeader)
            * (squareDistance[blackKing][whiteLeader] - squareDistance[whiteKing][whiteLeader]);
    if (blackLeader >= 0)
        score += PROXIMITY_WEIGHT * (7 - RankOf(blackLeader))
            * (squareDistance[blackKing][blackLeader] - squareDistance[whiteKing][blackLeader]);
    return score;
}

} // namespace

int EvaluatePawns(const Position& position, int side)
{
    assert(side == WHITE || side == BLACK);
    const int whitePieces = position.pieceCount[WHITE];
    const int blackPieces = position.pieceCount[BLACK];
    const int whiteKing = position.pieceSquare[SLOT_KING];
    const int blackKing = position.pieceSquare[BLACK_BASE + SLOT_KING];
    const uint8_t counts = static_cast<uint8_t>(blackPieces * 16 + whitePieces);
    const uint16_t kings = static_cast<uint16_t>(blackKing * 256 + whiteKing);
    const uint32_t index
        = ((position.pawnHashKey[0] & ~1u) | static_cast<uint32_t>(side)) & pawnHashMask;

    // Step 1: the entry of this side to move, then its neighbour of the other side.
    if (pawnHashTable != nullptr) {
        uint32_t probe = index;
        for (int attempt = 0; attempt < 2; ++attempt) {
            const PawnHashEntry& entry = pawnHashTable[probe];
            if (entry.check == position.pawnHashKey[1] && entry.counts == counts) {
                if (entry.kings == kings
                    || (whitePieces > KINGS_IGNORED_ABOVE && blackPieces > KINGS_IGNORED_ABOVE))
                    return entry.score;
                break;
            }
            if (whitePieces == 0 || blackPieces == 0)
                break;
            probe = (index ^ 1) & pawnHashMask;
        }
    }

    // Steps 2 to 5: structure.
    PawnFiles scan;
    ScanPawns<WHITE>(position, scan);
    ScanPawns<BLACK>(position, scan);
    const int whiteDoubled = scan.pawns[WHITE] - scan.files[WHITE];
    const int blackDoubled = scan.pawns[BLACK] - scan.files[BLACK];
    int score = DOUBLED_PAWN * (blackDoubled - whiteDoubled)
        + BACKWARD_PAWN * (BackwardFiles<BLACK>(scan) - BackwardFiles<WHITE>(scan))
        + PAWN_FILE_WEIGHT * pawnFileScore[position.pawnFiles[WHITE]][position.pawnFiles[BLACK]];

    // Steps 6 and 7: passed pawns.
    int whiteLeader = -1;
    int blackLeader = -1;
    score += PassedPawns<WHITE>(position, scan, side, whiteLeader);
    score -= PassedPawns<BLACK>(position, scan, side, blackLeader);

    // Step 8: a single pawn against a bare king.
    if (position.phase == PHASE_PAWN_ENDGAME) {
        int result = score;
        if (scan.pawns[WHITE] == 1 && scan.pawns[BLACK] == 0
            && SinglePawnEnding<WHITE>(position, side, result))
            return result;
        if (scan.pawns[BLACK] == 1 && scan.pawns[WHITE] == 0
            && SinglePawnEnding<BLACK>(position, side, result))
            return result;
        score = result;
    }

    // Step 9: with few pieces the king nearer the leading passers gains.
    if (whitePieces <= PROXIMITY_PIECES || blackPieces <= PROXIMITY_PIECES)
        score += LeaderProximity(position, whiteLeader, blackLeader);

    // Step 10: store over whatever the first entry held.
    if (pawnHashTable != nullptr) {
        PawnHashEntry& entry = pawnHashTable[index];
        entry.check = position.pawnHashKey[1];
        entry.score = static_cast<int16_t>(score);
        entry.kings = kings;
        entry.counts = counts;
    }
    return score;
}
