#pragma once
// The developer tool's tablebase commands: the probe of one position, and the tablebase bench
// (probes from the cache, and the search on endings with and without tables).

#include <cstdint>

// probe [--tb PATH] FEN: the meaning of the position's kit value (draw, mate in N, mated in N,
// unknown), then the value alone on the last line; the Debian tables without --tb.
int RunProbeCommand(int argc, char** argv);

// Probes from the kit's cache, then endings searched without and with the Debian tables; prints
// probes per second and each search's nodes per second while benchDetail is set. Returns the probes
// and nodes counted, or -1 when the tables or the hash tables are missing.
int64_t BenchTablebase();
