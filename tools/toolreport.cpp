/*
 * Turns bad input into one error line on standard error and the exit status that goes with it. The
 * number readers and RefuseFen all report through ToolError, which gives the line its form. For a
 * refused FEN the reason is worked out afterwards: FenRefusal walks the text again on a board of
 * its own and names the first thing that stops it, so its walk has to stay in step with the
 * engine's reader.
 */
#include "tools/toolreport.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/placement.h"
#include "board/position.h"
#include "platform/text.h"

// Starts set, so a bench function called outside RunBench's loop over the parts prints its lines
// too; that loop clears it after the first run and sets it again when a part is done.
bool benchDetail = true;

bool ParseToolNumber(
    const char* command, const char* what, const char* text, int low, int high, int& value)
{
    if (!ReadWholeNumber(text, low, high, value)) {
        ToolError(command,
            std::string(what) + " '" + text + "': not a whole number from " + std::to_string(low)
                + " to " + std::to_string(high));
        return false;
    }
    return true;
}

bool ParseToolReal(const char* command, const std::string& what, const char* text, double low,
    double high, bool lowOpen, double& value)
{
    char* end = nullptr;
    value = std::strtod(text, &end);
    // An empty text also leaves end at the terminator, hence the first test; the second refuses
    // trailing characters, as in 1.5x. NaN fails the comparisons and is refused. value is
    // overwritten even on refusal.
    if (*text != '\0' && *end == '\0' && (lowOpen ? value > low : value >= low) && value <= high)
        return true;
    char range[64];
    std::snprintf(range, sizeof range, lowOpen ? "above %g up to %g" : "from %g to %g", low, high);
    ToolError(command, what + " '" + text + "': not a number " + range);
    return false;
}

int ToolError(const char* command, const std::string& message)
{
    std::fprintf(stderr, "tolvane-tool: %s: %s\n", command, message.c_str());
    return TOOL_ERROR;
}

// Why the engine's FEN reader refuses text, found by walking it as the reader does: the
// placement rank by rank (a digit skips squares, a piece letter places, any other character
// takes a square, one character after each rank is passed over), then both kings, then the side.
std::string FenRefusal(const char* text)
{
    Position p {};
    ClearBoard(p);
    const char* at = text;
    while (*at == ' ' || *at == '\t')
        ++at;
    int file = 0;
    for (int rankBase = 56; rankBase >= 0;) {
        const char c = *at;
        const std::string rank = std::to_string(rankBase / 8 + 1);
        if (c == '\0')
            return "placement: the text ends in rank " + rank + " (a rank needs 8 squares)";
        ++at;
        // file is at most 7 here, so the square stays within 0 to 63: rankBase 24 with file 4
        // gives 28, named e4 below from 28 % 8 = 4 and 28 / 8 = 3.
        const int square = rankBase + file;
        const char* letters = "KQRBNP"; // the kinds in order, then the pawn
        constexpr int PAWN_LETTER = 5;
        const char* found = std::strchr(letters, std::toupper(static_cast<unsigned char>(c)));
        if (c >= '0' && c <= '9') {
            file += c - '0';
        } else {
            if (found != nullptr && *found != '\0') {
                const int isBlack = c >= 'a' ? 1 : 0;
                const int kind = static_cast<int>(found - letters);
                const bool placed = kind == PAWN_LETTER ? PlacePawn(p, isBlack, square) >= 0
                                                        : PlacePiece(p, isBlack, kind, square) >= 0;
                if (!placed) {
                    char name[3] = { static_cast<char>('a' + square % 8),
                        static_cast<char>('1' + square / 8), '\0' };
                    const std::string why = kind == KING ? "a second king"
                        : kind == PAWN_LETTER && (square < 8 || square >= 56)
                        ? "a pawn on the first or last rank"
                        : "more pieces than a side has room for";
                    return std::string("placement: '") + c + "' on " + name + ": " + why;
                }
            }
            file += 1;
        }
        // A rank ends once its count reaches or passes 8: p8 gives 1 + 8 = 9 and ends it just as 8
        // does, with nothing carried into the next rank.
        if (file > 7) {
            if (*at == '\0' && rankBase == 0)
                return "placement: the text ends after rank 1 (no side to move follows)";
            if (*at == '\0')
                return "placement: the text ends after rank " + rank + " (a placement has 8 ranks)";
            ++at;
            rankBase -= 8;
            file = 0;
        }
    }
    if (p.pieceSquare[SLOT_KING] < 0)
        return "placement: no white king (K)";
    if (p.pieceSquare[BLACK_BASE + SLOT_KING] < 0)
        return "placement: no black king (k)";
    while (*at == ' ' || *at == '\t')
        ++at;
    if (*at != '\0') // a side to move is there: the castling field names rooks by file
        return "castling: rook files (Shredder-FEN) are read only with --960";
    return "side to move: missing after the placement (w or b)";
}

int RefuseFen(const char* command, const char* fen, int setupResult)
{
    // A side left in check has no faulty character to find, so this result is told apart before
    // the text is walked.
    const std::string reason = setupResult == static_cast<int>(MOVE_ILLEGAL)
        ? "the side not to move is in check"
        : FenRefusal(fen != nullptr ? fen : "");
    return ToolError(command, std::string("FEN '") + (fen != nullptr ? fen : "") + "': " + reason);
}
