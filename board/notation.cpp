#include "board/notation.h"

#include <cassert>
#include <cctype>
#include <cstring>
#include <initializer_list>

#include "board/castling.h"
#include "board/fen.h"

const char* pieceLetters = FRENCH_LETTERS;

namespace {

bool IsUpperLetter(char c)
{
    return c >= 'A' && c <= 'Z';
}
bool IsFileChar(char c)
{
    return c >= 'A' && c <= 'H';
}
bool IsRankChar(char c)
{
    return c >= '1' && c <= '8';
}
char FileLetter(int square)
{
    return static_cast<char>('a' + FileOf(square));
}
char RankDigit(int square)
{
    return static_cast<char>('1' + RankOf(square));
}

// Promotion kind of an upper-case letter of either letter set; MOVE_NORMAL for any other.
Move PromotionFromLetter(char c)
{
    switch (c) {
    case 'Q':
    case 'D':
        return MOVE_PROMOTE_QUEEN;
    case 'R':
    case 'T':
        return MOVE_PROMOTE_ROOK;
    case 'B':
    case 'F':
        return MOVE_PROMOTE_BISHOP;
    case 'N':
    case 'C':
        return MOVE_PROMOTE_KNIGHT;
    default:
        return MOVE_NORMAL;
    }
}

// Castling written with letters O or digits 0, never mixed. "O-O-O" is long; "O-O" not followed
// by another '-' is short (so O-O+ is short castling). Each byte is looked at only when the
// ones before it matched, so the terminator is never passed.
Move ParseCastling(const char* t, int side)
{
    const char c = t[0];
    if (t[1] != '-' || t[2] != c)
        return 0;
    if (t[3] == '-')
        return t[4] == c ? (side == WHITE ? WHITE_CASTLE_LONG : BLACK_CASTLE_LONG) : 0;
    return side == WHITE ? WHITE_CASTLE_SHORT : BLACK_CASTLE_SHORT;
}

int SquareFromChars(char file, char rank)
{
    return MakeSquare(file - 'A', rank - '1');
}

// The occupant slot of square, or EMPTY for an empty square or a value no slot can have.
int SlotOn(const Position& position, int square)
{
    const int slot = position.board[square];
    return slot >= 0 && slot < SLOT_COUNT ? slot : EMPTY;
}

} // namespace

void SelectEnglishLetters()
{
    pieceLetters = ENGLISH_LETTERS;
}

void UpperCase(char* text)
{
    for (; *text; ++text) {
        if (*text >= 'a' && *text <= 'z')
            *text = static_cast<char>(*text - 'a' + 'A');
    }
}

Move ParseMove(char* text, int side)
{
    if (!text)
        return 0;
    UpperCase(text);
    if (text[0] == 'O' || text[0] == '0')
        return ParseCastling(text, side);

    // From-file, from-rank, to-file, to-rank; a short word fails at its terminator.
    if (!IsFileChar(text[0]) || !IsRankChar(text[1]) || !IsFileChar(text[2])
        || !IsRankChar(text[3]))
        return 0;
    const Move move
        = MakeMove(SquareFromChars(text[0], text[1]), SquareFromChars(text[2], text[3]));

    const char* rest = text + 4;
    if (rest[0] == 'E' && rest[1] == 'P')
        return move | MOVE_EN_PASSANT;
    if (rest[0] != '=' && !IsUpperLetter(rest[0]))
        return move; // nothing follows, or a check sign or other text that does not count
    return move | PromotionFromLetter(rest[0] == '=' ? rest[1] : rest[0]);
}

void MoveToText(Move move, char* out)
{
    switch (MoveKind(move)) {
    case MOVE_CASTLE_SHORT:
        std::memcpy(out, "O-O", 4);
        return;
    case MOVE_CASTLE_LONG:
        std::memcpy(out, "O-O-O", 6);
        return;
    default:
        break;
    }
    const int from = MoveFrom(move);
    const int to = MoveTo(move);
    out[0] = FileLetter(from);
    out[1] = RankDigit(from);
    out[2] = FileLetter(to);
    out[3] = RankDigit(to);
    out[4] = '\0';
    if (IsPromotion(move)) {
        out[4] = pieceLetters[PromotionKind(move)];
        out[5] = '\0';
    }
}

void PvToText(char* out, const Move* pv)
{
    size_t length = 0;
    out[0] = '\0';
    for (int i = 0; pv && i < PV_TEXT_MOVES && pv[i] != 0; ++i) {
        MoveToText(pv[i], out + length);
        length += std::strlen(out + length);
        out[length++] = ' ';
        out[length] = '\0';
    }
}

