#pragma once
// The developer tool's test-suite runner: every record of an EPD file (the four FEN fields,
// then operations such as `bm Qg6; id "WAC.001";`) is searched, and the move found is compared
// with the record's best moves (bm) and moves to avoid (am). Moves are read in SAN, matched
// against the SAN of each legal move, or in coordinate notation.

// epd FILE [--seconds S | --depth D]: searches every record of an EPD file, one line per
// record, and ends with "solved N of M". 2 for a usage error or a file that cannot be read.
int RunEpdCommand(int argc, char** argv);
