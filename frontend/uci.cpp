#include "frontend/uci.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <initializer_list>
#include <sstream>
#include <strings.h>
#include <vector>

#include "board/movegen.h"
#include "board/notation.h"
#include "engine/core.h"
#include "engine/game.h"
#include "engine/gamesetup.h"
#include "engine/input.h"
#include "engine/output.h"
#include "engine/searchview.h"
#include "engine/settings.h"
#include "engine/settingtable.h"
#include "engine/startup.h"
#include "engine/timecontrol.h"
#include "platform/atomic.h"
#include "platform/text.h"
#include "platform/thread.h"
#include "platform/ticks.h"

namespace {

constexpr const char* AUTHOR = "the tolvane developers";
// How UCI names the empty value of a string option.
constexpr const char* EMPTY_STRING = "<empty>";
// A "go" with words that cannot be read, whose readable rest sets no limit, searches this long.
constexpr int64_t UNREAD_GO_MOVE_MS = 1000;

using Words = std::vector<std::string>;

std::string Join(const Words& words, size_t from, size_t to)
{
    std::string text;
    for (size_t i = from; i < to && i < words.size(); ++i) {
        if (!text.empty())
            text += ' ';
        text += words[i];
    }
    return text;
}

void SendInfo(const std::string& text)
{
    SendOutput("info string " + text + "\n");
}

// ---- Moves ----

// The UCI text of a move of the game position or of a line from it: squares, and a lower-case
// letter for a promotion; castling is the king's move, or with UCI_Chess960 the king taking its
// own rook.
std::string MoveText(const Game& game, Move move)
{
    return UciMoveText(move, game.position, game.chess960);
}

// A UCI move word for the game's side to move; 0 when the word is malformed.
Move ParseMoveWord(const Game& game, const std::string& word)
{
    if (word.size() != 4 && word.size() != 5)
        return 0;
    if (word.size() == 5 && std::string("qrbnQRBN").find(word[4]) == std::string::npos)
        return 0;
    std::string text = word;
    const Move move = ParseMove(text.data(), game.sideToMove);
    if (move == 0 || !game.chess960)
        return move;
    return Chess960UciMove(move, game.moveList, game.position);
}

// Is reply legal after the game's side to move plays best?
bool IsLegalReply(const Game& game, Move best, Move reply)
{
    Position after = game.position;
    game.SavePlacement(after);
    MoveList replies;
    const uint32_t status = game.sideToMove == WHITE ? GenerateBlack(replies, best, after)
                                                     : GenerateWhite(replies, best, after);
    return (status & MOVE_ILLEGAL) == 0 && IsListedLegal(replies, reply);
}

// "bestmove": the search's move when it is legal here, else the first legal move, else 0000.
std::string BestMoveLine(const Game& game, Move best, Move ponder)
{
    if (best == 0 || !IsListedLegal(game.moveList, best))
        best = FirstLegal(game.moveList);
    if (best == 0 || game.gameOver != GAME_RUNNING)
        return "bestmove 0000\n";
    std::string line = "bestmove " + MoveText(game, best);
    if (ponder != 0 && IsLegalReply(game, best, ponder & MOVE_LOW_MASK))
        line += " ponder " + MoveText(game, ponder);
    return line + "\n";
}

// ---- Thinking output ----

std::string ScoreText(int score)
{
    const int mate = MateInMoves(score);
    if (mate != 0)
        return "mate " + std::to_string(mate);
    if (score > SCORE_MATE_BOUND || score < -SCORE_MATE_BOUND)
        score = 0; // no score yet
    return "cp " + std::to_string(score / 4);
}

void SendThinking(void* context, const ThinkingReport& report)
{
    const UciSession& session = *static_cast<const UciSession*>(context);
    const uint64_t nodes = report.nodes;
    const uint32_t ms = TickCount() - session.searchStartTick;
    const uint64_t nps
        = ms == 0 ? nodes * MILLISECONDS_PER_SECOND : nodes * MILLISECONDS_PER_SECOND / ms;
    std::string line = "info depth " + std::to_string(report.depth);
    if (report.selDepth > 0)
        line += " seldepth " + std::to_string(report.selDepth);
    if (report.rank > 0)
        line += " multipv " + std::to_string(report.rank);
    line += " score " + ScoreText(report.score);
    if (AtomicRead(settings.showWdl) != 0 && AtomicRead(settings.searchKind) == SEARCH_MODERN) {
        const modern::WdlChances wdl = ScoreChances(report.score, session.rootPly);
        line += " wdl " + std::to_string(wdl.win) + " " + std::to_string(wdl.draw) + " "
            + std::to_string(wdl.loss);
    }
    if (report.bound == ScoreBound::Lower)
        line += " lowerbound";
    else if (report.bound == ScoreBound::Upper)
        line += " upperbound";
    line += " nodes " + std::to_string(nodes) + " nps " + std::to_string(nps);
    if (report.hashfull >= 0)
        line += " hashfull " + std::to_string(report.hashfull) + " tbhits "
            + std::to_string(report.tablebaseHits);
    line += " time " + std::to_string(ms) + " pv";
    for (const Move move : ReportedVariation(report)) {
        line += ' ';
        line += MoveText(*session.game, move);
    }
    SendOutput(line + "\n");
}

// "currmove": the root move the search starts on, after its first second.
void SendRootMove(void* context, const RootMoveReport& report)
{
    const UciSession& session = *static_cast<const UciSession*>(context);
    SendOutput("info depth " + std::to_string(report.depth) + " currmove "
        + MoveText(*session.game, report.move) + " currmovenumber " + std::to_string(report.number)
        + "\n");
}

// ---- The search ----

void SendBestMove(void* context, const SearchResult& result)
{
    const UciSession& session = *static_cast<const UciSession*>(context);
    SendOutput(BestMoveLine(*session.game, result.move, result.ponderMove));
}

// The limits record of a go line for game's side to move, its time running from startTick:
// the clocks (with baseMs, the most clock seen in the game, as the control's base), the time per
// move, the depth (at most DEPTH_UNLIMITED), the nodes and mate.
SearchLimits LimitsOf(const Game& game, const UciGoRequest& go, int64_t baseMs, uint32_t startTick)
{
    SearchLimits limits;
    limits.startTick = startTick;
    for (const int side : { WHITE, BLACK }) {
        limits.time[side] = go.time[side];
        limits.increment[side] = go.increment[side];
    }
    limits.movesToGo = static_cast<int>(std::clamp<int64_t>(go.movesToGo, 0, INT_MAX));
    limits.moveTime = go.moveTime;
    limits.depth = static_cast<int>(std::min<int64_t>(go.depth, DEPTH_UNLIMITED));
    limits.nodes = static_cast<uint64_t>(go.nodes);
    limits.mate = static_cast<int>(std::min<int64_t>(go.mate, INT_MAX));
    limits.infinite = go.infinite;
    limits.ponder = go.ponder;
    const int side = game.sideToMove;
    limits.control.moves = 0;
    limits.control.baseMs = baseMs;
    limits.control.incrementMs = std::max<int64_t>(go.increment[side], 0);
    limits.control.clockMs = go.time[side];
    limits.control.gamePly = game.gamePly;
    return limits;
}

// Does the go line give a limit that ends the search by itself?
bool SetsLimit(const Game& game, const UciGoRequest& go)
{
    return LimitsEndSearch(LimitsOf(game, go, 0, 0), game.sideToMove);
}

void StartUciSearch(UciSession& session, const UciGoRequest& go)
{
    Game& game = *session.game;
    game.ponderMove = 0; // a reply kept from an earlier search is no ponder hit here
    session.searchStartTick = TickCount();
    const int64_t clockMs = go.time[game.sideToMove];
    const bool clocked = clockMs >= 0;
    // The control's base is the most clock a search on the clock has seen in this game.
    if (!go.infinite && !go.ponder && go.moveTime < 0 && clockMs > session.gameBaseMs)
        session.gameBaseMs = clockMs;
    SearchJob job;
    job.game = &game;
    job.mode = SearchMode::Answer;
    job.limits = LimitsOf(game, go, session.gameBaseMs, session.searchStartTick);
    session.searchMoves = go.searchMoves;
    if (!session.searchMoves.empty()) {
        session.searchMoves.push_back(0);
        job.rootMoves = session.searchMoves.data();
    }
    // With no limit at all the search runs until "stop", as "go infinite" does.
    job.holdAnswer = go.infinite || go.ponder || !LimitsEndSearch(job.limits, game.sideToMove);
    job.listener = { SendThinking, &session, SendRootMove };
    job.answer = SendBestMove;
    job.context = &session;
    // Only a game's move, on its clock, may come from the book: a search with a depth, nodes, a
    // mate, a time per move, root moves or no end, or any search while the front end analyses,
    // searches.
    job.skipBook = AtomicRead(settings.analyseMode) != 0 || !clocked || go.moveTime >= 0
        || go.depth > 0 || go.nodes > 0 || go.mate > 0 || go.infinite || !go.searchMoves.empty();
    session.pondering = go.ponder;
    if (session.pondering)
        session.ponderRequest = go;
    if (!StartSearch(job)) {
        session.pondering = false;
        SendInfo("the search could not be started");
        SendOutput(BestMoveLine(game, 0, 0));
    }
}

// ---- Commands ----

// The line that offers a setting: "option name NAME type KIND ...".
std::string OptionLine(const Game& game, const Setting& setting)
{
    std::string line = std::string("option name ") + setting.uci.name;
    const std::string now = SettingNow(game, setting);
    switch (setting.kind) {
    case SettingKind::Spin:
        return line + " type spin default " + now + " min " + std::to_string(setting.low())
            + " max " + std::to_string(setting.high()) + "\n";
    case SettingKind::Check:
        return line + " type check default " + (now != "0" ? "true" : "false") + "\n";
    case SettingKind::Combo:
        line += " type combo default " + now;
        for (const char* const* choice = setting.choices; *choice != nullptr; ++choice)
            line += std::string(" var ") + *choice;
        return line + "\n";
    case SettingKind::Path:
        return line + " type string default " + (now.empty() ? EMPTY_STRING : now) + "\n";
    case SettingKind::Button:
    case SettingKind::Value:
        break;
    }
    return line + " type button\n";
}

void SendIdentity(const Game& game)
{
    std::string text = std::string("id name ") + engineName + "\nid author " + AUTHOR + "\n";
    for (const Setting* setting : UciSettings())
        text += OptionLine(game, *setting);
    text += "uciok\n";
    SendOutput(text);
}

// Sets up fen and plays moves; false, with the reason in error, at the first failure (the game
// is then left half-way and must be set up again).
bool SetUpGame(Game& game, const std::string& fen, const Words& moves, std::string& error)
{
    if (SetupFromWholeFen(game, fen) != 0) {
        const std::string fault = WholeFenFault(fen);
        error = "illegal position: " + fen + (fault.empty() ? "" : "; " + fault);
        return false;
    }
    for (const std::string& word : moves) {
        const Move move = ParseMoveWord(game, word);
        const int code = move == 0 ? PLAY_NOT_FOUND : game.PlayMove(move);
        if (code < 0 || code == PLAY_NEEDS_PROMOTION) {
            error = "illegal move: " + word;
            return false;
        }
    }
    return true;
}

// The game ply of a FEN's position: from its move number and side to move (0 when missing).
int FenPly(const std::string& fen)
{
    const Words fields = SplitWords(fen);
    int64_t moveNumber = 1;
    if (fields.size() < 6 || !ReadWholeNumber(fields[5], 1, INT_MAX / 2, moveNumber))
        moveNumber = 1;
    const int black = fields.size() >= 2 && fields[1] == "b" ? 1 : 0;
    return static_cast<int>(2 * (moveNumber - 1)) + black;
}

void SetPosition(UciSession& session, const Words& words)
{
    size_t at = 1;
    std::string fen;
    if (at < words.size() && words[at] == "startpos") {
        fen = START_FEN;
        at += 1;
    } else if (at < words.size() && words[at] == "fen") {
        size_t end = at + 1;
        while (end < words.size() && words[end] != "moves")
            ++end;
        fen = Join(words, at + 1, end);
        at = end;
    } else {
        session.positionRefused = true;
        SendInfo("position needs startpos or fen: " + Join(words, 0, words.size()));
        return;
    }
    Words moves;
    if (at < words.size()) {
        if (words[at] != "moves") {
            session.positionRefused = true;
            SendInfo("position: unexpected " + words[at]);
            return;
        }
        moves.assign(words.begin() + static_cast<std::ptrdiff_t>(at) + 1, words.end());
    }
    StopSearch();
    session.pondering = false;
    std::string error;
    if (SetUpGame(*session.game, fen, moves, error)) {
        session.acceptedFen = fen;
        session.acceptedMoves = moves;
        session.positionRefused = false;
        session.rootPly = FenPly(fen) + static_cast<int>(moves.size());
        return;
    }
    session.positionRefused = true;
    SendInfo(error + " (position unchanged)");
    std::string ignored;
    [[maybe_unused]] const bool restored
        = SetUpGame(*session.game, session.acceptedFen, session.acceptedMoves, ignored);
}

// The words a "go" line is made of, besides the values and moves.
bool IsGoWord(const std::string& word)
{
    for (const char* known : { "infinite", "ponder", "searchmoves", "wtime", "btime", "winc",
             "binc", "movestogo", "movetime", "depth", "nodes", "mate" })
        if (word == known)
            return true;
    return false;
}

// Reads a "go" line as far as it is sound: a word that is not part of the command, or a limit
// without a readable value, is left out and added to unread (with the value, unless that is
// another word of the command, which is then read on its own).
void ReadGo(const Game& game, const Words& words, UciGoRequest& go, std::string& unread)
{
    // Times are clamped to the longest clock (a clock past its flag has nothing left), the moves
    // to go to an int; the limits (depth, nodes, mate) are taken as given, and one of 0 or less
    // asks for a one-ply search.
    const struct {
        const char* word;
        int64_t* target;
        int64_t most;
    } numbers[] = { { "wtime", &go.time[WHITE], LONGEST_CLOCK_MS },
        { "btime", &go.time[BLACK], LONGEST_CLOCK_MS },
        { "winc", &go.increment[WHITE], LONGEST_CLOCK_MS },
        { "binc", &go.increment[BLACK], LONGEST_CLOCK_MS }, { "movestogo", &go.movesToGo, INT_MAX },
        { "movetime", &go.moveTime, LONGEST_CLOCK_MS }, { "depth", &go.depth, INT64_MAX },
        { "nodes", &go.nodes, INT64_MAX }, { "mate", &go.mate, INT64_MAX } };
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word == "infinite") {
            go.infinite = true;
            continue;
        }
        if (word == "ponder") {
            go.ponder = true;
            continue;
        }
        if (word == "searchmoves") {
            while (i + 1 < words.size() && ParseMoveWord(game, words[i + 1]) != 0)
                go.searchMoves.push_back(ParseMoveWord(game, words[++i]));
            continue;
        }
        int64_t* target = nullptr;
        int64_t most = 0;
        for (const auto& number : numbers)
            if (word == number.word) {
                target = number.target;
                most = number.most;
            }
        int64_t value = 0;
        if (target == nullptr || i + 1 >= words.size()
            || !ReadClampedNumber(words[i + 1], INT64_MIN, most, value)) {
            unread += (unread.empty() ? "" : ", ") + word;
            if (target != nullptr && i + 1 < words.size() && !IsGoWord(words[i + 1]))
                unread += " " + words[++i]; // the value that cannot be read
            continue;
        }
        const bool limit = target == &go.depth || target == &go.nodes || target == &go.mate;
        if (limit && value <= 0)
            go.onePly = true;
        *target = value < 0 ? 0 : value;
        ++i;
    }
}

