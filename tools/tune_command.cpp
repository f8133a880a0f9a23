#include "tools/tune_command.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "engine/game.h"
#include "engine/gamesetup.h"
#include "eval/evaluate.h"
#include "eval/modern/evaluate_modern.h"
#include "eval/modern/weights.h"
#include "eval/prepare.h"
#include "search/classic/budget.h"
#include "search/request.h"
#include "search/searchroot.h"
#include "tools/toolreport.h"
#include "tools/toolsearch.h"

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
std::string GameFen(const Game& game)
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
    fen += CastlingField(game.position, game.castlingNotation);
    fen += " - 0 1";
    return fen;
}

int LegalMoves(Move* out)
{
    Game& game = ToolGame();
    int n = 0;
    for (const Move* m = game.moveList; *m != 0; ++m)
        if (!(*m & MOVE_ILLEGAL))
            out[n++] = *m & MOVE_LOW_MASK;
    return n;
}

bool IsQuietMove(Move move)
{
    Game& game = ToolGame();
    return game.board[MoveTo(move)] == EMPTY && MoveKind(move) != MOVE_EN_PASSANT
        && !IsPromotion(move);
}

// One game; appends "FEN;RESULT" for each quiet position kept, RESULT from White's side.
void PlayOneGame(int depth, std::vector<std::string>& lines)
{
    Game& game = ToolGame();
    game.NewGame();
    game.SetupStart();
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
            Position here = game.position;
            const bool quiet = IsQuietMove(move) && !KingAttacked(game.sideToMove, here)
                && r.score != SCORE_NONE && std::abs(r.score) < ADJUDICATE_SCORE;
            if (quiet)
                kept.push_back(GameFen(game));
            const int whiteScore = game.sideToMove == WHITE ? r.score : -r.score;
            if (r.score != SCORE_NONE && std::abs(whiteScore) >= ADJUDICATE_SCORE) {
                if (++decisive >= ADJUDICATE_PLIES) {
                    result = whiteScore > 0 ? 1.0 : 0.0;
                    break;
                }
            } else {
                decisive = 0;
            }
        }
        const int mover = game.sideToMove;
        const int played = game.PlayMove(move);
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

// Fitting: the learning rate of the Adam steps (in weight units), its moment decays, the range
// searched for K, the share of positions held out to check the fit, and the longest data line.
constexpr double LEARNING_RATE = 2.0;
constexpr double ADAM_BETA1 = 0.9;
constexpr double ADAM_BETA2 = 0.999;
constexpr double ADAM_EPSILON = 1e-8;
// The labels are chances of a score in the labeller's centipawns, 1 / (1 + 10^(-cp / 400)):
// with K = ln 10 / 1600 the evaluation's pawn of 400 units is the labeller's pawn. The best K
// for a table (found by search between K_LOW and K_HIGH) is shown beside it.
constexpr double LABEL_K = 2.302585092994046 / 1600;
constexpr double K_LOW = 1e-5;
constexpr double K_HIGH = 0.02;
constexpr int K_SEARCH_STEPS = 60;
// The pull of every weight back to its value in the table the fit starts from, per unit of the
// mean gradient: it keeps rarely seen entries (a queen reaching 27 squares) from wandering on
// the noise of a few positions while it hardly moves the ones seen everywhere.
constexpr double PULL_TO_START = 1e-10;
constexpr int HOLD_OUT_EVERY = 10; // every tenth position checks the fit, the rest train it
constexpr int MAX_EPOCHS = 100000;
constexpr int REPORT_EPOCHS = 8; // progress lines over the run
constexpr size_t MAX_LINE = 512;

// One term of a position: a weight and White's count minus Black's.
struct TermCount {
    uint16_t weight;
    int16_t count;
};

// A labelled position: its terms (a run of the data's term list), phase, scale and label.
struct Sample {
    uint32_t first;
    uint16_t count;
    uint8_t phase;
    uint8_t scale;
    float label; // chance of a White win
    int classicScore; // the engine's own evaluation, White's view
};

