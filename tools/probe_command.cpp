#include "tools/probe_command.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "board/fen.h"
#include "egtb/gaviota.h"
#include "egtb/tablebase.h"
#include "engine/game.h"
#include "engine/gamesetup.h"
#include "search/classic/budget.h"
#include "search/request.h"
#include "tools/toolreport.h"
#include "tools/toolsearch.h"
#include "tools/tooltablebases.h"

namespace {

// The bench's probes: White's king and rook on every pair of squares of the corner a1-d4, the
// Black king on the far side (never in reach of either), probed round after round: a few table
// blocks hold them all, so after the first round every probe is answered from the cache.
constexpr int BENCH_PROBE_ROUNDS = 2000;
constexpr int BENCH_PROBE_FILES = 4; // files a..d
constexpr int BENCH_PROBE_RANKS = 4; // ranks 1..4

struct BenchEnding {
    const char* name;
    const char* fen;
    int depth;
};

// Endings whose captures and promotions lead into the 3-man tables; the tables settle the
// first at the root's replies already.
constexpr BenchEnding benchEndings[] = {
    { "KPK", "8/8/1k6/8/8/8/4P3/4K3 w - - 0 1", 16 },
    { "KRPKR", "8/8/4k3/8/3P4/8/r7/3K3R w - - 0 1", 9 },
    { "KQKP", "8/8/8/3Q4/8/8/1pk5/4K3 w - - 0 1", 14 },
    { "KRKP", "8/8/8/8/8/2k5/1p6/3K3R w - - 0 1", 12 },
};

// The en-passant target of a FEN text's fourth field when a capture there is possible with
// side to move (the placement already set up in position), else -1.
int EnPassantField(const char* fen, const Position& position, int side)
{
    const char* p = fen;
    for (int field = 0; field < 3; ++field) {
        while (*p == ' ')
            ++p;
        while (*p != ' ' && *p != '\0')
            ++p;
    }
    while (*p == ' ')
        ++p;
    if (p[0] == '\0' || p[1] == '\0')
        return -1;
    const int target = SquareFromText(p[0], p[1]);
    if (target < 0 || RankOf(target) != (side == WHITE ? 5 : 2))
        return -1;
    const int forward = side == WHITE ? 8 : -8;
    const int pawnSquare = target - forward; // the pawn that made the double step
    const int pawn = position.board[pawnSquare];
    if (pawn == EMPTY || position.pieceKind[pawn] != (side == WHITE ? BLACK_PAWN : WHITE_PAWN)
        || position.board[target] != EMPTY || position.board[target + forward] != EMPTY)
        return -1;
    const int ownPawn = side == WHITE ? WHITE_PAWN : BLACK_PAWN;
    for (const int beside : { pawnSquare - 1, pawnSquare + 1 }) {
        if (RankOf(beside) != RankOf(pawnSquare))
            continue;
        const int slot = position.board[beside];
        if (slot != EMPTY && position.pieceKind[slot] == ownPawn)
            return target;
    }
    return -1;
}

bool KingsTouch(int a, int b)
{
    return std::abs(FileOf(a) - FileOf(b)) <= 1 && std::abs(RankOf(a) - RankOf(b)) <= 1;
}

// The kit value of the game position, as the search would have it: bare kings are a draw
// without a probe.
int ProbeGamePosition(int enPassant)
{
    Game& game = ToolGame();
    if (TablebaseSignature(game.position) == 0)
        return 0;
    TablebasePieceLists(game.position);
    return TablebaseProbe(game.sideToMove, enPassant);
}

// What a kit value means, in words.
std::string KitValueMeaning(int value)
{
    if (value == TB_UNKNOWN)
        return "unknown";
    if (value == 0)
        return "draw";
    if (value > 0)
        return "mate in " + std::to_string(TB_UNKNOWN - value);
    return "mated in " + std::to_string(value + TB_UNKNOWN - 1);
}

// Probes of the cached corner positions; prints probes per second, returns the probes made, or
// -1 when the position to move the men about cannot be set up.
int64_t BenchProbes()
{
    Game& game = ToolGame();
    // King, rook and king, set up once; the probes move the three slots about.
    const char* fen = "7k/8/8/8/8/8/8/R2K4 w - - 0 1";
    const int result = SetupFromFen(game, fen);
    if (result != 0) {
        RefuseFen("bench", fen, result);
        return -1;
    }
    // The lists are made from the slot squares alone.
    Position position = game.position;
    const int rookSlot = position.board[A1];
    const int enemyKingSlot = position.board[H8];
    int64_t probes = 0;
    int64_t answered = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < BENCH_PROBE_ROUNDS; ++round) {
        for (int side = WHITE; side <= BLACK; ++side) {
            for (int king = 0; king < 64; ++king) {
                for (int rook = 0; rook < 64; ++rook) {
                    const int enemyKing = MakeSquare(FileOf(rook) ^ 7, RankOf(king) ^ 7);
                    if (FileOf(king) >= BENCH_PROBE_FILES || RankOf(king) >= BENCH_PROBE_RANKS
                        || FileOf(rook) >= BENCH_PROBE_FILES || RankOf(rook) >= BENCH_PROBE_RANKS
                        || rook == king || KingsTouch(king, enemyKing))
                        continue;
                    position.pieceSquare[SLOT_KING] = king;
                    position.pieceSquare[rookSlot] = rook;
                    position.pieceSquare[enemyKingSlot] = enemyKing;
                    TablebasePieceLists(position);
                    answered += TablebaseProbe(side, -1) != TB_UNKNOWN ? 1 : 0;
                    probes += 1;
                }
            }
        }
    }
    const double seconds
        = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (benchDetail)
        std::printf("tablebase probes: %lld (%lld answered), %.3f s, %.0f probes per second\n",
            static_cast<long long>(probes), static_cast<long long>(answered), seconds,
            static_cast<double>(probes) / (seconds > 0 ? seconds : 1e-9));
    std::fflush(stdout);
    return probes;
}

