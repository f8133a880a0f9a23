#include "engine/searchview.h"

#include "eval/evaluate.h"
#include "platform/atomic.h"
#include "search/classic/pv.h"
#include "search/classic/tt.h"

std::vector<Move> ReportedVariation(const ThinkingReport& report)
{
    Move line[PV_LINE_WORDS];
    CopyLinePv(report.pv, line);
    std::vector<Move> moves;
    for (int i = 0; i < PV_LINE_WORDS && line[i] != 0; ++i)
        moves.push_back(line[i]);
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

void SetDrawScore(int score)
{
    AtomicExchange(drawScore, score);
}
