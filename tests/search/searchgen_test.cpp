/*
 * Checks the search's move generators and its making of moves against the game generator, which
 * serves as the reference. WalkBoth steps through both trees in parallel from the root positions:
 * at a node it compares check tests, full lists and capture lists, then plays the moves on both
 * records and compares the results before going deeper. The first disagreement comes back as text
 * holding the path of moves to it, and an empty string means agreement. Two smaller tests fix
 * capture scores by hand and show that en passant depends on the incoming move.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/movegen.h"
#include "search/makemove.h"
#include "search/recordcheck.h"
#include "search/searchgen.h"
#include "tests/search/search_fixture.h"

namespace {

// A starting position for the walk; side is the side to move and depth the number of plies played
// from it.
struct Root {
    const char* name;
    const char* diagram;
    const char* castling;
    int side;
    int depth;
};

// Positions whose trees hold castling both ways, en passant from double steps, promotions
// with and without capture, checks and pins.
const Root roots[] = {
    { "start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", "KQkq", WHITE, 3 },
    { "kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R", "KQkq", WHITE, 3 },
    { "rook endgame with en passant", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8", "", WHITE, 4 },
    { "promotion by capture", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R", "KQ", WHITE, 3 },
    { "black promotes out of check", "8/8/1P2K3/8/2n5/1q6/8/5k2", "", BLACK, 3 },
    { "ep exposes the king", "8/8/1k6/2b5/2p5/8/3P1K2/8", "", WHITE, 4 },
    { "castling gives check", "r3k2r/8/3Q4/8/8/5q2/8/R3K2R", "KQkq", BLACK, 3 },
};

// Squares only, for failure messages: the four promotions of a pawn to one square print alike.
std::string Text(Move m)
{
    std::string s;
    s += static_cast<char>('a' + FileOf(MoveFrom(m)));
    s += static_cast<char>('1' + RankOf(MoveFrom(m)));
    s += static_cast<char>('a' + FileOf(MoveTo(m)));
    s += static_cast<char>('1' + RankOf(MoveTo(m)));
    return s;
}

// The game generator's fields must agree with the search's after the same move.
std::string CompareRecords(const Position& game, const Position& search)
{
    auto same = [](const auto& a, const auto& b) {
        return std::equal(std::begin(a), std::end(a), std::begin(b));
    };
    if (!same(game.pieceSquare, search.pieceSquare))
        return "pieceSquare";
    if (!same(game.board, search.board))
        return "board";
    // A slot with a negative square is skipped, so the two records may disagree on the kind left
    // in it.
    for (int s = 0; s < SLOT_COUNT; ++s)
        if (game.pieceSquare[s] >= 0 && game.pieceKind[s] != search.pieceKind[s])
            return "pieceKind";
    if (!same(game.pieceValue, search.pieceValue))
        return "pieceValue";
    if (!same(game.castleShort, search.castleShort))
        return "castleShort";
    if (!same(game.castleLong, search.castleLong))
        return "castleLong";
    if (!same(game.pieceCount, search.pieceCount))
        return "pieceCount";
    if (!same(game.pawnCount, search.pawnCount))
        return "pawnCount";
    if (game.material != search.material)
        return "material";
    return "";
}

// The quiescence list the generator must give: captures and queen promotions of the full list,
// in its order, with their scores.
std::vector<Move> ExpectedCaptures(const Position& p, const Move* all, int us)
{
    std::vector<Move> out;
    for (const Move* m = all; *m; ++m) {
        const int victim = p.board[MoveTo(*m)];
        // En passant stays out of the expected list, since the quiescence list does not hold it.
        const bool capture = MoveKind(*m) != MOVE_EN_PASSANT && victim != EMPTY;
        if (IsPromotion(*m)) {
            // Minor promotions are dropped. A queen promotion gets the same fixed score whether or
            // not it captures, so it is tested before the capture branch.
            if (MoveKind(*m) == MOVE_PROMOTE_QUEEN)
                out.push_back(*m | (CAPTURE_SCORE_PROMOTION << 16));
        } else if (capture) {
            EXPECT_NE(IsBlackSlot(victim), us == BLACK);
            // Integer division truncates toward zero: a rook of 2200 taking a bishop of 1300 gives
            // -900 / 400 = -2, and with the base of 10 a score of 8.
            const int score = (p.pieceValue[victim] - p.pieceValue[p.board[MoveFrom(*m)]]) / 400
                + CAPTURE_SCORE_BASE;
            out.push_back(*m | (static_cast<Move>(score) << 16));
        }
    }
    return out;
}

// Walks the game generator's tree and the search's side by side; returns the first difference.
std::string WalkBoth(const Position& game, const Move* gameList, const Position& search, int us,
    Move incoming, int depth, const std::string& path)
{
    if (const char* stale = FirstStaleField(search))
        return path + ": stale " + stale;
    // Kings never stand side by side here, so the check test agrees with the full attack test.
    const bool inCheck = us == WHITE ? IsInCheckWhite(search) : IsInCheckBlack(search);
    // Each side's king sits in the first slot of its half, so us * BLACK_BASE is the king's slot
    // for either colour.
    if (inCheck != IsSquareAttacked(search.pieceSquare[us * BLACK_BASE], us ^ 1, search))
        return path + ": check test differs";
    MoveList list, captures;
    int captureCount;
    if (us == WHITE) {
        GenerateSearchMovesWhite(search, incoming, list);
        captureCount = GenerateCapturesWhite(search, captures);
    } else {
        GenerateSearchMovesBlack(search, incoming, list);
        captureCount = GenerateCapturesBlack(search, captures);
    }
    int n = 0;
    // The game list marks illegal moves while the search list leaves them unmarked, so the mark is
    // masked off; order must match too. If the search list is shorter, its closing zero differs
    // from the game's move and the loop returns before reading past it.
    for (; gameList[n]; ++n)
        if ((gameList[n] & ~MOVE_ILLEGAL) != list[n])
            return path + ": list differs at entry " + std::to_string(n) + " " + Text(list[n]);
    if (list[n] != 0)
        return path + ": search lists an extra move " + Text(list[n]);
    if (std::vector<Move>(captures, captures + captureCount) != ExpectedCaptures(search, list, us))
        return path + ": capture list differs";

    for (int i = 0; i < n; ++i) {
        const Move m = list[i];
        // Each move is played on a fresh copy, so siblings start from the same record.
        Position child = search;
        if (us == WHITE)
            MakeSearchMoveWhite(child, m);
        else
            MakeSearchMoveBlack(child, m);
        // The search finds illegal moves only after playing them; the answer must equal the mark
        // the game generator put on the same entry.
        const bool illegal
            = us == WHITE ? IsMoverKingAttackedWhite(child, m) : IsMoverKingAttackedBlack(child, m);
        if (illegal != ((gameList[i] & MOVE_ILLEGAL) != 0))
            return path + " " + Text(m) + ": legality differs";
        if (illegal)
            continue;
        Position gameChild = game;
        MoveList replies;
        // GenerateFor plays m on gameChild before listing the replies, so this one call yields
        // both the record to compare and the list for the next level.
        GenerateFor(us ^ 1, replies, m, gameChild);
        if (const std::string d = CompareRecords(gameChild, child); !d.empty())
            return path + " " + Text(m) + ": " + d + " differs";
        // At depth 1 the records after the move have been compared, but the replies are not. A
        // root of depth 3 thus has its lists checked at plies 0, 1 and 2.
        if (depth > 1) {
            const std::string d
                = WalkBoth(gameChild, replies, child, us ^ 1, m, depth - 1, path + " " + Text(m));
            if (!d.empty())
                return d;
        }
    }
    return "";
}

TEST(SearchGenerator, AgreesWithTheGameGeneratorAlongTheTree)
{
    for (const Root& r : roots) {
        SCOPED_TRACE(r.name);
        const Position root = searchtest::Prepared(r.diagram, r.castling);
        Position game = root;
        MoveList gameList;
        // Move 0 means that nothing led here: the root is listed as it stands, without en passant.
        GenerateFor(r.side, gameList, 0, game);
        EXPECT_EQ(WalkBoth(game, gameList, root, r.side, 0, r.depth, "root"), "");
    }
}

TEST(SearchGenerator, CaptureScores)
{
    struct Case {
        const char* name;
        const char* diagram;
        int side;
        std::vector<Move> expected; // with scores
    };
    auto scored = [](Move m, int score) { return m | (static_cast<Move>(score) << 16); };
    // The order of the expected moves counts as well as their scores.
    const Case cases[] = {
        { "pawn takes queen, king takes pawn", "4k3/8/8/3q4/4P3/8/3pK3/8", WHITE,
            { scored(Mv("e2d2"), 0), scored(Mv("e4d5"), 10 + 9) } },
        { "promotions come once, as queens", "1r2k3/P7/8/8/8/8/8/4K3", WHITE,
            { scored(Mv("a7a8q"), 103), scored(Mv("a7b8q"), 103) } },
        { "blocked promotion and double step list nothing", "n3k3/P7/8/8/8/8/4P3/4K3", WHITE, {} },
        { "black rook takes bishop, then a blocked ray ends", "4k3/8/8/8/r1B1N3/8/8/4K3", BLACK,
            { scored(Mv("a4c4"), (1300 - 2200) / 400 + 10) } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Position p = BuildPosition(c.diagram);
        MoveList list;
        const int n
            = c.side == WHITE ? GenerateCapturesWhite(p, list) : GenerateCapturesBlack(p, list);
        EXPECT_EQ(std::vector<Move>(list, list + n), c.expected);
        // The list also ends with a zero behind the counted moves, even when the count is 0.
        EXPECT_EQ(list[n], 0u);
    }
}

TEST(SearchGenerator, EnPassantOnlyFromTheIncomingDoubleStep)
{
    // White pawns on c5 and e5 flank the black pawn on d5. The board is the same in all cases, so
    // only the incoming move can make the difference: d7d5 allows both captures, while d6d5 or no
    // move allows none.
    const Position p = BuildPosition("4k3/8/8/2PpP3/8/8/8/4K3");
    struct Case {
        Move incoming;
        int enPassant;
    };
    const Case cases[] = { { Mv("d7d5"), 2 }, { Mv("d6d5"), 0 }, { 0, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.incoming);
        MoveList list;
        GenerateSearchMovesWhite(p, c.incoming, list);
        int found = 0;
        for (const Move* m = list; *m; ++m)
            found += MoveKind(*m) == MOVE_EN_PASSANT;
        EXPECT_EQ(found, c.enPassant);
    }
}

} // namespace
