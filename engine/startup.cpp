#include "engine/startup.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "egtb/tablebase.h"
#include "engine/core.h"
#include "engine/extendedmode.h"
#include "engine/game.h"
#include "engine/output.h"
#include "engine/playoptions.h"
#include "engine/positionfile.h"
#include "platform/atomic.h"
#include "platform/file.h"
#include "platform/text.h"
#include "search/tt.h"

int hashBits = 0;
std::string tablebasePath;
int tablebasesReady = 0;
char engineName[ENGINE_NAME_LENGTH + 1] = "";

// "Tolvane 0.01 - a chess engine speaking the xboard protocol\n", scrambled.
const unsigned char scrambledBanner[] = { 0x4D, 0x68, 0x5F, 0x6B, 0x5B, 0x69, 0x6A, 0x17, 0x2B,
    0x2E, 0x3E, 0x23, 0x21, 0x2C, 0x2D, 0x54, 0x21, 0x62, 0x6B, 0x6A, 0x6E, 0x6B, 0x20, 0x62, 0x6B,
    0x64, 0x60, 0x60, 0x62, 0x17, 0x6E, 0x73, 0x62, 0x64, 0x65, 0x61, 0x5C, 0x60, 0x19, 0x6D, 0x6C,
    0x69, 0x1D, 0x73, 0x6A, 0x65, 0x6C, 0x64, 0x65, 0x22, 0x6C, 0x72, 0x6D, 0x79, 0x5C, 0x68, 0x5D,
    0x60, 0xF7, 0x00 };

namespace {

constexpr const char* CONFIG_FILE = "tolvane.cfg";
// Configuration lines are read in pieces of at most this many characters.
constexpr int CONFIG_PIECE = 126;

// The two bytes taken to stand before the banner text when it is unscrambled.
constexpr unsigned BANNER_SEED_2 = 0x5A; // output byte -2
constexpr unsigned BANNER_SEED_1 = 0xC3; // output byte -1

const char* SkipBlanks(const char* p)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    return p;
}

// The search setting from a word: CLASSIC or MODERN in any case, blanks and a line end around
// it; any other word leaves the setting as it is.
void SetSearchKind(const char* text)
{
    std::string word = SkipBlanks(text);
    while (!word.empty() && std::strchr(" \t\r\n", word.back()) != nullptr)
        word.pop_back();
    const int kind = ReadSearchKind(word.c_str());
    if (kind >= 0)
        AtomicExchange(searchKind, kind);
}

// "SEARCH" (any case), then anywhere after it "=" and the search's name. Returns whether the
// piece was such a line.
bool ReadSearchConfig(const char* piece)
{
    if (strncasecmp(piece, "SEARCH", 6) != 0)
        return false;
    const char* equals = std::strchr(piece + 6, '=');
    if (equals != nullptr)
        SetSearchKind(equals + 1);
    return true;
}

// One piece of a configuration line.
void ReadConfigPiece(const char* piece)
{
    const char* p = SkipBlanks(piece);
    if (*p == ';')
        return;
    if (ReadSearchConfig(p))
        return;
    const bool hash = strncasecmp(p, "HASHTABLE", 9) == 0;
    const bool tablebase = !hash && strncasecmp(p, "TABLEBASE", 9) == 0;
    if (!hash && !tablebase) {
        ReadExtendedConfig(p);
        return;
    }
    const char* equals = std::strchr(p + 9, '=');
    if (equals == nullptr)
        return;
    if (hash) {
        hashBits = ReadLeadingNumber(equals + 1);
        return;
    }
    std::string path = SkipBlanks(equals + 1);
    if (!path.empty() && path.back() == '\n')
        path.pop_back();
    if (!path.empty() && path.back() == '\r') // a file written with CR LF line ends
        path.pop_back();
    tablebasePath = path;
}

// Runs the search once for the loaded position with thinking output on.
void RunBatch()
{
    TablebaseStartup(tablebasePath.c_str());
    tablebasesReady = 1;
    AtomicExchange(postEnabled, 1);
    if (searchBackend.think != nullptr) [[maybe_unused]]
        const uint32_t result = ThinkOnGame();
    SendOutput("");
}

} // namespace

std::string UnscrambleText(const unsigned char* scrambled)
{
    std::string text;
    unsigned before2 = BANNER_SEED_2;
    unsigned before1 = BANNER_SEED_1;
    for (const unsigned char* p = scrambled; *p != 0; ++p) {
        const unsigned out = ((*p + (before2 & 15)) ^ (before1 & 15)) & 0xFF;
        text += static_cast<char>(out);
        before2 = before1;
        before1 = out;
    }
    return text;
}

std::string ScrambleText(const std::string& text)
{
    std::string scrambled;
    unsigned before2 = BANNER_SEED_2;
    unsigned before1 = BANNER_SEED_1;
    for (const char c : text) {
        const unsigned out = static_cast<unsigned char>(c);
        const unsigned in = ((out ^ (before1 & 15)) - (before2 & 15)) & 0xFF;
        if (in == 0)
            return "";
        scrambled += static_cast<char>(in);
        before2 = before1;
        before1 = out;
    }
    return scrambled;
}

void ReadConfig()
{
    std::FILE* file = OpenRegularFileForReading(CONFIG_FILE);
    if (file == nullptr)
        return;
    char piece[CONFIG_PIECE + 2];
    while (std::fgets(piece, CONFIG_PIECE + 1, file) != nullptr)
        ReadConfigPiece(piece);
    std::fclose(file);
}

int ParseCommandLine(int argc, char** argv)
{
    hashBits = 0;
    bool batch = false;
    bool allocated = false;
    ReadConfig();
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        if (word[0] != '-' || word[1] == '\0')
            continue;
        const char* value = word + 2;
        switch (word[1]) {
        case 'd':
            tablebasePath = value;
            break;
        case 'h':
            hashBits = ReadLeadingNumber(value);
            break;
        case 'x':
            SetExtendedSwitch(value);
            break;
        case 's':
            SetSearchKind(value);
            break;
        case 't': {
            const int seconds = ReadLeadingNumber(value);
            if (seconds > 0)
                engine.timeTarget = engine.timeLimit = seconds;
            else
                SendOutput("temps??\n");
            break;
        }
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
            if (AllocateHashTables(hashBits) < 0)
                return 1;
            if (LoadGameFile(value) < 0) {
                SendOutput("fichier??\n");
                return 1;
            }
            batch = true;
            break;
        default:
            break;
        }
    }
    if (!allocated && AllocateHashTables(hashBits) < 0)
        return 1;
    if (!batch)
        return STARTUP_CONTINUE;
    RunBatch();
    return 0;
}

void ShowBanner()
{
    const std::string text = UnscrambleText(scrambledBanner);
    SendOutput(text);
    const size_t length = text.size() < ENGINE_NAME_LENGTH ? text.size() : ENGINE_NAME_LENGTH;
    std::memcpy(engineName, text.data(), length);
    engineName[length] = '\0';
}
