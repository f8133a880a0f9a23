#include "tools/epd_command.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/notation.h"
#include "engine/game.h"
#include "platform/file.h"
#include "search/classic/budget.h"
#include "search/request.h"
#include "tools/toolreport.h"
#include "tools/toolsearch.h"

namespace {

constexpr int DEFAULT_EPD_SECONDS = 1;
constexpr int MAX_EPD_SECONDS = 3600;
constexpr int MAX_EPD_DEPTH = TOOL_MAX_DEPTH;
constexpr int MAX_EPD_NODES = 2000000000;

int EpdUsage()
{
    ToolError("epd", "wrong arguments");
    std::fprintf(stderr,
        "usage: tolvane-tool epd [--modern [--threads N]] FILE [--seconds S | --depth D | "
        "--nodes N]   "
        "(default: --seconds "
        "%d)\n",
        DEFAULT_EPD_SECONDS);
    return TOOL_ERROR;
}

// A legal move of the record's position and its SAN, compared without marks.
struct LegalMove {
    Move move;
    std::string san; // as printed, e.g. "Nxf7+" is printed "Nxf7"
    std::string key; // normalised for comparison
};

// SAN without what writers vary on: check and mate signs, annotations, the capture sign, the
// promotion sign, an "e.p." suffix; castling with zeros reads as with letters.
std::string SanKey(const std::string& text)
{
    std::string key;
    for (const char c : text) {
        if (std::strchr("+#!?=x", c) != nullptr)
            continue;
        key += c == '0' ? 'O' : c;
    }
    const std::string suffix = "e.p.";
    if (key.size() > suffix.size()
        && key.compare(key.size() - suffix.size(), suffix.size(), suffix) == 0)
        key.erase(key.size() - suffix.size());
    return key;
}

// The legal moves of the game position with their SAN, the SAN written as if illegal moves did
// not exist (a pinned rival needs no disambiguation).
std::vector<LegalMove> ListLegalMoves()
{
    Game& game = ToolGame();
    MoveList legal = {};
    int n = 0;
    for (const Move* m = game.moveList; *m != 0; ++m) {
        if (!(*m & MOVE_ILLEGAL))
            legal[n++] = *m & MOVE_LOW_MASK;
    }
    legal[n] = 0;
    std::vector<LegalMove> moves;
    for (int i = 0; i < n; ++i) {
        char san[SAN_TEXT_SIZE] = "";
        std::string text;
        if (MoveToSan(san, sizeof san, legal[i], legal, game.position)) {
            text = san;
            if (!text.empty() && text.back() == ' ')
                text.pop_back();
        }
        moves.push_back({ legal[i], text, SanKey(text) });
    }
    return moves;
}

// A coordinate move (e2e4, e7e8q, castling as the king's move) matched by squares and piece.
bool MatchesCoordinates(const std::string& word, Move move)
{
    if (word.size() != 4 && word.size() != 5)
        return false;
    for (const int i : { 0, 2 }) {
        if (word[i] < 'a' || word[i] > 'h' || word[i + 1] < '1' || word[i + 1] > '8')
            return false;
    }
    const int from = MakeSquare(word[0] - 'a', word[1] - '1');
    const int to = MakeSquare(word[2] - 'a', word[3] - '1');
    if (MoveFrom(move) != from || MoveTo(move) != to)
        return false;
    if (word.size() == 4)
        return !IsPromotion(move);
    const char* letters = "qrbn"; // in the order of the promotion kinds
    const char* found = std::strchr(letters, std::tolower(static_cast<unsigned char>(word[4])));
    return IsPromotion(move) && found != nullptr
        && MoveKind(move) == MOVE_PROMOTE_QUEEN + static_cast<Move>(found - letters) * 0x1000;
}

// The legal move a word names, or 0.
Move FindMove(const std::vector<LegalMove>& moves, const std::string& word)
{
    const std::string key = SanKey(word);
    for (const LegalMove& m : moves) {
        if (!m.key.empty() && m.key == key)
            return m.move;
    }
    for (const LegalMove& m : moves) {
        if (MatchesCoordinates(word, m.move))
            return m.move;
    }
    return 0;
}

// One record: the position's FEN fields and the operations that matter here.
struct EpdRecord {
    std::string fen;
    std::string id;
    std::vector<std::string> best; // bm operands
    std::vector<std::string> avoid; // am operands
};

// Splits an operation's operands at blanks; a quoted operand keeps its blanks.
std::vector<std::string> Operands(const std::string& text)
{
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        if (std::isspace(static_cast<unsigned char>(text[i]))) {
            ++i;
            continue;
        }
        std::string word;
        if (text[i] == '"') {
            const size_t close = text.find('"', i + 1);
            const size_t end = close == std::string::npos ? text.size() : close;
            word = text.substr(i + 1, end - i - 1);
            i = end + 1;
        } else {
            while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i])))
                word += text[i++];
        }
        words.push_back(word);
    }
    return words;
}

