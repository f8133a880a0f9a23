#include "tools/book_command.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <unordered_set>
#include <vector>

#include "board/fen.h"
#include "book/book.h"
#include "engine/game.h"
#include "engine/gamebook.h"
#include "engine/gamesetup.h"
#include "platform/file.h"
#include "tools/bookbuilder.h"
#include "tools/toolreport.h"
#include "tools/toolsearch.h"

namespace {

constexpr const char* COMMAND = "book";
constexpr int MAX_OPTION = 1000000;

// The bench's large book, and how often each of its probes is timed.
constexpr int LARGE_BOOK_RECORDS = 150000;
constexpr int LARGE_BOOK_GAME_PLIES = 60;
constexpr int DEFAULT_BOOK_PROBES = 2000;
constexpr int LARGE_BOOK_PROBES = 20;
// A position that no book of openings holds: a probe of it reads the whole file.
constexpr const char* ABSENT_FEN = "8/8/8/4k3/8/8/8/4K3 w - - 0 1";

// The text of a move word: its squares, a promotion's piece in lower case, and a word for the
// kinds that the squares do not show.
std::string BookMoveText(uint16_t move)
{
    static constexpr char PROMOTION_LETTERS[] = " qrbn";
    std::string text;
    for (const int square : { MoveFrom(move), MoveTo(move) }) {
        text += static_cast<char>('a' + FileOf(square));
        text += static_cast<char>('1' + RankOf(square));
    }
    if (IsPromotion(move))
        text += PROMOTION_LETTERS[PromotionKind(move)];
    return text;
}

const char* KindNote(uint16_t move)
{
    switch (MoveKind(move)) {
    case MOVE_CASTLE_SHORT:
    case MOVE_CASTLE_LONG:
        return "  castling";
    case MOVE_EN_PASSANT:
        return "  en passant";
    default:
        return "";
    }
}

void ShowRecord(const BookRecord& record)
{
    std::printf("%s\n", RecordKey(record).c_str());
    int weights[BOOK_ENTRIES] = {};
    const int n = BookWeights(record, weights);
    if (n == 0)
        std::printf("  no moves\n");
    for (int i = 0; i < n; ++i) {
        const BookEntry e = GetBookEntry(record, i);
        char percent[16] = "     -";
        if (e.games > 0)
            std::snprintf(percent, sizeof percent, "%5.1f%%", e.points * 50.0 / e.games);
        std::printf("  %-5s  games %5u  points %5u  %s  weight %2d%s\n",
            BookMoveText(e.move).c_str(), e.games, e.points, percent, weights[i], KindNote(e.move));
    }
}

// Whether every record of the file has a key (RecordHasKey; a file shorter than a record is
// judged by the bytes it has). number gets the first record that fails (from 1).
bool AllRecordsHaveKeys(std::FILE* file, long& number)
{
    BookRecord record;
    number = 0;
    size_t got = 0;
    while ((got = std::fread(record.bytes, 1, BOOK_RECORD_SIZE, file)) > 0) {
        if (got < BOOK_RECORD_SIZE && number > 0)
            break; // a tail after whole records is reported by the listing
        ++number;
        if (!RecordHasKey(record.bytes, got))
            return false;
    }
    std::rewind(file);
    return true;
}

int ShowBook(const char* path, const char* fen)
{
    Game& game = ToolGame();
    std::FILE* file = OpenRegularFileForReading(path);
    if (file == nullptr)
        return ToolError(COMMAND, std::string("cannot read '") + path + "' (not a readable file)");
    if (fen != nullptr) {
        const int result = SetupFromFen(game, fen);
        if (result != 0) {
            std::fclose(file);
            return RefuseFen(COMMAND, fen, result);
        }
    }
    long failed = 0;
    if (!AllRecordsHaveKeys(file, failed)) {
        std::fclose(file);
        return ToolError(COMMAND,
            std::string("'") + path + "' is not a book: record " + std::to_string(failed)
                + " has no position key");
    }
    if (fen != nullptr) {
        BookRecord record;
        const std::string key = BookKey(game);
        if (FindBookRecord(file, key, record))
            ShowRecord(record);
        else
            std::printf("%s\n  no record\n", key.c_str());
        std::fclose(file);
        return 0;
    }
    BookRecord record;
    long records = 0;
    size_t got = 0;
    while ((got = std::fread(record.bytes, 1, BOOK_RECORD_SIZE, file)) == BOOK_RECORD_SIZE) {
        ShowRecord(record);
        ++records;
    }
    std::fclose(file);
    std::printf("%ld records\n", records);
    if (got > 0)
        std::printf("%zu bytes at the end are no whole record and are never read\n", got);
    return 0;
}

// A file that exists is overwritten only when it may be a book: empty, or with a zero byte
// (a key's terminator) among its first 70, which no text file such as a PGN file has. This
// keeps arguments given in the wrong order from destroying an input.
bool MayOverwrite(const char* path)
{
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return true;
    unsigned char head[BOOK_KEY_SIZE];
    const size_t got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    return got == 0 || std::memchr(head, 0, got) != nullptr;
}

int MakeBook(int argc, char** argv)
{
    BookBuildOptions options;
    const char* out = nullptr;
    std::vector<const char*> inputs;
    for (int i = 0; i < argc; ++i) {
        const bool maxPly = std::strcmp(argv[i], "--max-ply") == 0;
        const bool minGames = std::strcmp(argv[i], "--min-games") == 0;
        if (maxPly || minGames) {
            if (i + 1 == argc)
                return ToolError(COMMAND, std::string(argv[i]) + " needs a number");
            if (!ParseToolNumber(COMMAND, argv[i], argv[i + 1], maxPly ? 0 : 1, MAX_OPTION,
                    maxPly ? options.maxPly : options.minGames))
                return TOOL_ERROR;
            ++i;
        } else if (out == nullptr) {
            out = argv[i];
        } else {
            inputs.push_back(argv[i]);
        }
    }
    if (out == nullptr || inputs.empty())
        return ToolError(COMMAND, "make needs OUT and at least one FILE");
    if (!MayOverwrite(out))
        return ToolError(COMMAND, std::string("'") + out + "' is not a book; it is left as it is");
    BookBuilder builder(options);
    std::vector<std::string> messages;
    for (const char* input : inputs) {
        if (!builder.AddFile(input, messages))
            return ToolError(COMMAND, std::string("cannot read '") + input + "'");
    }
    for (const std::string& message : messages)
        ToolError(COMMAND, message);
    if (!builder.Write(out))
        return ToolError(COMMAND, std::string("cannot write '") + out + "'");
    const BookBuildSummary& s = builder.Summary();
    std::printf("%d lines and %d games read, %d ended at a move that did not match\n", s.lines,
        s.games, s.endedEarly);
    std::printf("%d positions left out: key of 70 characters or more\n", s.tooLongKeys);
    std::printf("%s: %d records, %d moves\n", out, s.records, s.moves);
    return 0;
}

// The default book as the build makes it: beside the tool, in book/.
std::string DefaultBookPath()
{
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return "";
    std::string path(exe, static_cast<size_t>(n));
    path.erase(path.rfind('/') + 1);
    return path + "book/" + BOOK_FILE_NAME;
}

// Where the timed probes put their moves, so that none is left out.
volatile Move probedMove = 0;

// Microseconds of one ChooseBookMove on the game position, averaged over probes after one
// that is not timed (the first read of a file just written is much slower).
double TimeProbe(int probes)
{
    Game& game = ToolGame();
    probedMove = ChooseBookMove(BookQueryOf(game));
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < probes; ++i)
        probedMove = ChooseBookMove(BookQueryOf(game));
    const double seconds
        = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return seconds * 1e6 / probes;
}

