/*
 * Loads the perft cases from the source tree into a vector. A file that cannot be opened gives an
 * empty vector rather than an error, so callers must check the size.
 */
#pragma once
// The reference perft counts of tests/data/perft.txt, one "FEN;depth;count" a line.

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

struct PerftCase {
    std::string fen;
    int depth;
    uint64_t count;
};

inline std::vector<PerftCase> ReadPerftCases()
{
    std::vector<PerftCase> cases;
    std::ifstream in(TOLVANE_SOURCE_DIR "/tests/data/perft.txt");
    std::string line;
    while (std::getline(in, line)) {
        const size_t a = line.find(';');
        const size_t b = line.find(';', a + 1);
        // Blank lines and others with fewer than two semicolons are skipped.
        if (a == std::string::npos || b == std::string::npos)
            continue;
        cases.push_back({ line.substr(0, a), std::stoi(line.substr(a + 1, b - a - 1)),
            std::stoull(line.substr(b + 1)) });
    }
    return cases;
}
