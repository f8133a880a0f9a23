// The share of memory one large allocation may take, from the machine's figures, and the
// figures as this machine and an address-space limit give them.

#include "platform/memory.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The 64-bit type matters: 16 * GB is 2 to the power 34 and would not fit in 32 bits.
constexpr uint64_t MB = uint64_t { 1 } << 20;
constexpr uint64_t GB = uint64_t { 1 } << 30;

TEST(Memory, AnAllocationTakesASafeShare)
{
    struct Case {
        const char* name;
        // Given as installed, available, address room and whether an address limit applies. A zero
        // in the first two means unknown and sets no bound, but zero room under a limit means
        // nothing may be allocated.
        MemoryFigures figures;
        // Bytes of the allocation being replaced. They are added to the free memory and to the
        // address room, not to the half of what is installed: 3 GB free and 2 GB held allow 5 GB,
        // still below half of 16.
        uint64_t held;
        uint64_t most;
    };
    const Case cases[] = {
        { "half of what is installed", { 16 * GB, 12 * GB, 0, false }, 0, 8 * GB },
        { "no more than is free", { 16 * GB, 3 * GB, 0, false }, 0, 3 * GB },
        { "what the allocation replaced counts as free", { 16 * GB, 3 * GB, 0, false }, 2 * GB,
            5 * GB },
        { "the address room less a reserve", { 16 * GB, 12 * GB, GB, true }, 0, 768 * MB },
        { "and with the replaced allocation", { 16 * GB, 12 * GB, GB, true }, GB, GB + 768 * MB },
        { "no room beyond the reserve", { 16 * GB, 12 * GB, 100 * MB, true }, 0, 0 },
        { "no room at all", { 16 * GB, 12 * GB, 0, true }, 0, 0 },
        { "figures the system does not give bound nothing", { 0, 0, 0, false }, 0, UINT64_MAX },
        { "free memory alone", { 0, 2 * GB, 0, false }, 0, 2 * GB },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SafeAllocationBytes(c.figures, c.held), c.most);
    }
}

TEST(Memory, FiguresOfThisMachineAndOfAnAddressLimit)
{
    const MemoryFigures figures = ReadMemoryFigures();
    EXPECT_GT(figures.installed, 0u);
    EXPECT_GT(figures.available, 0u);
    EXPECT_LE(figures.available, figures.installed);
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' shadow memory already exceeds any address limit";
#endif
    // In a child under a limit: the room is what is left of it.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit limit { 8 * GB, 8 * GB };
        // The child reports by exit code, 2 for a limit that could not be set and 1 for wrong
        // figures. It uses _exit so that handlers and buffers copied from the parent are not run
        // or flushed twice.
        if (setrlimit(RLIMIT_AS, &limit) != 0)
            _exit(2);
        const MemoryFigures limited = ReadMemoryFigures();
        _exit(limited.addressLimited && limited.addressRoom > 0 && limited.addressRoom < 8 * GB
                ? 0
                : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

} // namespace
