#pragma once
// Book tests work on small book files written into a temporary folder; the book's file name
// points there for the test's duration. Games are played on the tests' game (testGame).

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "book/book.h"
#include "engine/game.h"
#include "engine/gamebook.h"
#include "tests/board/hand_position.h"
#include "tests/engine/engineprocess.h"
#include "tests/engine/game_fields.h"
#include "tests/engine/testgame.h"

namespace booktest {

// One record as a test writes it: key and up to five (games, points, move) entries.
struct RecordPlan {
    std::string key;
    std::vector<BookEntry> entries;
};

inline BookRecord Build(const RecordPlan& plan)
{
    BookRecord record = MakeBookRecord(plan.key);
    for (size_t i = 0; i < plan.entries.size(); ++i)
        SetBookEntry(record, static_cast<int>(i), plan.entries[i]);
    return record;
}

inline std::string Bytes(const std::vector<RecordPlan>& plans)
{
    std::string bytes;
    for (const RecordPlan& plan : plans) {
        const BookRecord record = Build(plan);
        bytes.append(reinterpret_cast<const char*>(record.bytes), BOOK_RECORD_SIZE);
    }
    return bytes;
}

// The moves' 16-bit words as the game generator lists them (castling with its kind).
inline uint16_t Word(const char* text)
{
    const Move want = Mv(text);
    for (const Move* m = testGame.moveList; *m != 0; ++m)
        if ((*m & MOVE_SQUARES_MASK) == (want & MOVE_SQUARES_MASK)
            && (!IsPromotion(*m) || MoveKind(*m) == MoveKind(want)))
            return static_cast<uint16_t>(*m & MOVE_LOW_MASK & ~MOVE_ILLEGAL);
    ADD_FAILURE() << text << " is not listed";
    return 0;
}

class BookFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = dir.File("Tolvane.bo2");
        bookFileName = path.c_str();
        testGame.NewGame();
        testGame.SetupStart();
    }
    void TearDown() override { bookFileName = BOOK_FILE_NAME; }

    void WriteBook(const std::vector<RecordPlan>& plans) const { WriteRaw(Bytes(plans)); }
    void WriteRaw(const std::string& bytes) const
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    std::string ReadRaw() const { return dir.Read("Tolvane.bo2"); }
    BookRecord RecordAt(int index) const
    {
        const std::string bytes = ReadRaw();
        BookRecord record = {};
        bytes.copy(reinterpret_cast<char*>(record.bytes), BOOK_RECORD_SIZE,
            static_cast<size_t>(index) * BOOK_RECORD_SIZE);
        return record;
    }

    // Plays coordinate moves on the game; each must be legal.
    static void Play(const std::vector<const char*>& moves)
    {
        for (const char* text : moves) {
            const int code = testGame.PlayMove(Mv(text));
            ASSERT_TRUE(code == PLAY_OK || code >= PLAY_MATE) << text;
        }
    }

    TempDir dir;
    std::string path;
};

} // namespace booktest
