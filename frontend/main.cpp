// The tolvane engine: an xboard (protocol 2) console program. Start-up, then the command loop.
#include "board/notation.h"
#include "engine/core.h"
#include "engine/game.h"
#include "engine/gamebook.h"
#include "engine/gamelog.h"
#include "engine/input.h"
#include "engine/output.h"
#include "engine/settings.h"
#include "engine/startup.h"
#include "frontend/xboard.h"

int main(int argc, char** argv)
{
    // The game the program plays, handed to the command loop's session (and through it to the
    // core); it lives until the program ends.
    static Game game;
    LinkSearch();
    xboardSession.game = &game;
    xboardSession.learnFromResults = true;
    InstallSignalHandlers();
    game.SetupStart();
    SelectEnglishLetters();
    const int status = ParseCommandLine(game, argc, argv);
    if (status != STARTUP_CONTINUE) {
        EndTablebases();
        CloseGameLog();
        SendOutput("");
        return status;
    }
    ShowBanner();
    StartTablebases();
    CommandLoop();
    StopSearch();
    EndTablebases();
    CloseGameLog();
    SendOutput("");
    return 0;
}
