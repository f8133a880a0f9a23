#pragma once
// nnue gen: training data from the engine's own games. The modern search plays itself at a
// fixed node count a move from starts made of random legal moves, and each kept position (not
// in check, its best move no capture or promotion, no mate score) is written with the search's
// score and the game's result (tools/trainingdata.h). Games are shared among processes, one a
// core asked; each game follows from the seed and its number alone, so a run is repeatable,
// and the file is appended to, so that a run can be continued (with another seed). SIGTERM or
// SIGINT stops a run after the games in play, keeping whole records.

#include <cstdint>
#include <string>

struct GenOptions {
    std::string out;
    int games = 100;
    int nodes = 5000;
    int threads = 1;
    uint64_t seed = 1;
    int randomPlies = 8; // random moves of the start: this many or one more
    int progressSeconds = 10;
    std::string eval = "hce"; // the evaluation that plays: hce, builtin or a network file
};

// "nnue gen --out FILE [--games N] [--nodes N] [--threads N] [--seed S] [--random-plies N]
// [--progress S] [--eval hce|builtin|NETWORK]": 0, or TOOL_ERROR for a usage or input error.
int RunNnueGen(int argc, char** argv);
