#include "search/modern/search.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "board/attacks.h"
#include "board/castling.h"
#include "board/movegen.h"
#include "board/piecesets.h"
#include "board/positioncopy.h"
#include "board/repetition.h"
#include "board/sidetraits.h"
#include "egtb/tablebase.h"
#include "eval/evaluate.h"
#include "eval/modern/evaluate_modern.h"
#include "eval/nnue/accumulator.h"
#include "eval/nnue/network.h"
#include "platform/atomic.h"
#include "platform/lock.h"
#include "platform/ticks.h"
#include "search/makemove.h"
#include "search/modern/checks.h"
#include "search/modern/movepicker.h"
#include "search/modern/see.h"
#include "search/modern/table.h"
#include "search/modern/threads.h"
#include "search/progress.h"
#include "search/searchgen.h"

namespace modern {

namespace {

constexpr int INF = SCORE_INFINITE;
constexpr int NO_EVAL = SCORE_NONE;
constexpr int TB_ANY_MOVE_PLY = 3;
constexpr int MAX_QUIETS = 64;
constexpr int MAX_CAPTURES = 32;

// Late-move reductions by depth and move number.
struct ReductionTable {
    int8_t r[64][64];
    ReductionTable()
    {
        // The result is cut to a whole ply: depth 10 and move 20 give 0.75 + 2.303 * 2.996 / 2.25
        // = 3.8, stored as 3. Row and column 0 are set apart because log(0) is not finite. The
        // largest entry, at 63 and 63, is 8, well within int8_t.
        for (int d = 0; d < 64; ++d)
            for (int m = 0; m < 64; ++m)
                r[d][m] = d == 0 || m == 0
                    ? 0
                    : static_cast<int8_t>(LMR_BASE + std::log(d) * std::log(m) / LMR_DIVISOR);
    }
};
const ReductionTable reductions;

inline int Reduction(int depth, int moveCount)
{
    return reductions.r[std::min(depth, 63)][std::min(moveCount, 63)];
}

// What the search needs of its request while it runs: set by the main thread before its helpers
// start, read by all.
struct Context {
    const RepetitionEntry* gamePositions;
    int drawValue[2]; // by side to move
    bool tablebases;
    const Reporter* reporter; // the main thread's listener, or null
    const nnue::Network* network; // the network the search evaluates with, or null
};
Context context {};

// The tablebase kit reads its position from lists shared by every caller: one probe at a time.
Lock tablebaseLock;
constexpr int TB_NOT_PROBED = TB_UNKNOWN + 1;

// The kit's value of p with Us to move, TB_UNKNOWN when it has none, or TB_NOT_PROBED for a
// position of the kings alone.
template <int Us> int ProbeTablebases(const Position& p)
{
    // The lock covers the signature, the lists and the probe together, as the probe reads the
    // lists that the call before it filled.
    LockHolder holder(tablebaseLock);
    if (TablebaseSignature(p) < 1)
        return TB_NOT_PROBED;
    TablebasePieceLists(p);
    return TablebaseProbe(Us, -1);
}

// Lazy helpers skip some iterations so that the threads spread over several depths: helper i
// searches depth d unless ((d + phase) / size) is odd, with size and phase by i.
constexpr int SKIP_PATTERNS = 20;
constexpr int skipSize[SKIP_PATTERNS]
    = { 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4 };
constexpr int skipPhase[SKIP_PATTERNS]
    = { 0, 1, 0, 1, 2, 3, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 6, 7 };

inline bool SkipsDepth(int index, int depth)
{
    if (index == 0)
        return false;
    const int i = (index - 1) % SKIP_PATTERNS;
    // Helper 3 has size 2 and phase 0, so it searches depth 1, skips 2 and 3, searches 4 and 5 and
    // skips 6 and 7. Helpers 1 and 2 have size 1 and take the even and the odd depths.
    return (depth + skipPhase[i]) / skipSize[i] % 2 != 0;
}

// The static evaluation for Us to move at ply.
template <int Us> inline int StaticEval(Worker& w, Position& p, int ply)
{
    if (context.network != nullptr)
        return nnue::EvaluateAccumulator(*context.network, w.accumulators[ply], Us)
            * (NETWORK_FADE_PLIES - std::min(p.halfmoveClock, FIFTY_MOVE_PLIES))
            / NETWORK_FADE_PLIES;
    if constexpr (MODERN_EVALUATION)
        return EvaluateModern(Us, p, w.sets[ply]);
    else
        return Evaluate(Us, p, context.drawValue[WHITE]);
}

// Being mated at some ply scores ply - SCORE_MATE, so scores beyond the bound carry a distance to
// mate. Callers keep them out of margin arithmetic, which would blur that distance.
inline bool IsMate(int score)
{
    return score > SCORE_MATE_BOUND || score < -SCORE_MATE_BOUND;
}

// Has the hard limit or the node limit passed? Raises the stop when it has.
inline bool OutOfTime(Worker& w)
{
    if (w.timed && static_cast<int64_t>(TickCount() - w.startTick) >= w.hardMs)
        w.stopped = true;
    if (w.nodeLimit != 0 && (w.limitsAllNodes ? PoolNodes() : w.nodes) >= w.nodeLimit)
        w.stopped = true;
    return w.stopped;
}

// Should the node stop at once? The abort flag at every node, the clock at every
// TIME_CHECK_NODES-th node entry.
inline bool Poll(Worker& w)
{
    if (w.stopped)
        return true;
    if (w.abort != nullptr && AtomicReadRelaxed(*w.abort) != 0) {
        w.stopped = true;
        return true;
    }
    if ((++w.polls & w.pollMask) == 0)
        return OutOfTime(w);
    return false;
}

// The fifty-move rule (unless the move that reached the count mated), a repetition of a position
// on the path or of the game, or a lack of mating material.
template <int Us> bool IsDraw(const Worker& w, const Position& p, int ply)
{
    if (p.halfmoveClock >= FIFTY_MOVE_PLIES)
        return !w.stack[ply].inCheck || !IsCheckmated(Us, p);
    const uint64_t key = w.keys[ply];
    const int back = std::min(p.halfmoveClock, ply);
    for (int i = 4; i <= back; i += 2)
        if (w.keys[ply - i] == key)
            return true;
    if (p.halfmoveClock >= ply && ply >= 1 && context.gamePositions != nullptr) {
        const RepetitionEntry& e = context.gamePositions[RepetitionIndex(p.hashKey, Us)];
        if (e.count != 0 && e.check == p.hashKey[1])
            return true;
    }
    if (p.pawnCount[WHITE] + p.pawnCount[BLACK] == 0
        && p.pieceCount[WHITE] + p.pieceCount[BLACK] <= 2)
        return IsInsufficientMaterial(p);
    return false;
}

inline void UpdatePv(Worker& w, int ply, Move m)
{
    // The row of a ply starts at column ply, and pvLength holds the column after its last move,
    // not a count. At ply 2 with a child length of 5, columns 3 and 4 are copied from the child's
    // row and the length becomes 5. The child must therefore have been searched just before.
    w.pv[ply][ply] = m;
    const int end = w.pvLength[ply + 1];
    for (int i = ply + 1; i < end; ++i)
        w.pv[ply][i] = w.pv[ply + 1][i];
    w.pvLength[ply] = std::max(end, ply + 1);
}

// Plays m of Us on child, a copy of p, with the bookkeeping of the next ply; false when illegal.
template <int Us>
bool PlayMove(
    Worker& w, Position& child, const Position& p, int ply, Move m, bool inCheck, uint64_t looked)
{
    using U = SideTraits<Us>;
    using T = SideTraits<U::them>;
    const int kind = p.pieceKind[p.board[MoveFrom(m)]];
    const bool capture = IsCapture(p, m);
    CopyPosition(child, p);
    PieceSets& sets = w.sets[ply + 1];
    PlayOnSets<Us>(sets, w.sets[ply], p, m);
    // The classic evaluation's piece-square sum only when that is the evaluation.
    const bool legal
        = PlayChildWith<Us, !MODERN_EVALUATION>(child, p, m, [&](const Position& played) {
              assert(sets == BuildPieceSets(played));
              const bool attacked = IsMoverKingAttackedWith<Us>(played, m, inCheck, looked,
                  [&](int square) { return AttackedOnSets<U::them, true>(sets, square); });
              assert(attacked == IsMoverKingAttacked<Us>(played, m, inCheck, looked));
              return attacked;
          });
    if (!legal)
        return false;
    if (context.network != nullptr) {
        nnue::UpdateAccumulator(
            *context.network, w.sets[ply], sets, w.accumulators[ply], w.accumulators[ply + 1]);
        assert(nnue::AccumulatorMatches(*context.network, sets, w.accumulators[ply + 1]));
    }
    w.nodes += 1;
    // The child's entry is fetched while the rest of its bookkeeping is done.
    w.keys[ply + 1] = PositionKey(child.hashKey, U::them);
    sharedTable.Prefetch(w.keys[ply + 1]);
    child.halfmoveClock
        = capture || kind == U::pawnKind || MoveKind(m) != MOVE_NORMAL ? 0 : p.halfmoveClock + 1;
    StackEntry& ss = w.stack[ply];
    ss.move = m;
    ss.pieceSquare = PieceIndex(Us, kind) * 64 + MoveTo(m);
    w.stack[ply + 1].inCheck = AttackedOnSets<Us, false>(sets, child.pieceSquare[T::kingSlot]);
    assert(w.stack[ply + 1].inCheck == IsInCheck<U::them>(child));
    return true;
}

// Quiescence: captures and queen promotions that hold in the exchange, all evasions in check,
// and at its first ply (withChecks) the quiet moves that give check.
template <int Us>
int Quiescence(Worker& w, Position& p, int ply, int alpha, int beta, bool withChecks)
{
    using U = SideTraits<Us>;
    constexpr int Them = U::them;
    assert(alpha < beta);
    const bool pvNode = beta - alpha > 1;
    w.pvLength[ply] = ply;
    if (Poll(w))
        return 0;
    if (ply > w.selDepth)
        w.selDepth = ply;
    if (IsDraw<Us>(w, p, ply))
        return context.drawValue[Us];
    const bool inCheck = w.stack[ply].inCheck;
    if (ply >= PLY_LIMIT - 1)
        return inCheck ? 0 : StaticEval<Us>(w, p, ply);

    const uint64_t key = w.keys[ply];
    TableHit hit {};
    const bool ttHit = sharedTable.Probe(key, ply, hit);
    if (ttHit && !pvNode
        && (hit.bound == TT_BOUND_EXACT || (hit.bound == TT_BOUND_LOWER && hit.score >= beta)
            || (hit.bound == TT_BOUND_UPPER && hit.score <= alpha)))
        return hit.score;

    int best = -INF;
    int standPat = NO_EVAL;
    if (!inCheck) {
        standPat = ttHit && hit.eval != TT_NO_EVAL ? hit.eval : StaticEval<Us>(w, p, ply);
        best = standPat;
        if (ttHit && !IsMate(hit.score)
            && (hit.bound & (hit.score > standPat ? TT_BOUND_LOWER : TT_BOUND_UPPER)) != 0)
            best = hit.score;
        if (best >= beta)
            return best;
        if (best > alpha)
            alpha = best;
    }

    Move list[MAX_MOVES];
    int scores[MAX_MOVES];
    int n = inCheck || withChecks
        ? GenerateSearchMoves<Us>(p, static_cast<Move>(p.lastMove) & MOVE_LOW_MASK, list)
        : GenerateCaptures<Us>(p, list);
    const PieceSets& sets = w.sets[ply];
    // The check squares are made at the first need.
    CheckSquares checkSquares {};
    bool checkSquaresMade = false;
    auto givesCheck = [&](Move m) {
        if (!checkSquaresMade) {
            checkSquares = MakeCheckSquares<Us>(p, sets);
            checkSquaresMade = true;
        }
        return GivesCheck<Us>(p, checkSquares, m);
    };
    if (!inCheck && withChecks) {
        int kept = 0;
        for (int i = 0; i < n; ++i) {
            const Move m = list[i];
            const bool keep = IsTactical(p, m)
                ? !IsPromotion(m) || MoveKind(m) == MOVE_PROMOTE_QUEEN
                : MoveKind(m) != MOVE_CASTLE_SHORT && MoveKind(m) != MOVE_CASTLE_LONG
                    && !IsPromotion(m) && givesCheck(m);
            if (keep)
                list[kept++] = m;
        }
        n = kept;
    }
    for (int i = 0; i < n; ++i) {
        list[i] &= MOVE_LOW_MASK;
        const Move m = list[i];
        scores[i] = m == hit.move && ttHit ? SCORE_TT_MOVE
            : IsTactical(p, m)             ? MvvLva(p, m)
                                           : QuietScore(w, p, Us, ply, m) - SCORE_GOOD_CAPTURE;
    }
    const uint64_t looked = LookedSquares<Us>(p, inCheck);
    Move bestMove = 0;
    int moveCount = 0;
    for (int i = 0; i < n; ++i) {
        const Move m = PickMove(list, scores, i, n);
        if (!inCheck && !IsTactical(p, m)) {
            if (!SeeAtLeast(p, sets, m, Us, 0))
                continue; // a quiet check that loses the piece
        } else if (!inCheck) {
            // A capture too small to reach alpha is skipped, unless it gives check.
            const int victim = CapturedKind(p, m);
            const int gain = (victim < 0 ? 0 : SEE_VALUE[victim])
                + (IsPromotion(m) ? SEE_VALUE[QUEEN] - SEE_VALUE[WHITE_PAWN] : 0);
            if (standPat + gain + DELTA_MARGIN <= alpha && !givesCheck(m))
                continue;
            if (!CaptureHolds<Us>(p, sets, m))
                continue;
        } else if (moveCount > 0 && best > -SCORE_MATE_BOUND && !IsTactical(p, m)
            && !SeeAtLeast(p, sets, m, Us, 0)) {
            continue; // an evasion that loses material, once one is found
        }
        alignas(POSITION_ALIGNMENT) Position child;
        if (!PlayMove<Us>(w, child, p, ply, m, inCheck, looked))
            continue;
        moveCount += 1;
        const int s = -Quiescence<Them>(w, child, ply + 1, -beta, -alpha, false);
        if (w.stopped)
            return 0;
        if (s > best) {
            best = s;
            if (s > alpha) {
                bestMove = m;
                if (pvNode)
                    UpdatePv(w, ply, m);
                if (s >= beta)
                    break;
                alpha = s;
            }
        }
    }
    if (inCheck && moveCount == 0)
        return ply - SCORE_MATE;
    const int bound = best >= beta ? TT_BOUND_LOWER : TT_BOUND_UPPER;
    sharedTable.Store(
        key, ply, best, standPat == NO_EVAL ? TT_NO_EVAL : standPat, bestMove, 0, bound);
    return best;
}

template <int Us>
int Node(Worker& w, Position& p, int ply, int depth, int alpha, int beta, bool cutNode)
{
    using U = SideTraits<Us>;
    constexpr int Them = U::them;
    assert(-INF <= alpha && alpha < beta && beta <= INF);
    if (depth <= 0)
        return Quiescence<Us>(w, p, ply, alpha, beta, true);
    const bool pvNode = beta - alpha > 1;
    StackEntry& ss = w.stack[ply];
    const bool inCheck = ss.inCheck;
    const Move excluded = ss.excluded;
    w.pvLength[ply] = ply;
    if (Poll(w))
        return 0;
    if (pvNode && ply > w.selDepth)
        w.selDepth = ply;

    // Step 1: draws, the ply limit and mate distance.
    if (IsDraw<Us>(w, p, ply))
        return context.drawValue[Us];
    if (ply >= PLY_LIMIT - 1)
        return inCheck ? 0 : StaticEval<Us>(w, p, ply);
    alpha = std::max(alpha, ply - SCORE_MATE);
    beta = std::min(beta, SCORE_MATE - ply - 1);
    if (alpha >= beta)
        return alpha;

    // Step 2: the table.
    const uint64_t key = w.keys[ply];
    TableHit hit {};
    const bool ttHit = excluded == 0 && sharedTable.Probe(key, ply, hit);
    const Move ttMove = ttHit ? hit.move : 0;
    if (!pvNode && ttHit && hit.depth >= depth
        && (hit.bound & (hit.score >= beta ? TT_BOUND_LOWER : TT_BOUND_UPPER)) != 0)
        return hit.score;

    // Step 3: tablebases, at the first plies and after captures and promotions.
    if (context.tablebases && excluded == 0
        && p.pieceCount[WHITE] + p.pawnCount[WHITE] + p.pieceCount[BLACK] + p.pawnCount[BLACK]
            <= TB_MAX_MEN
        && (ply <= TB_ANY_MOVE_PLY || LastMoveCaptured(p.lastMove) != EMPTY
            || IsPromotion(static_cast<Move>(p.lastMove)))
        && TablebaseEnPassantTarget(p) < 0) {
        const int v = ProbeTablebases<Us>(p);
        // A probe may read the disk: the clock is looked at after each.
        if (v != TB_NOT_PROBED && OutOfTime(w))
            return 0;
        if (v != TB_UNKNOWN && v != TB_NOT_PROBED) {
            w.tablebaseHits += 1;
            const int score = TablebaseScore(v, ply, context.drawValue[Us]);
            sharedTable.Store(
                key, ply, score, TT_NO_EVAL, 0, std::min(depth + 6, MAX_DEPTH), TT_BOUND_EXACT);
            return score;
        }
    }

    // Step 4: the static evaluation and whether it improves on two plies before.
    int eval = NO_EVAL;
    if (inCheck) {
        ss.staticEval = NO_EVAL;
    } else {
        ss.staticEval = ttHit && hit.eval != TT_NO_EVAL ? hit.eval : StaticEval<Us>(w, p, ply);
        eval = ss.staticEval;
        if (ttHit && !IsMate(hit.score)
            && (hit.bound & (hit.score > eval ? TT_BOUND_LOWER : TT_BOUND_UPPER)) != 0)
            eval = hit.score;
    }
    bool improving = false;
    if (!inCheck && ply >= 2) {
        const int before = w.stack[ply - 2].staticEval != NO_EVAL ? w.stack[ply - 2].staticEval
            : ply >= 4                                            ? w.stack[ply - 4].staticEval
                                                                  : NO_EVAL;
        improving = before == NO_EVAL || ss.staticEval > before;
    }
    w.stack[ply + 2].killers[0] = w.stack[ply + 2].killers[1] = 0;
    w.stack[ply + 1].excluded = 0;

    // Step 5: pruning before the moves.
    if (!pvNode && !inCheck && excluded == 0) {
        // Razoring: far below alpha, only captures can save the node.
        if (depth <= RAZOR_DEPTH
            && eval + RAZOR_MARGIN_BASE + RAZOR_MARGIN_DEPTH2 * depth * depth < alpha) {
            const int v = Quiescence<Us>(w, p, ply, alpha, alpha + 1, true);
            if (w.stopped)
                return 0;
            if (v <= alpha)
                return v;
        }
        // Reverse futility: far enough above beta that a quiet move will not spoil it.
        if (depth <= RFP_DEPTH && !IsMate(eval)
            && eval - RFP_MARGIN * depth + (improving ? RFP_IMPROVING : 0) >= beta)
            return eval;
        // Null move, with a reduction by depth and margin, verified at high depth.
        if (depth >= NULL_MIN_DEPTH && eval >= beta && ss.staticEval >= beta && ply >= 1
            && w.stack[ply - 1].move != 0 && p.pieceCount[Us] >= 1 && ply >= w.nullMinPly
            && !IsMate(beta)) {
            const int r = NULL_BASE_REDUCTION + depth / NULL_DEPTH_DIVISOR
                + std::min((eval - beta) / NULL_EVAL_MARGIN, NULL_EVAL_CAP);
            alignas(POSITION_ALIGNMENT) Position child;
            CopyPosition(child, p);
            child.lastMove = static_cast<int32_t>(static_cast<uint32_t>(EMPTY) << 16);
            child.ply += 1;
            child.halfmoveClock = 0;
            ss.move = 0;
            ss.pieceSquare = 0;
            w.stack[ply + 1].inCheck = false;
            w.keys[ply + 1] = key ^ SIDE_KEY;
            w.sets[ply + 1] = w.sets[ply];
            if (context.network != nullptr)
                w.accumulators[ply + 1] = w.accumulators[ply];
            int s = -Node<Them>(w, child, ply + 1, depth - r, -beta, -beta + 1, !cutNode);
            if (w.stopped)
                return 0;
            if (s >= beta) {
                if (IsMate(s))
                    s = beta;
                if (depth < NULL_VERIFY_DEPTH)
                    return s;
                w.nullMinPly = ply + 3 * (depth - r) / 4;
                const int v = Node<Us>(w, p, ply, depth - r, beta - 1, beta, false);
                w.nullMinPly = 0;
                if (w.stopped)
                    return 0;
                if (v >= beta)
                    return s;
            }
        }
    }

    // Step 6: internal iterative reduction.
    if (depth >= IIR_DEPTH && ttMove == 0 && excluded == 0 && (pvNode || cutNode))
        depth -= 1;

    // Step 7: the moves.
    Move list[MAX_MOVES];
    int scores[MAX_MOVES];
    uint8_t checkFlags[MAX_MOVES];
    const int n = GenerateSearchMoves<Us>(p, static_cast<Move>(p.lastMove) & MOVE_LOW_MASK, list);
    ScoreMoves<Us>(w, p, ply, list, n, ttMove, scores, checkFlags);
    const uint64_t looked = LookedSquares<Us>(p, inCheck);
    const int origAlpha = alpha;
    int best = -INF;
    Move bestMove = 0;
    int moveCount = 0;
    Move quiets[MAX_QUIETS];
    int quietCount = 0;
    Move captures[MAX_CAPTURES];
    int captureCount = 0;
    bool skipQuiets = false;
    const int lmpLimit = (LMP_BASE + depth * depth) / (improving ? 1 : 2);

    for (int i = 0; i < n; ++i) {
        const Move m = PickMove(list, scores, checkFlags, i, n);
        if (m == excluded)
            continue;
        const bool tactical = IsTactical(p, m);
        const bool quiet = !tactical && !IsPromotion(m);
        const bool checks = checkFlags[i] != 0;
        if (quiet && skipQuiets && !checks)
            continue;

        // Step 8: pruning of late moves near the leaves.
        if (best > -SCORE_MATE_BOUND && p.pieceCount[Us] >= 1) {
            const int lmrDepth = std::max(0, depth - 1 - Reduction(depth, moveCount + 1));
            if (quiet) {
                if (depth <= LMP_DEPTH && moveCount >= lmpLimit) {
                    skipQuiets = true;
                    if (!checks)
                        continue;
                }
                if (checks) {
                    // a checking move is searched
                } else if (!inCheck && lmrDepth <= FUTILITY_DEPTH
                    && ss.staticEval + FUTILITY_BASE + FUTILITY_PER_DEPTH * lmrDepth <= alpha) {
                    continue;
                } else if (lmrDepth <= SEE_PRUNE_DEPTH
                    && !SeeAtLeast(p, w.sets[ply], m, Us, SEE_QUIET_MARGIN * lmrDepth * lmrDepth)) {
                    continue;
                }
            } else if (depth <= SEE_PRUNE_DEPTH && scores[i] < 0
                && !SeeAtLeast(p, w.sets[ply], m, Us, SEE_CAPTURE_MARGIN * depth)) {
                continue;
            }
        }

        // Step 9: the singular extension of the table move.
        int extension = 0;
        if (m == ttMove && excluded == 0 && depth >= SINGULAR_DEPTH && ply < 2 * w.rootDepth
            && (hit.bound & TT_BOUND_LOWER) != 0 && hit.depth >= depth - SINGULAR_TT_DEPTH_SLACK
            && !IsMate(hit.score)) {
            const int singularBeta = hit.score - SINGULAR_MARGIN_PER_DEPTH * depth;
            ss.excluded = m;
            const int v
                = Node<Us>(w, p, ply, (depth - 1) / 2, singularBeta - 1, singularBeta, cutNode);
            ss.excluded = 0;
            if (w.stopped)
                return 0;
            if (v < singularBeta) {
                extension = 1;
                if (!pvNode && v < singularBeta - DOUBLE_EXTENSION_MARGIN
                    && ss.doubleExtensions < MAX_DOUBLE_EXTENSIONS)
                    extension = 2;
            } else if (singularBeta >= beta) {
                return singularBeta; // several moves reach beta
            } else if (hit.score >= beta) {
                extension = -1;
            }
        }

        alignas(POSITION_ALIGNMENT) Position child;
        if (!PlayMove<Us>(w, child, p, ply, m, inCheck, looked))
            continue;
        moveCount += 1;
        w.stack[ply + 1].doubleExtensions = ss.doubleExtensions + (extension == 2 ? 1 : 0);
        const bool givesCheck = w.stack[ply + 1].inCheck;
        if (givesCheck && extension == 0 && ply < 2 * w.rootDepth)
            extension = 1;
        const int newDepth = depth - 1 + extension;

        // Step 10: late-move reductions, then the principal-variation search.
        int s = 0;
        if (depth >= LMR_MIN_DEPTH && moveCount > 1 + (pvNode ? 1 : 0)
            && (quiet || scores[i] < 0)) {
            int r = Reduction(depth, moveCount);
            if (!pvNode)
                r += 1;
            if (cutNode)
                r += 1;
            if (improving)
                r -= 1;
            if (givesCheck || inCheck)
                r -= 1;
            if (scores[i] >= SCORE_KILLER)
                r -= 1;
            if (quiet)
                r -= QuietScore(w, p, Us, ply, m) / LMR_HISTORY_DIVISOR;
            const int d = std::clamp(newDepth - r, 1, std::max(newDepth, 1));
            s = -Node<Them>(w, child, ply + 1, d, -alpha - 1, -alpha, true);
            if (s > alpha && d < newDepth && !w.stopped)
                s = -Node<Them>(w, child, ply + 1, newDepth, -alpha - 1, -alpha, !cutNode);
        } else if (!pvNode || moveCount > 1) {
            s = -Node<Them>(w, child, ply + 1, newDepth, -alpha - 1, -alpha, !cutNode);
        }
        if (pvNode && !w.stopped && (moveCount == 1 || (s > alpha && s < beta)))
            s = -Node<Them>(w, child, ply + 1, newDepth, -beta, -alpha, false);
        if (w.stopped)
            return 0;

        if (s > best) {
            best = s;
            if (s > alpha) {
                bestMove = m;
                if (pvNode)
                    UpdatePv(w, ply, m);
                if (s >= beta)
                    break;
                alpha = s;
            }
        }
        if (quiet && quietCount < MAX_QUIETS)
            quiets[quietCount++] = m;
        else if (tactical && captureCount < MAX_CAPTURES)
            captures[captureCount++] = m;
    }

    if (moveCount == 0)
        return excluded != 0 ? alpha : inCheck ? ply - SCORE_MATE : context.drawValue[Us];

    // Step 11: what a cut-off teaches the ordering.
    if (best >= beta)
        LearnFromCutOff<Us>(w, p, ply, depth, bestMove, captures, captureCount, quiets, quietCount);

    // Step 12: the table.
    if (excluded == 0) {
        const int bound = best >= beta ? TT_BOUND_LOWER
            : best > origAlpha         ? TT_BOUND_EXACT
                                       : TT_BOUND_UPPER;
        sharedTable.Store(key, ply, best, inCheck ? TT_NO_EVAL : ss.staticEval,
            bound == TT_BOUND_UPPER ? 0 : bestMove, depth, bound);
    }
    return best;
}

// A root move with what the iterations found for it.
struct RootMove {
    Move move;
    int score;
    // Summed over all iterations; SearchSide sorts the root moves by it.
    uint64_t nodes;
};

// Says which root move the main thread starts on, once the search has run a second.
constexpr uint32_t ROOT_MOVE_REPORT_MS = 1000;

// The root: every legal move, the best so far first, with the principal-variation search.
// moves are the root moves from number shown + 1 on (the earlier ones belong to earlier lines).
template <int Us>
int Root(Worker& w, Position& root, RootMove* moves, int count, int shown, int depth, int alpha,
    int beta)
{
    using U = SideTraits<Us>;
    constexpr int Them = U::them;
    w.pvLength[0] = 0;
    StackEntry& ss = w.stack[0];
    ss.staticEval = ss.inCheck ? NO_EVAL : StaticEval<Us>(w, root, 0);
    w.stack[2].killers[0] = w.stack[2].killers[1] = 0;
    w.stack[1].excluded = 0;
    w.stack[1].doubleExtensions = 0;
    int best = -INF;
    for (int i = 0; i < count; ++i) {
        RootMove& rm = moves[i];
        const uint64_t before = w.nodes;
        if (w.index == 0) {
            WriteRootProgress({ depth, shown + i + 1, shown + count, rm.move, SearchedNodes(w) });
            const uint32_t elapsed = TickCount() - w.startTick;
            if (context.reporter != nullptr && context.reporter->rootMove != nullptr
                && elapsed >= ROOT_MOVE_REPORT_MS)
                context.reporter->rootMove(depth, rm.move, shown + i + 1, elapsed);
        }
        alignas(POSITION_ALIGNMENT) Position child;
        if (!PlayMove<Us>(w, child, root, 0, rm.move, true, ~uint64_t { 0 }))
            continue;
        const bool givesCheck = w.stack[1].inCheck;
        const int newDepth = depth - 1 + (givesCheck ? 1 : 0);
        const bool quiet = !IsTactical(root, rm.move);
        int s = 0;
        bool failedHigh = false; // beat alpha at full depth with the null window
        if (i > 0) {
            int r = 0;
            if (depth >= LMR_MIN_DEPTH && i > 3 && quiet && !givesCheck)
                r = std::max(0, Reduction(depth, i + 1) - 1);
            s = -Node<Them>(w, child, 1, newDepth - r, -alpha - 1, -alpha, true);
            if (s > alpha && r > 0 && !w.stopped)
                s = -Node<Them>(w, child, 1, newDepth, -alpha - 1, -alpha, false);
            failedHigh = !w.stopped && s > alpha;
        }
        if (!w.stopped && (i == 0 || (s > alpha && s < beta)))
            s = -Node<Them>(w, child, 1, newDepth, -beta, -alpha, false);
        rm.nodes += w.nodes - before;
        if (w.stopped) {
            // A move that beat the best at full depth and was stopped while its score was being
            // made exact is the better move: it is played, with alpha as its score.
            if (failedHigh) {
                rm.score = alpha;
                w.pv[0][0] = rm.move;
                w.pvLength[0] = 1;
                std::rotate(moves, moves + i, moves + i + 1);
            }
            return best;
        }
        rm.score = s;
        if (s > best) {
            best = s;
            if (s > alpha) {
                UpdatePv(w, 0, rm.move);
                // The new best goes first, the others keep their order behind it.
                std::rotate(moves, moves + i, moves + i + 1);
                if (s >= beta)
                    return s;
                alpha = s;
            }
        }
    }
    return best;
}

// Root moves by a field, greatest first, ties in their order: a stable insertion sort, since
// the standard one allocates a buffer, and a search thread allocates nothing (its first
// allocation would give it an allocator arena of its own, 64 MB of address space).
template <typename T> void SortRootMoves(RootMove* moves, int count, T RootMove::*field)
{
    for (int i = 1; i < count; ++i) {
        const RootMove m = moves[i];
        int j = i;
        for (; j > 0 && moves[j - 1].*field < m.*field; --j)
            moves[j] = moves[j - 1];
        moves[j] = m;
    }
}

// Root moves by the nodes they took, most first.
void SortByEffort(RootMove* moves, int count)
{
    SortRootMoves(moves, count, &RootMove::nodes);
}

// The soft target scaled by the behaviour of the best move and the score, in percent.
int TimeScale(int stableIterations, int recentChanges, int scoreDrop)
{
    // Two recent changes and a fall of half a PAWN_VALUE give 100 + 80 + 30 = 210 percent. A
    // rising score adds nothing.
    int scale = stableIterations >= TIME_STABLE_ITERATIONS ? TIME_STABLE_PERCENT : 100;
    scale += recentChanges * TIME_CHANGE_PERCENT;
    if (scoreDrop > 0)
        scale += scoreDrop * TIME_DROP_PERCENT_PER_PAWN / PAWN_VALUE;
    return std::min(scale, TIME_MAX_SCALE_PERCENT);
}

// A line of a search of several lines: its variation and score at the last depth it completed.
struct Line {
    Move pv[PLY_LIMIT + 1];
    int length;
    int score;
};

// The lines of the main thread's search (the only one that searches several): kept here, since
// a search thread allocates nothing.
Line mainThreadLines[MAX_MULTI_PV];

// Copies the worker's root variation into line.
inline void TakeLine(const Worker& w, Line& line, int score)
{
    line.length = std::max(w.pvLength[0], 0);
    std::copy(w.pv[0], w.pv[0] + line.length, line.pv);
    line.score = score;
}

// Tells the reporter (if any) of a line.
inline void ReportLine(
    const Worker& w, int depth, int score, int bound, int rank, const Move* pv, int length)
{
    if (context.reporter == nullptr || context.reporter->line == nullptr)
        return;
    const uint32_t elapsed = TickCount() - w.startTick;
    context.reporter->line(w, { depth, w.selDepth, score, bound, rank, pv, length, elapsed });
}

// The lines after the first, of one iteration, back in the order of their scores (the first
// line stays first: it was searched over every move), the root moves reordered with them.
void SortLines(RootMove* moves, Line* lines, int lineCount)
{
    SortRootMoves(moves + 1, lineCount - 1, &RootMove::score);
    for (int i = 1; i < lineCount; ++i)
        for (int j = i; j < lineCount; ++j)
            if (lines[j].length > 0 && lines[j].pv[0] == moves[i].move) {
                std::swap(lines[i], lines[j]);
                break;
            }
}

template <int Us> Result SearchSide(Worker& w, const Request& request)
{
    Position root = request.root;
    RootMove moves[MAX_MOVES];
    int count = 0;
    for (const Move* m = request.moves; *m != 0; ++m)
        if ((*m & MOVE_ILLEGAL) == 0)
            moves[count++] = { *m & MOVE_LOW_MASK, -INF, 0 };
    Result result;
    if (count == 0)
        return result;
    // The table move first.
    const Move ttMove = sharedTable.ProbeMove(PositionKey(root.hashKey, Us));
    for (int i = 0; i < count; ++i)
        if (moves[i].move == ttMove)
            std::rotate(moves, moves + i, moves + i + 1);

    w.stack[0] = {};
    w.stack[0].inCheck = IsInCheck<Us>(root);
    w.keys[0] = PositionKey(root.hashKey, Us);
    w.sets[0] = BuildPieceSets(root);
    if (context.network != nullptr)
        nnue::RefreshAccumulator(*context.network, w.sets[0], w.accumulators[0]);
    root.ply = 0;
    result.move = moves[0].move;

    // Lines after the first: the main thread alone searches them (each line is the best of the
    // root moves that the lines before it left), all to the same depth.
    const int lineCount
        = w.index == 0 ? std::clamp(request.multiPv, 1, std::min(count, MAX_MULTI_PV)) : 1;
    Line* const lines = mainThreadLines;
    const bool reports = w.index == 0 && context.reporter != nullptr;
    const int rankOfFirst = w.index == 0 && request.multiPv > 1 ? 1 : 0;

    Move bestPv[PLY_LIMIT + 1] = {};
    int bestPvLength = 0;
    // The variation the last report showed, so that the one played is shown too.
    Move shownPv[PLY_LIMIT + 1] = {};
    int shownPvLength = -1;
    int previousScore = 0;
    int stable = 0;
    int changes = 0;
    // Keeps the variation of the latest root move that beat alpha in this iteration.
    auto takePv = [&](int score) {
        if (w.pvLength[0] <= 0)
            return false;
        bestPvLength = w.pvLength[0];
        std::copy(w.pv[0], w.pv[0] + bestPvLength, bestPv);
        result.move = bestPv[0];
        result.score = score;
        return true;
    };
    for (int depth = 1; depth <= request.depthLimit && depth <= MAX_DEPTH; ++depth) {
        if (SkipsDepth(w.index, depth))
            continue;
        w.rootDepth = depth;
        w.selDepth = 0;
        const Move previousBest = result.move;
        int score = 0;
        for (int line = 0; line < lineCount && !w.stopped; ++line) {
            const int centre = line == 0 ? previousScore : lines[line].score;
            int delta = ASPIRATION_DELTA;
            int alpha = -INF;
            int beta = INF;
            if (depth >= ASPIRATION_DEPTH && !IsMate(centre)) {
                alpha = std::max(centre - delta, -INF);
                beta = std::min(centre + delta, INF);
            }
            int lineScore = 0;
            for (;;) {
                lineScore = Root<Us>(w, root, moves + line, count - line, line, depth, alpha, beta);
                if (w.stopped) {
                    if (line == 0)
                        takePv(moves[0].score);
                    break;
                }
                if (lineScore <= alpha) {
                    if (reports)
                        ReportLine(w, depth, alpha, TT_BOUND_UPPER, line + rankOfFirst,
                            line == 0 ? bestPv : lines[line].pv,
                            line == 0 ? bestPvLength : lines[line].length);
                    beta = (alpha + beta) / 2;
                    alpha = std::max(lineScore - delta, -INF);
                } else if (lineScore >= beta) {
                    if (line == 0)
                        takePv(lineScore);
                    if (reports)
                        ReportLine(w, depth, beta, TT_BOUND_LOWER, line + rankOfFirst, w.pv[0],
                            w.pvLength[0]);
                    beta = std::min(lineScore + delta, INF);
                } else {
                    break;
                }
                delta += delta / 2;
                if (delta > 4 * PAWN_VALUE) {
                    alpha = -INF;
                    beta = INF;
                }
            }
            if (w.stopped)
                break;
            if (line == 0) {
                // The first line completed: the move to play at this depth.
                score = lineScore;
                takePv(score);
                result.depth = depth;
            }
            if (lineCount > 1)
                TakeLine(w, lines[line], lineScore);
        }
        if (w.stopped)
            break;
        // A completed iteration.
        if (depth > 1 && previousBest != result.move) {
            stable = 0;
            changes += 1;
        } else {
            stable += 1;
        }
        const int drop = depth > 1 ? previousScore - score : 0;
        previousScore = score;
        if (lineCount > 1)
            SortLines(moves, lines, lineCount);
        // The others in the order of the effort they took, the best first.
        SortByEffort(moves + lineCount, count - lineCount);
        const uint32_t elapsed = TickCount() - w.startTick;
        if (reports) {
            std::copy(bestPv, bestPv + bestPvLength, w.pv[0]);
            w.pvLength[0] = bestPvLength;
            ReportLine(w, depth, score, TT_BOUND_EXACT, rankOfFirst, bestPv, bestPvLength);
            std::copy(bestPv, bestPv + bestPvLength, shownPv);
            shownPvLength = bestPvLength;
            for (int line = 1; line < lineCount; ++line)
                ReportLine(w, depth, lines[line].score, TT_BOUND_EXACT, line + 1, lines[line].pv,
                    lines[line].length);
        }
        // A mate found with depth to spare ends the search.
        if (IsMate(score) && depth >= 2 * (SCORE_MATE - std::abs(score)) + 2)
            break;
        if (request.softMs > 0) {
            const int scale = TimeScale(stable, changes, drop);
            changes = changes * 3 / 4;
            const int64_t next = request.softMs * scale / 100 * TIME_NEXT_ITERATION_PERCENT / 100;
            if (count == 1 || static_cast<int64_t>(elapsed) >= next)
                break;
        }
    }
    result.ponder = bestPvLength >= 2 ? bestPv[1] : 0;
    result.nodes = SearchedNodes(w);
    std::copy(bestPv, bestPv + bestPvLength, w.pv[0]);
    w.pvLength[0] = bestPvLength;
    // A stop inside an iteration may leave another variation than the one last shown (a new
    // best move, a fail high): the one played is shown before it is played.
    if (reports && bestPvLength > 0
        && !std::equal(
            bestPv, bestPv + bestPvLength, shownPv, shownPv + std::max(shownPvLength, 0)))
        ReportLine(w, std::max(w.rootDepth, 1), result.score, TT_BOUND_EXACT, rankOfFirst, bestPv,
            bestPvLength);
    return result;
}

} // namespace

Worker::Worker()
    : continuation(new (std::nothrow) ContinuationTable[PIECE_SQUARES])
{
    Clear();
}

void Worker::Clear()
{
    std::memset(history, 0, sizeof history);
    std::memset(captureHistory, 0, sizeof captureHistory);
    std::memset(counterMoves, 0, sizeof counterMoves);
    if (continuation != nullptr)
        std::memset(continuation.get(), 0, sizeof(ContinuationTable) * PIECE_SQUARES);
    for (StackEntry& e : stack)
        e = {};
}

namespace {

// A worker's record made ready for a search of request.
void PrepareWorker(Worker& worker, const Request& request)
{
    worker.nodes = 0;
    worker.tablebaseHits = 0;
    worker.polls = 0;
    worker.stopped = false;
    worker.nullMinPly = 0;
    worker.abort = request.abort;
    worker.startTick = TickCount();
    worker.timed = request.hardMs > 0;
    worker.hardMs = request.hardMs;
    worker.nodeLimit = request.nodeLimit;
    worker.limitsAllNodes = !request.mainThreadNodes;
    // The other threads' nodes grow while one searches between two looks.
    uint64_t interval = TIME_CHECK_NODES;
    const uint64_t threads = static_cast<uint64_t>(SearchThreads());
    while (worker.limitsAllNodes && threads > 1 && request.nodeLimit != 0 && interval > 1
        && interval * threads * NODE_LIMIT_LOOKS > request.nodeLimit)
        interval /= 2;
    worker.pollMask = static_cast<uint32_t>(interval - 1);
    for (StackEntry& e : worker.stack) {
        e.killers[0] = e.killers[1] = 0;
        e.excluded = 0;
        e.move = 0;
    }
}

Result SearchRoot(Worker& worker, const Request& request)
{
    return request.side == WHITE ? SearchSide<WHITE>(worker, request)
                                 : SearchSide<BLACK>(worker, request);
}

} // namespace

Result Search(Worker& worker, const Request& request, const Reporter* reporter)
{
    PrepareWorker(worker, request);
    context.gamePositions = request.gamePositions;
    context.drawValue[request.side] = request.drawScore;
    context.drawValue[request.side ^ 1] = -request.drawScore;
    context.tablebases = TablebasesAvailable();
    context.reporter = reporter;
    const bool network
        = !request.handMadeEval && AtomicRead(nnue::modernEvalKind) == nnue::EVAL_NNUE;
    context.network = network ? &nnue::ActiveNetwork() : nullptr;
    sharedTable.NextGeneration();
    StartHelpers(
        request,
        [](Worker& helper, const Request& asked) {
            [[maybe_unused]] const Result found = SearchAsHelper(helper, asked);
        },
        worker);
    Result result = SearchRoot(worker, request);
    StopHelpers();
    context.reporter = nullptr;
    result.nodes = SearchedNodes(worker);
    return result;
}

Result SearchAsHelper(Worker& worker, const Request& request)
{
    PrepareWorker(worker, request);
    return SearchRoot(worker, request);
}

uint64_t SearchedNodes(const Worker& worker)
{
    return worker.nodes + (worker.index == 0 ? HelperNodes() : 0);
}

uint64_t SearchedTablebaseHits(const Worker& worker)
{
    return worker.tablebaseHits + (worker.index == 0 ? HelperTablebaseHits() : 0);
}

Worker& MainWorker()
{
    // Made at the first call and kept until the process ends, so its histories last from one
    // search to the next.
    static Worker* worker = new Worker;
    return *worker;
}

} // namespace modern
