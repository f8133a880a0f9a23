#pragma once
// Attacks on a square, the rules of the game read in three ways: the slot loop over the
// attacker's pieces (IsSquareAttacked, the game generator's test), the look-out from the square
// itself (SquareAttackedBy, the search's test) and the one attack that a move can uncover (out
// of check, a piece other than the king that leaves a line through its own king's square can
// expose the king only along that line), with the lines to a king that such a move must leave
// (LinesToKing, LookedSquares). All live in this header so that each caller's file
// compiles its own copy. The two loops are static and not declared inline: the generators call
// them from several places, and a call to a file-local copy is cheaper than inlined copies.

#include <cassert>
#include <cstdint>
#include <cstdlib>

#include "board/position.h"
#include "board/sidetraits.h"
#include "board/tables.h"
#include "board/types.h"

// Is square attacked by a piece of Attacker? Each present slot of Attacker is asked whether its
// kind reaches square along the line between them.
template <int Attacker> [[nodiscard]] static bool SlotsAttack(int square, const Position& p)
{
    using A = SideTraits<Attacker>;
    assert(square >= 0 && square < 64);
    constexpr int base = A::base;
    for (int slot = base; slot < base + 16; ++slot) {
        const int q = p.pieceSquare[slot];
        if (q < 0)
            continue;
        const int step = lineStep[q][square];
        if (step == 0)
            continue;
        const int kind = p.pieceKind[slot];
        switch (stepClass[std::abs(step)]) {
        case STEP_STRAIGHT:
            if (kind == QUEEN || kind == ROOK) {
                int t = q + step;
                while (t != square && p.board[t] == EMPTY)
                    t += step;
                if (t == square)
                    return true;
            } else if (slot == base + SLOT_KING && q + step == square) {
                return true;
            }
            break;
        case STEP_DIAGONAL:
            if (kind == QUEEN || kind == BISHOP) {
                int t = q + step;
                while (t != square && p.board[t] == EMPTY)
                    t += step;
                if (t == square)
                    return true;
            } else if (kind == A::pawnKind) {
                if (q + step == square && (Attacker == WHITE ? step > 0 : step < 0))
                    return true;
            } else if (slot == base + SLOT_KING && q + step == square) {
                return true;
            }
            break;
        case STEP_KNIGHT:
            if (kind == KNIGHT)
                return true;
            break;
        default:
            break;
        }
    }
    return false;
}

// Is square attacked by a piece of side (0 White, 1 Black)? The slot loop above.
[[nodiscard]] inline bool IsSquareAttacked(int square, int side, const Position& p)
{
    return side == WHITE ? SlotsAttack<WHITE>(square, p) : SlotsAttack<BLACK>(square, p);
}

// Does a pawn of Attacker attack square?
template <int Attacker> [[nodiscard]] inline bool PawnAttacks(const Position& p, int square)
{
    using A = SideTraits<Attacker>;
    auto pawnOn = [&](int target) {
        const int slot = p.board[target];
        return Occupant(slot) == A::occupant && p.pieceKind[slot] == A::pawnKind;
    };
    const int file = FileOf(square);
    if constexpr (Attacker == WHITE) {
        return square >= 16
            && ((file > 0 && pawnOn(square - 9)) || (file < 7 && pawnOn(square - 7)));
    } else {
        return square < 48
            && ((file > 0 && pawnOn(square + 7)) || (file < 7 && pawnOn(square + 9)));
    }
}

// Is square attacked by a piece of Attacker (its king too when WithKing)? The rules of the
// game's attack test, looked at from the square: sliders along the queen rays up to the first
// occupied square, knights a knight jump away, pawns from behind, the king one step away.
template <int Attacker, bool WithKing>
[[nodiscard]] static bool SquareAttackedBy(const Position& p, int square)
{
    using A = SideTraits<Attacker>;
    auto enemyKind = [&](int target) {
        const int slot = p.board[target];
        return Occupant(slot) == A::occupant ? p.pieceKind[slot] : -1;
    };

    if (PawnAttacks<Attacker>(p, square))
        return true;
    for (const MoveTableEntry* e = pieceMoves[KNIGHT][square]; e->target >= 0; ++e)
        if (enemyKind(e->target) == KNIGHT)
            return true;
    if constexpr (WithKing) {
        if (squareDistance[square][p.pieceSquare[A::kingSlot]] == 1)
            return true;
    }
    for (const MoveTableEntry* e = pieceMoves[QUEEN][square]; e->target >= 0;) {
        const int slot = p.board[e->target];
        if (slot == EMPTY) {
            ++e;
            continue;
        }
        if (Occupant(slot) == A::occupant) {
            const int kind = p.pieceKind[slot];
            if (kind == QUEEN)
                return true;
            const bool straight = stepClass[std::abs(lineStep[square][e->target])] == STEP_STRAIGHT;
            if (kind == (straight ? ROOK : BISHOP))
                return true;
        }
        e += e->skip;
    }
    return false;
}

// Is the king on square king attacked along the line through from once a piece of its side
// has moved from from to to? The board is read as if from were empty and to held that piece,
// whether or not the move has been played on it yet. enemy is the attacker's occupant code.
[[nodiscard]] inline bool LineOpenedToKing(const Position& p, int king, int from, int to, int enemy)
{
    if ((lineSquares[king] >> from & 1) == 0)
        return false;
    const int step = lineStep[king][from];
    const int line = stepClass[std::abs(step)];
    for (int t = king + step;; t += step) {
        if (t == to)
            return false;
        const int slot = t == from ? EMPTY : p.board[t];
        if (slot != EMPTY) {
            if (Occupant(slot) != enemy)
                return false;
            const int kind = p.pieceKind[slot];
            return kind == QUEEN || kind == (line == STEP_STRAIGHT ? ROOK : BISHOP);
        }
        const int next = t + step;
        if (next < 0 || next > 63 || lineStep[king][next] != step)
            return false;
    }
}

// The squares strictly between the king of Us on king and each enemy queen, rook or bishop that
// stands on a line of its kind through it, whatever stands between: only a piece that leaves one
// of them can uncover an attack on the king.
template <int Us> [[nodiscard]] inline uint64_t LinesToKing(const Position& p, int king)
{
    using T = SideTraits<Us ^ 1>;
    uint64_t lines = 0;
    for (int slot = T::base + SLOT_QUEEN; slot < T::base + 16; ++slot) {
        const int q = p.pieceSquare[slot];
        if (q < 0)
            continue;
        const int kind = p.pieceKind[slot];
        const int step = lineStep[king][q];
        if (step == 0 || kind < QUEEN || kind > BISHOP)
            continue;
        const int line = stepClass[std::abs(step)];
        if (line == STEP_KNIGHT || (kind == ROOK && line != STEP_STRAIGHT)
            || (kind == BISHOP && line != STEP_DIAGONAL))
            continue;
        for (int t = king + step; t != q; t += step)
            lines |= uint64_t { 1 } << t;
    }
    return lines;
}

// The squares from which a move of Us must be looked at for legality: out of check the lines to
// the king and the king's own square (any other move than en passant from elsewhere is legal),
// in check every square.
template <int Us> [[nodiscard]] inline uint64_t LookedSquares(const Position& p, bool inCheck)
{
    const int king = p.pieceSquare[SideTraits<Us>::kingSlot];
    return inCheck ? ~uint64_t { 0 } : LinesToKing<Us>(p, king) | uint64_t { 1 } << king;
}
