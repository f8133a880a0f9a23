#include "engine/core.h"

#include <atomic>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "board/notation.h"
#include "engine/gamebook.h"
#include "engine/gamelog.h"
#include "engine/gamepositions.h"
#include "engine/output.h"
#include "engine/settings.h"
#include "engine/timecontrol.h"
#include "platform/atomic.h"
#include "platform/output.h"
#include "platform/thread.h"
#include "platform/ticks.h"
#include "search/classic/pv.h"

int32_t searchRunning = 0;
int32_t stopRequested = 0;
int32_t ponderEnabled = 0;
int32_t postEnabled = 0;
int32_t searchMovePlayed = 0;
int32_t discardSearchMove = 0;
constinit SearchBackend searchBackend = { nullptr, nullptr, nullptr };

namespace {

constexpr int PAUSE_BEFORE_PONDER_MS = 100;

// The modern table's megabytes as values ask for them (0: its default size).
int64_t TableMegabytesAsked(const SettingValues& values)
{
    const int32_t asked = values.modernTableMegabytes;
    return asked > 0 ? ModernTableMegabytes(asked) : 0;
}
constexpr int STOP_POLL_MS = 10;
constexpr int HOLD_POLL_MS = 2;

// Whether the running search runs on the caller's thread (no thread could be had).
bool searchInline = false;
// The shape last told by NoteSearchShape.
ModernShape notedShape;
// Whether the want of a search thread was told.
bool inlineNoted = false;

// The fields the extended mode's thinking lines carry after the nodes: the selective depth (the
// iteration when the search does not tell it), the speed and the tablebase hits.
std::string ThinkingExtras(const ThinkingReport& report)
{
    const uint64_t nps = report.milliseconds == 0
        ? 0
        : report.nodes * MILLISECONDS_PER_SECOND / report.milliseconds;
    return std::to_string(report.selDepth > 0 ? report.selDepth : report.depth) + " "
        + std::to_string(nps) + " " + std::to_string(report.tablebaseHits);
}

// A thinking line with POST on, from the second iteration on (the extended mode shows the first
// too: a mate in one ends the search there); expected: see ThinkingLine. The bound of a failed
// window is not shown.
void PostLine(const ThinkingReport& report, Move expected)
{
    const bool extended = extendedMode != 0;
    if (AtomicRead(postEnabled) == 0 || report.depth < (extended ? 1 : 2)
        || report.bound != ScoreBound::Exact)
        return;
    // The extended mode shows the real time, its mates in moves and the extra fields; the plain
    // mode its whole seconds.
    if (extended)
        SendOutput(ThinkingLine(report.score, report.nodes, report.milliseconds / 10u, report.depth,
            expected, report.pv, MateShown::InMoves, ThinkingExtras(report)));
    else
        SendOutput(ThinkingLine(report.score, report.nodes, WholeSecondsField(report.Seconds()),
            report.depth, expected, report.pv));
}

void PostThinkingLine(void*, const ThinkingReport& report)
{
    PostLine(report, 0);
}

// The lines of a ponder search; context holds the opponent's move it expects.
void PostPonderingLine(void* context, const ThinkingReport& report)
{
    PostLine(report, *static_cast<const Move*>(context));
}

PonderCarry CarryOf(const Game& game)
{
    return { game.ponderMove, game.ponderReply, game.ponderSeconds, game.ponderDepth,
        game.ponderScore };
}

void StoreCarry(Game& game, const PonderCarry& carry)
{
    game.ponderMove = carry.ponderMove;
    game.ponderReply = carry.ponderReply;
    game.ponderSeconds = carry.ponderSeconds;
    game.ponderDepth = carry.ponderDepth;
    game.ponderScore = carry.ponderScore;
}

// The request for a search of the game position within limits and the settings as they are
// now; book is where the book query is kept while the search runs.
SearchRequest GameRequest(Game& game, PonderCarry& carry, BookQuery& book,
    const SearchLimits& limits, const SearchListener& listener, bool skipBook = false)
{
    const SettingValues values = SettingsNow();
    SearchRequest request;
    request.position = &game.position;
    request.side = game.sideToMove;
    request.rootMoves = game.moveList;
    request.limits = limits;
    request.lastGameMove = game.lastGameMove;
    request.gamePositions = gameRepetitionTable;
    request.carry = &carry;
    request.listener = listener;
    request.kind = values.searchKind;
    request.threads = values.searchThreads;
    request.tableMegabytes = TableMegabytesAsked(values);
    request.multiPv = values.multiPvLines;
    request.strengthElo = PlayingElo(values);
    request.drawScore = AtomicRead(game.drawScore);
    // The book holds standard chess only.
    if (values.ownBookEnabled != 0 && !skipBook && !game.chess960) {
        book = BookQueryOf(game);
        request.book = &book;
    }
    return request;
}

// A search on the opponent's time from the game's expected move, with no clock; limits are the
// last think's (its depth).
void PonderForGame(Game& game, const SearchLimits& limits, const SearchListener& listener)
{
    if (game.gameOver != GAME_RUNNING)
        return;
    PonderCarry carry = CarryOf(game);
    BookQuery book {};
    SearchRequest request = GameRequest(game, carry, book, limits, listener);
    searchBackend.ponder(request);
    StoreCarry(game, carry);
}

// Announces a played move: "move", or "resign" on the third hopeless score in a row. Markers
// (a book move, no completed iteration, no search at all) neither count nor reset. Returns
// true when the engine resigned.
bool AnnounceMove(Game& game, const char* text, int score)
{
    const std::string moveLine = std::string("move ") + text + "\n";
    if (score == SCORE_BOOK_MOVE || score == SCORE_NONE || score == SCORE_NO_CLOCK) {
        SendOutput(moveLine);
        return false;
    }
    if (score < RESIGN_SCORE) {
        game.lowScoreCount += 1;
        if (game.lowScoreCount == RESIGN_AFTER && AtomicRead(settings.resignEnabled) != 0) {
            ReportMoveResult(game, REPORT_RESIGN, text);
            return true;
        }
    } else {
        game.lowScoreCount = 0;
    }
    SendOutput(moveLine);
    return false;
}

// Think, log, play and announce the move in the job's game, then ponder when enabled. A think
// result with no move, or a discarded one, ends it without a word.
void PlayAndPonder(const SearchJob& job)
{
    Game& game = *job.game;
    std::srand(TickCount());
    const SearchResult result = ThinkOnGame(game, job.limits, job.skipBook);
    if (result.move == 0 || AtomicRead(discardSearchMove) != 0)
        return;
    LogEngineMove(game, result);
    const int code = game.PlayMove(result.move);
    AtomicExchange(searchMovePlayed, 1);
    char text[MOVE_TEXT_SIZE];
    MoveToText(result.move, text);
    // Pondering only while the game goes on: not after a resignation or a result line.
    bool gameGoesOn = code == PLAY_OK;
    if (code == PLAY_OK) {
        gameGoesOn = !AnnounceMove(game, text, result.score);
    } else if (code == PLAY_NO_ROOM) {
        // Not played: announcing it would desynchronise the game.
        ReportMoveResult(game, code, text);
    } else if (code > 0) {
        SendOutput(std::string("move ") + text + "\n");
        ReportMoveResult(game, code, text);
    }
    // Any other refusal of the engine's own move stays silent: an "Illegal move" line would
    // read to the front end as the refusal of its own last move.
    SendOutput("");

    if (gameGoesOn && AtomicRead(ponderEnabled) == 1 && searchBackend.ponder != nullptr
        && !searchInline) {
        SleepMilliseconds(PAUSE_BEFORE_PONDER_MS);
        // Clear the abort before reading the stop request: StopSearch raises the request
        // first, so either the request is seen here and no ponder search starts, or its abort
        // comes after the clearing and ends the ponder search at once.
        AtomicExchange(abortSearch, 0);
        Move expected = game.ponderMove & MOVE_LOW_MASK;
        if (AtomicRead(stopRequested) == 0)
            PonderForGame(game, job.limits, { PostPonderingLine, &expected });
    }
}

// Think without playing; the answer waits for a stop when the job says so.
void Answer(const SearchJob& job)
{
    const SearchResult result
        = ThinkWithoutPlaying(*job.game, job.limits, job.listener, job.skipBook, job.rootMoves);
    while (job.holdAnswer && !searchInline && AtomicRead(stopRequested) == 0)
        SleepMilliseconds(HOLD_POLL_MS);
    // Raised before the answer leaves: a search started after it must wait for this one's end.
    AtomicExchange(searchMovePlayed, 1);
    if (AtomicRead(discardSearchMove) == 0 && job.answer != nullptr)
        job.answer(job.context, result);
}

// The one body of every search, on the search's own copy of its job.
void RunSearchJob(const SearchJob& job)
{
    if (job.mode == SearchMode::Play)
        PlayAndPonder(job);
    else
        Answer(job);
    AtomicExchange(searchRunning, 0);
}

// A job on its way to a new search thread, on the starter's stack: the starter waits until the
// thread has its own copy.
struct JobHandover {
    const SearchJob* job;
    std::atomic<bool> taken { false };
};

static_assert(std::is_trivially_copyable_v<SearchJob>, "a search thread copies its job whole");

void SearchThreadEntry(void* argument)
{
    auto* handover = static_cast<JobHandover*>(argument);
    const SearchJob job = *handover->job;
    handover->taken.store(true, std::memory_order_release);
    handover->taken.notify_one();
    RunSearchJob(job);
}

// Starts a search thread on job; false when no thread could be created.
bool StartSearchThread(const SearchJob& job)
{
    JobHandover handover { &job };
    if (!StartThread(SearchThreadEntry, &handover, SEARCH_STACK_BYTES))
        return false;
    handover.taken.wait(false, std::memory_order_acquire);
    return true;
}

} // namespace

