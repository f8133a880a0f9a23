#include "tools/nnue_command.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/nnue_gen.h"
#include "tools/nnue_train.h"
#include "tools/toolreport.h"
#include "tools/trainingdata.h"

namespace {

// The tuner's scale: a label is 1 / (1 + 10^(-score / 1600)) for a score in 1/400 pawn.
constexpr double TUNE_LABEL_SCALE = 1600;

// The longest stretch of the scores: more would turn every label into a win or a loss.
constexpr double MAX_LABEL_STRETCH = 4;

// "fens DATA... --out FILE [--lambda L] [--stretch F]": every record as "FEN;P", P White's
// expected score, lambda times the chance of the recorded score times F on the tuner's scale
// plus (1 - lambda) times the game's result; the header lines (starting "#") name the data and
// what made them. F gives the labels the scale of the evaluation that is fitted to them, so
// that a fit moves the weights' proportions and not their size.
int RunNnueFens(int argc, char** argv)
{
    std::vector<std::string> data;
    std::string out;
    double lambda = 1.0;
    double stretch = 1.0;
    for (int i = 0; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (word == "--lambda" && i + 1 < argc) {
            if (!ParseToolReal("nnue", "fens: lambda", argv[++i], 0, 1, false, lambda))
                return TOOL_ERROR;
        } else if (word == "--stretch" && i + 1 < argc) {
            if (!ParseToolReal(
                    "nnue", "fens: stretch", argv[++i], 0, MAX_LABEL_STRETCH, true, stretch))
                return TOOL_ERROR;
        } else if (word.rfind("--", 0) == 0) {
            return ToolError("nnue", "fens: unknown option '" + word + "'");
        } else {
            data.push_back(word);
        }
    }
    if (data.empty() || out.empty())
        return ToolError("nnue", "fens: DATA... and --out FILE are needed");
    std::vector<TrainingRecord> records;
    std::string why;
    if (!ReadTrainingFiles(data, records, why))
        return ToolError("nnue", "fens: " + why);
    std::FILE* file = std::fopen(out.c_str(), "w");
    if (file == nullptr)
        return ToolError("nnue", "fens: " + out + " cannot be written");
    std::fprintf(file, "# %zu positions of the modern search's own games, lambda %g, stretch %g:\n",
        records.size(), lambda, stretch);
    for (const std::string& name : data) {
        std::FILE* recipe = std::fopen((name + ".txt").c_str(), "r");
        char line[4096];
        while (recipe != nullptr && std::fgets(line, sizeof line, recipe) != nullptr)
            std::fprintf(file, "#     %s", line);
        if (recipe != nullptr)
            std::fclose(recipe);
    }
    size_t written = 0;
    for (const TrainingRecord& r : records) {
        RecordPiece pieces[32];
        int count = 0;
        if (!UnpackRecord(r, pieces, count))
            continue;
        const double chance = 1.0 / (1.0 + std::pow(10.0, -r.score * stretch / TUNE_LABEL_SCALE));
        const double p = lambda * chance + (1 - lambda) * r.result / 2.0;
        std::fprintf(file, "%s;%.4f\n", RecordFen(r, pieces, count).c_str(), p);
        ++written;
    }
    if (std::fclose(file) != 0)
        return ToolError("nnue", "fens: " + out + " could not be written whole");
    std::printf("%zu positions written to %s\n", written, out.c_str());
    return 0;
}

} // namespace

int RunNnueCommand(int argc, char** argv)
{
    if (argc >= 1 && std::strcmp(argv[0], "gen") == 0)
        return RunNnueGen(argc - 1, argv + 1);
    if (argc >= 1 && std::strcmp(argv[0], "train") == 0)
        return RunNnueTrain(argc - 1, argv + 1);
    if (argc >= 1 && std::strcmp(argv[0], "fens") == 0)
        return RunNnueFens(argc - 1, argv + 1);
    return ToolError("nnue", "gen, train or fens is needed");
}
