// The tolvane engine: an xboard (protocol 2) console program. Start-up, then the command loop.
#include "board/notation.h"
#include "egtb/tablebase.h"
#include "engine/core.h"
#include "engine/game.h"
#include "engine/gamebook.h"
#include "engine/gamelog.h"
#include "engine/input.h"
#include "engine/output.h"
#include "engine/settings.h"
#include "engine/startup.h"
#include "frontend/xboard.h"

namespace {

// The tablebase kit, once started, is shut down before the process ends.
void EndTablebases()
{
    if (tablebasesReady == 1) {
        TablebaseShutdown();
        tablebasesReady = 0;
    }
}

} // namespace

int main(int argc, char** argv)
{
    LinkSearch();
    xboardSession.learnFromResults = true;
    InstallSignalHandlers();
    engine.SetupStart();
    SelectEnglishLetters();
    const int status = ParseCommandLine(argc, argv);
    if (status != STARTUP_CONTINUE) {
        EndTablebases();
        CloseGameLog();
        SendOutput("");
        return status;
    }
    ShowBanner();
    TablebaseStartup(tablebasePath.c_str());
    tablebasesReady = 1;
    CommandLoop();
    StopSearch();
    EndTablebases();
    CloseGameLog();
    SendOutput("");
    return 0;
}
