/*
 * Completes a root record in place: evaluation first, totals second, ply last.
 */
#include "search/searchroot.h"

#include "eval/prepare.h"
#include "search/recordcheck.h"

void PrepareSearchRoot(Position& root)
{
    PrepareEvaluation(root);
    ComputeSearchTotals(root);
    root.ply = 0;
}
