#pragma once
// Setting the game up from a whole FEN text, as the front ends' set-up commands do, on the one
// set-up path (ReadFen, SetupFromFen, FinishSetup; engine/game.h): all or nothing. A text the
// FEN reader refuses, a position without both kings or with the side not to move in check
// leaves the game as it was. An en-passant field that names a capture the last
// move allowed is kept by setting up the position before that double step and playing it, since
// the engine knows en passant only from the move just played. The halfmove clock field is kept
// as well.

#include <string>

constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Sets the game up from fen; 0, or -1 when refused (the game unchanged).
[[nodiscard]] int SetupFromWholeFen(const std::string& fen);
