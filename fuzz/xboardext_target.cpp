// Fuzz target: the command loop in the extended xboard mode (on as with the switch -x), fed a
// whole session of protocol lines in process, as the commands target does without the mode:
// ping, setboard, sd, st, memory, option, analyze with "." and exit among the others. After
// every line the game must be consistent.
//
// The search is a quick stand-in plugged in as the engine core's search: it picks a legal move at
// once, with a score that now and then makes the engine resign, so that a session of many
// moves runs in microseconds. It does not ponder. Analysis uses the same stand-in, which
// returns at once; the analysis then waits for its stop as it would after a long search. File names
// given to POSITION and PARTIE are kept inside the target's own folder, where a few position and
// game files wait.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sched.h>
#include <string>
#include <unistd.h>

#include "engine/core.h"
#include "engine/game.h"
#include "engine/gamelog.h"
#include "engine/input.h"
#include "engine/settings.h"
#include "engine/timecontrol.h"
#include "frontend/xboard.h"
#include "frontend/xboardext.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/session.h"
#include "platform/atomic.h"
#include "platform/ticks.h"

namespace {

// How long a search thread gets to reach the stand-in before it is taken for one that holds.
constexpr auto SETTLE_BOUND = std::chrono::microseconds(300);

std::atomic<uint32_t> asidesBegun { 0 };
std::atomic<uint32_t> asidesEnded { 0 };

// The stand-in, counted so that an analysis can be seen to have passed it.
SearchResult FakeThinkAside(SearchRequest& request)
{
    asidesBegun.fetch_add(1);
    const SearchResult result = FakeThink(request);
    asidesEnded.fetch_add(1);
    return result;
}

// Once per process: the common preparation, the analysis's stand-in and the extended mode.
void PrepareOnce()
{
    PrepareSessionOnce();
    searchBackend = { FakeThinkAside, nullptr };
    extendedMode = 1;
}

// Out of analysis and without depth or time limits, then as a freshly started engine.
void ResetExtendedSession()
{
    if (Analysing(xboardSession.extended) && !HandleCommand("exit"))
        FuzzFail("exit from analysis");
    StopSearch();
    if (!HandleCommand("sd 0") || !HandleCommand("st 0"))
        FuzzFail("search limits");
    ResetSession();
}

// The search thread plays its move at once; wait until it has ended. An analysis never ends
// by itself: once its stand-in has returned (or when none began within a fraction of a millisecond,
// an analysis of an earlier line) it is left waiting for its stop.
void WaitForSearchThread(uint32_t endedBefore)
{
    const auto start = std::chrono::steady_clock::now();
    while (AtomicRead(searchRunning) != 0) {
        if (Analysing(xboardSession.extended)
            && ((asidesEnded.load() != endedBefore && asidesBegun.load() == asidesEnded.load())
                || std::chrono::steady_clock::now() - start > SETTLE_BOUND))
            return;
        sched_yield();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PrepareOnce();
    const InFuzzFolder inFolder;
    FeedSession(data, size);
    ResetExtendedSession();

    std::string line;
    while (ReadInputLine(line, INPUT_LINE_BOUND) == InputResult::Line) {
        KeepFileNamesLocal(line);
        const uint32_t endedBefore = asidesEnded.load();
        const bool goOn = HandleCommand(line);
        WaitForSearchThread(endedBefore);
        CheckGame("after a command line");
        if (!goOn)
            break;
    }
    StopSearch();
    return 0;
}
