#include "search/modern/threads.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "platform/atomic.h"
#include "platform/memory.h"
#include "platform/thread.h"
#include "search/modern/table.h"

namespace modern {

namespace {

// What the helpers are woken for.
enum class Task { Search, ClearTable, Quit };

struct Helper {
    Worker worker;
    ThreadHandle thread = 0;
    uint64_t seen = 0; // the serial of the last task taken up (at the start: the one before)
};

// The pool. The fields under mutex: the task, its serial number (one more for every task
// given), the request of a search and how many helpers are still busy with the task.
struct Pool {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable done;
    Task task = Task::Search;
    uint64_t serial = 0;
    Request request;
    HelperSearch search = nullptr;
    int busy = 0;
    // Raised to end the helpers' search (their abort flag).
    int32_t stop = 0;
    std::vector<std::unique_ptr<Helper>> helpers;
    // The worker of the search the helpers help (set before they are woken for it).
    const Worker* main = nullptr;
    // The count last asked of SetSearchThreads.
    int threadsAsked = 1;
    // The table size last asked of SizeTableOnAll and the size it had then (0: none).
    size_t tableAsked = 0;
    size_t tableHad = 0;

    // Room for every helper from the start: listing one never allocates.
    Pool() { helpers.reserve(MAX_THREADS - 1); }

