// Fuzz target: a whole UCI session in process. The first line is "uci", the rest comes from
// the input; every line goes to the UCI command handler and after each one the game must be
// consistent. The search is a quick stand-in that answers at once with a legal move of the
// position it is asked about (checked as it answers), so "go" lines of any kind cost
// microseconds; "go infinite" and "go ponder" still hold their answer until "stop". Every
// "bestmove" printed must be 0000 or a legal move of a position the stand-in was asked about
// since the answers checked last (a held answer leaves on a later line, so the position of
// the answer is not always the game's by then).

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <sched.h>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "board/types.h"
#include "engine/core.h"
#include "engine/game.h"
#include "engine/input.h"
#include "frontend/uci.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/session.h"
#include "platform/atomic.h"

namespace {

// How long a search thread gets to reach the stand-in before it is taken for one that holds.
constexpr auto SETTLE_BOUND = std::chrono::microseconds(300);

std::atomic<uint32_t> thinksBegun { 0 };
std::atomic<uint32_t> thinksEnded { 0 };

// Scores in turn: ordinary, mate-like and the marker of a search without a finished iteration.
constexpr int16_t FAKE_SCORES[] = { 12, -5000, 1, -200, 32761, -4001, 400, 0 };

using MoveTexts = std::set<std::string>;
std::mutex askedLock;
std::vector<MoveTexts> asked; // the legal moves of each position asked about, in turn

// A move's from- and to-square as UCI writes them (castling as the king's move).
std::string TextOf(Move move)
{
    std::string text;
    for (const int square : { MoveFrom(move), MoveTo(move) }) {
        text += static_cast<char>('a' + square % 8);
        text += static_cast<char>('1' + square / 8);
    }
    return text;
}

SearchResult FakeThinkAside(SearchRequest&)
{
    thinksBegun.fetch_add(1);
    MoveTexts legalTexts;
    for (int i = 0; FuzzGame().moveList[i] != 0; ++i)
        if ((FuzzGame().moveList[i] & MOVE_ILLEGAL) == 0)
            legalTexts.insert(TextOf(FuzzGame().moveList[i] & MOVE_LOW_MASK));
    {
        const std::lock_guard<std::mutex> guard(askedLock);
        asked.push_back(legalTexts);
    }
    SearchResult answer;
    int legal = 0;
    for (int i = 0; FuzzGame().moveList[i] != 0; ++i)
        legal += (FuzzGame().moveList[i] & MOVE_ILLEGAL) == 0;
    if (legal > 0) {
        int pick
            = static_cast<int>((sessionSeed + 7u * static_cast<uint32_t>(FuzzGame().gamePly + 1))
                % static_cast<uint32_t>(legal));
        Move chosen = 0;
        for (int i = 0; FuzzGame().moveList[i] != 0; ++i)
            if ((FuzzGame().moveList[i] & MOVE_ILLEGAL) == 0 && pick-- == 0)
                chosen = FuzzGame().moveList[i] & MOVE_LOW_MASK;
        if (chosen == 0)
            FuzzFail("the stand-in found no legal move to answer with");
        const int16_t score
            = FAKE_SCORES[sessionSeed % (sizeof FAKE_SCORES / sizeof FAKE_SCORES[0])];
        answer.move = chosen;
        answer.score = score;
    }
    thinksEnded.fetch_add(1);
    return answer;
}

void PrepareOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    PrepareFuzzProcess();
    searchBackend = { FakeThinkAside, nullptr };
}

// After a line: a search it started has passed the stand-in, or has ended. A search that holds
// its answer (go infinite, go ponder) stays; a thread that has not reached the stand-in within
// a fraction of a millisecond is taken for such a search of an earlier line.
void SettleSearch(uint32_t endedBefore)
{
    const auto start = std::chrono::steady_clock::now();
    while (AtomicRead(searchRunning) != 0) {
        if (thinksEnded.load() != endedBefore && thinksBegun.load() == thinksEnded.load())
            return;
        if (std::chrono::steady_clock::now() - start > SETTLE_BOUND)
            return;
        sched_yield();
    }
}

// The engine's output of the session goes to a file in memory, read as it grows.
int outputFd = -1;
off_t outputRead = 0;
std::string pendingOutput;

// Checks the "bestmove" lines printed since the last call; the positions asked about before
// them are forgotten except the last one.
void CheckAnswers()
{
    char buffer[4096];
    for (;;) {
        const ssize_t got = pread(outputFd, buffer, sizeof buffer, outputRead);
        if (got <= 0)
            break;
        outputRead += got;
        pendingOutput.append(buffer, static_cast<size_t>(got));
    }
    const std::lock_guard<std::mutex> guard(askedLock);
    size_t end;
    while ((end = pendingOutput.find('\n')) != std::string::npos) {
        const std::string line = pendingOutput.substr(0, end);
        pendingOutput.erase(0, end + 1);
        if (line.compare(0, 9, "bestmove ") != 0)
            continue;
        const std::string move = line.substr(9, line.find(' ', 9) - 9);
        if (move == "0000")
            continue;
        bool legal = move.size() == 4
            || (move.size() == 5 && std::string("qrbn").find(move[4]) != std::string::npos);
        bool listed = false;
        for (const MoveTexts& texts : asked)
            listed = listed || texts.count(move.substr(0, 4)) != 0;
        legal = legal && listed;
        if (!legal)
            FuzzFail("a bestmove that is no legal move of a position asked about", line);
    }
    if (asked.size() > 1)
        asked.erase(asked.begin(), asked.end() - 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PrepareOnce();
    const InFuzzFolder inFolder;
    FeedSession(data, size);
    // Each session starts as the engine does: a new game, then "uci".
    StopSearch();
    if (outputFd < 0) {
        static MemoryFile output;
        outputFd = output.Descriptor();
    }
    if (ftruncate(outputFd, 0) != 0 || lseek(outputFd, 0, SEEK_SET) != 0
        || dup2(outputFd, STDOUT_FILENO) < 0)
        FuzzFail("standard output to memory");
    outputRead = 0;
    pendingOutput.clear();
    {
        const std::lock_guard<std::mutex> guard(askedLock);
        asked.clear();
    }
    StartNewGame();
    UciSession session; // fresh for every session; no search outlives it
    session.game = &FuzzGame();
    if (!HandleUciCommand(session, "ucinewgame") || !HandleUciCommand(session, "position startpos")
        || !HandleUciCommand(session, "uci"))
        FuzzFail("session start");
    CheckGame("after uci");

    std::string line;
    while (ReadInputLine(line, UCI_LINE_BOUND) == InputResult::Line) {
        const uint32_t endedBefore = thinksEnded.load();
        const bool goOn = HandleUciCommand(session, line);
        SettleSearch(endedBefore);
        // A search still running only holds its answer; it reads the game and changes nothing.
        CheckGame("after a UCI line");
        CheckAnswers();
        if (!goOn)
            break;
    }
    StopSearch();
    CheckGame("after the session");
    CheckAnswers();
    return 0;
}