void LinkSearch()
{
    searchBackend = { ThinkOfKind, PonderOfKind, PrepareSearchThreads };
}

void PrepareSearch()
{
    if (searchBackend.prepare == nullptr || AtomicRead(searchRunning) != 0
        || AtomicRead(settings.searchKind) != SEARCH_MODERN)
        return;
    const SettingValues values = SettingsNow();
    NoteSearchShape(searchBackend.prepare(values.searchThreads, TableMegabytesAsked(values)));
}

void NoteSearchShape(const ModernShape& shape)
{
    const bool fewer = shape.threads < shape.threadsAsked;
    const bool smaller = shape.table < shape.tableAsked;
    if ((!fewer && !smaller)
        || (shape.threadsAsked == notedShape.threadsAsked && shape.threads == notedShape.threads
            && shape.tableAsked == notedShape.tableAsked && shape.table == notedShape.table))
        return;
    notedShape = shape;
    std::string text;
    if (fewer)
        text = std::to_string(shape.threadsAsked) + " threads asked, "
            + std::to_string(shape.threads) + " could be started: the modern search thinks on "
            + std::to_string(shape.threads);
    if (smaller)
        text += std::string(fewer ? "; " : "") + "the modern search's table takes "
            + std::to_string(shape.table) + " MB of the " + std::to_string(shape.tableAsked)
            + " MB asked, what the memory allows";
    Notify(text);
}

