#pragma once
// The search's entry: Think finds the engine's move on the game position, Ponder searches on
// the opponent's time from the position after the expected reply. Both deepen one ply per
// iteration over the root move list with an aspiration window, a null-window test for every
// root move after the first, and the stop rules of the timer. During a search the high 16 bits
// of each root entry hold the move's score (signed; -32767 not yet searched this iteration);
// after every iteration the list is sorted, so entry 0 is the move to play.

#include <cstdint>

#include "board/position.h"
#include "board/types.h"

class Engine;

constexpr int ROOT_WINDOW = 200; // aspiration half-width, half a pawn
constexpr int ROOT_UNSEARCHED = -32767;
constexpr int ITERATION_LIMIT = 40;
constexpr int ITERATION_LIMIT_ONE_MOVE = 3;
constexpr int EASY_MOVE_MARGIN = 2000; // five pawns
constexpr int PONDER_SECONDS = 2592000; // thirty days: the clock never ends a ponder search

// Where the running search is, for a status line: the iteration, the root move being searched
// (its place among the legal moves, counted from 1, and the legal move count) and the nodes
// searched before it. Written by the search at each root move, read from any thread.
struct RootProgress {
    int iteration;
    int moveNumber;
    int moveCount;
    Move move;
    uint64_t nodes;
};
[[nodiscard]] RootProgress ReadRootProgress();
void ClearRootProgress();

// The score of the best root move so far (SCORE_NONE before the first); the game log prints it.
extern int32_t lastScore;
extern int iterationLimit;

// The engine's move on its game position: the move in the low half, the score in the high
// half (SCORE_BOOK_MOVE, SCORE_NONE, 0 for an instant ponder-hit answer, -32767 when the clock
// could not be started, else the root score). 0xFFFFFFFF when the game is over.
[[nodiscard]] uint32_t Think(Engine& game);
// Searches the position after the expected opponent move; returns the prepared answer or 0.
int Ponder(Engine& game);

// Deepens from startDepth; depth: in, the deepest iteration allowed; out, the last iteration
// whose first root move was searched to the end. Returns lastScore (1 for a book move).
int IterativeDeepening(int side, Move* list, int prevScore, int window, int startDepth,
    int targetSeconds, int limitSeconds, int& depth, bool fresh, Position& position);

// Searches one root move n + 2 plies deep; returns the child's score (its point of view).
int SearchRootMove(
    int side, Move move, int flags, int n, int alpha, int beta, const Position& position);
// Gives every legal root move a shallow score and sorts; returns the easy-move flag.
bool ScoreRootMoves(int side, Move* list, const Position& position);

void SortRootMoves(Move* list);
void ResetRootScores(Move* list);
bool OnlyOneLegalMove(Move* list);
[[nodiscard]] bool IsMateScore(int score);
[[nodiscard]] bool ContainsMove(const Move* list, Move move);
void MoveToFront(Move move, Move* list);
void PreparePonder(Engine& game, int depth);
