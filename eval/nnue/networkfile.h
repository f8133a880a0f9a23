#pragma once
// The network file, all numbers little-endian:
//   magic "TVNN", u32 version, u32 inputs, u32 hidden, u32 outputs, u32 activation,
//   u32 QA, u32 QB, u32 output scale, u32 recipe length, the recipe (text: the data, the
//   commands and the seed it was made with), the input weights (int16, input-major), the
//   input biases (int16), the output weights (int16, side to move's half first), the output
//   bias (int32), then u32 FNV-1a checksum of every byte before it.
// A reader refuses a file that is short, too long, of another magic, version or architecture,
// whose checksum differs or whose output weights are out of range.

#include <cstddef>
#include <cstdint>
#include <string>

#include "eval/nnue/architecture.h"

namespace nnue {

constexpr char NETWORK_MAGIC[4] = { 'T', 'V', 'N', 'N' };
constexpr uint32_t NETWORK_VERSION = 1;
constexpr uint32_t ACTIVATION_SCRELU = 2; // clamp(x, 0, 1) squared
constexpr uint32_t NETWORK_RECIPE_MAX = 1 << 16;

// Reads a network from bytes (size of them) into network and its recipe; false with the fault
// in why ("short", "checksum differs", ...) when the bytes are no network of this architecture.
[[nodiscard]] bool ReadNetwork(const unsigned char* bytes, size_t size, Network& network,
    std::string& recipe, std::string& why);
// The same from the file name; why then also tells a file that is missing or unreadable.
[[nodiscard]] bool ReadNetworkFile(
    const std::string& name, Network& network, std::string& recipe, std::string& why);
// The bytes of the file of network and recipe.
[[nodiscard]] std::string NetworkBytes(const Network& network, const std::string& recipe);
// Writes them to name; false when the file cannot be written.
[[nodiscard]] bool WriteNetworkFile(
    const std::string& name, const Network& network, const std::string& recipe);

// The checksum of the file format: 32-bit FNV-1a.
[[nodiscard]] uint32_t NetworkChecksum(const unsigned char* bytes, size_t size);

} // namespace nnue
