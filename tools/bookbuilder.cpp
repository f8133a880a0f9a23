/*
 * Turns opening tables and PGN games into book records by tallying, for the positions they pass
 * through, the moves played and how those scored. AddFile reads a file whole and chooses the table
 * or the PGN reader by its first line; both hand a line or game to AddMoves, which replays it on
 * the one game that ToolGame returns and passes the position's key to Count before playing the
 * move. The tallies add up over all files given. Write then has Records sort and trim them and
 * stores the result. Since Records sets the summary's record and move counts, those are read after
 * Write.
 */
#include "tools/bookbuilder.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "board/fen.h"
#include "board/notation.h"
#include "engine/game.h"
#include "engine/gamebook.h"
#include "engine/gamesetup.h"
#include "platform/text.h"
#include "tools/toolsearch.h"

namespace {

// Results as the builder credits them: from White's side in half-points (RESULT_UNKNOWN for
// none).
// The "result" of a line of an opening table: no game, but a vote for each of its moves.
constexpr int RESULT_LINE = -2;
constexpr int RESULT_WHITE_WON = 2;
constexpr int RESULT_DRAWN = 1;
constexpr int RESULT_BLACK_WON = 0;

// The largest value that fits the 16-bit games and points of a BookEntry; EntryCounts clamps to
// it, because a plain cast would wrap 65536 to 0.
constexpr uint32_t COUNT_LIMIT = 65535;
// The most games the lines through a position stand for: enough for their shares to give the
// pick weights, few enough that the results the engine learns soon count as much.
constexpr uint32_t LINE_PRIOR_GAMES = 20;

// The column of the openings table that holds the coordinate moves.
constexpr const char* MOVES_COLUMN = "moves";

// Keeps empty fields, so that column indexes stay true: "a\t\tb" gives three parts. Empty text
// gives none.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream stream(text);
    while (std::getline(stream, part, separator))
        parts.push_back(part);
    // getline reports no field after a final separator, so "a\t" would give one part; the empty
    // last one is added here to make it two.
    if (!text.empty() && text.back() == separator)
        parts.emplace_back();
    return parts;
}

// Files are read in binary, so a line that ended in CR LF still has its CR after getline. Left in
// place, it would become part of the last column's name or of the last move.
void DropLineEnd(std::string& line)
{
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
}

// The column index of "moves" in a header line, or -1.
int MovesColumn(const std::string& header)
{
    const std::vector<std::string> names = Split(header, '\t');
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == MOVES_COLUMN)
            return static_cast<int>(i);
    return -1;
}

// Leaves text untouched on failure. An empty file counts as read: inserting nothing sets the fail
// state of buffer, not of stream, and only stream is checked.
bool ReadWholeFile(const std::string& path, std::string& text)
{
    std::ifstream stream(path, std::ios::binary);
    if (!stream)
        return false;
    std::ostringstream buffer;
    buffer << stream.rdbuf();
    if (stream.bad())
        return false;
    text = buffer.str();
    return true;
}

// RESULT_UNKNOWN stands both for "*" and for a token that is no result at all; IsResultToken tells
// the two apart.
int ResultOfToken(const std::string& token)
{
    if (token == "1-0")
        return RESULT_WHITE_WON;
    if (token == "0-1")
        return RESULT_BLACK_WON;
    if (token == "1/2-1/2")
        return RESULT_DRAWN;
    return RESULT_UNKNOWN;
}

bool IsResultToken(const std::string& token)
{
    return token == "*" || ResultOfToken(token) != RESULT_UNKNOWN;
}

