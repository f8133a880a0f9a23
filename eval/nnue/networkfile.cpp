/*
 * Converts networks to and from their file format: magic, architecture words, recipe length,
 * recipe, weights, output bias and a checksum over all that precedes it. Reading and writing share
 * the architecture table and the byte helpers, and must go through the fields in the same order.
 * File access is a thin layer over the in-memory conversion, so bytes from any source get the same
 * checks.
 */
#include "eval/nnue/networkfile.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/file.h"

namespace nnue {

namespace {

constexpr size_t HEADER_WORDS = 9; // version .. recipe length, after the magic
// Two bytes for each 16-bit weight and bias plus four for the 32-bit output bias: 2 * (196608 +
// 256 + 512) + 4 = 394756.
constexpr size_t WEIGHT_BYTES
    = 2 * (NETWORK_INPUTS * NETWORK_HIDDEN + NETWORK_HIDDEN + 2 * NETWORK_HIDDEN) + 4;
constexpr size_t LARGEST_FILE = 4 + 4 * HEADER_WORDS + NETWORK_RECIPE_MAX + WEIGHT_BYTES + 4;

// Builds the word from single bytes, lowest first, so the host's byte order and the pointer's
// alignment do not matter.
uint32_t ReadWord(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8
        | static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void AppendWord(std::string& out, uint32_t word)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>(word >> (8 * i) & 0xFF));
}

void AppendShorts(std::string& out, const int16_t* values, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        // Going through unsigned gives two's complement bytes: -2 becomes 0xFFFE and is stored as
        // FE FF.
        const auto v = static_cast<uint16_t>(values[i]);
        out.push_back(static_cast<char>(v & 0xFF));
        out.push_back(static_cast<char>(v >> 8));
    }
}

// Returns the position after the last number, so that calls can be chained through the file.
const unsigned char* ReadShorts(const unsigned char* p, int16_t* values, size_t count)
{
    for (size_t i = 0; i < count; ++i, p += 2)
        values[i] = static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8));
    return p;
}

// The architecture words of this build, in file order (version .. output scale).
constexpr uint32_t ARCHITECTURE[] = { NETWORK_VERSION, NETWORK_INPUTS, NETWORK_HIDDEN, 1,
    ACTIVATION_SCRELU, NETWORK_QA, NETWORK_QB, NETWORK_OUTPUT_SCALE };
// Runs parallel to ARCHITECTURE: ReadNetwork uses one index for both, so a word added there needs
// its name here at the same place.
constexpr const char* ARCHITECTURE_NAMES[]
    = { "version", "inputs", "hidden", "outputs", "activation", "QA", "QB", "output scale" };

} // namespace

// The 32-bit FNV-1a hash; the multiplication wraps modulo 2^32 by design. Changing it makes
// existing files fail their check.
uint32_t NetworkChecksum(const unsigned char* bytes, size_t size)
{
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 16777619u;
    }
    return hash;
}

