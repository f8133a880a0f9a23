#pragma once
// Subcommands of the developer tool and the one form of its errors. A subcommand returns the
// process exit code: 0, or TOOL_ERROR for a usage or input error, after a single line
// "tolvane-tool: COMMAND: WHAT" on standard error.

#include <cstdint>
#include <string>

#include "board/position.h"

// Exit status of every usage or input error.
constexpr int TOOL_ERROR = 2;

// The deepest perft, divide or search iteration a command line may ask for.
constexpr int TOOL_MAX_DEPTH = 20;

// Writes "tolvane-tool: COMMAND: MESSAGE" to standard error; returns TOOL_ERROR.
int ToolError(const char* command, const std::string& message);

// The refusal of a FEN text, the same in every subcommand, for a nonzero SetupFromFen result:
// "tolvane-tool: COMMAND: FEN 'TEXT': " and the field and character that were refused, or
// "the side not to move is in check".
// Returns TOOL_ERROR.
int RefuseFen(const char* command, const char* fen, int setupResult);

// Every folder of a tablebase list (separated by "," or ";") exists; otherwise says which one
// does not and fails.
bool CheckTablebaseFolders(const char* command, const char* path);

// Why the engine's FEN reader refuses text: the field, and the character where there is one.
std::string FenRefusal(const char* text);

// Set while a bench part should print its line per position (the first of its runs).
extern bool benchDetail;

// eval FEN: prepares the evaluation with that position as the root and prints the phase and
// every term; the last line is the evaluation for the side to move.
int RunEvalCommand(const char* fen);

// Evaluates the children of a fixed set of positions (each child 2000 times per repetition,
// pawn hash on) with evaluate and prints "N evaluations per second" while benchDetail is set.
// Returns the evaluations made, or -1 when the hash tables could not be allocated.
using EvaluationFunction = int (*)(int side, Position& position);
int64_t BenchEvaluations(int repetitions, EvaluationFunction evaluate);

// The same bench for the modern evaluation.
int64_t BenchModernEvaluations();

// Search-style perft: the search's generator, its move making on a copy and the child's
// legality test, as the tree search walks.
// perft --search FEN DEPTH: prints the leaf count alone as the last line; 0 on success,
// TOOL_ERROR for a refused FEN or a depth outside 0..32.
int RunSearchPerftCommand(const char* fen, int depth);

// Times that perft (single thread, every leaf played) on the start position to depth 6 and on
// Kiwipete to depth 5 and, while benchDetail is set, prints each position's leaves per second.
// Returns the leaves, or -1 when a position is refused.
int64_t BenchSearchPerft();

// The searches of the tool run on the game position (engine) with every table cleared, a draw
// worth 0, no book, no ponder move and no tablebases unless asked for: the result depends on the
// position (and the tables asked for) alone.
struct ToolSearchResult {
    uint32_t move; // low half of the move played
    int score; // the root score from the side to move's view (SCORE_NONE: no iteration done)
    uint64_t nodes;
};

// Reads a whole number from low to high; otherwise says so (naming what it is) and fails.
bool ParseToolNumber(
    const char* command, const char* what, const char* text, int low, int high, int& value);

// Allocates the hash tables at the engine's default size unless they exist; false when memory
// ran out (said on standard error).
bool PrepareToolSearch(const char* command);

// LoadSearchPosition results.
constexpr int SEARCH_POSITION_OK = 0;
constexpr int SEARCH_POSITION_REFUSED = 1; // the FEN text was refused
constexpr int SEARCH_POSITION_CHECK = 2; // the side not to move is in check
constexpr int SEARCH_POSITION_NO_MOVE = 3; // mate or stalemate: nothing to search
// Sets the game up from fen and says whether it can be searched.
int LoadSearchPosition(const char* fen);
// What is wrong with a position LoadSearchPosition did not accept, in words.
const char* SearchPositionProblem(int code);
// "tolvane-tool: COMMAND: FEN 'TEXT': PROBLEM"; returns TOOL_ERROR.
int RefuseSearchPosition(const char* command, const char* fen, int code);

// Searches the game position to iteration depth or for seconds (target and limit alike),
// printing the thinking lines when post is set.
ToolSearchResult SearchGamePosition(int depth, int seconds, bool post);

