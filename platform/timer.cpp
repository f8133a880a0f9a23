#include "platform/timer.h"

#include <atomic>
#include <system_error>

#include "platform/ticks.h"

namespace {

std::atomic<bool> startFault { false };

} // namespace

void SetTimerStartFault(bool fail)
{
    startFault.store(fail);
}

bool PeriodicTimer::Start(int periodMs, Callback tick, Callback alarm, uint32_t alarmTick)
{
    Stop();
    if (startFault.load())
        return false;
    using namespace std::chrono;
    const steady_clock::time_point start = steady_clock::now();
    // The alarm's tick count as a time point: the signed distance from the current count.
    const auto untilAlarm = milliseconds(static_cast<int32_t>(alarmTick - TickCount()));
    period = milliseconds(periodMs > 0 ? periodMs : 1);
    tickCallback = tick;
    alarmCallback = alarm;
    stopping = false;
    try {
        thread = std::thread(&PeriodicTimer::Run, this, start, start + untilAlarm);
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void PeriodicTimer::Stop()
{
    if (!thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> guard(mutex);
        stopping = true;
    }
    wake.notify_all();
    thread.join();
}

// Sleeps until the next tick or the alarm, whichever comes first, and runs what came due
// (without holding the lock, so that Stop can ask while a callback runs).
void PeriodicTimer::Run(
    std::chrono::steady_clock::time_point start, std::chrono::steady_clock::time_point alarmAt)
{
    using namespace std::chrono;
    bool alarmPending = alarmCallback != nullptr;
    int64_t nextTick = 1;
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        const steady_clock::time_point tickAt = start + nextTick * period;
        const steady_clock::time_point wakeAt = alarmPending && alarmAt < tickAt ? alarmAt : tickAt;
        if (wake.wait_until(lock, wakeAt, [this] { return stopping; }))
            return;
        const steady_clock::time_point now = steady_clock::now();
        const bool alarmDue = alarmPending && now >= alarmAt;
        int dueTicks = 0;
        while (start + nextTick * period <= now) {
            ++dueTicks;
            ++nextTick;
        }
        lock.unlock();
        if (alarmDue) {
            alarmPending = false;
            alarmCallback();
        }
        for (int i = 0; i < dueTicks && tickCallback != nullptr; ++i)
            tickCallback();
        lock.lock();
    }
}