long RecordCount(const char* path)
{
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return -1;
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fclose(file);
    return size / BOOK_RECORD_SIZE;
}

// Times a probe of the start position and of a position the book does not hold.
void BenchBookFile(const char* label, const char* path, int probes)
{
    Game& game = ToolGame();
    bookFileName = path;
    game.NewGame();
    game.SetupStart();
    const double start = TimeProbe(probes);
    if (SetupFromFen(game, ABSENT_FEN) != 0)
        return;
    const double absent = TimeProbe(probes);
    if (benchDetail)
        std::printf("book %-7s %6ld records: probe of the start position %9.1f us, of a position "
                    "not in it %9.1f us\n",
            label, RecordCount(path), start, absent);
}

// A book of exactly `records` positions from pseudo-random games (a fixed sequence), one entry
// each: the played move.
bool WriteLargeBook(const char* path, int records)
{
    Game& game = ToolGame();
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr)
        return false;
    std::unordered_set<std::string> keys;
    uint32_t random = 12345;
    while (static_cast<int>(keys.size()) < records) {
        game.NewGame();
        game.SetupStart();
        for (int ply = 0; ply < LARGE_BOOK_GAME_PLIES && static_cast<int>(keys.size()) < records;
             ++ply) {
            std::vector<Move> legal;
            for (const Move* m = game.moveList; *m != 0; ++m)
                if ((*m & MOVE_ILLEGAL) == 0)
                    legal.push_back(*m & MOVE_LOW_MASK);
            if (legal.empty())
                break;
            random = random * 1103515245u + 12345u;
            const Move move = legal[(random >> 16) % legal.size()];
            const std::string key = BookKey(game);
            if (key.size() < static_cast<size_t>(BOOK_KEY_SIZE) && keys.insert(key).second) {
                BookRecord record = MakeBookRecord(key);
                SetBookEntry(record, 0, { 1, 1, static_cast<uint16_t>(move) });
                std::fwrite(record.bytes, 1, BOOK_RECORD_SIZE, file);
            }
            const int code = game.PlayMove(move);
            if (code != PLAY_OK)
                break;
        }
    }
    return std::fclose(file) == 0;
}

} // namespace

