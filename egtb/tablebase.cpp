#include "egtb/tablebase.h"

int tablebaseSignature[TB_SIGNATURE_SIZE];
int tablebasePieceList[2][TB_LIST_SIZE];

namespace {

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
    return kind == KING ? 1 : kind >= WHITE_PAWN ? 4 : 3;
}

} // namespace

int TablebaseSignature(const Position& position)
{
    for (int& counter : tablebaseSignature)
        counter = 0;
    int men = 0;
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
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
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
        const int square = position.pieceSquare[slot];
        if (square < 0)
            continue;
        const int kind = position.pieceKind[slot];
        int* block = tablebasePieceList[IsBlackSlot(slot) ? BLACK : WHITE] + ListBlock(kind);
        for (int i = 0; i < ListBlockSize(kind); ++i) {
            if (block[i] < 0) {
                block[i] = square;
                break;
            }
        }
    }
}

// The table library plugs in here; until then no position has a stored value.
int TablebaseProbe(int /*side*/, int /*enPassant*/)
{
    return TB_UNKNOWN;
}
