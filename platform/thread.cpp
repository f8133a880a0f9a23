#include "platform/thread.h"

#include <atomic>
#include <climits>
#include <pthread.h>
#include <type_traits>

namespace {

// What a new thread runs, handed over on the starter's stack: the starter waits until the thread
// has taken it. Nothing is allocated or freed on the new thread, since the first allocation or
// release there would give it an allocator arena of its own (64 MB of address space each, which
// a process under an address-space limit cannot spare for dozens of helpers).
struct Start {
    ThreadBody body;
    ThreadEntry entry;
    void* argument;
    std::atomic<bool> taken { false };
};

void* RunStart(void* argument)
{
    auto* start = static_cast<Start*>(argument);
    const ThreadBody body = start->body;
    const ThreadEntry entry = start->entry;
    void* const entryArgument = start->argument;
    start->taken.store(true, std::memory_order_release);
    start->taken.notify_one();
    if (body != nullptr)
        body();
    else
        entry(entryArgument);
    return nullptr;
}

// Creates the thread of start with attributes; true when it runs and has taken start.
bool Launch(Start& start, const pthread_attr_t& attributes, pthread_t& thread)
{
    if (pthread_create(&thread, &attributes, RunStart, &start) != 0)
        return false;
    start.taken.wait(false, std::memory_order_acquire);
    return true;
}

// Attributes with the stack size, joinable or detached; false when the system refuses them.
bool MakeAttributes(pthread_attr_t& attributes, size_t stackBytes, int detach)
{
    if (pthread_attr_init(&attributes) != 0)
        return false;
    // pthread_attr_setstacksize refuses sizes below this minimum, so a small request is raised
    // instead of failing.
    if (stackBytes < static_cast<size_t>(PTHREAD_STACK_MIN))
        stackBytes = PTHREAD_STACK_MIN;
    if (pthread_attr_setstacksize(&attributes, stackBytes) == 0
        && pthread_attr_setdetachstate(&attributes, detach) == 0)
        return true;
    // On false nothing is left to release; after true the caller must destroy the attributes.
    pthread_attr_destroy(&attributes);
    return false;
}

} // namespace

namespace {

bool StartDetached(Start& start, size_t stackBytes)
{
    pthread_attr_t attributes;
    if (!MakeAttributes(attributes, stackBytes, PTHREAD_CREATE_DETACHED))
        return false;
    pthread_t thread;
    const bool started = Launch(start, attributes, thread);
    pthread_attr_destroy(&attributes);
    return started;
}

} // namespace

bool StartThread(ThreadBody body, size_t stackBytes)
{
    Start start { body, nullptr, nullptr };
    return StartDetached(start, stackBytes);
}

bool StartThread(ThreadEntry entry, void* argument, size_t stackBytes)
{
    Start start { nullptr, entry, argument };
    return StartDetached(start, stackBytes);
}

static_assert(std::is_same_v<pthread_t, ThreadHandle>, "a handle holds the system's thread id");

bool StartJoinableThread(ThreadEntry entry, void* argument, size_t stackBytes, ThreadHandle& handle)
{
    pthread_attr_t attributes;
    if (!MakeAttributes(attributes, stackBytes, PTHREAD_CREATE_JOINABLE))
        return false;
    Start start { nullptr, entry, argument };
    pthread_t thread;
    const bool started = Launch(start, attributes, thread);
    if (started)
        handle = thread;
    pthread_attr_destroy(&attributes);
    return started;
}

// Blocks until the thread has ended. A handle may be joined once only, since joining releases the
// thread's resources.
void JoinThread(ThreadHandle handle)
{
    pthread_join(handle, nullptr);
}