struct TuneData {
    std::vector<TermCount> terms;
    std::vector<Sample> samples;
    std::vector<std::string> comments; // the data's '#' lines: how it was made
};

double Sigmoid(double x)
{
    return 1.0 / (1.0 + std::exp(-x));
}

// The model's evaluation of a sample, White's point of view.
double LinearEval(const TuneData& data, const Sample& s, const double* mg, const double* eg)
{
    double m = 0;
    double e = 0;
    for (uint32_t i = s.first; i < s.first + s.count; ++i) {
        m += data.terms[i].count * mg[data.terms[i].weight];
        e += data.terms[i].count * eg[data.terms[i].weight];
    }
    const double p = s.phase / static_cast<double>(MODERN_PHASE_MAX);
    return m * p + e * (1 - p) * s.scale / MODERN_SCALE_NORMAL;
}

bool Trains(size_t index)
{
    return index % HOLD_OUT_EVERY != 0;
}

// Mean squared error of sigmoid(k * eval) over the training or the held-out positions.
double Error(const TuneData& data, const double* mg, const double* eg, double k, bool training)
{
    double sum = 0;
    size_t n = 0;
    for (size_t i = 0; i < data.samples.size(); ++i) {
        if (Trains(i) != training)
            continue;
        const double d
            = data.samples[i].label - Sigmoid(k * LinearEval(data, data.samples[i], mg, eg));
        sum += d * d;
        ++n;
    }
    return n > 0 ? sum / static_cast<double>(n) : 0;
}

// The same for the engine's own evaluation.
double ClassicError(const TuneData& data, double k)
{
    double sum = 0;
    for (const Sample& s : data.samples) {
        const double d = s.label - Sigmoid(k * s.classicScore);
        sum += d * d;
    }
    return data.samples.empty() ? 0 : sum / static_cast<double>(data.samples.size());
}

// The mean distance in pawns between an evaluation (White's view, 1/400 pawn) and the score
// behind each held-out label, leaving out the labels of won or lost positions.
template <typename EvalOf> double MeanPawnGap(const TuneData& data, EvalOf eval)
{
    constexpr double decided = 0.01;
    double sum = 0;
    size_t n = 0;
    for (size_t i = 0; i < data.samples.size(); ++i) {
        const double p = data.samples[i].label;
        if (Trains(i) || p < decided || p > 1 - decided)
            continue;
        const double labelPawns = -4 * std::log10(1 / p - 1); // cp = -400 log10(1 / p - 1)
        sum += std::abs(eval(data.samples[i]) / PAWN_VALUE - labelPawns);
        ++n;
    }
    return n > 0 ? sum / static_cast<double>(n) : 0;
}

// The K of least error, by golden-section search on a log scale.
template <typename ErrorOf> double BestK(ErrorOf error)
{
    double low = std::log(K_LOW);
    double high = std::log(K_HIGH);
    const double ratio = (std::sqrt(5.0) - 1) / 2;
    for (int step = 0; step < K_SEARCH_STEPS; ++step) {
        const double a = high - ratio * (high - low);
        const double b = low + ratio * (high - low);
        if (error(std::exp(a)) < error(std::exp(b)))
            high = b;
        else
            low = a;
    }
    return std::exp((low + high) / 2);
}