// Is no search running? A search that has answered already is waited for: it is ending.
bool Idle()
{
    if (AtomicRead(searchRunning) != 0 && AtomicRead(searchMovePlayed) != 0)
        StopSearch();
    return AtomicRead(searchRunning) == 0;
}

void Go(UciSession& session, const Words& words)
{
    if (!Idle()) {
        SendInfo("go ignored: a search is running");
        return;
    }
    if (session.positionRefused) {
        SendInfo("go: the last position was refused; no search until a position is accepted");
        SendOutput("bestmove 0000\n");
        return;
    }
    UciGoRequest go;
    std::string unread;
    ReadGo(*session.game, words, go, unread);
    // A limit of 0 or less is reached at once: the one-ply search's move is the answer. A mate
    // in N is looked for as deep as it reaches (2N - 1 plies), unless a depth is given.
    if (go.onePly)
        go.depth = 1;
    else if (go.mate > 0 && go.depth <= 0)
        go.depth = go.mate < DEPTH_UNLIMITED ? 2 * go.mate - 1 : DEPTH_UNLIMITED;
    // An unbounded search is only run when it is asked for.
    const bool bounded = go.infinite || go.ponder || SetsLimit(*session.game, go);
    if (!unread.empty()) {
        if (!bounded)
            go.moveTime = UNREAD_GO_MOVE_MS;
        SendInfo("go: cannot read " + unread
            + (bounded ? "; the rest is used"
                       : "; searching " + std::to_string(UNREAD_GO_MOVE_MS) + " ms"));
    } else if (go.nodes > 0 && !bounded) {
        go.moveTime = UNREAD_GO_MOVE_MS;
        SendInfo("go nodes: the classic search counts no nodes; searching "
            + std::to_string(UNREAD_GO_MOVE_MS) + " ms");
    }
    const int lines = AtomicRead(settings.multiPvLines);
    if (lines > 1 && AtomicRead(settings.searchKind) != SEARCH_MODERN)
        SendInfo("MultiPV " + std::to_string(lines) + ": the classic search shows one line");
    if (!go.searchMoves.empty() && AtomicRead(settings.searchKind) != SEARCH_MODERN)
        SendInfo("searchmoves: the classic search searches every move");
    if (AtomicRead(settings.showWdl) != 0 && AtomicRead(settings.searchKind) != SEARCH_MODERN)
        SendInfo("UCI_ShowWDL: the chances are the modern search's; the classic search shows none");
    StartUciSearch(session, go);
}

