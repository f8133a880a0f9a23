#pragma once
// The classic search's entry: Think finds the engine's move on the game position, Ponder
// searches on the opponent's time from the position after the expected reply. Both deepen one ply
// per iteration over the root move list with an aspiration window, a null-window test for every
// root move after the first, and the stop rules of the timer. During a search the high 16 bits
// of each root entry hold the move's score (signed; -32767 not yet searched this iteration);
// after every iteration the list is sorted, so entry 0 is the move to play.

#include <cstdint>

#include "board/position.h"
#include "board/types.h"
#include "book/book.h"
#include "search/classic/budget.h"
#include "search/classic/searchstate.h"
#include "search/limits.h"
#include "search/request.h"

constexpr int ROOT_WINDOW = 200; // aspiration half-width, half a pawn
constexpr int ROOT_UNSEARCHED = -32767;
constexpr int ITERATION_LIMIT_ONE_MOVE = 3;
constexpr int EASY_MOVE_MARGIN = 2000; // five pawns

// The score of the running search's best root move so far (SCORE_NONE before the first), and
// its last one after it; read by the thinking lines and the result.
extern int32_t lastScore;

// A ponder hit after the ponder search used the whole target time: the prepared reply is the
// answer, with no search (and before the book is asked). True when it is, result then holds it.
[[nodiscard]] bool AnswerPonderHit(SearchRequest& request, SearchResult& result);
// The move to play at the request's root (whose book, asked first by the search backend, did
// not answer). The ponder carry-over of a search that expected the opponent's last move
// continues that search.
[[nodiscard]] SearchResult Think(SearchRequest& request);
// Searches on the opponent's time from the position after the carry's expected move (the
// request's root is the position before it); the carry gets the prepared reply. Its deepening
// asks the request's book first.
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
