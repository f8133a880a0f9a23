#pragma once
// nnue train: fits the network of eval/nnue/network.h to training records (tools/trainingdata.h)
// on every core asked, with no graphics processor. The loss is the squared distance between
// the sigmoid of the network's output and a target blending the sigmoid of the recorded score
// (lambda) with the game's result (1 - lambda), both from the side to move's view; Adam with a
// learning rate that falls along a cosine over the epochs; the data's last share (whole games)
// is held out and its loss shown each epoch, against the target and against the results alone. The
// network is written quantised, with the recipe (data, their generator's commands, this command,
// seed, epochs, final losses) in its header and in a text file beside it. Half the records, drawn
// anew each epoch, are trained on as their mirror images (files a to h) unless --mirror off.

#include <cstdint>
#include <string>
#include <vector>

struct TrainOptions {
    std::vector<std::string> data;
    std::string out;
    int epochs = 30;
    double lambda = 0.9; // weight of the score against the result
    bool mirror = true; // train on the records' mirror images (files a to h) half the time
    double learningRate = 0.003;
    int batch = 16384;
    int holdoutPercent = 5;
    int threads = 1;
    uint64_t seed = 1;
};

// "nnue train DATA... --out FILE [options]": 0, or TOOL_ERROR for a usage or input error.
int RunNnueTrain(int argc, char** argv);
