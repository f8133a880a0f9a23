#pragma once
// The game the tests play: the tool's one game (the tool's commands under test run on it), made
// at first use and kept to the test program's end, as the engine's main keeps its own.

#include "engine/game.h"
#include "tools/toolsearch.h"

inline Game& testGame = ToolGame();
