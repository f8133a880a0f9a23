#include "search/classic/search.h"

#include <cassert>

#include "board/movegen.h"
#include "board/repetition.h"
#include "board/sidetraits.h"
#include "egtb/tablebase.h"
#include "eval/evaluate.h"
#include "eval/prepare.h"
#include "platform/atomic.h"
#include "search/classic/ordering.h"
#include "search/classic/pv.h"
#include "search/classic/searchstate.h"
#include "search/classic/tt.h"
#include "search/makemove.h"
#include "search/searchgen.h"

namespace {

// The lazy cuts: material alone, less this margin, already reaches beta.
constexpr int LAZY_MARGIN = 1200; // three pawns
constexpr int LAZY_MARGIN_PAWN_ENDGAME = 1600;
// The hopeless-position reduction: more than eleven pawns short of alpha.
constexpr int HOPELESS_MARGIN = 4400;

// Extensions, in 1/256 ply.
constexpr int EXTEND_CHECK = PLY_UNIT;
constexpr int EXTEND_PAWN_SEVENTH = PLY_UNIT;
constexpr int EXTEND_RECAPTURE_PIECE = 192;
constexpr int EXTEND_RECAPTURE_PAWN = 128;
constexpr int EXTEND_PAWN_FORK = PLY_UNIT;
constexpr int EXTEND_MATE_THREAT = 192;
constexpr int EXTEND_SINGLE_REPLY = 192;
constexpr int REDUCE_HOPELESS = PLY_UNIT;
constexpr int EXTENSION_MIN_PLIES = 2; // extensions need this many whole plies left
constexpr int PIECE_VALUE_UNIT = 400; // recaptures compare values in whole pawns

// Whole-ply depths (AND NOT 255) of the node's decisions.
constexpr int FRONTIER_DEPTH = 2 * PLY_UNIT; // at or below: a frontier node
constexpr int MARK_DEPTH = 2 * PLY_UNIT; // above: null move, path marks
constexpr int IID_DEPTH = 4 * PLY_UNIT; // above (the call's own depth): IID
constexpr int IID_REDUCTION = 2 * PLY_UNIT;

// Null move: R = base + (plies - base) / step.
constexpr int NULL_REDUCTION_BASE = 3;
constexpr int NULL_REDUCTION_STEP = 6;
constexpr int NULL_MIN_PIECES = 2; // pieces besides king and pawns

// Repetitions and the fifty-move rule.
constexpr int REPETITION_MIN_CLOCK = 4;
constexpr int FIFTY_MOVE_CLOCK = 100;

// Tablebases (up to TB_MAX_MEN men besides the kings): probed at any move up to this ply and
// below it only after captures and promotions.
constexpr int TB_ANY_MOVE_PLY = 3;

// The flags each kind of child inherits.
constexpr int CHILD_FLAGS_MASK = 0xF80; // null search, IID, reduced (and the unused 0x100/0x200)
constexpr int NULL_CHILD_FLAGS_MASK = 0xF00;

constexpr int WholePlies(int depth)
{
    return depth & ~(PLY_UNIT - 1);
}

// The static evaluation for Us to move, a draw worth what it is to the search's side.
template <int Us> inline int StaticEval(const SearchState& state, Position& p)
{
    return Evaluate(Us, p, DrawValue(state.rootSide, state.drawScore));
}

// Takes the remaining move with the greatest ordering score (unsigned high half, ties to the
// earlier) into place i.
inline Move SelectMove(Move* list, int i, int n)
{
    int best = i;
    uint32_t bestScore = list[i] >> 16;
    for (int j = i + 1; j < n; ++j) {
        if ((list[j] >> 16) > bestScore) {
            bestScore = list[j] >> 16;
            best = j;
        }
    }
    const Move m = list[best];
    list[best] = list[i];
    list[i] = m;
    return m & MOVE_LOW_MASK;
}

template <int Us> inline void CreditHistory(SearchState& state, Move m, int plies)
{
    int32_t& counter = state.historyTable[Us][m & MOVE_SQUARES_MASK];
    counter += plies;
    if (counter > state.historyMax[Us])
        state.historyMax[Us] = counter;
    if (counter > HISTORY_HALVING_LIMIT)
        HalveHistory();
}

} // namespace

