/*
 * Scores a position statically, in points that count for the side to move. EvaluateBody asks
 * ComputePhase for the phase, adds up the terms that phase uses as White minus Black, blends them
 * with material and the piece-square sum, then applies the draw caps, a limit and a rounding. Most
 * terms are templates on the side Us whose patterns are written once from White's side and
 * mirrored for Black. The connected-rooks step must run before the activity term, because the rook
 * lines it finds are handed on to it. Endings without pawns leave this sum and are scored by
 * EvaluatePawnlessEnding.
 */
#include "eval/evaluate.h"

#include <cassert>
#include <cstdlib>

#include "board/sidetraits.h"
#include "board/tables.h"
#include "eval/pawns.h"
#include "eval/prepare.h"

namespace {

// Development: a bishop or knight at home behind a blocked centre pawn or square.
constexpr int BLOCKED_BISHOP = -70;
constexpr int BLOCKED_KNIGHT = -50;

// Castling.
constexpr int CASTLED_SHORT = 75;
constexpr int CASTLED_LONG = 45;
constexpr int LOST_SHORT = -37;
constexpr int LOST_LONG = -22;

// Trapped pieces.
constexpr int TRAPPED_PIECE = -400;
constexpr int OFFSIDE_KNIGHT = -100;

// Pairs and shut-in rooks.
constexpr int CONNECTED_ROOKS = 40;
constexpr int BISHOP_PAIR = 40;
constexpr int SHUT_IN_ROOK = 200;

// King safety.
constexpr int SHELTER_LIMIT = 25;
// Each point of difference between the two capped shelters is worth this much, even with no
// attacker near either king.
constexpr int SHELTER_WEIGHT = 16;
// Index 1 is a pawn still on its home rank, which costs nothing; indexes 0 and 7 are ranks where
// no pawn can stand.
constexpr int SHELTER_PAWN[8] = { 0, 0, 2, 3, 5, 5, 5, 0 }; // by the pawn's advance
constexpr int SHELTER_HALF_OPEN = 8; // file with only an enemy pawn
constexpr int SHELTER_OPEN = 10; // file with no pawn
constexpr int SHELTER_CASTLED_FROM = 10;
constexpr int SHELTER_CASTLED = 2;
constexpr int SHELTER_ALONE_ON_WING = 1;
// Negative because it lowers the exposure; it is the one term that can take a shelter below 0.
constexpr int SHELTER_FIANCHETTO = -4;
constexpr int SHELTER_OPEN_CENTRE = 10;
// Indexed by the distance to the enemy king, here and in the queen's table: from 5 on a piece adds
// nothing.
constexpr int attackWeight[8] = { 3, 3, 3, 2, 1, 0, 0, 0 };
constexpr int queenAttackWeight[8] = { 4, 4, 4, 2, 1, 0, 0, 0 };

// Trading down when ahead.
constexpr int TRADE_MARGIN = 400;
constexpr int TRADE_PER_PIECE = 40;
constexpr int TRADE_PER_PAWN = 30;

// Endgame additions.
constexpr int KING_TO_LONE_PAWN = 16;
constexpr int QUEENING_COLOUR_BISHOP = 80;

// A static value stays below every mate score (and fits the table's 16 bits): the largest
// multiple of 3 under SCORE_MATE_BOUND.
constexpr int EVAL_LIMIT = (SCORE_MATE_BOUND - 1) - (SCORE_MATE_BOUND - 1) % 3;
// Because the limit is itself a multiple of 3, the final rounding leaves a clamped total as it is.
static_assert(EVAL_LIMIT % 3 == 0 && EVAL_LIMIT < SCORE_MATE_BOUND);

// Activity.
constexpr int contactValue[7] = { 20, 40, 120, 180, 180, 200, 200 };
constexpr int ROOK_LINE_CONTACT = 120;
constexpr int IMMOBILE_PIECE = -12;
constexpr int CONTACT_DIVISOR = 20;
constexpr int MOVE_WEIGHT = 4;

// Pattern tests on slots and squares named from Us's side.
template <int Us> struct Board {
    using S = SideTraits<Us>;
    const Position& p;

    // Gives the slot standing on the square, or EMPTY. Squares go through S::Relative exactly
    // once, here or in Own and Enemy, so callers pass the names as White sees them and never
    // convert them first.
    int At(int square) const { return p.board[S::Relative(square)]; }
    bool Own(int slot, int square) const
    {
        // Compares the square stored for one particular slot. A captured piece has a negative
        // square and so matches nothing, and another piece of the same kind in a different slot
        // does not match either.
        return p.pieceSquare[S::base + slot] == S::Relative(square);
    }
    bool Enemy(int slot, int square) const
    {
        return p.pieceSquare[S::enemyBase + slot] == S::Relative(square);
    }
    bool Empty(int square) const { return At(square) == EMPTY; }
    bool OwnKnight(int square) const
    {
        // Goes from the square to its slot, so either original knight matches; a knight that was
        // promoted in a pawn slot does not.
        const int s = At(square);
        return s == S::base + SLOT_KNIGHT_B || s == S::base + SLOT_KNIGHT_G;
    }
    bool EnemyKnight(int square) const
    {
        const int s = At(square);
        return s == S::enemyBase + SLOT_KNIGHT_B || s == S::enemyBase + SLOT_KNIGHT_G;
    }
    bool EnemyBishop(int square) const
    {
        const int s = At(square);
        return s == S::enemyBase + SLOT_BISHOP_C || s == S::enemyBase + SLOT_BISHOP_F;
    }
    bool EnemyRook(int square) const
    {
        const int s = At(square);
        return s == S::enemyBase + SLOT_ROOK_LONG || s == S::enemyBase + SLOT_ROOK_SHORT;
    }
    bool EnemyKing(int square) const { return At(square) == S::enemyBase + SLOT_KING; }
    bool OwnPawnSlot(int square) const
    {
        // Tests only the slot range 8 to 15 and not the kind, so a piece promoted in a pawn slot
        // still counts here. OwnPawnKind is the test that excludes it.
        const int s = At(square);
        return s >= S::base + SLOT_PAWN && s < S::base + 16;
    }
    bool EnemyPawnSlot(int square) const
    {
        const int s = At(square);
        return s >= S::enemyBase + SLOT_PAWN && s < S::enemyBase + 16;
    }
    bool OwnPawnKind(int square) const
    {
        // EMPTY is no slot, so it has to be ruled out before pieceKind is indexed with it.
        const int s = At(square);
        return s != EMPTY && p.pieceKind[s] == S::pawnKind;
    }
    bool Present(int slot) const { return p.pieceSquare[S::base + slot] >= 0; }
};

// Pawn slots by file, for the patterns: a..h = 8..15.
constexpr int PA = SLOT_PAWN, PB = SLOT_PAWN + 1, PC = SLOT_PAWN + 2, PD = SLOT_PAWN + 3;
constexpr int PE = SLOT_PAWN + 4, PF = SLOT_PAWN + 5, PG = SLOT_PAWN + 6, PH = SLOT_PAWN + 7;

// Step 2: minor pieces at home behind a blocked square. Us's point of view.
template <int Us> int Development(const Position& position)
{
    const Board<Us> b { position };
    int score = 0;
    // The occupant of d3 may be of either colour: what matters is that the d2 pawn cannot step
    // forward and let the bishop out.
    if (b.Own(SLOT_BISHOP_C, C1) && b.Own(PD, D2) && !b.Empty(D3))
        score += BLOCKED_BISHOP;
    if (b.Own(SLOT_BISHOP_F, F1) && b.Own(PE, E2) && !b.Empty(E3))
        score += BLOCKED_BISHOP;
    if (b.Own(SLOT_KNIGHT_B, B1) && !b.Empty(C3))
        score += BLOCKED_KNIGHT;
    if (b.Own(SLOT_KNIGHT_G, G1) && !b.Empty(F3))
        score += BLOCKED_KNIGHT;
    return score;
}

// Step 3: castling done or lost. Us's point of view.
template <int Us> int Castling(const Position& position)
{
    const int shortStatus = position.castleShort[Us];
    const int longStatus = position.castleLong[Us];
    // Only a side that still has both choices scores 0 here; with one right gone and the other
    // open, it already pays for the lost one below.
    if (shortStatus == CASTLE_AVAILABLE && longStatus == CASTLE_AVAILABLE)
        return 0;
    if (shortStatus == CASTLE_DONE)
        return CASTLED_SHORT;
    if (longStatus == CASTLE_DONE)
        return CASTLED_LONG;
    // Reached only when the side has not castled. Losing the short side alone gives -37, losing
    // both gives -37 - 22 = -59.
    return (shortStatus == CASTLE_LOST ? LOST_SHORT : 0)
        + (longStatus == CASTLE_LOST ? LOST_LONG : 0);
}

// Step 4: Us's trapped and offside pieces, fourteen patterns (Black's are their mirror images).
// Us's point of view.
template <int Us> int TrappedPieces(const Position& position)
{
    // The patterns are independent tests that add up, but no two of them place the same piece on
    // the same square, so each piece is charged at most once. Keep that in mind when adding a
    // pattern.
    const Board<Us> b { position };
    int score = 0;
    // Bishops caught behind enemy pawns.
    if (b.Own(SLOT_BISHOP_F, H7) && b.EnemyPawnSlot(G6)
        && (b.Enemy(PF, F7) || b.EnemyBishop(F7) || b.EnemyKing(F7) || b.EnemyKnight(E7)))
        score += TRAPPED_PIECE;
    if (b.Own(SLOT_BISHOP_C, A7) && b.EnemyPawnSlot(B6)
        && (b.Enemy(PC, C7) || b.EnemyBishop(C7) || b.EnemyKing(C7) || b.EnemyKnight(D7)))
        score += TRAPPED_PIECE;
    // From b3 the squares a2 and c2 hold own pawns, c4 holds an enemy pawn, and the pawn on b5
    // guards both a4 and c4, so the bishop has no good exit.
    if (b.Own(SLOT_BISHOP_F, B3) && b.Own(PA, A2) && b.Own(PC, C2) && b.EnemyPawnSlot(B5)
        && b.EnemyPawnSlot(C4))
        score += TRAPPED_PIECE;
    // Knights deep in the enemy camp with no way back.
    if (b.OwnKnight(H7) && b.Enemy(PG, G7) && (b.EnemyPawnSlot(F6) || b.Enemy(PH, H6)))
        score += TRAPPED_PIECE;
    if (b.OwnKnight(A7) && b.Enemy(PB, B7) && (b.EnemyPawnSlot(C6) || b.Enemy(PA, A6)))
        score += TRAPPED_PIECE;
    // Costs 100 instead of 400.
    if (b.OwnKnight(A4) && b.OwnPawnSlot(C3) && b.Own(PB, B2)
        && (b.EnemyPawnSlot(B6) || b.EnemyPawnSlot(D6)) && (b.Enemy(PA, A7) || b.Enemy(PC, C7)))
        score += OFFSIDE_KNIGHT;
    if (b.OwnKnight(G7) && b.Enemy(PF, F7) && b.EnemyPawnSlot(G6))
        score += TRAPPED_PIECE;
    if (b.OwnKnight(B7) && b.Enemy(PC, C7) && b.EnemyPawnSlot(B6))
        score += TRAPPED_PIECE;
    if (b.OwnKnight(F7) && b.Enemy(PG, G7) && b.Enemy(PC, C7) && b.EnemyPawnSlot(F6))
        score += TRAPPED_PIECE;
    if (b.OwnKnight(C7) && b.Enemy(PB, B7) && b.Enemy(PF, F7) && b.EnemyPawnSlot(C6))
        score += TRAPPED_PIECE;
    if (b.OwnKnight(H6) && b.Enemy(PF, F7) && b.Enemy(PG, G6) && b.Enemy(PH, H5))
        score += TRAPPED_PIECE;
    if (b.OwnKnight(A6) && b.Enemy(PC, C7) && b.Enemy(PB, B6) && b.Enemy(PA, A5))
        score += TRAPPED_PIECE;
    // Bishops shut in by their own pawns and the enemy's.
    if (b.Own(SLOT_BISHOP_C, G3) && b.Own(PF, F2) && b.Own(PH, H2) && b.EnemyPawnSlot(F4)
        && b.EnemyPawnSlot(G5))
        score += TRAPPED_PIECE;
    // The pawn on g4 closes the only way out beside g2, and a pawn on f5 or h5 guards it, so
    // taking it loses the bishop for a pawn.
    if (b.Own(SLOT_BISHOP_F, H3) && b.Own(PG, G2) && b.EnemyPawnSlot(G4)
        && (b.EnemyPawnSlot(F5) || b.EnemyPawnSlot(H5)))
        score += TRAPPED_PIECE;
    return score;
}

// Step 5: connected rooks. Sets rookLine to the absolute step between them, or 0.
template <int Us> int ConnectedRooks(const Position& position, int& rookLine)
{
    using S = SideTraits<Us>;
    // Cleared first, so that every early return leaves 0, which Activity reads as no connected
    // rooks.
    rookLine = 0;
    const int from = position.pieceSquare[S::base + SLOT_ROOK_LONG];
    const int to = position.pieceSquare[S::base + SLOT_ROOK_SHORT];
    // A captured rook has a negative square, which must not reach the lineStep table.
    if (from < 0 || to < 0)
        return 0;
    const int step = lineStep[from][to];
    if (stepClass[std::abs(step)] != STEP_STRAIGHT)
        return 0;
    // The walk needs no board-edge test: to lies on this line, so the loop ends there at the
    // latest, or earlier at the first piece in between.
    int square = from + step;
    while (square != to && position.board[square] == EMPTY)
        square += step;
    if (square != to)
        return 0;
    // The sign is dropped because Activity compares the line in both directions, from either rook.
    rookLine = std::abs(step);
    return CONNECTED_ROOKS;
}

// Step 6: enemy rooks shut in on Us's second rank. Us's point of view.
template <int Us> int ShutInRooks(const Position& position)
{
    const Board<Us> b { position };
    int score = 0;
    // The score is a bonus for the side whose bishop and pawn hold the rook in, hence positive.
    // The pawn is tested by kind because any pawn of Us on h3 will do.
    if (b.EnemyRook(H2) && b.OwnPawnKind(H3) && b.Own(SLOT_BISHOP_F, G2))
        score += SHUT_IN_ROOK;
    if (b.EnemyRook(A2) && b.OwnPawnKind(A3) && b.Own(SLOT_BISHOP_C, B2))
        score += SHUT_IN_ROOK;
    return score;
}

// Step 7: how exposed Us's king is; higher is worse, and it may be negative.
template <int Us> int Shelter(const Position& position)
{
    using S = SideTraits<Us>;
    const Board<Us> b { position };
    const int king = position.pieceSquare[S::base + SLOT_KING];
    // A king on the e-file is judged by the f, g and h files, one on the d-file by a, b and c, so
    // a king in the centre is measured against the wing nearest to it.
    const bool kingSide = FileOf(king) >= 4;
    const int firstFile = kingSide ? 5 : 0;
    int shelter = 0;
    for (int file = firstFile; file < firstFile + 3; ++file) {
        // The shift binds tighter than the mask: this reads the file's bit, a-file lowest.
        if (position.pawnFiles[Us] >> file & 1) {
            // Searches from the home rank outwards and stops at the first pawn, so of doubled
            // pawns only the least advanced counts. With pawns on f2, g3 and h2 the sum is 0 + 2 +
            // 0 = 2.
            for (int advance = 1; advance <= 6; ++advance) {
                if (b.OwnPawnKind(MakeSquare(file, advance))) {
                    shelter += SHELTER_PAWN[advance];
                    break;
                }
            }
        } else {
            shelter += position.pawnFiles[S::them] >> file & 1 ? SHELTER_HALF_OPEN : SHELTER_OPEN;
        }
    }

    // Both sides are looked up for the wing this king stands on, so the test on the opponent below
    // asks whether it castled on the same wing.
    const int* castled = kingSide ? position.castleShort : position.castleLong;
    // A castled king pays extra only when its cover is already poor. With f2 and h2 at home and no
    // pawn at all on the g-file, the sum is 10; castling short makes it 12, and 13 if the opponent
    // has not castled short.
    if (shelter >= SHELTER_CASTLED_FROM && castled[Us] == CASTLE_DONE) {
        shelter += SHELTER_CASTLED;
        if (castled[S::them] != CASTLE_DONE)
            shelter += SHELTER_ALONE_ON_WING;
    }

    // Applies once neither right is open any more, whether the king has castled or lost them;
    // while one is left, the king may still leave the centre.
    if (position.castleShort[Us] != CASTLE_AVAILABLE
        && position.castleLong[Us] != CASTLE_AVAILABLE) {
        const int bothPawnFiles = position.pawnFiles[WHITE] | position.pawnFiles[BLACK];
        // Counts how many of the d- and e-files hold no pawn of either colour: 0, 1 or 2.
        const int openCentre = ((bothPawnFiles >> 3 & 1) == 0) + ((bothPawnFiles >> 4 & 1) == 0);
        if (kingSide) {
            // squareDistance takes real board squares, so G2 is converted here by hand, whereas
            // Own converts its own argument. With f2, g3 and h2 the result is 2 - 4 = -2.
            if (b.Own(PG, G3) && squareDistance[king][S::Relative(G2)] == 1
                && (b.Own(SLOT_BISHOP_F, F1) || b.Own(SLOT_BISHOP_F, H1)
                    || b.Own(SLOT_BISHOP_F, G2)))
                shelter += SHELTER_FIANCHETTO;
            // Only a king still on the e-file is charged, 10 for each open centre file; the d-file
            // case in the other branch is its counterpart.
            if (FileOf(king) == 4)
                shelter += SHELTER_OPEN_CENTRE * openCentre;
        } else {
            if (b.Own(PB, B3) && squareDistance[king][S::Relative(B2)] == 1
                && (b.Own(SLOT_BISHOP_C, A1) || b.Own(SLOT_BISHOP_C, C1)
                    || b.Own(SLOT_BISHOP_C, B2)))
                shelter += SHELTER_FIANCHETTO;
            if (FileOf(king) == 3)
                shelter += SHELTER_OPEN_CENTRE * openCentre;
        }
    }
    return shelter;
}

// Step 7: Us's queen, rooks and minors weighted by their nearness to the enemy king.
template <int Us> int Attackers(const Position& position)
{
    using S = SideTraits<Us>;
    const int king = position.pieceSquare[S::enemyBase + SLOT_KING];
    int sum = 0;
    const int queen = position.pieceSquare[S::base + SLOT_QUEEN];
    // A captured queen has a negative square and must not index the distance table.
    if (queen >= 0)
        sum += queenAttackWeight[squareDistance[king][queen]];
    // Relies on the rook, bishop and knight slots being numbered without gaps. Pieces promoted in
    // pawn slots lie outside the range and add nothing.
    for (int slot = S::base + SLOT_ROOK_LONG; slot <= S::base + SLOT_KNIGHT_G; ++slot) {
        const int square = position.pieceSquare[slot];
        if (square >= 0)
            sum += attackWeight[squareDistance[king][square]];
    }
    return sum;
}

// Step 8: the side ahead is glad of every enemy piece traded and every own pawn kept.
int TradingDown(const Position& position)
{
    // Counts are compared with those at the search root, so only trades made within the search
    // pay. Two black pieces fewer and one white pawn lost give 80 - 30 = 50. Without a traded
    // piece the pawn part is not applied either.
    if (position.material >= TRADE_MARGIN && position.pieceCount[BLACK] < rootPieceCount[BLACK])
        return TRADE_PER_PIECE * (rootPieceCount[BLACK] - position.pieceCount[BLACK])
            + TRADE_PER_PAWN * (position.pawnCount[WHITE] - rootPawnCount[WHITE]);
    // The mirror image, negative when it favours Black: two white pieces fewer and one black pawn
    // lost give -80 + 30 = -50.
    if (position.material <= -TRADE_MARGIN && position.pieceCount[WHITE] < rootPieceCount[WHITE])
        return TRADE_PER_PIECE * (position.pieceCount[WHITE] - rootPieceCount[WHITE])
            + TRADE_PER_PAWN * (rootPawnCount[BLACK] - position.pawnCount[BLACK]);
    return 0;
}

// Square of the first pawn of Us, searched in pawn-slot order.
template <int Us> int FirstPawnSquare(const Position& position)
{
    using S = SideTraits<Us>;
    for (int slot = S::base + SLOT_PAWN; slot < S::base + 16; ++slot) {
        // The kind is checked as well, since a pawn slot may hold a promoted piece.
        if (position.pieceSquare[slot] >= 0 && position.pieceKind[slot] == S::pawnKind)
            return position.pieceSquare[slot];
    }
    return -1;
}

// Phase 3: kings near a lone pawn, and a bishop that controls the rook pawn's queening square.
int EndgameAdditions(const Position& position)
{
    const int whiteKing = position.pieceSquare[SLOT_KING];
    const int blackKing = position.pieceSquare[BLACK_BASE + SLOT_KING];
    int score = 0;
    int pawn = -1;
    if (position.pawnCount[WHITE] == 1 && position.pawnCount[BLACK] == 0)
        pawn = FirstPawnSquare<WHITE>(position);
    else if (position.pawnCount[BLACK] == 1 && position.pawnCount[WHITE] == 0)
        pawn = FirstPawnSquare<BLACK>(position);
    // The same formula serves a pawn of either colour, as each side wants its king close. With
    // Black's king 5 squares away and White's 2, White gains 16 * 3 = 48.
    if (pawn >= 0)
        score += KING_TO_LONE_PAWN
            * (squareDistance[blackKing][pawn] - squareDistance[whiteKing][pawn]);

    constexpr int fileA = 1, fileB = 2, fileG = 64, fileH = 128;
    const int white = position.pawnFiles[WHITE];
    const int black = position.pawnFiles[BLACK];
    // White's f-bishop runs on light squares and so covers a8, as the c-bishop covers h8. An enemy
    // pawn on the rook's file or the one next to it cancels the bonus.
    if (position.pieceSquare[SLOT_BISHOP_F] >= 0 && (white & fileA) && !(black & (fileA | fileB)))
        score += QUEENING_COLOUR_BISHOP;
    if (position.pieceSquare[SLOT_BISHOP_C] >= 0 && (white & fileH) && !(black & (fileG | fileH)))
        score += QUEENING_COLOUR_BISHOP;
    // For Black the f-bishop is the dark one and covers a1, and the c-bishop covers h1, so the
    // pairing of slot and file stays the same.
    if (position.pieceSquare[BLACK_BASE + SLOT_BISHOP_F] >= 0 && (black & fileA)
        && !(white & (fileA | fileB)))
        score -= QUEENING_COLOUR_BISHOP;
    if (position.pieceSquare[BLACK_BASE + SLOT_BISHOP_C] >= 0 && (black & fileH)
        && !(white & (fileG | fileH)))
        score -= QUEENING_COLOUR_BISHOP;
    return score;
}

// Moves and contacts of Us's pieces, Us's point of view.
template <int Us> void Activity(const Position& position, int rookLine, int& contacts, int& moves)
{
    using S = SideTraits<Us>;
    contacts = 0;
    moves = 0;
    for (int slot = S::base; slot < S::base + 16; ++slot) {
        const int from = position.pieceSquare[slot];
        if (from < 0)
            continue;
        const int kind = position.pieceKind[slot];
        assert(kind <= KNIGHT || kind == S::pawnKind);
        const int value = position.pieceValue[slot];
        int ownMoves = 0;
        if (kind == S::pawnKind) {
            // A pawn adds contacts only, never moves. Pushes are skipped because they attack
            // nothing, and a diagonal square without a piece adds nothing.
            for (const PawnTableEntry* e = pawnMoves[Us][from]; e->target >= 0; ++e) {
                if (e->flags & PAWN_PUSH)
                    continue;
                const int target = position.board[e->target];
                if (target == EMPTY)
                    continue;
                // An enemy worth more than a pawn counts by the difference in value; an enemy pawn
                // or an own piece being guarded gets the flat contact value.
                if (Occupant(target) == S::enemyOccupant
                    && position.pieceValue[target] > PAWN_VALUE)
                    contacts += position.pieceValue[target] - PAWN_VALUE;
                else
                    contacts += contactValue[kind];
            }
        } else {
            const bool lineRook = rookLine != 0
                && (slot == S::base + SLOT_ROOK_LONG || slot == S::base + SLOT_ROOK_SHORT);
            const MoveTableEntry* list = pieceMoves[kind][from];
            // An empty square leads to the next entry; an occupied one jumps by skip, past the
            // entries behind the blocker. The index is advanced in the body for that reason, and
            // the list ends at a negative target.
            for (int i = 0; list[i].target >= 0;) {
                const int to = list[i].target;
                const int target = position.board[to];
                if (target == EMPTY) {
                    ++moves;
                    ++ownMoves;
                    ++i;
                    continue;
                }
                // Only the capture of a more valuable piece counts as a move as well. It does not
                // raise ownMoves, which counts empty squares alone.
                if (Occupant(target) == S::enemyOccupant && position.pieceValue[target] > value) {
                    contacts += position.pieceValue[target] - value;
                    ++moves;
                } else {
                    contacts += contactValue[kind];
                    // The partner rook is such a contact for each of the two, so connected rooks
                    // collect at least 240 extra before the division by CONTACT_DIVISOR.
                    if (lineRook && std::abs(lineStep[from][to]) == rookLine)
                        contacts += ROOK_LINE_CONTACT;
                }
                i += list[i].skip;
            }
        }
        // Costs 12 moves, which is 48 points after MOVE_WEIGHT. Kings and rooks are exempt, as
        // they are often hemmed in without harm. Pawns arrive here with ownMoves still 0 and take
        // the charge too.
        if (ownMoves == 0 && slot != S::base + SLOT_KING && slot != S::base + SLOT_ROOK_LONG
            && slot != S::base + SLOT_ROOK_SHORT)
            moves += IMMOBILE_PIECE;
    }
}

// Steps to the nearest edge, from 0 on the rim to 3 in the centre: g5 has 1 file to its right and
// 3 ranks above, giving 1.
int Edge(int square)
{
    const int f = FileOf(square);
    const int r = RankOf(square);
    int edge = f < 7 - f ? f : 7 - f;
    edge = r < edge ? r : edge;
    return 7 - r < edge ? 7 - r : edge;
}

int Nearest(int square, int a, int b)
{
    const int da = squareDistance[square][a];
    const int db = squareDistance[square][b];
    return da < db ? da : db;
}

int Corner(int square)
{
    const int low = Nearest(square, A1, H1);
    const int high = Nearest(square, A8, H8);
    return low < high ? low : high;
}

// Distance to the nearest corner of the given colour (light: h1, a8; dark: a1, h8).
int ColourCorner(int square, bool light)
{
    return light ? Nearest(square, H1, A8) : Nearest(square, A1, H8);
}

struct PieceKinds {
    int heavy; // queens and rooks
    int bishops;
    int knights;
};

// Goes by the present kind and not by the slot, so a queen promoted in a pawn slot counts as
// heavy. Pawns fall into none of the three counts.
template <int Us> PieceKinds CountKinds(const Position& position)
{
    using S = SideTraits<Us>;
    PieceKinds counts { 0, 0, 0 };
    for (int slot = S::base + 1; slot < S::base + 16; ++slot) {
        if (position.pieceSquare[slot] < 0)
            continue;
        const int kind = position.pieceKind[slot];
        counts.heavy += kind == QUEEN || kind == ROOK;
        counts.bishops += kind == BISHOP;
        counts.knights += kind == KNIGHT;
    }
    return counts;
}

// The stronger side Us drives the bare or weaker king to the edge or the right corner.
// White's point of view.
template <int Us> int DriveKing(const Position& position, const PieceKinds& strong)
{
    using S = SideTraits<Us>;
    // Material is reduced by how far the weaker king still is from where it can be mated, so the
    // search makes progress although material never changes. The tests run from the strongest
    // force down and the first match decides.
    const int m = position.material;
    const int king = position.pieceSquare[S::enemyBase + SLOT_KING];
    const int d = squareDistance[position.pieceSquare[SLOT_KING]]
                                [position.pieceSquare[BLACK_BASE + SLOT_KING]];
    // Two heavy pieces can mate without their king, so the distance d between the kings is left
    // out.
    if (strong.heavy >= 2)
        return m - S::sign * 2 * Edge(king);
    // Here the own king must help: with the kings 3 apart and the weaker one 1 step from the edge,
    // 3 + 2 = 5 points come off the stronger side's material.
    if (strong.heavy == 1)
        return m - S::sign * (d + 2 * Edge(king));
    if (strong.bishops >= 2)
        return m - S::sign * (d + 2 * Corner(king));
    if (strong.bishops == 1 && strong.knights >= 1) {
        // Mate comes in a corner of the bishop's colour. The colour is taken from the bishop's
        // square, so that a promoted bishop or one set up in the other bishop slot counts too.
        int bishop = -1;
        for (int slot = S::base + 1; slot < S::base + 16 && bishop < 0; ++slot) {
            if (position.pieceSquare[slot] >= 0 && position.pieceKind[slot] == BISHOP)
                bishop = position.pieceSquare[slot];
        }
        // The search above must have found a bishop, because strong counted one over the same
        // slots. This holds only while strong comes from CountKinds of the same side and position.
        const bool light = !IsDarkSquare(bishop);
        return m - S::sign * (d + ColourCorner(king, light));
    }
    return m;
}

// Step 10: a side without pawns and without mating material is never scored above a draw.
template <int Us> bool CannotMate(const Position& position)
{
    if (position.pawnCount[Us] != 0 || position.pieceCount[Us] > 2)
        return false;
    const Board<Us> b { position };
    const int pieces = position.pieceCount[Us];
    // True for a bare king, for exactly the two original knights, and for one original bishop or
    // knight. A rook, a bishop pair or any pawn returns false.
    return pieces == 0 || (b.Present(SLOT_KNIGHT_B) && b.Present(SLOT_KNIGHT_G))
        || (pieces == 1
            && (b.Present(SLOT_BISHOP_C) || b.Present(SLOT_BISHOP_F) || b.Present(SLOT_KNIGHT_B)
                || b.Present(SLOT_KNIGHT_G)));
}

// x and a quarter of it more (x / 4 truncated toward zero).
constexpr int PlusQuarter(int x)
{
    // Truncation toward zero treats both colours alike: 10 becomes 12 and -10 becomes -12.
    return x + x / 4;
}

// Trace is fixed at compile time, so the plain version contains no tracing work and may be given a
// null trace.
template <bool Trace>
int EvaluateBody(int side, Position& position, int drawValue, EvalTrace* trace)
{
    assert(side == WHITE || side == BLACK);
    auto record = [trace](EvalTerm term, int value) {
        if constexpr (Trace) {
            trace->value[term] = value;
            trace->used[term] = true;
        } else {
            static_cast<void>(trace);
        }
    };

    // Step 1: phase.
    const int phase = ComputePhase(position);
    // Collects the terms of steps 2 to 8, White minus Black. The phase comparisons below depend on
    // the phase constants rising from the opening to the bare ending.
    int s = 0;

    // Step 2: development.
    if (phase == PHASE_OPENING) {
        const int term = Development<WHITE>(position) - Development<BLACK>(position);
        record(TERM_DEVELOPMENT, term);
        s += term;
    }

    // Step 3: castling.
    if (phase <= PHASE_LATE_MIDDLEGAME) {
        const int term = Castling<WHITE>(position) - Castling<BLACK>(position);
        record(TERM_CASTLING, term);
        s += term;
    }

    // Step 4: trapped pieces.
    if (phase <= PHASE_ENDGAME) {
        const int term = TrappedPieces<WHITE>(position) - TrappedPieces<BLACK>(position);
        record(TERM_TRAPPED_PIECES, term);
        s += term;
    }

    // Step 5: rook and bishop pairs.
    int whiteRookLine = 0;
    // Both lines stay 0 in the opening, where step 5 is skipped, and the activity term then gives
    // no rook-line bonus.
    int blackRookLine = 0;
    if (phase >= PHASE_MIDDLEGAME && phase <= PHASE_ENDGAME) {
        int term = ConnectedRooks<WHITE>(position, whiteRookLine)
            - ConnectedRooks<BLACK>(position, blackRookLine);
        if (position.pieceSquare[SLOT_BISHOP_C] >= 0 && position.pieceSquare[SLOT_BISHOP_F] >= 0)
            term += BISHOP_PAIR;
        if (position.pieceSquare[BLACK_BASE + SLOT_BISHOP_C] >= 0
            && position.pieceSquare[BLACK_BASE + SLOT_BISHOP_F] >= 0)
            term -= BISHOP_PAIR;
        record(TERM_PIECE_PAIRS, term);
        s += term;
    }

    // Step 6: shut-in rooks.
    if (phase >= PHASE_LATE_MIDDLEGAME && phase <= PHASE_ENDGAME) {
        const int term = ShutInRooks<WHITE>(position) - ShutInRooks<BLACK>(position);
        record(TERM_SHUT_IN_ROOKS, term);
        s += term;
    }

    // Step 7: king shelter against attackers.
    if (phase <= PHASE_LATE_MIDDLEGAME) {
        const int whiteShelter = Shelter<WHITE>(position);
        const int blackShelter = Shelter<BLACK>(position);
        // Only the top is cut, so one ruined shelter cannot outgrow everything else; negative
        // shelters pass through.
        const int ws = whiteShelter < SHELTER_LIMIT ? whiteShelter : SHELTER_LIMIT;
        const int bs = blackShelter < SHELTER_LIMIT ? blackShelter : SHELTER_LIMIT;
        // Each side's attackers multiply the other side's exposure. With 7 attack points for White
        // and 4 for Black, bs 10 and ws 2, the term is 70 - 8 + 16 * 8 = 190.
        const int term = Attackers<WHITE>(position) * bs - Attackers<BLACK>(position) * ws
            + SHELTER_WEIGHT * (bs - ws);
        if constexpr (Trace) {
            trace->whiteShelter = whiteShelter;
            trace->blackShelter = blackShelter;
        }
        record(TERM_KING_SAFETY, term);
        s += term;
    }

    // Step 8: trading down (the pawnless ending below has its own material terms).
    if (phase != PHASE_BARE_ENDGAME) {
        const int term = TradingDown(position);
        record(TERM_TRADING_DOWN, term);
        s += term;
    }

    // Step 9: the phase component.
    int total = 0;
    if (phase <= PHASE_LATE_MIDDLEGAME) {
        const int pawns = EvaluatePawns(position, side);
        const int activity = EvaluateActivity(position, whiteRookLine, blackRookLine);
        record(TERM_PAWNS, pawns);
        record(TERM_ACTIVITY, activity);
        // The terms gain a quarter each, then the whole sum gains another; piece-square values get
        // only the second. With s 40, activity 20, pawns -10 and pstSum 8, inner is 50 + 25 - 12 +
        // 8 = 71, which adds 88 to material.
        const int inner
            = PlusQuarter(s) + PlusQuarter(activity) + PlusQuarter(pawns) + position.pstSum;
        total = position.material + 5 * inner / 4;
    } else if (phase == PHASE_ENDGAME) {
        const int pawns = EvaluatePawns(position, side);
        const int endgame = EndgameAdditions(position);
        record(TERM_PAWNS, pawns);
        record(TERM_ENDGAME, endgame);
        // In this phase only the pawn term gets the extra quarter, and in the pawn ending below
        // none does.
        const int inner = s + endgame + PlusQuarter(pawns) + position.pstSum;
        total = position.material + 5 * inner / 4;
    } else if (phase == PHASE_PAWN_ENDGAME) {
        const int pawns = EvaluatePawns(position, side);
        record(TERM_PAWNS, pawns);
        const int inner = s + pawns + position.pstSum;
        total = position.material + 5 * inner / 4;
    } else {
        // Replaces the whole sum: material is already inside this value, and s is not used.
        total = EvaluatePawnlessEnding(position, drawValue);
        record(TERM_PAWNLESS_ENDING, total);
    }

    // Step 10: draw caps.
    const int beforeCaps = total;
    // When neither side can mate, the two caps together force the total to exactly drawValue.
    if (CannotMate<WHITE>(position) && total > drawValue)
        total = drawValue;
    if (CannotMate<BLACK>(position) && total < drawValue)
        total = drawValue;

    // Heaps of passed pawns could otherwise reach the mate scores.
    if (total > EVAL_LIMIT)
        total = EVAL_LIMIT;
    if (total < -EVAL_LIMIT)
        total = -EVAL_LIMIT;

    // Steps 11 and 12: a multiple of 3, for the side to move.
    const int rounded = total - total % 3;
    // The remainder takes the sign of the total, so rounding goes toward zero: 100 becomes 99 and
    // -100 becomes -99, and the two sides see exactly opposite values.
    const int result = side == WHITE ? rounded : -rounded;
    if constexpr (Trace) {
        trace->phase = phase;
        trace->material = position.material;
        trace->pstSum = position.pstSum;
        // Holds the total before the draw caps; the next field has it after both the caps and the
        // limit.
        trace->total = beforeCaps;
        trace->capped = total;
        trace->rounded = rounded;
        trace->result = result;
    }
    return result;
}

} // namespace

