#pragma once
// The bytes of the network file built into the program (the build copies the repository's
// network file into the binary): a network file as eval/nnue/networkfile.h reads it.

#include <cstddef>

namespace nnue {

[[nodiscard]] const unsigned char* BuiltinNetworkBytes();
[[nodiscard]] size_t BuiltinNetworkSize();

} // namespace nnue
