#pragma once
// Setting up a position other than the start: the EDIT dialogue on standard input, piece-list
// position files (French letters: r king, d queen, t rook, f bishop, c knight, p pawn; b and n
// switch to White and Black) and game files (an optional "[FEN" tag and lines of coordinate
// moves), each onto the game it is given. A refused position file or FEN tag leaves the game as
// it was before.

class Game;

// Reads EDIT lines up to "." and sets the position up with side to move.
void EditMode(Game& game, int side);

// 0 on success, -1 when the file cannot be opened, -2 when the position cannot be built.
[[nodiscard]] int LoadPositionFile(Game& game, const char* name);

// LoadGameFile's result when the file cannot be opened or its FEN tag is refused.
constexpr int GAME_FILE_REFUSED = -10;

// 0 on success; GAME_FILE_REFUSED when the file cannot be opened or its FEN tag is refused;
// otherwise the first nonzero PlayMove code, at which loading stopped.
[[nodiscard]] int LoadGameFile(Game& game, const char* name);
