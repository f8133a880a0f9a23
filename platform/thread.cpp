/*
 * Starts POSIX threads with a chosen stack size, either detached or joinable. pthread_create
 * passes one pointer, so each starter puts what the thread needs in a heap cell, which RunBody or
 * RunEntry copies, frees and then runs. The cell belongs to the new thread once creation succeeds,
 * and to the starter when it fails.
 */
#include "platform/thread.h"

#include <climits>
#include <pthread.h>
#include <type_traits>

namespace {

void* RunBody(void* argument)
{
    // A function pointer cannot travel in a void* itself, so the starter hands over a cell.
    auto* cell = static_cast<ThreadBody*>(argument);
    const ThreadBody body = *cell;
    delete cell;
    body();
    return nullptr;
}

struct Start {
    ThreadEntry entry;
    void* argument;
};

void* RunEntry(void* argument)
{
    auto* start = static_cast<Start*>(argument);
    const Start copy = *start;
    delete start;
    copy.entry(copy.argument);
    return nullptr;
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

bool StartThread(ThreadBody body, size_t stackBytes)
{
    pthread_attr_t attributes;
    if (!MakeAttributes(attributes, stackBytes, PTHREAD_CREATE_DETACHED))
        return false;
    // A local variable would not do, as this function may return before the thread reads it.
    auto* cell = new ThreadBody(body);
    pthread_t thread;
    const bool started = pthread_create(&thread, &attributes, RunBody, cell) == 0;
    if (!started)
        delete cell;
    pthread_attr_destroy(&attributes);
    return started;
}

static_assert(std::is_same_v<pthread_t, ThreadHandle>, "a handle holds the system's thread id");

bool StartJoinableThread(ThreadEntry entry, void* argument, size_t stackBytes, ThreadHandle& handle)
{
    pthread_attr_t attributes;
    if (!MakeAttributes(attributes, stackBytes, PTHREAD_CREATE_JOINABLE))
        return false;
    auto* start = new Start { entry, argument };
    pthread_t thread;
    const bool started = pthread_create(&thread, &attributes, RunEntry, start) == 0;
    // handle is written only on success; after a failure it keeps its old value and must not be
    // joined.
    if (started)
        handle = thread;
    else
        delete start;
    pthread_attr_destroy(&attributes);
    return started;
}

// Blocks until the thread has ended. A handle may be joined once only, since joining releases the
// thread's resources.
void JoinThread(ThreadHandle handle)
{
    pthread_join(handle, nullptr);
}
