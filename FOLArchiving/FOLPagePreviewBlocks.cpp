/*
 * Finds the run of preview blocks at the end of a saved page file by walking backwards from tag to
 * tag, and prepares that run to follow XML of another length. Both public functions work from the
 * same list of offset fields, so the start that one reports is the start from which the other
 * copies.
 */
#include "FOLPagePreviewBlocks.h"

#include <cstring>
#include <vector>

namespace {

constexpr size_t kTagSize = 11;
constexpr size_t kOffsetSize = 8;
constexpr size_t kHeaderSize = 40;

uint64_t readOffset(const std::string& file, size_t at)
{
    uint64_t value = 0;
    for (size_t i = 0; i < kOffsetSize; ++i)
        value |= uint64_t(static_cast<unsigned char>(file[at + i])) << (8 * i);
    return value;
}

void writeOffset(std::string& bytes, size_t at, uint64_t value)
{
    for (size_t i = 0; i < kOffsetSize; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

bool isTag(const std::string& file, size_t at)
{
    const char* tag = file.data() + at;
    return std::memcmp(tag, "TAL_PRJ_", 8) == 0 && tag[8] >= '0' && tag[8] <= '9' && tag[9] >= '0' && tag[9] <= '9'
        && tag[10] == '\0';
}

// The offset fields of the blocks, newest first, each with the block's first byte.
std::vector<std::pair<size_t, uint64_t>> blocks(const std::string& file)
{
    std::vector<std::pair<size_t, uint64_t>> found;
    size_t end = file.size();
    // The size test comes first so that isTag never looks before the file's beginning: a block
    // takes at least 11 + 8 + 40 = 59 bytes.
    while (end >= kTagSize + kOffsetSize + kHeaderSize && isTag(file, end - kTagSize)) {
        const size_t field = end - kTagSize - kOffsetSize;
        const uint64_t start = readOffset(file, field);
        if (start + kHeaderSize > field)
            break;
        found.emplace_back(field, start);
        end = static_cast<size_t>(start);
    }
    return found;
}

} // namespace

size_t FOLPagePreviewBlocksStart(const std::string& file)
{
    const auto found = blocks(file);
    return found.empty() ? file.size() : static_cast<size_t>(found.back().second);
}

std::string FOLPagePreviewBlocksAt(const std::string& file, uint64_t newStart)
{
    const auto found = blocks(file);
    if (found.empty())
        return {};
    const size_t start = static_cast<size_t>(found.back().second);
    std::string tail = file.substr(start);
    // In a run that starts at 600, an offset of 1000 becomes 1000 - 600 + 5000 = 5400 when
    // newStart is 5000.
    for (const auto& [field, offset] : found)
        writeOffset(tail, field - start, offset - start + newStart);
    return tail;
}
