#include "frontend/xboard.h"

#include <cassert>
#include <cstring>

#include "board/notation.h"
#include "engine/core.h"
#include "engine/game.h"
#include "engine/gamebook.h"
#include "engine/gamelog.h"
#include "engine/input.h"
#include "engine/output.h"
#include "engine/positionfile.h"
#include "engine/searchview.h"
#include "engine/settings.h"
#include "engine/settingtable.h"
#include "engine/startup.h"
#include "engine/timecontrol.h"
#include "frontend/uci.h"
#include "frontend/xboardext.h"
#include "platform/atomic.h"

XboardSession xboardSession;

namespace {

// ---- Command table ----

// What a handler tells the loop.
enum class Outcome { Done, Pass, Quit };

// The line being handled: as typed, and upper-cased for matching, in its session and game.
struct Command {
    XboardSession& session;
    Game& game;
    std::string typed;
    std::string upper;
};

using Handler = Outcome (*)(Command&);

struct KeywordRow {
    const char* keyword;
    size_t prefixLength; // 0: the whole line must equal the keyword
    Handler handler;
};

void SetFlag(int32_t& flag, int32_t value)
{
    AtomicExchange(flag, value);
}

// Starts the engine thinking on the side to move, unless it is thinking already, or the game
// is over, or a set-up left the side to move without a legal move. A search that has played
// its move and ponders is stopped first.
void GoStep(XboardSession& session)
{
    if (AtomicRead(searchRunning) == 1) {
        if (AtomicRead(searchMovePlayed) == 0)
            return;
        StopSearch();
    }
    Game& game = *session.game;
    if (game.gameOver != GAME_RUNNING || !HasLegalMove(game.moveList))
        return;
    session.forceMode = 0;
    session.engineSide = game.sideToMove;
    int depth = 0;
    int seconds = 0;
    SearchJob job;
    job.game = &game;
    job.skipBook = PerMoveLimits(session.extended, depth, seconds);
    job.limits = ToldLimits(game.gamePly, depth, seconds);
    [[maybe_unused]] const bool started = StartSearch(job);
}

Outcome Go(Command& command)
{
    GoStep(command.session);
    return Outcome::Done;
}

Outcome Force(Command& command)
{
    StopSearch();
    command.session.forceMode = 1;
    return Outcome::Done;
}

Outcome MoveNow(Command&)
{
    StopSearch();
    return Outcome::Done;
}

Outcome Undo(Command& command)
{
    StopSearch();
    command.session.extended.restricted = false; // exclude and include held for that position
    if (command.game.TakeBack() != 0)
        SendOutput("Error (command not legal now): undo\n");
    return Outcome::Done;
}

Outcome Remove(Command& command)
{
    StopSearch();
    command.session.extended.restricted = false;
    [[maybe_unused]] const int first = command.game.TakeBack();
    if (command.game.TakeBack() != 0)
        SendOutput("Error (command not legal now): remove\n");
    return Outcome::Done;
}

Outcome Level(Command& command)
{
    if (SetLevel(command.upper.c_str() + 5) != 0)
        SendOutput("Error (command not legal)\n");
    return Outcome::Done;
}

Outcome Clock(Command& command)
{
    SetClock(command.upper.c_str());
    return Outcome::Done;
}

Outcome Dot(Command&)
{
    return AtomicRead(postEnabled) == 1 ? Outcome::Done : Outcome::Pass;
}

Outcome Post(Command&)
{
    SetFlag(postEnabled, 1);
    return Outcome::Done;
}

Outcome NoPost(Command&)
{
    SetFlag(postEnabled, 0);
    return Outcome::Done;
}

Outcome Hard(Command&)
{
    SetFlag(ponderEnabled, 1);
    return Outcome::Done;
}

Outcome Easy(Command&)
{
    SetFlag(ponderEnabled, 0);
    return Outcome::Done;
}

Outcome Quit(Command&)
{
    return Outcome::Quit;
}

Outcome New(Command& command)
{
    StopSearchDiscardingMove();
    command.session.forceMode = 0;
    command.session.engineSide = 0;
    command.session.extended.restricted = false;
    command.game.NewGame();
    command.game.SetupStart();
    ForgetClock();
    LogNewGame();
    return Outcome::Done;
}

Outcome Edit(Command& command)
{
    StopSearch();
    EditMode(command.game, command.game.sideToMove);
    return Outcome::Done;
}

Outcome Position(Command& command)
{
    StopSearch();
    // The file name keeps the case it was typed in.
    const int result = LoadPositionFile(command.game, command.typed.c_str() + 9);
    if (result == -1)
        SendOutput("Quel Fichier?!\n", Flush::Later);
    else if (result == -2)
        SendOutput("Erreur\n", Flush::Later);
    return Outcome::Done;
}

Outcome Print(Command& command)
{
    PrintBoard(command.game);
    return Outcome::Done;
}

Outcome Partie(Command& command)
{
    StopSearch();
    // The command has no reply; a file that cannot be read is worth a word apart from it.
    const char* name = command.typed.c_str() + 7;
    if (LoadGameFile(command.game, name) == GAME_FILE_REFUSED)
        Warn(std::string("partie: ") + name
            + ": not a readable game file, or its FEN is refused; the game stays as it was");
    return Outcome::Done;
}

Outcome Nothing(Command&)
{
    return Outcome::Done;
}

Outcome Fritz(Command& command)
{
    command.game.resetClearsHash = 1;
    return Outcome::Done;
}

Outcome Reset(Command& command)
{
    StopSearch();
    if (command.game.resetClearsHash == 1)
        ClearClassicHash();
    return Outcome::Done;
}

Outcome Protover(Command&)
{
    SendOutput(std::string("feature myname=\"") + engineName + "a\" name=1 done=1\n");
    return Outcome::Done;
}

Outcome Name(Command& command)
{
    CheckOpponentName(command.game, command.upper.c_str() + 4);
    return Outcome::Done;
}

Outcome Result(Command& command)
{
    StopSearchDiscardingMove();
    command.session.forceMode
        = 1; // the game is over: a move that still comes is played, not answered
    const size_t blank = command.upper.find(' ');
    if (blank == std::string::npos)
        return Outcome::Done;
    // An aborted or unreadable result teaches nothing, and a game is learnt from once.
    const int code = ResultCode(command.upper.c_str() + blank + 1, command.session.engineSide);
    if (code == RESULT_UNKNOWN || command.game.resultLearnt)
        return Outcome::Done;
    command.game.resultLearnt = 1;
    if (command.session.learnFromResults)
        LearnFromGame(command.game, code, command.session.engineSide);
    return Outcome::Done;
}

// A line that is no command: a move of the side to move, or an unknown command.
Outcome MoveStep(Command& command)
{
    const std::optional<int> code = PlayUserMove(command.game, command.upper);
    if (!code) {
        SendOutput("Error (unknown command): " + command.upper + "\n");
        return Outcome::Done;
    }
    // Refused, or the game ended with it: mate, stalemate, or the draw just claimed, after
    // which the front end plays no more. GO still makes the engine play on.
    if (*code != PLAY_OK)
        return Outcome::Done;
    if (command.session.forceMode == 0)
        GoStep(command.session);
    return Outcome::Done;
}

// Matched in this order; the first row that matches handles the line.
constexpr KeywordRow KEYWORDS[] = {
    { "GO", 0, Go },
    { "FORCE", 0, Force },
    { "?", 0, MoveNow },
    { "UNDO", 0, Undo },
    { "REMOVE", 0, Remove },
    { "LEVEL", 5, Level },
    { "TIME", 4, Clock },
    { "OTIM", 4, Clock },
    { "EXIT", 0, MoveNow },
    { ".", 0, Dot },
    { "POST", 0, Post },
    { "NOPOST", 0, NoPost },
    { "HARD", 0, Hard },
    { "EASY", 0, Easy },
    { "QUIT", 0, Quit },
    { "NEW", 0, New },
    { "EDIT", 0, Edit },
    { "POSITION ", 9, Position },
    { "PRINT", 0, Print },
    { "PARTIE ", 7, Partie },
    { "XBOARD", 6, Nothing },
    { "FRITZ", 5, Fritz },
    { "RESET", 5, Reset },
    { "PROTOVER 2", 10, Protover },
    { "NAME", 4, Name },
    { "ACCEPTED", 8, Nothing },
    { "RESULT", 6, Result },
};

bool Matches(const KeywordRow& row, const std::string& line)
{
    if (row.prefixLength == 0)
        return line == row.keyword;
    return line.compare(0, row.prefixLength, row.keyword, row.prefixLength) == 0;
}

Outcome HandleLine(Command& command)
{
    for (const KeywordRow& row : KEYWORDS) {
        if (!Matches(row, command.upper))
            continue;
        const Outcome outcome = row.handler(command);
        if (outcome != Outcome::Pass)
            return outcome;
    }
    return MoveStep(command);
}

} // namespace

