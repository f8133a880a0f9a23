#pragma once
// What the modern search is asked and what it answers: the request (a root, its legal moves,
// limits and stop flag) and the result.

#include <cstdint>

#include "board/position.h"
#include "board/repetition.h"
#include "board/types.h"
#include "search/modern/constants.h"

namespace modern {

// The most lines a search can be asked for: one per root move.
constexpr int MAX_MULTI_PV = MAX_MOVES;

// What a search is asked: the root (a complete search root, PrepareSearchRoot) with its side to
// move and legal moves (a zero-terminated list; MOVE_ILLEGAL marks are skipped), the limits,
// and where the stop request comes from.
struct Request {
    Position root;
    int side = WHITE;
    const Move* moves = nullptr;
    int depthLimit = MAX_DEPTH;
    int64_t softMs = 0; // 0: no clock (depth, or until aborted)
    int64_t hardMs = 0;
    // 0: none; else the search stops past this many nodes of all its threads, or with
    // mainThreadNodes of its main thread alone (a limit that a loaded machine does not move).
    uint64_t nodeLimit = 0;
    bool mainThreadNodes = false;
    // The lines the main thread searches to each depth, best first (clamped to the moves).
    int multiPv = 1;
    // The hand-made evaluation whatever the Eval setting (the strength plan was measured so).
    bool handMadeEval = false;
    int32_t* abort = nullptr;
    // The worth of a draw to side (0, or 100 against certain opponents).
    int drawScore = 0;
    // The game's positions since its last irreversible move (a repetition table), or null.
    const RepetitionEntry* gamePositions = nullptr;
};

struct Result {
    Move move = 0; // 0 when no iteration finished a first move
    int score = SCORE_NONE;
    int depth = 0;
    Move ponder = 0; // the expected reply, or 0
    uint64_t nodes = 0;
};

} // namespace modern
