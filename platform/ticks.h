#pragma once
// Millisecond clock and sleep. The tick count runs from an arbitrary origin fixed at the first
// call and wraps like any 32-bit counter; differences of two counts are elapsed milliseconds.

#include <cstdint>

constexpr int MILLISECONDS_PER_SECOND = 1000;

[[nodiscard]] uint32_t TickCount();

void SleepMilliseconds(int milliseconds);
