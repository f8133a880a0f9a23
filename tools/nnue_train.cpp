/*
 * Fits a small float network to recorded positions by gradient descent and writes it in whole
 * numbers for the engine. RunNnueTrain reads the records, sets the tail aside as held-out data,
 * and in each epoch shuffles the rest and passes it batch by batch to Trainer::Batch. There each
 * thread runs RunShare on its part with a gradient buffer of its own, and Step then sums the
 * buffers and moves the weights with Adam. The held-out records go through the same path without
 * gradients. After the last epoch QuantiseNetwork rounds the weights, and the file is written
 * together with a recipe of how it was made.
 */
#include "tools/nnue_train.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <thread>

#include "eval/nnue/network.h"
#include "eval/nnue/networkfile.h"
#include "tools/toolreport.h"
#include "tools/trainingdata.h"

namespace {

constexpr int H = nnue::NETWORK_HIDDEN;
constexpr int INPUTS = nnue::NETWORK_INPUTS;
// Dividing a score by this puts it on the scale of the float network's output, so that the same
// sigmoid serves both.
constexpr double SCALE = nnue::NETWORK_OUTPUT_SCALE;
// The float weights are kept where their quantised values fit: the first layer so that no sum
// of 32 pieces leaves 16 bits, the output within the vector code's bound.
constexpr float INPUT_WEIGHT_CLIP = 1.98f;
constexpr float OUTPUT_WEIGHT_CLIP
    = static_cast<float>(nnue::NETWORK_OUTPUT_WEIGHT_MAX) / nnue::NETWORK_QB;
// Starting weights are drawn evenly between minus and plus these values.
constexpr float INIT_INPUT = 0.1f;
constexpr float INIT_OUTPUT = 0.05f;
constexpr double ADAM_BETA1 = 0.9;
constexpr double ADAM_BETA2 = 0.999;
constexpr double ADAM_EPSILON = 1e-8;
// With 10 epochs the rate starts at its full value, is at 0.525 of it in epoch 6 and at about
// 0.073 in epoch 10. The share itself is approached but not reached, because progress stays below
// 1.
constexpr double LEARNING_RATE_FLOOR = 0.05; // the cosine ends at this share of the rate

// The float network the trainer fits; the same layout as the quantised one.
struct FloatNetwork {
    // One row of H weights per input: the row of input x starts at x * H. Rows are added up for
    // the pieces on the board, so their weights lie side by side.
    std::vector<float> inputWeights = std::vector<float>(INPUTS * H);
    std::vector<float> inputBias = std::vector<float>(H);
    // The first H belong to the view of the side to move, the second H to the other side's.
    std::vector<float> outputWeights = std::vector<float>(2 * H);
    float outputBias = 0;

    // For networks that serve as gradient buffers: RunShare adds to what is there, so they must be
    // emptied before each batch.
    void Clear()
    {
        std::fill(inputWeights.begin(), inputWeights.end(), 0.0f);
        std::fill(inputBias.begin(), inputBias.end(), 0.0f);
        std::fill(outputWeights.begin(), outputWeights.end(), 0.0f);
        outputBias = 0;
    }
};

// Running averages of the gradient (m) and of its square (v), one pair per weight. They start at 0
// and live through the whole training.
struct Adam {
    std::vector<float> m, v;
    explicit Adam(size_t n)
        : m(n)
        , v(n)
    {
    }
};

// A record's inputs from each side's view: [0] the side to move's, [1] the other's.
struct Inputs {
    // Only the first count entries of each row are filled; a board has at most 32 pieces.
    int index[2][32];
    int count = 0;
};

// The inputs of a record, its files mirrored (a to h) when mirror is set: the network sees no
// castling rights, so a position and its mirror image are worth the same to it.
bool RecordInputs(const TrainingRecord& r, bool mirror, Inputs& in)
{
    RecordPiece pieces[32];
    int n = 0;
    if (!UnpackRecord(r, pieces, n))
        return false;
    const int us = r.side;
    const int flip = mirror ? 7 : 0;
    for (int i = 0; i < n; ++i) {
        // The exclusive or with 7 turns the file round and leaves the rank alone: square 12
        // becomes 11 and square 0 becomes 7. With flip 0 nothing changes.
        const int square = pieces[i].square ^ flip;
        // Every piece is entered twice, once from each side's view, and the same first-layer
        // weights serve both.
        in.index[0][i] = nnue::InputIndex(us, pieces[i].colour, pieces[i].kind, square);
        in.index[1][i] = nnue::InputIndex(us ^ 1, pieces[i].colour, pieces[i].kind, square);
    }
    in.count = n;
    return true;
}

double Sigmoid(double x)
{
    return 1.0 / (1.0 + std::exp(-x));
}

// The game's result for the side to move: 1 won, 0.5 drawn, 0 lost.
double ResultOf(const TrainingRecord& r)
{
    // The stored result counts half points for White: 2 is a win, 1 a draw, 0 a loss. A White win
    // is therefore 1.0 with White to move and 0.0 with Black to move.
    const double result = r.result / 2.0;
    return r.side == 0 ? result : 1.0 - result;
}

// The target of a record for the side to move.
double Target(const TrainingRecord& r, double lambda)
{
    // The recorded score is White's and is turned to the side to move first. With lambda 0.7, a
    // score of 0 and a game won by that side, the target is 0.7 * 0.5 + 0.3 * 1 = 0.65.
    const int whiteScore = r.score;
    const double score = r.side == 0 ? whiteScore : -whiteScore;
    return lambda * Sigmoid(score / SCALE) + (1.0 - lambda) * ResultOf(r);
}

// Sums of squared errors: against the blended target, and against the game's result alone (a
// measure that does not depend on lambda).
struct Losses {
    double target = 0;
    double result = 0;
    size_t count = 0;

