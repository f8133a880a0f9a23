#include "egtb/gaviota.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <gtb-probe.h>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include "board/notation.h"
#include "board/types.h"
#include "egtb/tablefile.h"

namespace {

// Verbosity 0: the library prints nothing (standard output is the protocol channel).
constexpr int GAVIOTA_QUIET = 0;
// The whole cache for distances to mate: the engine asks for nothing else.
constexpr int GAVIOTA_WDL_FRACTION = 0;
// The compression schemes tried, the library's default first; a folder holds one of them.
struct Scheme {
    int code;
    const char* extension; // of its table files
};
constexpr Scheme GAVIOTA_SCHEMES[] = { { tb_CP4, ".gtb.cp4" }, { tb_CP1, ".gtb.cp1" },
    { tb_CP2, ".gtb.cp2" }, { tb_CP3, ".gtb.cp3" }, { tb_UNCOMPRESSED, ".gtb" } };
static_assert(GAVIOTA_FOLDER_MAX == tb_MAXPATHLEN, "the folders stay within the library's length");
// A refused folder is named by its start.
constexpr size_t FOLDER_SHOWN = 40;
// A table's self-check runs in a child process that is given this long.
constexpr unsigned SELF_CHECK_SECONDS = 10;

// Kit values.
constexpr int KIT_WIN_BASE = 32767; // a win in n moves is 32767 - n
constexpr int KIT_LOSS_BASE = 32766; // a loss in n moves is n - 32766

const char** gaviotaPaths = nullptr; // the library's folder list while the kit is open
bool gaviotaOpen = false;
std::vector<int> trustedEndings; // sorted ending keys of the tables that passed their checks
std::vector<std::string> leftOutTables; // "FILE: why" for each table left out at the open

// What a self-check position of an ending is worth to the side to move.
enum class Known { DRAW, WIN, LOSS, MATED };
struct KnownPosition {
    const char* ending; // the table's name
    int side; // to move
    const char* white; // men as "Kb6 Qb7"
    const char* black;
    Known value;
};
// Positions of known value of each ending of three men: a mate or stalemate that the rules
// decide, and a plain win or draw. The first two tell a queen's table from a rook's.
const KnownPosition KNOWN_POSITIONS[] = {
    { "kqk", BLACK, "Kb6 Qb7", "Ka8", Known::MATED },
    { "kqk", WHITE, "Ke1 Qd1", "Ke8", Known::WIN },
    { "krk", BLACK, "Kb6 Rb7", "Ka8", Known::DRAW }, // stalemate
    { "krk", WHITE, "Ke1 Ra1", "Ke8", Known::WIN },
    { "kpk", BLACK, "Kb6 Pa7", "Ka8", Known::DRAW }, // stalemate
    { "kpk", BLACK, "Ke1 Pa6", "Kh8", Known::LOSS }, // the king is outside the pawn's square
    { "kbk", WHITE, "Ke1 Bc1", "Ke8", Known::DRAW },
    { "knk", WHITE, "Ke1 Nb1", "Ke8", Known::DRAW },
};
// Where a placement of an ending without known positions puts its men.
constexpr const char* ANY_WHITE_SQUARES[] = { "b1", "b4", "d4", "f4", "h4" };
constexpr const char* ANY_BLACK_SQUARES[] = { "g8", "a5", "c5", "e5", "g5" };

// The library's piece code of an engine kind.
unsigned char GaviotaPiece(int kind)
{
    switch (kind) {
    case KING:
        return tb_KING;
    case QUEEN:
        return tb_QUEEN;
    case ROOK:
        return tb_ROOK;
    case BISHOP:
        return tb_BISHOP;
    case KNIGHT:
        return tb_KNIGHT;
    default:
        return tb_PAWN;
    }
}

unsigned GaviotaCastling(int castling)
{
    unsigned bits = tb_NOCASTLE;
    if (castling & KIT_CASTLE_WHITE_SHORT)
        bits |= tb_WOO;
    if (castling & KIT_CASTLE_WHITE_LONG)
        bits |= tb_WOOO;
    if (castling & KIT_CASTLE_BLACK_SHORT)
        bits |= tb_BOO;
    if (castling & KIT_CASTLE_BLACK_LONG)
        bits |= tb_BOOO;
    return bits;
}

// The non-empty folders of a list.
std::vector<std::string> SplitFolders(const char* paths)
{
    std::vector<std::string> folders;
    std::string folder;
    for (const char* c = paths;; ++c) {
        if (*c == ',' || *c == ';' || *c == '\0') {
            if (!folder.empty())
                folders.push_back(folder);
            folder.clear();
            if (*c == '\0')
                return folders;
        } else {
            folder += *c;
        }
    }
}

int KindOfLetter(char letter)
{
    const int kind = PieceOfLetter(letter);
    return kind >= 0 ? kind : WHITE_PAWN;
}

int SquareOfText(const char* text)
{
    return (text[1] - '1') * 8 + (text[0] - 'a');
}

// Adds men written as "Kb6 Qb7" to one side of a kit position.
void PlaceMen(KitPosition& kit, int side, const char* men)
{
    for (const char* p = men; *p != '\0';) {
        const int n = kit.count[side]++;
        kit.kind[side][n] = KindOfLetter(p[0]);
        if (kit.kind[side][n] == WHITE_PAWN && side == BLACK)
            kit.kind[side][n] = BLACK_PAWN;
        kit.square[side][n] = SquareOfText(p + 1);
        p += 3;
        if (*p == ' ')
            ++p;
    }
}

// The ending key of a kit position.
int KitEnding(const KitPosition& kit)
{
    int keys[2];
    for (int side = WHITE; side <= BLACK; ++side) {
        int counts[5] = {};
        for (int i = 0; i < kit.count[side]; ++i) {
            switch (kit.kind[side][i]) {
            case KING:
                break;
            case QUEEN:
                ++counts[0];
                break;
            case ROOK:
                ++counts[1];
                break;
            case BISHOP:
                ++counts[2];
                break;
            case KNIGHT:
                ++counts[3];
                break;
            default:
                ++counts[4];
                break;
            }
        }
        keys[side] = EndingSideKey(counts[0], counts[1], counts[2], counts[3], counts[4]);
    }
    return EndingKey(keys[WHITE], keys[BLACK]);
}

bool MatchesKnown(int value, Known known)
{
    switch (known) {
    case Known::DRAW:
        return value == 0;
    case Known::WIN:
        return value > 0 && value != KIT_UNKNOWN;
    case Known::LOSS:
        return value < 0;
    default:
        return value == -KIT_LOSS_BASE;
    }
}

// A placement of the ending named stem ("kbnk"), White to move, for a probe whose answer is not
// known beforehand.
KitPosition AnyPlacement(const std::string& stem)
{
    KitPosition kit {};
    kit.enPassant = -1;
    int side = -1;
    for (const char letter : stem) {
        if (letter == 'k')
            ++side;
        const int n = kit.count[side]++;
        const char upper = static_cast<char>(letter - 'a' + 'A');
        kit.kind[side][n] = side == BLACK && upper == 'P' ? BLACK_PAWN : KindOfLetter(upper);
        kit.square[side][n]
            = SquareOfText(side == WHITE ? ANY_WHITE_SQUARES[n] : ANY_BLACK_SQUARES[n]);
    }
    return kit;
}

int ProbeLibrary(const KitPosition& position);

// Whether the library's answers for the ending named stem are those the engine knows; a
// table that no position is known of only has to be read without harm.
bool AnswersAsKnown(const std::string& stem)
{
    bool known = false;
    for (const KnownPosition& p : KNOWN_POSITIONS) {
        if (stem != p.ending)
            continue;
        known = true;
        KitPosition kit {};
        kit.side = p.side;
        kit.enPassant = -1;
        PlaceMen(kit, WHITE, p.white);
        PlaceMen(kit, BLACK, p.black);
        if (!MatchesKnown(ProbeLibrary(kit), p.value))
            return false;
    }
    if (!known) [[maybe_unused]]
        const int any = ProbeLibrary(AnyPlacement(stem));
    return true;
}

// Probes the ending named stem in a child process, so that a table that makes the library
// fail takes only the child with it. "" when it answers as known, otherwise why not.
std::string SelfCheckFault(const std::string& stem)
{
    const pid_t child = fork();
    if (child < 0)
        return "cannot be checked";
    if (child == 0) {
        std::signal(SIGSEGV, SIG_DFL);
        std::signal(SIGBUS, SIG_DFL);
        std::signal(SIGFPE, SIG_DFL);
        std::signal(SIGALRM, SIG_DFL);
        alarm(SELF_CHECK_SECONDS);
        _exit(AnswersAsKnown(stem) ? 0 : 1);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return "cannot be checked";
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return "";
    return WIFEXITED(status) ? "wrong values" : "unreadable";
}

// Checks every table of the scheme's extension in the folders, each ending once (the first
// folder that holds it, as the library searches them), and keeps the endings that pass.
void CheckTables(const std::vector<std::string>& folders, const Scheme& scheme)
{
    std::vector<int> seen;
    for (const std::string& folder : folders) {
        DIR* directory = opendir(folder.c_str());
        if (directory == nullptr)
            continue;
        std::vector<std::string> names;
        while (const dirent* entry = readdir(directory))
            names.emplace_back(entry->d_name);
        closedir(directory);
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            const int ending = TableFileEnding(name, scheme.extension);
            if (ending < 0 || std::find(seen.begin(), seen.end(), ending) != seen.end())
                continue;
            seen.push_back(ending);
            const std::string path = folder + "/" + name;
            std::string fault = TableFileFault(path, scheme.code != tb_UNCOMPRESSED);
            if (fault.empty())
                fault = SelfCheckFault(
                    name.substr(0, name.size() - std::string(scheme.extension).size()));
            if (fault.empty())
                trustedEndings.push_back(ending);
            else
                leftOutTables.push_back(path + ": " + fault);
        }
    }
    std::sort(trustedEndings.begin(), trustedEndings.end());
}

// Ends whatever of the library is running, in the reverse order of the start.
void StopLibrary()
{
    if (tbcache_is_on())
        tbcache_done();
    if (tb_is_initialized())
        tb_done();
    if (gaviotaPaths != nullptr)
        gaviotaPaths = tbpaths_done(gaviotaPaths);
    gaviotaPaths = nullptr;
    trustedEndings.clear();
}

} // namespace

