/*
 * Millisecond clock and sleep built on the standard library.
 */
#include "platform/ticks.h"

#include <chrono>
#include <thread>

uint32_t TickCount()
{
    using namespace std::chrono;
    const auto now = steady_clock::now().time_since_epoch();
    // Keeps only the low 32 bits: 4294967297 ms becomes 1.
    return static_cast<uint32_t>(duration_cast<milliseconds>(now).count());
}

void SleepMilliseconds(int milliseconds)
{
    // Zero or less returns at once.
    if (milliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
