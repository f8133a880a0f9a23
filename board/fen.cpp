#include "board/fen.h"

#include <initializer_list>

#include "board/castling.h"
#include "board/placement.h"

namespace {

void SkipBlanks(const unsigned char*& text)
{
    while (*text == ' ' || *text == '\t')
        ++text;
}

// Places the piece a FEN letter names on square; 0 when c is no piece letter, 1 when placed,
// -1 when refused.
int PlaceFenLetter(Position& p, unsigned char c, int square)
{
    const int isBlack = c >= 'a' ? 1 : 0;
    const unsigned char letter = isBlack ? static_cast<unsigned char>(c - ('a' - 'A')) : c;
    int kind;
    switch (letter) {
    case 'K':
        kind = KING;
        break;
    case 'Q':
        kind = QUEEN;
        break;
    case 'R':
        kind = ROOK;
        break;
    case 'B':
        kind = BISHOP;
        break;
    case 'N':
        kind = KNIGHT;
        break;
    case 'P':
        return PlacePawn(p, isBlack, square) < 0 ? -1 : 1;
    default:
        return 0;
    }
    return PlacePiece(p, isBlack, kind, square) < 0 ? -1 : 1;
}

// The placement field, rank 8 first: digits skip squares, piece letters place, any other
// character takes one square; after the eighth file one character (the slash or the blank) is
// passed over. Refused when the text ends before all eight ranks and the character after them.
bool ReadPlacement(Position& p, const unsigned char*& text)
{
    int file = 0;
    for (int rankBase = 56; rankBase >= 0;) {
        const unsigned char c = *text;
        if (c == 0)
            return false;
        ++text;
        if (c >= '0' && c <= '9') {
            file += c - '0';
        } else {
            if (PlaceFenLetter(p, c, rankBase + file) < 0)
                return false;
            file += 1;
        }
        if (file > 7) {
            if (*text == 0)
                return false;
            ++text;
            rankBase -= 8;
            file = 0;
        }
    }
    return true;
}

// The castling field states the rights: one stands only when its letter is there and its king
// and rook stand at home in their slots (the statuses the placement gave); "-" is none. The
// letters may come in any order. The rook-file letters of other notations are refused.
bool ReadCastlingField(Position& p, const unsigned char*& text)
{
    bool given[2][2] = {}; // [colour][king side]
    if (*text == '-') {
        ++text;
    } else {
        for (;; ++text) {
            const unsigned char c = *text;
            if (c == 'K' || c == 'Q')
                given[WHITE][c == 'K'] = true;
            else if (c == 'k' || c == 'q')
                given[BLACK][c == 'k'] = true;
            else
                break;
        }
    }
    const unsigned char next = *text;
    if ((next >= 'A' && next <= 'H') || (next >= 'a' && next <= 'h'))
        return false;
    for (int colour = WHITE; colour <= BLACK; ++colour) {
        if (p.castleShort[colour] == CASTLE_AVAILABLE && !given[colour][1])
            p.castleShort[colour] = CASTLE_LOST;
        if (p.castleLong[colour] == CASTLE_AVAILABLE && !given[colour][0])
            p.castleLong[colour] = CASTLE_LOST;
    }
    return true;
}

// Is square on side's back rank held by a rook of side?
bool IsOwnRook(const Position& p, int side, int square)
{
    const int slot = p.board[square];
    return slot != EMPTY && (slot >= BLACK_BASE) == (side == BLACK) && p.pieceKind[slot] == ROOK;
}

// The outermost rook of side on one wing of its king on the back rank, or -1.
int OutermostRook(const Position& p, int side, int king, bool isShort)
{
    const int backRank = side == WHITE ? 0 : 56;
    if (isShort) {
        for (int square = backRank + 7; square > king; --square)
            if (IsOwnRook(p, side, square))
                return square;
    } else {
        for (int square = backRank; square < king; ++square)
            if (IsOwnRook(p, side, square))
                return square;
    }
    return -1;
}

// The Chess960 castling field: KQkq for the outermost rooks, A-H and a-h for the rook on that
// file, "-" for none, letters in any order. Each named rook takes its wing's slot; a side named
// in the field has exactly the rights it names, a side not named keeps none.
void ReadChess960CastlingField(Position& p, const unsigned char*& text, CastlingNotation& notation)
{
    int rook[2][2] = { { -1, -1 }, { -1, -1 } }; // [side][short]: the named rook's square
    bool byLetter = false;
    bool byFile = false;
    if (*text == '-') {
        ++text;
    } else {
        for (;; ++text) {
            const unsigned char c = *text;
            const bool upper = c >= 'A' && c <= 'Z';
            const int side = upper ? WHITE : BLACK;
            const unsigned char letter = upper ? c : static_cast<unsigned char>(c - ('a' - 'A'));
            if (letter != 'K' && letter != 'Q' && (letter < 'A' || letter > 'H'))
                break;
            if (!upper && (c < 'a' || c > 'z'))
                break;
            const int king = p.pieceSquare[side * BLACK_BASE + SLOT_KING];
            const int backRank = side == WHITE ? 0 : 56;
            if (king < backRank || king > backRank + 7)
                continue; // a king off its back rank castles nowhere
            int square;
            if (letter == 'K' || letter == 'Q') {
                byLetter = true;
                square = OutermostRook(p, side, king, letter == 'K');
            } else {
                byFile = true;
                square = backRank + (letter - 'A');
                if (square == king || !IsOwnRook(p, side, square))
                    square = -1;
            }
            if (square >= 0)
                rook[side][square > king ? 1 : 0] = square;
        }
    }
    notation = byFile && !byLetter ? CastlingNotation::Files : CastlingNotation::Letters;
    for (int side = WHITE; side <= BLACK; ++side) {
        const int base = side * BLACK_BASE;
        const bool any = rook[side][0] >= 0 || rook[side][1] >= 0;
        if (rook[side][0] >= 0)
            GiveRookSlot(p, rook[side][0], base + SLOT_ROOK_LONG);
        if (rook[side][1] >= 0)
            GiveRookSlot(p, rook[side][1], base + SLOT_ROOK_SHORT);
        // Without a right the statuses the placement gave stand, less the rights it gave.
        if (any || p.castleShort[side] == CASTLE_AVAILABLE)
            p.castleShort[side] = rook[side][1] >= 0 ? CASTLE_AVAILABLE : CASTLE_LOST;
        if (any || p.castleLong[side] == CASTLE_AVAILABLE)
            p.castleLong[side] = rook[side][0] >= 0 ? CASTLE_AVAILABLE : CASTLE_LOST;
    }
}

} // namespace

