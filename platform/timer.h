#pragma once
// A periodic timer on a thread of its own. Its ticks fall at absolute times on the monotonic
// clock, start + k periods, so a late wake-up does not stretch the periods after it: ticks that
// came due while the thread was held up run at once, in order. An optional alarm runs once at
// a given tick count (platform/ticks.h), at once when that count has passed. Stop returns only
// when no callback runs and none can run any more.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class PeriodicTimer {
public:
    using Callback = void (*)();

    PeriodicTimer() = default;
    ~PeriodicTimer() { Stop(); }
    PeriodicTimer(const PeriodicTimer&) = delete;
    PeriodicTimer& operator=(const PeriodicTimer&) = delete;

    // Stops any earlier run, then calls tick every periodMs milliseconds from now, and alarm
    // (when not null) once at alarmTick. Returns false when the timer thread cannot be started.
    [[nodiscard]] bool Start(int periodMs, Callback tick, Callback alarm, uint32_t alarmTick);
    // Ends the run; when it returns, no callback runs and none will. Safe to call when stopped.
    void Stop();

private:
    void Run(
        std::chrono::steady_clock::time_point start, std::chrono::steady_clock::time_point alarmAt);

    std::mutex mutex;
    std::condition_variable wake;
    std::thread thread;
    bool stopping = false; // guarded by mutex
    std::chrono::milliseconds period { 1000 };
    Callback tickCallback = nullptr;
    Callback alarmCallback = nullptr;
};

// For tests: while set, every Start fails as if no thread could be created.
void SetTimerStartFault(bool fail);
