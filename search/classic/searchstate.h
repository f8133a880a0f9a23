#pragma once
// The working state of one classic search: the ordering tables (history, counter moves,
// killers), the variation chains and the published variation, the repetition record with the
// marks of the search's path, the node count and the limits of the running iteration. Everything
// else the node loop reads (the transposition table, the game's repetition record, the evaluation's
// tables of the search) is shared or read-only, so several searches could run at once, each on its
// own record and thread.
//
// The node loop reaches the record through searchState, one pointer per thread; a thread that
// never sets it works on mainSearch, the record of the engine's one search.

#include <cstdint>

#include "board/repetition.h"
#include "board/types.h"

constexpr int HISTORY_ENTRIES = 4096; // indexed by move AND 0xFFF
constexpr int KILLER_PLIES = 40; // one word per ply, plies 0..39
constexpr int PV_PLIES = 40;
constexpr int PV_LINE_WORDS = 40; // 39 moves and the terminating 0
// The chain of ply k has PV_PLIES - k nodes: 40 + 39 + ... + 1.
constexpr int PV_NODE_COUNT = PV_PLIES * (PV_PLIES + 1) / 2;
static_assert(PV_NODE_COUNT == 820);
constexpr int ITERATION_LIMIT = 40;

// One node of a variation chain.
struct PvNode {
    PvNode* next;
    Move move;
};

struct SearchState {
    SearchState()
    {
        ResetPvChains();
        ClearRepetitionTable(repetitions);
    }
    SearchState(const SearchState&) = delete; // the chains point into the record
    SearchState& operator=(const SearchState&) = delete;

    // Move ordering, one set per side to move (0 White, 1 Black).
    int32_t historyTable[2][HISTORY_ENTRIES] {};
    int32_t historyMax[2] {}; // the largest counter of each side's table
    int32_t historyShift = 0; // set by every OrderMoves call
    uint16_t counterMoves[2][HISTORY_ENTRIES] {}; // by the previous move AND 0xFFF
    uint32_t killerMoves[2][KILLER_PLIES] {}; // two 16-bit moves per ply, newest in the low half

    // The variation: the chains of every ply over their node store, the published line and its
    // shown copy (what the thinking lines and the result report; pvLine is shifted for the
    // ponder search, shownPv not).
    PvNode* pvNodes[PV_PLIES] {};
    PvNode pvNodeStore[PV_NODE_COUNT] {};
    Move pvLine[PV_LINE_WORDS] {};
    Move shownPv[PV_LINE_WORDS] {};

    // The game's repetition record, copied in when a search starts, and the positions on the
    // search's path marked in it (an entry's ply is the node's).
    RepetitionEntry repetitions[REPETITION_ENTRIES];

    // Moves played by the search since the root search began (the null move is not counted).
    uint64_t nodeCount = 0;
    // Per iteration: extensions only up to this ply; tablebase probes only below this ply.
    int extensionPlyLimit = 0;
    int32_t tablebasePlyLimit = 0;
    // The iteration the search stops before (fewer with one legal move).
    int iterationLimit = ITERATION_LIMIT;
    // The side the search is for (the root's side to move) and the worth of a draw to it, as
    // the request asks.
    int rootSide = WHITE;
    int drawScore = 0;

    // Links the nodes into their chains in order (ply k owns PV_PLIES - k of them), every move
    // 0. Done when the record is made, so a search never allocates or links nodes.
    void ResetPvChains()
    {
        PvNode* node = pvNodeStore;
        for (int ply = 0; ply < PV_PLIES; ++ply) {
            pvNodes[ply] = node;
            const int length = PV_PLIES - ply;
            for (int i = 0; i < length; ++i) {
                node[i].move = 0;
                node[i].next = i + 1 < length ? &node[i + 1] : nullptr;
            }
            node += length;
        }
    }
};

inline SearchState mainSearch;
inline thread_local SearchState* searchState = &mainSearch;

// Node entry: the chain of the parent's ply starts with move, and the line ends behind it.
inline void StartPv(SearchState& state, int parentPly, Move move)
{
    PvNode* first = state.pvNodes[parentPly];
    first->move = move;
    if (first->next != nullptr)
        first->next->move = 0;
}

// The node at ply p found a better move: its entry in chain p - 1 takes chain p as its tail.
inline void AttachPv(SearchState& state, int p)
{
    PvNode* entry = state.pvNodes[p - 1];
    PvNode* tail = entry->next;
    entry->next = state.pvNodes[p];
    state.pvNodes[p] = tail;
}