// Finds the list entry of move and the characters that tell its piece from rival pieces of the
// same kind reaching the same square (entries marked illegal count as rivals too): the file
// when no rival shares it, else the rank when no rival shares that, else both.
bool MoveToSan(char* out, size_t size, Move move, const Move* list, const Position& position)
{
    const int from = MoveFrom(move);
    const int to = MoveTo(move);
    const int slot = SlotOn(position, from);
    if (slot == EMPTY || !list || list[0] == 0)
        return false;
    const int kind = position.pieceKind[slot];

    Move match = 0;
    bool rival = false;
    bool fileShared = false;
    bool rankShared = false;
    for (int i = 0; i < MAX_MOVES && list[i] != 0; ++i) {
        const Move entry = list[i];
        // In Chess960 a castling king may go where a plain king move goes: then the entry of
        // the move's own kind is the match.
        const bool castling = IsCastling(entry);
        if ((entry & MOVE_SQUARES_MASK) == (move & MOVE_SQUARES_MASK)) {
            if (match == 0 || castling == IsCastling(move))
                match = entry;
            continue;
        }
        if (kind >= WHITE_PAWN || MoveTo(entry) != to || castling)
            continue;
        const int other = SlotOn(position, MoveFrom(entry));
        if (other == EMPTY || position.pieceKind[other] != kind)
            continue;
        rival = true;
        fileShared |= FileOf(MoveFrom(entry)) == FileOf(from);
        rankShared |= RankOf(MoveFrom(entry)) == RankOf(from);
    }
    if (match == 0)
        return false;
    if (IsPromotion(match) && !IsPromotion(move))
        return false;
    if (IsPromotion(move)) {
        match = 0;
        for (int i = 0; i < MAX_MOVES && list[i] != 0; ++i) {
            if (!(list[i] & MOVE_ILLEGAL) && (list[i] & MOVE_LOW_MASK) == (move & MOVE_LOW_MASK)) {
                match = list[i];
                break;
            }
        }
        if (match == 0)
            return false;
    }

    char disambiguation[3] = {};
    if (rival) {
        int n = 0;
        if (!fileShared || rankShared)
            disambiguation[n++] = FileLetter(from);
        if (fileShared)
            disambiguation[n++] = RankDigit(from);
    }
    return AppendSan(out, size, match, kind, SlotOn(position, to) != EMPTY, disambiguation);
}

bool AppendSan(
    char* out, size_t size, Move move, int kind, bool isCapture, const char* disambiguation)
{
    assert(kind >= KING && kind <= BLACK_PAWN);
    char text[16] = {};
    const size_t room = sizeof text;
    if (MoveKind(move) == MOVE_CASTLE_SHORT) {
        std::memcpy(text, "O-O", 4);
    } else if (MoveKind(move) == MOVE_CASTLE_LONG) {
        std::memcpy(text, "O-O-O", 6);
    } else {
        if (MoveKind(move) == MOVE_EN_PASSANT)
            isCapture = true;
        if (kind < WHITE_PAWN)
            AppendChar(text, room, pieceLetters[kind]);
        else if (isCapture)
            AppendChar(text, room, FileLetter(MoveFrom(move)));
        for (int i = 0; disambiguation && i < 2 && disambiguation[i]; ++i)
            AppendChar(text, room, disambiguation[i]);
        if (isCapture)
            AppendChar(text, room, 'x');
        AppendChar(text, room, FileLetter(MoveTo(move)));
        AppendChar(text, room, RankDigit(MoveTo(move)));
        if (IsPromotion(move)) {
            AppendChar(text, room, '=');
            AppendChar(text, room, pieceLetters[PromotionKind(move)]);
        }
    }
    AppendChar(text, room, ' ');

    const size_t used = strnlen(out, size);
    const size_t added = std::strlen(text);
    if (used + added >= size)
        return false; // no terminator within size, or no room for the text and a terminator
    std::memcpy(out + used, text, added + 1);
    return true;
}

bool AppendChar(char* text, size_t size, char c)
{
    const size_t used = strnlen(text, size);
    if (used + 1 >= size)
        return false;
    text[used] = c;
    text[used + 1] = '\0';
    return true;
}

int PieceOfLetter(char c)
{
    switch (c) {
    case 'K':
        return KING;
    case 'Q':
        return QUEEN;
    case 'R':
        return ROOK;
    case 'B':
        return BISHOP;
    case 'N':
        return KNIGHT;
    default:
        return -1;
    }
}

