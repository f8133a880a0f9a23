#include "frontend/xboardext.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "board/notation.h"
#include "engine/core.h"
#include "engine/game.h"
#include "engine/gamelog.h"
#include "engine/gamesetup.h"
#include "engine/output.h"
#include "engine/searchview.h"
#include "engine/settings.h"
#include "engine/settingtable.h"
#include "engine/startup.h"
#include "platform/atomic.h"
#include "platform/text.h"
#include "platform/thread.h"
#include "platform/ticks.h"

namespace {

// Leading blanks off, trailing blanks off.
std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool StartsWith(const std::string& line, const char* prefix)
{
    return line.compare(0, std::strlen(prefix), prefix) == 0;
}

// The text after a command word, as typed, without its surrounding blanks.
std::string Argument(const std::string& typed, size_t wordLength)
{
    return typed.size() > wordLength ? Trim(typed.substr(wordLength)) : "";
}

// ---- Analysis ----

// The legal moves of the game position (their low halves), zero-terminated.
std::vector<Move> LegalMoves(const Game& game)
{
    std::vector<Move> moves;
    for (const Move* m = game.moveList; *m != 0; ++m)
        if ((*m & MOVE_ILLEGAL) == 0)
            moves.push_back(*m & MOVE_LOW_MASK);
    moves.push_back(0);
    return moves;
}

void StartAnalysis(Game& game, ExtendedSession& session)
{
    StopSearch();
    // A restriction holds for the position it was made in.
    if (session.restricted && LegalMoves(game) != session.legalAtRestriction)
        session.restricted = false;
    if (session.restricted && session.analysed.size() <= 1)
        return; // every move excluded: nothing to analyse
    game.ponderMove = 0; // no reply of an earlier search counts as a ponder hit
    ClearSearchProgress();
    session.analysisStart = TickCount();
    // Thinks on the game position without a clock until stopped; plays and announces nothing.
    // Until then GO waits, as during any search of the engine's move.
    SearchJob job;
    job.game = &game;
    job.mode = SearchMode::Answer;
    job.holdAnswer = true;
    job.limits.infinite = true;
    job.listener = PostedThinking();
    job.skipBook = true; // a search to watch: no answer from the book
    if (session.restricted)
        job.rootMoves = session.analysed.data();
    [[maybe_unused]] const bool started = StartSearch(job);
}

// "exclude MOVE", "include MOVE", "exclude all", "include all": the root moves analysis keeps
// to in this position, from the analysis that follows on (the classic search analyses every
// move). A running analysis is stopped, to resume with the change.
void ExcludeOrInclude(
    const Game& game, ExtendedSession& session, const std::string& typed, const std::string& upper)
{
    const bool exclude = upper[0] == 'E';
    const std::string word = Trim(upper.substr(7));
    if (session.analysing)
        StopSearch();
    const std::vector<Move> legal = LegalMoves(game);
    if (!session.restricted || legal != session.legalAtRestriction) {
        session.analysed = legal;
        session.legalAtRestriction = legal;
    }
    session.restricted = true;
    std::vector<Move>& kept = session.analysed;
    if (word == "ALL") {
        kept = exclude ? std::vector<Move> { 0 } : legal;
    } else {
        std::string text = word;
        const Move move = ParseMove(text.data(), game.sideToMove) & MOVE_LOW_MASK;
        if (move == 0 || std::find(legal.begin(), legal.end(), move) == legal.end()) {
            SendOutput("Error (command not legal now): " + typed + "\n");
            return;
        }
        kept.erase(std::remove(kept.begin(), kept.end(), move), kept.end());
        if (!exclude)
            kept.insert(kept.end() - 1, move);
    }
    if (AtomicRead(settings.searchKind) != SEARCH_MODERN)
        SendOutput("# " + typed + ": the classic search analyses every move\n");
}

void StopAnalysis(Game& game)
{
    StopSearch();
    game.ponderMove = 0;
}

// ".": "stat01: time nodes depth moves-left moves-total move", the move being searched.
void SendStatus(const ExtendedSession& session)
{
    const RootProgress progress = SearchProgress();
    const uint32_t centiseconds = (TickCount() - session.analysisStart) / 10;
    std::string line = "stat01: " + std::to_string(centiseconds) + " "
        + std::to_string(progress.nodes) + " " + std::to_string(progress.iteration) + " "
        + std::to_string(progress.moveCount - progress.moveNumber) + " "
        + std::to_string(progress.moveCount);
    if (progress.move != 0) {
        char text[MOVE_TEXT_SIZE];
        MoveToText(progress.move, text);
        line += std::string(" ") + text;
    }
    SendOutput(line + "\n");
}

// A move typed during analysis: played (or refused as in play), and the analysis goes on
// from the new position. false when the line is no move.
bool AnalysisMove(Game& game, ExtendedSession& session, const std::string& upper)
{
    if (!PlayUserMove(game, upper))
        return false;
    session.restricted = false;
    StartAnalysis(game, session);
    return true;
}

// Tables may be changed only when no search of the engine's move would be cut short: none runs,
// or it ponders after its move, or it analyses (and resumes after the change). Otherwise the
// line gets the not-now error and false.
bool StopForChange(const ExtendedSession& session, const std::string& line)
{
    if (AtomicRead(searchRunning) != 0 && AtomicRead(searchMovePlayed) == 0 && !session.analysing) {
        SendOutput("Error (command not legal now): " + line + "\n");
        return false;
    }
    StopSearch();
    return true;
}

// ---- Feature reply and options ----

// What the feature reply says of a setting: "NAME -KIND VALUES".
std::string OptionText(const Game& game, const Setting& setting)
{
    const std::string name = setting.xboard.name;
    const std::string now = SettingNow(game, setting);
    switch (setting.kind) {
    case SettingKind::Spin:
        return name + " -spin " + now + " " + std::to_string(setting.low()) + " "
            + std::to_string(setting.high());
    case SettingKind::Check:
        return name + " -check " + now;
    case SettingKind::Combo: {
        std::string text = name + " -combo ";
        for (const char* const* choice = setting.choices; *choice != nullptr; ++choice)
            text += std::string(choice == setting.choices ? "" : " /// ")
                + (now == *choice ? "*" : "") + *choice;
        return text;
    }
    case SettingKind::Path:
        return name + " -path " + now;
    case SettingKind::Button:
    case SettingKind::Value:
        break;
    }
    return name + " -button";
}

void SendFeatures(const Game& game)
{
    std::string text = std::string("feature myname=\"") + engineName
        + "a\" name=1 ping=1 setboard=1 sigint=0 analyze=1 colors=0 memory=1 smp=1 "
          "exclude=1 egt=\"gaviota\" variants=\"normal,fischerandom\"\n";
    for (const Setting* setting : XboardSettings())
        text += "feature option=\"" + OptionText(game, *setting) + "\"\n";
    text += "feature done=1\n";
    SendOutput(text);
}

// Changes a setting to value for the line typed: a value the setting does not take gets false;
// a change that would cut a search of the engine's move short gets the not-now error.
bool ChangeSetting(Game& game, const ExtendedSession& session, const Setting& setting,
    const std::string& value, const std::string& typed)
{
    if (!setting.accepts(value))
        return false;
    if (setting.needsIdle && !StopForChange(session, typed))
        return true;
    const SettingOutcome outcome = ApplySetting(game, setting, value);
    if (!outcome.note.empty())
        Warn(outcome.note);
    if (outcome.noMemory)
        SendOutput("Error (out of memory): " + typed + "\n");
    return true;
}

// "option NAME=VALUE" for the announced options.
void SetOption(Game& game, const ExtendedSession& session, const std::string& typed)
{
    const std::string text = Argument(typed, 6);
    const size_t equals = text.find('=');
    const std::string name = Trim(text.substr(0, equals));
    const std::string value = equals == std::string::npos ? "" : Trim(text.substr(equals + 1));
    const Setting* setting = FindXboardSetting(name);
    if (setting == nullptr)
        SendOutput("Error (unknown option): " + name + "\n");
    else if (equals == std::string::npos || !ChangeSetting(game, session, *setting, value, typed))
        SendOutput("Error (bad option value): " + text + "\n");
}

// ---- Commands ----

void Ping(const std::string& typed)
{
    SendOutput("pong " + Argument(typed, 4) + "\n");
}

void SetBoard(Game& game, const std::string& typed)
{
    const std::string fen = Argument(typed, 8);
    StopSearch();
    if (SetupFromWholeFen(game, fen) != 0) {
        SendOutput("Error (illegal position): " + fen + "\n");
        const std::string fault = WholeFenFault(fen);
        if (!fault.empty())
            Warn("setboard: " + fault);
        return;
    }
    LogNewGame();
}

// "sd N" and "st N": a depth or seconds per move, 0 for none; above high, high (said on
// standard error, naming what is taken).
void SetPerMove(const std::string& typed, int& setting, int high, const char* most)
{
    const std::string text = Argument(typed, 2);
    int64_t value = 0;
    if (!ReadClampedNumber(text, INT64_MIN, INT64_MAX, value) || value < 0) {
        SendOutput("Error (command not legal): " + typed + "\n");
        return;
    }
    if (value > high) {
        Warn(typed.substr(0, 2) + " " + text + " is above " + std::to_string(high) + ", " + most
            + "; using " + std::to_string(high));
        value = high;
    }
    setting = static_cast<int>(value);
}

void Memory(Game& game, const ExtendedSession& session, const std::string& typed)
{
    if (!ChangeSetting(game, session, *FindXboardSetting("Hash"), Argument(typed, 6), typed))
        SendOutput("Error (command not legal): " + typed + "\n");
}

// "cores N": the modern search's threads from its next search on (a running one keeps its own).
void Cores(const std::string& typed)
{
    std::string note;
    const int count = ReadThreadCount(Argument(typed, 5), "cores ", note);
    if (count < 1) {
        SendOutput("Error (command not legal): " + typed + "\n");
        return;
    }
    if (!note.empty())
        Warn(note);
    SetThreadCount(count);
    PrepareSearch();
}

void EgtPath(const ExtendedSession& session, const std::string& typed)
{
    const std::string text = Argument(typed, 7);
    const size_t blank = text.find_first_of(" \t");
    const std::string kind = text.substr(0, blank);
    if (strcasecmp(kind.c_str(), "gaviota") != 0 || blank == std::string::npos) {
        SendOutput("Error (command not legal): " + typed + "\n");
        return;
    }
    if (StopForChange(session, typed)) [[maybe_unused]]
        const bool taken = SetTablebasePath(Trim(text.substr(blank)));
}

// "variant NAME": fischerandom makes the set-ups that follow Chess960 ones (castling rights by
// rook file, castling still written O-O and O-O-O); normal makes them standard again, as "new"
// does. Other variants are refused.
void Variant(Game& game, const std::string& typed)
{
    const std::string name = Argument(typed, 7);
    if (strcasecmp(name.c_str(), "fischerandom") == 0 || strcasecmp(name.c_str(), "normal") == 0) {
        StopSearch();
        game.chess960 = strcasecmp(name.c_str(), "fischerandom") == 0;
    } else {
        SendOutput("Error (variant not supported): " + name + "\n");
    }
}

// The commands a front end sends that need no answer from this engine.
bool IsSilentlyAccepted(const std::string& upper)
{
    for (const char* word : { "RANDOM", "COMPUTER", "HINT", "BK", "DRAW" })
        if (upper == word)
            return true;
    for (const char* prefix : { "REJECTED ", "RATING ", "ICS " })
        if (StartsWith(upper, prefix))
            return true;
    return false;
}

bool IsCommandWord(const std::string& upper, const char* word)
{
    const size_t length = std::strlen(word);
    return StartsWith(upper, word) && (upper.size() == length || upper[length] == ' ');
}

} // namespace

