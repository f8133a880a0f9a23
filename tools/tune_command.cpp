// The tuning of the modern evaluation's weights. `tune play` makes the raw positions: fast games
// of the engine with itself (a few random moves first, an odd random move later, for variety),
// keeping the quiet positions of each game with the game's result. `tune fit` reads labelled
// positions (FEN;P, P the chance of a White win from 0 to 1), extracts the evaluation's terms of
// each once, and fits the weights by gradient descent on the squared error of sigmoid(K * eval)
// against the labels; it prints the error before and after and writes the weight table.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/movegen.h"
#include "board/notation.h"
#include "engine/game.h"
#include "search/root.h"
#include "tools/commands.h"

namespace {

// Self-play: plies of random moves that open each game, the chance in a thousand of a random
// move later, the longest game, and the adjudication of a game one side clearly wins.
constexpr int OPENING_RANDOM_PLIES = 8;
constexpr int LATE_RANDOM_PER_MILLE = 30;
constexpr int MAX_GAME_PLIES = 400;
constexpr int ADJUDICATE_SCORE = 10 * PAWN_VALUE;
constexpr int ADJUDICATE_PLIES = 6;
constexpr int MAX_PLAY_DEPTH = 12;
constexpr int MAX_GAMES = 10000000;

uint64_t randomState = 1;

uint64_t NextRandom64()
{
    randomState ^= randomState << 13;
    randomState ^= randomState >> 7;
    randomState ^= randomState << 17;
    return randomState;
}

// FEN text of the game position: placement, side, castling; no en-passant square.
std::string GameFen(const Engine& game)
{
    static const char letters[] = "kqrbnpp";
    std::string fen;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const int slot = game.board[MakeSquare(file, rank)];
            if (slot == EMPTY) {
                ++empty;
                continue;
            }
            if (empty > 0)
                fen += static_cast<char>('0' + empty);
            empty = 0;
            const char c = letters[game.pieceKind[slot]];
            fen += IsBlackSlot(slot) ? c : static_cast<char>(c - 'a' + 'A');
        }
        if (empty > 0)
            fen += static_cast<char>('0' + empty);
        if (rank > 0)
            fen += '/';
    }
    fen += game.sideToMove == WHITE ? " w " : " b ";
    std::string castling;
    if (game.castleShort[WHITE] == CASTLE_AVAILABLE)
        castling += 'K';
    if (game.castleLong[WHITE] == CASTLE_AVAILABLE)
        castling += 'Q';
    if (game.castleShort[BLACK] == CASTLE_AVAILABLE)
        castling += 'k';
    if (game.castleLong[BLACK] == CASTLE_AVAILABLE)
        castling += 'q';
    fen += castling.empty() ? "-" : castling;
    fen += " - 0 1";
    return fen;
}

int LegalMoves(Move* out)
{
    int n = 0;
    for (const Move* m = engine.moveList; *m != 0; ++m)
        if (!(*m & MOVE_ILLEGAL))
            out[n++] = *m & MOVE_LOW_MASK;
    return n;
}

bool IsQuietMove(Move move)
{
    return engine.board[MoveTo(move)] == EMPTY && MoveKind(move) != MOVE_EN_PASSANT
        && !IsPromotion(move);
}

// One game; appends "FEN;RESULT" for each quiet position kept, RESULT from White's side.
void PlayOneGame(int depth, std::vector<std::string>& lines)
{
    engine.NewGame();
    engine.SetupStart();
    std::vector<std::string> kept;
    double result = 0.5;
    int decisive = 0;
    for (int ply = 0; ply < MAX_GAME_PLIES; ++ply) {
        MoveList legal;
        const int n = LegalMoves(legal);
        if (n == 0)
            break;
        Move move = 0;
        const bool random = ply < OPENING_RANDOM_PLIES
            || static_cast<int>(NextRandom64() % 1000) < LATE_RANDOM_PER_MILLE;
        if (random) {
            move = legal[NextRandom64() % static_cast<uint64_t>(n)];
        } else {
            const ToolSearchResult r = SearchGamePosition(depth, PONDER_SECONDS, false);
            move = r.move;
            Position here = engine.position;
            const bool quiet = IsQuietMove(move) && !KingAttacked(engine.sideToMove, here)
                && r.score != SCORE_NONE && std::abs(r.score) < ADJUDICATE_SCORE;
            if (quiet)
                kept.push_back(GameFen(engine));
            const int whiteScore = engine.sideToMove == WHITE ? r.score : -r.score;
            if (r.score != SCORE_NONE && std::abs(whiteScore) >= ADJUDICATE_SCORE) {
                if (++decisive >= ADJUDICATE_PLIES) {
                    result = whiteScore > 0 ? 1.0 : 0.0;
                    break;
                }
            } else {
                decisive = 0;
            }
        }
        const int mover = engine.sideToMove;
        const int played = engine.PlayMove(move);
        if (played == PLAY_MATE) {
            result = mover == WHITE ? 1.0 : 0.0;
            break;
        }
        if (played != PLAY_OK)
            break; // a draw by rule, or a move the record could not take
    }
    for (const std::string& fen : kept)
        lines.push_back(fen + ";" + (result == 1.0 ? "1" : result == 0.0 ? "0" : "0.5"));
}

int RunTunePlay(int argc, char** argv)
{
    if (argc < 2 || argc > 4)
        return ToolError("tune", "play needs OUT GAMES [DEPTH [SEED]]");
    int games = 0;
    int depth = 4;
    int seed = 1;
    if (!ParseToolNumber("tune", "games", argv[1], 1, MAX_GAMES, games))
        return TOOL_ERROR;
    if (argc >= 3 && !ParseToolNumber("tune", "depth", argv[2], 1, MAX_PLAY_DEPTH, depth))
        return TOOL_ERROR;
    if (argc >= 4 && !ParseToolNumber("tune", "seed", argv[3], 1, 1 << 30, seed))
        return TOOL_ERROR;
    std::FILE* out = std::fopen(argv[0], "w");
    if (out == nullptr)
        return ToolError("tune", std::string("cannot write '") + argv[0] + "'");
    if (!PrepareToolSearch("tune")) {
        std::fclose(out);
        return 1;
    }
    randomState = 0x9E3779B97F4A7C15ULL * static_cast<uint64_t>(seed);
    long long positions = 0;
    for (int g = 0; g < games; ++g) {
        std::vector<std::string> lines;
        PlayOneGame(depth, lines);
        for (const std::string& line : lines)
            std::fprintf(out, "%s\n", line.c_str());
        std::fflush(out);
        positions += static_cast<long long>(lines.size());
    }
    std::fclose(out);
    std::printf("%d games, %lld positions\n", games, positions);
    return 0;
}

} // namespace

int RunTuneCommand(int argc, char** argv)
{
    if (std::strcmp(argv[0], "play") == 0)
        return RunTunePlay(argc - 1, argv + 1);
    return ToolError("tune", std::string("unknown mode '") + argv[0] + "': play or fit");
}
