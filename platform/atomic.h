#pragma once
// 32-bit interlocked operations on plain ints in static storage. The shared flags of the engine
// (search running, stop and abort requests, pondering, thinking output) are ordinary int32_t
// variables; every change goes through these functions, and a poller that must see another
// thread's change reads with AtomicRead. All operations are sequentially consistent except
// AtomicReadRelaxed.

#include <atomic>
#include <cstdint>

// Stores value and returns the previous value.
inline int32_t AtomicExchange(int32_t& target, int32_t value)
{
    return std::atomic_ref<int32_t>(target).exchange(value);
}

// Adds one and returns the new value.
inline int32_t AtomicIncrement(int32_t& target)
{
    return std::atomic_ref<int32_t>(target).fetch_add(1) + 1;
}

// Subtracts one and returns the new value.
inline int32_t AtomicDecrement(int32_t& target)
{
    return std::atomic_ref<int32_t>(target).fetch_sub(1) - 1;
}

inline int32_t AtomicRead(int32_t& target)
{
    return std::atomic_ref<int32_t>(target).load();
}

// A read with no ordering, for a flag polled in a hot loop (the search's abort test at every
// node): it sees another thread's change soon, without a fence.
inline int32_t AtomicReadRelaxed(int32_t& target)
{
    return std::atomic_ref<int32_t>(target).load(std::memory_order_relaxed);
}

static_assert(std::atomic_ref<int32_t>::is_always_lock_free,
    "the flags are also raised from a signal handler");
