#include "engine/positionfile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/notation.h"
#include "board/placement.h"
#include "engine/game.h"
#include "engine/gamesetup.h"
#include "engine/input.h"
#include "engine/setupsnapshot.h"
#include "eval/prepare.h"
#include "platform/file.h"

namespace {

// Position files and EDIT lines are looked at up to this many characters.
constexpr size_t SETUP_LINE_BOUND = 63;

// Reads one line of file, without its line end; keeps at most bound characters (0: all).
// Returns false at the end of the file.
bool ReadFileLine(std::FILE* file, std::string& line, size_t bound)
{
    line.clear();
    int c = std::fgetc(file);
    if (c == EOF)
        return false;
    for (; c != EOF && c != '\n'; c = std::fgetc(file))
        if (bound == 0 || line.size() < bound)
            line += static_cast<char>(c);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

// The square named by a file letter and a rank digit (either case) at text[at], or -1.
int ReadSquare(const std::string& text, size_t at)
{
    if (text.size() < at + 2)
        return -1;
    return SquareFromText(
        static_cast<char>(std::tolower(static_cast<unsigned char>(text[at]))), text[at + 1]);
}

// Kind of a piece letter (KING..KNIGHT) in a set of letters, or -1.
int PieceKind(char letter, const char* letters)
{
    for (int kind = KING; kind <= KNIGHT; ++kind)
        if (letters[kind] == letter)
            return kind;
    return -1;
}

// Puts a piece of kind, or a pawn for WHITE_PAWN, on an empty square; the slot or -1.
int Place(Position& placement, int colour, int kind, int square)
{
    if (kind == WHITE_PAWN)
        return PlacePawn(placement, colour, square);
    return PlacePiece(placement, colour, kind, square);
}

bool BothKingsPresent(const Position& placement)
{
    return placement.pieceSquare[SLOT_KING] >= 0
        && placement.pieceSquare[BLACK_BASE + SLOT_KING] >= 0;
}

// A move line of a game file: move numbers skipped, moves played until the line ends, a word
// is no move, or a move is refused. Returns the first nonzero PlayMove code, else 0.
int PlayMoveLine(Game& game, char* p)
{
    auto atBreak = [](char c) { return c == ' ' || c == '\t' || c == '\0'; };
    for (;;) {
        while (*p == ' ' || *p == '\t')
            ++p;
        if (*p == '\0' || *p == '.')
            return 0;
        if (std::isdigit(static_cast<unsigned char>(*p))) {
            while (!atBreak(*p))
                ++p;
            continue;
        }
        const Move move = ParseMove(p, game.sideToMove);
        if (move == 0)
            return 0;
        const int code = game.PlayMove(move);
        if (code != PLAY_OK)
            return code;
        while (!atBreak(*p))
            ++p;
    }
}

// The current game as its start position and its moves, so that it can be played again after
// a game file has replaced it.
struct GameReplay {
    SetupSnapshot start;
    std::vector<Move> moves;
    int lastBookPly = -1;
    int setupMoves = 0;
    int resultLearnt = 0;
    int lowScoreCount = 0;
    int phase = PHASE_OPENING; // a set-up starts it afresh; the game's own phase comes back

    void Capture(Game& game)
    {
        lastBookPly = game.book.lastBookPly;
        setupMoves = game.setupMoves;
        resultLearnt = game.resultLearnt;
        lowScoreCount = game.lowScoreCount;
        phase = game.position.phase;
        SetupSnapshot now;
        SaveSetup(game, now);
        moves.clear();
        for (int ply = game.gamePly; ply >= 0; --ply) {
            const HistoryEntry& entry = game.history[ply];
            moves.push_back(entry.move);
            game.UnmakeMove(entry);
            game.UnpackCastling(entry.castling);
        }
        SaveSetup(game, start);
        RestoreSetup(game, now);
        std::reverse(moves.begin(), moves.end());
    }

    void Replay(Game& game) const
    {
        RestoreSetup(game, start);
        [[maybe_unused]] const int status = FinishSetup(game, start.sideToMove);
        for (const Move move : moves)
            if (game.PlayMove(move) < 0)
                break;
        game.book.lastBookPly = lastBookPly;
        game.setupMoves = setupMoves;
        game.resultLearnt = resultLearnt;
        game.lowScoreCount = lowScoreCount;
        game.position.phase = phase;
    }
};

} // namespace

// The pieces are placed on a copy of the game's placement, which becomes the game only when
// both kings stand on it; otherwise the position before stands.
void EditMode(Game& game, int side)
{
    Position placement {};
    game.SavePlacement(placement);
    int colour = WHITE;
    std::string line;
    while (ReadInputLine(line, SETUP_LINE_BOUND) == InputResult::Line) {
        UpperCase(line.data());
        if (line == ".")
            break;
        if (line == "C") {
            colour ^= 1;
            continue;
        }
        if (line == "#") {
            ClearBoard(placement);
            continue;
        }
        const int square = ReadSquare(line, 1);
        if (square < 0)
            continue;
        if (line[0] == 'X') {
            ClearSquare(placement, square);
            continue;
        }
        const int kind = line[0] == 'P' ? WHITE_PAWN : PieceKind(line[0], ENGLISH_LETTERS);
        if (kind < 0)
            continue;
        // A new piece replaces whatever stood on its square.
        const int previous = placement.board[square];
        ClearSquare(placement, square);
        if (Place(placement, colour, kind, square) < 0 && previous != EMPTY) {
            placement.board[square] = previous;
            placement.pieceSquare[previous] = square;
        }
    }
    if (!BothKingsPresent(placement))
        return;
    DeriveCastling(placement);
    game.LoadPlacement(placement);
    [[maybe_unused]] const int status = FinishSetup(game, side);
}

int LoadPositionFile(Game& game, const char* name)
{
    std::FILE* file = OpenRegularFileForReading(name);
    if (file == nullptr)
        return -1;
    Position placement {};
    game.SavePlacement(placement);
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
        placement.pieceSquare[slot] = NO_SQUARE;
        placement.pieceValue[slot] = 0;
    }
    for (int32_t& square : placement.board)
        square = EMPTY;

