#pragma once
// How much memory one large allocation may take (the modern search's table): what the machine
// has installed and free (/proc/meminfo) and the address space the process may still take
// (RLIMIT_AS against its size now), read fresh at each call.

#include <cstdint>

constexpr uint64_t MEGABYTE = uint64_t { 1 } << 20;

// The figures in bytes; 0 where the system does not tell one (it then bounds nothing).
struct MemoryFigures {
    uint64_t installed = 0; // MemTotal
    uint64_t available = 0; // MemAvailable
    uint64_t addressRoom = 0; // RLIMIT_AS less the process's size now; 0 with no limit
    bool addressLimited = false; // whether RLIMIT_AS is set at all
};

[[nodiscard]] MemoryFigures ReadMemoryFigures();

// The most one allocation may take: half the memory installed, no more than is free, and the
// address room less a reserve for the threads' stacks and the allocator. held is what the
// allocation being replaced holds now (it is released first, so it counts as free and as room).
[[nodiscard]] uint64_t SafeAllocationBytes(const MemoryFigures& figures, uint64_t held);
