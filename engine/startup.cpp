#include "engine/startup.h"

#include <algorithm>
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
#include "engine/timecontrol.h"
#include "platform/atomic.h"
#include "platform/file.h"
#include "platform/text.h"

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
    = "usage: tolvane [-hN] [-tN] [-dPATH] [-x|-x0] [-sNAME] [-cN] [-eN] [-wNAME] [-nFILE]\n"
      "               [-bFILE] [-lFILE] [-pFILE | -fFILE]\n"
      "       tolvane --help | --version\n"
      "A chess engine for a front end or a console: it reads commands on standard input and\n"
      "answers on standard output, in the xboard protocol (version 2), in its extended xboard\n"
      "mode, or in UCI when the first line it reads is \"uci\".\n"
      "Switches (the value glued to the letter, read from left to right):\n"
      "  -hN     transposition table of 2^N entries, N from 19 to 23 (default 20)\n"
      "  -tN     N seconds per move in batch mode (-p, -f)\n"
      "  -dPATH  tablebase folders, separated by ',' or ';'\n"
      "  -x, -x0 the extended xboard mode on, or off\n"
      "  -sNAME  the search: MODERN, the stronger, or CLASSIC (see below)\n"
      "  -cN     the modern search thinks on N threads, 1 (the default) to 64\n"
      "  -eN     the modern search plays at Elo N, 1350 to 2500; 0 for full strength (the\n"
      "          default)\n"
      "  -wNAME  the modern search's evaluation: NNUE (the network, the default) or HCE\n"
      "  -nFILE  the network file for NNUE (default: the built-in network)\n"
      "  -bFILE  the opening book (default Tolvane.bo2)\n"
      "  -lFILE  the game log (default: the program's name with .log)\n"
      "  -pFILE  think once about the position file FILE and end\n"
      "  -fFILE  think once about the game file FILE and end\n"
      "Searches: MODERN is far the stronger: in matches at 40 moves a minute it scored 94.5 %\n"
      "against GNU Chess (200 games) and 93 % against Phalanx (214), where CLASSIC, the engine's\n"
      "first search, scored 1 of 40 against each. The UCI mode thinks with MODERN, the xboard\n"
      "modes with CLASSIC, unless SEARCH= in tolvane.cfg or -s names one; the installed\n"
      "tolvane.cfg and the one scripts/run.sh writes say SEARCH=MODERN.\n"
      "Files: tolvane.cfg (HASHTABLE=, TABLEBASE=, EXTENDED=, SEARCH=, THREADS=, ELO=, EVAL=,\n"
      "EVALFILE=, BOOKFILE=, LOGFILE= lines) is read from the data folder (PREFIX/share/tolvane\n"
      "for PREFIX/bin/tolvane, else " TOLVANE_DATA_DIR "), then beside the program, then in the\n"
      "current folder, each line overriding the same key before it. The book is the first "
      "Tolvane.bo2\n"
      "of the current folder, the program's and the data folder. The log is the program's name\n"
      "with .log, else tolvane.log in the current folder, else in $XDG_STATE_HOME/tolvane\n"
      "(~/.local/state/tolvane); the UCI mode writes none.\n";
// Configuration lines are read in pieces of at most this many characters.
constexpr int CONFIG_PIECE = 126;

// The two bytes taken to stand before the banner text when it is unscrambled.
constexpr unsigned BANNER_SEED_2 = 0x5A; // output byte -2
// Only the low four bits of the seeds count, 10 and 3 here; changing them makes every stored
// banner unreadable until it is scrambled again.
constexpr unsigned BANNER_SEED_1 = 0xC3; // output byte -1

// The names the log may take, tried in turn when the command loop opens it: the one named by -l
// or LOGFILE= alone; else the program's name as invoked with ".log" (beside the program when it
// is started by its path), that name in the current folder, and in the user's state folder.
std::vector<std::string> logChoices;
bool logNamed = false;

std::string BaseName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// $XDG_STATE_HOME/tolvane, else ~/.local/state/tolvane; empty when neither can be told.
std::string StateFolder()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/')
        return std::string(state) + "/tolvane";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return std::string(home) + "/.local/state/tolvane";
    return "";
}

