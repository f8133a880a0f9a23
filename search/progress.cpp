/*
 * Keeps one record of the root search's progress, copied in and out whole under a lock, so no
 * reader sees half an update.
 */
#include "search/progress.h"

#include "platform/lock.h"

namespace {

RootProgress progress {};
Lock progressLock;

} // namespace

RootProgress ReadRootProgress()
{
    LockHolder holder(progressLock);
    return progress;
}

void WriteRootProgress(const RootProgress& now)
{
    LockHolder holder(progressLock);
    progress = now;
}

void ClearRootProgress()
{
    WriteRootProgress({});
}
