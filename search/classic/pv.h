#pragma once
// The principal variation. Every ply owns a chain of preallocated nodes (ply k: 40 - k nodes,
// 820 in all, built once); a node whose move beats alpha links its child's chain behind its own
// entry by exchanging tails of equal length, so no array is copied inside the tree. pvLine is
// the published variation from the root move on (at most 39 moves and a 0), shownPv its copy for
// the thinking lines and the search's result (search/request.h). The chains
// and both lines belong to the search's record (search/classic/searchstate.h); the functions below
// work on the record of the calling thread.

#include <cstdint>
#include <string>

#include "board/position.h"
#include "board/types.h"
#include "search/classic/searchstate.h"
#include "search/request.h"

// Links the 820 nodes of the calling thread's record into their chains in order, every move 0
// (ResetPvChains of the record); tests call it for a clean start.
void ResetPvChains();

// Copies chain 0 into pvLine and shownPv.
void PublishPv();
// Clears pvLine and shownPv and the first move of every chain.
void ClearPv();
// Drops the first move of pvLine.
void ShiftPv();
// Writes pvLine's moves as table moves along the line from position (side to move), stopping at
// the first move that is not legal in its position.
void StorePvInTable(int side, const Position& position);
// Copies shownPv into a report's or a result's variation.
void CopyShownPv(Move (&out)[VARIATION_WORDS]);

// The moves to the mate of a mate score: N for a mate in N, -N when mated in N; 0 for any other
// score (a mate on the board scores as a mate in one).
[[nodiscard]] int MateMoves(int score);

// The extended xboard mode's score of a mate in N moves: this plus N (minus, when mated).
constexpr int XBOARD_MATE_SCORE = 100000;

// The xboard thinking line of an iteration: "iteration score/4 centiseconds nodes pv", with the
// moves of pv (PV_LINE_WORDS words). While pondering, expected is the opponent's move the search
// expects (0 otherwise): it stands before the variation, which starts from the position after
// it, so that a front end reads the line from the position on its board. mates says how a mate
// score is shown; extras, when given, are the integer fields after the nodes, with a tab before
// the variation.
enum class MateShown : uint8_t {
    AsScore, // as any score, in centipawns
    InMoves, // 100000 + N for a mate in N moves, -100000 - N when mated (the extended mode)
    AsWords, // "mate N", N negative when mated (the tool)
};
[[nodiscard]] std::string ThinkingLine(int score, uint64_t nodes, unsigned centiseconds,
    int iteration, Move expected, const Move* pv, MateShown mates = MateShown::AsScore,
    const std::string& extras = {});
// A score in centipawns, or "mate N" for a mate score (the tool's lines).
[[nodiscard]] std::string ScoreWords(int score);
// The time field of the plain xboard mode: the whole seconds passed, at least one, times 100.
[[nodiscard]] inline unsigned WholeSecondsField(int seconds)
{
    return static_cast<unsigned>(seconds == 0 ? 1 : seconds) * 100u;
}

// The log's score text (ending with a blank): " ", "+INF ", "-MAT3 ", "+0.32 ".
void FormatScore(char* out, int score);