    // The helpers end with the process: none may still wait on the pool when it goes.
    ~Pool()
    {
        AtomicExchange(stop, 1);
        {
            std::lock_guard<std::mutex> hold(mutex);
            task = Task::Quit;
            serial += 1;
        }
        wake.notify_all();
        for (const std::unique_ptr<Helper>& helper : helpers)
            JoinThread(helper->thread);
    }
};

Pool pool;

void HelperLoop(void* argument)
{
    Helper& helper = *static_cast<Helper*>(argument);
    uint64_t seen = helper.seen;
    for (;;) {
        Task task = Task::Quit;
        Request request;
        HelperSearch search = nullptr;
        size_t parts = 1;
        {
            std::unique_lock<std::mutex> hold(pool.mutex);
            pool.wake.wait(hold, [&] { return pool.serial != seen; });
            seen = pool.serial;
            task = pool.task;
            request = pool.request;
            search = pool.search;
            parts = pool.helpers.size() + 1;
        }
        if (task == Task::Quit)
            return;
        if (task == Task::Search)
            search(helper.worker, request);
        else
            sharedTable.ClearPart(static_cast<size_t>(helper.worker.index), parts);
        std::lock_guard<std::mutex> hold(pool.mutex);
        if (--pool.busy == 0)
            pool.done.notify_all();
    }
}

// Gives every helper the task (with the request of a search).
void Begin(Task task, const Request* request = nullptr, HelperSearch search = nullptr)
{
    {
        std::lock_guard<std::mutex> hold(pool.mutex);
        pool.task = task;
        pool.search = search;
        if (request != nullptr)
            pool.request = *request;
        pool.busy = static_cast<int>(pool.helpers.size());
        pool.serial += 1;
    }
    pool.wake.notify_all();
}

// Waits until every helper is done with its task.
void Wait()
{
    std::unique_lock<std::mutex> hold(pool.mutex);
    pool.done.wait(hold, [] { return pool.busy == 0; });
}

// Ends every helper and waits for their threads.
void EndHelpers()
{
    if (pool.helpers.empty())
        return;
    Begin(Task::Quit);
    for (const std::unique_ptr<Helper>& helper : pool.helpers)
        JoinThread(helper->thread);
    std::lock_guard<std::mutex> hold(pool.mutex);
    pool.helpers.clear();
    pool.busy = 0;
}

} // namespace

int SetSearchThreads(int count)
{
    const int wanted = std::clamp(count, 1, MAX_THREADS);
    // A count that memory cut short stays cut until another count is asked: starting them all
    // again for each search would cost the time and the helpers' records.
    if (wanted != SearchThreads() && wanted == pool.threadsAsked)
        return SearchThreads();
    pool.threadsAsked = wanted;
    if (wanted == SearchThreads())
        return wanted;
    // The helpers are started anew: each one's index and the number of shares are fixed while
    // they run.
    EndHelpers();
    // Short of memory, as many as could be had: a helper's record is large.
    for (int i = 1; i < wanted; ++i) {
        std::unique_ptr<Helper> helper(new (std::nothrow) Helper);
        if (helper == nullptr || !helper->worker.Ready())
            break;
        helper->worker.index = i;
        {
            std::lock_guard<std::mutex> hold(pool.mutex);
            helper->seen = pool.serial; // no task is given while the helpers are started
        }
        if (!StartJoinableThread(HelperLoop, helper.get(), HELPER_STACK_BYTES, helper->thread))
            break;
        // Listed before the next one starts, so that every helper reads the final list only
        // when woken for a task.
        std::lock_guard<std::mutex> hold(pool.mutex);
        pool.helpers.push_back(std::move(helper));
    }
    return SearchThreads();
}

int SearchThreads()
{
    std::lock_guard<std::mutex> hold(pool.mutex);
    return static_cast<int>(pool.helpers.size()) + 1;
}

void ClearHelpers()
{
    for (const std::unique_ptr<Helper>& helper : pool.helpers)
        helper->worker.Clear();
}

void StartHelpers(const Request& request, HelperSearch search, const Worker& main)
{
    pool.main = &main;
    if (pool.helpers.empty())
        return;
    Request helping = request;
    helping.abort = &pool.stop;
    helping.softMs = 0;
    helping.hardMs = 0;
    if (request.mainThreadNodes)
        helping.nodeLimit = 0;
    AtomicExchange(pool.stop, 0);
    // The nodes of the last search go before a helper starts, so that the first count is right.
    for (const std::unique_ptr<Helper>& helper : pool.helpers)
        helper->worker.nodes = 0;
    Begin(Task::Search, &helping, search);
}

void StopHelpers()
{
    if (pool.helpers.empty())
        return;
    AtomicExchange(pool.stop, 1);
    Wait();
}

uint64_t HelperNodes()
{
    uint64_t nodes = 0;
    for (const std::unique_ptr<Helper>& helper : pool.helpers)
        nodes += helper->worker.nodes;
    return nodes;
}

uint64_t PoolNodes()
{
    return (pool.main != nullptr ? uint64_t { pool.main->nodes } : 0) + HelperNodes();
}

uint64_t HelperTablebaseHits()
{
    uint64_t hits = 0;
    for (const std::unique_ptr<Helper>& helper : pool.helpers)
        hits += helper->worker.tablebaseHits;
    return hits;
}

void ClearTableOnAll()
{
    if (pool.helpers.empty()) {
        sharedTable.Clear();
        return;
    }
    Begin(Task::ClearTable);
    sharedTable.ClearPart(0, pool.helpers.size() + 1);
    Wait();
    sharedTable.ClearGeneration();
}

bool SizeTableOnAll(size_t entries)
{
    // A size once asked stays as it was had: the memory free then is not looked at again.
    if (entries == pool.tableAsked && pool.tableHad != 0 && pool.tableHad == sharedTable.Entries())
        return true;
    pool.tableAsked = entries;
    const uint64_t held = sharedTable.Entries() * sizeof(TableEntry);
    const uint64_t most = SafeAllocationBytes(ReadMemoryFigures(), held) / sizeof(TableEntry);
    entries = static_cast<size_t>(
        std::min<uint64_t>(entries, std::max<uint64_t>(most, MIN_TABLE_ENTRIES)));
    bool changed = false;
    bool sized = sharedTable.ResizeUncleared(entries, changed);
    // Short of memory, the largest smaller table that can be had.
    for (size_t smaller = entries / 2; !sized && smaller >= MIN_TABLE_ENTRIES; smaller /= 2)
        sized = sharedTable.ResizeUncleared(smaller, changed);
    if (changed && sized)
        ClearTableOnAll();
    pool.tableHad = sized ? sharedTable.Entries() : 0;
    return sized;
}

} // namespace modern
