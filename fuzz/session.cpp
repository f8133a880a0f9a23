/*
 * Gives the command-loop targets a repeatable engine session. PrepareSessionOnce must run first:
 * it writes the fixture files, installs FakeThink as the search and saves the clock settings that
 * ResetSession later puts back. FeedSession makes the fuzz input standard input and hashes it into
 * sessionSeed, from which FakeThink derives its move and score, so equal input gives equal play.
 */
#include "fuzz/session.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "engine/core.h"
#include "engine/game.h"
#include "engine/gamelog.h"
#include "engine/input.h"
#include "engine/timecontrol.h"
#include "frontend/xboard.h"
#include "fuzz/fuzz_support.h"
#include "platform/atomic.h"
#include "platform/ticks.h"

uint32_t sessionSeed = 0;

namespace {

// Scores the stand-in reports in turn: ordinary ones, hopeless ones (three in a row resign)
// and the markers of a book move and of a search without a finished iteration.
constexpr int16_t FAKE_SCORES[] = { 12, -5000, -5000, -5000, 1, -200, 32761, -4001, 400, 0 };

} // namespace

SearchResult FakeThink(SearchRequest&)
{
    // Without a legal move the modulo by the count below would divide by zero, so such a position
    // leaves here with an empty result.
    if (FuzzGame().gameOver != GAME_RUNNING || !HasLegalMove(FuzzGame().moveList))
        return {};
    int legal = 0;
    for (int i = 0; FuzzGame().moveList[i] != 0; ++i)
        legal += (FuzzGame().moveList[i] & MOVE_ILLEGAL) == 0;
    // An index among the legal entries only: seed 10, gamePly 4 and 20 legal moves give (10 + 35)
    // % 20 = 5, the sixth legal one.
    int pick = static_cast<int>((sessionSeed + 7u * static_cast<uint32_t>(FuzzGame().gamePly + 1))
        % static_cast<uint32_t>(legal));
    Move chosen = 0;
    for (int i = 0; FuzzGame().moveList[i] != 0; ++i) {
        // The short circuit lowers pick at legal entries alone, so illegal ones are passed over
        // uncounted.
        if ((FuzzGame().moveList[i] & MOVE_ILLEGAL) == 0 && pick-- == 0) {
            chosen = FuzzGame().moveList[i] & MOVE_LOW_MASK;
            break;
        }
    }
    // The index advances one entry a ply and wraps at ten: seed 8 at gamePly 4 gives 13 % 10 = 3,
    // a score of -5000.
    const int16_t score = FAKE_SCORES[(sessionSeed + static_cast<uint32_t>(FuzzGame().gamePly + 1))
        % (sizeof FAKE_SCORES / sizeof FAKE_SCORES[0])];
    SearchResult result;
    result.move = chosen;
    result.score = score;
    result.lastScore = score;
    return result;
}

namespace {

struct Settings {
    int movesPerControl;
    int baseSeconds;
    int incrementSeconds;
    int ownClock;
};
Settings startSettings;

void WriteFile(const char* name, const char* text)
{
    std::FILE* file = std::fopen(name, "w");
    if (file == nullptr)
        FuzzFail("cannot write a fixture", name);
    std::fputs(text, file);
    std::fclose(file);
}

} // namespace

void PrepareSessionOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const std::string& folder = PrepareFuzzProcess();
    // WriteFile is given relative names, so the folder must be current before the first fixture.
    const InFuzzFolder inFolder;
    WriteFile("a.pos", "b\nre1\npe2\nta1\nn\nre8\npd4\n");
    WriteFile("bad.pos", "b\nre1\nre2\n");
    WriteFile("g.txt", "1. e2e4 e7e5 2. g1f3 b8c6 3. f1b5\n");
    WriteFile("fen.txt", "[FEN r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq -\ne1g1 e8c8\n");
    WriteFile("ep.txt", "[FEN: 4k3/8/8/8/1p6/8/P7/4K3 w - -\na2a4\n");
    WriteFile("badfen.txt", "[FEN 8/8/8 w\n");
    WriteFile("mate.txt", "f2f3 e7e5 g2g4 d8h4\n");
    // The log goes nowhere: each session would otherwise make it grow.
    const std::string log = folder + "/fuzz.log";
    // symlink fails on a name that exists, so an earlier link goes first.
    unlink(log.c_str());
    if (symlink("/dev/null", log.c_str()) != 0 || !OpenGameLog((folder + "/fuzz").c_str()))
        FuzzFail("game log");
    searchBackend = { FakeThink, nullptr };
    startSettings = { movesPerControl, baseSeconds, incrementSeconds, ownClock };
    // The session plays on the target's game from the first line on, before its first reset.
    xboardSession.game = &FuzzGame();
}

void ResetSession()
{
    // This clears the game pointer too, hence the next line.
    xboardSession = {};
    xboardSession.game = &FuzzGame();
    AtomicExchange(postEnabled, 0);
    AtomicExchange(ponderEnabled, 0);
    AtomicExchange(FuzzGame().drawScore, 0);
    FuzzGame().resetClearsHash = 0;
    movesPerControl = startSettings.movesPerControl;
    baseSeconds = startSettings.baseSeconds;
    incrementSeconds = startSettings.incrementSeconds;
    ownClock = startSettings.ownClock;
    ForgetClock();
    std::memset(loggedPv, 0, sizeof loggedPv);
    StartNewGame();
}

void FeedSession(const uint8_t* data, size_t size)
{
    static MemoryFile input;
    input.Fill(data, size);
    if (dup2(input.Descriptor(), STDIN_FILENO) < 0)
        FuzzFail("standard input");
    RestartInput();
    // Xor before the wrapping multiplication makes byte order count; empty input leaves the start
    // value.
    sessionSeed = 2166136261u;
    for (size_t i = 0; i < size; ++i)
        sessionSeed = (sessionSeed ^ data[i]) * 16777619u;
}

void KeepFileNamesLocal(std::string& line)
{
    // The copy serves matching alone, so lower-case commands are caught while the line keeps its
    // case: "partie ../g.txt" becomes "partie .._g.txt".
    std::string upper = line;
    for (char& c : upper)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    size_t nameAt = 0;
    if (upper.compare(0, 9, "POSITION ") == 0)
        nameAt = 9;
    else if (upper.compare(0, 7, "PARTIE ") == 0)
        nameAt = 7;
    else
        return;
    for (size_t i = nameAt; i < line.size(); ++i)
        if (line[i] == '/')
            line[i] = '_';
}
