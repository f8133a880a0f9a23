/*
 * Plays games of the modern search against itself in several processes and appends the kept
 * positions, with score and result, to one data file. RunNnueGen picks the evaluation, maps shared
 * counters and forks one child per share; each child runs PlayShare, which calls PlayGame for its
 * game numbers and writes a part file. The parent polls the children, reports progress, passes on
 * a stop request, and finally joins the parts in share order and adds a line to the recipe.
 * Settings, counters and signal handlers must be in place before the first fork, because the
 * children inherit them.
 */
#include "tools/nnue_gen.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "board/types.h"
#include "engine/game.h"
#include "engine/gamesetup.h"
#include "engine/settings.h"
#include "eval/nnue/network.h"
#include "platform/atomic.h"
#include "search/makemove.h"
#include "search/modern/constants.h"
#include "search/modern/search.h"
#include "search/modern/table.h"
#include "tools/toolreport.h"
#include "tools/toolsearch.h"
#include "tools/trainingdata.h"

namespace {

constexpr int64_t GEN_TABLE_MEGABYTES = 16;
// A game that reaches this length counts as a draw, since the result in PlayGame starts as one.
constexpr int MAX_GAME_PLIES = 400;
// After this many rejected starts the game is given up and adds no positions.
constexpr int MAX_START_TRIES = 50;
// A start whose score is beyond this (1/400 pawn) is too lopsided to learn much from.
constexpr int START_SCORE_MAX = 1200;
// Adjudication: a win once the score stays beyond WIN_SCORE for WIN_PLIES plies; a draw once
// it stays within DRAW_SCORE for DRAW_PLIES plies after DRAW_FROM_PLY.
constexpr int WIN_SCORE = 4000;
// Both sides' searches feed this count, one ply each, so four plies are two moves by each side.
constexpr int WIN_PLIES = 4;
constexpr int DRAW_SCORE = 40;
constexpr int DRAW_PLIES = 12;
// Plies are counted from the end of the random start. With scores near 0 throughout, plies 80 to
// 91 make the twelve that are needed, so 91 is the earliest ply for such a draw.
constexpr int DRAW_FROM_PLY = 80;
constexpr int MOST_NODES = 10000000;
constexpr int MOST_GAMES = 100000000;

// What the processes of a run count together (in memory they share), and the parent's word
// that the run is to stop after the games being played.
struct Counters {
    // Raised by the children after a game's records are written; a game that kept no position
    // counts here too.
    std::atomic<uint64_t> games;
    std::atomic<uint64_t> positions;
    // Written by the parent and read by the children between games.
    std::atomic<bool> stop;
};

// Set by SIGINT or SIGTERM: a stopped run ends its games in play and keeps its whole records.
volatile std::sig_atomic_t stopSignalled = 0;

// Sets a flag and nothing more, because little else is allowed in a signal handler; the loops look
// at the flag later.
void OnStopSignal(int)
{
    stopSignalled = 1;
}

// SIGINT stays ignored where the shell started the run so (in the background of a script).
void CatchStopSignals()
{
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    struct sigaction before = {};
    // The first call passes no new action and so only reads the present one.
    if (sigaction(SIGINT, nullptr, &before) == 0 && before.sa_handler != SIG_IGN)
        sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// Two sources: the process's own signal flag, of which each process has its own copy after the
// fork, and the shared flag, which reaches the children when the signal went to the parent alone.
bool StopAsked(const Counters& counters)
{
    return stopSignalled != 0 || counters.stop.load();
}

// The SplitMix64 generator: the state moves on by a fixed odd step and the shifts and
// multiplications scramble a copy of it. The whole state is the caller's variable, so the same
// starting value gives the same numbers.
uint64_t SplitMix(uint64_t& state)
{
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Copies the legal moves of the game's present position without their flag bits and returns their
// number, 0 when there are none. out must have room for MAX_MOVES.
int LegalMoves(Move* out)
{
    Game& game = ToolGame();
    int n = 0;
    for (const Move* m = game.moveList; *m != 0; ++m)
        if ((*m & MOVE_ILLEGAL) == 0)
            out[n++] = *m & MOVE_LOW_MASK;
    return n;
}

bool SideToMoveInCheck()
{
    Game& game = ToolGame();
    game.SaveToPosition();
    return game.sideToMove == WHITE ? IsInCheckWhite(game.position) : IsInCheckBlack(game.position);
}

// The depth is set to the search's maximum so that the node count ends the search. A clock would
// make the games depend on the machine's speed.
ToolSearchResult SearchNodes(int nodes)
{
    return SearchGameOnTables(
        modern::MAX_DEPTH, 0, false, static_cast<uint64_t>(nodes), GEN_TABLE_MEGABYTES);
}

// A start: random legal moves from the initial position, kept when the game goes on and the
// search finds it not too lopsided.
bool MakeStart(uint64_t& rng, const GenOptions& options)
{
    Game& game = ToolGame();
    for (int attempt = 0; attempt < MAX_START_TRIES; ++attempt) {
        // Each attempt starts again from the initial position. A refusal here would repeat itself,
        // so it ends the attempts at once.
        if (SetupFromFen(game, START_FEN) != 0)
            return false;
        // One ply more in about half the starts, so that either side can be first to move in the
        // recorded part: with 8 random plies White begins, with 9 Black does.
        const int plies = options.randomPlies + static_cast<int>(SplitMix(rng) % 2);
        bool playing = true;
        for (int i = 0; i < plies && playing; ++i) {
            Move moves[MAX_MOVES];
            const int n = LegalMoves(moves);
            // The test for n comes first because it guards the remainder by n. A move that ends
            // the game also clears playing, and the next attempt goes on with new random numbers.
            playing = n > 0
                && game.PlayMove(moves[SplitMix(rng) % static_cast<uint64_t>(n)]) == PLAY_OK;
        }
        if (!playing)
            continue;
        // With a limit of 1200, three pawns, a score of -900 is kept and one of 1300 sends the
        // loop to another start.
        const ToolSearchResult r = SearchNodes(options.nodes);
        if (r.rawScore != SCORE_NONE && std::abs(r.rawScore) <= START_SCORE_MAX)
            return true;
    }
    return false;
}

// Plays game number index and adds its kept positions to out.
void PlayGame(uint64_t index, const GenOptions& options, std::vector<TrainingRecord>& out)
{
    // The state comes from the seed and the game's number alone, never from the share, so a game
    // is the same whichever process plays it. index + 1 lets game 0 have a mixing term of its own.
    uint64_t rng = options.seed * 0x9E3779B97F4A7C15ull ^ (index + 1) * 0xD1B54A32D192ED03ull;
    // Without clearing both, what earlier games in this process left behind could steer the
    // search, and the game would depend on the number of processes.
    modern::sharedTable.Clear();
    modern::MainWorker().Clear();
    if (!MakeStart(rng, options))
        return;
    Game& game = ToolGame();
    std::vector<TrainingRecord> kept;
    // Stays a draw unless a mate or a winning score changes it; that covers the ply limit and the
    // quiet adjudication as well.
    int result = RESULT_DRAW;
    int winPlies = 0;
    int drawPlies = 0;
    for (int ply = 0; ply < MAX_GAME_PLIES; ++ply) {
        // Must stay before BuildPieceSets: this call saves the game into game.position, from which
        // the sets are built.
        const bool inCheck = SideToMoveInCheck();
        const PieceSets sets = BuildPieceSets(game.position);
        const int side = game.sideToMove;
        const ToolSearchResult r = SearchNodes(options.nodes);
        if (r.move == 0 || r.rawScore == SCORE_NONE)
            break;
        // The search scores for the side to move, while records hold White's view: 300 with Black
        // to move becomes -300.
        const int white = side == WHITE ? r.rawScore : -r.rawScore;
        const bool mate = std::abs(r.rawScore) > SCORE_MATE_BOUND;
        // Tested before the move is played, while the target square still shows what is captured.
        // En passant needs its own test because its target square is empty.
        const bool tactical = IsPromotion(r.move) || MoveKind(r.move) == MOVE_EN_PASSANT
            || game.board[MoveTo(r.move)] != EMPTY;
        // The draw is only a placeholder; the loop at the end writes the true result into every
        // kept record.
        if (!inCheck && !tactical && !mate)
            kept.push_back(PackRecord(sets, side, white, RESULT_DRAW, game.gamePly + 1));
        // Adjudication on the search's score.
        winPlies = std::abs(white) >= WIN_SCORE ? winPlies + 1 : 0;
        // A mate score ends the game at once, a winning score only after its run of plies: 4100,
        // 4050, 3900 puts the count back to 0. The sign of the last score names the winner.
        if (mate || winPlies >= WIN_PLIES) {
            result = white > 0 ? RESULT_WHITE_WINS : RESULT_BLACK_WINS;
            break;
        }
        drawPlies = ply >= DRAW_FROM_PLY && std::abs(white) <= DRAW_SCORE ? drawPlies + 1 : 0;
        if (drawPlies >= DRAW_PLIES)
            break;
        const int code = game.PlayMove(r.move);
        if (code == PLAY_MATE) {
            // side was read before the move, so it is the side that gave mate.
            result = side == WHITE ? RESULT_WHITE_WINS : RESULT_BLACK_WINS;
            break;
        }
        if (code != PLAY_OK)
            break; // stalemate, repetition, fifty moves, too little material: a draw
    }
    for (TrainingRecord& r : kept) {
        r.result = static_cast<uint8_t>(result);
        out.push_back(r);
    }
}

// The games of one process: index share, share + shares, ...; each game's positions are
// written to out as soon as it ends.
bool PlayShare(int share, const GenOptions& options, std::FILE* out, Counters& counters)
{
    std::vector<TrainingRecord> records;
    // With 3 processes share 1 plays games 1, 4, 7 and so on. Another number of processes plays
    // the same games and changes only their order in the file.
    for (uint64_t g = static_cast<uint64_t>(share); g < static_cast<uint64_t>(options.games);
         g += static_cast<uint64_t>(options.threads)) {
        // Asked between games only, so a game in play is finished and written whole.
        if (StopAsked(counters))
            break;
        records.clear();
        PlayGame(g, options, records);
        if (!records.empty()
            && std::fwrite(records.data(), sizeof(TrainingRecord), records.size(), out)
                != records.size())
            return false;
        // Hands each finished game to the system, so a process killed later loses no more than the
        // game in play.
        std::fflush(out);
        counters.games += 1;
        counters.positions += records.size();
    }
    return true;
}

std::string PartName(const std::string& out, int share)
{
    return out + ".part" + std::to_string(share);
}

// Appends the file part to out; false when it could not.
bool AppendFile(std::FILE* out, const std::string& part)
{
    // A part that cannot be opened is a failure, an empty one is not. After a failed write the
    // loop reads on without writing, and ok stays false.
    std::FILE* in = std::fopen(part.c_str(), "rb");
    if (in == nullptr)
        return false;
    char buffer[1 << 16];
    size_t n = 0;
    bool ok = true;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        ok = ok && std::fwrite(buffer, 1, n, out) == n;
    std::fclose(in);
    return ok;
}

// The counters are read one after another while children may be adding to them, so a line printed
// during the run can be slightly out of step.
void PrintProgress(const Counters& c, const GenOptions& options, double seconds)
{
    const auto positions = static_cast<double>(c.positions.load());
    std::printf("games %llu of %d, positions %llu, %.0f positions a second\n",
        static_cast<unsigned long long>(c.games.load()), options.games,
        static_cast<unsigned long long>(c.positions.load()),
        seconds > 0 ? positions / seconds : 0.0);
    std::fflush(stdout);
}

// Every option takes a value, so the arguments are read in pairs. ToolError gives back an error
// code that is not 0, and comparing it with 0 turns the report into the false returned here.
bool ParseOptions(int argc, char** argv, GenOptions& o)
{
    for (int i = 0; i < argc; i += 2) {
        const std::string name = argv[i];
        if (i + 1 >= argc)
            return ToolError("nnue", "gen: " + name + " needs a value") == 0;
        const char* value = argv[i + 1];
        int number = 0;
        if (name == "--out") {
            o.out = value;
        } else if (name == "--eval") {
            o.eval = value;
        } else if (name == "--seed") {
            char* end = nullptr;
            o.seed = std::strtoull(value, &end, 10);
            // strtoull would accept a minus sign and wrap the number round, so a leading one is
            // refused, as are an empty value and trailing characters.
            if (*value == '\0' || *end != '\0' || *value == '-')
                return ToolError("nnue", std::string("gen: seed '") + value + "' is no number")
                    == 0;
        } else if (name == "--games" || name == "--nodes" || name == "--threads"
            || name == "--random-plies" || name == "--progress") {
            const int high = name == "--games" ? MOST_GAMES
                : name == "--nodes"            ? MOST_NODES
                : name == "--threads"          ? 256
                : name == "--random-plies"     ? 40
                                               : 3600;
            // No random plies is allowed: games then start at the initial position or one random
            // move from it.
            const int low = name == "--random-plies" ? 0 : 1;
            if (!ParseToolNumber("nnue", name.c_str() + 2, value, low, high, number))
                return false;
            (name == "--games"                 ? o.games
                    : name == "--nodes"        ? o.nodes
                    : name == "--threads"      ? o.threads
                    : name == "--random-plies" ? o.randomPlies
                                               : o.progressSeconds)
                = number;
        } else {
            return ToolError("nnue", "gen: unknown option '" + name + "'") == 0;
        }
    }
    if (o.out.empty())
        return ToolError("nnue", "gen: --out FILE is needed") == 0;
    return true;
}

// The line the recipe beside the data gets for this run.
std::string RecipeLine(int argc, char** argv, const Counters& c)
{
    std::string line = "tolvane-tool nnue gen";
    for (int i = 0; i < argc; ++i)
        line += std::string(" ") + argv[i];
    return line + " : " + (c.stop.load() ? "stopped after " : "") + std::to_string(c.games.load())
        + " games, " + std::to_string(c.positions.load()) + " positions\n";
}

// A part file left by a run that was killed holds its games: a new run must not overwrite it.
bool PartsLeft(const GenOptions& options)
{
    for (int share = 0; share < options.threads; ++share)
        if (access(PartName(options.out, share).c_str(), F_OK) == 0) {
            ToolError("nnue",
                "gen: " + PartName(options.out, share)
                    + " is left from a run that was cut; append its whole records to " + options.out
                    + " or remove it first");
            return true;
        }
    return false;
}

} // namespace

int RunNnueGen(int argc, char** argv)
{
    GenOptions options;
    if (!ParseOptions(argc, argv, options))
        return TOOL_ERROR;
    // The evaluation that plays.
    if (options.eval == "hce") {
        // Set before the forks, so every child plays with the same evaluation.
        AtomicExchange(nnue::modernEvalKind, nnue::EVAL_HCE);
    } else {
        std::string why;
        // builtin loads nothing and plays with the network that is already active; another name is
        // taken as a file.
        if (options.eval != "builtin" && !nnue::LoadActiveNetwork(options.eval, why))
            return ToolError("nnue", "gen: " + why);
        AtomicExchange(nnue::modernEvalKind, nnue::EVAL_NNUE);
    }
    AtomicExchange(settings.searchKind, SEARCH_MODERN);
    // The work is spread over processes, and a search on one thread keeps a game repeatable.
    toolSearchThreads = 1;
    if (PartsLeft(options))
        return TOOL_ERROR;
    // Append mode keeps the data of earlier runs. Opening it now makes a bad path fail before any
    // game is played.
    std::FILE* out = std::fopen(options.out.c_str(), "ab");
    if (out == nullptr)
        return ToolError("nnue", "gen: " + options.out + " cannot be written");
    if (!PrepareToolSearch("nnue")) {
        std::fclose(out);
        return TOOL_ERROR;
    }
    // Ordinary memory is copied at a fork and the children's counts would never reach the parent;
    // a shared mapping stays common to all of them.
    void* shared = mmap(
        nullptr, sizeof(Counters), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) {
        std::fclose(out);
        return ToolError("nnue", "gen: no shared memory for the counters");
    }
    auto* counters = new (shared) Counters {};
    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    // Empties the buffer before the forks, so that no child holds a copy of text still waiting to
    // be printed.
    std::fflush(stdout);
    CatchStopSignals();

    // Each share in a process of its own, writing a part file; the parts are appended in order.
    std::vector<pid_t> children;
    bool failed = false;
    for (int share = 0; share < options.threads && !failed; ++share) {
        const pid_t pid = fork();
        // Children already started play on and are waited for and appended below; the run then
        // ends with an error.
        if (pid < 0) {
            failed = true;
            break;
        }
        if (pid == 0) {
            std::FILE* part = std::fopen(PartName(options.out, share).c_str(), "wb");
            const bool ok = part != nullptr && PlayShare(share, options, part, *counters);
            if (part != nullptr)
                std::fclose(part);
            // _Exit leaves out the destructors and exit handlers copied from the parent. It need
            // not flush streams either, which is why the part is closed first.
            std::_Exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    size_t running = children.size();
    double lastReport = 0;
    while (running > 0) {
        // The parent polls and does not block in waitpid, so it can pass on a stop and print
        // progress in between.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (stopSignalled != 0 && !counters->stop.load())
            counters->stop = true;
        for (pid_t& pid : children) {
            int status = 0;
            if (pid > 0 && waitpid(pid, &status, WNOHANG) == pid) {
                // A child that was killed by a signal counts as failed, like one that returned a
                // code other than 0.
                failed = failed || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
                // Zero marks a child as collected: waitpid must not be asked for it again, and
                // with 0 it would wait for any child of the process group. The vector keeps its
                // length, which the loop over the parts uses.
                pid = 0;
                running -= 1;
            }
        }
        if (elapsed() - lastReport >= options.progressSeconds) {
            lastReport = elapsed();
            PrintProgress(*counters, options, lastReport);
        }
    }
    for (int share = 0; share < static_cast<int>(children.size()); ++share) {
        const std::string part = PartName(options.out, share);
        // AppendFile stands first so that it runs even after an earlier failure; the other way
        // round, || would skip the remaining parts. The same holds for fclose below.
        failed = !AppendFile(out, part) || failed;
        std::remove(part.c_str());
    }
    failed = std::fclose(out) != 0 || failed;
    PrintProgress(*counters, options, elapsed());
    // Appended like the data, one line per run. A recipe that cannot be opened does not fail the
    // run.
    if (std::FILE* recipe = std::fopen((options.out + ".txt").c_str(), "a")) {
        std::fputs(RecipeLine(argc, argv, *counters).c_str(), recipe);
        std::fclose(recipe);
    }
    munmap(shared, sizeof(Counters));
    if (failed)
        return ToolError("nnue", "gen: a share of the games failed or could not be written");
    return 0;
}
