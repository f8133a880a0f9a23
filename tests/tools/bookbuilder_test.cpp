// The book builder on small PGN and openings-table texts: every stored move is a word the game's
// generator lists in the record's position, counts follow the results, and the options and the
// five-move limit choose what is kept.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/game.h"
#include "tests/book/book_fixture.h"
#include "tests/engine/testgame.h"
#include "tools/bookbuilder.h"

namespace {

// Castling on both sides, en passant (whose key carries the square), a promotion, with
// comments, a variation, annotations and move numbers in every form; then a draw, two games
// that end at a bad move, and a game whose keys grow to 70 characters and more.
const char* const FIXTURE_PGN = R"([Event "fixture"]
[Result "1-0"]

1. e4 d5 2. e5 f5 {the pawn can be taken en passant} 3. exf6 Nc6 (3... Nf6 4. d4) 4. fxg7 $1
Be6 5. gxh8=Q+?! Qd6 6.Nf3 O-O-O 7. Be2 Kb8 8. O-O 1-0

[Event "draw"]
1. e4 e5 2. Nf3 ; a line comment
2... Nc6 1/2-1/2

[Event "ambiguous"]
1. Nf3 e5 2. d3 e4 3. Nd2 exf3 *

[Event "impossible"]
1. e4 e5 2. Ke3 1-0

[Event "long keys"]
1. b4 b5 2. d4 d5 3. f4 f5 4. h4 h5 5. Nc3 Nc6 6. Nf3 Nf6 0-1
)";

// The coordinate moves of the first game.
const std::vector<const char*> FIRST_GAME = { "e2e4", "d7d5", "e4e5", "f7f5", "e5f6", "b8c6",
    "f6g7", "c8e6", "g7h8q", "d8d6", "g1f3", "e8c8", "f1e2", "c8b8", "e1g1" };

// The position of a book key set up on the game ("/ w" ends the board in a key).
void SetUpKey(const std::string& key)
{
    std::string fen = key;
    const size_t end = fen.find("/ ");
    ASSERT_NE(end, std::string::npos) << key;
    fen.erase(end, 1);
    gametest::SetUpFen(fen.c_str());
}

const BookEntry* FindEntry(const std::vector<BookEntry>& entries, uint16_t move)
{
    for (const BookEntry& e : entries)
        if (e.move == move)
            return &e;
    return nullptr;
}

std::vector<BookEntry> EntriesOf(const std::vector<BookRecord>& records, const std::string& key)
{
    std::vector<BookEntry> entries;
    for (const BookRecord& r : records) {
        if (RecordKey(r) != key)
            continue;
        for (int i = 0; i < BOOK_ENTRIES && GetBookEntry(r, i).move != 0; ++i)
            entries.push_back(GetBookEntry(r, i));
    }
    return entries;
}

