#pragma once
// The weights of the modern evaluation: one flat table of middlegame and endgame values in
// 1/400 pawn, each term owning a run of entries from the offset named below. The table itself
// (eval/modern/weights.cpp) is written by `tolvane-tool tune fit`; the layout is fixed here and
// a change to it needs a new table.

#include <cstdint>

// Piece kinds of the modern evaluation (colour-free).
constexpr int MK_PAWN = 0;
constexpr int MK_KNIGHT = 1;
constexpr int MK_BISHOP = 2;
constexpr int MK_ROOK = 3;
constexpr int MK_QUEEN = 4;
constexpr int MK_KING = 5;
constexpr int MK_COUNT = 6;

// Piece-square entries per kind: the board folded onto files a..d (rank * 4 + folded file).
constexpr int PST_SQUARES = 32;

// clang-format off
enum ModernWeight : int {
    W_MATERIAL = 0,                                   // by kind, pawn..queen
    W_PST = W_MATERIAL + 5,                           // by kind, then folded square
    W_MOBILITY_KNIGHT = W_PST + MK_COUNT * PST_SQUARES, // by reachable squares 0..8
    W_MOBILITY_BISHOP = W_MOBILITY_KNIGHT + 9,        // 0..13
    W_MOBILITY_ROOK = W_MOBILITY_BISHOP + 14,         // 0..14
    W_MOBILITY_QUEEN = W_MOBILITY_ROOK + 15,          // 0..27
    W_KING_ZONE_ATTACKS = W_MOBILITY_QUEEN + 28,      // zone squares attacked, by knight..queen
    W_KING_DANGER = W_KING_ZONE_ATTACKS + 4,          // the king's side, per unit of squared danger
    W_SAFE_CHECKS = W_KING_DANGER + 1,                // the king's side: by checking kind
    W_SHELTER = W_SAFE_CHECKS + 4,                    // [king file, next files][own pawn's rank]
    W_STORM = W_SHELTER + 16,                         // by the nearest enemy pawn's rank
    W_PAWN_DOUBLED = W_STORM + 8,
    W_PAWN_ISOLATED,
    W_PAWN_BACKWARD,
    W_PAWN_CONNECTED,                                 // by rank
    W_PASSED = W_PAWN_CONNECTED + 8,                  // by rank
    W_PASSED_FREE = W_PASSED + 8,                     // by rank: nothing on the way to promotion
    W_PASSED_OWN_KING = W_PASSED_FREE + 8,            // by rank, per square of distance
    W_PASSED_ENEMY_KING = W_PASSED_OWN_KING + 8,      // by rank, per square of distance
    W_BISHOP_PAIR = W_PASSED_ENEMY_KING + 8,
    W_BISHOP_PAWNS,                                   // per own pawn on the bishop's colour
    W_ROOK_OPEN,
    W_ROOK_SEMI_OPEN,
    W_ROOK_SEVENTH,
    W_KNIGHT_OUTPOST,
    W_BISHOP_OUTPOST,
    W_THREAT_BY_PAWN,                                 // an enemy piece attacked by a pawn
    W_THREAT_BY_MINOR,                                // by the attacked kind, pawn..queen
    W_THREAT_BY_ROOK = W_THREAT_BY_MINOR + 5,         // by the attacked kind, pawn..queen
    W_HANGING = W_THREAT_BY_ROOK + 5,                 // an enemy piece attacked, not defended
    W_TEMPO,
    W_KING_ZONE_WEAK,                                 // the king's side: attacked, held by king or queen only
    W_PASSED_SAFE,                                    // by rank: the stop square not attacked
    W_PAWN_PUSH_THREAT = W_PASSED_SAFE + 8,           // enemy pieces a safe pawn push would attack
    W_KNIGHT_PAWNS,                                   // per knight, per own pawn beyond five
    W_ROOK_PAWNS,                                     // per rook, per own pawn beyond five
    W_SPACE,                                          // safe centre squares behind own pawns
    W_KING_PAWN_DISTANCE,                             // the king's distance to its nearest pawn
    W_MINOR_BEHIND_PAWN,
    W_CASTLING_RIGHTS,                                // per right still held
    W_TRAPPED_BISHOP,                                 // on a7/h7 (a6/h6) shut in by b6/g6 (b5/g5)
    W_TRADING_DOWN,                                   // the side ahead, per phase unit traded off
    W_MOPUP_EDGE,                                     // the winner, per step of the bare king off the centre
    W_MOPUP_KINGS,                                    // the winner, per step the kings are nearer than 7
    MODERN_WEIGHT_COUNT
};
// clang-format on

