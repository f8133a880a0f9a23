#pragma once
// Read-only tables built once at start-up: move lists per kind and square (with skip counts
// that jump to the next ray), pawn move lists per colour, line steps, king distances, the
// pawn-file term, the start position, and the random words of the hash keys.

#include <cstdint>

#include "board/types.h"

struct MoveTableEntry {
    int32_t target; // -1 ends the list
    int32_t skip; // entries to the first entry of the next ray
};

constexpr int32_t PAWN_PUSH = 1; // target must be empty; not a capture
constexpr int32_t PAWN_PROMOTION = 2; // reaching the target promotes

struct PawnTableEntry {
    int32_t target; // -1 ends the list
    int32_t skip;
    int32_t flags;
};

extern MoveTableEntry pieceMoves[5][64][32];
extern PawnTableEntry pawnMoves[2][64][5];
extern int32_t lineStep[64][64];
extern const int32_t stepClass[18]; // 1 straight, 2 diagonal, 3 knight, 0 none
extern int32_t squareDistance[64][64];
// Bit t of lineSquares[s] is set when t shares a file, rank or diagonal with s (t != s): one
// load tells whether a line links two squares before lineStep says which. straightSquares and
// diagonalSquares split it by kind of line; knightSquares holds the knight jumps from s.
extern uint64_t lineSquares[64];
extern uint64_t straightSquares[64];
extern uint64_t diagonalSquares[64];
extern uint64_t knightSquares[64];
extern int8_t pawnFileScore[256][256];
extern uint32_t hashKeyLow[1024];
extern uint32_t hashKeyHigh[1024];
// The two words of each component as one 64-bit word laid out in memory as a key's two words
// (hashKeyLow first), so that move making changes a two-word key with one load and one XOR.
extern uint64_t hashKeyPair[1024];

constexpr int STEP_STRAIGHT = 1;
constexpr int STEP_DIAGONAL = 2;
constexpr int STEP_KNIGHT = 3;

// Start position, by slot.
extern const int32_t startSquare[32];
extern const int32_t startKind[32];
extern const int32_t startValueByKind[7];

void BuildBoardTables();
void InitHashKeys();
uint32_t NextRandom();
