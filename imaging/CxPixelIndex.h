/*
 * Reads and writes one pixel's palette index in a packed row, with the caller keeping x inside it.
 */
#pragma once
#include <cstdint>

// Palette indices packed in 1, 4 and 8-bit rows, the first pixel in the high bits.
namespace cxidx {


inline uint8_t readIndex(const uint8_t* row, uint32_t x, uint32_t bpp)
{
    switch (bpp) {
    case 8:
        return row[x];
    case 4: {
        uint8_t v = row[x >> 1];
        return (x & 1) ? (v & 0x0F) : (v >> 4);
    }
    // Any depth but 8 and 4 lands here as 1 bit: x = 10 reads bit 5 of row[1].
    default:
        return (row[x >> 3] >> (7 - (x & 7))) & 1;
    }
}

inline void writeIndex(uint8_t* row, uint32_t x, uint32_t bpp, uint8_t i)
{
    switch (bpp) {
    case 8:
        row[x] = i;
        break;
    case 4: {
        uint8_t& v = row[x >> 1];
        // The neighbour sharing this byte keeps its nibble; i is cut to four bits.
        v = (x & 1) ? static_cast<uint8_t>((v & 0xF0) | (i & 0x0F)) : static_cast<uint8_t>((v & 0x0F) | (i << 4));
        break;
    }
    default: {
        uint8_t mask = static_cast<uint8_t>(0x80u >> (x & 7));
        row[x >> 3] = (i & 1) ? static_cast<uint8_t>(row[x >> 3] | mask) : static_cast<uint8_t>(row[x >> 3] & ~mask);
        break;
    }
    }
}

} // namespace cxidx