std::string CastlingField(const Position& p, CastlingNotation notation)
{
    std::string field;
    for (int side = WHITE; side <= BLACK; ++side) {
        const int king = p.pieceSquare[side * BLACK_BASE + SLOT_KING];
        for (const bool isShort : { true, false }) {
            const int status = isShort ? p.castleShort[side] : p.castleLong[side];
            if (status != CASTLE_AVAILABLE)
                continue;
            const int rook = p.pieceSquare[CastlingRookFor(side, isShort).slot];
            char letter;
            if (notation == CastlingNotation::Letters
                && OutermostRook(p, side, king, isShort) == rook)
                letter = isShort ? 'K' : 'Q';
            else
                letter = static_cast<char>('A' + FileOf(rook));
            field += side == WHITE ? letter : static_cast<char>(letter + ('a' - 'A'));
        }
    }
    return field.empty() ? "-" : field;
}

int SquareFromText(char file, char rank)
{
    if (file < 'a' || file > 'h' || rank < '1' || rank > '8')
        return -1;
    return ((rank - '1') * 8) | (file - 'a');
}

// Step 1: placement. Step 2: both kings. Step 3: side to move. Step 4: castling statuses from
// the placement, narrowed by the castling field when the text has one. The rest of the text is
// not read.
int ReadFen(Position& p, const char* text, int& side, bool chess960, CastlingNotation* notation)
{
    CastlingNotation form = CastlingNotation::Letters;
    if (notation)
        *notation = form;
    if (!text)
        return FEN_REFUSED;
    const unsigned char* at = reinterpret_cast<const unsigned char*>(text);
    SkipBlanks(at);
    ClearBoard(p);
    if (!ReadPlacement(p, at))
        return FEN_REFUSED;
    if (p.pieceSquare[SLOT_KING] < 0 || p.pieceSquare[BLACK_BASE + SLOT_KING] < 0)
        return FEN_REFUSED;

    SkipBlanks(at);
    if (*at == 0)
        return FEN_REFUSED;
    side = *at == 'w' || *at == 'W' ? WHITE : BLACK;
    ++at;

    SkipBlanks(at);
    DeriveCastling(p);
    if (*at == 0)
        return 0;
    if (!chess960)
        return ReadCastlingField(p, at) ? 0 : FEN_REFUSED;
    ReadChess960CastlingField(p, at, form);
    if (notation)
        *notation = form;
    return 0;
}
