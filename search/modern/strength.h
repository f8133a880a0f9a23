#pragma once
// Playing below full strength: the modern search plays at an Elo by searching a few nodes over
// several lines and then choosing among those lines with a bounded, random error. The error is
// bounded by the best line's score: a move never scores more than the plan's loss below the
// best, a winning advantage is never given away, and a decided position (a mate found, either
// way, or an overwhelming score) gets the best move.

#include <cstdint>

#include "board/types.h"

namespace modern {

// The Elo range of the setting; at STRENGTH_MAX_ELO the search is the full one on one thread.
constexpr int STRENGTH_MIN_ELO = 1350;
constexpr int STRENGTH_MAX_ELO = 2500;
// The lines a limited search chooses among.
constexpr int STRENGTH_LINES = 4;

// A best line's score from which the side to move is winning: the choice keeps it winning.
constexpr int STRENGTH_WINNING_SCORE = 2 * PAWN_VALUE;
// A best line's score (either way) from which the position is decided: the best move is played.
constexpr int STRENGTH_DECIDED_SCORE = 8 * PAWN_VALUE;

// How the search plays at one Elo: the nodes of its search (of the main thread, which then
// searches alone), the lines it searches (one when it makes no error), and its error: each
// line's score gets a random bonus from 0 to spread and the highest wins, among the lines at
// most maxLoss below the best.
struct StrengthPlan {
    uint64_t nodes = 0;
    int lines = STRENGTH_LINES;
    int maxLoss = 0; // score units
    int spread = 0; // score units
};

// The plan for elo (clamped to the range).
[[nodiscard]] StrengthPlan PlanStrength(int elo);

// A line of the last completed depth: its first move, the reply expected to it, its score from
// the side to move's view.
struct StrengthLine {
    Move move = 0;
    Move reply = 0;
    int score = 0;
};

// The index of the line to play among count lines (best first, count >= 1), with the plan's
// error drawn from seed: 0 when the position is decided or only the best line keeps a winning
// advantage.
[[nodiscard]] int ChooseLine(
    const StrengthLine* lines, int count, const StrengthPlan& plan, uint32_t seed);

} // namespace modern
