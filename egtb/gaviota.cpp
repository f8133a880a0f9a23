#include "egtb/gaviota.h"

#include <gtb-probe.h>
#include <string>

#include "board/types.h"

namespace {

// Verbosity 0: the library prints nothing (standard output is the protocol channel).
constexpr int GAVIOTA_QUIET = 0;
// The whole cache for distances to mate: the engine asks for nothing else.
constexpr int GAVIOTA_WDL_FRACTION = 0;
// The compression schemes tried, the library's default first; a folder holds one of them.
constexpr int GAVIOTA_SCHEMES[] = { tb_CP4, tb_CP1, tb_CP2, tb_CP3, tb_UNCOMPRESSED };

// Kit values.
constexpr int KIT_WIN_BASE = 32767; // a win in n moves is 32767 - n
constexpr int KIT_LOSS_BASE = 32766; // a loss in n moves is n - 32766

const char** gaviotaPaths = nullptr; // the library's folder list while the kit is open
bool gaviotaOpen = false;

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

// Hands every non-empty folder of the list to the library.
void AddFolders(const char* paths)
{
    std::string folder;
    for (const char* c = paths;; ++c) {
        if (*c == ',' || *c == ';' || *c == '\0') {
            if (!folder.empty())
                gaviotaPaths = tbpaths_add(gaviotaPaths, folder.c_str());
            folder.clear();
            if (*c == '\0')
                return;
        } else {
            folder += *c;
        }
    }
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
}

} // namespace

bool GaviotaOpen(const char* paths, size_t cacheBytes)
{
    GaviotaClose();
    gaviotaPaths = tbpaths_init();
    if (gaviotaPaths == nullptr)
        return false;
    AddFolders(paths != nullptr ? paths : "");
    bool found = false;
    for (const int scheme : GAVIOTA_SCHEMES) {
        if (tb_is_initialized())
            tb_restart(GAVIOTA_QUIET, scheme, gaviotaPaths);
        else
            tb_init(GAVIOTA_QUIET, scheme, gaviotaPaths);
        if (tb_availability() != 0) {
            found = true;
            break;
        }
    }
    // The library reports success even when it could not allocate the cache; whether the
    // cache is on says it. Without a cache every probe would go unanswered anyway.
    if (found)
        tbcache_init(cacheBytes, GAVIOTA_WDL_FRACTION);
    if (!found || !tbcache_is_on()) {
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

int GaviotaProbe(const KitPosition& position)
{
    if (!gaviotaOpen || position.count[WHITE] + position.count[BLACK] > GAVIOTA_MAX_MEN)
        return KIT_UNKNOWN;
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
