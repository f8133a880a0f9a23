/*
 * Turns the configuration file and the command line into a ready engine, and either hands over to
 * the command loop or thinks once and ends. ParseCommandLine drives it: configuration first, then
 * the log and book, then the remaining switches, then the hash tables and the search. Later steps
 * overwrite what earlier ones set, so the order decides which source wins. The results are left in
 * shared globals such as hashBits, logPath and bookPath. The banner code stands apart: a
 * scrambler, its inverse and the routine that prints the stored text.
 */
#include "engine/startup.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <unistd.h>

#include "book/book.h"
#include "egtb/tablebase.h"
#include "engine/core.h"
#include "engine/game.h"
#include "engine/gamelog.h"
#include "engine/hashsize.h"
#include "engine/output.h"
#include "engine/positionfile.h"
#include "engine/settings.h"
#include "engine/settingtable.h"
#include "platform/atomic.h"
#include "platform/file.h"
#include "platform/text.h"
#include "search/tt.h"

char engineName[ENGINE_NAME_LENGTH + 1] = "";

// "Tolvane 0.01 - a chess engine speaking the xboard protocol\n", scrambled.
const unsigned char scrambledBanner[] = { 0x4D, 0x68, 0x5F, 0x6B, 0x5B, 0x69, 0x6A, 0x17, 0x2B,
    0x2E, 0x3E, 0x23, 0x21, 0x2C, 0x2D, 0x54, 0x21, 0x62, 0x6B, 0x6A, 0x6E, 0x6B, 0x20, 0x62, 0x6B,
    0x64, 0x60, 0x60, 0x62, 0x17, 0x6E, 0x73, 0x62, 0x64, 0x65, 0x61, 0x5C, 0x60, 0x19, 0x6D, 0x6C,
    0x69, 0x1D, 0x73, 0x6A, 0x65, 0x6C, 0x64, 0x65, 0x22, 0x6C, 0x72, 0x6D, 0x79, 0x5C, 0x68, 0x5D,
    0x60, 0xF7, 0x00 };

namespace {

constexpr const char* VERSION_TEXT = "Tolvane 0.01\n";

// What --help prints.
constexpr const char* USAGE_TEXT
    = "usage: tolvane [-hN] [-tN] [-dPATH] [-x|-x0] [-sNAME] [-cN] [-bFILE] [-lFILE]\n"
      "               [-pFILE | -fFILE]\n"
      "       tolvane --help | --version\n"
      "A chess engine for a front end or a console: it reads commands on standard input and\n"
      "answers on standard output, in the xboard protocol (version 2), in its extended xboard\n"
      "mode, or in UCI when the first line it reads is \"uci\".\n"
      "Switches (the value glued to the letter, read from left to right):\n"
      "  -hN     transposition table of 2^N entries, N from 19 to 23 (default 20)\n"
      "  -tN     N seconds per move in batch mode (-p, -f)\n"
      "  -dPATH  tablebase folders, separated by ',' or ';'\n"
      "  -x, -x0 the extended xboard mode on, or off\n"
      "  -sNAME  the search: CLASSIC (the default) or MODERN\n"
      "  -cN     the modern search thinks on N threads, 1 (the default) to 64\n"
      "  -bFILE  the opening book (default Tolvane.bo2)\n"
      "  -lFILE  the game log (default: the program's name with .log)\n"
      "  -pFILE  think once about the position file FILE and end\n"
      "  -fFILE  think once about the game file FILE and end\n"
      "Files: tolvane.cfg (HASHTABLE=, TABLEBASE=, EXTENDED=, SEARCH=, THREADS=, BOOKFILE=,\n"
      "LOGFILE= lines) and "
      "the book are read from the current folder, else from the program's folder, else "
      "from\n" TOLVANE_DATA_DIR "; the log is written in the current folder.\n";
// Configuration lines are read in pieces of at most this many characters.
constexpr int CONFIG_PIECE = 126;

// The two bytes taken to stand before the banner text when it is unscrambled.
constexpr unsigned BANNER_SEED_2 = 0x5A; // output byte -2
// Only the low four bits of the seeds count, 10 and 3 here; changing them makes every stored
// banner unreadable until it is scrambled again.
constexpr unsigned BANNER_SEED_1 = 0xC3; // output byte -1

// Opens the game log and finds the book: the switches -b and -l override the configuration,
// which overrides the defaults (the log named after the program, the book found in the current
// folder or the folders of the engine's data).
void StartFiles(int argc, char** argv)
{
    // This pass must come before the defaults below, which fill in only paths that are still
    // empty.
    for (int i = 1; i < argc; ++i)
        ReadSettingSwitch(argv[i], true);
    if (logPath.empty())
        logPath = std::string(argc > 0 && argv[0] != nullptr ? argv[0] : "tolvane") + ".log";
    // A log that cannot be opened costs a warning, not the start.
    if (!OpenGameLogFile(logPath))
        Warn("cannot write the log " + logPath + ": " + std::strerror(errno)
            + "; going on without one");
    // With no book named, a failed lookup is silent and the bare default name is kept; only a book
    // that was asked for by name earns a warning.
    if (bookPath.empty()) {
        bookPath = FindDataFile(BOOK_FILE_NAME);
        if (bookPath.empty())
            bookPath = BOOK_FILE_NAME;
    } else if (!IsReadable(bookPath)) {
        Warn("cannot read the book " + bookPath + ": " + std::strerror(errno)
            + "; playing without a book");
    }
    bookFileName = bookPath.c_str();
}

// Runs the search once for the loaded position with thinking output on.
void RunBatch()
{
    TablebaseStartup(tablebasePath.c_str());
    tablebasesReady = 1;
    AtomicExchange(postEnabled, 1);
    // With no search function set there is nothing to run, and the batch still ends normally.
    if (searchBackend.think != nullptr) {
        [[maybe_unused]] const uint32_t result = ThinkOnGame();
    }
    SendOutput("");
}

} // namespace