// Reads "FEN;P" lines (and '#' comment lines); false after saying what is wrong.
bool ReadTuneData(const char* path, TuneData& data)
{
    Game& game = ToolGame();
    std::FILE* in = std::fopen(path, "r");
    if (in == nullptr)
        return ToolError("tune", std::string("cannot read '") + path + "'"), false;
    char line[MAX_LINE];
    long number = 0;
    bool ok = true;
    while (ok && std::fgets(line, sizeof line, in) != nullptr) {
        ++number;
        const std::string where = std::string(path) + " line " + std::to_string(number);
        const size_t length = std::strlen(line);
        if (length + 1 == sizeof line && line[length - 1] != '\n') {
            ok = ToolError("tune", where + ": too long") == 0;
            break;
        }
        size_t n = length;
        while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r'))
            line[--n] = '\0';
        if (line[0] == '\0')
            continue;
        if (line[0] == '#') {
            data.comments.emplace_back(line + 1);
            continue;
        }
        char* semicolon = std::strrchr(line, ';');
        char* end = nullptr;
        const double label = semicolon != nullptr ? std::strtod(semicolon + 1, &end) : -1;
        if (semicolon == nullptr || end == semicolon + 1 || *end != '\0'
            || !(label >= 0 && label <= 1)) {
            ok = ToolError("tune", where + ": not FEN;P with P from 0 to 1") == 0;
            break;
        }
        *semicolon = '\0';
        const int setup = SetupFromFen(game, line);
        if (setup != 0) {
            RefuseFen("tune", line, setup);
            ok = false;
            break;
        }
        game.SaveToPosition();
        Position position = game.position;
        const int side = game.sideToMove;
        ModernTrace trace;
        EvaluateModernTraced(side, position, trace);

        Sample s {};
        s.first = static_cast<uint32_t>(data.terms.size());
        for (int w = 0; w < MODERN_WEIGHT_COUNT; ++w) {
            const int count = trace.coefficient[w][WHITE] - trace.coefficient[w][BLACK];
            if (count != 0)
                data.terms.push_back({ static_cast<uint16_t>(w), static_cast<int16_t>(count) });
        }
        s.count = static_cast<uint16_t>(data.terms.size() - s.first);
        s.phase = static_cast<uint8_t>(trace.phase);
        s.scale = static_cast<uint8_t>(trace.scale);
        s.label = static_cast<float>(label);
        Position root = game.position;
        PrepareSearchRoot(root);
        PrepareEvaluation(root);
        const int classic = Evaluate(side, root, 0);
        s.classicScore = side == WHITE ? classic : -classic;
        data.samples.push_back(s);
    }
    std::fclose(in);
    if (ok && data.samples.empty())
        ok = ToolError("tune", std::string(path) + ": no positions") == 0;
    return ok;
}

// Adam steps on the weights over every training position per epoch.
void Fit(
    const TuneData& data, double k, int epochs, std::vector<double>& mg, std::vector<double>& eg)
{
    const size_t n = MODERN_WEIGHT_COUNT;
    std::vector<double> gradMg(n), gradEg(n), m1(2 * n, 0), m2(2 * n, 0);
    const std::vector<double> startMg = mg;
    const std::vector<double> startEg = eg;
    std::vector<bool> fixed(n, false);
    for (const ModernTerm& term : modernTerms)
        for (int w = term.first; w < term.first + term.count; ++w)
            fixed[w] = !term.tuned;
    size_t training = 0;
    for (size_t i = 0; i < data.samples.size(); ++i)
        training += Trains(i) ? 1 : 0;
    const double perSample = 1.0 / static_cast<double>(std::max<size_t>(training, 1));
    for (int epoch = 1; epoch <= epochs; ++epoch) {
        std::fill(gradMg.begin(), gradMg.end(), 0);
        std::fill(gradEg.begin(), gradEg.end(), 0);
        for (size_t i = 0; i < data.samples.size(); ++i) {
            if (!Trains(i))
                continue;
            const Sample& s = data.samples[i];
            const double out = Sigmoid(k * LinearEval(data, s, mg.data(), eg.data()));
            const double common = (out - s.label) * out * (1 - out) * k;
            const double p = s.phase / static_cast<double>(MODERN_PHASE_MAX);
            const double toMg = common * p;
            const double toEg = common * (1 - p) * s.scale / MODERN_SCALE_NORMAL;
            for (uint32_t t = s.first; t < s.first + s.count; ++t) {
                gradMg[data.terms[t].weight] += toMg * data.terms[t].count;
                gradEg[data.terms[t].weight] += toEg * data.terms[t].count;
            }
        }
        const double correction1 = 1 - std::pow(ADAM_BETA1, epoch);
        const double correction2 = 1 - std::pow(ADAM_BETA2, epoch);
        for (size_t w = 0; w < 2 * n; ++w) {
            if (fixed[w % n])
                continue;
            double& value = w < n ? mg[w] : eg[w - n];
            const double start = w < n ? startMg[w] : startEg[w - n];
            const double g
                = (w < n ? gradMg[w] : gradEg[w - n]) * perSample + PULL_TO_START * (value - start);
            m1[w] = ADAM_BETA1 * m1[w] + (1 - ADAM_BETA1) * g;
            m2[w] = ADAM_BETA2 * m2[w] + (1 - ADAM_BETA2) * g * g;
            value -= LEARNING_RATE * (m1[w] / correction1)
                / (std::sqrt(m2[w] / correction2) + ADAM_EPSILON);
        }
        if (epoch % std::max(1, epochs / REPORT_EPOCHS) == 0)
            std::printf(
                "epoch %d: error %.6f\n", epoch, Error(data, mg.data(), eg.data(), k, true));
    }
}