    // Adds sums and counts, not averages, so shares and batches of unequal size keep their right
    // weight; the division is left to Target and Result.
    void Add(const Losses& o)
    {
        target += o.target;
        result += o.result;
        count += o.count;
    }
    // 0 when no record was counted, as with an empty held-out share.
    [[nodiscard]] double Target() const
    {
        return count > 0 ? target / static_cast<double>(count) : 0;
    }
    [[nodiscard]] double Result() const
    {
        return count > 0 ? result / static_cast<double>(count) : 0;
    }
};

// One thread's share of a batch: adds its losses and, when grad is given, its gradients.
void RunShare(const FloatNetwork& net, const std::vector<TrainingRecord>& records,
    const uint32_t* order, size_t first, size_t last, double lambda, bool mirror,
    FloatNetwork* grad, Losses& losses)
{
    // Both views' sums before clipping; the backward pass reads them again to see which units were
    // clipped.
    std::vector<float> hidden(2 * H);
    std::vector<float> delta(2 * H);
    for (size_t i = first; i < last; ++i) {
        const TrainingRecord& r = records[order[i]];
        // The choice rests on the place i alone and needs no random generator in the threads, so
        // the number of threads does not change it. The shuffle gives a record a new place each
        // epoch, so over the epochs it can be seen both ways.
        Inputs in;
        // Training sees each record or its mirror image, by the record's place in this epoch's
        // order; the held-out loss is taken on the records as they are.
        if (!RecordInputs(r, grad != nullptr && mirror && (i * 0x9E3779B1u >> 7 & 1) != 0, in))
            continue;
        double out = net.outputBias;
        // Forward pass: per view, the bias plus the weight row of each piece present, then the
        // activation and the output weights. Inputs that are absent cost nothing.
        for (int view = 0; view < 2; ++view) {
            float* h = hidden.data() + view * H;
            std::copy(net.inputBias.begin(), net.inputBias.end(), h);
            for (int k = 0; k < in.count; ++k) {
                const float* w
                    = net.inputWeights.data() + static_cast<size_t>(in.index[view][k]) * H;
                for (int j = 0; j < H; ++j)
                    h[j] += w[j];
            }
            const float* ow = net.outputWeights.data() + view * H;
            float sum = 0;
            for (int j = 0; j < H; ++j) {
                // The activation is the clipped sum squared: 0.5 gives 0.25, 1.7 gives 1 and -0.3
                // gives 0.
                const float a = std::clamp(h[j], 0.0f, 1.0f);
                sum += a * a * ow[j];
            }
            out += sum;
        }
        const double p = Sigmoid(out);
        const double error = p - Target(r, lambda);
        losses.target += error * error;
        losses.result += (p - ResultOf(r)) * (p - ResultOf(r));
        losses.count += 1;
        // Held-out records end here: the losses are counted and nothing is learnt.
        if (grad == nullptr)
            continue;
        // The slope of the squared error with respect to the output before the sigmoid. With p 0.6
        // and a target of 0.5 it is 2 * 0.1 * 0.6 * 0.4 = 0.048.
        const auto dOut = static_cast<float>(2.0 * error * p * (1.0 - p));
        grad->outputBias += dOut;
        for (int view = 0; view < 2; ++view) {
            const float* h = hidden.data() + view * H;
            const float* ow = net.outputWeights.data() + view * H;
            float* gow = grad->outputWeights.data() + view * H;
            float* d = delta.data() + view * H;
            for (int j = 0; j < H; ++j) {
                const float a = std::clamp(h[j], 0.0f, 1.0f);
                gow[j] += dOut * a * a;
                // The square has slope 2a between the bounds and none outside them, so a clipped
                // unit passes nothing back to the first layer. The test needs h, because a alone
                // no longer shows on which side of a bound the sum lay.
                d[j] = h[j] > 0.0f && h[j] < 1.0f ? dOut * ow[j] * 2.0f * a : 0.0f;
            }
            // The bias is shared by both views and therefore collects a part from each.
            for (int j = 0; j < H; ++j)
                grad->inputBias[j] += d[j];
            // Only the rows of pieces on the board were added up, so only they receive a gradient,
            // and each receives the same one.
            for (int k = 0; k < in.count; ++k) {
                float* g = grad->inputWeights.data() + static_cast<size_t>(in.index[view][k]) * H;
                for (int j = 0; j < H; ++j)
                    g[j] += d[j];
            }
        }
    }
}

// One Adam step for n weights. g holds sums over the batch, and scale turns them into means. In
// the first step m is 0.1 times the gradient and correction1 is 0.1, so the quotient is the
// gradient itself, and each weight moves by about rate whatever the gradient's size. The pointers
// must all start at the same weight.
void AdamStep(float* w, const float* g, float* m, float* v, size_t n, double rate, double scale,
    double correction1, double correction2, float clip)
{
    for (size_t i = 0; i < n; ++i) {
        const double gi = g[i] * scale;
        m[i] = static_cast<float>(ADAM_BETA1 * m[i] + (1 - ADAM_BETA1) * gi);
        v[i] = static_cast<float>(ADAM_BETA2 * v[i] + (1 - ADAM_BETA2) * gi * gi);
        const double step
            = rate * (m[i] / correction1) / (std::sqrt(v[i] / correction2) + ADAM_EPSILON);
        // Clipped at every step and not just at the end, so the network is trained under the
        // limits that rounding will impose.
        w[i] = std::clamp(static_cast<float>(w[i] - step), -clip, clip);
    }
}

// Holds references to the options and records, which must outlive it. grads has one buffer per
// thread, and grads[0] also takes the sum of them all in Step.
struct Trainer {
    const TrainOptions& options;
    const std::vector<TrainingRecord>& records;
    FloatNetwork net;
    std::vector<FloatNetwork> grads;
    Adam adamInput { INPUTS * H }, adamBias { H }, adamOutput { 2 * H }, adamOutBias { 1 };
    int64_t steps = 0;

