#pragma once
#include <QIODevice>

#include <cstdint>

// Little-endian reads of the package reader and the entry records.
namespace PackageIO {

inline bool readBytes(QIODevice& file, void* into, qint64 count)
{
    return file.read(static_cast<char*>(into), count) == count;
}

inline bool readUInt32(QIODevice& file, uint32_t& value)
{
    unsigned char b[4];
    if (!readBytes(file, b, 4))
        return false;
    value = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return true;
}

} // namespace PackageIO