void PonderHit(UciSession& session)
{
    if (!session.pondering || AtomicRead(searchRunning) == 0) {
        session.pondering = false;
        return;
    }
    // The expected move was played: search again on the engine's own clock, which runs from
    // now; the hash table keeps what the ponder search found.
    StopSearchDiscardingMove();
    UciGoRequest go = session.ponderRequest;
    go.ponder = false;
    // Only "go ponder infinite" waits for a stop after the hit.
    if (!go.infinite && !SetsLimit(*session.game, go)) {
        go.moveTime = UNREAD_GO_MOVE_MS;
        SendInfo("ponderhit: the go ponder line sets no limit; searching "
            + std::to_string(UNREAD_GO_MOVE_MS) + " ms");
    }
    StartUciSearch(session, go);
}

void NewGame(UciSession& session)
{
    StopSearch();
    session.pondering = false;
    session.game->NewGame();
    session.game->SetupStart();
    session.acceptedFen = START_FEN;
    session.acceptedMoves.clear();
    session.positionRefused = false;
    session.rootPly = 0;
    session.gameBaseMs = 0;
}

// "setoption name NAME [value VALUE]".
void SetOption(Game& game, const Words& words)
{
    size_t valueAt = words.size();
    for (size_t i = 2; i < words.size(); ++i)
        if (words[i] == "value")
            valueAt = i;
    if (words.size() < 3 || words[1] != "name") {
        SendInfo("setoption needs a name: " + Join(words, 0, words.size()));
        return;
    }
    const std::string name = Join(words, 2, valueAt);
    const std::string value = Join(words, valueAt + 1, words.size());
    const bool idle = Idle();
    const Setting* setting = FindUciSetting(name);
    if (setting == nullptr) {
        SendInfo("unknown option: " + name);
        return;
    }
    // A string option's empty value is named "<empty>".
    const std::string text
        = setting->kind == SettingKind::Path && value == EMPTY_STRING ? "" : value;
    if ((setting->needsIdle && !idle) || !setting->accepts(text)) {
        SendInfo(std::string(idle ? "bad value for option " : "option not set while searching: ")
            + name + (value.empty() ? "" : " " + value));
        return;
    }
    const SettingOutcome outcome = ApplySetting(game, *setting, text);
    if (!outcome.note.empty())
        SendInfo(outcome.note);
    if (outcome.noMemory)
        SendInfo(std::string("not enough memory for ") + setting->uci.name + " " + value);
}

} // namespace

