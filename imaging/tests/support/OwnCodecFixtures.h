#pragma once
// Small helpers of the BMP, TGA and page preview tests: little-endian byte building,
// whole-file reading and decoding from memory.
#include "CxImage.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fixtures {

using Bytes = std::vector<uint8_t>;

inline void Put8(Bytes& b, uint32_t v) { b.push_back(static_cast<uint8_t>(v)); }
inline void Put16(Bytes& b, uint32_t v)
{
    Put8(b, v);
    Put8(b, v >> 8);
}
inline void Put32(Bytes& b, uint32_t v)
{
    Put16(b, v);
    Put16(b, v >> 16);
}
inline void PutText(Bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }

inline Bytes ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteAll(const std::filesystem::path& path, const Bytes& data)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

// Decodes a memory block with one codec object (no dispatch), as the probe would.
template <class Codec>
bool DecodeBytes(Codec& codec, const Bytes& data, bool thumbnail = false)
{
    CxMemFile file(data.data(), data.size());
    return codec.Decode(&file, thumbnail);
}

inline Bytes EncodeBytes(CxImage& image, uint32_t type)
{
    Bytes out;
    if (!image.Encode(out, type))
        out.clear();
    return out;
}

inline std::filesystem::path TestData(const std::string& rel)
{
    return std::filesystem::path(FOL_TESTDATA_DIR) / "images" / rel;
}

} // namespace fixtures