TEST(BookBuilder, PgnGamesGiveTheGeneratorsWordsAndTheirResults)
{
    BookBuilder builder({});
    std::vector<std::string> messages;
    builder.AddPgn("fixture.pgn", FIXTURE_PGN, messages);
    const std::vector<BookRecord> records = builder.Records();

    // Every record's position lists each of its moves with all 16 bits; no key is repeated.
    // (A set-up cannot make en passant possible: that key's position is checked by the replay
    // of the first game below.)
    std::vector<std::string> keys;
    for (const BookRecord& r : records) {
        const std::string key = RecordKey(r);
        SCOPED_TRACE(key);
        EXPECT_LT(key.size(), static_cast<size_t>(BOOK_KEY_SIZE));
        EXPECT_EQ(std::count(keys.begin(), keys.end(), key), 0);
        keys.push_back(key);
        if (key.back() != '-')
            continue;
        SetUpKey(key);
        for (int i = 0; i < BOOK_ENTRIES && GetBookEntry(r, i).move != 0; ++i) {
            const Move move = GetBookEntry(r, i).move;
            bool listed = false;
            for (const Move* m = testGame.moveList; *m != 0; ++m)
                listed = listed || *m == move;
            EXPECT_TRUE(listed) << "entry " << i << " move " << std::hex << move;
        }
    }

    // The first game move by move: White won, so White's moves have 2 points, Black's 0.
    testGame.NewGame();
    testGame.SetupStart();
    struct KindedMove {
        const char* move;
        uint16_t word;
    };
    const KindedMove kindedMoves[]
        = { { "e5f6", static_cast<uint16_t>(MakeMove(E5, F6, MOVE_EN_PASSANT)) },
              { "g7h8q", static_cast<uint16_t>(MakeMove(G7, H8, MOVE_PROMOTE_QUEEN)) },
              { "e8c8", static_cast<uint16_t>(BLACK_CASTLE_LONG) },
              { "e1g1", static_cast<uint16_t>(WHITE_CASTLE_SHORT) } };
    for (const char* text : FIRST_GAME) {
        SCOPED_TRACE(text);
        const std::string key = BookKey(testGame);
        const uint16_t word = booktest::Word(text);
        for (const KindedMove& s : kindedMoves)
            if (std::string(s.move) == text) {
                EXPECT_EQ(word, s.word);
            }
        const std::vector<BookEntry> entries = EntriesOf(records, key);
        const BookEntry* entry = FindEntry(entries, word);
        ASSERT_NE(entry, nullptr) << key;
        const bool white = testGame.sideToMove == WHITE;
        // The draw and the game won by White that ends at a bad move began with 1. e4 too.
        const bool shared = std::string(text) == "e2e4";
        EXPECT_EQ(entry->games, shared ? 3 : 1);
        EXPECT_EQ(entry->points, shared ? 5 : (white ? 2 : 0));
        const int code = testGame.PlayMove(word);
        ASSERT_TRUE(code == PLAY_OK || code >= PLAY_MATE);
        if (std::string(text) == "f7f5") {
            EXPECT_EQ(
                BookKey(testGame), "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR/ w KQkq f6");
        }
    }

    // Bad moves end their games with a message each; the moves before them count.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(
        messages[0], "fixture.pgn: game 3: ply 5: move 'Nd2': more than one legal move matches");
    EXPECT_EQ(messages[1], "fixture.pgn: game 4: ply 3: move 'Ke3': no legal move matches");
    testGame.NewGame();
    testGame.SetupStart();
    const std::vector<BookEntry> startEntries = EntriesOf(records, BookKey(testGame));
    const BookEntry* knight = FindEntry(startEntries, booktest::Word("g1f3"));
    ASSERT_NE(knight, nullptr);
    EXPECT_EQ(knight->games, 0); // the game with a "*" result counts no game

    const BookBuildSummary& summary = builder.Summary();
    EXPECT_EQ(summary.games, 5);
    EXPECT_EQ(summary.endedEarly, 2);
    // The longest key that fits has 69 characters; the two after it, of 70 and more, do not.
    EXPECT_EQ(summary.tooLongKeys, 2);
    EXPECT_EQ(
        EntriesOf(records, "rnbqkbnr/p1p1p1p1/8/1p1p1p1p/1P1P1P1P/2N5/P1P1P1P1/R1BQKBNR/ b KQkq -")
            .size(),
        1u);
    EXPECT_EQ(summary.records, static_cast<int>(records.size()));
}

