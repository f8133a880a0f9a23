#pragma once
// Move making inside the search. Every node copies its parent's record and plays one
// pseudo-legal move on the copy; besides the board, slots, kinds, values, counts, material and
// castling statuses, the move keeps hashKey, pawnHashKey, pstSum and pawnFiles current, so no
// node recomputes a key or a sum. Legality is tested afterwards on the copy.
//
// The colour in a name is the colour of the move (MakeSearchMoveBlack plays a black move, the
// one a White node receives) or of the king tested (IsInCheckWhite: White to move).

#include <cstring>
#include <utility>

#if defined(__AVX__) || defined(__SSE2__)
#include <immintrin.h>
#endif

#include "board/position.h"
#include "board/types.h"

// The copy of the parent that every node makes: 720 bytes written out as unrolled block moves,
// so that the compiler does not turn them back into a string move, whose start-up cost dominates
// a record this small. The wide copy moves 32-byte blocks (22 of them and a 16-byte tail) and is
// used where the processor has them; the plain copy moves 16-byte blocks (plain memcpy without
// SSE2). Both give the same bytes. Nodes keep their records at SEARCH_RECORD_ALIGNMENT so that
// no block of the copy straddles a cache line.
constexpr size_t SEARCH_RECORD_ALIGNMENT = 64;

#if defined(__SSE2__)
template <size_t... I>
inline void CopyBlocks16(__m128i* to, const __m128i* from, std::index_sequence<I...>)
{
    (_mm_storeu_si128(to + I, _mm_loadu_si128(from + I)), ...);
}
#endif

#if defined(__AVX__)
constexpr bool SEARCH_COPY_WIDE = true;

template <size_t... I>
inline void CopyBlocks32(__m256i* to, const __m256i* from, std::index_sequence<I...>)
{
    (_mm256_storeu_si256(to + I, _mm256_loadu_si256(from + I)), ...);
}

inline void CopySearchPositionWide(Position& child, const Position& parent)
{
    static_assert(sizeof(Position) % 32 == 16);
    constexpr size_t blocks = sizeof(Position) / 32;
    CopyBlocks32(reinterpret_cast<__m256i*>(&child), reinterpret_cast<const __m256i*>(&parent),
        std::make_index_sequence<blocks> {});
    CopyBlocks16(reinterpret_cast<__m128i*>(&child) + 2 * blocks,
        reinterpret_cast<const __m128i*>(&parent) + 2 * blocks, std::index_sequence<0> {});
}
#else
constexpr bool SEARCH_COPY_WIDE = false;
#endif

inline void CopySearchPositionPlain(Position& child, const Position& parent)
{
#if defined(__SSE2__)
    static_assert(sizeof(Position) % 16 == 0);
    CopyBlocks16(reinterpret_cast<__m128i*>(&child), reinterpret_cast<const __m128i*>(&parent),
        std::make_index_sequence<sizeof(Position) / 16> {});
#else
    std::memcpy(&child, &parent, sizeof(Position));
#endif
}

inline void CopySearchPosition(Position& child, const Position& parent)
{
#if defined(__AVX__)
    CopySearchPositionWide(child, parent);
#else
    CopySearchPositionPlain(child, parent);
#endif
}

struct SearchMoveResult {
    int moved; // the moving slot
    int captured; // the captured slot (the victim for en passant), or EMPTY
};

// Plays move m of Mover on p. m comes from a list generated for p or from the table and must be
// pseudo-legal there; only its low 16 bits are read. Debug builds check the whole record
// afterwards (FirstStaleField), so p must be a complete record (PrepareSearchRoot, or a
// descendant of one).
template <int Mover> SearchMoveResult MakeSearchMove(Position& p, Move m);

// After Mover played m on p: is Mover's king attacked? For castling, also the square the king
// passed and its origin (tested in that order, with the rook already moved).
template <int Mover> [[nodiscard]] bool IsMoverKingAttacked(const Position& p, Move m);

// The same answer, faster, for a caller that knows whether Mover was in check before m: out of
// check, a move of another piece than the king (not castling, not en passant) can expose the
// king only along the line from the king through m's from-square. wasInCheck must be the true
// state (IsInCheck of the parent), never a guess: a wrong false lets an illegal move through.
template <int Mover>
[[nodiscard]] bool IsMoverKingAttacked(const Position& p, Move m, bool wasInCheck);

// With Side to move: is its king attacked by an enemy piece other than the enemy king?
template <int Side> [[nodiscard]] bool IsInCheck(const Position& p);

extern template SearchMoveResult MakeSearchMove<WHITE>(Position&, Move);
extern template SearchMoveResult MakeSearchMove<BLACK>(Position&, Move);
extern template bool IsMoverKingAttacked<WHITE>(const Position&, Move);
extern template bool IsMoverKingAttacked<BLACK>(const Position&, Move);
extern template bool IsMoverKingAttacked<WHITE>(const Position&, Move, bool);
extern template bool IsMoverKingAttacked<BLACK>(const Position&, Move, bool);
extern template bool IsInCheck<WHITE>(const Position&);
extern template bool IsInCheck<BLACK>(const Position&);

// The child step of a search node: plays m of Us on child (a copy of the parent), tests its
// legality with the parent's true check state, and on a legal move records lastMove (m and the
// captured slot) and counts the ply. Returns false for an illegal move; child is then spoiled.
template <int Us> [[nodiscard]] inline bool PlayChild(Position& child, Move m, bool parentInCheck)
{
    const SearchMoveResult made = MakeSearchMove<Us>(child, m);
    if (IsMoverKingAttacked<Us>(child, m, parentInCheck))
        return false;
    child.lastMove
        = static_cast<int32_t>((static_cast<uint32_t>(made.captured) << 16) | (m & MOVE_LOW_MASK));
    child.ply += 1;
    return true;
}

inline SearchMoveResult MakeSearchMoveWhite(Position& p, Move m)
{
    return MakeSearchMove<WHITE>(p, m);
}
inline SearchMoveResult MakeSearchMoveBlack(Position& p, Move m)
{
    return MakeSearchMove<BLACK>(p, m);
}
[[nodiscard]] inline bool IsMoverKingAttackedWhite(const Position& p, Move m)
{
    return IsMoverKingAttacked<WHITE>(p, m);
}
[[nodiscard]] inline bool IsMoverKingAttackedBlack(const Position& p, Move m)
{
    return IsMoverKingAttacked<BLACK>(p, m);
}
[[nodiscard]] inline bool IsInCheckWhite(const Position& p)
{
    return IsInCheck<WHITE>(p);
}
[[nodiscard]] inline bool IsInCheckBlack(const Position& p)
{
    return IsInCheck<BLACK>(p);
}
