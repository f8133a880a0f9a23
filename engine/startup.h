#pragma once
// The engine's start: the configuration files "tolvane.cfg" (the installed one, then the one
// beside the program, then the current directory's), the command-line switches (-d -h -t -p -f -x
// -s -b -l, values glued to the letter, handled left to right; --help and --version print and
// end), the sizing of the hash tables and the banner. A position or game file on the command line
// puts the engine in batch mode: it thinks once about that position and ends.

#include <cstddef>
#include <string>
#include <vector>

class Game;

constexpr size_t ENGINE_NAME_LENGTH = 12;
// The first ENGINE_NAME_LENGTH characters of the banner, terminated.
extern char engineName[ENGINE_NAME_LENGTH + 1];

// The result of ParseCommandLine when the command loop is to run.
constexpr int STARTUP_CONTINUE = -1;

// Reads the configuration, then the switches of argv[1..argc-1] (a file switch loads into game);
// sizes the hash tables; in batch mode thinks about the loaded position. Returns STARTUP_CONTINUE,
// or the status the process must end with (1 for an unreadable file or no memory for the tables, 0
// after a batch search).
[[nodiscard]] int ParseCommandLine(Game& game, int argc, char** argv);

// Reads "tolvane.cfg" into the settings (engine/settingtable.h reads each line): the installed
// one, then the one beside the program, then the current folder's, a later line overriding the
// same key; a missing file leaves them alone, an unreadable one is reported on standard error.
void ReadConfig();

// A folder the engine's files are looked for in: the current folder (an empty path), the
// program's, or for an installed program a data folder (PREFIX/share/tolvane for
// PREFIX/bin/tolvane, then the one configured at build time).
struct DataFolder {
    std::string path;
    bool installed = false;
    // name in this folder.
    [[nodiscard]] std::string FileName(const std::string& name) const;
};
// The folders, nearest first, each once.
[[nodiscard]] std::vector<DataFolder> DataFolders();
// name in the first of the folders where it is readable; empty when none holds it.
[[nodiscard]] std::string FindDataFile(const std::string& name);

// Opens the game log for the xboard modes (the UCI mode keeps none): the name given by -l or
// LOGFILE=, else the first that can be written of the program's name with ".log", that name in
// the current folder and in the user's state folder; only when none can is it said.
void OpenStartLog();

// Prints the banner and fills engineName.
void ShowBanner();

// The banner's scrambling: each output byte i is ((input i + (output i-2 & 15)) ^
// (output i-1 & 15)) in 8 bits, with the two bytes before the text given by the seeds.
std::string UnscrambleText(const unsigned char* scrambled);
// The inverse, for storing a new banner; empty when some byte would scramble to 0.
std::string ScrambleText(const std::string& text);
// The stored banner, scrambled and zero-terminated.
extern const unsigned char scrambledBanner[];

// Starts the tablebase kit on the tablebase folders (tablebasePath), and shuts a started one
// down before the process ends.
void StartTablebases();
void EndTablebases();
