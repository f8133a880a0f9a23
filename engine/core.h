#pragma once
// The engine core: the game's one search thread and the search as the game asks for it. A
// front end starts a search with a job (play the engine's move in its game, or answer without
// playing), stops it, or stops it and discards its move; the thread takes its own copy of the
// job and its body is one for every mode. At most one search thread exists; searchRunning is 1 for
// its whole life (raised before it starts, cleared as its last act). The main thread changes the
// game only after StopSearch has returned.
//
// The search behind the core is a table of its functions (searchBackend): empty, no search
// thread is started; LinkSearch fills it with the engine's search, tests with a stand-in.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "board/types.h"
#include "engine/game.h"
#include "search/backend.h"
#include "search/control.h"
#include "search/limits.h"
#include "search/request.h"

// Shared flags: 32-bit ints changed with the interlocked operations of platform/atomic.h.
extern int32_t searchRunning; // a search thread exists
extern int32_t stopRequested; // StopSearch waits for the thread to end
extern int32_t ponderEnabled; // think on the opponent's time (HARD / EASY)
extern int32_t postEnabled; // print thinking lines (POST / NOPOST)
// The running search has given its answer (played and announced its move, or answered without
// playing): it ponders or is about to end. Raised by the thread, cleared before a thread starts.
extern int32_t searchMovePlayed;
// The game the running search thinks for has ended (RESULT, NEW) or its answer is no longer
// wanted: its move is neither played nor announced. Raised by StopSearchDiscardingMove only.
extern int32_t discardSearchMove;

// Room for the deepest search: 39 plies of nodes, each with its record and move list, with
// nested internal-deepening frames on top, several times over (sanitizer builds need more).
constexpr size_t SEARCH_STACK_BYTES = size_t { 16 } << 20;
// A search that must run on the caller's thread, where no stop can reach it, ends by then.
constexpr uint32_t INLINE_SEARCH_MS = 1000;

// Three announced moves in a row scored below this make the engine resign.
constexpr int RESIGN_SCORE = -4000;
constexpr int RESIGN_AFTER = 3;

// The search the core runs: a think on a request, a search on the opponent's time, and (may
// be null) the preparation of the modern search's threads and table for the settings.
struct SearchBackend {
    SearchResult (*think)(SearchRequest& request);
    void (*ponder)(SearchRequest& request);
    ModernShape (*prepare)(int threads, int64_t tableMegabytes) = nullptr;
};
extern SearchBackend searchBackend;

// The engine's own search into searchBackend (the engine's entry point calls it).
void LinkSearch();

// With the modern search chosen and no search running, makes its threads and table ready for
// the settings (settings.searchThreads, the table size), so that a search on the clock need not:
// called when a setting changes and at start-up. A table of gigabytes takes its time here. What
// memory cut short (threads, table) is told to the front end (Notify), once for each shape.
void PrepareSearch();
// Tells the front end of what shape fell short of what it was asked, unless that was told last.
void NoteSearchShape(const ModernShape& shape);

// The listener of the xboard modes: with POST on, a thinking line for every new best move from
// the second iteration on.
[[nodiscard]] SearchListener PostedThinking();

// Marks every move of list that only does not name (by its low half) as illegal, unless that
// leaves no legal move; true when it marked any.
bool KeepRootMoves(Move* list, const Move* only);

// Does the chosen search end by itself on limits for side (a clock, a time per move, a depth,
// or nodes that it counts: the modern search counts them, the classic one does not)?
[[nodiscard]] bool LimitsEndSearch(const SearchLimits& limits, int side);

// Thinks on the game position within limits (no move when the game is over); the game's ponder
// carry-over is updated. The book is asked when the engine may use its own and
// skipBook is false.
[[nodiscard]] SearchResult ThinkForGame(
    Game& game, const SearchLimits& limits, const SearchListener& listener, bool skipBook = false);
// A think that plays nothing (analysis, the UCI mode), after which the working position and the
// move list, which the search uses as its own, are put back so that the game stays consistent.
// No move when the side to move has none. skipBook: the search never answers from the book;
// rootMoves: the root moves it may play (zero-terminated; null: every move; none of them legal:
// every move), which only the modern search keeps to.
[[nodiscard]] SearchResult ThinkWithoutPlaying(Game& game, const SearchLimits& limits,
    const SearchListener& listener, bool skipBook = false, const Move* rootMoves = nullptr);
// The engine's move within told (the time control, ToldLimits, with what the front end set for
// a move) on the game clock, with POST's thinking lines. No move when the side to move has
// none. skipBook: the move is searched, never taken from the book.
[[nodiscard]] SearchResult ThinkOnGame(Game& game, const SearchLimits& told, bool skipBook = false);

// What a search thread is to do.
enum class SearchMode {
    Play, // think on the game clock, log, play and announce the move, then ponder when enabled
    Answer, // think without playing, then hand the result to answer
};

struct SearchJob {
    SearchMode mode = SearchMode::Play;
    // The game the search is for; its owner keeps it for the search's life.
    Game* game = nullptr;
    // What the search keeps to: in Play, the told control (ToldLimits) with the depth and time
    // per move the front end set, the game clock added as the search starts; in Answer, what
    // the front end gave (UCI's go, or a search until stopped).
    SearchLimits limits;
    // Answer only: whether the answer waits for a stop, the root moves it may play (see
    // ThinkWithoutPlaying; owned by the front end for the search's life), the thinking lines and
    // who gets the result (nobody when null).
    bool holdAnswer = false;
    const Move* rootMoves = nullptr;
    // The search never answers from the book (analysis; in Play, a move searched to the
    // depth or time per move the front end set).
    bool skipBook = false;
    SearchListener listener;
    void (*answer)(void* context, const SearchResult& result) = nullptr;
    void* context = nullptr;
};

// Starts a search thread for job, the abort flag and searchMovePlayed cleared first; false,
// with searchRunning left 0, when there is no search. A thread that cannot be created for want
// of memory gets room from the modern search's helpers and table; failing that, the search
// runs here on the caller's thread, within INLINE_SEARCH_MS when nothing else bounds it, its
// answer not held and no pondering after it. Either is told to the front end once (Notify).
[[nodiscard]] bool StartSearch(const SearchJob& job);
// Stops a running search and returns when no search thread exists. Main thread only.
void StopSearch();
// The same when the running search's move or answer is no longer wanted (a game that has
// ended, a ponder hit that restarts the search): it ends without a word. Main thread only.
void StopSearchDiscardingMove();
// Does a search thread exist?
[[nodiscard]] bool SearchBusy();

// A user's move text (upper-cased) for the side to move: nothing when the word is no move;
// otherwise the search is stopped, the move logged and played, and a refusal or the game's end
// reported. Returns PlayMove's code.
[[nodiscard]] std::optional<int> PlayUserMove(Game& game, const std::string& upper);
