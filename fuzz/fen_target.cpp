// Fuzz target: FEN texts set up through SetupFromFen. The input is up to eight texts, one a
// line, set up one after the other on the same game, the second, fourth ... as Chess960 texts
// (castling rights by rook file). After an accepted text the position passes every check of a
// fresh set-up; after a refused one the game is exactly as before.

#include <cstddef>
#include <cstdint>
#include <string>

#include "board/fen.h"
#include "engine/game.h"
#include "engine/gamesetup.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PrepareFuzzProcess();
    StartNewGame();
    const std::string input(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    for (int texts = 0; texts < 8 && start <= input.size(); ++texts) {
        size_t end = input.find('\n', start);
        if (end == std::string::npos)
            end = input.size();
        // The reader gets a terminated text; a NUL inside ends it early, as it would in C.
        const std::string text = input.substr(start, end - start);
        start = end + 1;

        const Fingerprint before = GameFingerprint();
        FuzzGame().chess960 = texts % 2 == 1;
        const int result = SetupFromFen(FuzzGame(), text.c_str());
        FuzzGame().chess960 = false;
        if (result == FEN_REFUSED) {
            if (const std::string changed = FirstDifference(before, GameFingerprint());
                !changed.empty())
                FuzzFail("refused FEN changed the game", changed + ": " + text);
        } else if (result == static_cast<int>(MOVE_ILLEGAL)) {
            if (FuzzGame().gameOver != GAME_ILLEGAL_SETUP)
                FuzzFail("FEN with the side not to move in check is playable", text);
            CheckGame("FEN, side not to move in check");
        } else if (result == 0) {
            CheckSetUpPosition("accepted FEN");
        } else {
            FuzzFail("SetupFromFen result", std::to_string(result));
        }
    }
    return 0;
}
