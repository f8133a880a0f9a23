/*
 * Gives moves the scores by which the classic search can rank them, and thins out the list near
 * the leaves. A list ends with a zero entry; each entry keeps its move in the low 16 bits and
 * takes its score in the upper 16, and nothing is sorted here. OrderMoves scores a whole list,
 * while SelectFrontierMoves keeps only the moves that FrontierScore finds worthwhile. Both read
 * the history, counter-move and killer tables behind searchState, which must be set before any
 * call, and the functions at the end clear or age those tables.
 */
#include "search/classic/ordering.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdlib>
#include <cstring>

#include "board/attacks.h"
#include "board/castling.h"
#include "board/sidetraits.h"
#include "board/tables.h"
#include "search/classic/searchstate.h"

namespace {

// A mover worth more than this is a piece, not a pawn, for the pawn-guard rule.
constexpr int PAWN_GUARD_MOVER_VALUE = 512;

// Frontier scores.
constexpr int FRONTIER_PROMOTION_BASE = 3000; // minus (move / 4096): 2996 for a queen
constexpr int FRONTIER_CAPTURE_BASE = 900; // plus the gain in pawns; en passant alone
// Lifts an even capture from 900 to 2900, still below a queen promotion at 2996.
constexpr int FRONTIER_PREFERRED_BONUS = 2000;
constexpr int FRONTIER_KING_STEP = 15; // king lands two squares from the enemy king
constexpr int FRONTIER_QUEEN_NEAR = 302;
constexpr int FRONTIER_QUEEN_LINE = 202;
constexpr int FRONTIER_ROOK_NEAR = 101;
constexpr int FRONTIER_ROOK_LINE = 201;
constexpr int FRONTIER_BISHOP_NEAR = 99;
constexpr int FRONTIER_BISHOP_LINE = 200;
constexpr int FRONTIER_KNIGHT_NEAR = 100;
constexpr int FRONTIER_PAWN_NEAR = 20;
constexpr int FRONTIER_PAWN_SEVENTH = 30;
constexpr int FRONTIER_DROPPED = -1;

inline Move Low(Move m)
{
    return m & MOVE_LOW_MASK;
}
// Replaces any earlier score. The new one must fit in 16 bits, as higher bits are lost in the
// shift.
inline Move WithScore(Move m, uint32_t score)
{
    return Low(m) | (score << 16);
}

// Does an enemy pawn attack square `to` (an enemy of Us, from its side of the board)?
template <int Us> inline bool EnemyPawnGuards(const Position& p, int to)
{
    return PawnAttacks<SideTraits<Us>::them>(p, to);
}

// Gain of a capture in whole pawns, truncated toward zero.
inline int CaptureGain(const Position& p, int victim, int mover)
{
    // Because of the truncation, a loss of less than a whole pawn counts as 0, so OrderMoves
    // treats such a capture as an even trade.
    return (p.pieceValue[victim] - p.pieceValue[mover]) / PAWN_VALUE;
}

// Does a move of Us from `from` to `to` open a line of the required class (a mask of step
// classes) onto the enemy king on k: nothing, or exactly one enemy piece, between to and k,
// and the move not running along that same line?
template <int Us> bool GivesLineOnKing(const Position& p, int from, int to, int k, int classMask)
{
    using T = SideTraits<SideTraits<Us>::them>;
    const int step = lineStep[to][k];
    if (step == 0 || (classMask & (1 << stepClass[std::abs(step)])) == 0)
        return false;
    // Sliding along the line that already leads to the king opens nothing new. This test also
    // keeps the mover's old square off the squares scanned below, which matters because the move
    // has not been made on the board.
    if (std::abs(lineStep[from][to]) == std::abs(step))
        return false;
    bool passed = false;
    for (int square = to + step; square != k; square += step) {
        const int slot = p.board[square];
        if (slot == EMPTY)
            continue;
        // A piece of the moving side, or a second enemy piece, closes the line. A single enemy
        // piece does not, so the result covers more than direct checks.
        if (passed || Occupant(slot) != T::occupant)
            return false;
        passed = true;
    }
    return true;
}

// One bit for each step class, so that a queen can pass both classes joined together.
constexpr int STRAIGHT_LINES = 1 << STEP_STRAIGHT;
constexpr int DIAGONAL_LINES = 1 << STEP_DIAGONAL;

// The frontier score of one move, or FRONTIER_DROPPED.
template <int Us> int FrontierScore(const Position& p, Move m, bool twoPly, int k)
{
    using U = SideTraits<Us>;
    const int from = MoveFrom(m);
    const int to = MoveTo(m);
    const Move kind = MoveKind(m);
    const int mover = p.board[from];
    if (kind == MOVE_PROMOTE_QUEEN)
        return FRONTIER_PROMOTION_BASE - static_cast<int>(Low(m) >> 12);
    // Captures are kept whatever they lose and whatever twoPly says; underpromotions that capture
    // are scored here too.
    const int victim = CapturedOnTarget(p, m);
    if (victim != EMPTY)
        return CaptureGain(p, victim, mover) + FRONTIER_CAPTURE_BASE;
    if (kind == MOVE_EN_PASSANT)
        return FRONTIER_CAPTURE_BASE;
    // From here on moves are quiet, and they survive only when twoPly is set and they bear on the
    // enemy king or bring a pawn to its seventh rank.
    if (!twoPly)
        return FRONTIER_DROPPED;

    const int distance = squareDistance[to][k];
    switch (p.pieceKind[mover]) {
    case KING:
        return distance == 2 ? FRONTIER_KING_STEP : FRONTIER_DROPPED;
    case QUEEN:
        if (distance < 2)
            return FRONTIER_QUEEN_NEAR;
        return GivesLineOnKing<Us>(p, from, to, k, STRAIGHT_LINES | DIAGONAL_LINES)
            ? FRONTIER_QUEEN_LINE
            : FRONTIER_DROPPED;
    case ROOK:
        // Nearness is tested before the line, so a rook beside the king gets 101 even where the
        // line alone would give 201.
        if (distance < 2)
            return FRONTIER_ROOK_NEAR;
        return GivesLineOnKing<Us>(p, from, to, k, STRAIGHT_LINES) ? FRONTIER_ROOK_LINE
                                                                   : FRONTIER_DROPPED;
    case BISHOP:
        if (distance < 2)
            return FRONTIER_BISHOP_NEAR;
        return GivesLineOnKing<Us>(p, from, to, k, DIAGONAL_LINES) ? FRONTIER_BISHOP_LINE
                                                                   : FRONTIER_DROPPED;
    case KNIGHT:
        // Distance alone decides; whether the knight attacks the king is not checked.
        return distance < 3 ? FRONTIER_KNIGHT_NEAR : FRONTIER_DROPPED;
    case U::pawnKind:
        if (distance < 2)
            return FRONTIER_PAWN_NEAR;
        return RankOf(to) == U::seventhRank ? FRONTIER_PAWN_SEVENTH : FRONTIER_DROPPED;
    default:
        return FRONTIER_DROPPED;
    }
}

} // namespace