// Skips a brace comment, a variation (with what it nests) or a line comment starting at i.
size_t SkipComment(const std::string& text, size_t i)
{
    // text[i] must be '{', ';' or '('. The return value is the index after the closing character,
    // or the text's length when it is never closed.
    const size_t n = text.size();
    if (text[i] == '{') {
        const size_t end = text.find('}', i + 1);
        return end == std::string::npos ? n : end + 1;
    }
    if (text[i] == ';') {
        const size_t end = text.find('\n', i + 1);
        return end == std::string::npos ? n : end + 1;
    }
    int depth = 0;
    while (i < n) {
        const char c = text[i];
        // Comments inside a variation are skipped whole, so a parenthesis in one does not change
        // the depth: in "(e5 {a) b} d4)" the variation ends at the last character.
        if (c == '{' || c == ';') {
            i = SkipComment(text, i);
            continue;
        }
        if (c == '(')
            ++depth;
        else if (c == ')' && --depth == 0)
            return i + 1;
        ++i;
    }
    return n;
}

// Reads a tag pair "[Name "value"]" from i; returns the index after it.
size_t ReadTag(const std::string& text, size_t i, std::string& name, std::string& value)
{
    const size_t n = text.size();
    // Steps over the '[' that the caller found at i.
    ++i;
    while (i < n && std::isspace(static_cast<unsigned char>(text[i])) != 0)
        ++i;
    const size_t nameStart = i;
    while (i < n && std::isspace(static_cast<unsigned char>(text[i])) == 0 && text[i] != ']'
        && text[i] != '"')
        ++i;
    name = text.substr(nameStart, i - nameStart);
    value.clear();
    while (i < n && text[i] != ']' && text[i] != '"' && text[i] != '\n')
        ++i;
    if (i < n && text[i] == '"') {
        for (++i; i < n && text[i] != '"' && text[i] != '\n'; ++i) {
            // A backslash makes the next character part of the value, so an escaped quote does not
            // end it.
            if (text[i] == '\\' && i + 1 < n)
                ++i;
            value += text[i];
        }
    }
    while (i < n && text[i] != ']' && text[i] != '\n')
        ++i;
    // A tag without its ']' stops at the line end, so a damaged tag costs the rest of its line and
    // not the moves below it.
    return i < n && text[i] == ']' ? i + 1 : i;
}

// The move of a movetext token after its move number ("12.", "12...e5" gives "e5"); empty
// when the token is a move number alone.
std::string AfterMoveNumber(const std::string& token)
{
    size_t i = 0;
    while (i < token.size() && std::isdigit(static_cast<unsigned char>(token[i])) != 0)
        ++i;
    // Digits alone ("12") give an empty string. A token that does not start with digits and a dot,
    // such as "e4" or "0-0", comes back whole.
    if (i == 0 || i == token.size() || token[i] != '.')
        return i == token.size() ? std::string() : token;
    while (i < token.size() && token[i] == '.')
        ++i;
    return token.substr(i);
}

} // namespace

// Matches against the move list of the game as it stands, so the position must already be set up
// and the earlier moves played. AddMoves takes 0 as no move and reads ambiguous to word its
// message.
Move MatchSan(const std::string& san, bool& ambiguous)
{
    Game& game = ToolGame();
    return ReadSan(san, game.moveList, game.position, ambiguous);
}

// Like MatchSan, works on the current position of the game from ToolGame, and returns 0 when no
// legal move fits.
Move MatchCoordinate(const std::string& text)
{
    Game& game = ToolGame();
    char word[16] = {};
    // copy adds no terminator: the zero-filled array supplies it, which is why the text may have
    // at most 15 characters.
    if (text.size() >= sizeof word)
        return 0;
    text.copy(word, text.size());
    const Move parsed = ParseMove(word, game.sideToMove);
    if (parsed == 0)
        return 0;
    for (const Move* m = game.moveList; *m != 0; ++m) {
        // Only the squares are compared, as the text does not show whether a move is, say, en
        // passant. The move returned comes from the list and so carries the right kind.
        if ((*m & MOVE_ILLEGAL) != 0 || ((*m ^ parsed) & MOVE_SQUARES_MASK) != 0)
            continue;
        // Promotions to different pieces share their squares, so here the kind must agree too, or
        // the first one in the list would be taken.
        if (IsPromotion(*m) && MoveKind(*m) != MoveKind(parsed))
            continue;
        return *m & MOVE_LOW_MASK;
    }
    return 0;
}

