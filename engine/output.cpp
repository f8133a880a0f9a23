/*
 * Turns move results and notices into lines of text and picks the channel each goes out on. Move
 * reports and user messages go through SendOutput, while warnings go straight to standard error. A
 * notice follows the one pointer kept here, so SetNotifier has to run before Notify for a front
 * end to receive it.
 */
#include "engine/output.h"

#include <string>
#include <unistd.h>

#include "engine/game.h"

namespace {

void (*frontEndNotifier)(const std::string& text) = nullptr;

} // namespace

// The refusal and out-of-memory cases append text, so it must not be null there; the game-end
// cases ignore it.
void ReportMoveResult(const Game& game, int code, const char* text)
{
    std::string line;
    switch (code) {
    case PLAY_INTO_CHECK:
        line = std::string("Illegal move (error): ") + text + "\n";
        break;
    case PLAY_NOT_FOUND:
        line = std::string("Illegal move: ") + text + "\n";
        break;
    case PLAY_NEEDS_PROMOTION:
        line = std::string("Illegal move (promote?): ") + text + "\n";
        break;
    case PLAY_MATE:
        // The side to move is the one mated: Black to move gives 1-0.
        line = game.sideToMove == BLACK ? "1-0 {White mates}\n" : "0-1 {Black mates}\n";
        break;
    case PLAY_STALEMATE:
        line = "1/2-1/2 {Stalemate}\n";
        break;
    case PLAY_REPETITION:
        line = "1/2-1/2 {Triple repetition}\n";
        break;
    case PLAY_FIFTY_MOVES:
        line = "1/2-1/2 {50 moves rule}\n";
        break;
    case PLAY_INSUFFICIENT:
        line = "1/2-1/2 {Insufficient material}\n";
        break;
    case REPORT_RESIGN:
        line = "resign\n";
        break;
    case PLAY_NO_ROOM: // the game record could not grow: the move was not played
        line = std::string("Error (out of memory): ") + text + "\n";
        break;
    default:
        break;
    }
    // A code without a case sends an empty string, which still flushes.
    SendOutput(line);
}

void Warn(const std::string& text)
{
    const std::string line = "tolvane: " + text + "\n";
    // A failed or short write is ignored, so a warning may be lost.
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line.data(), line.size());
}

void Notify(const std::string& text)
{
    if (frontEndNotifier != nullptr)
        frontEndNotifier(text);
    else
        Warn(text);
}

void TellUser(const std::string& text)
{
    SendOutput("telluser " + text + "\n");
}

void SetNotifier(void (*notifier)(const std::string& text))
{
    frontEndNotifier = notifier;
}