// Each output byte feeds the decoding of the next two, so one changed input byte also disturbs
// what follows it. The input must end with a zero byte, the only thing that stops the loop.
std::string UnscrambleText(const unsigned char* scrambled)
{
    std::string text;
    unsigned before2 = BANNER_SEED_2;
    unsigned before1 = BANNER_SEED_1;
    for (const unsigned char* p = scrambled; *p != 0; ++p) {
        // The addition may pass 255, and the mask wraps it back to a byte. As a first byte, 0x38
        // gives 0x38 + 10 = 0x42, then 0x42 ^ 3 = 0x41, the letter A.
        const unsigned out = ((*p + (before2 & 15)) ^ (before1 & 15)) & 0xFF;
        text += static_cast<char>(out);
        before2 = before1;
        before1 = out;
    }
    return text;
}

// Undoes the two steps in reverse order, the exclusive-or first and then the subtraction. The
// history is kept from the plain text, because that is what UnscrambleText has at hand when it
// decodes.
std::string ScrambleText(const std::string& text)
{
    std::string scrambled;
    unsigned before2 = BANNER_SEED_2;
    unsigned before1 = BANNER_SEED_1;
    for (const char c : text) {
        const unsigned out = static_cast<unsigned char>(c);
        const unsigned in = ((out ^ (before1 & 15)) - (before2 & 15)) & 0xFF;
        // A zero byte would end the stored text early, so the whole text is refused. A leading tab
        // does this: 9 ^ 3 = 10, and 10 - 10 = 0.
        if (in == 0)
            return "";
        scrambled += static_cast<char>(in);
        before2 = before1;
        before1 = out;
    }
    return scrambled;
}

std::string FindDataFile(const std::string& name)
{
    if (IsReadable(name))
        return name;
    const std::string programFolder = ExecutableFolder();
    // The data folder belongs to the installed program only, not to a build of the sources.
    const std::string dataFolder = programFolder == TOLVANE_BIN_DIR ? TOLVANE_DATA_DIR : "";
    for (const std::string& folder : { programFolder, dataFolder }) {
        // An empty folder would otherwise turn the name into a path at the root of the file
        // system.
        if (folder.empty())
            continue;
        const std::string there = folder + "/" + name;
        if (IsReadable(there))
            return there;
    }
    return "";
}

void ReadConfig()
{
    const std::string name = FindDataFile(CONFIG_FILE);
    if (name.empty()) {
        // A file that is there but cannot be read is worth a word; one that is not there is not.
        if (access(CONFIG_FILE, F_OK) == 0 && access(CONFIG_FILE, R_OK) != 0)
            Warn(std::string("cannot read ") + CONFIG_FILE + ": " + std::strerror(errno)
                + "; going on without it");
        return;
    }
    std::FILE* file = OpenRegularFileForReading(name.c_str());
    if (file == nullptr) {
        Warn("cannot read " + name + " (not a regular file); going on without it");
        return;
    }
    char piece[CONFIG_PIECE + 2];
    // fgets stops at a newline or after 126 characters, so a longer line arrives as several
    // pieces, each read as if it were a line of its own. After "LOGFILE=" that leaves 118
    // characters for the value.
    while (std::fgets(piece, CONFIG_PIECE + 1, file) != nullptr)
        ReadConfigPiece(piece);
    std::fclose(file);
}

// Switches act in the order they stand, and the first file or table failure ends the start with
// status 1.
int ParseCommandLine(int argc, char** argv)
{
    // Must stay ahead of ReadConfig and the switches, or it would wipe the size they give.
    hashBits = 0;
    bool batch = false;
    bool allocated = false;
    // Looked for across the whole line before anything else, so asking for help or the version
    // neither reads the configuration nor opens a log.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            SendOutput(USAGE_TEXT);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            SendOutput(VERSION_TEXT);
            return 0;
        }
    }
    // Read before any switch so that a switch can override it.
    ReadConfig();
    StartFiles(argc, argv);
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        if (word[0] != '-' || word[1] == '\0')
            continue;
        // For a switch with nothing glued to it this is an empty string, not null.
        const char* value = word + 2;
        switch (word[1]) {
        case 'p':
            if (LoadPositionFile(value) < 0) {
                SendOutput("fichier??\n");
                return 1;
            }
            batch = true;
            break;
        case 'f':
            // Playing the file's moves records them in the game repetition table.
            allocated = true;
            // The size is fixed with the switches read so far, so -h has to stand to the left of
            // -f to count.
            if (SizeHashTables(hashBits) < 0)
                return 1;
            if (LoadGameFile(value) < 0) {
                SendOutput("fichier??\n");
                return 1;
            }
            batch = true;
            break;
        default:
            ReadSettingSwitch(word, false);
            break;
        }
    }
    // Skipped after -f, since sizing again here would come after the game's moves were recorded in
    // the tables.
    if (!allocated && SizeHashTables(hashBits) < 0)
        return 1;
    NoteThreadsWithoutEffect();
    PrepareSearch();
    if (!batch)
        return STARTUP_CONTINUE;
    RunBatch();
    return 0;
}

void ShowBanner()
{
    const std::string text = UnscrambleText(scrambledBanner);
    SendOutput(text);
    // Cut to 12 characters, which leaves the last of the 13 bytes for the terminator; a shorter
    // banner is copied whole.
    const size_t length = text.size() < ENGINE_NAME_LENGTH ? text.size() : ENGINE_NAME_LENGTH;
    std::memcpy(engineName, text.data(), length);
    engineName[length] = '\0';
}