    int colour = WHITE;
    bool placed = true;
    std::string line;
    while (placed && ReadFileLine(file, line, SETUP_LINE_BOUND)) {
        for (char& c : line)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (line.empty())
            continue;
        const char first = line[0];
        if (first == 'b' || first == 'n') {
            colour = first == 'n' ? BLACK : WHITE;
            continue;
        }
        const int kind = first == 'p' ? WHITE_PAWN : PieceKind(first, "rdtfc");
        if (kind >= 0)
            placed = Place(placement, colour, kind, ReadSquare(line, 1)) >= 0;
    }
    std::fclose(file);
    if (!placed || !BothKingsPresent(placement))
        return -2;
    DeriveCastling(placement);
    game.LoadPlacement(placement);
    [[maybe_unused]] const int status = FinishSetup(game, colour == BLACK ? WHITE : BLACK);
    return 0;
}

int LoadGameFile(Game& game, const char* name)
{
    std::FILE* file = OpenRegularFileForReading(name);
    if (file == nullptr)
        return GAME_FILE_REFUSED;
    GameReplay before;
    before.Capture(game);
    game.NewGame();
    game.SetupStart();
    int err = 0;
    std::string line;
    while (err == 0 && ReadFileLine(file, line, 0)) {
        size_t at = line.find_first_not_of(" \t");
        if (at == std::string::npos)
            continue;
        char* p = line.data() + at;
        if (line.compare(at, 4, "[FEN") == 0) {
            p += 4;
            if (*p == ':')
                ++p;
            if (SetupFromFen(game, p) != 0) {
                std::fclose(file);
                before.Replay(game);
                return GAME_FILE_REFUSED;
            }
        } else if (std::isalnum(static_cast<unsigned char>(*p))) {
            err = PlayMoveLine(game, p);
        }
    }
    std::fclose(file);
    return err;
}
