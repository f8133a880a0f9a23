#pragma once
// Table files as found on disk, before the probing library reads any of them: the ending a
// file name stands for, and whether the file looks whole. A compressed table starts with a
// header whose block offsets run up from the end of the header to the end of the file; an
// empty, cut or overwritten file breaks that, and the library would read past its data.

#include <string>

// The endings as a number that does not depend on which side holds which men: each side's
// queens, rooks, bishops, knights and pawns (0..4 each) in base 5, the smaller side first.
constexpr int ENDING_SIDE_KEYS = 3125;
[[nodiscard]] constexpr int EndingKey(int sideA, int sideB)
{
    return sideA < sideB ? sideA * ENDING_SIDE_KEYS + sideB : sideB * ENDING_SIDE_KEYS + sideA;
}
// One side's key from its men other than the king, given by count of each kind.
[[nodiscard]] constexpr int EndingSideKey(
    int queens, int rooks, int bishops, int knights, int pawns)
{
    return (((queens * 5 + rooks) * 5 + bishops) * 5 + knights) * 5 + pawns;
}

// The ending key of a table file's name ("kqkr.gtb.cp4" and the like, ending in extension),
// or -1 when the name is not one of a table of that extension.
[[nodiscard]] int TableFileEnding(const std::string& name, const std::string& extension);

// Why a table file cannot be trusted, or "" when it looks whole: it must be a regular file that
// is not empty and, when compressed, hold a sound header.
[[nodiscard]] std::string TableFileFault(const std::string& path, bool compressed);
