#pragma once
// The tuning of the modern evaluation's weights. `tune play` makes the raw positions: fast games
// of the engine with itself (a few random moves first, an odd random move later, for variety),
// keeping the quiet positions of each game with the game's result. `tune fit` reads labelled
// positions (FEN;P, P the chance of a White win from 0 to 1), extracts the evaluation's terms of
// each once, and fits the weights by gradient descent on the squared error of sigmoid(K * eval)
// against the labels; it prints the error before and after and writes the weight table.

// tune play OUT GAMES [DEPTH [SEED]]: self-play games at DEPTH, their quiet positions written as
// "FEN;RESULT". tune fit DATA [EPOCHS [OUT]]: the modern evaluation's weights fitted to labelled
// positions, the error before and after, the table written to OUT. tune eval FEN: the modern
// evaluation term by term, its score for the side to move on the last line.
constexpr const char* TUNE_ARGUMENTS
    = "play OUT GAMES [DEPTH [SEED]] | fit DATA [EPOCHS [OUT]] | eval FEN";
constexpr const char* TUNE_SUMMARY
    = "play: quiet positions of fast self-play games with their results; fit: the modern "
      "evaluation's weights fitted to labelled positions (FEN;P), the error before and after; "
      "eval: the modern evaluation of FEN term by term, its score on the last line";
constexpr int TUNE_MAX_ARGUMENTS = 5;
int RunTuneCommand(int argc, char** argv);
