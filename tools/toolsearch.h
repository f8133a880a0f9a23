#pragma once
// The tool's searches, shared by search, epd, probe, tune and the bench: the game set up from a
// FEN and searched with every table cleared.

#include <cstdint>

class Game;

// The tool's one game: made at the first call, which the tool's main makes before any command,
// and kept until the tool ends.
Game& ToolGame();

// The searches of the tool run on the position of its game with every table cleared, a draw
// worth 0, no book, no ponder move and no tablebases unless asked for: the result depends on the
// position (and the tables asked for) alone.
struct ToolSearchResult {
    uint32_t move; // low half of the move played
    int score; // the root score from the side to move's view (SCORE_NONE: no iteration done)
    uint64_t nodes;
    int rawScore; // the search's own score (1/400 pawn for the modern search; SCORE_NONE: none)
};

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

// Searches the game position to iteration depth or for seconds (target and limit alike), and
// with the modern search no further than nodes (0: no limit), printing the thinking lines when
// post is set.
ToolSearchResult SearchGamePosition(int depth, int seconds, bool post, uint64_t nodes = 0);
// The same on the tables as they are (the caller clears them), with the modern search's table
// of tableMegabytes (0: its default size).
ToolSearchResult SearchGameOnTables(
    int depth, int seconds, bool post, uint64_t nodes, int64_t tableMegabytes);

// A leading --modern in the arguments: taken off, and the modern search chosen.
bool TakeModernFlag(int& argc, char**& argv);
// A leading "--threads N" (1 to the most the modern search runs) in the arguments: taken off,
// and the tool's modern searches run on N threads. false, said on standard error, for a bad N.
bool TakeThreadsOption(const char* command, int& argc, char**& argv);
// The threads of the tool's modern searches (1 unless asked).
extern int toolSearchThreads;
