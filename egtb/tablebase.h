#pragma once
// The engine's side of the endgame tablebases: starting and stopping the kit, the material
// signature and piece lists of a position in the form the kit reads, and the probe. The kit
// itself (egtb/gaviota.h) sits behind these calls; with no tables registered every probe answers
// TB_UNKNOWN and the search goes on normally.
//
// Probe values are from the side to move's point of view: TB_UNKNOWN no result, 0 a draw,
// 1..32766 a win (mate in 32767 - value moves), -32766..-1 a loss (mated in value + 32766).

#include <cstddef>
#include <string>

#include "board/position.h"

constexpr int TB_UNKNOWN = 32767;
// The searches probe positions of at most this many men besides the kings.
constexpr int TB_MAX_MEN = 3;
constexpr int TB_SIGNATURE_SIZE = 10; // White's pawns, knights, bishops, rooks, queens; Black's
constexpr int TB_LIST_SIZE = 17; // king 0, queens 1-3, rooks 4-6, bishops 7-9, knights 10-12,
                                 // pawns 13-16
// The kit's cache of decoded table blocks.
constexpr size_t TB_CACHE_BYTES = 131072;

// Scratch filled before every probe and read by TablebaseProbe (search thread only). The
// castling rights (KIT_CASTLE_* bits of egtb/gaviota.h) come with the lists: tables hold no
// position with a right left, so such a position is never answered.
extern int tablebaseSignature[TB_SIGNATURE_SIZE];
extern int tablebasePieceList[2][TB_LIST_SIZE];
extern int tablebaseCastling;

// Registers the tables of path, a list of folders separated by "," or ";" (it may be empty),
// and sets up the kit's cache. Always 0: tables that cannot be found or a cache that cannot be
// had leave the kit without tables, so that every probe answers TB_UNKNOWN. Each table the kit
// leaves out as damaged gets one warning line on standard error.
// A path with a fault (TablebasePathFault) gets one warning line instead and no tables.
int TablebaseStartup(const char* path);
// Why path cannot be handed to the kit (a folder longer than it takes, the limit named), or "".
[[nodiscard]] std::string TablebasePathFault(const char* path);
// Releases the tables, their files and the cache.
void TablebaseShutdown();
// Whether the last TablebaseStartup found tables and a cache (and no shutdown came since).
[[nodiscard]] bool TablebasesAvailable();

// The search's score of a kit value v other than TB_UNKNOWN found at ply: drawValue for a draw,
// 2v - ply - 32833 for a win and 2v + ply + 32832 for a loss, which are the mate scores counted
// from the root: a win in n moves 32700 - (ply + 2n - 1), a loss in n moves (ply + 2n) - 32700.
constexpr int TB_WIN_OFFSET = 32833;
constexpr int TB_LOSS_OFFSET = 32832;
constexpr int TablebaseScore(int v, int ply, int drawValue)
{
    return v == 0 ? drawValue : v > 0 ? 2 * v - ply - TB_WIN_OFFSET : 2 * v + ply + TB_LOSS_OFFSET;
}

// Fills tablebaseSignature from the present slots other than the kings; returns their number.
int TablebaseSignature(const Position& position);
// Fills both piece lists from the present slots (-1 in unused cells) and tablebaseCastling.
void TablebasePieceLists(const Position& position);
// The stored value of the position described by the last lists, side to move side (0 White,
// 1 Black); enPassant is the en-passant target square or -1. The position must be legal (the
// side not to move not in check): the kit answers impossible placements too.
[[nodiscard]] int TablebaseProbe(int side, int enPassant);

// The square an en-passant capture would land on in position, as its last move allows it (a
// pawn's double step with an enemy pawn beside it), or -1. Tables are probed without one, so a
// position where it is not -1 is not probed.
[[nodiscard]] int TablebaseEnPassantTarget(const Position& position);
