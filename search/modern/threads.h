#pragma once
// The modern search's helper threads: started once when the thread count is set, asleep between
// searches and woken for each one. Every helper searches the same root as the main thread with
// its own working record over the shared table (the main thread alone keeps the clock, reports
// and decides); a search ends for the helpers when the main thread's ends. The same threads clear
// the table, each its share. The thread count is changed, and the table cleared, only while no
// search runs.

#include <cstddef>
#include <cstdint>

#include "search/modern/request.h"
#include "search/modern/worker.h"

namespace modern {

constexpr int MAX_THREADS = 64;
// Room for the deepest line of nodes with their records and move lists (sanitizers need more).
constexpr size_t HELPER_STACK_BYTES = size_t { 16 } << 20;

// The threads that search, the main one included: 1..MAX_THREADS (clamped). Helpers beyond the
// first are started or ended to match; returns the count in place, which is smaller when the
// system would not start more threads.
int SetSearchThreads(int count);
[[nodiscard]] int SearchThreads();

// Forgets what every helper learnt (the main thread's record is cleared by its owner).
void ClearHelpers();

// A helper's search of a request on its worker.
using HelperSearch = void (*)(Worker& worker, const Request& request);

// Called by the main thread's search on its worker main: every helper runs search on request
// (its clock and stop are the pool's own; a node limit on all threads' nodes is theirs too, so
// that none overshoots it while the main thread waits for a core), and at the end they are
// stopped and waited for.
void StartHelpers(const Request& request, HelperSearch search, const Worker& main);
void StopHelpers();
// The nodes the helpers searched in the running (or last) search.
[[nodiscard]] uint64_t HelperNodes();
// The nodes of the running (or last) search on every thread, the main one's included.
[[nodiscard]] uint64_t PoolNodes();
[[nodiscard]] uint64_t HelperTablebaseHits();

// Clears the shared table with every thread of the pool, the caller's included.
void ClearTableOnAll();
// Sizes the shared table for entries (Table::Resize), or when memory is short the largest
// smaller size down to MIN_TABLE_ENTRIES, and clears a new one with every thread; false when
// even that could not be had (the table is then empty).
constexpr size_t MIN_TABLE_ENTRIES = size_t { 1 } << 16;
bool SizeTableOnAll(size_t entries);

} // namespace modern