void CommandLoop()
{
    std::string line;
    bool first = true;
    SetNotifier(extendedMode != 0 ? TellUser : nullptr);
    while (ReadInputLine(line, INPUT_LINE_BOUND) == InputResult::Line) {
        if (first && IsUciStart(line)) {
            TakeUciSearch();
            UciSession session;
            session.game = xboardSession.game;
            UciLoop(session);
            return;
        }
        if (first) {
            OpenStartLog();
            NoteThreadsWithoutEffect();
        }
        first = false;
        if (!HandleCommand(xboardSession, line))
            return;
    }
}

bool HandleCommand(XboardSession& session, const std::string& typed)
{
    assert(session.game != nullptr);
    Game& game = *session.game;
    Command command { session, game, typed, typed };
    UpperCase(command.upper.data());
    if (extendedMode != 0
        && HandleExtendedCommand(game, session.extended, command.typed, command.upper))
        return true;
    const bool goOn = HandleLine(command) != Outcome::Quit;
    if (goOn && extendedMode != 0)
        AfterCommand(game, session.extended);
    return goOn;
}

bool HandleCommand(const std::string& typed)
{
    return HandleCommand(xboardSession, typed);
}

void PrintBoard(const Game& game)
{
    constexpr const char* LETTERS = "rdtfcpp"; // by kind: king, queen, rook, bishop, knight, pawns
    std::string text;
    for (int rank = 7; rank >= 0; --rank) {
        for (int file = 0; file < 8; ++file) {
            const int slot = game.board[MakeSquare(file, rank)];
            if (slot < 0 || slot >= SLOT_COUNT) {
                text += '.';
                continue;
            }
            const int kind = game.pieceKind[slot];
            char letter = kind >= KING && kind <= BLACK_PAWN ? LETTERS[kind] : 'x';
            if (IsBlackSlot(slot))
                letter = static_cast<char>(letter - 'a' + 'A');
            text += letter;
        }
        text += '\n';
    }
    SendOutput(text, Flush::Later);
}

// The result is the first word, which a comment in braces may follow.
int ResultCode(const char* result, int side)
{
    const auto is = [result](const char* word) {
        const size_t n = std::strlen(word);
        if (std::strncmp(result, word, n) != 0)
            return false;
        const char next = result[n];
        return next == '\0' || next == ' ' || next == '\t' || next == '{';
    };
    if (is("1/2-1/2"))
        return 1;
    if (is("1-0"))
        return side == WHITE ? 2 : 0;
    if (is("0-1"))
        return side == BLACK ? 2 : 0;
    return RESULT_UNKNOWN;
}

void CheckOpponentName(Game& game, const char* text)
{
    char name[OPPONENT_NAME_BOUND + 1];
    std::strncpy(name, text, OPPONENT_NAME_BOUND);
    name[OPPONENT_NAME_BOUND] = '\0';
    UpperCase(name);
    for (const char* program : { "CRAFTY", "ANMON", "YACE" })
        if (std::strstr(name, program) != nullptr)
            AtomicExchange(game.drawScore, 100);
}