int RunBookCommand(int argc, char** argv)
{
    if (std::strcmp(argv[0], "make") == 0)
        return MakeBook(argc - 1, argv + 1);
    if (std::strcmp(argv[0], "show") == 0 && (argc == 2 || argc == 3))
        return ShowBook(argv[1], argc == 3 ? argv[2] : nullptr);
    if (std::strcmp(argv[0], "show") != 0)
        ToolError(COMMAND, std::string("unknown subcommand '") + argv[0] + "' (make or show)");
    else
        ToolError(COMMAND, "wrong arguments");
    std::fprintf(stderr, "usage: tolvane-tool book %s\n", BOOK_ARGUMENTS);
    return TOOL_ERROR;
}

int64_t BenchBook()
{
    const std::string defaultBook = DefaultBookPath();
    if (RecordCount(defaultBook.c_str()) >= 0)
        BenchBookFile("default", defaultBook.c_str(), DEFAULT_BOOK_PROBES);
    else if (benchDetail)
        std::printf("book default: not found at %s\n", defaultBook.c_str());

    char folder[] = "/tmp/tolvane-bench-book-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        std::printf("book large: no temporary folder\n");
        return -1;
    }
    const std::string large = std::string(folder) + "/" + BOOK_FILE_NAME;
    const bool written = WriteLargeBook(large.c_str(), LARGE_BOOK_RECORDS);
    if (written)
        BenchBookFile("large", large.c_str(), LARGE_BOOK_PROBES);
    else
        std::printf("book large: cannot write %s\n", large.c_str());
    std::remove(large.c_str());
    rmdir(folder);
    bookFileName = BOOK_FILE_NAME;
    std::fflush(stdout);
    return written ? 0 : -1;
}