// The weight table as the source of eval/modern/weights.cpp.
bool WriteWeightTable(const char* path, const std::string& command, const TuneData& data,
    const std::vector<int>& mg, const std::vector<int>& eg)
{
    std::FILE* out = std::fopen(path, "w");
    if (out == nullptr)
        return ToolError("tune", std::string("cannot write '") + path + "'"), false;
    // The whole file is left as written: the data's comments may run past the line limit.
    std::fprintf(out, "// clang-format off\n");
    std::fprintf(out,
        "// The modern evaluation's weights, middlegame and endgame, in 1/400 pawn. Made by\n");
    std::fprintf(out, "//     %s\n", command.c_str());
    std::fprintf(
        out, "// (from the table the tool was built with) on %zu positions", data.samples.size());
    for (const std::string& c : data.comments)
        std::fprintf(out, "\n//%s", c.c_str());
    std::fprintf(out, "\n// Run it again rather than edit the table.\n\n");
    std::fprintf(out, "#include \"eval/modern/weights.h\"\n\n");
    std::fprintf(out, "const WeightPair modernWeights[MODERN_WEIGHT_COUNT] = {\n");
    for (const ModernTerm& term : modernTerms) {
        std::fprintf(out, "    // %s\n", term.name);
        for (int i = 0; i < term.count; ++i) {
            const int w = term.first + i;
            std::fprintf(out, "%s{ %d, %d },%s", i % 8 == 0 ? "    " : " ", mg[w], eg[w],
                i % 8 == 7 || i + 1 == term.count ? "\n" : "");
        }
    }
    std::fprintf(out, "};\n");
    return std::fclose(out) == 0;
}

