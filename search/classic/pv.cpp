#include "search/classic/pv.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/movegen.h"
#include "board/movelist.h"
#include "board/notation.h"
#include "search/classic/searchstate.h"
#include "search/classic/tt.h"

namespace {

// The variation holds at most this many moves; the word behind them is 0.
constexpr int PV_MOVES = PV_LINE_WORDS - 1;

// Score texts of the log.
// The pawn factor of the log, in single precision as the log always printed it (the product
// is formed in double precision): 2 prints as +0.00, 130 as +0.32.
constexpr float PAWNS_PER_UNIT = 0.0025f;

// Can an en-passant capture be played in position? The game generator derives en passant
// from the move that led to a position; at the variation's root that move is only recorded in
// the position, so the capture is checked against it here.
bool EnPassantFits(Move move, const Position& position)
{
    const Move last = static_cast<Move>(position.lastMove) & MOVE_LOW_MASK;
    if (MoveKind(move) != MOVE_EN_PASSANT || MoveKind(last) != MOVE_NORMAL)
        return false;
    const int lastFrom = MoveFrom(last);
    const int lastTo = MoveTo(last);
    const int from = MoveFrom(move);
    const int pusher = position.board[lastTo];
    const int capturer = position.board[from];
    if (std::abs(lastTo - lastFrom) != 16 || pusher < 0 || pusher >= SLOT_COUNT || capturer < 0
        || capturer >= SLOT_COUNT || IsBlackSlot(pusher) == IsBlackSlot(capturer))
        return false;
    const int pawnKind = IsBlackSlot(capturer) ? BLACK_PAWN : WHITE_PAWN;
    return position.pieceKind[pusher] == (pawnKind == WHITE_PAWN ? BLACK_PAWN : WHITE_PAWN)
        && position.pieceKind[capturer] == pawnKind && RankOf(from) == RankOf(lastTo)
        && std::abs(FileOf(from) - FileOf(lastTo)) == 1 && MoveTo(move) == (lastFrom + lastTo) / 2;
}

// The table entry of position (keys computed) and side now points at move, without a score.
void StoreMoveOnly(const Position& position, int side, Move move)
{
    TtEntry& entry = transpositionTable[KeySlot(position.hashKey, side, ttMask)];
    entry.info = static_cast<uint16_t>((entry.info & ~7u) | BOUND_MOVE_ONLY);
    entry.check = position.hashKey[1];
    entry.move = static_cast<uint16_t>(move & MOVE_LOW_MASK);
    entry.generation = ttGeneration;
}

} // namespace

void ResetPvChains()
{
    searchState->ResetPvChains();
}

void PublishPv()
{
    SearchState& s = *searchState;
    Move* pvLine = s.pvLine;
    std::memset(pvLine, 0, sizeof s.pvLine);
    int count = 0;
    for (const PvNode* node = s.pvNodes[0]; node != nullptr && node->move != 0 && count < PV_MOVES;
         node = node->next)
        pvLine[count++] = node->move;
    std::memcpy(s.shownPv, pvLine, sizeof s.shownPv);
}

void ClearPv()
{
    SearchState& s = *searchState;
    std::memset(s.pvLine, 0, sizeof s.pvLine);
    // Also the shown copy: a search stopped before its first result must not report the
    // variation of the search before.
    std::memset(s.shownPv, 0, sizeof s.shownPv);
    for (PvNode* head : s.pvNodes)
        head->move = 0;
}

void ShiftPv()
{
    Move* pvLine = searchState->pvLine;
    for (int i = 0; i < PV_MOVES; ++i) {
        pvLine[i] = pvLine[i + 1];
        if (pvLine[i] == 0)
            break;
    }
    pvLine[PV_MOVES] = 0;
}

// Each move of the variation becomes the table move of its position, so that the next search
// through these positions tries it first. A move that is not legal where it stands (a stale
// variation after a take-back or a book move) ends the walk before it is played.
void StorePvInTable(int side, const Position& position)
{
    if (transpositionTable == nullptr)
        return;
    const Move* pvLine = searchState->pvLine;
    Position p = position;
    MoveList list;
    if ((GenerateFor(side, list, 0, p) & MOVE_ILLEGAL) != 0)
        return; // the side not to move is in check: no variation leads from here
    for (int i = 0; i < PV_LINE_WORDS && pvLine[i] != 0; ++i) {
        const Move move = pvLine[i] & MOVE_LOW_MASK;
        if (!IsListedLegal(list, move) && !(i == 0 && EnPassantFits(move, position)))
            return;
        ComputeHashKeys(p);
        StoreMoveOnly(p, side, move);
        const uint32_t result = GenerateFor(side ^ 1, list, move, p);
        if ((result & MOVE_ILLEGAL) != 0)
            return;
        side ^= 1;
    }
}

void CopyShownPv(Move (&out)[VARIATION_WORDS])
{
    static_assert(PV_LINE_WORDS <= VARIATION_WORDS);
    std::memcpy(out, searchState->shownPv, sizeof searchState->shownPv);
}

int MateMoves(int score)
{
    const int magnitude = std::abs(score);
    if (magnitude <= SCORE_MATE_BOUND || magnitude > SCORE_MATE)
        return 0;
    const int moves = (SCORE_MATE - magnitude + 1) / 2;
    return score > 0 ? std::max(moves, 1) : -moves;
}

std::string ScoreWords(int score)
{
    const int mate = MateMoves(score);
    return mate != 0 ? "mate " + std::to_string(mate) : std::to_string(score / 4);
}

std::string ThinkingLine(int score, uint64_t nodes, unsigned centiseconds, int iteration,
    Move expected, const Move* pv, MateShown mates, const std::string& extras)
{
    const int mate = mates == MateShown::AsScore ? 0 : MateMoves(score);
    char shown[24];
    if (mate != 0 && mates == MateShown::AsWords)
        std::snprintf(shown, sizeof shown, "mate %d", mate);
    else
        std::snprintf(shown, sizeof shown, "%3d",
            mate > 0       ? XBOARD_MATE_SCORE + mate
                : mate < 0 ? -XBOARD_MATE_SCORE + mate
                           : score / 4);
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, "%d %s %5u %7llu ", iteration, shown, centiseconds,
        static_cast<unsigned long long>(nodes));
    std::string line = numbers;
    if (!extras.empty())
        line += extras + "\t";
    if (expected != 0) {
        char text[MOVE_TEXT_SIZE];
        MoveToText(expected, text);
        line += std::string(text) + " ";
    }
    char moves[PV_TEXT_SIZE];
    PvToText(moves, pv);
    return line + moves + "\n";
}

void FormatScore(char* out, int score)
{
    if (score == SCORE_NONE) {
        std::strcpy(out, " ");
        return;
    }
    const char sign = score > 0 ? '+' : '-';
    const int magnitude = std::abs(score);
    if (magnitude == SCORE_INFINITE) {
        std::sprintf(out, "%cINF ", sign);
    } else if (magnitude > SCORE_MATE_BOUND) {
        const int plies = SCORE_MATE - magnitude;
        std::sprintf(out, "%cMAT%d ", sign, plies / 2 + plies % 2);
    } else {
        std::sprintf(out, "%+4.2f ", score * static_cast<double>(PAWNS_PER_UNIT));
    }
}
