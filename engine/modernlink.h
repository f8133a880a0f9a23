#pragma once
// The modern search behind the engine's think, ponder and answer hooks: the game becomes a
// search request (its root, legal moves, depth limit and a millisecond budget from the clock),
// and the result goes back to the game's fields, the shown variation and the last score, as
// the classic search leaves them.

#include <cstdint>

class Engine;

// Thinks on the game position; clocked with the deadline tick of the game clock, or with the
// seconds of game.timeLimit for the move when not clocked. Same result word as Think.
[[nodiscard]] uint32_t ModernThink(Engine& game, bool clocked, uint32_t deadlineTick);
// An answer that is not played (UCI, analysis): the deadline when active bounds the search, the
// game's target seconds its soft target.
[[nodiscard]] uint32_t ModernThinkAside(Engine& game, bool deadlineActive, uint32_t deadlineTick);
// Searches the position after the expected reply until aborted; the table keeps what it found.
void ModernPonder(Engine& game);