int RunTuneFit(int argc, char** argv)
{
    if (argc < 1 || argc > 3)
        return ToolError("tune", "fit needs DATA [EPOCHS [OUT]]");
    int epochs = 200;
    if (argc >= 2 && !ParseToolNumber("tune", "epochs", argv[1], 0, MAX_EPOCHS, epochs))
        return TOOL_ERROR;
    if (!PrepareToolSearch("tune"))
        return 1;
    TuneData data;
    if (!ReadTuneData(argv[0], data))
        return TOOL_ERROR;

    std::vector<double> mg(MODERN_WEIGHT_COUNT), eg(MODERN_WEIGHT_COUNT);
    for (int w = 0; w < MODERN_WEIGHT_COUNT; ++w) {
        mg[w] = modernWeights[w].mg;
        eg[w] = modernWeights[w].eg;
    }
    const double k = LABEL_K;
    const double startK
        = BestK([&](double x) { return Error(data, mg.data(), eg.data(), x, true); });
    const double classicK = BestK([&](double x) { return ClassicError(data, x); });
    std::printf("positions %zu (%zu held out), K %.6g (the starting table's best K %.6g)\n",
        data.samples.size(), (data.samples.size() + HOLD_OUT_EVERY - 1) / HOLD_OUT_EVERY, k,
        startK);
    std::printf("engine's own evaluation: error %.6f at K, %.6f at its best K %.6g\n",
        ClassicError(data, k), ClassicError(data, classicK), classicK);
    const double before = Error(data, mg.data(), eg.data(), k, true);
    const double gapBefore = MeanPawnGap(
        data, [&](const Sample& s) { return LinearEval(data, s, mg.data(), eg.data()); });
    const double heldBefore = Error(data, mg.data(), eg.data(), k, false);

    Fit(data, k, epochs, mg, eg);

    std::vector<int> mgOut(MODERN_WEIGHT_COUNT), egOut(MODERN_WEIGHT_COUNT);
    std::vector<double> mgRounded(MODERN_WEIGHT_COUNT), egRounded(MODERN_WEIGHT_COUNT);
    for (int w = 0; w < MODERN_WEIGHT_COUNT; ++w) {
        mgOut[w] = static_cast<int>(std::lround(std::clamp(mg[w], -32000.0, 32000.0)));
        egOut[w] = static_cast<int>(std::lround(std::clamp(eg[w], -32000.0, 32000.0)));
        mgRounded[w] = mgOut[w];
        egRounded[w] = egOut[w];
    }
    const double after = Error(data, mgRounded.data(), egRounded.data(), k, true);
    const double heldAfter = Error(data, mgRounded.data(), egRounded.data(), k, false);
    std::printf("held-out error before %.6f after %.6f\n", heldBefore, heldAfter);
    const double gapAfter = MeanPawnGap(data,
        [&](const Sample& s) { return LinearEval(data, s, mgRounded.data(), egRounded.data()); });
    const double gapClassic
        = MeanPawnGap(data, [](const Sample& s) { return static_cast<double>(s.classicScore); });
    std::printf("held-out mean gap to the labels' scores in pawns: before %.3f after %.3f, the "
                "engine's own evaluation %.3f\n",
        gapBefore, gapAfter, gapClassic);
    std::printf("error before %.6f after %.6f\n", before, after);

    if (argc == 3) {
        std::string command = "tolvane-tool tune fit";
        for (int i = 0; i < argc; ++i)
            command += std::string(" ") + argv[i];
        if (!WriteWeightTable(argv[2], command, data, mgOut, egOut))
            return TOOL_ERROR;
    }
    return 0;
}

// The modern evaluation of one position term by term: White's counts minus Black's times the
// weights, middlegame and endgame, then the phase, the endgame scale and the score.
int RunTuneEval(int argc, char** argv)
{
    Game& game = ToolGame();
    if (argc != 1)
        return ToolError("tune", "eval needs FEN");
    const int setup = SetupFromFen(game, argv[0]);
    if (setup != 0)
        return RefuseFen("tune", argv[0], setup);
    game.SaveToPosition();
    Position position = game.position;
    ModernTrace trace;
    const int score = EvaluateModernTraced(game.sideToMove, position, trace);
    for (const ModernTerm& term : modernTerms) {
        int mg = 0;
        int eg = 0;
        for (int w = term.first; w < term.first + term.count; ++w) {
            const int count = trace.coefficient[w][WHITE] - trace.coefficient[w][BLACK];
            mg += count * modernWeights[w].mg;
            eg += count * modernWeights[w].eg;
        }
        std::printf("%-88s %6d %6d\n", term.name, mg, eg);
    }
    std::printf("phase %d of %d, endgame scale %d of %d\n", trace.phase, MODERN_PHASE_MAX,
        trace.scale, MODERN_SCALE_NORMAL);
    std::printf("%d\n", score);
    return 0;
}

} // namespace

int RunTuneCommand(int argc, char** argv)
{
    if (std::strcmp(argv[0], "play") == 0)
        return RunTunePlay(argc - 1, argv + 1);
    if (std::strcmp(argv[0], "fit") == 0)
        return RunTuneFit(argc - 1, argv + 1);
    if (std::strcmp(argv[0], "eval") == 0)
        return RunTuneEval(argc - 1, argv + 1);
    return ToolError("tune", std::string("unknown mode '") + argv[0] + "': play, fit or eval");
}
