// Fuzz target: the book reader and learning on a damaged book file. The input is the file
// (100-byte records, any length). A short game is played from the start: at each ply the book
// is probed through the root search's entry point with the legal moves of the position; a
// move it offers is played, else the next move of a fixed line. The book may offer only a
// legal move of the position, and leaves the root moves a reordering of what it was given.
// Then the game is learnt from as won, drawn and lost, for either side: learning rewrites
// records in place and so must leave the file's size as it was.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "board/movegen.h"
#include "board/notation.h"
#include "book/book.h"
#include "book/learn.h"
#include "engine/game.h"
#include "engine/gamebook.h"
#include "fuzz/fuzz_support.h"

namespace {

// The line played where the book offers nothing: castling rights and an en-passant square
// appear in the keys along it.
constexpr const char* LINE[]
    = { "e2e4", "c7c5", "g1f3", "d7d6", "d2d4", "c5d4", "f3d4", "g8f6", "b1c3", "a7a6" };
constexpr int PLIES = sizeof LINE / sizeof LINE[0];

off_t FileSize(int fd)
{
    struct stat status { };
    if (fstat(fd, &status) != 0)
        FuzzFail("fstat of the book");
    return status.st_size;
}

std::vector<Move> LegalRootMoves()
{
    std::vector<Move> moves;
    for (int i = 0; i < MAX_MOVES && FuzzGame().moveList[i] != 0; ++i)
        if ((FuzzGame().moveList[i] & MOVE_ILLEGAL) == 0)
            moves.push_back(FuzzGame().moveList[i]);
    return moves;
}

// Plays one ply: the book's move when it offers one, else the line's. False when the game
// cannot go on.
bool PlayPly(int ply)
{
    std::vector<Move> root = LegalRootMoves();
    if (root.empty())
        return false;
    std::vector<Move> probed = root;
    probed.push_back(0);
    FuzzGame().book.bookMissesLeft = 1 << 20;
    if (ProbeBook(probed.data(), BookQueryOf(FuzzGame()))) {
        probed.pop_back();
        std::vector<Move> sortedRoot = root;
        std::vector<Move> sortedProbed = probed;
        std::sort(sortedRoot.begin(), sortedRoot.end());
        std::sort(sortedProbed.begin(), sortedProbed.end());
        if (sortedRoot != sortedProbed)
            FuzzFail("the book probe changed the root moves", std::to_string(ply));
        if (FuzzGame().PlayMove(probed[0]) != PLAY_OK)
            return false;
        return true;
    }
    if (ply >= PLIES)
        return false;
    char text[MOVE_TEXT_SIZE];
    std::strncpy(text, LINE[ply], sizeof text - 1);
    text[sizeof text - 1] = '\0';
    const Move move = ParseMove(text, FuzzGame().sideToMove);
    return move != 0 && FuzzGame().PlayMove(move) == PLAY_OK;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool prepared = false;
    if (!prepared) {
        PrepareFuzzProcess();
        prepared = true;
    }
    static MemoryFile book;
    book.Fill(data, size);
    bookFileName = book.Name();
    std::srand(static_cast<unsigned>(size));
    const off_t before = FileSize(book.Descriptor());

    for (int code = 0; code <= 2; ++code) {
        StartNewGame();
        FuzzGame().book.lastBookPly = -1;
        for (int ply = 0; ply < PLIES && PlayPly(ply); ++ply)
            CheckGame("after a book ply");
        // Learning is asked about the whole game, book or not.
        if (FuzzGame().book.lastBookPly < FuzzGame().gamePly)
            FuzzGame().book.lastBookPly = FuzzGame().gamePly;
        LearnFromGame(FuzzGame(), code, code % 2);
        if (FileSize(book.Descriptor()) != before)
            FuzzFail("learning changed the size of the book");
    }
    bookFileName = BOOK_FILE_NAME;
    return 0;
}
