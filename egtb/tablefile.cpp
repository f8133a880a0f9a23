#include "egtb/tablefile.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include <sys/stat.h>

namespace {

// The compressed header: 8 bytes, the block size (8 bytes), 16 bytes, the offset of the first
// block (4 bytes), 4 bytes, then the offset of every block and of the end of the file (4 bytes
// each).
constexpr long HEADER_BLOCK_SIZE_AT = 8;
constexpr long HEADER_FIRST_BLOCK_AT = 32;
constexpr long HEADER_OFFSETS_AT = 40;
constexpr uint64_t LARGEST_BLOCK_SIZE = uint64_t { 1 } << 26;

// The piece letters after a king, in the order of the key's digits.
constexpr const char PIECE_LETTERS[] = "qrbnp";

uint64_t ReadLittleEndian(const unsigned char* bytes, int count)
{
    uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

// The key of one side's letters after its king ("qr" of "kqr"), or -1.
int SideKey(const std::string& letters)
{
    int counts[5] = {};
    for (const char c : letters) {
        int kind = 0;
        while (PIECE_LETTERS[kind] != '\0' && PIECE_LETTERS[kind] != c)
            ++kind;
        if (PIECE_LETTERS[kind] == '\0' || ++counts[kind] > 4)
            return -1;
    }
    return EndingSideKey(counts[0], counts[1], counts[2], counts[3], counts[4]);
}

// The fault of a compressed header read from a file of size bytes.
std::string HeaderFault(std::FILE* file, uint64_t size)
{
    unsigned char head[HEADER_OFFSETS_AT];
    if (size < HEADER_OFFSETS_AT + 8 || std::fread(head, 1, sizeof head, file) != sizeof head)
        return "too short for a table";
    const uint64_t blockSize = ReadLittleEndian(head + HEADER_BLOCK_SIZE_AT, 8);
    const uint64_t first = ReadLittleEndian(head + HEADER_FIRST_BLOCK_AT, 4);
    if (blockSize == 0 || blockSize > LARGEST_BLOCK_SIZE || first < HEADER_OFFSETS_AT + 8
        || first > size || (first - HEADER_OFFSETS_AT) % 4 != 0)
        return "damaged header";
    std::vector<unsigned char> offsets(first - HEADER_OFFSETS_AT);
    if (std::fread(offsets.data(), 1, offsets.size(), file) != offsets.size())
        return "damaged header";
    uint64_t previous = 0;
    for (size_t at = 0; at < offsets.size(); at += 4) {
        const uint64_t offset = ReadLittleEndian(offsets.data() + at, 4);
        if ((at == 0 && offset != first) || (at > 0 && offset <= previous))
            return "damaged header";
        previous = offset;
    }
    if (previous != size)
        return previous > size ? "cut short" : "damaged header";
    return "";
}

} // namespace

int TableFileEnding(const std::string& name, const std::string& extension)
{
    if (name.size() <= extension.size() + 2 || name[0] != 'k'
        || name.compare(name.size() - extension.size(), extension.size(), extension) != 0)
        return -1;
    const std::string stem = name.substr(0, name.size() - extension.size());
    const size_t second = stem.find('k', 1);
    if (second == std::string::npos)
        return -1;
    const int a = SideKey(stem.substr(1, second - 1));
    const int b = SideKey(stem.substr(second + 1));
    return a < 0 || b < 0 ? -1 : EndingKey(a, b);
}

std::string TableFileFault(const std::string& path, bool compressed)
{
    struct stat status { };
    if (stat(path.c_str(), &status) != 0)
        return "cannot be read";
    if (!S_ISREG(status.st_mode))
        return "not a file";
    if (status.st_size == 0)
        return "empty";
    if (!compressed)
        return "";
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return "cannot be read";
    std::string fault = HeaderFault(file, static_cast<uint64_t>(status.st_size));
    std::fclose(file);
    return fault;
}
