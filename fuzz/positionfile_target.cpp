// Fuzz target: position files (POSITION and -p) on any contents. A loaded file leaves a
// position that passes every check of a fresh set-up; a refused one leaves the game as it was.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/game.h"
#include "engine/positionfile.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PrepareFuzzProcess();
    static MemoryFile file;
    file.Fill(data, size);
    StartNewGame();
    const Fingerprint before = GameFingerprint();
    const int result = LoadPositionFile(FuzzGame(), file.Name());
    if (result == 0) {
        CheckSetUpPosition("loaded position file");
    } else if (result == -2) {
        if (const std::string changed = FirstDifference(before, GameFingerprint());
            !changed.empty())
            FuzzFail("refused position file changed the game", changed);
    } else {
        FuzzFail("LoadPositionFile result", std::to_string(result));
    }
    return 0;
}
