#pragma once
// The tablebase kit: the Gaviota probing library (gtb-probe.h) and its tables of up to five
// men. This layer alone knows the library; the engine's side (egtb/tablebase.h) hands it
// positions as square and piece lists and gets back kit values, so that another kit could take
// its place behind the same few calls.
//
// Kit values are from the side to move's point of view: KIT_UNKNOWN no answer, 0 a draw,
// 1..32766 a win (mate in 32767 - value moves), -32766..-1 a loss (mated in value + 32766).

#include <cstddef>
#include <string>
#include <vector>

constexpr int KIT_UNKNOWN = 32767;

// The Debian package's tables (gaviotatb), in the library's default compression.
constexpr const char* GAVIOTA_DEBIAN_TABLES = "/usr/share/gaviotatb/gtb4";
// The library's tables go up to this many men, kings included.
constexpr int GAVIOTA_MAX_MEN = 5;

// The longest folder handed to the library. It writes each folder with a table's name
// ("/kqqkr.gtb.cp4") unchecked into a buffer of 4096 bytes on its stack, so a longer folder
// overwrites the stack; its header's own path length keeps a wide margin below that.
constexpr size_t GAVIOTA_FOLDER_MAX = 1024;

// The castling rights of a probed position, any combination (a table has none).
constexpr int KIT_CASTLE_WHITE_SHORT = 1;
constexpr int KIT_CASTLE_WHITE_LONG = 2;
constexpr int KIT_CASTLE_BLACK_SHORT = 4;
constexpr int KIT_CASTLE_BLACK_LONG = 8;

// A position as the kit reads it: each side's men, the king among them, with their kinds
// (KING, QUEEN, ROOK, BISHOP, KNIGHT, or either pawn kind) and squares (a1 = 0 .. h8 = 63).
struct KitPosition {
    int side; // to move: 0 White, 1 Black
    int enPassant; // the en-passant square, or -1
    int castling; // KIT_CASTLE_* bits
    int count[2];
    int square[2][GAVIOTA_MAX_MEN];
    int kind[2][GAVIOTA_MAX_MEN];
};

// Registers the tables of every folder in paths ("," or ";" between folders; empty pieces are
// skipped), trying each compression scheme until one finds tables, and has the library
// allocate a cache of cacheBytes. Each table is then checked before it is ever probed: its
// file (kind, size, header), and in a child process its answers on positions of known value,
// so that a damaged or misnamed table is left out and its ending answers KIT_UNKNOWN. True when
// a cache and at least one sound table are in place; otherwise the kit is closed again and
// every probe answers KIT_UNKNOWN. Closes an open kit first.
// A list with a fault (GaviotaPathFault) is refused before the library sees any of it.
bool GaviotaOpen(const char* paths, size_t cacheBytes);
// Why the library must not be given paths (a folder longer than GAVIOTA_FOLDER_MAX), or "".
[[nodiscard]] std::string GaviotaPathFault(const char* paths);
// The tables the last GaviotaOpen left out, each as "FILE: why".
[[nodiscard]] const std::vector<std::string>& GaviotaLeftOut();
// Releases the cache, the tables and the folder list; an unopened kit is left alone.
void GaviotaClose();
// Whether GaviotaOpen succeeded and GaviotaClose has not run since.
bool GaviotaIsOpen();
// The kit value of a legal position (the library answers illegal placements too).
[[nodiscard]] int GaviotaProbe(const KitPosition& position);
// The library's answer turned into a kit value: answered is its return, info its result
// (draw, or the winner by colour), plies the distance to mate, side the side to move.
[[nodiscard]] int GaviotaKitValue(bool answered, unsigned info, unsigned plies, int side);
