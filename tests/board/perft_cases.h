#pragma once
// The reference perft counts of tests/data/perft.txt (standard chess) and perft960.txt
// (Chess960, counts taken from Stockfish), one "FEN;depth;count" a line.

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "engine/game.h"
#include "tests/engine/testgame.h"

struct PerftCase {
    std::string fen;
    int depth;
    uint64_t count;
};

constexpr const char* STANDARD_PERFT = "perft.txt";
constexpr const char* CHESS960_PERFT = "perft960.txt";

inline std::vector<PerftCase> ReadPerftCases(const char* file = STANDARD_PERFT)
{
    std::vector<PerftCase> cases;
    std::ifstream in(std::string(TOLVANE_SOURCE_DIR "/tests/data/") + file);
    std::string line;
    while (std::getline(in, line)) {
        const size_t a = line.find(';');
        const size_t b = line.find(';', a + 1);
        if (a == std::string::npos || b == std::string::npos)
            continue;
        cases.push_back({ line.substr(0, a), std::stoi(line.substr(a + 1, b - a - 1)),
            std::stoull(line.substr(b + 1)) });
    }
    return cases;
}

// Set-ups read castling by rook file while one of these lives.
struct Chess960SetUps {
    Chess960SetUps() { testGame.chess960 = true; }
    ~Chess960SetUps() { testGame.chess960 = false; }
    Chess960SetUps(const Chess960SetUps&) = delete;
    Chess960SetUps& operator=(const Chess960SetUps&) = delete;
};
