#include "platform/thread.h"

#include <climits>
#include <pthread.h>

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

} // namespace

bool StartThread(ThreadBody body, size_t stackBytes)
{
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return false;
    if (stackBytes < static_cast<size_t>(PTHREAD_STACK_MIN))
        stackBytes = PTHREAD_STACK_MIN;
    bool started = pthread_attr_setstacksize(&attributes, stackBytes) == 0
        && pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED) == 0;
    if (started) {
        auto* cell = new ThreadBody(body);
        pthread_t thread;
        started = pthread_create(&thread, &attributes, RunBody, cell) == 0;
        if (!started)
            delete cell;
    }
    pthread_attr_destroy(&attributes);
    return started;
}
