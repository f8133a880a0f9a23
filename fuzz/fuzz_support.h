#pragma once
// What the fuzz targets share: a quiet, small engine to drive in process, files made from
// fuzz input, a fingerprint of the whole game to prove that a refused input changed nothing,
// and the checks every accepted position must pass. A failed check prints what is wrong and
// aborts, which libFuzzer reports as a crash with the input that caused it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Game;

// The game the targets play: one for the process, made at first use and kept to its end.
Game& FuzzGame();

// Once per process: standard output to /dev/null, small hash tables, English move letters,
// and a fresh temporary folder, whose path is returned (removed at exit).
const std::string& PrepareFuzzProcess();

// The temporary folder is the current directory while one of these lives (libFuzzer reads
// its corpus by paths relative to the directory it was started in).
class InFuzzFolder {
public:
    InFuzzFolder();
    ~InFuzzFolder();
    InFuzzFolder(const InFuzzFolder&) = delete;
    InFuzzFolder& operator=(const InFuzzFolder&) = delete;

private:
    std::string before;
};

// Prints "fuzz check failed: what (detail)" on standard error and aborts.
[[noreturn]] void FuzzFail(const char* what, const std::string& detail = "");

// A file in memory with the given contents; Name() opens it from its start.
class MemoryFile {
public:
    MemoryFile();
    ~MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    void Fill(const uint8_t* data, size_t size);
    int Descriptor() const { return fd; }
    const char* Name() const { return name.c_str(); }

private:
    int fd = -1;
    std::string name;
};

// Named fields of the game, as bytes.
using Fingerprint = std::vector<std::pair<const char*, std::string>>;

// Every game field the engine keeps (placement, side, castling, list, working position,
// record, state words) and the game's repetition table.
Fingerprint GameFingerprint();

// Only what a take-back must restore: placement, side, castling and the move list.
Fingerprint PlacementFingerprint();

// The name of the first field that differs; empty when none does.
std::string FirstDifference(const Fingerprint& before, const Fingerprint& after);

// The game as the engine keeps it is consistent: FirstGameFault finds nothing, the moves of
// moveList are the legal moves the search's generator finds (en passant aside, which the
// search derives from a move it plays), and a game that is not running lists no move.
void CheckGame(const char* where);

// A position just set up: CheckGame, then perfts of depth 1 (every record checked) and 2
// through the game's generator equal to the search's walk, and each legal move played and
// taken back.
void CheckSetUpPosition(const char* where);

// A new game from the start position.
void StartNewGame();
