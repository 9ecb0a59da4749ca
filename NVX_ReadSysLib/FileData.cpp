/*
 * Reads one record from the current position of a seekable stream, so repeated calls walk through
 * a file. The stored length is checked against the bytes left before the buffer is sized.
 */
#include "FileData.h"

#include <sys/types.h>

namespace {
// Bytes between the current position and the end of the file, or -1 when unknown.
off_t remainingBytes(std::FILE* file)
{
    off_t here = ftello(file);
    if (here < 0 || fseeko(file, 0, SEEK_END) != 0)
        return -1;
    off_t end = ftello(file);
    // The position must return to the start of the value, which is read next.
    if (fseeko(file, here, SEEK_SET) != 0 || end < here)
        return -1;
    return end - here;
}
} // namespace

bool FileData::ReadFileData(std::FILE* file)
{
    data.clear();
    std::uint8_t lengthBytes[4];
    if (std::fread(&firstByte, 1, 1, file) != 1 || std::fread(&kind, 1, 1, file) != 1
        || std::fread(lengthBytes, 1, 4, file) != 4
        || std::fread(name, 1, kNameSize, file) != static_cast<size_t>(kNameSize))
        return false;
    // Lowest byte first: 2C 01 00 00 gives 300. Widening before the shift keeps high bytes out of
    // a sign bit.
    length = static_cast<std::uint32_t>(lengthBytes[0]) | static_cast<std::uint32_t>(lengthBytes[1]) << 8
        | static_cast<std::uint32_t>(lengthBytes[2]) << 16 | static_cast<std::uint32_t>(lengthBytes[3]) << 24;
    off_t remaining = remainingBytes(file);
    if (remaining < 0 || static_cast<std::uint64_t>(length) > static_cast<std::uint64_t>(remaining))
        return false;
    data.resize(length);
    return length == 0 || std::fread(data.data(), 1, length, file) == length;
}