std::string GaviotaPathFault(const char* paths)
{
    for (const std::string& folder : SplitFolders(paths != nullptr ? paths : "")) {
        if (folder.size() <= GAVIOTA_FOLDER_MAX)
            continue;
        return "tablebase folder " + folder.substr(0, FOLDER_SHOWN) + "... has "
            + std::to_string(folder.size()) + " characters, more than the "
            + std::to_string(GAVIOTA_FOLDER_MAX) + " the tablebase library takes";
    }
    return "";
}

bool GaviotaOpen(const char* paths, size_t cacheBytes)
{
    GaviotaClose();
    leftOutTables.clear();
    if (!GaviotaPathFault(paths).empty())
        return false;
    gaviotaPaths = tbpaths_init();
    if (gaviotaPaths == nullptr)
        return false;
    const std::vector<std::string> folders = SplitFolders(paths != nullptr ? paths : "");
    for (const std::string& folder : folders)
        gaviotaPaths = tbpaths_add(gaviotaPaths, folder.c_str());
    const Scheme* found = nullptr;
    for (const Scheme& scheme : GAVIOTA_SCHEMES) {
        if (tb_is_initialized())
            tb_restart(GAVIOTA_QUIET, scheme.code, gaviotaPaths);
        else
            tb_init(GAVIOTA_QUIET, scheme.code, gaviotaPaths);
        if (tb_availability() != 0) {
            found = &scheme;
            break;
        }
    }
    // The library reports success even when it could not allocate the cache; whether the
    // cache is on says it. Without a cache every probe would go unanswered anyway.
    if (found != nullptr)
        tbcache_init(cacheBytes, GAVIOTA_WDL_FRACTION);
    // Only the tables that pass their checks are ever probed here.
    if (found != nullptr && tbcache_is_on())
        CheckTables(folders, *found);
    if (trustedEndings.empty()) {
        StopLibrary();
        return false;
    }
    gaviotaOpen = true;
    return true;
}