struct WeightPair {
    int16_t mg;
    int16_t eg;
};

// Middlegame and endgame value of each entry.
extern const WeightPair modernWeights[MODERN_WEIGHT_COUNT];

// The terms by name with their runs of entries, in table order, for the tuner's table.
struct ModernTerm {
    const char* name;
    int first;
    int count;
    bool tuned = true; // false: set by hand, the tuner leaves it
};

inline constexpr ModernTerm modernTerms[] = {
    { "material: pawn, knight, bishop, rook, queen", W_MATERIAL, 5 },
    { "pawn squares", W_PST + MK_PAWN* PST_SQUARES, PST_SQUARES },
    { "knight squares", W_PST + MK_KNIGHT* PST_SQUARES, PST_SQUARES },
    { "bishop squares", W_PST + MK_BISHOP* PST_SQUARES, PST_SQUARES },
    { "rook squares", W_PST + MK_ROOK* PST_SQUARES, PST_SQUARES },
    { "queen squares", W_PST + MK_QUEEN* PST_SQUARES, PST_SQUARES },
    { "king squares", W_PST + MK_KING* PST_SQUARES, PST_SQUARES },
    { "knight mobility", W_MOBILITY_KNIGHT, 9 },
    { "bishop mobility", W_MOBILITY_BISHOP, 14 },
    { "rook mobility", W_MOBILITY_ROOK, 15 },
    { "queen mobility", W_MOBILITY_QUEEN, 28 },
    { "king zone attacks: knight, bishop, rook, queen", W_KING_ZONE_ATTACKS, 4 },
    { "king danger", W_KING_DANGER, 1 },
    { "safe checks: knight, bishop, rook, queen", W_SAFE_CHECKS, 4 },
    { "shelter: king file, then the files beside it, by pawn rank", W_SHELTER, 16 },
    { "storm by enemy pawn rank", W_STORM, 8 },
    { "doubled, isolated, backward pawn", W_PAWN_DOUBLED, 3 },
    { "connected pawn by rank", W_PAWN_CONNECTED, 8 },
    { "passed pawn by rank", W_PASSED, 8 },
    { "free passed pawn by rank", W_PASSED_FREE, 8 },
    { "passed pawn: own king distance by rank", W_PASSED_OWN_KING, 8 },
    { "passed pawn: enemy king distance by rank", W_PASSED_ENEMY_KING, 8 },
    { "bishop pair, bishop pawns, rook open, semi-open, seventh, knight and bishop outposts",
        W_BISHOP_PAIR, 7 },
    { "threat by pawn", W_THREAT_BY_PAWN, 1 },
    { "threat by minor: pawn..queen", W_THREAT_BY_MINOR, 5 },
    { "threat by rook: pawn..queen", W_THREAT_BY_ROOK, 5 },
    { "hanging piece, tempo", W_HANGING, 2 },
    { "weak king zone squares", W_KING_ZONE_WEAK, 1 },
    { "passed pawn with a safe stop square by rank", W_PASSED_SAFE, 8 },
    { "pawn push threat, knight and rook by pawns, space, king to pawn, minor behind pawn",
        W_PAWN_PUSH_THREAT, 6 },
    { "castling rights, trapped bishop, trading down", W_CASTLING_RIGHTS, 3 },
    // Won endings against a bare king are too rare and too near certain in the data to teach
    // how to win them: these two are set by hand.
    { "mop-up: bare king off the centre, kings near", W_MOPUP_EDGE, 2, false },
};

// The terms cover the table, each run starting where the one before ended.
constexpr bool TermsCoverTheTable()
{
    int next = 0;
    for (const ModernTerm& term : modernTerms) {
        if (term.first != next)
            return false;
        next += term.count;
    }
    return next == MODERN_WEIGHT_COUNT;
}
static_assert(TermsCoverTheTable());
