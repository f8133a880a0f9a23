/*
 * Forwards to the search code, so that the classic search's headers are included here and not in
 * searchview.h; only the variation is put together here.
 */
#include "engine/searchview.h"

#include "search/classic/pv.h"
#include "search/classic/root.h"
#include "search/classic/tt.h"

std::vector<Move> ReportedVariation(const ThinkingReport& report)
{
    std::vector<Move> moves;
    // A zero move ends the variation early; a full array has none, so the index is checked first.
    for (int i = 0; i < VARIATION_WORDS && report.pv[i] != 0; ++i)
        moves.push_back(report.pv[i]);
    return moves;
}

int MateInMoves(int score)
{
    return IsMateScore(score) ? MateMoves(score) : 0;
}

modern::WdlChances ScoreChances(int score, int ply)
{
    return modern::WdlOf(score, ply);
}

RootProgress SearchProgress()
{
    return ReadRootProgress();
}

void ClearSearchProgress()
{
    ClearRootProgress();
}

void ClearClassicHash()
{
    ClearHashTable();
}