int Evaluate(int side, Position& position, int drawValue)
{
    return EvaluateBody<false>(side, position, drawValue, nullptr);
}

int EvaluateTraced(int side, Position& position, int drawValue, EvalTrace& trace)
{
    // Cleared first because EvaluateBody marks only the terms its phase uses; flags from an
    // earlier call would otherwise remain.
    trace = EvalTrace {};
    return EvaluateBody<true>(side, position, drawValue, &trace);
}

int EvaluateActivity(const Position& position, int whiteRookLine, int blackRookLine)
{
    int whiteContacts = 0;
    int whiteMoves = 0;
    int blackContacts = 0;
    int blackMoves = 0;
    Activity<WHITE>(position, whiteRookLine, whiteContacts, whiteMoves);
    Activity<BLACK>(position, blackRookLine, blackContacts, blackMoves);
    // The difference is divided, not each side's sum, so truncation happens once. Contacts of 300
    // against 170 and moves of 30 against 25 give 130 / 20 = 6 plus 4 * 5 = 20, together 26.
    return (whiteContacts - blackContacts) / CONTACT_DIVISOR
        + MOVE_WEIGHT * (whiteMoves - blackMoves);
}

int EvaluatePawnlessEnding(const Position& position, int drawValue)
{
    const PieceKinds white = CountKinds<WHITE>(position);
    const PieceKinds black = CountKinds<BLACK>(position);
    const int whitePieces = white.heavy + white.bishops + white.knights;
    const int blackPieces = black.heavy + black.bishops + black.knights;
    const int pieces = whitePieces + blackPieces;

    if (pieces == 0)
        return drawValue;
    if (pieces == 1 && white.heavy + black.heavy == 0)
        return drawValue;
    // Two knights on one side only. One knight each passes on to the material tests, and the caps
    // in EvaluateBody may still turn the result into a draw.
    if (pieces == 2 && (white.knights == 2 || black.knights == 2))
        return drawValue;
    // The sign of the material balance picks the stronger side, and its own counts must go along
    // with it.
    if (position.material > 0)
        return DriveKing<WHITE>(position, white);
    if (position.material < 0)
        return DriveKing<BLACK>(position, black);
    // Level material gives a plain 0 rather than drawValue, which applies only if the caps bring
    // it in.
    return 0;
}
