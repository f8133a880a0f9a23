#include "engine/gamelog.h"

#include <cstdio>
#include <cstring>

#include "board/notation.h"
#include "engine/game.h"
#include "search/classic/pv.h"

Move loggedPv[PV_LINE_WORDS] = {};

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

void LogMove(Move move, bool engineMove)
{
    std::string line = std::to_string((engine.gamePly + 1) / 2 + 1);
    line += engine.sideToMove == BLACK ? "... " : ".   ";
    char san[SAN_TEXT_SIZE] = "";
    MoveToSan(san, sizeof san, move & MOVE_LOW_MASK, engine.moveList, engine.position);
    line += san;
    line += '{';
    if (engineMove)
        line += PvLogText();
    line += "}\n";
    WriteLog(line);
}

void LogNewGame()
{
    WriteLog("----\n");
}

std::string PvLogText()
{
    std::string text;
    Move shown[PV_LINE_WORDS];
    CopyShownPv(shown);
    if (std::memcmp(shown, loggedPv, sizeof shown) == 0)
        return text;
    char score[SCORE_TEXT_SIZE] = "";
    FormatScore(score, engine.lastScore);
    text = score;
    for (int i = 0; i < PV_LINE_WORDS && shown[i] != 0; ++i) {
        char move[MOVE_TEXT_SIZE];
        MoveToText(shown[i], move);
        text += move;
        text += ' ';
    }
    std::memcpy(loggedPv, shown, sizeof shown);
    return text;
}
