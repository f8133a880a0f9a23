/*
 * Checks the conversions between moves and text: coordinate words in and out, printed variations,
 * SAN and the UCI form of Chess960 castling. Many expected moves are written as raw numbers, so
 * the tests also pin the layout of a move word. SAN depends on a generated list, in which the move
 * is looked up and rivals for the same square are found, so those tests run the generator first.
 * The piece letters and testGame are shared state, which the fixtures and the last test put back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>

#include "board/movegen.h"
#include "board/notation.h"
#include "board/tables.h"
#include "engine/game.h"
#include "engine/gamesetup.h"
#include "tests/board/hand_position.h"
#include "tests/engine/testgame.h"

namespace {

// A copy of text in a heap block of exactly its size, so a sanitizer build catches any read
// past the terminator.
std::unique_ptr<char[]> ExactCopy(const char* text)
{
    // The terminator is counted and copied too, so the block ends right after it.
    const size_t n = std::strlen(text) + 1;
    std::unique_ptr<char[]> copy(new char[n]);
    std::memcpy(copy.get(), text, n);
    return copy;
}

// Words are read from their start and text after a complete move is ignored, while a leading
// space, a square off the board or a broken castling word gives 0.
TEST(ParseMove, ReadsCoordinateWordsAndRejectsMalformedOnes)
{
    struct Case {
        const char* text;
        int side;
        Move expected;
    };
    // A move word holds the from square in its low six bits, the to square in the next six and the
    // kind above them. For e2e4 that is 12 + 28 * 64 = 0x070C. In 0x4F34 the squares are 52 and
    // 60, e7 and e8, and the 4 on top is the queen promotion. French letters are read as well: D,
    // T, F and C stand for queen, rook, bishop and knight. An unknown or missing letter leaves the
    // kind at 0.
    const Case cases[] = {
        { "e2e4", WHITE, 0x070C },
        { "e2e4", BLACK, 0x070C },
        { "E2E4", WHITE, 0x070C },
        { "e2e4+", WHITE, 0x070C },
        { "e2e4 and more text", WHITE, 0x070C },
        { "e7e8q", WHITE, 0x4F34 },
        { "e7e8=Q", WHITE, 0x4F34 },
        { "e7e8D", WHITE, 0x4F34 },
        { "e7e8=d", WHITE, 0x4F34 },
        { "e7e8r", WHITE, 0x5F34 },
        { "e7e8t", WHITE, 0x5F34 },
        { "e7e8=B", WHITE, 0x6F34 },
        { "e7e8f", WHITE, 0x6F34 },
        { "e7e8=N", WHITE, 0x7F34 },
        { "e7e8c", WHITE, 0x7F34 },
        { "e7e8", WHITE, 0x0F34 },
        { "e7e8x", WHITE, 0x0F34 },
        { "e7e8=", WHITE, 0x0F34 },
        { "e7e8=+", WHITE, 0x0F34 },
        { "e5d6ep", WHITE, 0x3AE4 },
        { "e5d6e", WHITE, 0x0AE4 },
        { "o-o", WHITE, 0x1184 },
        { "o-o", BLACK, 0x1FBC },
        { "O-O+", WHITE, 0x1184 },
        { "0-0", BLACK, 0x1FBC },
        { "0-0-0", WHITE, 0x2084 },
        { "O-O-O", BLACK, 0x2EBC },
        { "O-O-X", WHITE, 0 },
        { "O-0", WHITE, 0 },
        { "0-O-0", WHITE, 0 },
        { "O-", WHITE, 0 },
        { "O", WHITE, 0 },
        { "e2e", WHITE, 0 },
        { "i2i4", WHITE, 0 },
        { "e9e4", WHITE, 0 },
        { "e0e4", WHITE, 0 },
        { " e2e4", WHITE, 0 },
        { "", WHITE, 0 },
    };
    for (const Case& c : cases) {
        // The quotes make the empty word and the leading space visible in a failure message.
        SCOPED_TRACE(std::string("\"") + c.text + "\" side " + std::to_string(c.side));
        auto text = ExactCopy(c.text);
        EXPECT_EQ(ParseMove(text.get(), c.side), c.expected);
    }
}

// Parsing changes the caller's buffer, so the argument has to be writable and cannot be a string
// literal.
TEST(ParseMove, UpperCasesTheCallersText)
{
    char text[] = "e7e8=q+";
    EXPECT_EQ(ParseMove(text, WHITE), 0x4F34u);
    EXPECT_STREQ(text, "E7E8=Q+");

    // Only a to z change: the brace, which follows z in ASCII, and a byte above 127 stay as they
    // are.
    char other[] = "a-z\xe9{9";
    UpperCase(other);
    EXPECT_STREQ(other, "A-Z\xe9{9");
}

class MoveText : public ::testing::Test {
protected:
    // The piece letters are a global choice, so each test starts by selecting English again.
    void SetUp() override { SelectEnglishLetters(); }
};

TEST_F(MoveText, WritesCoordinatesCastlingAndPromotionLetter)
{
    struct Case {
        Move move;
        const char* expected;
    };
    // Castling is recognised by its kind, so both colours print the same text. En passant gets no
    // suffix, and neither the illegal mark nor other bits above the low sixteen affect the result.
    const Case cases[] = {
        { 0x070C, "e2e4" },
        { 0x1184, "O-O" },
        { 0x1FBC, "O-O" },
        { 0x2084, "O-O-O" },
        { 0x4F34, "e7e8Q" },
        { 0x7F34, "e7e8N" },
        { 0x3AE4, "e5d6" },
        { 0x070C | MOVE_ILLEGAL, "e2e4" },
        { 0xABCD070C, "e2e4" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // Filling the buffer first means a missing terminator would leave an x behind the text and
        // fail the comparison.
        char out[MOVE_TEXT_SIZE] = "xxxxx";
        MoveToText(c.move, out);
        EXPECT_STREQ(out, c.expected);
    }

    char out[MOVE_TEXT_SIZE];
    pieceLetters = FRENCH_LETTERS;
    MoveToText(0x4F34, out);
    EXPECT_STREQ(out, "e7e8D");
    SelectEnglishLetters();
}

TEST_F(MoveText, PrintsVariationsUpToTheirEndOrTheLimit)
{
    // Allocated at exactly the promised size, so that a sanitizer build notices a write past it.
    auto out = std::make_unique<char[]>(PV_TEXT_SIZE);

    const Move empty[] = { 0 };
    PvToText(out.get(), empty);
    EXPECT_STREQ(out.get(), "");

    const Move three[] = { 0x070C, 0x0934, 0x0546, 0 };
    PvToText(out.get(), three);
    EXPECT_STREQ(out.get(), "e2e4 e7e5 g1f3 ");

    // Forty long words: only the first 39 are printed, filling the buffer exactly.
    Move longest[40];
    // No zero move ends this array, so the limit on the number of moves is what has to stop the
    // printing.
    for (Move& m : longest)
        m = 0x4F34;
    PvToText(out.get(), longest);
    std::string expected;
    for (int i = 0; i < PV_TEXT_MOVES; ++i)
        expected += "e7e8Q ";
    EXPECT_EQ(out.get(), expected);
    // Each word takes six characters with its space, so 39 words and the terminator need 39 * 6 +
    // 1 = 235.
    EXPECT_EQ(expected.size() + 1, PV_TEXT_SIZE);
}

// The start position without FEN parsing. MakePosition with no pieces already gives each slot its
// starting kind and value, so squares, counts and castling rights are what remains to fill in.
Position StartPosition()
{
    Position p = MakePosition({});
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
        p.pieceSquare[slot] = startSquare[slot];
        p.board[startSquare[slot]] = slot;
    }
    // Set by hand because no piece went through MakePosition, which does the counting. The king
    // counts in neither number: 7 pieces and 8 pawns a side.
    p.pieceCount[WHITE] = p.pieceCount[BLACK] = 7;
    p.pawnCount[WHITE] = p.pawnCount[BLACK] = 8;
    for (int side = 0; side < 2; ++side)
        p.castleShort[side] = p.castleLong[side] = CASTLE_AVAILABLE;
    return p;
}

class San : public ::testing::Test {
protected:
    static void SetUpTestSuite() { BuildBoardTables(); }
    void SetUp() override { SelectEnglishLetters(); }

    // SAN of move for White to move in position, after Black's move blackMove (0 for none).
    static std::string WhiteSan(Position position, Move move, Move blackMove = 0)
    {
        // The position came in by value, so playing blackMove changes this copy and the positions
        // shared by the cases stay intact.
        MoveList list = {};
        GenerateWhite(list, blackMove, position);
        // MoveToSan appends to the text already in the buffer, so it has to start as an empty
        // string.
        char out[SAN_TEXT_SIZE] = "";
        MoveToSan(out, sizeof out, move, list, position);
        return out;
    }
};

constexpr int W_PROMOTED = SLOT_PAWN; // a white pawn slot holding a promoted piece

TEST_F(San, WritesPiecesPawnsCapturesPromotionsAndCastling)
{
    const Position start = StartPosition();
    const Position pawns = MakePosition({ { 0, KING, E1 }, { SLOT_PAWN + 4, WHITE_PAWN, E4 },
        { 16, KING, E8 }, { BLACK_BASE + SLOT_PAWN + 3, BLACK_PAWN, D5 } });
    // The black pawn still stands on d7. The case plays d7d5 through WhiteSan, because the en
    // passant capture is listed only after that move.
    const Position enPassant = MakePosition({ { 0, KING, E1 }, { SLOT_PAWN + 4, WHITE_PAWN, E5 },
        { 16, KING, H8 }, { BLACK_BASE + SLOT_PAWN + 3, BLACK_PAWN, D7 } });
    const Position promotion = MakePosition({ { 0, KING, A1 }, { SLOT_PAWN + 4, WHITE_PAWN, E7 },
        { 16, KING, A8 }, { BLACK_BASE + SLOT_ROOK_SHORT, ROOK, F8 } });
    Position castling
        = MakePosition({ { 0, KING, E1 }, { SLOT_ROOK_LONG, ROOK, A1 }, { 16, KING, E8 } });
    // MakePosition leaves every castling right lost, so the long wing must be opened before the
    // generator will list O-O-O.
    castling.castleLong[WHITE] = CASTLE_AVAILABLE;

    struct Case {
        const char* name;
        const Position& position;
        Move move;
        Move blackMove;
        const char* expected;
    };
    // A move missing from the list gives an empty text. En passant and castling are found from
    // their squares alone, although no kind is passed, but a promotion needs its kind, since four
    // listed moves share the same squares. Each text ends with a space.
    const Case cases[] = {
        { "pawn push", start, MakeMove(E2, E4), 0, "e4 " },
        { "knight", start, MakeMove(G1, F3), 0, "Nf3 " },
        { "not in the list", start, MakeMove(E1, G1), 0, "" },
        { "from-square empty", start, MakeMove(E4, E5), 0, "" },
        { "pawn capture", pawns, MakeMove(E4, D5), 0, "exd5 " },
        { "king", pawns, MakeMove(E1, E2), 0, "Ke2 " },
        { "en passant", enPassant, MakeMove(E5, D6), MakeMove(D7, D5), "exd6 " },
        { "capturing promotion", promotion, MakeMove(E7, F8, MOVE_PROMOTE_QUEEN), 0, "exf8=Q " },
        { "promotion", promotion, MakeMove(E7, E8, MOVE_PROMOTE_KNIGHT), 0, "e8=N " },
        { "promotion without a kind", promotion, MakeMove(E7, E8), 0, "" },
        { "long castling", castling, MakeMove(E1, C1), 0, "O-O-O " },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WhiteSan(c.position, c.move, c.blackMove), c.expected);
    }
}

// A file letter, a rank digit or both are added when another piece of the same kind can reach the
// target square.
TEST_F(San, TellsRivalPiecesApart)
{
    const Position knights = MakePosition({ { 0, KING, H1 }, { SLOT_KNIGHT_B, KNIGHT, B1 },
        { SLOT_KNIGHT_G, KNIGHT, F3 }, { 16, KING, H8 } });
    const Position rooks = MakePosition({ { 0, KING, H1 }, { SLOT_ROOK_LONG, ROOK, A1 },
        { SLOT_ROOK_SHORT, ROOK, A5 }, { 16, KING, H8 } });
    // The e2 knight is pinned by the rook on e8: e2c3 is listed as illegal but still a rival.
    const Position pinned = MakePosition(
        { { 0, KING, E1 }, { SLOT_KNIGHT_B, KNIGHT, B1 }, { SLOT_KNIGHT_G, KNIGHT, E2 },
            { 16, KING, H8 }, { BLACK_BASE + SLOT_ROOK_LONG, ROOK, E8 } });
    // Three rivals: neither the file nor the rank alone names the piece, or only one of them
    // does, whatever order the rivals are listed in.
    const Position threeKnights = MakePosition({ { 0, KING, H8 }, { SLOT_KNIGHT_B, KNIGHT, B1 },
        { SLOT_KNIGHT_G, KNIGHT, F1 }, { W_PROMOTED, KNIGHT, B3 }, { 16, KING, H6 } });
    // Going to a3, the rook on a1 shares its file with a5, so the rank is named: R1a3. The rook on
    // h3 is alone on its file: Rha3. The third rook sits in a pawn slot, so rivals must be matched
    // by kind and not by slot.
    const Position threeRooks = MakePosition({ { 0, KING, H8 }, { SLOT_ROOK_LONG, ROOK, A1 },
        { SLOT_ROOK_SHORT, ROOK, A5 }, { W_PROMOTED, ROOK, H3 }, { 16, KING, F6 } });

    struct Case {
        const char* name;
        const Position& position;
        Move move;
        const char* expected;
    };
    // With three knights heading for d2, the one on b1 shares its file with b3 and its rank with
    // f1, so both are written: Nb1d2.
    const Case cases[] = {
        { "knights on two files", knights, MakeMove(B1, D2), "Nbd2 " },
        { "the other knight", knights, MakeMove(F3, D2), "Nfd2 " },
        { "no rival for the square", knights, MakeMove(B1, A3), "Na3 " },
        { "rooks on one file", rooks, MakeMove(A1, A3), "R1a3 " },
        { "pinned rival", pinned, MakeMove(B1, C3), "Nbc3 " },
        { "file and rank both shared", threeKnights, MakeMove(B1, D2), "Nb1d2 " },
        { "only the rank is unique", threeRooks, MakeMove(A1, A3), "R1a3 " },
        { "only the file is unique", threeRooks, MakeMove(H3, A3), "Rha3 " },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WhiteSan(c.position, c.move), c.expected);
    }
}

// Text is appended whole or not at all: a move that does not fit returns false and leaves the
// buffer unchanged.
TEST_F(San, AppendsOnlyWhatFits)
{
    Position start = StartPosition();
    MoveList list = {};
    GenerateWhite(list, 0, start);

    // Five characters are there already, "Nf3 " adds four, and the terminator fills the tenth
    // byte.
    char out[10] = "1.   ";
    EXPECT_TRUE(MoveToSan(out, sizeof out, MakeMove(G1, F3), list, start));
    EXPECT_STREQ(out, "1.   Nf3 ");

    char tight[5] = "";
    EXPECT_TRUE(MoveToSan(tight, sizeof tight, MakeMove(G1, F3), list, start));
    EXPECT_STREQ(tight, "Nf3 ");
    // The buffer is full after the first move, so this one is refused and no part of it may be
    // written.
    EXPECT_FALSE(MoveToSan(tight, sizeof tight, MakeMove(E2, E4), list, start));
    EXPECT_STREQ(tight, "Nf3 ");

    char one[2] = "";
    // Two bytes hold one character and the terminator, so the second append must fail.
    EXPECT_TRUE(AppendChar(one, sizeof one, 'a'));
    EXPECT_FALSE(AppendChar(one, sizeof one, 'b'));
    EXPECT_STREQ(one, "a");
}

// UCI text and words of Chess960 castling: the king takes its own rook; a plain word for a move
// only castling makes is no move there, and every other word stands for itself.
TEST(UciMoves, Chess960CastlingIsTheKingTakingItsRook)
{
    struct Case {
        const char* fen;
        Move move;
        bool chess960;
        const char* text;
    };
    // The text follows the flag passed to UciMoveText, not the mode of the setup: the same move
    // prints as e1g1 or as e1h1. For a king that stays on g1 the rook's square h1 is what makes
    // the word readable.
    const Case texts[] = {
        { "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", WHITE_CASTLE_SHORT, false, "e1g1" },
        { "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", WHITE_CASTLE_SHORT, true, "e1h1" },
        { "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", BLACK_CASTLE_LONG, true, "e8a8" },
        { "r5kr/8/8/8/8/8/8/R5KR w HAha -", Mv("g1g1", MOVE_CASTLE_SHORT), true, "g1h1" },
        { "3r1kr1/8/8/8/8/8/8/3R1KR1 w GDgd -", Mv("f1c1", MOVE_CASTLE_LONG), true, "f1d1" },
        { "4k3/P7/8/8/8/8/8/4K3 w - -", Mv("a7a8", MOVE_PROMOTE_KNIGHT), true, "a7a8n" },
    };
    for (const Case& c : texts) {
        SCOPED_TRACE(c.text);
        // The flag is needed just while the FEN is set up and is cleared before the conversion,
        // which gets its own flag as an argument.
        testGame.chess960 = true;
        ASSERT_EQ(SetupFromFen(testGame, c.fen), 0);
        testGame.chess960 = false;
        EXPECT_EQ(UciMoveText(c.move, testGame.position, c.chess960), c.text);
    }

    struct Word {
        const char* fen;
        const char* word;
        Move expected;
    };
    // The word g1h1 ends on the king's own rook, so it becomes the castling move g1g1. The word
    // e1g1 gives 0, because a king on e1 cannot step there and castling must be written as e1h1.
    const Word words[] = {
        { "r5kr/8/8/8/8/8/8/R5KR w HAha -", "g1h1", Mv("g1g1", MOVE_CASTLE_SHORT) },
        { "r5kr/8/8/8/8/8/8/R5KR w HAha -", "g1a1", Mv("g1c1", MOVE_CASTLE_LONG) },
        { "r5kr/8/8/8/8/8/8/R5KR w HAha -", "g1f1", Mv("g1f1") }, // the king's own step
        // the king takes its rook on the next square (illegal here: g1 is attacked)
        { "3r1kr1/8/8/8/8/8/8/3R1KR1 w GDgd -", "f1g1", Mv("f1g1", MOVE_CASTLE_SHORT) },
        { "1kr5/8/8/8/8/8/8/1KR5 w Cc -", "b1g1", 0 }, // castling written as the king's move
        { "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1g1", 0 },
        { "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1h1", WHITE_CASTLE_SHORT },
        { "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1f1", Mv("e1f1") },
    };
    for (const Word& w : words) {
        SCOPED_TRACE(std::string(w.fen) + " " + w.word);
        testGame.chess960 = true;
        ASSERT_EQ(SetupFromFen(testGame, w.fen), 0);
        testGame.chess960 = false;
        // A string of its own, because ParseMove upper-cases the text it reads.
        std::string text = w.word;
        const Move parsed = ParseMove(text.data(), testGame.sideToMove);
        // The parsed word holds bare squares. The list and position left in the game by the setup
        // decide whether it means castling, a plain king step or nothing.
        EXPECT_EQ(Chess960UciMove(parsed, testGame.moveList, testGame.position), w.expected);
    }
    // Puts the shared game back to the normal start position, so that later tests do not inherit
    // the last FEN.
    testGame.NewGame();
    testGame.SetupStart();
}

} // namespace