// Reads a record; on failure says why in problem.
bool ParseRecord(const std::string& line, EpdRecord& record, std::string& problem)
{
    std::istringstream in(line);
    std::string field;
    for (int i = 0; i < 4; ++i) {
        if (!(in >> field)) {
            problem = "fewer than four position fields";
            return false;
        }
        record.fen += (i > 0 ? " " : "") + field;
    }
    std::string rest;
    std::getline(in, rest);
    // Operations end at semicolons outside quotes.
    std::string operation;
    bool quoted = false;
    std::vector<std::string> operations;
    for (const char c : rest) {
        if (c == '"')
            quoted = !quoted;
        if (c == ';' && !quoted) {
            operations.push_back(operation);
            operation.clear();
        } else {
            operation += c;
        }
    }
    if (Operands(operation).size() > 0)
        operations.push_back(operation);
    for (const std::string& text : operations) {
        std::vector<std::string> words = Operands(text);
        if (words.empty())
            continue;
        const std::string opcode = words.front();
        words.erase(words.begin());
        if (opcode == "bm")
            record.best.insert(record.best.end(), words.begin(), words.end());
        else if (opcode == "am")
            record.avoid.insert(record.avoid.end(), words.begin(), words.end());
        else if (opcode == "id" && !words.empty())
            record.id = words.front();
    }
    return true;
}

// Turns every operand into its legal move; false, naming the operand, when one is none.
bool ReadMoves(const std::vector<LegalMove>& legal, const std::vector<std::string>& words,
    std::vector<Move>& moves, std::string& problem)
{
    for (const std::string& word : words) {
        const Move m = FindMove(legal, word);
        if (m == 0) {
            problem = "'" + word + "' is no legal move";
            return false;
        }
        moves.push_back(m);
    }
    return true;
}

bool Contains(const std::vector<Move>& moves, Move m)
{
    for (const Move x : moves) {
        if (x == m)
            return true;
    }
    return false;
}

// What became of one record.
struct EpdOutcome {
    std::string id; // the record's id, empty when it has none
    std::string found; // the SAN of the move the search chose
    std::string problem; // why the record could not be read; empty when it was
    std::string expected; // the moves asked for: "Nf3 e4" for bm, "not Qxb2" for am
    bool solved = false;
};