template <int Us>
int Search(Move move, int flags, int depth, int alpha, int beta, const Position& parent)
{
    using U = SideTraits<Us>;
    constexpr int Them = U::them;
    using T = SideTraits<Them>;
    assert(-SCORE_INFINITE <= alpha && alpha < beta && beta <= SCORE_INFINITE);

    // Node entry.
    if (AtomicReadRelaxed(abortSearch) != 0)
        throw SearchAborted {};
    SearchState& state = *searchState;
    alignas(POSITION_ALIGNMENT) Position p;
    CopyPosition(p, parent);
    int moved = SLOT_KING;
    int captured = EMPTY;
    if (move != 0) {
        state.nodeCount += 1;
        const SearchMoveResult made = MakeSearchMove<Them>(p, parent, move);
        moved = made.moved;
        captured = made.captured;
        if ((flags & NODE_CHECK_LEGAL) != 0) {
            const bool illegal = (flags & NODE_MOVER_UNCHECKED) != 0
                ? IsMoverKingAttacked<Them>(p, move, false)
                : IsMoverKingAttacked<Them>(p, move);
            if (illegal)
                return SCORE_ILLEGAL;
        }
    }
    if ((flags & NODE_PROBE_ONLY) != 0)
        return 0;
    StartPv(state, parent.ply, move);
    p.lastMove = static_cast<int32_t>((static_cast<uint32_t>(captured) << 16) | move);
    const int ply = ++p.ply;
    const int depthArg = depth;
    const int plies = depth / PLY_UNIT;
    const bool inCheck = plies > 0 && move != 0 && IsInCheck<Us>(p);
    const int material = U::sign * p.material;

    // Extensions and the hopeless-position reduction.
    if (plies >= EXTENSION_MIN_PLIES && ply <= state.extensionPlyLimit) {
        const int to = MoveTo(move);
        const bool pawnMove = move != 0 && parent.pieceKind[moved] == T::pawnKind;
        const int parentCaptured = LastMoveCaptured(parent.lastMove);
        if (inCheck) {
            depth += EXTEND_CHECK;
        } else if (pawnMove && RankOf(to) == T::seventhRank) {
            depth += EXTEND_PAWN_SEVENTH;
        } else if (captured != EMPTY && parentCaptured != EMPTY
            && p.pieceValue[captured] / PIECE_VALUE_UNIT
                == p.pieceValue[parentCaptured] / PIECE_VALUE_UNIT) {
            const int kind = p.pieceKind[captured];
            depth += kind == KING    ? 0
                : kind >= WHITE_PAWN ? EXTEND_RECAPTURE_PAWN
                                     : EXTEND_RECAPTURE_PIECE;
        } else if (p.phase < PHASE_ENDGAME && pawnMove && FileOf(to) >= 1 && FileOf(to) <= 6) {
            // A pawn forking two pieces (or king and piece) of the start set; both targets must
            // be on the board (a capture-promotion lands on the last rank).
            const int left = to + T::forward - 1;
            const int right = to + T::forward + 1;
            if (left >= 0 && right < 64) {
                const int a = p.board[left];
                const int b = p.board[right];
                if (Occupant(a) == U::occupant && (a & (BLACK_BASE - 1)) < SLOT_PAWN
                    && Occupant(b) == U::occupant && (b & (BLACK_BASE - 1)) < SLOT_PAWN)
                    depth += EXTEND_PAWN_FORK;
            }
        }
        if (alpha < ORDINARY_LIMIT && material + HOPELESS_MARGIN < alpha && captured == EMPTY
            && (flags & NODE_REDUCED) == 0) {
            depth -= REDUCE_HOPELESS;
            flags |= NODE_REDUCED;
        }
    }

    Move list[MAX_MOVES];
    const int lazyMargin = p.phase == PHASE_PAWN_ENDGAME ? LAZY_MARGIN_PAWN_ENDGAME : LAZY_MARGIN;

    // Quiescence.
    if (depth < PLY_UNIT) {
        if (beta < ORDINARY_LIMIT && material - lazyMargin >= beta)
            return beta;
        const int standPat = StaticEval<Us>(state, p);
        if (standPat > alpha) {
            if (standPat >= beta)
                return standPat;
            alpha = standPat;
        }
        if (ply == HORIZON_PLY)
            return standPat;
        const int n = GenerateCaptures<Us>(p, list);
        if (n == 0)
            return standPat;
        // Quiescence never detects check for its own sake; knowing it here only lets the
        // children test their legality by the shortcut when there are several of them.
        const int childFlags = n > 1 && !IsInCheck<Us>(p) ? NODE_CHECK_LEGAL | NODE_MOVER_UNCHECKED
                                                          : NODE_CHECK_LEGAL;
        int best = alpha;
        for (int i = 0; i < n; ++i) {
            const Move m = SelectMove(list, i, n);
            const int r = Search<Them>(m, childFlags, depth - PLY_UNIT, -beta, -best, p);
            if (r == SCORE_ILLEGAL)
                continue;
            const int s = -r;
            if (s > best) {
                AttachPv(state, ply);
                if (s >= beta)
                    return s;
                best = s;
            }
        }
        return best;
    }

    // Full-width node.
    const bool nullSearch = (flags & NODE_NULL_SEARCH) != 0;
    const bool iidEntry = (flags & NODE_IID_ENTRY) != 0;
    const int drawValue = Us == state.rootSide ? state.drawScore : -state.drawScore;
    Move bestMove = 0;
    bool nullAllowed = true;

    RepetitionEntry* mark = nullptr;
    if (!nullSearch) {
        RepetitionEntry& entry = state.repetitions[RepetitionIndex(p.hashKey, Us)];
        if (captured == EMPTY && p.pieceKind[moved] != T::pawnKind
            && MoveKind(move) == MOVE_NORMAL) {
            p.halfmoveClock += 1;
            if (p.halfmoveClock >= REPETITION_MIN_CLOCK && !iidEntry) {
                if (entry.count != 0 && entry.check == p.hashKey[1])
                    return drawValue - entry.count;
                // The move that reaches the count and mates wins: the count draws only a
                // side that has a move.
                if (p.halfmoveClock == FIFTY_MOVE_CLOCK && !IsCheckmated(Us, p))
                    return drawValue;
            }
        } else {
            p.halfmoveClock = 0;
        }
        if (!iidEntry) {
            mark = &entry;
            if (WholePlies(depth) > MARK_DEPTH && ply <= entry.ply)
                entry = { p.hashKey[1], 1, static_cast<uint8_t>(ply) };
        }
    }

    // Every return from here on takes the node's path mark away again.
    auto leave = [&](int score) {
        if (mark != nullptr && WholePlies(depth) > MARK_DEPTH && ply <= mark->ply) {
            mark->count = 0;
            mark->ply = REPETITION_FREE;
        }
        return score;
    };

    // Table probe; mate-band scores are moved to this ply, bounds as well as exact ones.
    if (const TtEntry* entry = TableProbe(p.hashKey, Us)) {
        if (TtDepth(*entry) >= depth / PLY_UNIT && TtScoreUsable(*entry)) {
            const int score = AdjustMateScore(entry->score, ply, TtPly(*entry));
            switch (TtBound(*entry)) {
            case BOUND_EXACT:
                return leave(score);
            case BOUND_LOWER:
                if (score >= beta)
                    return leave(score);
                break;
            case BOUND_UPPER:
                if (score <= alpha)
                    return leave(score);
                if (score < beta)
                    nullAllowed = false;
                break;
            default:
                break;
            }
        }
        bestMove = entry->move;
    }

    // Tablebases. A position with an en-passant capture open is searched: the tables would
    // answer for the same men without it.
    if (p.pieceCount[WHITE] + p.pawnCount[WHITE] + p.pieceCount[BLACK] + p.pawnCount[BLACK]
            <= TB_MAX_MEN
        && ply < AtomicReadRelaxed(state.tablebasePlyLimit)
        && (ply <= TB_ANY_MOVE_PLY || (move != 0 && (captured != EMPTY || IsPromotion(move))))) {
        if (TablebaseSignature(p) < 1)
            return leave(drawValue);
        int v = TB_UNKNOWN;
        if (TablebaseEnPassantTarget(p) < 0) {
            TablebasePieceLists(p);
            v = TablebaseProbe(Us, -1);
        }
        if (v != TB_UNKNOWN) {
            const int score = TablebaseScore(v, ply, drawValue);
            TableStore(p.hashKey, Us, score, 0, BOUND_EXACT, depth / PLY_UNIT, ply);
            return leave(score);
        }
    }

    // Null move.
    if (nullAllowed && WholePlies(depth) > MARK_DEPTH && !inCheck
        && p.pieceCount[Us] >= NULL_MIN_PIECES && move != 0 && ply < HORIZON_PLY
        && beta < ORDINARY_LIMIT) {
        const int n = depth / PLY_UNIT;
        const int r = NULL_REDUCTION_BASE + (n - NULL_REDUCTION_BASE) / NULL_REDUCTION_STEP;
        const int s = -Search<Them>(0, (flags & NULL_CHILD_FLAGS_MASK) | NODE_NULL_SEARCH,
            depth - PLY_UNIT * r, -beta, 1 - beta, p);
        if (s >= beta) {
            TableStore(p.hashKey, Us, s, bestMove, BOUND_LOWER, depth / PLY_UNIT, ply);
            return leave(s);
        }
        if (!nullSearch && s < -ORDINARY_LIMIT && ply <= state.extensionPlyLimit)
            depth += EXTEND_MATE_THREAT;
    }

    if (ply == HORIZON_PLY)
        return leave(StaticEval<Us>(state, p));
    int n = GenerateSearchMoves<Us>(p, move, list);

    if (inCheck) {
        int legal = 0;
        for (int i = 0; i < n; ++i) {
            if (Search<Them>(list[i], NODE_CHECK_LEGAL | NODE_PROBE_ONLY, 0, 0, 1, p)
                != SCORE_ILLEGAL)
                list[legal++] = list[i];
        }
        list[legal] = 0;
        n = legal;
        if (n == 0) {
            TableStore(p.hashKey, Us, ply - SCORE_MATE, 0, BOUND_EXACT, depth / PLY_UNIT, ply);
            return leave(ply - SCORE_MATE);
        }
        if (n == 1 && ply <= state.extensionPlyLimit)
            depth += EXTEND_SINGLE_REPLY;
    } else if (bestMove == 0 && WholePlies(depthArg) > IID_DEPTH && (flags & NODE_PV) != 0) {
        // Two plies shallower from the parent; the re-entered node leaves this node's path
        // mark alone, its children test and mark as usual.
        Search<Us>(move, (flags & ~NODE_CHECK_LEGAL) | NODE_IID | NODE_IID_ENTRY,
            depthArg - IID_REDUCTION, alpha, beta, parent);
        bestMove = transpositionTable[KeySlot(p.hashKey, Us, ttMask)].move;
    }

    // Ordering; frontier nodes stand pat and keep only a few moves.
    const int whole = WholePlies(depth);
    if (whole <= FRONTIER_DEPTH && !inCheck) {
        if (beta < ORDINARY_LIMIT && material - lazyMargin >= beta)
            return leave(beta);
        const int standPat = StaticEval<Us>(state, p);
        if (standPat > alpha) {
            if (standPat >= beta)
                return leave(standPat);
            alpha = standPat;
        }
        n = SelectFrontierMoves<Us>(list, bestMove, move, whole == FRONTIER_DEPTH, p);
        if (n == 0)
            return leave(standPat);
    } else {
        OrderMoves<Us>(list, bestMove, move, p);
    }

    // Principal-variation search.
    const int origAlpha = alpha;
    const int childDepth = depth - PLY_UNIT;
    const int cutPlies = depth / PLY_UNIT;
    const int inherited
        = (flags & CHILD_FLAGS_MASK) | NODE_CHECK_LEGAL | (inCheck ? 0 : NODE_MOVER_UNCHECKED);
    int searched = 0;
    bestMove = 0;
    for (int i = 0; i < n; ++i) {
        const Move m = SelectMove(list, i, n);
        const int childFlags = inherited | (searched == 0 ? flags & NODE_PV : 0);
        const int r = searched == 0
            ? Search<Them>(m, childFlags, childDepth, -beta, -alpha, p)
            : Search<Them>(m, childFlags, childDepth, -alpha - 1, -alpha, p);
        if (r == SCORE_ILLEGAL)
            continue;
        int s = -r;
        if (searched > 0 && alpha < s && s < beta)
            s = -Search<Them>(m, childFlags & ~NODE_CHECK_LEGAL, childDepth, -beta, -alpha, p);
        searched += 1;
        if (s >= beta) {
            CreditHistory<Us>(state, m, cutPlies);
            state.counterMoves[Us][move & MOVE_SQUARES_MASK] = static_cast<uint16_t>(m);
            state.killerMoves[Us][ply] = (state.killerMoves[Us][ply] << 16) | m;
            TableStore(p.hashKey, Us, s, m, BOUND_LOWER, cutPlies, ply);
            return leave(s);
        }
        if (s > alpha) {
            AttachPv(state, ply);
            bestMove = m;
            alpha = s;
        }
    }

    if (searched > 0 || whole <= FRONTIER_DEPTH) {
        if (alpha == origAlpha) {
            TableStore(p.hashKey, Us, alpha, 0, BOUND_UPPER, cutPlies, ply);
        } else {
            TableStore(p.hashKey, Us, alpha, bestMove, BOUND_EXACT, cutPlies, ply);
            CreditHistory<Us>(state, bestMove, cutPlies);
        }
        return leave(alpha);
    }
    // No legal move and not in check: stalemate.
    TableStore(p.hashKey, Us, drawValue, 0, BOUND_EXACT, cutPlies, ply);
    return leave(drawValue);
}

template int Search<WHITE>(Move, int, int, int, int, const Position&);
template int Search<BLACK>(Move, int, int, int, int, const Position&);
