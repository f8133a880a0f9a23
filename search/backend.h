#pragma once
// The search backend: the one way from a search request to a search. It asks the request's
// book first, once for either search, and then runs the search the request's kind names, the
// classic one (search/classic/) or the modern one (search/modern/); a request below full
// strength goes to the modern search, which alone can play it.

#include <cstdint>

#include "search/modern/entry.h"
#include "search/request.h"

// The move to play at the request's root: a classic ponder hit's prepared reply, else the
// book's move, else the chosen search's.
[[nodiscard]] SearchResult ThinkOfKind(SearchRequest& request);
// Searches on the opponent's time with the chosen search.
void PonderOfKind(SearchRequest& request);
// Makes the modern search ready for threads and a table of tableMegabytes (0: half as many
// entries as the classic table): PrepareModern (search/modern/entry.h).
ModernShape PrepareSearchThreads(int threads, int64_t tableMegabytes);