SearchListener PostedThinking()
{
    return { PostThinkingLine, nullptr };
}

SearchResult ThinkForGame(
    Game& game, const SearchLimits& limits, const SearchListener& listener, bool skipBook)
{
    if (game.gameOver != GAME_RUNNING || searchBackend.think == nullptr)
        return {};
    PonderCarry carry = CarryOf(game);
    BookQuery book {};
    game.SaveToPosition();
    SearchRequest request = GameRequest(game, carry, book, limits, listener, skipBook);
    const SearchResult result = searchBackend.think(request);
    if (request.kind == SEARCH_MODERN && searchBackend.prepare != nullptr)
        NoteSearchShape(PreparedModern());
    StoreCarry(game, carry);
    return result;
}

bool KeepRootMoves(Move* list, const Move* only)
{
    const auto named = [only](Move m) {
        for (const Move* o = only; *o != 0; ++o)
            if ((*o & MOVE_LOW_MASK) == (m & MOVE_LOW_MASK))
                return true;
        return false;
    };
    bool anyKept = false;
    bool anyLeft = false;
    for (const Move* m = list; *m != 0; ++m) {
        if ((*m & MOVE_ILLEGAL) != 0)
            continue;
        if (named(*m))
            anyKept = true;
        else
            anyLeft = true;
    }
    if (!anyKept || !anyLeft)
        return false;
    for (Move* m = list; *m != 0; ++m)
        if ((*m & MOVE_ILLEGAL) == 0 && !named(*m))
            *m |= MOVE_ILLEGAL;
    return true;
}

