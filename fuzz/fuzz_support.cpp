/*
 * Gives the fuzz targets one process-wide game, a prepared process and checks that abort on the
 * first broken rule. Preparation runs once: it silences standard output, allocates small hash
 * tables and makes a temporary folder, which the folder guard enters and leaves. Inputs that the
 * engine must open by name go through a file held in memory. The checks set the game's own move
 * generator against the search's, by move list and by perft. Fingerprints, lists of named byte
 * strings, show whether an operation left the game as it was and name the first part that changed.
 */
#include "fuzz/fuzz_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "board/movegen.h"
#include "board/notation.h"
#include "board/perft.h"
#include "board/repetition.h"
#include "book/book.h"
#include "engine/game.h"
#include "engine/gamefault.h"
#include "engine/gamepositions.h"
#include "search/classic/tt.h"
#include "search/searchperft.h"
#include "search/searchroot.h"

namespace {

// Tables of the smallest size the engine tries when memory is short: a new game clears the
// transposition table, which at its default size would cost more than the rest of a run.
constexpr size_t SMALL_TABLE_BYTES = 128 * 1024;

// Refusing every larger request makes the table allocation fall back to its smallest size; a
// request of exactly 131072 bytes still passes.
void* SmallTablesOnly(size_t bytes)
{
    return bytes <= SMALL_TABLE_BYTES ? std::malloc(bytes) : nullptr;
}

// Copies the object's raw bytes, padding included. It suits plain values and arrays; a type that
// holds pointers would be compared by address, not by content.
template <typename T> void Append(std::string& out, const T& value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

std::string MoveText(Move move)
{
    char text[MOVE_TEXT_SIZE];
    MoveToText(move, text);
    return text;
}

// The legal moves of a zero-terminated list, low 15 bits, sorted.
std::vector<Move> LegalMoves(const Move* list)
{
    std::vector<Move> moves;
    // The illegal mark is tested before the mask, since 0x7FFF keeps only the low 15 bits. A full
    // list without a terminator ends at MAX_MOVES.
    for (int i = 0; i < MAX_MOVES && list[i] != 0; ++i)
        if ((list[i] & MOVE_ILLEGAL) == 0)
            moves.push_back(list[i] & 0x7FFF);
    std::sort(moves.begin(), moves.end());
    return moves;
}

std::string ListText(const std::vector<Move>& moves)
{
    std::string text;
    for (const Move m : moves)
        text += MoveText(m) + ' ';
    return text;
}

// Works on a copy, so preparing the root for the search leaves the game's own position untouched.
Position SearchRootOfGame()
{
    Position root = FuzzGame().position;
    PrepareSearchRoot(root);
    return root;
}

} // namespace

Game& FuzzGame()
{
    static Game game;
    return game;
}

const std::string& PrepareFuzzProcess()
{
    // The initialiser of a function-local static runs on the first call only; later calls just
    // return the folder's path.
    static const std::string folder = [] {
        [[maybe_unused]] Game& game = FuzzGame(); // the board tables and hash keys with it
        const int devNull = open("/dev/null", O_WRONLY);
        if (devNull < 0 || dup2(devNull, STDOUT_FILENO) < 0)
            FuzzFail("standard output to /dev/null");
        close(devNull);
        SetHashAllocator(SmallTablesOnly);
        if (AllocateHashTables(0) < 0)
            FuzzFail("hash tables");
        // The size limit holds for the allocation above only.
        SetHashAllocator(nullptr);
        SelectEnglishLetters();
        // mkdtemp overwrites the six X characters in place, so this must be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/tolvane-fuzz-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            FuzzFail("temporary folder");
        // A plain copy of the path: the string below is destroyed before this handler runs.
        static char madeFolder[sizeof pattern];
        std::memcpy(madeFolder, pattern, sizeof pattern);
        // atexit takes a plain function, so the lambda can capture nothing and reads the static
        // copy. Exit handlers and static destructors run in reverse order of registration, and the
        // returned string is registered after this handler. FuzzFail ends in abort, which skips
        // exit handlers, so the folder then stays on disk.
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(madeFolder, ignored);
        });
        FuzzGame().SetupStart();
        return std::string(pattern);
    }();
    return folder;
}

// Remembers the current folder before changing it, for the destructor to return to. The first use
// also prepares the process, through the call that supplies the path.
InFuzzFolder::InFuzzFolder()
{
    char here[4096];
    if (getcwd(here, sizeof here) == nullptr || chdir(PrepareFuzzProcess().c_str()) != 0)
        FuzzFail("into the temporary folder");
    before = here;
}

InFuzzFolder::~InFuzzFolder()
{
    if (chdir(before.c_str()) != 0)
        FuzzFail("back from the temporary folder");
}