void ChooseLogNames(const char* program)
{
    logChoices.clear();
    logNamed = !logPath.empty();
    if (logNamed) {
        logChoices.push_back(logPath);
        return;
    }
    const std::string invoked = std::string(program != nullptr ? program : "tolvane") + ".log";
    const std::string name = BaseName(invoked);
    logChoices.push_back(invoked);
    if (name != invoked)
        logChoices.push_back(name);
    if (!StateFolder().empty())
        logChoices.push_back(StateFolder() + "/" + name);
    logPath = invoked;
}

// A book found in a folder of the engine's files: the first file of the name there that is a
// book; each one found that is not is said, with the one taken instead.
void FindBook()
{
    std::vector<std::string> faulty;
    bookPath.clear();
    for (const DataFolder& folder : DataFolders()) {
        const std::string there = folder.FileName(BOOK_FILE_NAME);
        if (access(there.c_str(), F_OK) != 0)
            continue;
        const std::string fault = BookFault(there);
        if (fault.empty()) {
            bookPath = there;
            break;
        }
        faulty.push_back(there + " is no book (" + fault + ")");
    }
    const std::string instead = bookPath.empty() ? "playing without a book" : "using " + bookPath;
    for (const std::string& fault : faulty)
        Warn(fault + "; " + instead);
    if (bookPath.empty())
        bookPath = BOOK_FILE_NAME;
}

// Finds the book and chooses the log's names: the switches -b and -l override the
// configuration, which overrides the defaults.
void StartFiles(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        [[maybe_unused]] const bool known = ReadSettingSwitch(argv[i], true);
    ChooseLogNames(argc > 0 ? argv[0] : nullptr);
    if (bookPath.empty()) {
        FindBook();
    } else if (!IsReadable(bookPath)) {
        Warn("cannot read the book " + bookPath + ": " + std::strerror(errno)
            + "; playing without a book");
    } else if (const std::string fault = BookFault(bookPath); !fault.empty()) {
        Warn(bookPath + " is no book (" + fault + "); no book move will be found in it");
    }
    bookFileName = bookPath.c_str();
}

// A word of the command line that begins with "-" and is no switch: said, with the nearest
// switch for a word longer than a letter.
void WarnUnknownSwitch(const std::string& word)
{
    std::string known;
    std::vector<std::string> names = { "--help", "--version" };
    const bool longName = word.rfind("--", 0) == 0;
    for (const char letter : SettingSwitches() + "pf") {
        known += std::string(" -") + letter;
        if (!longName)
            names.push_back(std::string("-") + letter);
    }
    const std::string hint = word.size() > 2 ? "nearest: " + NearestWord(word, names)
                                             : "the switches:" + known + " --help --version";
    Warn(word + " is no switch; ignored (" + hint + ")");
}

// Reads one configuration file into the settings; false (said on standard error) when it cannot
// be read.
bool ReadConfigFile(const std::string& name)
{
    std::FILE* file = OpenRegularFileForReading(name.c_str());
    if (file == nullptr) {
        const int error = errno;
        Warn(IsReadable(name)
                ? "cannot read " + name + " (not a regular file); going on without it"
                : "cannot read " + name + ": " + std::strerror(error) + "; going on without it");
        return false;
    }
    char piece[CONFIG_PIECE + 2];
    while (std::fgets(piece, CONFIG_PIECE + 1, file) != nullptr)
        ReadConfigPiece(piece, name);
    std::fclose(file);
    return true;
}

