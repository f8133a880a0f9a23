#pragma once
// The search's entry: Think finds the engine's move on the game position, Ponder searches on
// the opponent's time from the position after the expected reply. Both deepen one ply per
// iteration over the root move list with an aspiration window, a null-window test for every
// root move after the first, and the stop rules of the timer. During a search the high 16 bits
// of each root entry hold the move's score (signed; -32767 not yet searched this iteration);
// after every iteration the list is sorted, so entry 0 is the move to play.

#include <cstdint>

#include "board/position.h"
#include "board/repetition.h"
#include "board/types.h"
#include "book/book.h"
#include "search/budget.h"
#include "search/classic/searchstate.h"
#include "search/limits.h"

constexpr int ROOT_WINDOW = 200; // aspiration half-width, half a pawn
constexpr int ROOT_UNSEARCHED = -32767;
constexpr int ITERATION_LIMIT_ONE_MOVE = 3;
constexpr int EASY_MOVE_MARGIN = 2000; // five pawns

// Where the engine's search is, for a status line (RootProgress in search/classic/searchstate.h): the
// record of mainSearch, written by the search at each root move, read from any thread.
[[nodiscard]] RootProgress ReadRootProgress();
void ClearRootProgress();
// Where another search (the modern one) is, for the same status line.
void WriteRootProgress(const RootProgress& progress);

// Score markers in the high half of a search result.
constexpr int SCORE_BOOK_MOVE = 1;
constexpr int SCORE_NO_CLOCK = -32767; // the search's clock could not be started: no search
// A result with no move: the game is over, or the side to move has no legal move.
constexpr uint32_t NO_SEARCH_RESULT = 0xFFFFFFFF;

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

// One thinking line: an iteration's best score so far, the nodes, whole seconds and
// milliseconds since the search began. The fields after these are the modern search's (the
// classic search leaves them as they start).
struct ThinkingReport {
    int score;
    uint64_t nodes;
    int seconds;
    uint32_t milliseconds;
    int iteration;
    int selDepth = 0; // the deepest ply of the iteration; 0: not known
    int hashfull = -1; // permille of the table in use; -1: not known
    uint64_t tablebaseHits = 0;
    ScoreBound bound = ScoreBound::Exact;
    int rank = 0; // the line's rank (1..) when several lines are searched; 0 with one line
    const Move* pv = nullptr; // the line, zero-terminated; null: the displayed one (CopyShownPv)
};

// The root move a search starts on: its iteration, the move, its number from 1, and the
// milliseconds since the search began.
struct RootMoveReport {
    int iteration;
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
// own budget of limits (the classic one search/budget.h, the modern one its time plan).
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
    const BookQuery* book = nullptr; // the book to ask first; none when null
    // The game's positions since its last irreversible move (a repetition table), or null.
    const RepetitionEntry* gamePositions = nullptr;
    Move lastGameMove = 0; // the opponent's last move, to recognise a ponder hit
    PonderCarry* carry = nullptr;
    SearchListener listener;
};

// What a search found: the move in the low half of word and the score in its high half
// (SCORE_BOOK_MOVE, SCORE_NONE, 0 for an instant ponder-hit answer, SCORE_NO_CLOCK, else the
// root score), or NO_SEARCH_RESULT; lastScore is the search's last score for the game log.
struct SearchResult {
    uint32_t word = NO_SEARCH_RESULT;
    int lastScore = SCORE_NONE;
    int depth = 0;
    Move ponderMove = 0;
};

// The move to play at the request's root. The ponder carry-over of a search that expected the
// opponent's last move continues that search, or answers at once with its prepared reply.
[[nodiscard]] SearchResult Think(SearchRequest& request);
// Searches on the opponent's time from the position after the carry's expected move (the
// request's root is the position before it); the carry gets the prepared reply.
void Ponder(SearchRequest& request);

// Deepens from startDepth; depth: in, the deepest iteration allowed; out, the last iteration
// whose first root move was searched to the end. Returns lastScore (1 for a book move).
// The book, when given, is asked first; the listener hears of every new best move.
int IterativeDeepening(int side, Move* list, int prevScore, int window, int startDepth,
    int targetSeconds, int limitSeconds, int& depth, bool fresh, Position& position,
    const BookQuery* book = nullptr, const SearchListener& listener = {});

// Searches one root move n + 2 plies deep; returns the child's score (its point of view).
int SearchRootMove(
    int side, Move move, int flags, int n, int alpha, int beta, const Position& position);
// Gives every legal root move a shallow score and sorts; returns the easy-move flag.
bool ScoreRootMoves(int side, Move* list, const Position& position);

void SortRootMoves(Move* list);
void ResetRootScores(Move* list);
bool OnlyOneLegalMove(Move* list);
[[nodiscard]] bool IsMateScore(int score);
void MoveToFront(Move move, Move* list);
// The carry-over after a search that reached depth: the expected move and reply of its variation.
void PreparePonder(PonderCarry& carry, int depth);