BookBuilder::BookBuilder(const BookBuildOptions& buildOptions)
    : options(buildOptions)
{
}

// False means only that the file could not be read. Trouble inside it is added to messages and
// counted in the summary, and reading goes on with the next line or game.
bool BookBuilder::AddFile(const std::string& path, std::vector<std::string>& messages)
{
    std::string text;
    if (!ReadWholeFile(path, text))
        return false;
    const std::string header = text.substr(0, text.find('\n'));
    std::string firstLine = header;
    DropLineEnd(firstLine);
    // A first line with a tab-separated field that is exactly "moves" makes the file a table;
    // anything else is read as PGN.
    if (MovesColumn(firstLine) >= 0)
        AddTable(path, text, messages);
    else
        AddPgn(path, text, messages);
    return true;
}

void BookBuilder::AddTable(
    const std::string& name, const std::string& text, std::vector<std::string>& messages)
{
    std::istringstream stream(text);
    std::string line;
    if (!std::getline(stream, line))
        return;
    DropLineEnd(line);
    const int column = MovesColumn(line);
    if (column < 0)
        return;
    int lineNumber = 1;
    while (std::getline(stream, line)) {
        ++lineNumber;
        DropLineEnd(line);
        if (line.empty())
            continue;
        const std::vector<std::string> fields = Split(line, '\t');
        const std::string where = name + ": line " + std::to_string(lineNumber);
        // With the moves in column 2, counted from 0, a line needs at least three fields. A
        // shorter one adds to endedEarly but not to lines.
        if (static_cast<int>(fields.size()) <= column) {
            messages.push_back(where + ": no moves column");
            ++summary.endedEarly;
            continue;
        }
        ++summary.lines;
        // A table line has no FEN, so it starts from the start position; its moves are in
        // coordinates, and RESULT_LINE makes them votes instead of scored games.
        AddMoves("", SplitWords(fields[static_cast<size_t>(column)]), false, RESULT_LINE, where,
            messages);
    }
}

void BookBuilder::AddPgn(
    const std::string& name, const std::string& text, std::vector<std::string>& messages)
{
    int gameNumber = 0;
    bool pending = false; // a game has begun: tags or moves seen
    std::string fen;
    std::vector<std::string> moves;
    // Hands over the game gathered so far and clears the state for the next. It does nothing when
    // no game has begun, so a stray result token or the call at the end of the text adds no empty
    // game.
    const auto finish = [&](int result) {
        if (!pending)
            return;
        ++gameNumber;
        ++summary.games;
        AddMoves(fen, moves, true, result, name + ": game " + std::to_string(gameNumber), messages);
        pending = false;
        fen.clear();
        moves.clear();
    };

    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const char c = text[i];
        if (std::isspace(static_cast<unsigned char>(c)) != 0) {
            ++i;
        } else if (c == '[') {
            // Tags after moves begin the next game (the last one had no result token).
            if (!moves.empty())
                finish(RESULT_UNKNOWN);
            std::string tag;
            std::string value;
            i = ReadTag(text, i, tag, value);
            if (tag == "FEN")
                fen = value;
            pending = true;
        } else if (c == '{' || c == ';' || c == '(') {
            i = SkipComment(text, i);
        } else if (c == '%' && (i == 0 || text[i - 1] == '\n')) {
            const size_t end = text.find('\n', i);
            i = end == std::string::npos ? n : end + 1;
        } else if (c == ')' || c == ']' || c == '}') {
            ++i;
        } else {
            const size_t start = i;
            while (i < n && std::isspace(static_cast<unsigned char>(text[i])) == 0
                && std::strchr("{}()[];", text[i]) == nullptr)
                ++i;
            const std::string token = text.substr(start, i - start);
            if (token[0] == '$' || token == "e.p.")
                continue; // a numeric annotation, or the en-passant mark after a move
            // Must come before the token is taken as a move: AfterMoveNumber gives "1-0" back
            // unchanged, and it would be stored as a move. A "*" ends the game with
            // RESULT_UNKNOWN.
            if (IsResultToken(token)) {
                finish(ResultOfToken(token));
                continue;
            }
            const bool isCastling = IsSanCastling(token);
            const std::string move = isCastling ? token : AfterMoveNumber(token);
            // Drops what holds no move: "12" and "12." leave nothing, and a separate "..." leaves
            // only dots. In "1. e4" the first token is dropped and the second kept.
            if (move.empty() || move.find_first_not_of('.') == std::string::npos)
                continue;
            moves.push_back(move);
            pending = true;
        }
    }
    // The last game may lack a result token; its moves still count as played, but without a score.
    finish(RESULT_UNKNOWN);
}