void GaviotaClose()
{
    StopLibrary();
    gaviotaOpen = false;
}

bool GaviotaIsOpen()
{
    return gaviotaOpen;
}

int GaviotaKitValue(bool answered, unsigned info, unsigned plies, int side)
{
    if (!answered)
        return KIT_UNKNOWN;
    if (info == tb_DRAW)
        return 0;
    if (info != tb_WMATE && info != tb_BMATE)
        return KIT_UNKNOWN;
    const int winner = info == tb_WMATE ? WHITE : BLACK;
    const int moves = static_cast<int>((plies + 1) / 2);
    if (plies > 2u * KIT_LOSS_BASE)
        return KIT_UNKNOWN;
    if (winner == side)
        return plies == 0 ? KIT_UNKNOWN : KIT_WIN_BASE - moves; // a win takes a move
    return static_cast<int>(plies / 2) - KIT_LOSS_BASE;
}

const std::vector<std::string>& GaviotaLeftOut()
{
    return leftOutTables;
}

int GaviotaProbe(const KitPosition& position)
{
    if (!gaviotaOpen || position.count[WHITE] + position.count[BLACK] > GAVIOTA_MAX_MEN
        || !std::binary_search(trustedEndings.begin(), trustedEndings.end(), KitEnding(position)))
        return KIT_UNKNOWN;
    return ProbeLibrary(position);
}

namespace {

int ProbeLibrary(const KitPosition& position)
{
    unsigned squares[2][GAVIOTA_MAX_MEN + 1];
    unsigned char pieces[2][GAVIOTA_MAX_MEN + 1];
    for (int side = WHITE; side <= BLACK; ++side) {
        const int n = position.count[side];
        for (int i = 0; i < n; ++i) {
            squares[side][i] = static_cast<unsigned>(position.square[side][i]);
            pieces[side][i] = GaviotaPiece(position.kind[side][i]);
        }
        squares[side][n] = tb_NOSQUARE;
        pieces[side][n] = tb_NOPIECE;
    }
    const unsigned enPassant = position.enPassant < 0 ? static_cast<unsigned>(tb_NOSQUARE)
                                                      : static_cast<unsigned>(position.enPassant);
    unsigned info = tb_UNKNOWN;
    unsigned plies = 0;
    const int answered = tb_probe_hard(position.side == WHITE ? tb_WHITE_TO_MOVE : tb_BLACK_TO_MOVE,
        enPassant, GaviotaCastling(position.castling), squares[WHITE], squares[BLACK],
        pieces[WHITE], pieces[BLACK], &info, &plies);
    return GaviotaKitValue(answered != 0, info, plies, position.side);
}

} // namespace
