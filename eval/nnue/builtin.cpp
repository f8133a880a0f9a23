#include "eval/nnue/builtin.h"

// TOLVANE_BUILTIN_NETWORK is the network file's path, given by the build.
#ifndef TOLVANE_BUILTIN_NETWORK
#error "the build names the built-in network file in TOLVANE_BUILTIN_NETWORK"
#endif

// The file's bytes as they are, in the read-only data, between two symbols.
asm(".section .rodata\n"
    ".balign 64\n"
    ".globl tolvaneBuiltinNetworkStart\n"
    "tolvaneBuiltinNetworkStart:\n"
    ".incbin \"" TOLVANE_BUILTIN_NETWORK "\"\n"
    ".globl tolvaneBuiltinNetworkEnd\n"
    "tolvaneBuiltinNetworkEnd:\n"
    ".byte 0\n"
    ".previous\n");

extern "C" const unsigned char tolvaneBuiltinNetworkStart[];
extern "C" const unsigned char tolvaneBuiltinNetworkEnd[];

namespace nnue {

const unsigned char* BuiltinNetworkBytes()
{
    return tolvaneBuiltinNetworkStart;
}

size_t BuiltinNetworkSize()
{
    return static_cast<size_t>(tolvaneBuiltinNetworkEnd - tolvaneBuiltinNetworkStart);
}

} // namespace nnue