// Moves before the one that stops a line stay counted, with the result of the whole game.
void BookBuilder::AddMoves(const std::string& fen, const std::vector<std::string>& moves, bool san,
    int result, const std::string& where, std::vector<std::string>& messages)
{
    Game& game = ToolGame();
    game.NewGame();
    if (fen.empty()) {
        game.SetupStart();
    } else if (SetupFromFen(game, fen.c_str()) != 0) {
        messages.push_back(where + ": FEN '" + fen + "' refused");
        ++summary.endedEarly;
        return;
    }
    for (size_t ply = 0; ply < moves.size(); ++ply) {
        // A maxPly of 0 or less sets no limit. With 20, the plies of index 0 to 19 are counted and
        // the rest is not even matched, so it gives no messages.
        if (options.maxPly > 0 && ply >= static_cast<size_t>(options.maxPly))
            return;
        bool ambiguous = false;
        const Move move = san ? MatchSan(moves[ply], ambiguous) : MatchCoordinate(moves[ply]);
        if (move == 0) {
            messages.push_back(where + ": ply " + std::to_string(ply + 1) + ": move '" + moves[ply]
                + "': "
                + (ambiguous ? "more than one legal move matches" : "no legal move matches"));
            ++summary.endedEarly;
            return;
        }
        // Has to precede PlayMove: the key and the side to move belong to the position in which
        // the move was chosen.
        Count(BookKey(game), static_cast<uint16_t>(move), game.sideToMove, result);
        const int code = game.PlayMove(move);
        if (code != PLAY_OK && code < PLAY_MATE) {
            messages.push_back(where + ": ply " + std::to_string(ply + 1) + ": move '" + moves[ply]
                + "': not played");
            ++summary.endedEarly;
            return;
        }
    }
}

void BookBuilder::Count(const std::string& key, uint16_t move, int side, int result)
{
    // A key must leave room for its terminating zero in BOOK_KEY_SIZE bytes. The set keeps a
    // position that is met repeatedly from being counted more than once in tooLongKeys.
    if (key.size() >= static_cast<size_t>(BOOK_KEY_SIZE)) {
        tooLong.insert(key);
        summary.tooLongKeys = static_cast<int>(tooLong.size());
        return;
    }
    const auto [it, inserted] = positions.try_emplace(key);
    PositionTally& tally = it->second;
    // Numbers the positions from 0 in the order they are first met, which Records uses to settle
    // ties.
    if (inserted)
        tally.order = static_cast<uint32_t>(positions.size() - 1);
    tally.reached += 1;
    if (result == RESULT_LINE)
        tally.lines += 1;
    auto found = std::find_if(tally.moves.begin(), tally.moves.end(),
        [move](const MoveTally& m) { return m.move == move; });
    if (found == tally.moves.end()) {
        tally.moves.push_back({ move, 0, 0, 0, 0 });
        // push_back may move the elements, so the iterator is taken anew.
        found = tally.moves.end() - 1;
    }
    found->played += 1;
    // A move from a game of unknown result raises only played: it helps the move's rank and its
    // place above minGames but gives no score.
    if (result == RESULT_LINE) {
        found->lines += 1;
    } else if (result != RESULT_UNKNOWN) {
        found->games += 1;
        // Results are White's half-points, points are the mover's: a Black win is 0, so a Black
        // move gets 2 - 0 = 2. A draw gives 1 to either side.
        found->points += static_cast<uint32_t>(side == WHITE ? result : 2 - result);
    }
}

