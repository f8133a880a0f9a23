#pragma once
// tolvane-tool book: making a book from opening lines and games, showing what a book holds, and
// the bench's timing of a probe.

#include <cstdint>

// book make OUT FILE... [--max-ply N] [--min-games N]: a book from openings tables and PGN
// files, with a summary on standard output and one line on standard error for each game that
// ended at a move matching no legal move (or more than one). book show FILE [FEN]: every record
// of a book, or the one the engine looks up for FEN, each move with its games, points,
// percentage and pick weight.
constexpr const char* BOOK_ARGUMENTS
    = "make OUT FILE... [--max-ply N] [--min-games N] | show FILE [FEN]";
constexpr int BOOK_MAX_ARGUMENTS = 1 << 20;
int RunBookCommand(int argc, char** argv);

// Times a probe of the default book (beside the tool, in book/) and of a book of 150,000
// records made for the purpose, in microseconds. Returns 0, or -1 when the large book cannot
// be written.
int64_t BenchBook();