// Never returns, and callers rely on that: they go on as if the checked condition held. The
// message goes to standard error because standard output leads to /dev/null.
void FuzzFail(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "fuzz check failed: %s (%s)\n", what, detail.c_str());
    std::fflush(stderr);
    std::abort();
}

// The file has no name in any folder, but code that opens files by name can reach it through its
// descriptor: descriptor 5 gives "/proc/self/fd/5". The path works only while the descriptor is
// open.
MemoryFile::MemoryFile()
{
    fd = memfd_create("fuzz-input", 0);
    if (fd < 0)
        FuzzFail("memfd_create");
    name = "/proc/self/fd/" + std::to_string(fd);
}

MemoryFile::~MemoryFile()
{
    close(fd);
}

void MemoryFile::Fill(const uint8_t* data, size_t size)
{
    // Truncating first keeps the tail of a longer earlier input out of a shorter new one. It does
    // not move the file offset, so without the seek the new data would start after a gap of zeros.
    if (ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0)
        FuzzFail("memory file reset");
    while (size > 0) {
        // write may take fewer bytes than asked, so the loop goes on from where it stopped. An
        // empty input skips the loop and leaves an empty file.
        const ssize_t written = write(fd, data, size);
        if (written <= 0)
            FuzzFail("memory file write");
        data += written;
        size -= static_cast<size_t>(written);
    }
    if (lseek(fd, 0, SEEK_SET) != 0)
        FuzzFail("memory file rewind");
}

// Entries are added in a fixed order, the placement first, because FirstDifference pairs them by
// index.
Fingerprint GameFingerprint()
{
    Fingerprint out = PlacementFingerprint();
    const auto add = [&out](const char* name, const auto& value) {
        std::string bytes;
        Append(bytes, value);
        out.push_back({ name, bytes });
    };
    // The working position without the totals that every search computes afresh from the
    // placement (counts, material, piece-square sum, pawn files): the game's generator keeps
    // some of them by increments from wherever they stood, and nothing reads them in between.
    const Position& p = FuzzGame().position;
    add("position.pieceSquare", p.pieceSquare);
    add("position.board", p.board);
    add("position.pieceKind", p.pieceKind);
    add("position.castleShort", p.castleShort);
    add("position.castleLong", p.castleLong);
    add("position.pieceValue", p.pieceValue);
    add("position.hashKey", p.hashKey);
    add("position.pawnHashKey", p.pawnHashKey);
    add("position.phase", p.phase);
    add("position.ply", p.ply);
    add("position.lastMove", p.lastMove);
    add("position.halfmoveClock", p.halfmoveClock);
    static_assert(sizeof(Position) == 180 * 4, "a new field of Position belongs here");
    add("gameOver", FuzzGame().gameOver);
    add("gamePly", FuzzGame().gamePly);
    std::string record;
    // After a set-up gamePly is -1, so the record is empty; with gamePly 2 it holds entries 0, 1
    // and 2. The second bound keeps the loop inside the allocated history.
    for (int ply = 0; ply <= FuzzGame().gamePly && ply < FuzzGame().historyRoom; ++ply) {
        Append(record, FuzzGame().history[ply].move);
        Append(record, FuzzGame().history[ply].capturedSlot);
        Append(record, FuzzGame().history[ply].castling);
    }
    out.push_back({ "history", record });
    add("epSquare", FuzzGame().epSquare);
    add("lastGameMove", FuzzGame().lastGameMove);
    add("ponderMove", FuzzGame().ponderMove);
    add("lastBookPly", FuzzGame().book.lastBookPly);
    add("lowScoreCount", FuzzGame().lowScoreCount);
    add("drawScore", FuzzGame().drawScore);
    out.push_back({ "gameRepetitionTable",
        std::string(reinterpret_cast<const char*>(gameRepetitionTable),
            REPETITION_ENTRIES * sizeof(RepetitionEntry)) });
    return out;
}

Fingerprint PlacementFingerprint()
{
    Fingerprint out;
    const auto add = [&out](const char* name, const auto& value) {
        std::string bytes;
        Append(bytes, value);
        out.push_back({ name, bytes });
    };
    add("pieceSquare", FuzzGame().pieceSquare);
    add("board", FuzzGame().board);
    add("pieceKind", FuzzGame().pieceKind);
    add("sideToMove", FuzzGame().sideToMove);
    add("castleShort", FuzzGame().castleShort);
    add("castleLong", FuzzGame().castleLong);
    std::string list;
    // The terminating zero is included and whatever lies behind it is not, so leftovers of a
    // longer earlier list do not count as a change.
    for (int i = 0; i < MAX_MOVES; ++i) {
        Append(list, FuzzGame().moveList[i]);
        if (FuzzGame().moveList[i] == 0)
            break;
    }
    out.push_back({ "moveList", list });
    return out;
}