bool IsUciStart(const std::string& line)
{
    const Words words = SplitWords(line);
    return words.size() == 1 && strcasecmp(words[0].c_str(), "uci") == 0;
}

void UciLoop(UciSession& session)
{
    SetNotifier(SendInfo);
    SendIdentity(*session.game);
    std::string line;
    while (ReadInputLine(line, UCI_LINE_BOUND) == InputResult::Line)
        if (!HandleUciCommand(session, line))
            break;
    StopSearch();
}

bool HandleUciCommand(UciSession& session, const std::string& line)
{
    assert(session.game != nullptr);
    const Words words = SplitWords(line);
    if (words.empty())
        return true;
    const std::string& command = words[0];
    if (command == "uci")
        SendIdentity(*session.game);
    else if (command == "isready")
        SendOutput("readyok\n");
    else if (command == "ucinewgame")
        NewGame(session);
    else if (command == "position")
        SetPosition(session, words);
    else if (command == "go")
        Go(session, words);
    else if (command == "stop") {
        session.pondering = false;
        StopSearch();
    } else if (command == "ponderhit")
        PonderHit(session);
    else if (command == "setoption")
        SetOption(*session.game, words);
    else if (command == "quit")
        return false;
    else if (command != "debug" && command != "register")
        SendInfo("unknown command: " + line);
    return true;
}
