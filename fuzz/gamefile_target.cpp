// Fuzz target: game files (PARTIE and -f) on any contents, loaded over a game in progress. A
// refused file (an unreadable FEN tag) leaves that game exactly as it was, record and
// repetitions included; any other file leaves a consistent game.

#include <cstddef>
#include <cstdint>
#include <string>

#include "board/notation.h"
#include "engine/game.h"
#include "engine/positionfile.h"
#include "eval/prepare.h"
#include "fuzz/fuzz_support.h"

namespace {

// The game the file replaces: castling, a capture and a double step beside an enemy pawn, so
// that an en-passant capture is available when the file is loaded.
void PlayOpening()
{
    StartNewGame();
    for (const char* text :
        { "e2e4", "g8f6", "e4e5", "b8c6", "g1f3", "b7b6", "f1e2", "c8b7", "e1g1", "d7d5" }) {
        char word[8];
        std::snprintf(word, sizeof word, "%s", text);
        if (FuzzGame().PlayMove(ParseMove(word, FuzzGame().sideToMove)) != PLAY_OK)
            FuzzFail("opening move refused", text);
    }
    FuzzGame().position.phase = PHASE_MIDDLEGAME; // as a search leaves a game past its opening
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PrepareFuzzProcess();
    static MemoryFile file;
    file.Fill(data, size);
    PlayOpening();
    const Fingerprint before = GameFingerprint();
    const int result = LoadGameFile(FuzzGame(), file.Name());
    if (result == -10) {
        if (const std::string changed = FirstDifference(before, GameFingerprint());
            !changed.empty())
            FuzzFail("refused game file changed the game", changed);
        return 0;
    }
    if (result < -3 || result > PLAY_INSUFFICIENT)
        FuzzFail("LoadGameFile result", std::to_string(result));
    CheckGame("loaded game file");
    return 0;
}
