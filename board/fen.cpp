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

} // namespace

int SquareFromText(char file, char rank)
{
    if (file < 'a' || file > 'h' || rank < '1' || rank > '8')
        return -1;
    return ((rank - '1') * 8) | (file - 'a');
}

// Step 1: placement. Step 2: both kings. Step 3: side to move. Step 4: castling statuses from
// the placement, then the letters K, Q, k, q in that order, each honoured only when that king
// and rook stand at home in their slots. The rest of the text is not read.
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
    const auto letter = [&](unsigned char c, int colour, bool kingSide) {
        if (*at != c)
            return;
        ++at;
        if (KingAndRookAtHome(p, colour, kingSide))
            (kingSide ? p.castleShort : p.castleLong)[colour] = CASTLE_AVAILABLE;
    };
    letter('K', WHITE, true);
    letter('Q', WHITE, false);
    letter('k', BLACK, true);
    letter('q', BLACK, false);
    return 0;
}