// Each check makes the next read possible: sizes are tested before the bytes they cover. On false,
// why is set, but network and recipe may already be overwritten, so the caller must discard them.
bool ReadNetwork(const unsigned char* bytes, size_t size, Network& network, std::string& recipe,
    std::string& why)
{
    const size_t header = 4 + 4 * HEADER_WORDS;
    if (size < 4 || std::memcmp(bytes, NETWORK_MAGIC, 4) != 0) {
        why = "not a network file (no TVNN magic)";
        return false;
    }
    if (size < header) {
        why = "short (" + std::to_string(size) + " bytes)";
        return false;
    }
    for (size_t i = 0; i < std::size(ARCHITECTURE); ++i) {
        const uint32_t word = ReadWord(bytes + 4 + 4 * i);
        if (word != ARCHITECTURE[i]) {
            why = std::string("another architecture (") + ARCHITECTURE_NAMES[i] + " "
                + std::to_string(word) + ", this engine reads " + std::to_string(ARCHITECTURE[i])
                + ")";
            return false;
        }
    }
    // The recipe length is the last header word, at byte 36 of 40. It is capped before entering
    // the size sum, so that sum cannot wrap.
    const uint32_t recipeLength = ReadWord(bytes + header - 4);
    if (recipeLength > NETWORK_RECIPE_MAX) {
        why = "recipe of " + std::to_string(recipeLength) + " bytes (at most "
            + std::to_string(NETWORK_RECIPE_MAX) + ")";
        return false;
    }
    const size_t expected = header + recipeLength + WEIGHT_BYTES + 4;
    if (size != expected) {
        why = std::string(size < expected ? "short" : "too long") + " (" + std::to_string(size)
            + " bytes, expected " + std::to_string(expected) + ")";
        return false;
    }
    // The last four bytes hold the checksum and are left out of it; the header and recipe are
    // covered.
    if (NetworkChecksum(bytes, size - 4) != ReadWord(bytes + size - 4)) {
        why = "checksum differs (damaged)";
        return false;
    }
    const unsigned char* p = bytes + header;
    recipe.assign(reinterpret_cast<const char*>(p), recipeLength);
    p += recipeLength;
    p = ReadShorts(p, network.inputWeights, std::size(network.inputWeights));
    p = ReadShorts(p, network.inputBias, std::size(network.inputBias));
    p = ReadShorts(p, network.outputWeights, std::size(network.outputWeights));
    network.outputBias = static_cast<int32_t>(ReadWord(p));
    // A matching checksum says nothing about ranges, and a larger weight could overflow the 16-bit
    // product in the AVX2 output sum.
    for (const int16_t w : network.outputWeights) {
        if (w > NETWORK_OUTPUT_WEIGHT_MAX || w < -NETWORK_OUTPUT_WEIGHT_MAX) {
            why = "output weight " + std::to_string(w) + " beyond "
                + std::to_string(NETWORK_OUTPUT_WEIGHT_MAX);
            return false;
        }
    }
    return true;
}

bool ReadNetworkFile(
    const std::string& name, Network& network, std::string& recipe, std::string& why)
{
    std::FILE* file = OpenRegularFileForReading(name.c_str());
    if (file == nullptr) {
        why = "missing or unreadable";
        return false;
    }
    // One byte beyond the largest network tells a file that is too long.
    std::string bytes(LARGEST_FILE + 1, '\0');
    const size_t size = std::fread(bytes.data(), 1, bytes.size(), file);
    // A short count is normal here, as the buffer is larger than any valid file, so only ferror
    // tells a failed read. It must be asked before the stream is closed.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        why = "unreadable";
        return false;
    }
    return ReadNetwork(
        reinterpret_cast<const unsigned char*>(bytes.data()), size, network, recipe, why);
}

// Output weights must already lie within NETWORK_OUTPUT_WEIGHT_MAX, or ReadNetwork will refuse the
// result. A recipe that is too long is cut to the limit, and the stored length is that of the cut
// text.
std::string NetworkBytes(const Network& network, const std::string& recipe)
{
    std::string out(NETWORK_MAGIC, 4);
    for (const uint32_t word : ARCHITECTURE)
        AppendWord(out, word);
    const std::string text = recipe.substr(0, NETWORK_RECIPE_MAX);
    AppendWord(out, static_cast<uint32_t>(text.size()));
    out += text;
    AppendShorts(out, network.inputWeights, std::size(network.inputWeights));
    AppendShorts(out, network.inputBias, std::size(network.inputBias));
    AppendShorts(out, network.outputWeights, std::size(network.outputWeights));
    AppendWord(out, static_cast<uint32_t>(network.outputBias));
    // The checksum is computed before AppendWord extends out, so it covers everything but itself.
    AppendWord(
        out, NetworkChecksum(reinterpret_cast<const unsigned char*>(out.data()), out.size()));
    return out;
}

bool WriteNetworkFile(const std::string& name, const Network& network, const std::string& recipe)
{
    const std::string bytes = NetworkBytes(network, recipe);
    std::FILE* file = std::fopen(name.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first so that the file is closed even after a short write; its result counts
    // because buffered bytes may fail to reach the disk only then.
    return std::fclose(file) == 0 && written;
}

} // namespace nnue