namespace {

// A SAN text taken apart; every field that the text does not give is -1.
struct SanParts {
    int piece = WHITE_PAWN; // WHITE_PAWN stands for a pawn of either colour
    int fromFile = -1;
    int fromRank = -1;
    int to = -1;
    int promotion = -1;
    Move castle = 0; // MOVE_CASTLE_SHORT or MOVE_CASTLE_LONG for castling
};

bool ParseSan(std::string s, SanParts& parts)
{
    while (!s.empty() && std::strchr("+#!?", s.back()) != nullptr)
        s.pop_back();
    if (s == "O-O" || s == "0-0") {
        parts.castle = MOVE_CASTLE_SHORT;
        return true;
    }
    if (s == "O-O-O" || s == "0-0-0") {
        parts.castle = MOVE_CASTLE_LONG;
        return true;
    }
    size_t begin = 0;
    if (!s.empty() && PieceOfLetter(s[0]) >= 0) {
        parts.piece = PieceOfLetter(s[0]);
        begin = 1;
    }
    // A promotion at the end, after the to-square or "=": "e8=Q", "e8Q", "exd8q".
    if (s.size() >= begin + 3) {
        const int kind
            = PieceOfLetter(static_cast<char>(std::toupper(static_cast<unsigned char>(s.back()))));
        const char before = s[s.size() - 2];
        if (kind > KING
            && (before == '=' || std::isdigit(static_cast<unsigned char>(before)) != 0)) {
            parts.promotion = kind;
            s.pop_back();
            if (s.back() == '=')
                s.pop_back();
        }
    }
    if (s.size() < begin + 2)
        return false;
    const int to = SquareFromText(s[s.size() - 2], s[s.size() - 1]);
    if (to < 0)
        return false;
    parts.to = to;
    for (size_t i = begin; i + 2 < s.size(); ++i) {
        const char c = s[i];
        if (c >= 'a' && c <= 'h' && parts.fromFile < 0)
            parts.fromFile = c - 'a';
        else if (c >= '1' && c <= '8' && parts.fromRank < 0)
            parts.fromRank = c - '1';
        else if (c != 'x' && c != ':' && c != '-')
            return false;
    }
    return true;
}

bool MatchesSan(Move move, const SanParts& parts, const Position& position)
{
    if (parts.castle != 0)
        return MoveKind(move) == parts.castle;
    if (MoveTo(move) != parts.to)
        return false;
    const int from = MoveFrom(move);
    const int kind = position.pieceKind[position.board[from]];
    const bool pawn = kind == WHITE_PAWN || kind == BLACK_PAWN;
    if (parts.piece == WHITE_PAWN ? !pawn : kind != parts.piece)
        return false;
    if (parts.fromFile >= 0 && FileOf(from) != parts.fromFile)
        return false;
    if (parts.fromRank >= 0 && RankOf(from) != parts.fromRank)
        return false;
    if (IsPromotion(move))
        return PromotionKind(move) == parts.promotion;
    return parts.promotion < 0;
}

} // namespace

Move ReadSan(const std::string& san, const Move* list, const Position& position, bool& ambiguous)
{
    ambiguous = false;
    SanParts parts;
    if (!ParseSan(san, parts))
        return 0;
    Move found = 0;
    for (const Move* m = list; *m != 0; ++m) {
        if ((*m & MOVE_ILLEGAL) != 0 || !MatchesSan(*m, parts, position))
            continue;
        if (found != 0) {
            ambiguous = true;
            return 0;
        }
        found = *m & MOVE_LOW_MASK;
    }
    return found;
}

bool IsSanCastling(const std::string& san)
{
    SanParts parts;
    return ParseSan(san, parts) && parts.castle != 0;
}

namespace {

// The square of the rook that castling move m of the king on its from-square uses in p.
int CastlingRookSquare(const Position& p, Move m)
{
    const int side = RankOf(MoveTo(m)) == 0 ? WHITE : BLACK;
    return p.pieceSquare[CastlingRookFor(side, MoveKind(m) == MOVE_CASTLE_SHORT).slot];
}

} // namespace

std::string UciMoveText(Move move, const Position& position, bool chess960)
{
    constexpr const char* PROMOTION_LETTERS = "kqrbnpp"; // by kind
    const int to = chess960 && IsCastling(move) ? CastlingRookSquare(position, move) : MoveTo(move);
    std::string text;
    for (const int square : { MoveFrom(move), to }) {
        text += FileLetter(square);
        text += RankDigit(square);
    }
    if (IsPromotion(move))
        text += PROMOTION_LETTERS[PromotionKind(move)];
    return text;
}

Move Chess960UciMove(Move move, const Move* list, const Position& position)
{
    if (MoveKind(move) != MOVE_NORMAL)
        return move;
    bool plain = false;
    Move castling = 0;
    for (int i = 0; i < MAX_MOVES && list[i] != 0; ++i) {
        const Move entry = list[i] & MOVE_LOW_MASK & ~MOVE_ILLEGAL;
        if (IsCastling(entry)) {
            if (MoveFrom(entry) == MoveFrom(move)
                && CastlingRookSquare(position, entry) == MoveTo(move))
                return entry;
            if ((entry & MOVE_SQUARES_MASK) == (move & MOVE_SQUARES_MASK))
                castling = entry;
        } else if ((entry & MOVE_SQUARES_MASK) == (move & MOVE_SQUARES_MASK)) {
            plain = true;
        }
    }
    return castling != 0 && !plain ? 0 : move;
}