// search [--tb PATH] FEN DEPTH | search [--tb PATH] --seconds S FEN: the thinking lines, then
// "bestmove MOVE score SCORE nodes N"; with --tb the search uses the tablebases of PATH. 2 for a
// usage or input error.
int RunSearchCommand(int argc, char** argv);
// A leading --modern in the arguments: taken off, and the modern search chosen.
bool TakeModernFlag(int& argc, char**& argv);
// A leading "--threads N" (1 to the most the modern search runs) in the arguments: taken off,
// and the tool's modern searches run on N threads. false, said on standard error, for a bad N.
bool TakeThreadsOption(const char* command, int& argc, char**& argv);
// The threads of the tool's modern searches (1 unless asked).
extern int toolSearchThreads;

// Searches a fixed set of positions to fixed depths, each from cleared tables, and prints the
// nodes per second of each and of all while benchDetail is set; returns the total node count (the
// search's signature). -1 when the tables cannot be allocated.
int64_t BenchThink();
// The same for the modern search, on its own positions and depths.
int64_t BenchModern();
// The modern search's positions, THREADS_BENCH_EXTRA_DEPTH plies deeper, on 1, 2, 4 and 8
// threads: for each count the time to the depths (the median of runs), the nodes and the nodes
// per second, with their gains over one thread, and while benchDetail is set a line per
// position. Returns the nodes on one thread (the same on every run), or -1 on failure.
constexpr int THREADS_BENCH_EXTRA_DEPTH = 2;
int64_t BenchThreads(int runs);

// epd FILE [--seconds S | --depth D]: searches every record of an EPD file, one line per
// record, and ends with "solved N of M". 2 for a usage error or a file that cannot be read.
int RunEpdCommand(int argc, char** argv);

// Starts the tablebase kit on path; says on standard error when it found no tables there (the
// kit then answers every probe "unknown"). Whether tables were found.
bool OpenToolTablebases(const char* command, const char* path);

// probe [--tb PATH] FEN: the meaning of the position's kit value (draw, mate in N, mated in N,
// unknown), then the value alone on the last line; the Debian tables without --tb.
int RunProbeCommand(int argc, char** argv);

// Probes from the kit's cache, then endings searched without and with the Debian tables; prints
// probes per second and each search's nodes per second while benchDetail is set. Returns the probes
// and nodes counted, or -1 when the tables or the hash tables are missing.
int64_t BenchTablebase();
// book make OUT FILE... [--max-ply N] [--min-games N]: a book from openings tables and PGN
// files, with a summary on standard output and one line on standard error for each game that
// ended at a move matching no legal move (or more than one). book show FILE [FEN]: every record
// of a book, or the one the engine looks up for FEN, each move with its games, points,
// percentage and pick weight.
constexpr const char* BOOK_ARGUMENTS
    = "make OUT FILE... [--max-ply N] [--min-games N] | show FILE [FEN]";
constexpr int BOOK_MAX_ARGUMENTS = 1 << 20;
int RunBookCommand(int argc, char** argv);

// Times a probe of the default book (beside the tool, in book/) and of a book of 150,000
// records made for the purpose, in microseconds. Returns 0, or -1 when the large book cannot
// be written.
int64_t BenchBook();

// tune play OUT GAMES [DEPTH [SEED]]: self-play games at DEPTH, their quiet positions written as
// "FEN;RESULT". tune fit DATA [EPOCHS [OUT]]: the modern evaluation's weights fitted to labelled
// positions, the error before and after, the table written to OUT. tune eval FEN: the modern
// evaluation term by term, its score for the side to move on the last line.
constexpr const char* TUNE_ARGUMENTS
    = "play OUT GAMES [DEPTH [SEED]] | fit DATA [EPOCHS [OUT]] | eval FEN";
constexpr const char* TUNE_SUMMARY
    = "play: quiet positions of fast self-play games with their results; fit: the modern "
      "evaluation's weights fitted to labelled positions (FEN;P), the error before and after; "
      "eval: the modern evaluation of FEN term by term, its score on the last line";
constexpr int TUNE_MAX_ARGUMENTS = 5;
int RunTuneCommand(int argc, char** argv);