TEST(BookBuilder, TablesOptionsAndTheFiveMoveLimit)
{
    struct Case {
        const char* name;
        std::vector<const char*> lines;
        BookBuildOptions options;
        // Positions (as the moves from the start) and the moves their record lists, in order.
        std::vector<std::pair<std::vector<const char*>, std::vector<const char*>>> expected;
        int records;
        std::vector<std::string> messages;
    };
    const std::vector<const char*> lines = { "e2e4 e7e5", "e2e4 c7c5", "d2d4", "e2e4 e7e5 g1f3" };
    const Case cases[] = {
        { "every line", lines, {},
            { { {}, { "e2e4", "d2d4" } }, { { "e2e4" }, { "e7e5", "c7c5" } },
                { { "e2e4", "e7e5" }, { "g1f3" } } },
            3, {} },
        { "the first ply only", lines, { 1, 1 }, { { {}, { "e2e4", "d2d4" } } }, 1, {} },
        { "moves played twice", lines, { 0, 2 }, { { {}, { "e2e4" } }, { { "e2e4" }, { "e7e5" } } },
            2, {} },
        { "five moves, the most played first",
            { "a2a3", "b2b3", "c2c3", "d2d3", "e2e3", "f2f3", "f2f3", "g1f3 g8f6", "g1f3" }, {},
            { { {}, { "f2f3", "g1f3", "a2a3", "b2b3", "c2c3" } }, { { "g1f3" }, { "g8f6" } } }, 2,
            {} },
        { "castling as the king's move", { "e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1" }, {},
            { { { "e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6" }, { "e1g1" } } }, 7, {} },
        { "a bad move ends its line", { "e2e4 e7e4 g1f3", "d2d4" }, {},
            { { {}, { "e2e4", "d2d4" } } }, 1,
            { "lines.tsv: line 2: ply 2: move 'e7e4': no legal move matches" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string table = "eco\tname\tpgn\tmoves\n";
        for (const char* line : c.lines)
            table += std::string("A00\tname\t1. x\t") + line + "\r\n";
        BookBuilder builder(c.options);
        std::vector<std::string> messages;
        builder.AddTable("lines.tsv", table, messages);
        EXPECT_EQ(messages, c.messages);
        const std::vector<BookRecord> records = builder.Records();
        EXPECT_EQ(static_cast<int>(records.size()), c.records);
        EXPECT_EQ(builder.Summary().lines, static_cast<int>(c.lines.size()));
        for (const auto& [moves, listed] : c.expected) {
            testGame.NewGame();
            testGame.SetupStart();
            for (const char* m : moves)
                ASSERT_EQ(testGame.PlayMove(booktest::Word(m)), PLAY_OK);
            const std::vector<BookEntry> entries = EntriesOf(records, BookKey(testGame));
            ASSERT_EQ(entries.size(), listed.size());
            for (size_t i = 0; i < listed.size(); ++i) {
                // The listed word: castling keeps its kind though the line gives squares.
                EXPECT_EQ(entries[i].move, booktest::Word(listed[i])) << i;
            }
        }
    }
}

// A move known from opening lines alone scores its share of the lines through its position,
// over as many games as there are lines, at most 20; so its pick weight follows how often the
// lines play it.
TEST(BookBuilder, LinesGiveEachMoveItsShareAsItsScore)
{
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::vector<const char*> before; // the moves to the position looked at
        std::vector<std::pair<const char*, BookEntry>> expected; // move, then games and points
    };
    const std::vector<std::string> few = { "e2e4 e7e5", "e2e4 c7c5", "e2e4 e7e5 g1f3", "d2d4" };
    std::vector<std::string> many(27, "e2e4");
    many.insert(many.end(), 3, "d2d4");
    const Case cases[] = {
        { "three of four lines", few, {}, { { "e2e4", { 4, 6, 0 } }, { "d2d4", { 4, 2, 0 } } } },
        { "one move deeper", few, { "e2e4" },
            { { "e7e5", { 3, 4, 0 } }, { "c7c5", { 3, 2, 0 } } } },
        { "one line", few, { "e2e4", "e7e5" }, { { "g1f3", { 1, 2, 0 } } } },
        // 30 lines stand for 20 games: 27 of 30 is 90 %, 36 half-points of 40.
        { "more lines than games", many, {},
            { { "e2e4", { 20, 36, 0 } }, { "d2d4", { 20, 4, 0 } } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string table = "eco\tname\tpgn\tmoves\n";
        for (const std::string& line : c.lines)
            table += "A00\tname\t1. x\t" + line + "\n";
        BookBuilder builder({});
        std::vector<std::string> messages;
        builder.AddTable("lines.tsv", table, messages);
        const std::vector<BookRecord> records = builder.Records();
        testGame.NewGame();
        testGame.SetupStart();
        for (const char* m : c.before)
            ASSERT_EQ(testGame.PlayMove(booktest::Word(m)), PLAY_OK);
        const std::vector<BookEntry> entries = EntriesOf(records, BookKey(testGame));
        ASSERT_EQ(entries.size(), c.expected.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            SCOPED_TRACE(c.expected[i].first);
            EXPECT_EQ(entries[i].move, booktest::Word(c.expected[i].first));
            EXPECT_EQ(entries[i].games, c.expected[i].second.games);
            EXPECT_EQ(entries[i].points, c.expected[i].second.points);
        }
    }
}

TEST(BookBuilder, SanNamesOneListedMove)
{
    // White: knights b1 and f3 both reach d2; e5 takes d6 en passant after d7d5; b7 promotes
    // on b8 or, taking, on a8; the king may castle short only (the b1 knight blocks the long).
    gametest::SetUpFen("r3k3/1P1p4/8/4P3/8/5N2/8/RN2K2R b KQq - 0 1");
    ASSERT_EQ(testGame.PlayMove(Mv("d7d5")), PLAY_OK);
    struct Case {
        const char* san;
        Move move; // 0: no match
        bool ambiguous;
    };
    const Case cases[] = {
        { "Nd2", 0, true },
        { "Nbd2", MakeMove(B1, D2), false },
        { "N1d2", MakeMove(B1, D2), false },
        { "Nfxd2", MakeMove(F3, D2), false }, // the capture mark is not checked
        { "exd6", MakeMove(E5, D6, MOVE_EN_PASSANT), false },
        { "e6", MakeMove(E5, E6), false },
        { "b8=Q", MakeMove(B7, B8, MOVE_PROMOTE_QUEEN), false },
        { "b8Q", MakeMove(B7, B8, MOVE_PROMOTE_QUEEN), false },
        { "bxa8=N+", MakeMove(B7, A8, MOVE_PROMOTE_KNIGHT), false },
        { "bxa8r", MakeMove(B7, A8, MOVE_PROMOTE_ROOK), false },
        { "b8", 0, false }, // a promotion needs its piece
        { "O-O+!", WHITE_CASTLE_SHORT, false },
        { "0-0", WHITE_CASTLE_SHORT, false },
        { "O-O-O", 0, false },
        { "Kd1", MakeMove(E1, D1), false },
        { "Qd1", 0, false },
        { "--", 0, false },
        { "Nd9", 0, false },
        { "", 0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.san);
        bool ambiguous = false;
        EXPECT_EQ(MatchSan(c.san, ambiguous), c.move);
        EXPECT_EQ(ambiguous, c.ambiguous);
    }
}

} // namespace