// Tests run from the strongest claim to the weakest and the first match sets the score, so a table
// move that is also a capture is scored as the table move. History is consulted only when nothing
// else applies.
template <int Us> void OrderMoves(Move* list, Move tableMove, Move incoming, const Position& p)
{
    assert(p.ply >= 0 && p.ply < KILLER_PLIES);
    SearchState& s = *searchState;
    const Move counter = incoming != 0 ? s.counterMoves[Us][incoming & MOVE_SQUARES_MASK] : 0;
    // Two killers share one word: the newer in the low 16 bits, the older in the high 16.
    const uint32_t killers = s.killerMoves[Us][p.ply];
    const Move killerNew = killers & MOVE_LOW_MASK;
    const Move killerOld = killers >> 16;
    // The smallest shift that brings the side's largest history counter below 65536. With a
    // maximum of 200000, the quotient 3 has a bit width of 2, and 200000 >> 2 is 50000. This
    // relies on historyMax being no smaller than any counter of its side.
    const int historyShift = std::bit_width(static_cast<uint32_t>(s.historyMax[Us]) / 65536);
    s.historyShift = historyShift;
    const Move table = Low(tableMove);
    const int32_t* history = s.historyTable[Us];

    for (Move* entry = list; *entry; ++entry) {
        const Move m = Low(*entry);
        uint32_t score;
        if (m == table) {
            score = ORDER_TABLE_MOVE;
        } else if (IsPromotion(m)) {
            // Tested before captures, so a promotion scores the same whether or not it takes
            // something. The bits above the squares are subtracted, which ranks the promotion
            // kinds among themselves.
            score = ORDER_PROMOTION_BASE - (m >> 12);
        } else {
            const int to = MoveTo(m);
            const int mover = p.board[MoveFrom(m)];
            const int victim = CapturedOnTarget(p, m);
            if (victim != EMPTY) {
                const int gain = CaptureGain(p, victim, mover);
                // A capture that loses at least a pawn's worth is marked down only if a pawn can
                // retake; other losing captures stay just under ORDER_CAPTURE_BASE.
                score = gain < 0 && EnemyPawnGuards<Us>(p, to)
                    ? ORDER_PAWN_GUARDED
                    : static_cast<uint32_t>(static_cast<int>(ORDER_CAPTURE_BASE) + gain);
            } else if (p.pieceValue[mover] > PAWN_GUARD_MOVER_VALUE && EnemyPawnGuards<Us>(p, to)) {
                // Placed ahead of the counter and killer tests, so a remembered move gets no
                // credit when it puts a piece where a pawn can take it.
                score = ORDER_PAWN_GUARDED;
            } else if (m == counter) {
                score = ORDER_COUNTER_MOVE;
            } else if (m == killerNew) {
                score = ORDER_KILLER_NEW;
            } else if (m == killerOld) {
                score = ORDER_KILLER_OLD;
            } else {
                const int32_t h = history[m & MOVE_SQUARES_MASK] >> historyShift;
                assert(h >= 0 && h <= 0xFFFF);
                // Where asserts are compiled out, the clamp still keeps the score within its 16
                // bits.
                score = static_cast<uint32_t>(std::clamp(h, 0, 0xFFFF));
            }
        }
        *entry = WithScore(m, score);
    }
}

