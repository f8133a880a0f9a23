// Fuzz target: the command loop, fed a whole session of protocol lines in process. The input
// is put on standard input and read line by line as the engine reads it (so EDIT takes its own
// lines from the same stream); after every line the game must be consistent.
//
// The search is a quick stand-in plugged in as the engine core's search: it picks a legal move at
// once, with a score that now and then makes the engine resign, so that a session of many
// moves runs in microseconds. It does not ponder. File names given to POSITION and PARTIE are
// kept inside the target's own folder, where a few position and game files wait.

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
#include "engine/timecontrol.h"
#include "frontend/xboard.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/session.h"
#include "platform/atomic.h"
#include "platform/ticks.h"

namespace {

// The search thread plays its move at once; wait until it has ended.
void WaitForSearchThread()
{
    while (AtomicRead(searchRunning) != 0)
        sched_yield();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PrepareSessionOnce();
    const InFuzzFolder inFolder;
    FeedSession(data, size);
    ResetSession();

    std::string line;
    while (ReadInputLine(line, INPUT_LINE_BOUND) == InputResult::Line) {
        KeepFileNamesLocal(line);
        const bool goOn = HandleCommand(line);
        WaitForSearchThread();
        CheckGame("after a command line");
        if (!goOn)
            break;
    }
    StopSearch();
    return 0;
}