    Trainer(const TrainOptions& o, const std::vector<TrainingRecord>& r)
        : options(o)
        , records(r)
        , grads(static_cast<size_t>(o.threads))
    {
    }

    // The random start is needed: with all weights 0 every hidden sum would be 0, no gradient
    // would pass, and only the output bias would learn. The hidden and output biases do start at
    // 0. The same seed gives the same start.
    void Initialise()
    {
        std::mt19937_64 rng(options.seed);
        std::uniform_real_distribution<float> input(-INIT_INPUT, INIT_INPUT);
        std::uniform_real_distribution<float> output(-INIT_OUTPUT, INIT_OUTPUT);
        for (float& w : net.inputWeights)
            w = input(rng);
        for (float& w : net.outputWeights)
            w = output(rng);
    }

    // The losses over order[first, last), with a step of Adam at rate when training.
    Losses Batch(const uint32_t* order, size_t first, size_t last, bool train, double rate)
    {
        const int t = options.threads;
        std::vector<Losses> losses(static_cast<size_t>(t));
        std::vector<std::thread> pool;
        const size_t n = last - first;
        for (int i = 0; i < t; ++i) {
            // Neighbouring shares meet without a gap: 10 records on 4 threads are cut at 0, 2, 5,
            // 7 and 10. With fewer records than threads some shares are empty.
            const size_t a = first + n * static_cast<size_t>(i) / static_cast<size_t>(t);
            const size_t b = first + n * static_cast<size_t>(i + 1) / static_cast<size_t>(t);
            // No lock is needed: each thread writes its own gradient buffer and its own losses,
            // and the network is only read until all have joined. i, a and b are captured by value
            // because they change or end with the loop.
            pool.emplace_back([&, i, a, b] {
                FloatNetwork* g = train ? &grads[static_cast<size_t>(i)] : nullptr;
                if (g != nullptr)
                    g->Clear();
                RunShare(net, records, order, a, b, options.lambda, options.mirror, g,
                    losses[static_cast<size_t>(i)]);
            });
        }
        for (std::thread& th : pool)
            th.join();
        Losses all;
        for (const Losses& l : losses)
            all.Add(l);
        // Divides by the records counted, not by the batch length, because records that do not
        // unpack are skipped. With none counted there is no step.
        if (train && all.count > 0)
            Step(rate, 1.0 / static_cast<double>(all.count));
        return all;
    }