// One ending searched to its depth from cleared tables; prints its speed, returns its nodes.
int64_t BenchEndingSearch(const BenchEnding& ending, bool tables)
{
    const int loaded = LoadSearchPosition(ending.fen);
    if (loaded != SEARCH_POSITION_OK) {
        RefuseSearchPosition("bench", ending.fen, loaded);
        return -1;
    }
    const auto start = std::chrono::steady_clock::now();
    const ToolSearchResult result = SearchGamePosition(ending.depth, PONDER_SECONDS, false);
    const double seconds
        = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (benchDetail)
        std::printf("tablebase %-5s depth %2d %-9s score %6d %10llu nodes, %.3f s, %.2f M nodes "
                    "per second\n",
            ending.name, ending.depth, tables ? "tables" : "no tables", result.score,
            static_cast<unsigned long long>(result.nodes), seconds,
            static_cast<double>(result.nodes) / (seconds > 0 ? seconds : 1e-9) / 1e6);
    std::fflush(stdout);
    return static_cast<int64_t>(result.nodes);
}

} // namespace

int RunProbeCommand(int argc, char** argv)
{
    Game& game = ToolGame();
    const char* path = GAVIOTA_DEBIAN_TABLES;
    if (argc == 3 && std::strcmp(argv[0], "--tb") == 0) {
        path = argv[1];
    } else if (argc != 1) {
        ToolError("probe", "wrong arguments");
        std::fprintf(stderr, "usage: tolvane-tool probe [--tb PATH] FEN\n");
        return TOOL_ERROR;
    }
    const char* fen = argv[argc - 1];
    if (!CheckTablebaseFolders("probe", path))
        return TOOL_ERROR;
    const int result = SetupFromFen(game, fen);
    if (result != 0)
        return RefuseFen("probe", fen, result);
    OpenToolTablebases("probe", path);
    const int value = ProbeGamePosition(EnPassantField(fen, game.position, game.sideToMove));
    TablebaseShutdown();
    std::printf("%s\n%d\n", KitValueMeaning(value).c_str(), value);
    return 0;
}

int64_t BenchTablebase()
{
    std::fflush(stdout);
    if (!PrepareToolSearch("bench"))
        return -1;
    if (!OpenToolTablebases("bench", GAVIOTA_DEBIAN_TABLES)) {
        TablebaseShutdown();
        return -1;
    }
    int64_t total = BenchProbes();
    if (total < 0) {
        TablebaseShutdown();
        return -1;
    }
    for (const BenchEnding& ending : benchEndings) {
        for (const bool tables : { false, true }) {
            if (tables)
                TablebaseStartup(GAVIOTA_DEBIAN_TABLES);
            else
                TablebaseShutdown();
            const int64_t nodes = BenchEndingSearch(ending, tables);
            if (nodes < 0) {
                TablebaseShutdown();
                return -1;
            }
            total += nodes;
        }
    }
    TablebaseShutdown();
    return total;
}
