/*
 * Builds one line of text per move and appends it to a single log file; with none open, writing
 * does nothing. A move must be logged before it is played, since its number, side marker and SAN
 * come from the position it is played in. The last variation written is kept between engine moves,
 * so that a repeated one leaves the braces empty.
 */
#include "engine/gamelog.h"

#include <cstdio>
#include <cstring>

#include "board/notation.h"
#include "engine/game.h"
#include "search/classic/pv.h"

Move loggedPv[VARIATION_WORDS] = {};

namespace {

std::FILE* logFile = nullptr;

// Room for the score text: "+MAT32700 " and the like, with margin.
constexpr size_t SCORE_TEXT_SIZE = 32;

void WriteLog(const std::string& text)
{
    if (logFile != nullptr)
        std::fwrite(text.data(), 1, text.size(), logFile);
}

} // namespace

bool OpenGameLog(const char* programName)
{
    return OpenGameLogFile(std::string(programName) + ".log");
}

bool OpenGameLogFile(const std::string& name)
{
    // Reopening would otherwise lose the handle of a log still open.
    CloseGameLog();
    logFile = std::fopen(name.c_str(), "w+");
    return logFile != nullptr;
}

void CloseGameLog()
{
    if (logFile == nullptr)
        return;
    std::fclose(logFile);
    logFile = nullptr;
}

namespace {

// The line of move with braced between its braces.
void LogMoveLine(const Game& game, Move move, const std::string& braced)
{
    // gamePly is -1 before the first move: -1 and 0 give move 1, 1 and 2 give move 2.
    std::string line = std::to_string((game.gamePly + 1) / 2 + 1);
    line += game.sideToMove == BLACK ? "... " : ".   ";
    char san[SAN_TEXT_SIZE] = "";
    MoveToSan(san, sizeof san, move & MOVE_LOW_MASK, game.moveList, game.position);
    line += san;
    line += '{';
    line += braced;
    line += "}\n";
    WriteLog(line);
}

} // namespace

void LogMove(const Game& game, Move move)
{
    LogMoveLine(game, move, "");
}

void LogEngineMove(const Game& game, const SearchResult& result)
{
    LogMoveLine(game, result.move, PvLogText(result.lastScore, result.pv));
}

void LogNewGame()
{
    WriteLog("----\n");
}

std::string PvLogText(int score, const Move* pv)
{
    std::string text;
    // The whole array is compared, so pv must have VARIATION_WORDS readable words even when its
    // variation is shorter.
    if (std::memcmp(pv, loggedPv, sizeof loggedPv) == 0)
        return text;
    char scoreText[SCORE_TEXT_SIZE] = "";
    FormatScore(scoreText, score);
    text = scoreText;
    for (int i = 0; i < VARIATION_WORDS && pv[i] != 0; ++i) {
        char move[MOVE_TEXT_SIZE];
        MoveToText(pv[i], move);
        text += move;
        text += ' ';
    }
    std::memcpy(loggedPv, pv, sizeof loggedPv);
    return text;
}
