#pragma once
// Every tunable number of the modern search, grouped by feature. Scores are in 1/400 pawn (a
// centipawn is 4 units), depths in whole plies.

#include <cstdint>

namespace modern {

constexpr int PLY_LIMIT = 120; // the deepest ply a node may sit at (the stacks hold a few more)
constexpr int MAX_DEPTH = 100; // the deepest iteration
constexpr int CP = 4; // score units per centipawn

// The evaluation the search stands on: the modern one (eval/modern), or the classic one.
constexpr bool MODERN_EVALUATION = true;
// With the network (eval/nnue), whose inputs have no clock, the score fades towards a draw as
// the fifty-move count grows: times (NETWORK_FADE_PLIES - halfmove clock) / NETWORK_FADE_PLIES.
constexpr int NETWORK_FADE_PLIES = 200;

// Aspiration windows: from this depth on, around the last score, widened by half on each fail.
constexpr int ASPIRATION_DEPTH = 4;
constexpr int ASPIRATION_DELTA = 12 * CP;

// Reverse futility (static null move): eval - margin * depth (less when improving) >= beta.
constexpr int RFP_DEPTH = 7;
constexpr int RFP_MARGIN = 75 * CP;
constexpr int RFP_IMPROVING = 60 * CP;

// Razoring: below alpha by base + per depth^2 at low depth, quiescence decides.
constexpr int RAZOR_DEPTH = 3;
constexpr int RAZOR_MARGIN_BASE = 450 * CP;
constexpr int RAZOR_MARGIN_DEPTH2 = 250 * CP;

// Null move: R = base + depth / divisor + min((eval - beta) / margin, cap).
constexpr int NULL_MIN_DEPTH = 3;
constexpr int NULL_BASE_REDUCTION = 3;
constexpr int NULL_DEPTH_DIVISOR = 3;
constexpr int NULL_EVAL_MARGIN = 200 * CP;
constexpr int NULL_EVAL_CAP = 3;
constexpr int NULL_VERIFY_DEPTH = 12; // at or above, a cut-off is verified by a reduced search

// Internal iterative reduction: a node with no table move at this depth is searched a ply less.
constexpr int IIR_DEPTH = 4;

// Probcut-free late-move pruning: quiet moves beyond (base + depth^2) / (2 - improving).
constexpr int LMP_DEPTH = 8;
constexpr int LMP_BASE = 3;

// Futility pruning of quiet moves: eval + base + per depth below alpha.
constexpr int FUTILITY_DEPTH = 8;
constexpr int FUTILITY_BASE = 80 * CP;
constexpr int FUTILITY_PER_DEPTH = 90 * CP;

// Exchange pruning in the move loop: quiet moves losing more than QUIET * depth^2, captures
// more than CAPTURE * depth.
constexpr int SEE_PRUNE_DEPTH = 8;
constexpr int SEE_QUIET_MARGIN = -20 * CP;
constexpr int SEE_CAPTURE_MARGIN = -90 * CP;

// Late-move reductions: log(depth) * log(moves) / divisor + base, for quiet moves past the first
// few; history moves the reduction by one ply per HISTORY_DIVISOR.
constexpr int LMR_MIN_DEPTH = 3;
constexpr double LMR_BASE = 0.75;
constexpr double LMR_DIVISOR = 2.25;
constexpr int LMR_HISTORY_DIVISOR = 8192;

// Singular extension: the table move alone holds up above its score less a margin per depth.
constexpr int SINGULAR_DEPTH = 7;
constexpr int SINGULAR_TT_DEPTH_SLACK = 3;
constexpr int SINGULAR_MARGIN_PER_DEPTH = 2 * CP;
constexpr int DOUBLE_EXTENSION_MARGIN = 20 * CP;
constexpr int MAX_DOUBLE_EXTENSIONS = 6; // on one path

// Quiescence: a capture that cannot lift the score to alpha even with this margin is skipped.
constexpr int DELTA_MARGIN = 200 * CP;

// History: bonus by depth, counters kept within +-HISTORY_MAX by the gravity rule.
constexpr int HISTORY_MAX = 16384;
constexpr int HISTORY_BONUS_PER_DEPTH = 300;
constexpr int HISTORY_BONUS_OFFSET = 250;
constexpr int HISTORY_BONUS_MAX = 2500;
constexpr int QUIET_CHECK_BONUS = 16384; // ordering: a quiet move that gives check
constexpr int CAPTURE_HISTORY_DIVISOR = 16; // ordering among captures of one victim kind

// Exchange values of the piece kinds (KING..BLACK_PAWN).
constexpr int SEE_VALUE[7] = { 40000, 3900, 2000, 1300, 1300, 400, 400 };

// Time: a sudden-death game is planned as this many moves more; the soft target is a share of
// the even split of the clock and the increments to come, the hard limit a multiple of it
// within a share of the clock.
constexpr int TIME_MOVES_SUDDEN_DEATH = 30;
constexpr int TIME_MAX_MOVES_TO_GO = 50;
constexpr int TIME_SOFT_PERCENT = 100;
constexpr int TIME_HARD_FACTOR = 4;
constexpr int TIME_HARD_CLOCK_PERCENT = 40; // of the clock, with more than one move to go
constexpr int TIME_LAST_MOVE_CLOCK_PERCENT = 70; // of the clock, on the last move of a control
constexpr int TIME_MIN_MS = 5;
// A clock, increment or delay beyond this (about 35 years) is planned as this: the plan's sums
// and products then stay far inside 64 bits.
constexpr int64_t TIME_LONGEST_MS = int64_t { 1 } << 40;
// The delay between the search's stop and the front end's clock (the reply through the pipes,
// the scheduler of a loaded machine), at least, or the one the clock was seen to take: kept off
// every hard limit and planned for each move to go, so that a low clock settles where the
// increment pays for the moves.
constexpr int TIME_MOVE_OVERHEAD_MS = 30;
constexpr int TIME_CHECK_NODES = 512; // node entries between two looks at the clock
// With helpers and a node limit, the main thread looks this many times at least within the
// limit (the helpers search on until it stops them), so that all threads overshoot it little.
constexpr uint64_t NODE_LIMIT_LOOKS = 16;

// Time: the soft target scaled by how the best move and the score behave (percent).
constexpr int TIME_STABLE_ITERATIONS = 6; // the best move unchanged this long: less time
constexpr int TIME_STABLE_PERCENT = 60;
constexpr int TIME_CHANGE_PERCENT = 40; // added per recent change of the best move
constexpr int TIME_DROP_PERCENT_PER_PAWN = 60; // added per pawn the score fell
constexpr int TIME_MAX_SCALE_PERCENT = 250;
constexpr int TIME_NEXT_ITERATION_PERCENT = 55; // no new iteration past this share of the target
constexpr int TIME_FORCED_MS = 50; // one legal move
// A told time control with no clock known: a move takes this long, or the increment when that
// is longer and the control has no moves per control.
constexpr int64_t TIME_NO_CLOCK_MS = 1000;

} // namespace modern
