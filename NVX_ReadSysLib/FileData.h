#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

// One record of "Magnata.sys": first byte, kind, little-endian length, a 260-byte name
// and `length` bytes of scrambled value.
class FileData {
public:
    static constexpr int kNameSize = 260;
    static constexpr int kHeaderSize = 1 + 1 + 4 + kNameSize;
    static constexpr std::uint8_t kValueKind = 6;

    std::uint8_t firstByte = 0;
    std::uint8_t kind = 0;
    std::uint32_t length = 0;
    char name[kNameSize] = {};
    std::vector<std::uint8_t> data;

    // Reads the next record; true only when all five fields were read completely. A
    // length beyond the end of the file is refused before anything is allocated.
    bool ReadFileData(std::FILE* file);
};
