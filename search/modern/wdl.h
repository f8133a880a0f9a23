#pragma once
// The modern search's win, draw and loss chances of a score: a model fitted to its own games
// (the constants in wdl.cpp say how), for UCI_ShowWDL.

namespace modern {

// Chances in permille for the side the score is for; they add up to 1000.
struct WdlChances {
    int win;
    int draw;
    int loss;
};

// The chances of score (in score units, for the side to move; a mate score is a sure result)
// at ply of the game (0: the start position, White to move).
[[nodiscard]] WdlChances WdlOf(int score, int ply);

} // namespace modern