    // Sums the threads' gradients and takes one step, the first layer's rows shared out
    // among the threads.
    void Step(double rate, double scale)
    {
        // Counted up before use: at step 0 both corrections would be 0 and AdamStep would divide
        // by them. At step 1 they are 0.1 and 0.001, and they grow towards 1 as the averages fill.
        steps += 1;
        const double c1 = 1 - std::pow(ADAM_BETA1, static_cast<double>(steps));
        const double c2 = 1 - std::pow(ADAM_BETA2, static_cast<double>(steps));
        const int t = options.threads;
        std::vector<std::thread> pool;
        for (int i = 0; i < t; ++i) {
            pool.emplace_back([&, i] {
                const size_t total = static_cast<size_t>(INPUTS) * H;
                // The cut may fall inside a row, which does no harm, since each weight is updated
                // on its own.
                const size_t a = total * static_cast<size_t>(i) / static_cast<size_t>(t);
                const size_t b = total * static_cast<size_t>(i + 1) / static_cast<size_t>(t);
                float* g0 = grads[0].inputWeights.data();
                // Each thread adds the other buffers into grads[0] within its own range only, so
                // no two threads write the same element. Its range is complete before it takes the
                // step on it.
                for (int k = 1; k < t; ++k) {
                    const float* gk = grads[static_cast<size_t>(k)].inputWeights.data();
                    for (size_t j = a; j < b; ++j)
                        g0[j] += gk[j];
                }
                AdamStep(net.inputWeights.data() + a, g0 + a, adamInput.m.data() + a,
                    adamInput.v.data() + a, b - a, rate, scale, c1, c2, INPUT_WEIGHT_CLIP);
            });
        }
        for (std::thread& th : pool)
            th.join();
        // The remaining layers are small and are done on the calling thread.
        for (int k = 1; k < t; ++k) {
            const FloatNetwork& g = grads[static_cast<size_t>(k)];
            for (int j = 0; j < H; ++j)
                grads[0].inputBias[j] += g.inputBias[j];
            for (int j = 0; j < 2 * H; ++j)
                grads[0].outputWeights[j] += g.outputWeights[j];
            grads[0].outputBias += g.outputBias;
        }
        AdamStep(net.inputBias.data(), grads[0].inputBias.data(), adamBias.m.data(),
            adamBias.v.data(), H, rate, scale, c1, c2, INPUT_WEIGHT_CLIP);
        AdamStep(net.outputWeights.data(), grads[0].outputWeights.data(), adamOutput.m.data(),
            adamOutput.v.data(), 2 * H, rate, scale, c1, c2, OUTPUT_WEIGHT_CLIP);
        // A single value passed as an array of one. The wide limit leaves it practically free, as
        // the clip values of the weights do not apply to it.
        AdamStep(&net.outputBias, &grads[0].outputBias, adamOutBias.m.data(), adamOutBias.v.data(),
            1, rate, scale, c1, c2, 1e6f);
    }
};

// Rounds to the nearest whole number and keeps it within 16 bits, the same range on both sides of
// 0: 0.3 with factor 64 is 19.2 and becomes 19.
int16_t Quantise(float value, int factor)
{
    const long q = std::lround(static_cast<double>(value) * factor);
    return static_cast<int16_t>(std::clamp<long>(q, -32767, 32767));
}

// The first layer is scaled by NETWORK_QA and the output weights by NETWORK_QB. The output bias
// takes both factors and is therefore kept in 32 bits.
void QuantiseNetwork(const FloatNetwork& f, nnue::Network& n)
{
    for (size_t i = 0; i < f.inputWeights.size(); ++i)
        n.inputWeights[i] = Quantise(f.inputWeights[i], nnue::NETWORK_QA);
    for (int j = 0; j < H; ++j)
        n.inputBias[j] = Quantise(f.inputBias[j], nnue::NETWORK_QA);
    for (int j = 0; j < 2 * H; ++j)
        n.outputWeights[j] = std::clamp<int16_t>(Quantise(f.outputWeights[j], nnue::NETWORK_QB),
            -nnue::NETWORK_OUTPUT_WEIGHT_MAX, nnue::NETWORK_OUTPUT_WEIGHT_MAX);
    n.outputBias = static_cast<int32_t>(
        std::lround(static_cast<double>(f.outputBias) * nnue::NETWORK_QA * nnue::NETWORK_QB));
}

// A word that does not begin with -- is a data file, and several may be given; every option takes
// the word after it as its value. The first bad argument ends the reading.
bool ParseOptions(int argc, char** argv, TrainOptions& o)
{
    for (int i = 0; i < argc; ++i) {
        const std::string name = argv[i];
        if (name.rfind("--", 0) != 0) {
            o.data.push_back(name);
            continue;
        }
        if (i + 1 >= argc) {
            ToolError("nnue", "train: " + name + " needs a value");
            return false;
        }
        const char* value = argv[++i];
        bool ok = true;
        if (name == "--out") {
            o.out = value;
        } else if (name == "--epochs") {
            ok = ParseToolNumber("nnue", "epochs", value, 1, 10000, o.epochs);
        } else if (name == "--batch") {
            ok = ParseToolNumber("nnue", "batch", value, 1, 1 << 22, o.batch);
        } else if (name == "--holdout") {
            ok = ParseToolNumber("nnue", "holdout", value, 0, 50, o.holdoutPercent);
        } else if (name == "--threads") {
            ok = ParseToolNumber("nnue", "threads", value, 1, 256, o.threads);
        } else if (name == "--mirror") {
            const std::string word = value;
            ok = word == "on" || word == "off";
            o.mirror = word == "on";
            if (!ok)
                ToolError("nnue", "train: --mirror is on or off, not '" + word + "'");
        } else if (name == "--lambda") {
            ok = ParseToolReal("nnue", "train: lambda", value, 0.0, 1.0, false, o.lambda);
        } else if (name == "--lr") {
            ok = ParseToolReal("nnue", "train: lr", value, 1e-7, 1.0, false, o.learningRate);
        } else if (name == "--seed") {
            char* end = nullptr;
            o.seed = std::strtoull(value, &end, 10);
            // The minus sign is refused because strtoull would wrap it into a large positive
            // number.
            ok = *value != '\0' && *value != '-' && *end == '\0';
            if (!ok)
                ToolError("nnue", std::string("train: seed '") + value + "' is no number");
        } else {
            ToolError("nnue", "train: unknown option '" + name + "'");
            ok = false;
        }
        if (!ok)
            return false;
    }
    if (o.data.empty() || o.out.empty()) {
        ToolError("nnue", "train: DATA... and --out FILE are needed");
        return false;
    }
    return true;
}

// The text of a file, or empty.
std::string FileText(const std::string& name)
{
    // A file that is missing and one that is empty look the same to the caller.
    std::string text;
    if (std::FILE* f = std::fopen(name.c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

} // namespace

int RunNnueTrain(int argc, char** argv)
{
    TrainOptions options;
    if (!ParseOptions(argc, argv, options))
        return TOOL_ERROR;
    std::vector<TrainingRecord> records;
    std::string why;
    if (!ReadTrainingFiles(options.data, records, why))
        return ToolError("nnue", "train: " + why);
    // With at least two records and at most 50 percent held out, at least one is left to train on.
    if (records.size() < 2)
        return ToolError("nnue", "train: fewer than two records in the data");
    // The order holds 32-bit indices, which take half the memory of size_t on a 64-bit system.
    if (records.size() > UINT32_MAX)
        return ToolError("nnue", "train: more than 2^32 records");

    // The held-out share is the data's tail: whole games (but the first), unseen in training.
    std::vector<uint32_t> order(records.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<uint32_t>(i);
    // A generator apart from the one for the starting weights, with its seed altered so that the
    // two do not run through the same numbers.
    std::mt19937_64 shuffle(options.seed ^ 0x5DEECE66Dull);
    // Rounds down: 10 percent of 1050 records is 105 held out and 945 trained on, while 1 percent
    // of 50 is none, and the held-out loss is then printed as 0.
    const size_t held = records.size() * static_cast<size_t>(options.holdoutPercent) / 100;
    const size_t trained = records.size() - held;

    auto trainer = std::make_unique<Trainer>(options, records);
    trainer->Initialise();
    std::printf("training on %zu positions, %zu held out, %d epochs, %d threads\n", trained, held,
        options.epochs, options.threads);
    std::fflush(stdout);
    // Declared outside the loop because the recipe reports the values of the last epoch.
    Losses trainLosses;
    Losses heldLosses;
    for (int epoch = 1; epoch <= options.epochs; ++epoch) {
        const auto start = std::chrono::steady_clock::now();
        const double progress = static_cast<double>(epoch - 1) / options.epochs;
        const double rate = options.learningRate
            * (LEARNING_RATE_FLOOR
                + (1 - LEARNING_RATE_FLOOR) * 0.5 * (1 + std::cos(M_PI * progress)));
        // Shuffles the first part only. If the tail took part, held-out records would slip into
        // training and their loss would no longer measure unseen positions.
        std::shuffle(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(trained), shuffle);
        trainLosses = {};
        // The last batch may be shorter. Each batch is measured before its own step, so the train
        // loss is an average over weights that change during the epoch.
        for (size_t first = 0; first < trained; first += static_cast<size_t>(options.batch))
            trainLosses.Add(trainer->Batch(order.data(), first,
                std::min(trained, first + static_cast<size_t>(options.batch)), true, rate));
        heldLosses = {};
        // Batches here merely divide the work: no step is taken, so the weights stay as the epoch
        // left them and the rate of 0 is unused.
        for (size_t first = trained; first < records.size();
             first += static_cast<size_t>(options.batch))
            heldLosses.Add(trainer->Batch(order.data(), first,
                std::min(records.size(), first + static_cast<size_t>(options.batch)), false, 0));
        const double seconds
            = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("epoch %d: train loss %.6f, held-out loss %.6f (against the results %.6f), "
                    "rate %.6f, %.0f positions a second\n",
            epoch, trainLosses.Target(), heldLosses.Target(), heldLosses.Result(), rate,
            static_cast<double>(trainLosses.count + heldLosses.count)
                / (seconds > 0 ? seconds : 1e-9));
        std::fflush(stdout);
    }

    // The recipe: this command, the data and what made them, the losses.
    std::string recipe = "trainer: tolvane-tool nnue train";
    for (int i = 0; i < argc; ++i)
        recipe += std::string(" ") + argv[i];
    char settings[256];
    std::snprintf(settings, sizeof settings,
        "\nseed %llu, epochs %d, lambda %.3f, learning rate %g, batch %d, held out %d %%, "
        "mirror images %s\n",
        static_cast<unsigned long long>(options.seed), options.epochs, options.lambda,
        options.learningRate, options.batch, options.holdoutPercent, options.mirror ? "on" : "off");
    recipe += settings;
    for (const std::string& name : options.data) {
        recipe += "data: " + name + "\n";
        const std::string made = FileText(name + ".txt");
        recipe += made.empty() ? "  (no generator record beside it)\n" : "  generator: " + made;
    }
    char losses[160];
    std::snprintf(losses, sizeof losses,
        "positions %zu (%zu held out), final train loss %.6f, held-out loss %.6f\n", records.size(),
        held, trainLosses.Target(), heldLosses.Target());
    recipe += losses;

    // Rounded once, after the last epoch. The losses reported above are those of the float
    // network, not of this one.
    auto quantised = std::make_unique<nnue::Network>();
    QuantiseNetwork(trainer->net, *quantised);
    if (!nnue::WriteNetworkFile(options.out, *quantised, recipe))
        return ToolError("nnue", "train: " + options.out + " cannot be written");
    // The recipe is already in the network file; this copy is for reading, and failing to open it
    // does not fail the command.
    if (std::FILE* text = std::fopen((options.out + ".txt").c_str(), "w")) {
        std::fputs(recipe.c_str(), text);
        std::fclose(text);
    }
    std::printf("wrote %s\n", options.out.c_str());
    return 0;
}