EpdOutcome RunRecord(const std::string& line, int depth, int seconds, int nodes)
{
    EpdOutcome outcome;
    EpdRecord record;
    if (!ParseRecord(line, record, outcome.problem))
        return outcome;
    outcome.id = record.id;
    const int loaded = LoadSearchPosition(record.fen.c_str());
    if (loaded != SEARCH_POSITION_OK) {
        outcome.problem = std::string("position ") + SearchPositionProblem(loaded);
        return outcome;
    }
    if (record.best.empty() && record.avoid.empty()) {
        outcome.problem = "no bm or am operation";
        return outcome;
    }
    const std::vector<LegalMove> legal = ListLegalMoves();
    std::vector<Move> best;
    std::vector<Move> avoid;
    if (!ReadMoves(legal, record.best, best, outcome.problem)
        || !ReadMoves(legal, record.avoid, avoid, outcome.problem))
        return outcome;

    for (const std::string& word : record.best)
        outcome.expected += (outcome.expected.empty() ? "" : " ") + word;
    for (const std::string& word : record.avoid)
        outcome.expected += (outcome.expected.empty() ? "not " : " not ") + word;
    const ToolSearchResult result
        = SearchGamePosition(depth, seconds, false, static_cast<uint64_t>(nodes));
    for (const LegalMove& m : legal) {
        if (m.move == result.move)
            outcome.found = m.san;
    }
    if (outcome.found.empty())
        outcome.found.push_back('?');
    outcome.solved = (best.empty() || Contains(best, result.move)) && !Contains(avoid, result.move);
    return outcome;
}

} // namespace

int RunEpdCommand(int argc, char** argv)
{
    const bool modern = TakeModernFlag(argc, argv);
    if (modern && !TakeThreadsOption("epd", argc, argv))
        return TOOL_ERROR;
    if (argc != 1 && argc != 3)
        return EpdUsage();
    int seconds = DEFAULT_EPD_SECONDS;
    int depth = DEPTH_UNLIMITED;
    int nodes = 0;
    if (argc == 3) {
        if (std::strcmp(argv[1], "--seconds") == 0) {
            if (!ParseToolNumber("epd", "seconds", argv[2], 1, MAX_EPD_SECONDS, seconds))
                return TOOL_ERROR;
        } else if (std::strcmp(argv[1], "--depth") == 0) {
            if (!ParseToolNumber("epd", "depth", argv[2], 1, MAX_EPD_DEPTH, depth))
                return TOOL_ERROR;
            seconds = PONDER_SECONDS;
        } else if (std::strcmp(argv[1], "--nodes") == 0) {
            // A node count makes a one-thread search repeatable whatever the machine's load.
            if (!modern)
                return ToolError("epd", "--nodes limits the modern search only (with --modern)");
            if (!ParseToolNumber("epd", "nodes", argv[2], 1, MAX_EPD_NODES, nodes))
                return TOOL_ERROR;
            seconds = PONDER_SECONDS;
        } else {
            return EpdUsage();
        }
    }
    std::FILE* regular = OpenRegularFileForReading(argv[0]);
    if (regular == nullptr)
        return ToolError("epd", std::string("cannot read '") + argv[0] + "' (not a readable file)");
    std::fclose(regular);
    std::ifstream file(argv[0]);
    if (!file)
        return ToolError("epd", std::string("cannot read '") + argv[0] + "'");
    if (!PrepareToolSearch("epd"))
        return 1;

    int solved = 0;
    int records = 0;
    int unreadable = 0;
    int lineNumber = 0;
    std::string line;
    while (std::getline(file, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos)
            continue;
        ++records;
        const EpdOutcome outcome = RunRecord(line, depth, seconds, nodes);
        const std::string name
            = outcome.id.empty() ? "line " + std::to_string(lineNumber) : outcome.id;
        if (!outcome.problem.empty()) {
            ++unreadable;
            --records;
            std::printf("%s unreadable\n", name.c_str());
            std::fflush(stdout);
            ToolError("epd",
                std::string(argv[0]) + " line " + std::to_string(lineNumber) + ": "
                    + outcome.problem);
        } else {
            solved += outcome.solved ? 1 : 0;
            if (outcome.solved)
                std::printf("%s %s solved\n", name.c_str(), outcome.found.c_str());
            else
                std::printf("%s %s unsolved, expected %s\n", name.c_str(), outcome.found.c_str(),
                    outcome.expected.c_str());
        }
        std::fflush(stdout);
    }
    if (unreadable > 0)
        std::printf("solved %d of %d, %d unreadable\n", solved, records, unreadable);
    else
        std::printf("solved %d of %d\n", solved, records);
    std::fflush(stdout);
    return 0;
}
