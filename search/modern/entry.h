#pragma once
// The modern search behind the search request: the request's root, legal moves, limits and
// clock become the modern search's own request and millisecond budget, and its result, thinking
// lines, variation and ponder carry-over come back in the forms the classic search gives them.
// ThinkOfKind and PonderOfKind pick the search the request's kind names.

#include "search/root.h"

// The modern search on the request: the book first when the request has one, then the search.
[[nodiscard]] SearchResult ThinkModern(SearchRequest& request);
// Searches the position after the carry's expected move until aborted; the table keeps what it
// found (no reply is prepared: the search after a ponder hit starts from the table).
void PonderModern(SearchRequest& request);

// Makes the modern search ready for threads and a table of tableMegabytes (0: half as many
// entries as the classic table): its helper threads started or ended, its table sized and
// cleared when the size changes. No search may run. Each search does it too, on its clock.
void PrepareModern(int threads, int64_t tableMegabytes);

// The classic or the modern search, by request.kind.
[[nodiscard]] SearchResult ThinkOfKind(SearchRequest& request);
void PonderOfKind(SearchRequest& request);