// The games and points written for a move: its results, or, for a move known from lines alone,
// its share of the lines through the position as a score over min(lines, LINE_PRIOR_GAMES)
// games, rounded to half-points.
BookEntry BookBuilder::EntryCounts(const MoveTally& m, uint32_t positionLines)
{
    // Real results replace the votes of lines altogether. A move with neither gets 0 games and 0
    // points, and the last test keeps the division below from dividing by zero.
    if (m.games > 0 || m.lines == 0 || positionLines == 0)
        return { static_cast<uint16_t>(std::min(m.games, COUNT_LIMIT)),
            static_cast<uint16_t>(std::min(m.points, COUNT_LIMIT)), m.move };
    const uint64_t games = std::min(positionLines, LINE_PRIOR_GAMES);
    // Adding half the divisor rounds to the nearest half-point. For 7 of 50 lines, games is 20 and
    // points is (2 * 7 * 20 + 25) / 50 = 6, from an exact 5.6.
    const uint64_t points = (2 * uint64_t { m.lines } * games + positionLines / 2) / positionLines;
    return { static_cast<uint16_t>(games), static_cast<uint16_t>(points), m.move };
}

std::vector<BookRecord> BookBuilder::Records()
{
    // Points into positions, which must not change while this list is in use.
    std::vector<std::pair<const std::string*, const PositionTally*>> order;
    order.reserve(positions.size());
    for (const auto& [key, tally] : positions)
        order.emplace_back(&key, &tally);
    // Most reached first, then first met. No two positions share an order number, so the same
    // input gives the same book however the map iterates.
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
        if (a.second->reached != b.second->reached)
            return a.second->reached > b.second->reached;
        return a.second->order < b.second->order;
    });
    std::vector<BookRecord> records;
    // Starts again from zero, so that a second call does not add to the counts of the first.
    summary.records = 0;
    summary.moves = 0;
    for (const auto& [key, tally] : order) {
        std::vector<MoveTally> moves = tally->moves;
        // Works on a copy, as the tallies are only read here. The stable sort leaves equally
        // played moves in the order they were first met.
        std::stable_sort(moves.begin(), moves.end(),
            [](const MoveTally& a, const MoveTally& b) { return a.played > b.played; });
        BookRecord record = MakeBookRecord(*key);
        int entries = 0;
        for (const MoveTally& m : moves) {
            // The moves are in falling order of played, so the first one below minGames ends the
            // search: with minGames 2 and counts 5, 3, 1, two entries are written.
            if (entries == BOOK_ENTRIES || m.played < static_cast<uint32_t>(options.minGames))
                break;
            SetBookEntry(record, entries++, EntryCounts(m, tally->lines));
        }
        // A position whose moves were all played too rarely gets no record.
        if (entries == 0)
            continue;
        records.push_back(record);
        summary.records += 1;
        summary.moves += entries;
    }
    return records;
}

bool BookBuilder::Write(const std::string& path)
{
    const std::vector<BookRecord> records = Records();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool ok = true;
    // After the first failed write, ok stays false and no further record is written.
    for (const BookRecord& record : records)
        ok = ok && std::fwrite(record.bytes, 1, BOOK_RECORD_SIZE, file) == BOOK_RECORD_SIZE;
    // fclose stands first so that the file is closed even after a failed write. Its result counts
    // because buffered records may reach the disk only now.
    ok = std::fclose(file) == 0 && ok;
    return ok;
}