bool LimitsEndSearch(const SearchLimits& limits, int side)
{
    return limits.time[side] >= 0 || limits.moveTime >= 0 || limits.depth > 0
        || (limits.nodes > 0 && AtomicRead(settings.searchKind) == SEARCH_MODERN);
}

SearchResult ThinkWithoutPlaying(Game& game, const SearchLimits& limits,
    const SearchListener& listener, bool skipBook, const Move* rootMoves)
{
    if (game.gameOver != GAME_RUNNING || !HasLegalMove(game.moveList))
        return {};
    const Position position = game.position;
    MoveList moves;
    std::memcpy(moves, game.moveList, sizeof moves);
    // The moves left out are marked for this search only: the list is put back after it.
    if (rootMoves != nullptr && AtomicRead(settings.searchKind) == SEARCH_MODERN
        && KeepRootMoves(game.moveList, rootMoves))
        skipBook = true;
    const SearchResult result = ThinkForGame(game, limits, listener, skipBook);
    game.position = position;
    std::memcpy(game.moveList, moves, sizeof moves);
    return result;
}

SearchResult ThinkOnGame(Game& game, const SearchLimits& told, bool skipBook)
{
    if (game.gameOver != GAME_RUNNING || !HasLegalMove(game.moveList))
        return {};
    SearchLimits limits = told;
    const bool clocked = StartClock(TickCount(), game.sideToMove, limits);
    const SearchResult result = ThinkForGame(game, limits, PostedThinking(), skipBook);
    if (clocked)
        EndClockedSearch(TickCount());
    return result;
}

bool StartSearch(const SearchJob& job)
{
    if (searchBackend.think == nullptr)
        return false;
    assert(job.game != nullptr);
    AtomicExchange(abortSearch, 0);
    AtomicExchange(searchMovePlayed, 0);
    AtomicExchange(searchRunning, 1);
    searchInline = false;
    if (StartSearchThread(job))
        return true;
    // Short of memory: the modern search lets its helpers and table go to make room (the search
    // takes what it can again as it starts).
    if (searchBackend.prepare != nullptr) {
        [[maybe_unused]] const ModernShape least = searchBackend.prepare(1, 1);
        if (StartSearchThread(job))
            return true;
    }
    if (!inlineNoted)
        Notify("no search thread could be started for want of memory: the engine searches on "
               "its command thread, for at most "
            + std::to_string(INLINE_SEARCH_MS) + " ms where nothing else ends the search");
    inlineNoted = true;
    searchInline = true;
    SearchJob here = job;
    SearchLimits& limits = here.limits;
    if (here.mode == SearchMode::Answer
        && (limits.infinite || limits.ponder
            || (limits.time[here.game->sideToMove] < 0 && limits.moveTime < 0))) {
        limits.infinite = limits.ponder = false;
        limits.moveTime = INLINE_SEARCH_MS;
        limits.startTick = TickCount();
    }
    RunSearchJob(here);
    searchInline = false;
    return true;
}

void StopSearch()
{
    if (AtomicRead(searchRunning) == 0)
        return;
    AtomicExchange(stopRequested, 1);
    AtomicExchange(abortSearch, 1);
    while (AtomicRead(searchRunning) != 0)
        SleepMilliseconds(STOP_POLL_MS);
    AtomicExchange(stopRequested, 0);
}

void StopSearchDiscardingMove()
{
    if (AtomicRead(searchRunning) == 0)
        return;
    // Raised before the abort, so a search that the abort ends sees it.
    AtomicExchange(discardSearchMove, 1);
    StopSearch();
    AtomicExchange(discardSearchMove, 0);
}

bool SearchBusy()
{
    return AtomicRead(searchRunning) != 0;
}

std::optional<int> PlayUserMove(Game& game, const std::string& upper)
{
    // Whether the word is a move does not depend on the side; the move itself does, and the
    // side is the game's, which a running search may change until StopSearch returns.
    std::string text = upper;
    if (ParseMove(text.data(), WHITE) == 0)
        return std::nullopt;
    StopSearch();
    text = upper;
    const Move move = ParseMove(text.data(), game.sideToMove);
    LogMove(game, move);
    const int code = game.PlayMove(move);
    if (code != PLAY_OK)
        ReportMoveResult(game, code, upper.c_str());
    return code;
}
