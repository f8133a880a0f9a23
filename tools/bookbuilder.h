#pragma once
// The book builder: reads opening lines (a tab-separated table whose "moves" column holds
// coordinate moves) and games (PGN), counts every move played in every position, and writes a
// book file of 100-byte records. Keys are those the engine looks up (BookKey of the game) and
// moves are the 16-bit words the game's generator lists, kind bits included, so that learning,
// which compares all 16 bits, finds them. The output depends on the input alone: the same files
// give the same bytes.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "board/types.h"
#include "book/book.h"

struct BookBuildOptions {
    int maxPly = 0; // moves are kept up to this ply of their game (1 is White's first); 0: all
    int minGames = 1; // a move is kept when that many games or lines played it
};

// What the builder counted. A position whose key has 70 characters or more cannot be stored
// and is left out, counted in tooLongKeys.
struct BookBuildSummary {
    int lines = 0; // opening lines read
    int games = 0; // PGN games read
    int endedEarly = 0; // games and lines ended at a move that matched no legal move, or two
    int tooLongKeys = 0;
    int records = 0;
    int moves = 0; // entries in the records written
};

class BookBuilder {
public:
    explicit BookBuilder(const BookBuildOptions& options);

    // Reads a file: the openings table when its first line is a header with a "moves" column,
    // PGN otherwise. Each game or line that ends at a bad move adds one message (naming the
    // file, the game or line and the move) to messages. False when the file cannot be read.
    [[nodiscard]] bool AddFile(const std::string& path, std::vector<std::string>& messages);
    // The same for texts already in memory; name stands for the file in messages.
    void AddTable(
        const std::string& name, const std::string& text, std::vector<std::string>& messages);
    void AddPgn(
        const std::string& name, const std::string& text, std::vector<std::string>& messages);

    // The records: per position at most five moves, the most played first; positions in the
    // order of how often they were reached, then of their first appearance. A move known only
    // from lines without a result (opening lines) gets as its percentage, and so as its pick
    // weight, its share of the lines through the position, over at most 20 games: a main line
    // weighs more than a sideline, and learning soon moves the weights.
    std::vector<BookRecord> Records();
    // Writes the records to path; false when it cannot be written.
    [[nodiscard]] bool Write(const std::string& path);

    const BookBuildSummary& Summary() const { return summary; }

private:
    struct MoveTally {
        uint16_t move;
        uint32_t played;
        uint32_t games; // played in games with a result
        uint32_t points; // half-points of the side that played it
        uint32_t lines; // played in opening lines
    };
    struct PositionTally {
        uint32_t order; // first appearance
        uint32_t reached;
        uint32_t lines; // moves played here in opening lines
        std::vector<MoveTally> moves;
    };

    // Plays the game or line of moves from the start (or fen), crediting result (2 White won,
    // 1 drawn, 0 Black won, -1 unknown or none, -2 a line of an opening table). The moves are
    // SAN or coordinate texts.
    void AddMoves(const std::string& fen, const std::vector<std::string>& moves, bool san,
        int result, const std::string& where, std::vector<std::string>& messages);
    void Count(const std::string& key, uint16_t move, int side, int result);
    // The games and points written for a move of a position with positionLines lines.
    static BookEntry EntryCounts(const MoveTally& m, uint32_t positionLines);

    BookBuildOptions options;
    BookBuildSummary summary;
    std::map<std::string, PositionTally> positions;
    std::set<std::string> tooLong;
};

// The listed move of the game position that a SAN text names ("Nbd7", "exd6", "e8=Q+",
// "O-O-O", "0-0"): 0 when none or more than one matches (ambiguous set to true for more).
[[nodiscard]] Move MatchSan(const std::string& san, bool& ambiguous);
// The listed move of the game position with the squares of a coordinate text ("e2e4",
// "e1g1" for castling, "e7e8q"): 0 when none.
[[nodiscard]] Move MatchCoordinate(const std::string& text);
