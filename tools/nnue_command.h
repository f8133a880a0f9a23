#pragma once
// nnue: the network's tools. gen plays the engine's own games into training data
// (tools/nnue_gen.h); train fits a network file to such data (tools/nnue_train.h); fens writes
// the data as labelled positions for the hand-made evaluation's tuner (tune fit).

constexpr const char* NNUE_ARGUMENTS
    = "gen --out FILE [--games N] [--nodes N] [--threads N] [--seed S] [--random-plies N] "
      "[--progress S] [--eval hce|builtin|NETWORK] | train DATA... --out FILE [--epochs N] "
      "[--lambda L] [--lr R] "
      "[--batch N] [--holdout PERCENT] [--threads N] [--seed S] [--mirror on|off] | fens DATA... "
      "--out FILE [--lambda L]";
constexpr const char* NNUE_SUMMARY
    = "gen: self-play of the modern search at N nodes a move (default 5000) from random starts, "
      "on N processes, with the hand-made evaluation or a network (--eval), each kept position "
      "with its score and the game's result appended to "
      "FILE (32 bytes each), FILE.txt gets the command; train: a network fitted to the data "
      "(sigmoid of the score blended with the result by L), a line per epoch, written to FILE "
      "with its recipe (also in FILE.txt); fens: the records as 'FEN;P' lines for tune fit (P "
      "White's expected score from the recorded score, blended with the result by L)";
constexpr int NNUE_MAX_ARGUMENTS = 64;

// "nnue gen ..." or "nnue train ...": 0, or TOOL_ERROR for a usage or input error.
int RunNnueCommand(int argc, char** argv);
