#pragma once
// The modern search behind the search request: the request's root, legal moves, limits and
// clock become the modern search's own request and millisecond budget, and its result, thinking
// lines and ponder carry-over come back as the request's records (search/request.h). The search
// backend (search/backend.h) asks the book first and picks this search for a request of its
// kind, or below full strength, which only it can play (search/modern/strength.h).

#include <cstddef>
#include <cstdint>

#include "search/request.h"

// The modern search on the request (at the request's strength), its table of tableEntries.
[[nodiscard]] SearchResult ThinkModern(SearchRequest& request, size_t tableEntries);
// Searches the position after the carry's expected move until aborted; the table keeps what it
// found (no reply is prepared: the search after a ponder hit starts from the table). Below full
// strength it does not ponder.
void PonderModern(SearchRequest& request, size_t tableEntries);

// What the modern search was asked for and what it has: threads, and its table in megabytes.
// Short of memory it has fewer threads, or a smaller table (never more than a safe share of the
// machine's memory, platform/memory.h), or none.
struct ModernShape {
    int threadsAsked = 0;
    int threads = 0;
    int64_t tableAsked = 0;
    int64_t table = 0;
};

// The entries of a modern table of megabytes.
[[nodiscard]] size_t ModernTableEntries(int64_t megabytes);

// Makes the modern search ready for threads and a table of tableEntries: its helper threads
// started or ended, its table sized and cleared when the size changes. No search may run. Each
// search does it too, on its clock.
ModernShape PrepareModern(int threads, size_t tableEntries);
// What the last PrepareModern came to.
[[nodiscard]] ModernShape PreparedModern();