// Runs the search once for game's loaded position with thinking output on.
void RunBatch(Game& game)
{
    NoteThreadsWithoutEffect();
    StartTablebases();
    AtomicExchange(postEnabled, 1);
    if (searchBackend.think != nullptr) {
        [[maybe_unused]] const SearchResult result = ThinkOnGame(game, BatchLimits(game.gamePly));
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

std::vector<DataFolder> DataFolders()
{
    std::vector<DataFolder> folders = { { "", false } };
    const std::string program = ExecutableFolder();
    if (!program.empty())
        folders.push_back({ program, false });
    // The data folders belong to an installed program (one in a bin folder), not to a build of
    // the sources.
    if (program.empty() || program == TOLVANE_BIN_DIR || BaseName(program) == TOLVANE_BIN_NAME) {
        std::string base = program;
        std::string way = TOLVANE_DATA_FROM_BIN;
        for (; !base.empty() && way.rfind("../", 0) == 0; way.erase(0, 3))
            base.erase(std::min(base.size(), base.rfind('/')));
        if (!program.empty())
            folders.push_back({ base + "/" + way, true });
        folders.push_back({ TOLVANE_DATA_DIR, true });
    }
    // One folder reached by two names is looked in once.
    std::vector<std::string> seen;
    std::vector<DataFolder> distinct;
    for (const DataFolder& folder : folders) {
        const std::string resolved = ResolvedPath(folder.path.empty() ? "." : folder.path);
        if (resolved.empty() || std::find(seen.begin(), seen.end(), resolved) != seen.end())
            continue;
        seen.push_back(resolved);
        distinct.push_back(folder);
    }
    return distinct;
}

std::string DataFolder::FileName(const std::string& name) const
{
    return path.empty() ? name : path + "/" + name;
}

std::string FindDataFile(const std::string& name)
{
    for (const DataFolder& folder : DataFolders())
        if (IsReadable(folder.FileName(name)))
            return folder.FileName(name);
    return "";
}

void ReadConfig()
{
    // The installed file first (that of the first data folder whose file can be read), then
    // the one beside the program, then the current folder's: each line overrides the same key
    // read before it. A file that is there but cannot be read is said.
    std::vector<std::string> installed;
    std::vector<std::string> local;
    for (const DataFolder& folder : DataFolders()) {
        const std::string name = folder.FileName(CONFIG_FILE);
        if (access(name.c_str(), F_OK) == 0)
            (folder.installed ? installed : local).push_back(name);
    }
    for (const std::string& name : installed)
        if (ReadConfigFile(name))
            break;
    for (auto name = local.rbegin(); name != local.rend(); ++name)
        [[maybe_unused]] const bool read = ReadConfigFile(*name);
}

void OpenStartLog()
{
    if (logChoices.empty())
        return;
    const std::string state = StateFolder();
    std::string tried;
    for (const std::string& name : logChoices) {
        if (!logNamed && !state.empty() && name.rfind(state + "/", 0) == 0) [[maybe_unused]]
            const bool made = MakeFolders(state);
        if (OpenGameLogFile(name)) {
            logPath = name;
            logChoices.clear();
            return;
        }
        tried += (tried.empty() ? "" : ", ") + name + ": " + std::strerror(errno);
    }
    Warn("cannot write the log " + tried + "; going on without one");
    logChoices.clear();
}

int ParseCommandLine(Game& game, int argc, char** argv)
{
    hashBits = 0;
    bool batch = false;
    bool allocated = false;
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
    ReadConfig();
    StartFiles(argc, argv);
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        if (word[0] != '-' || word[1] == '\0')
            continue;
        const char* value = word + 2;
        switch (word[1]) {
        case 'p':
            if (LoadPositionFile(game, value) < 0) {
                SendOutput("fichier??\n");
                Warn(std::string("-p") + value + ": not a readable position file; ending");
                return 1;
            }
            batch = true;
            break;
        case 'f':
            // Playing the file's moves records them in the game repetition table.
            allocated = true;
            if (SizeHashTables(hashBits) < 0)
                return 1;
            if (LoadGameFile(game, value) < 0) {
                SendOutput("fichier??\n");
                Warn(std::string("-f") + value + ": not a readable game file; ending");
                return 1;
            }
            batch = true;
            break;
        default:
            if (!ReadSettingSwitch(word, false))
                WarnUnknownSwitch(word);
            break;
        }
    }
    if (!allocated && SizeHashTables(hashBits) < 0)
        return 1;
    // Unless a search was named, the mode decides it: the note waits for the command loop.
    if (searchNamed)
        NoteThreadsWithoutEffect();
    PrepareSearch();
    if (!batch)
        return STARTUP_CONTINUE;
    RunBatch(game);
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

void StartTablebases()
{
    TablebaseStartup(tablebasePath.c_str());
    tablebasesReady = 1;
}

void EndTablebases()
{
    if (tablebasesReady == 1) {
        TablebaseShutdown();
        tablebasesReady = 0;
    }
}
