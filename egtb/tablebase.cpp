/*
 * Turns the engine's slot-based position into the square and kind lists the kit reads, and passes
 * the kit's answers back unconverted. TablebasePieceLists writes the lists, the castling bits and
 * the completeness flag into shared globals; TablebaseProbe then reads only those, never a
 * Position, so the lists must be refilled whenever the position changes. The material signature is
 * counted separately and plays no part in the probe.
 */
#include "egtb/tablebase.h"

#include <cstdio>
#include <initializer_list>

#include "egtb/gaviota.h"

// TablebaseProbe mixes its own TB_UNKNOWN with values straight from GaviotaProbe, so both must
// mean the same number.
static_assert(TB_UNKNOWN == KIT_UNKNOWN, "the kit's values are the probe's");

int tablebaseSignature[TB_SIGNATURE_SIZE];
int tablebasePieceList[2][TB_LIST_SIZE];
int tablebaseCastling = 0;

namespace {

// Whether the last lists hold every man of their position: a fourth piece of one kind has no
// cell, and a position described without it must not be answered.
bool listsComplete = false;

// The signature's counter of a kind, within one side's five.
constexpr int SignatureIndex(int kind)
{
    switch (kind) {
    case KNIGHT:
        return 1;
    case BISHOP:
        return 2;
    case ROOK:
        return 3;
    case QUEEN:
        return 4;
    default: // both pawn kinds
        return 0;
    }
}

// The first cell of a kind's block in a piece list, and the block's size.
constexpr int ListBlock(int kind)
{
    switch (kind) {
    case KING:
        return 0;
    case QUEEN:
        return 1;
    case ROOK:
        return 4;
    case BISHOP:
        return 7;
    case KNIGHT:
        return 10;
    default:
        return 13;
    }
}
constexpr int ListBlockSize(int kind)
{
    // Relies on both pawn kinds being numbered above the pieces. The blocks add up to the list: 1
    // + 4 * 3 + 4 = 17 cells.
    return kind == KING ? 1 : kind >= WHITE_PAWN ? 4 : 3;
}

// The kind of the men listed in a cell; the pawn cells give the pawn kind of side.
constexpr int CellKind(int cell, int side)
{
    // The bounds are the block starts of ListBlock, so the two must change together: cells 4 to 6
    // are rooks in both.
    return cell == 0    ? KING
        : cell < 4      ? QUEEN
        : cell < 7      ? ROOK
        : cell < 10     ? BISHOP
        : cell < 13     ? KNIGHT
        : side == WHITE ? WHITE_PAWN
                        : BLACK_PAWN;
}

// The castling rights still open in position, as the kit's bits.
int CastlingRights(const Position& position)
{
    int rights = 0;
    if (position.castleShort[WHITE] == CASTLE_AVAILABLE)
        rights |= KIT_CASTLE_WHITE_SHORT;
    if (position.castleLong[WHITE] == CASTLE_AVAILABLE)
        rights |= KIT_CASTLE_WHITE_LONG;
    if (position.castleShort[BLACK] == CASTLE_AVAILABLE)
        rights |= KIT_CASTLE_BLACK_SHORT;
    if (position.castleLong[BLACK] == CASTLE_AVAILABLE)
        rights |= KIT_CASTLE_BLACK_LONG;
    return rights;
}

} // namespace

std::string TablebasePathFault(const char* path)
{
    return GaviotaPathFault(path);
}

int TablebaseStartup(const char* path)
{
    const std::string fault = TablebasePathFault(path);
    if (!fault.empty())
        std::fprintf(stderr, "warning: %s; no tablebases are used\n", fault.c_str());
    // The result can be dropped because TablebasesAvailable asks the kit itself.
    [[maybe_unused]] const bool opened = GaviotaOpen(path, TB_CACHE_BYTES);
    for (const std::string& table : GaviotaLeftOut())
        std::fprintf(stderr, "warning: tablebase %s; its ending is left out\n", table.c_str());
    return 0;
}

void TablebaseShutdown()
{
    GaviotaClose();
}

