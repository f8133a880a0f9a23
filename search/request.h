#pragma once
// What a search is asked and what it answers, whichever search runs it (search/backend.h
// chooses): the request with its root, limits, book and listener, the thinking lines and root
// moves it reports while it runs, the carry-over from one search of a game to the next, and its
// result.

#include <cstdint>

#include "board/position.h"
#include "board/repetition.h"
#include "board/types.h"
#include "book/book.h"
#include "search/limits.h"

// Score markers of a search result.
constexpr int SCORE_BOOK_MOVE = 1;
constexpr int SCORE_NO_CLOCK = -32767; // the search's clock could not be started: no search

// The words of a variation: at most VARIATION_WORDS - 1 moves and a terminating 0.
constexpr int VARIATION_WORDS = 40;

// The searches a request can ask for.
constexpr int SEARCH_CLASSIC = 0;
constexpr int SEARCH_MODERN = 1;

// What one search hands on to the next of the same game: the opponent move it expects, the
// reply prepared for it and how long, how deep and with what score that reply was searched on
// the opponent's time.
struct PonderCarry {
    Move ponderMove = 0;
    int ponderReply = 0;
    int ponderSeconds = 0;
    int ponderDepth = 0;
    int ponderScore = 0;
};

// What a thinking line's score is: the line's value, or a bound of it when the search's
// window failed (Lower: at least the score; Upper: at most).
enum class ScoreBound : uint8_t { Exact, Lower, Upper };

// One thinking line: the depth (iteration) and its best score so far, the nodes and the
// milliseconds since the search began, and the variation. The fields after the variation are
// the modern search's (the classic search leaves them as they start).
struct ThinkingReport {
    int depth = 0;
    int score = SCORE_NONE;
    uint64_t nodes = 0;
    uint32_t milliseconds = 0;
    Move pv[VARIATION_WORDS] {}; // from the root move on, zero-terminated
    int selDepth = 0; // the deepest ply of the iteration; 0: not known
    int hashfull = -1; // permille of the table in use; -1: not known
    uint64_t tablebaseHits = 0;
    ScoreBound bound = ScoreBound::Exact;
    int rank = 0; // the line's rank (1..) when several lines are searched; 0 with one line

    // The whole seconds since the search began.
    [[nodiscard]] int Seconds() const { return static_cast<int>(milliseconds / 1000); }
};

// The root move a search starts on: its depth (iteration), the move, its number from 1, and the
// milliseconds since the search began.
struct RootMoveReport {
    int depth;
    Move move;
    int number;
    uint32_t milliseconds;
};

// Whoever asked for a search hears of each new best root move through this, and (rootMove, may
// be null; the modern search only) of each root move it starts on after its first second;
// called on the thread that runs the search.
struct SearchListener {
    void (*thinking)(void* context, const ThinkingReport& report) = nullptr;
    void* context = nullptr;
    void (*rootMove)(void* context, const RootMoveReport& report) = nullptr;
};

// A search to run. The search works on position and rootMoves as its own (the root list ends
// sorted, best first); the ponder carry-over is read and written back. Each search makes its
// own budget of limits (the classic one search/classic/budget.h, the modern one its time plan).
struct SearchRequest {
    int kind = SEARCH_CLASSIC;
    // For the modern search: its threads, and its table's size in megabytes (0: half as many
    // entries as the classic table). The classic search thinks on one thread with its own table.
    int threads = 1;
    int64_t tableMegabytes = 0;
    Position* position = nullptr; // the root position (placement saved, side to move)
    int side = WHITE;
    Move* rootMoves = nullptr; // the legal moves of the root, zero-terminated
    SearchLimits limits;
    bool mainThreadNodes = false; // the node limit counts the main thread's nodes alone, not all
    int multiPv = 1; // the modern search only: the lines it searches to each depth
    // The modern search only: the Elo it plays at (search/modern/strength.h), 0 for full strength.
    int strengthElo = 0;
    // The worth of a draw to the side the search is for (0, or 100 against certain opponents).
    int drawScore = 0;
    const BookQuery* book = nullptr; // the book to ask first; none when null
    // The game's positions since its last irreversible move (a repetition table), or null.
    const RepetitionEntry* gamePositions = nullptr;
    Move lastGameMove = 0; // the opponent's last move, to recognise a ponder hit
    PonderCarry* carry = nullptr;
    SearchListener listener;
};

// What a search found: the move to play (0: none, the game is over or the side to move has
// no legal move), the reply it expects, and the score: SCORE_BOOK_MOVE, SCORE_NONE, 0 for an
// instant ponder-hit answer, SCORE_NO_CLOCK, else the root score. lastScore and pv are the
// search's last score and the variation it showed last, for the game log; depth the last
// iteration completed and nodes the nodes searched.
struct SearchResult {
    Move move = 0;
    Move ponderMove = 0;
    int score = SCORE_NONE;
    int lastScore = SCORE_NONE;
    int depth = 0;
    uint64_t nodes = 0;
    Move pv[VARIATION_WORDS] {};
};