bool HandleExtendedCommand(
    Game& game, ExtendedSession& session, const std::string& typed, const std::string& upper)
{
    if (StartsWith(upper, "PROTOVER 2")) {
        SendFeatures(game);
    } else if (IsCommandWord(upper, "PING")) {
        Ping(typed);
    } else if (IsCommandWord(upper, "SETBOARD")) {
        SetBoard(game, typed);
        session.restricted = false;
    } else if (IsCommandWord(upper, "VARIANT")) {
        Variant(game, typed);
    } else if (upper == "NEW") {
        game.chess960 = false; // a new game is standard chess until "variant" says otherwise
        return false; // and then the plain command sets it up
    } else if (IsCommandWord(upper, "SD")) {
        SetPerMove(typed, session.depthPerMove, ITERATION_LIMIT, "the deepest search");
    } else if (IsCommandWord(upper, "ST")) {
        SetPerMove(typed, session.secondsPerMove, PONDER_SECONDS, "the longest search");
    } else if (IsCommandWord(upper, "MEMORY")) {
        Memory(game, session, typed);
    } else if (IsCommandWord(upper, "CORES")) {
        Cores(typed);
    } else if (IsCommandWord(upper, "EGTPATH")) {
        EgtPath(session, typed);
    } else if (IsCommandWord(upper, "OPTION")) {
        SetOption(game, session, typed);
    } else if (upper == "ANALYZE") {
        session.analysing = true;
        StartAnalysis(game, session);
    } else if (upper == "EXIT" && session.analysing) {
        session.analysing = false;
        StopAnalysis(game);
    } else if (upper == "." && session.analysing) {
        SendStatus(session);
    } else if (IsCommandWord(upper, "EXCLUDE") || IsCommandWord(upper, "INCLUDE")) {
        ExcludeOrInclude(game, session, typed, upper);
    } else if (upper == "?" && session.analysing) {
        // analysis has no move to play
    } else if (IsSilentlyAccepted(upper)) {
        // nothing to do
    } else if (session.analysing) {
        return AnalysisMove(game, session, upper);
    } else {
        return false;
    }
    AfterCommand(game, session); // an analysis stopped for a change goes on
    return true;
}

void AfterCommand(Game& game, ExtendedSession& session)
{
    if (session.analysing && AtomicRead(searchRunning) == 0)
        StartAnalysis(game, session);
}

bool PerMoveLimits(const ExtendedSession& session, int& depth, int& seconds)
{
    if (extendedMode == 0)
        return false;
    depth = session.depthPerMove;
    seconds = session.secondsPerMove;
    return session.depthPerMove > 0 || session.secondsPerMove > 0;
}

bool Analysing(const ExtendedSession& session)
{
    return session.analysing;
}