bool TablebasesAvailable()
{
    return GaviotaIsOpen();
}

int TablebaseSignature(const Position& position)
{
    for (int& counter : tablebaseSignature)
        counter = 0;
    int men = 0;
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
        // The mask removes the black offset, so one comparison skips both kings; a negative square
        // marks an absent man.
        if ((slot & (BLACK_BASE - 1)) == SLOT_KING || position.pieceSquare[slot] < 0)
            continue;
        const int side = IsBlackSlot(slot) ? BLACK : WHITE;
        tablebaseSignature[side * 5 + SignatureIndex(position.pieceKind[slot])] += 1;
        men += 1;
    }
    return men;
}

void TablebasePieceLists(const Position& position)
{
    for (auto& list : tablebasePieceList)
        for (int& cell : list)
            cell = -1;
    listsComplete = true;
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
        const int square = position.pieceSquare[slot];
        if (square < 0)
            continue;
        const int kind = position.pieceKind[slot];
        int* block = tablebasePieceList[IsBlackSlot(slot) ? BLACK : WHITE] + ListBlock(kind);
        int i = 0;
        // The size is tested before the cell, so a full block never runs on into the next kind's.
        // A third queen lands in cell 3; a fourth stops at i = 3 and clears listsComplete.
        while (i < ListBlockSize(kind) && block[i] >= 0)
            ++i;
        if (i < ListBlockSize(kind))
            block[i] = square;
        else
            listsComplete = false;
    }
    tablebaseCastling = CastlingRights(position);
}

int TablebaseProbe(int side, int enPassant)
{
    if (!GaviotaIsOpen() || !listsComplete)
        return TB_UNKNOWN;
    // The zeroed counts matter: they are the write indexes below.
    KitPosition kit {};
    kit.side = side;
    kit.enPassant = enPassant;
    kit.castling = tablebaseCastling;
    for (int colour = WHITE; colour <= BLACK; ++colour) {
        const int* list = tablebasePieceList[colour];
        if (list[0] < 0) // no king
            return TB_UNKNOWN;
        int& n = kit.count[colour];
        for (int cell = 0; cell < TB_LIST_SIZE; ++cell) {
            if (list[cell] < 0)
                continue;
            // Tested before the write and over both sides together, which also keeps n inside
            // either side's row of five.
            if (kit.count[WHITE] + kit.count[BLACK] == GAVIOTA_MAX_MEN)
                return TB_UNKNOWN; // more men than any table holds
            kit.square[colour][n] = list[cell];
            kit.kind[colour][n] = CellKind(cell, colour);
            ++n;
        }
    }
    return GaviotaProbe(kit);
}

int TablebaseEnPassantTarget(const Position& position)
{
    // Only the low move bits are compared and decoded; zero there means there is no last move.
    const Move last = static_cast<uint32_t>(position.lastMove) & MOVE_LOW_MASK;
    if (last == 0)
        return -1;
    const int from = MoveFrom(last);
    const int to = MoveTo(last);
    const int mover = position.board[to];
    if (mover == EMPTY || (to - from != 16 && from - to != 16))
        return -1;
    const int kind = position.pieceKind[mover];
    const bool white = kind == WHITE_PAWN && RankOf(from) == 1;
    const bool black = kind == BLACK_PAWN && RankOf(from) == 6;
    if (!white && !black)
        return -1;
    const int enemyPawn = white ? BLACK_PAWN : WHITE_PAWN;
    for (const int beside : { to - 1, to + 1 }) {
        // Rejects neighbours that wrap round the board edge: beside a4 (24), square 23 is h3, on
        // another rank.
        if (beside < 0 || beside >= 64 || RankOf(beside) != RankOf(to))
            continue;
        const int slot = position.board[beside];
        // The target is the square passed over: e2-e4 is 12 to 28, giving 20, e3. Whether the
        // capture would be legal, say with a pinned pawn, is not examined.
        if (slot != EMPTY && position.pieceKind[slot] == enemyPawn)
            return (from + to) / 2;
    }
    return -1;
}
