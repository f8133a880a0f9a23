#include "eval/modern/evaluate_modern.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>

#include "board/bitboard.h"
#include "board/sidetraits.h"

namespace {

// Phase worth of each kind (pawn..king): a full board adds up to MODERN_PHASE_MAX.
constexpr int phaseWeight[MK_COUNT] = { 0, 1, 1, 2, 4, 0 };

// King danger: the units each attacking piece of a kind brings (knight..queen), those of a
// safe check, the cap on the units, and the divisor of their square.
constexpr int attackerUnits[4] = { 2, 2, 3, 5 };
constexpr int DANGER_CHECK_UNITS = 2;
constexpr int DANGER_MAX_UNITS = 40;
constexpr int DANGER_DIVISOR = 8;

// Drawish endings: the endgame scale when the stronger side has no pawn and at most a minor
// piece more (counted in pawns below), and with bishops of opposite colours alone.
constexpr int SCALE_NO_PAWNS = 16;
constexpr int SCALE_OPPOSITE_BISHOPS = 32;
constexpr int NO_PAWNS_MARGIN = 3;
constexpr int pieceUnits[MK_COUNT] = { 1, 3, 3, 5, 9, 0 };

// Trading down counts for a lead of two units or more (pawns 1, minors 3, rooks 5, queens 9);
// the mop-up for a lead in pieces of a rook or more against no pawns.
constexpr int TRADING_DOWN_LEAD = 2;
constexpr int MOPUP_LEAD = 5;

// No evaluation comes near a mate score, whatever the material (nine queens included).
constexpr int SCORE_LIMIT = SCORE_MATE_BOUND - 2000;

constexpr Bitboard DARK_SQUARES = 0xAA55AA55AA55AA55ULL;

// Kinds of the modern evaluation by the board's piece kinds.
constexpr int modernKind[7]
    = { MK_KING, MK_QUEEN, MK_ROOK, MK_BISHOP, MK_KNIGHT, MK_PAWN, MK_PAWN };

// King distances between squares, and the folded piece-square index of each square (rank * 4
// plus the file folded onto a..d), made at compile time.
struct SquareTables {
    int8_t distance[64][64] {};
    int8_t folded[64] {};
};

constexpr SquareTables BuildSquareTables()
{
    SquareTables t;
    for (int a = 0; a < 64; ++a) {
        const int file = FileOf(a);
        t.folded[a] = static_cast<int8_t>(RankOf(a) * 4 + (file < 4 ? file : 7 - file));
        for (int b = 0; b < 64; ++b) {
            const int files = FileOf(a) > FileOf(b) ? FileOf(a) - FileOf(b) : FileOf(b) - FileOf(a);
            const int ranks = RankOf(a) > RankOf(b) ? RankOf(a) - RankOf(b) : RankOf(b) - RankOf(a);
            t.distance[a][b] = static_cast<int8_t>(files > ranks ? files : ranks);
        }
    }
    return t;
}

constexpr SquareTables squareTables = BuildSquareTables();

int ChebyshevDistance(int a, int b)
{
    return squareTables.distance[a][b];
}

// The folded piece-square index of a square seen from its owner's side.
int FoldedSquare(int relative)
{
    return squareTables.folded[relative];
}

// The board at one moment: bitboards by side and kind, attacks by side and kind, and the king
// zones with the counts of their attackers.
struct Board {
    Bitboard pieces[2][MK_COUNT];
    Bitboard colour[2];
    Bitboard occupied;
    Bitboard attackedBy[2][MK_COUNT];
    Bitboard attacked[2];
    Bitboard mobilityArea[2];
    Bitboard kingZone[2];
    int kingSquare[2];
    int nonPawnUnits[2]; // knights and bishops 3, rooks 5, queens 9
    int dangerUnits[2]; // units of the side's pieces against the other king
    int zoneAttackers[2]; // pieces of the side attacking the other king's zone
};

template <bool Trace> struct Sum {
    int mg[2] = { 0, 0 };
    int eg[2] = { 0, 0 };
    ModernTrace* trace = nullptr;

    void Add(int side, int weight, int count)
    {
        mg[side] += modernWeights[weight].mg * count;
        eg[side] += modernWeights[weight].eg * count;
        if constexpr (Trace)
            trace->coefficient[weight][side]
                = static_cast<int16_t>(trace->coefficient[weight][side] + count);
    }
};

void BuildBoard(const PieceSets& pieces, Board& b)
{
    std::memset(&b, 0, sizeof b);
    for (int side = 0; side < 2; ++side) {
        for (int kind = KING; kind <= BLACK_PAWN; ++kind)
            b.pieces[side][modernKind[kind]] |= pieces.side[side] & pieces.kind[kind];
        b.colour[side] = pieces.side[side];
        assert(b.pieces[side][MK_KING] != 0);
        b.kingSquare[side] = LowestSquare(b.pieces[side][MK_KING]);
        for (int kind = MK_KNIGHT; kind <= MK_QUEEN; ++kind)
            b.nonPawnUnits[side] += pieceUnits[kind] * PopCount(b.pieces[side][kind]);
    }
    b.occupied = pieces.Occupied();
}

// Pawn and king attacks, the mobility areas and the king zones: what the pieces need first.
template <int Side> void PrepareSide(Board& b)
{
    constexpr int them = Side ^ 1;
    b.attackedBy[Side][MK_PAWN] = PawnAttacks<Side>(b.pieces[Side][MK_PAWN]);
    b.attackedBy[Side][MK_KING] = KingAttacks(b.kingSquare[Side]);
    b.attacked[Side] = b.attackedBy[Side][MK_PAWN] | b.attackedBy[Side][MK_KING];
    Bitboard zone = b.attackedBy[Side][MK_KING] | SquareBit(b.kingSquare[Side]);
    zone |= Side == WHITE ? ShiftNorth(zone) : ShiftSouth(zone);
    b.kingZone[Side] = zone;
    b.mobilityArea[Side] = ~(b.pieces[Side][MK_PAWN] | b.pieces[Side][MK_KING]
        | PawnAttacks<them>(b.pieces[them][MK_PAWN]));
}

// Knights, bishops, rooks and queens of Side: mobility, zone attacks, outposts, files.
template <int Side, bool Trace> void EvaluatePieces(Board& b, Sum<Trace>& sum)
{
    using S = SideTraits<Side>;
    constexpr int them = Side ^ 1;
    const Bitboard ownPawns = b.pieces[Side][MK_PAWN];
    const Bitboard enemyPawns = b.pieces[them][MK_PAWN];
    const Bitboard enemyZone = b.kingZone[them];
    // Squares no enemy pawn can ever attack: outpost candidates on ranks 4 to 6.
    const Bitboard enemyPawnReach = PawnAttacks<them>(enemyPawns | FillAhead<them>(enemyPawns));
    const Bitboard outpostRanks = Side == WHITE ? RankBits(3) | RankBits(4) | RankBits(5)
                                                : RankBits(4) | RankBits(3) | RankBits(2);
    const Bitboard outposts = outpostRanks & ~enemyPawnReach & b.attackedBy[Side][MK_PAWN];
    const Bitboard seventh = RankBits(S::seventhRank);
    const Bitboard minors = b.pieces[Side][MK_KNIGHT] | b.pieces[Side][MK_BISHOP];
    const int shielded
        = PopCount(minors & (Side == WHITE ? ShiftSouth(ownPawns) : ShiftNorth(ownPawns)));
    if (shielded > 0)
        sum.Add(Side, W_MINOR_BEHIND_PAWN, shielded);

    constexpr int mobilityBase[4]
        = { W_MOBILITY_KNIGHT, W_MOBILITY_BISHOP, W_MOBILITY_ROOK, W_MOBILITY_QUEEN };
    for (int kind = MK_KNIGHT; kind <= MK_QUEEN; ++kind) {
        Bitboard set = b.pieces[Side][kind];
        while (set != 0) {
            const int square = PopSquare(set);
            Bitboard attacks = 0;
            switch (kind) {
            case MK_KNIGHT:
                attacks = KnightAttacks(square);
                break;
            case MK_BISHOP:
                attacks = BishopAttacks(square, b.occupied);
                break;
            case MK_ROOK:
                attacks = RookAttacks(square, b.occupied);
                break;
            default:
                attacks = RookAttacks(square, b.occupied) | BishopAttacks(square, b.occupied);
                break;
            }
            b.attackedBy[Side][kind] |= attacks;
            sum.Add(Side, mobilityBase[kind - 1] + PopCount(attacks & b.mobilityArea[Side]), 1);

            const int zoneHits = PopCount(attacks & enemyZone);
            if (zoneHits > 0) {
                sum.Add(Side, W_KING_ZONE_ATTACKS + kind - 1, zoneHits);
                b.dangerUnits[Side] += attackerUnits[kind - 1];
                ++b.zoneAttackers[Side];
            }

            const Bitboard bit = SquareBit(square);
            if (kind == MK_KNIGHT && (bit & outposts) != 0)
                sum.Add(Side, W_KNIGHT_OUTPOST, 1);
            if (kind == MK_BISHOP) {
                if ((bit & outposts) != 0)
                    sum.Add(Side, W_BISHOP_OUTPOST, 1);
                const Bitboard sameColour
                    = (bit & DARK_SQUARES) != 0 ? DARK_SQUARES : ~DARK_SQUARES;
                sum.Add(Side, W_BISHOP_PAWNS, PopCount(ownPawns & sameColour));
            }
            if (kind == MK_ROOK) {
                const Bitboard file = FileBits(FileOf(square));
                if ((file & ownPawns) == 0)
                    sum.Add(Side, (file & enemyPawns) == 0 ? W_ROOK_OPEN : W_ROOK_SEMI_OPEN, 1);
                if ((bit & seventh) != 0)
                    sum.Add(Side, W_ROOK_SEVENTH, 1);
            }
        }
        b.attacked[Side] |= b.attackedBy[Side][kind];
    }
}

// Side's king: the danger from the enemy's attacks and checks, and its pawn shelter and storm.
template <int Side, bool Trace> void EvaluateKing(const Board& b, Sum<Trace>& sum)
{
    using S = SideTraits<Side>;
    constexpr int them = Side ^ 1;
    const int king = b.kingSquare[Side];

    // Safe checks: squares giving check that the enemy attacks, not defended and not its own.
    const Bitboard safe = ~b.attacked[Side] & ~b.colour[them];
    const Bitboard knightChecks = KnightAttacks(king) & b.attackedBy[them][MK_KNIGHT] & safe;
    const Bitboard bishopLines = BishopAttacks(king, b.occupied);
    const Bitboard rookLines = RookAttacks(king, b.occupied);
    const Bitboard bishopChecks = bishopLines & b.attackedBy[them][MK_BISHOP] & safe;
    const Bitboard rookChecks = rookLines & b.attackedBy[them][MK_ROOK] & safe;
    const Bitboard queenChecks = (bishopLines | rookLines) & b.attackedBy[them][MK_QUEEN] & safe;
    const int checks[4] = { PopCount(knightChecks), PopCount(bishopChecks), PopCount(rookChecks),
        PopCount(queenChecks) };
    int units = b.dangerUnits[them];
    for (int k = 0; k < 4; ++k) {
        if (checks[k] > 0)
            sum.Add(Side, W_SAFE_CHECKS + k, checks[k]);
        units += DANGER_CHECK_UNITS * checks[k];
    }
    if (b.zoneAttackers[them] >= 2 || b.pieces[them][MK_QUEEN] != 0) {
        units = std::min(units, DANGER_MAX_UNITS);
        const int danger = units * units / DANGER_DIVISOR;
        if (danger > 0)
            sum.Add(Side, W_KING_DANGER, danger);
    }

    const Bitboard held = b.attackedBy[Side][MK_PAWN] | b.attackedBy[Side][MK_KNIGHT]
        | b.attackedBy[Side][MK_BISHOP] | b.attackedBy[Side][MK_ROOK];
    const int weak = PopCount(b.kingZone[Side] & b.attacked[them] & ~held);
    if (weak > 0)
        sum.Add(Side, W_KING_ZONE_WEAK, weak);

    // Shelter and storm on the king's file and its neighbours, from the king's rank forward.
    const int kingFile = FileOf(king);
    const Bitboard ahead = FillAhead<Side>(RankBits(RankOf(king))) | RankBits(RankOf(king));
    for (int file = std::max(0, kingFile - 1); file <= std::min(7, kingFile + 1); ++file) {
        const Bitboard column = FileBits(file) & ahead;
        const Bitboard own = column & b.pieces[Side][MK_PAWN];
        const Bitboard enemy = column & b.pieces[them][MK_PAWN];
        int ownRank = 0;
        if (own != 0)
            ownRank = S::RelativeRank(Side == WHITE ? LowestSquare(own) : HighestSquare(own));
        int enemyRank = 0;
        if (enemy != 0)
            enemyRank = S::RelativeRank(Side == WHITE ? LowestSquare(enemy) : HighestSquare(enemy));
        sum.Add(Side, W_SHELTER + (file == kingFile ? 0 : 8) + ownRank, 1);
        sum.Add(Side, W_STORM + enemyRank, 1);
    }
}

// Side's pawns: doubled, isolated, backward, connected, and passed pawns with their path and
// the kings' distances.
template <int Side, bool Trace> void EvaluatePawns(const Board& b, Sum<Trace>& sum)
{
    using S = SideTraits<Side>;
    constexpr int them = Side ^ 1;
    const Bitboard own = b.pieces[Side][MK_PAWN];
    const Bitboard enemy = b.pieces[them][MK_PAWN];
    const Bitboard enemyAttacks = b.attackedBy[them][MK_PAWN];
    const Bitboard support = b.attackedBy[Side][MK_PAWN];
    int nearest = 0;
    Bitboard set = own;
    while (set != 0) {
        const int square = PopSquare(set);
        const int distance = ChebyshevDistance(b.kingSquare[Side], square);
        nearest = nearest == 0 ? distance : std::min(nearest, distance);
        const int file = FileOf(square);
        const int rank = S::RelativeRank(square);
        const Bitboard bit = SquareBit(square);
        const Bitboard neighbours
            = (file > 0 ? FileBits(file - 1) : 0) | (file < 7 ? FileBits(file + 1) : 0);
        const Bitboard front = FillAhead<Side>(bit);

        if ((front & own) != 0)
            sum.Add(Side, W_PAWN_DOUBLED, 1);
        const Bitboard phalanx = (ShiftEast(bit) | ShiftWest(bit)) & own;
        if ((neighbours & own) == 0) {
            sum.Add(Side, W_PAWN_ISOLATED, 1);
        } else if ((bit & support) == 0 && phalanx == 0) {
            // No neighbour level with it or behind it, and its stop square held by an enemy pawn.
            const Bitboard behindOrLevel = ~FillAhead<Side>(RankBits(RankOf(square)));
            const int stop = square + S::forward;
            if ((neighbours & own & behindOrLevel) == 0 && (SquareBit(stop) & enemyAttacks) != 0)
                sum.Add(Side, W_PAWN_BACKWARD, 1);
        }
        if ((bit & support) != 0 || phalanx != 0)
            sum.Add(Side, W_PAWN_CONNECTED + rank, 1);

        // Passed: no enemy pawn ahead on its file or the neighbouring ones; only the front pawn
        // of a file counts.
        const Bitboard span = front | FillAhead<Side>(neighbours & RankBits(RankOf(square)));
        if ((span & enemy) != 0 || (front & own) != 0)
            continue;
        sum.Add(Side, W_PASSED + rank, 1);
        if ((front & b.occupied) == 0)
            sum.Add(Side, W_PASSED_FREE + rank, 1);
        const int stop = square + S::forward;
        if ((SquareBit(stop) & b.attacked[them]) == 0)
            sum.Add(Side, W_PASSED_SAFE + rank, 1);
        sum.Add(Side, W_PASSED_OWN_KING + rank, ChebyshevDistance(b.kingSquare[Side], stop));
        sum.Add(Side, W_PASSED_ENEMY_KING + rank, ChebyshevDistance(b.kingSquare[them], stop));
    }
    if (nearest > 0)
        sum.Add(Side, W_KING_PAWN_DISTANCE, nearest);
}

// Threats of Side: enemy pieces attacked by pawns, minors and rooks, and hanging pieces.
template <int Side, bool Trace> void EvaluateThreats(const Board& b, Sum<Trace>& sum)
{
    constexpr int them = Side ^ 1;
    const Bitboard enemyPieces = b.colour[them] & ~b.pieces[them][MK_KING];
    const Bitboard nonPawns = enemyPieces & ~b.pieces[them][MK_PAWN];
    const int byPawn = PopCount(b.attackedBy[Side][MK_PAWN] & nonPawns);
    if (byPawn > 0)
        sum.Add(Side, W_THREAT_BY_PAWN, byPawn);
    const Bitboard minorAttacks = b.attackedBy[Side][MK_KNIGHT] | b.attackedBy[Side][MK_BISHOP];
    for (int kind = MK_PAWN; kind <= MK_QUEEN; ++kind) {
        const Bitboard targets = b.pieces[them][kind];
        const int byMinor = PopCount(minorAttacks & targets);
        if (byMinor > 0)
            sum.Add(Side, W_THREAT_BY_MINOR + kind, byMinor);
        const int byRook = PopCount(b.attackedBy[Side][MK_ROOK] & targets);
        if (byRook > 0)
            sum.Add(Side, W_THREAT_BY_ROOK + kind, byRook);
    }
    const int hanging = PopCount(enemyPieces & b.attacked[Side] & ~b.attacked[them]);
    if (hanging > 0)
        sum.Add(Side, W_HANGING, hanging);

    // Pawn pushes to squares no enemy pawn takes and the enemy does not hold alone.
    const Bitboard ownPawns = b.pieces[Side][MK_PAWN];
    const Bitboard pushes
        = (Side == WHITE ? ShiftNorth(ownPawns) : ShiftSouth(ownPawns)) & ~b.occupied;
    const Bitboard safePushes
        = pushes & ~b.attackedBy[them][MK_PAWN] & (b.attacked[Side] | ~b.attacked[them]);
    const int pushThreats = PopCount(PawnAttacks<Side>(safePushes) & nonPawns);
    if (pushThreats > 0)
        sum.Add(Side, W_PAWN_PUSH_THREAT, pushThreats);

    // Space: centre squares of ranks 2 to 4 no enemy pawn attacks, counted twice behind a pawn.
    constexpr Bitboard centreFiles
        = FILE_A_BB << 2 | FILE_A_BB << 3 | FILE_A_BB << 4 | FILE_A_BB << 5;
    constexpr Bitboard ownRanks = Side == WHITE ? 0x00000000FFFFFF00ULL : 0x00FFFFFF00000000ULL;
    const Bitboard area = centreFiles & ownRanks & ~ownPawns & ~b.attackedBy[them][MK_PAWN];
    const int space = PopCount(area) + PopCount(area & FillAhead<them>(ownPawns));
    if (space > 0)
        sum.Add(Side, W_SPACE, space);
}

// Material, piece-square tables and the bishop pair of Side; returns its phase worth.
template <int Side, bool Trace> int EvaluateMaterial(const Board& b, Sum<Trace>& sum)
{
    using S = SideTraits<Side>;
    int phase = 0;
    for (int kind = MK_PAWN; kind <= MK_KING; ++kind) {
        Bitboard set = b.pieces[Side][kind];
        const int count = PopCount(set);
        if (kind != MK_KING && count > 0)
            sum.Add(Side, W_MATERIAL + kind, count);
        phase += phaseWeight[kind] * count;
        while (set != 0)
            sum.Add(
                Side, W_PST + kind * PST_SQUARES + FoldedSquare(S::Relative(PopSquare(set))), 1);
    }
    if (PopCount(b.pieces[Side][MK_BISHOP]) >= 2)
        sum.Add(Side, W_BISHOP_PAIR, 1);
    const int pawnsBeyondFive = PopCount(b.pieces[Side][MK_PAWN]) - 5;
    const int knights = PopCount(b.pieces[Side][MK_KNIGHT]);
    const int rooks = PopCount(b.pieces[Side][MK_ROOK]);
    if (knights * pawnsBeyondFive != 0)
        sum.Add(Side, W_KNIGHT_PAWNS, knights * pawnsBeyondFive);
    if (rooks * pawnsBeyondFive != 0)
        sum.Add(Side, W_ROOK_PAWNS, rooks * pawnsBeyondFive);
    return phase;
}

// Bishops on a7/h7 or a6/h6 (from their side) shut in by an enemy pawn on b6/g6 or b5/g5.
template <int Side, bool Trace> void EvaluateTrappedBishops(const Board& b, Sum<Trace>& sum)
{
    using S = SideTraits<Side>;
    constexpr int traps[4][2] = { { A7, B6 }, { H7, G6 }, { A6, B5 }, { H6, G5 } };
    int trapped = 0;
    for (const auto& trap : traps) {
        const Bitboard bishop = SquareBit(S::Relative(trap[0]));
        const Bitboard pawn = SquareBit(S::Relative(trap[1]));
        trapped += (b.pieces[Side][MK_BISHOP] & bishop) != 0
            && (b.pieces[Side ^ 1][MK_PAWN] & pawn) != 0;
    }
    if (trapped > 0)
        sum.Add(Side, W_TRAPPED_BISHOP, trapped);
}

int NonPawnUnits(const Board& b, int side)
{
    return b.nonPawnUnits[side];
}

// The endgame scale: drawish endings count for less.
int EndgameScale(const Board& b, int strong)
{
    const int weak = strong ^ 1;
    if (b.pieces[strong][MK_PAWN] == 0
        && NonPawnUnits(b, strong) - NonPawnUnits(b, weak) <= NO_PAWNS_MARGIN)
        return SCALE_NO_PAWNS;
    const Bitboard bishops = b.pieces[WHITE][MK_BISHOP] | b.pieces[BLACK][MK_BISHOP];
    const bool onlyBishops = NonPawnUnits(b, WHITE) == pieceUnits[MK_BISHOP]
        && NonPawnUnits(b, BLACK) == pieceUnits[MK_BISHOP] && PopCount(bishops) == 2;
    if (onlyBishops && PopCount(bishops & DARK_SQUARES) == 1)
        return SCALE_OPPOSITE_BISHOPS;
    return MODERN_SCALE_NORMAL;
}

int MaterialUnits(const Board& b, int side)
{
    return NonPawnUnits(b, side) + PopCount(b.pieces[side][MK_PAWN]);
}

// 3, 2, 1, 0, 0, 1, 2, 3 for index 0..7: the distance of a file or rank from the centre.
constexpr int CentreDistance(int i)
{
    return i < 4 ? 3 - i : i - 4;
}

// Castling rights, trading down while ahead, and driving a bare king (no pawns, a rook or more
// behind) to the edge and the kings together.
template <bool Trace>
void EvaluateMaterialBalance(const Position& position, const Board& b, int phase, Sum<Trace>& sum)
{
    for (int side = WHITE; side <= BLACK; ++side) {
        const int rights = (position.castleShort[side] == CASTLE_AVAILABLE)
            + (position.castleLong[side] == CASTLE_AVAILABLE);
        if (rights > 0)
            sum.Add(side, W_CASTLING_RIGHTS, rights);
    }
    const int lead = MaterialUnits(b, WHITE) - MaterialUnits(b, BLACK);
    if (lead == 0)
        return;
    const int ahead = lead > 0 ? WHITE : BLACK;
    if ((lead > 0 ? lead : -lead) >= TRADING_DOWN_LEAD && phase < MODERN_PHASE_MAX)
        sum.Add(ahead, W_TRADING_DOWN, MODERN_PHASE_MAX - phase);
    const int behind = ahead ^ 1;
    if (b.pieces[behind][MK_PAWN] == 0
        && NonPawnUnits(b, ahead) - NonPawnUnits(b, behind) >= MOPUP_LEAD) {
        const int bare = b.kingSquare[behind];
        sum.Add(ahead, W_MOPUP_EDGE, CentreDistance(FileOf(bare)) + CentreDistance(RankOf(bare)));
        sum.Add(ahead, W_MOPUP_KINGS, 7 - ChebyshevDistance(bare, b.kingSquare[ahead]));
    }
}

template <bool Trace>
int EvaluateAll(int side, const Position& position, const PieceSets& pieces, ModernTrace* trace)
{
    Board b;
    BuildBoard(pieces, b);
    Sum<Trace> sum;
    sum.trace = trace;

    PrepareSide<WHITE>(b);
    PrepareSide<BLACK>(b);
    EvaluatePieces<WHITE>(b, sum);
    EvaluatePieces<BLACK>(b, sum);
    EvaluateKing<WHITE>(b, sum);
    EvaluateKing<BLACK>(b, sum);
    EvaluatePawns<WHITE>(b, sum);
    EvaluatePawns<BLACK>(b, sum);
    EvaluateThreats<WHITE>(b, sum);
    EvaluateThreats<BLACK>(b, sum);
    EvaluateTrappedBishops<WHITE>(b, sum);
    EvaluateTrappedBishops<BLACK>(b, sum);
    int phase = EvaluateMaterial<WHITE>(b, sum) + EvaluateMaterial<BLACK>(b, sum);
    phase = std::min(phase, MODERN_PHASE_MAX);
    EvaluateMaterialBalance(position, b, phase, sum);
    sum.Add(side, W_TEMPO, 1);

    const int mg = sum.mg[WHITE] - sum.mg[BLACK];
    const int eg = sum.eg[WHITE] - sum.eg[BLACK];
    const int scale = EndgameScale(b, eg >= 0 ? WHITE : BLACK);
    if constexpr (Trace) {
        trace->phase = phase;
        trace->scale = scale;
    }
    const int value = (mg * phase + eg * scale / MODERN_SCALE_NORMAL * (MODERN_PHASE_MAX - phase))
        / MODERN_PHASE_MAX;
    const int bounded = std::clamp(value, -SCORE_LIMIT, SCORE_LIMIT);
    return side == WHITE ? bounded : -bounded;
}

} // namespace

int EvaluateModern(int side, Position& position)
{
    return EvaluateAll<false>(side, position, BuildPieceSets(position), nullptr);
}

int EvaluateModern(int side, const Position& position, const PieceSets& pieces)
{
    assert(pieces == BuildPieceSets(position));
    return EvaluateAll<false>(side, position, pieces, nullptr);
}

int EvaluateModernTraced(int side, Position& position, ModernTrace& trace)
{
    std::memset(&trace, 0, sizeof trace);
    return EvaluateAll<true>(side, position, BuildPieceSets(position), &trace);
}
