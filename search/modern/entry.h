#pragma once
// The modern search behind the search request: the request's root, legal moves, limits and
// clock become the modern search's own request and millisecond budget, and its result, thinking
// lines, variation and ponder carry-over come back in the forms the classic search gives them.
// ThinkOfKind and PonderOfKind pick the search the request's kind names (the modern one for a
// request below full strength, which only it can play: search/modern/strength.h).

#include <cstdint>

#include "search/classic/root.h"

// The modern search on the request: the book first when the request has one, then the search
// (at the request's strength). Below full strength it does not ponder.
[[nodiscard]] SearchResult ThinkModern(SearchRequest& request);
// Searches the position after the carry's expected move until aborted; the table keeps what it
// found (no reply is prepared: the search after a ponder hit starts from the table).
void PonderModern(SearchRequest& request);

// What the modern search was asked for and what it has: threads, and its table in megabytes.
// Short of memory it has fewer threads, or a smaller table (never more than a safe share of the
// machine's memory, platform/memory.h), or none.
struct ModernShape {
    int threadsAsked = 0;
    int threads = 0;
    int64_t tableAsked = 0;
    int64_t table = 0;
};

// Makes the modern search ready for threads and a table of tableMegabytes (0: half as many
// entries as the classic table): its helper threads started or ended, its table sized and
// cleared when the size changes. No search may run. Each search does it too, on its clock.
ModernShape PrepareModern(int threads, int64_t tableMegabytes);
// What the last PrepareModern came to.
[[nodiscard]] ModernShape PreparedModern();

// The classic or the modern search, by request.kind; the modern one below full strength.
[[nodiscard]] SearchResult ThinkOfKind(SearchRequest& request);
void PonderOfKind(SearchRequest& request);
