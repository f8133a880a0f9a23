#include "board/fen.h"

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

} // namespace

int SquareFromText(char file, char rank)
{
    if (file < 'a' || file > 'h' || rank < '1' || rank > '8')
        return -1;
    return ((rank - '1') * 8) | (file - 'a');
}

// Step 1: placement. Step 2: both kings. Step 3: side to move. Step 4: castling statuses from
// the placement, narrowed by the castling field when the text has one. The rest of the text is
// not read.
int ReadFen(Position& p, const char* text, int& side)
{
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
    return ReadCastlingField(p, at) ? 0 : FEN_REFUSED;
}
