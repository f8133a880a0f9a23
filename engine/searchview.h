#pragma once
// What a front end reads of a search and asks of it, so that it speaks to the engine alone: the
// variation and the score of a thinking report as a line shows them, the modern search's
// chances of a score, where the running search is, and the clearing of the hash table.

#include <vector>

#include "board/types.h"
#include "search/modern/wdl.h"
#include "search/progress.h"
#include "search/request.h"

// The variation of a thinking report, first move first (empty when there is none).
[[nodiscard]] std::vector<Move> ReportedVariation(const ThinkingReport& report);
// The moves to the mate of a mate score: N for a mate in N, -N when mated in N; 0 for any other
// score.
[[nodiscard]] int MateInMoves(int score);
// The chances of a win, a draw and a loss in permille for a score at the game's ply.
[[nodiscard]] modern::WdlChances ScoreChances(int score, int ply);

// Where the running search is, for a status line, and its start afresh.
[[nodiscard]] RootProgress SearchProgress();
void ClearSearchProgress();

// Clears the classic search's hash table (the xboard RESET after FRITZ).
void ClearClassicHash();
