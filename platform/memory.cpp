#include "platform/memory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr uint64_t KILOBYTE = 1024;
// Address room kept out of one allocation: the search thread's stack and its allocator arena
// (64 MB of address space), with as much again to spare.
constexpr uint64_t ADDRESS_ROOM_KEPT = 256 * MEGABYTE;

// The value in kB of the /proc/meminfo line that starts with key, in bytes; 0 when absent.
uint64_t MeminfoBytes(const char* text, const char* key)
{
    const char* at = std::strstr(text, key);
    unsigned long long kilobytes = 0;
    if (at == nullptr || std::sscanf(at + std::strlen(key), " %llu", &kilobytes) != 1)
        return 0;
    return kilobytes * KILOBYTE;
}

// The process's size in address space now (the first field of /proc/self/statm, in pages).
uint64_t ProcessBytes()
{
    std::FILE* file = std::fopen("/proc/self/statm", "r");
    if (file == nullptr)
        return 0;
    unsigned long long pages = 0;
    if (std::fscanf(file, "%llu", &pages) != 1)
        pages = 0;
    std::fclose(file);
    return pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

} // namespace

MemoryFigures ReadMemoryFigures()
{
    MemoryFigures figures;
    if (std::FILE* file = std::fopen("/proc/meminfo", "r")) {
        char text[4096] = {};
        const size_t n = std::fread(text, 1, sizeof text - 1, file);
        text[n] = '\0';
        std::fclose(file);
        figures.installed = MeminfoBytes(text, "MemTotal:");
        figures.available = MeminfoBytes(text, "MemAvailable:");
    }
    rlimit limit {};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        figures.addressLimited = true;
        const uint64_t used = ProcessBytes();
        figures.addressRoom = limit.rlim_cur > used ? limit.rlim_cur - used : 0;
    }
    return figures;
}

uint64_t SafeAllocationBytes(const MemoryFigures& figures, uint64_t held)
{
    uint64_t most = UINT64_MAX;
    if (figures.installed != 0)
        most = figures.installed / 2;
    if (figures.available != 0)
        most = std::min(most, figures.available + held);
    if (figures.addressLimited) {
        const uint64_t room = figures.addressRoom + held;
        most = std::min(most, room > ADDRESS_ROOM_KEPT ? room - ADDRESS_ROOM_KEPT : 0);
    }
    return most;
}
