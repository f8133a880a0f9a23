// The book's keys, its record scan and the weighted pick, on small book files.

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "board/fen.h"
#include "tests/book/book_fixture.h"
#include "tests/engine/testgame.h"

namespace {

using booktest::BookFiles;
using booktest::RecordPlan;
using booktest::Word;

// A key is the position's FEN without the two move counters and with an extra slash after the last
// rank. This one is 53 characters long.
constexpr const char* START_KEY = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/ w KQkq -";

// The expected keys are written out in full because a book file is searched by this text, so a
// changed character would leave existing records unfound.
TEST_F(BookFiles, KeysOfGamePositions)
{
    struct Case {
        const char* name;
        std::vector<const char*> moves;
        const char* key;
    };
    // The en-passant field names a square only where a pawn can take there: after 1. e4 it stays
    // "-", while the pawn on e5 beside d7d5 gives d6. In the last case the a8 rook has moved and
    // come back, which costs Black the q right for good, and castling removes both of White's.
    const Case cases[] = {
        { "start", {}, START_KEY },
        { "1. e4: no black pawn can take en passant", { "e2e4" },
            "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR/ b KQkq -" },
        { "en passant possible", { "e2e4", "a7a6", "e4e5", "d7d5" },
            "rnbqkbnr/1pp1pppp/p7/3pP3/8/8/PPPP1PPP/RNBQKBNR/ w KQkq d6" },
        { "castling rights lost and done",
            { "e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6", "e1g1", "a8b8", "h2h3", "b8a8",
                "a2a3", "a8b8" },
            "1rbqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/P4N1P/1PPP1PP1/RNBQ1RK1/ w k -" },
    };
    // Play continues from wherever the shared game stands, so each case must go back to the start
    // position first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testGame.NewGame();
        testGame.SetupStart();
        Play(c.moves);
        EXPECT_EQ(BookKey(testGame), c.key);
    }
    // A set-up position gives a key in the same form: the counters "0 1" are dropped, and the
    // empty castling and en-passant fields stay as "-".
    gametest::SetUpFen("8/8/8/8/8/2k5/8/K6Q b - - 0 1");
    EXPECT_EQ(BookKey(testGame), "8/8/8/8/8/2k5/8/K6Q/ b - -");
}

TEST_F(BookFiles, EntryFieldsAreLittleEndianWords)
{
    // The record is put together byte by byte, not with SetBookEntry, so that a byte order wrong
    // in both the writer and the reader cannot cancel out.
    std::string bytes(BOOK_RECORD_SIZE, '\0');
    bytes.replace(0, std::strlen(START_KEY), START_KEY);
    const unsigned char entry[] = { 0x34, 0x12, 0x02, 0x01, 0x1C, 0x07 };
    // Entry 0 starts right behind the key field and takes six bytes: two each for games, points
    // and move, low byte first. So 0x34, 0x12 reads as 0x1234 games.
    bytes.replace(BOOK_KEY_SIZE, 6, reinterpret_cast<const char*>(entry), 6);
    WriteRaw(bytes);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    BookRecord record;
    ASSERT_TRUE(FindBookRecord(file, START_KEY, record));
    EXPECT_EQ(std::ftell(file), 0); // at the record's first byte, ready for a rewrite
    std::fclose(file);
    const BookEntry e = GetBookEntry(record, 0);
    EXPECT_EQ(e.games, 0x1234);
    EXPECT_EQ(e.points, 0x0102);
    EXPECT_EQ(e.move, 0x071C); // e2e4
}