// Returns the name of the first entry whose bytes differ, or an empty string when the two agree.
// Both arguments must come from the same fingerprint function, as names are not compared.
std::string FirstDifference(const Fingerprint& before, const Fingerprint& after)
{
    for (size_t i = 0; i < before.size() && i < after.size(); ++i)
        if (before[i].second != after[i].second)
            return before[i].first;
    return before.size() == after.size() ? "" : "fingerprint length";
}

void CheckGame(const char* where)
{
    if (const char* fault = FirstGameFault(FuzzGame()))
        FuzzFail(where, std::string("game fault in ") + fault);
    if (FuzzGame().gameOver == GAME_ILLEGAL_SETUP) {
        if (FuzzGame().moveList[0] != 0)
            FuzzFail(where, "an illegal set-up lists moves");
        return;
    }
    if (FuzzGame().gameOver != GAME_RUNNING)
        return; // mate or stalemate: the list is what the generator gave, without legal moves
    std::vector<Move> game = LegalMoves(FuzzGame().moveList);
    // En-passant captures leave both lists, here and in the loop below; dropping them from one
    // alone would make the comparison fail whenever one is listed.
    game.erase(std::remove_if(
                   game.begin(), game.end(), [](Move m) { return MoveKind(m) == MOVE_EN_PASSANT; }),
        game.end());
    const Position root = SearchRootOfGame();
    SearchDivideEntry entries[MAX_MOVES];
    const int count = SearchDivide(root, FuzzGame().sideToMove, 1, entries);
    std::vector<Move> search;
    for (int i = 0; i < count; ++i)
        if (MoveKind(entries[i].move) != MOVE_EN_PASSANT)
            search.push_back(entries[i].move & 0x7FFF);
    // The two generators need not list moves in the same order, so both lists are sorted. A move
    // that only one of them lists twice still counts as a difference.
    std::sort(search.begin(), search.end());
    if (game != search)
        FuzzFail(where, "game list " + ListText(game) + "| search list " + ListText(search));
}

// Goes from cheap to costly: the general check, the perft counts of both generators, then every
// legal move played and taken back. A set-up that is already over stops after the first step.
void CheckSetUpPosition(const char* where)
{
    CheckGame(where);
    if (FuzzGame().gameOver != GAME_RUNNING)
        return;
    if (FuzzGame().gamePly != -1)
        FuzzFail(where, "a set-up keeps moves in its record");
    // Depth 1 with every record checked after its move, depth 2 by the leaf counts alone
    // (checking every record of positions with a dozen queens would cost most of a run).
    const int side = FuzzGame().sideToMove;
    SearchPerftFault fault;
    const Position root = SearchRootOfGame();
    const uint64_t walked = SearchPerftChecked(root, side, 1, fault);
    if (fault.field != nullptr)
        FuzzFail(where, std::string("search walk: stale ") + fault.field);
    const uint64_t perft1 = Perft(FuzzGame().position, FuzzGame().moveList, side, 1);
    if (perft1 != walked)
        FuzzFail(where,
            "perft 1: game " + std::to_string(perft1) + ", search " + std::to_string(walked));
    const uint64_t perft2 = Perft(FuzzGame().position, FuzzGame().moveList, side, 2);
    const uint64_t walked2 = SearchPerft(root, side, 2);
    if (perft2 != walked2)
        FuzzFail(where,
            "perft 2: game " + std::to_string(perft2) + ", search " + std::to_string(walked2));

    // Each legal move played and taken back leaves the set-up as it was.
    const Fingerprint before = PlacementFingerprint();
    // A copy is needed because playing a move replaces the game's list while the loop runs.
    const std::vector<Move> moves = LegalMoves(FuzzGame().moveList);
    for (const Move move : moves) {
        const int code = FuzzGame().PlayMove(move);
        if (code < 0 || code == PLAY_NEEDS_PROMOTION)
            FuzzFail(where, "listed move " + MoveText(move) + " refused: " + std::to_string(code));
        if (FuzzGame().TakeBack() != 0)
            FuzzFail(where, "no take-back after " + MoveText(move));
        const std::string changed = FirstDifference(before, PlacementFingerprint());
        if (!changed.empty())
            FuzzFail(where, "take-back of " + MoveText(move) + " changed " + changed);
    }
    // The loop has taken back each move it played, so the record is empty again and TakeBack must
    // answer 1, nothing to take back, where it answered 0 above.
    if (FuzzGame().TakeBack() != 1)
        FuzzFail(where, "a take-back beyond the set-up");
}

// The game outlives a single input, so a target calls this to put the starting position back
// before it plays or sets up anything.
void StartNewGame()
{
    FuzzGame().NewGame();
    FuzzGame().SetupStart();
}
