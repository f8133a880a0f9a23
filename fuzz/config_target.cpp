// Fuzz target: the configuration file "tolvane.cfg" on any contents. The reader must stay
// inside its buffers; a tablebase path is one piece of a line at most and ends without its
// line end.

#include <cstddef>
#include <cstdint>
#include <string>
#include <unistd.h>

#include "engine/settings.h"
#include "engine/startup.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // "tolvane.cfg" in the target's folder stands for a file in memory.
    static MemoryFile config;
    static const bool linked = [] {
        const std::string link = PrepareFuzzProcess() + "/tolvane.cfg";
        unlink(link.c_str());
        return symlink(config.Name(), link.c_str()) == 0;
    }();
    if (!linked)
        FuzzFail("cannot link tolvane.cfg");
    config.Fill(data, size);
    const InFuzzFolder inFolder;
    hashBits = 0;
    tablebasePath = "unchanged";
    ReadConfig();
    if (tablebasePath.size() > 126)
        FuzzFail("tablebase path longer than a piece", std::to_string(tablebasePath.size()));
    if (!tablebasePath.empty() && tablebasePath.back() == '\n')
        FuzzFail("tablebase path keeps its line end");
    return 0;
}