TEST_F(BookFiles, WeightsAndThePickTable)
{
    struct Case {
        const char* name;
        // The moves 1 to 5 only tell the entries apart; what matters is that they are not 0, since
        // a move of 0 marks an empty entry.
        std::vector<BookEntry> entries;
        std::vector<int> weights;
    };
    // A win gives two points and a draw one, so the weights equal points * 5 / games rounded down
    // and held between 1 and 10, or 5 where no game was played. For example, 17 points in 10 games
    // give 8.5, hence 8, and 0 points in 3 games are raised to 1.
    const Case cases[] = {
        { "no games weighs 5, 100 % weighs 10", { { 0, 0, 1 }, { 4, 8, 2 } }, { 5, 10 } },
        { "15 % and 85 %", { { 10, 3, 1 }, { 10, 17, 2 } }, { 1, 8 } },
        { "an exact multiple of 10 % gives its tenth", { { 10, 12, 1 }, { 5, 7, 2 } }, { 6, 7 } },
        { "a loss weighs 1", { { 3, 0, 1 } }, { 1 } },
        { "entries end at the first empty one", { { 0, 0, 1 }, { 0, 0, 0 }, { 4, 8, 3 } }, { 5 } },
        { "over-full entries are held to 10",
            { { 1, 60000, 1 }, { 0, 65535, 2 }, { 2, 5, 3 }, { 1, 9, 4 }, { 1, 3, 5 } },
            { 10, 5, 10, 10, 10 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BookRecord record = booktest::Build({ START_KEY, c.entries });
        int weights[BOOK_ENTRIES] = {};
        const int n = BookWeights(record, weights);
        // The count must match before the loops below, which use n to index the expected weights.
        ASSERT_EQ(n, static_cast<int>(c.weights.size()));
        int total = 0;
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(weights[i], c.weights[i]) << "entry " << i;
            total += c.weights[i];
        }
        // Every residue of r picks its entry as often as the entry weighs, r large or small.
        std::array<int, BOOK_ENTRIES> picked = {};
        // The number added is a multiple of total, so the residue stays r while the argument gets
        // close to 32767. With weights 5 and 10, total is 15 and the arguments run from 32745 to
        // 32759.
        for (int r = 0; r < total; ++r)
            ++picked[PickBookEntry(record, r + 32767 / total * total - total)];
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(picked[i], c.weights[i]) << "entry " << i;
    }
    // An empty entry 0 leaves nothing to pick from, whatever follows it, and the answer is -1
    // rather than an index.
    EXPECT_EQ(PickBookEntry(booktest::Build({ START_KEY, { { 0, 0, 0 }, { 4, 8, 3 } } }), 7), -1);
    // The weights are 5 and 10, so residues 0 to 4 pick entry 0 and 5 to 14 pick entry 1; 15 wraps
    // round to residue 0.
    const BookRecord two = booktest::Build({ START_KEY, { { 0, 0, 1 }, { 4, 8, 2 } } });
    EXPECT_EQ(PickBookEntry(two, 4), 0);
    EXPECT_EQ(PickBookEntry(two, 5), 1);
    EXPECT_EQ(PickBookEntry(two, 15), 0);
}

TEST_F(BookFiles, TenMissesThenTheBookIsNoLongerOpened)
{
    // A hit puts the book move at the front of the list it is given, so each probe works on a copy
    // and the game's own move list keeps its order.
    MoveList list;
    for (int probe = 0; probe < 10; ++probe) {
        std::memcpy(list, testGame.moveList, sizeof list);
        // No book file has been written yet, so each probe is a miss and takes one from the
        // allowance, from 10 down to 0.
        EXPECT_FALSE(ProbeBook(list, BookQueryOf(testGame)));
        EXPECT_EQ(testGame.book.bookMissesLeft, 9 - probe);
    }
    // The book now holds a fitting move, so only the used-up allowance can explain that the next
    // probe fails.
    WriteBook({ { START_KEY, { { 0, 0, Word("e2e4") } } } });
    std::memcpy(list, testGame.moveList, sizeof list);
    EXPECT_FALSE(ProbeBook(list, BookQueryOf(testGame)));
    EXPECT_EQ(testGame.book.lastBookPly, -1);
    // A new game restores the allowance of ten, and the same file then gives its move.
    testGame.NewGame();
    testGame.SetupStart();
    std::memcpy(list, testGame.moveList, sizeof list);
    EXPECT_TRUE(ProbeBook(list, BookQueryOf(testGame)));
    // A listed move may carry bits above the 16-bit word that the book stores, so they are masked
    // off before comparing.
    EXPECT_EQ(list[0] & MOVE_LOW_MASK, Word("e2e4"));
    EXPECT_EQ(testGame.book.bookMissesLeft, 10);
}

TEST_F(BookFiles, WhatCountsAsAMissAndWhatIsPlayed)
{
    const char* const CASTLE_FEN
        = "r3k2r/pppq1ppp/2npbn2/2b1p3/2B1P3/2NPBN2/PPPQ1PPP/R3K2R w KQkq - 0 1";
    // The black knight is pinned: c6d4 is listed, marked illegal.
    const char* const PIN_FEN = "4k3/8/2n5/1B6/8/8/8/4K3 b - - 0 1";
    // BookKey reads the shared game, so each position has to be set up once here just to get the
    // key for its records.
    gametest::SetUpFen(CASTLE_FEN);
    const std::string key = BookKey(testGame);
    gametest::SetUpFen(PIN_FEN);
    const std::string pinKey = BookKey(testGame);
    // Builds a word from the two squares alone, without a castling kind, so that the castling case
    // can show that the probe matches by squares.
    const auto word = [](int from, int to) { return static_cast<uint16_t>(MakeMove(from, to)); };
    struct Case {
        const char* name;
        const char* fen;
        std::vector<RecordPlan> book;
        bool hit;
        uint16_t played; // the root move expected at the front on a hit
        int missesLeft;
        int lastBookPly;
    };
    // A miss means that the book has no usable record: none for the key, or one whose entry 0 is
    // empty. Once a record offers a move, the allowance stays at 10 and lastBookPly becomes 0, the
    // ply of the set-up position, even if that move cannot be played.
    const Case cases[] = {
        { "entry 0 empty, a move after it", CASTLE_FEN,
            { { key, { { 0, 0, 0 }, { 9, 9, word(A2, A3) } } } }, false, 0, 9, -1 },
        { "no record for the key", CASTLE_FEN, { { START_KEY, { { 0, 0, word(A2, A3) } } } }, false,
            0, 9, -1 },
        { "the first of two records with the key", CASTLE_FEN,
            { { "x", {} }, { key, { { 0, 0, word(A2, A3) } } },
                { key, { { 0, 0, word(H2, H3) } } } },
            true, word(A2, A3), 10, 0 },
        { "found by its squares, played with the root move's kind", CASTLE_FEN,
            { { key, { { 0, 0, word(E1, G1) } } } }, true,
            static_cast<uint16_t>(WHITE_CASTLE_SHORT), 10, 0 },
        { "a move not among the root moves is no miss but sets lastBookPly", CASTLE_FEN,
            { { key, { { 0, 0, word(E2, E4) } } } }, false, 0, 10, 0 },
        { "a root move marked illegal is never played", PIN_FEN,
            { { pinKey, { { 0, 0, word(C6, D4) } } } }, false, 0, 10, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gametest::SetUpFen(c.fen);
        // Starting from -1 shows whether this probe set the ply, as 0 is a real value for it.
        testGame.book.lastBookPly = -1;
        WriteBook(c.book);
        MoveList list;
        std::memcpy(list, testGame.moveList, sizeof list);
        EXPECT_EQ(ProbeBook(list, BookQueryOf(testGame)), c.hit);
        if (c.hit) {
            EXPECT_EQ(list[0] & MOVE_LOW_MASK, c.played);
        }
        EXPECT_EQ(testGame.book.bookMissesLeft, c.missesLeft);
        EXPECT_EQ(testGame.book.lastBookPly, c.lastBookPly);
    }
}

TEST_F(BookFiles, ADamagedBookIsReadSafely)
{
    const uint16_t e4 = Word("e2e4");
    struct Case {
        const char* name;
        std::string bytes;
        bool found;
    };
    std::string shortLast = booktest::Bytes({ { "x", {} }, { START_KEY, { { 0, 0, e4 } } } });
    // This leaves 175 bytes: one whole record, then the full start key with entry 0 one byte
    // short. The key alone would match, so the search has to demand a complete record.
    shortLast.resize(BOOK_RECORD_SIZE + BOOK_KEY_SIZE + 6 - 1);
    // The start key followed by bytes that are not zero up to the entries: no terminator.
    std::string unterminated = booktest::Bytes({ { START_KEY, { { 0, 0, e4 } } } });
    // Bytes 53 to 69 become 'x'. A comparison over just the 53 characters of the wanted key would
    // wrongly match here.
    for (size_t i = std::strlen(START_KEY); i < BOOK_KEY_SIZE; ++i)
        unterminated[i] = 'x';
    std::string full = booktest::Bytes({ { START_KEY, { { 0, 0, e4 } } } });
    std::string emptyFile;
    const Case cases[] = {
        { "a whole record is found", full, true },
        { "a short last record is never matched", shortLast, false },
        { "a key without its terminator is compared within its 70 bytes", unterminated, false },
        { "an empty file", emptyFile, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteRaw(c.bytes);
        std::FILE* file = std::fopen(path.c_str(), "rb");
        ASSERT_NE(file, nullptr);
        BookRecord record;
        EXPECT_EQ(FindBookRecord(file, START_KEY, record), c.found);
        std::fclose(file);
        // After a failed search the record still has defined contents, the wanted key and an empty
        // first entry, although it was passed in uninitialised.
        if (!c.found) {
            EXPECT_EQ(RecordKey(record), START_KEY);
            EXPECT_EQ(GetBookEntry(record, 0).move, 0);
        }
    }
}

TEST_F(BookFiles, AKeyTooLongToFitIsSaidAndNotFound)
{
    // A key of 70 characters fills the field and leaves no room for the closing zero. The file
    // holds exactly these bytes, so a plain comparison would find them.
    const std::string key(BOOK_KEY_SIZE, 'k');
    WriteRaw(key + std::string(BOOK_RECORD_SIZE - BOOK_KEY_SIZE, '\1'));
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    // Starts as true so that the false expected below can only come from the call.
    bool found = true;
    BookRecord record;
    const std::string said = CaptureOutput([&] { found = FindBookRecord(file, key, record); });
    std::fclose(file);
    EXPECT_FALSE(found);
    EXPECT_EQ(said, "too long\n");
}

// What the engine takes for a book at start: whole records whose first holds a key; a text
// file, a cut record and a file of zeros are named for what they are.
TEST_F(BookFiles, FilesThatAreNoBook)
{
    const std::string book
        = booktest::Bytes({ { START_KEY, {} }, { "8/8/8/8/8/8/8/8/ w - -", {} } });
    // Size and terminator stay right here, so only the check of the key's characters can reject
    // this file.
    std::string badSecondChar = booktest::Bytes({ { START_KEY, {} } });
    badSecondChar[1] = '\n';
    struct Case {
        const char* name;
        std::string bytes;
        const char* fault;
    };
    // The size is judged before the contents: 11 and 150 bytes fail on size alone, while 100 and
    // 200 bytes are whole records and get as far as the first key.
    const Case cases[] = {
        { "a book of two records", book, "" },
        { "empty", "", "empty" },
        { "a text file", "not a book\n",
            "its size, 11 bytes, is no whole number of 100-byte records" },
        { "a record cut short", book.substr(0, 150),
            "its size, 150 bytes, is no whole number of 100-byte records" },
        { "text of a record's size, without a zero", std::string(100, 'x'),
            "its first record holds no position" },
        { "zeros", std::string(200, '\0'), "its first record holds no position" },
        { "a key with a line end in it", badSecondChar, "its first record holds no position" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteRaw(c.bytes);
        EXPECT_EQ(BookFault(path), c.fault);
    }
    // A file that cannot be found is reported in the system's own error text, unlike the faults
    // above.
    EXPECT_EQ(BookFault(dir.File("missing.bo2")), "No such file or directory");
    EXPECT_EQ(BookFault(dir.Path()), "not a regular file");
}

} // namespace