template <int Us>
int SelectFrontierMoves(Move* list, Move tableMove, Move incoming, bool twoPly, const Position& p)
{
    using T = SideTraits<SideTraits<Us>::them>;
    assert(p.ply >= 0 && p.ply < KILLER_PLIES);
    const SearchState& s = *searchState;
    // Only one move gets the bonus: the table move, else the counter to the incoming move, else
    // the newer killer, else the older. Zero stands for no move at each stage.
    Move preferred = Low(tableMove);
    if (preferred == 0 && incoming != 0)
        preferred = s.counterMoves[Us][incoming & MOVE_SQUARES_MASK];
    if (preferred == 0)
        preferred = s.killerMoves[Us][p.ply] & MOVE_LOW_MASK;
    if (preferred == 0)
        preferred = s.killerMoves[Us][p.ply] >> 16;
    const int k = p.pieceSquare[T::kingSlot];

    int kept = 0;
    for (int i = 0; list[i]; ++i) {
        const Move m = Low(list[i]);
        int score = FrontierScore<Us>(p, m, twoPly, k);
        // Checked before the bonus is added, so being preferred does not save a move that the
        // frontier rules reject.
        if (score == FRONTIER_DROPPED)
            continue;
        if (m == preferred)
            score += FRONTIER_PREFERRED_BONUS;
        // Kept moves are packed at the front in their original order. With A dropped and B and C
        // kept, the list goes from A B C to B A C, then B C A, and the terminator below overwrites
        // A. Entries past i are untouched, so the loop still meets the old end.
        list[i] = list[kept];
        list[kept++] = WithScore(m, static_cast<uint32_t>(score));
    }
    list[kept] = 0;
    return kept;
}

// The template bodies are visible only here, so both sides are instantiated for callers in other
// files.
template void OrderMoves<WHITE>(Move*, Move, Move, const Position&);
template void OrderMoves<BLACK>(Move*, Move, Move, const Position&);
template int SelectFrontierMoves<WHITE>(Move*, Move, Move, bool, const Position&);
template int SelectFrontierMoves<BLACK>(Move*, Move, Move, bool, const Position&);

// The maximum and the shift are derived from the counters, so they are reset together with them.
void ClearHistory()
{
    SearchState& s = *searchState;
    std::memset(s.historyTable, 0, sizeof s.historyTable);
    std::memset(s.historyMax, 0, sizeof s.historyMax);
    s.historyShift = 0;
}

void HalveHistory()
{
    SearchState& s = *searchState;
    for (int side = WHITE; side <= BLACK; ++side) {
        for (int32_t& counter : s.historyTable[side])
            counter /= 2;
        // Halved along with the counters, the maximum still bounds them: a counter of 7 under a
        // maximum of 9 becomes 3 under 4. The stored shift stays as it is until OrderMoves next
        // computes it.
        s.historyMax[side] /= 2;
    }
}

void ClearCounterMoves()
{
    std::memset(searchState->counterMoves, 0, sizeof searchState->counterMoves);
}

// Zero reads as no killer, and clearing a word empties both of the slots packed in it.
void ClearKillers()
{
    std::memset(searchState->killerMoves, 0, sizeof searchState->killerMoves);
}
