#pragma once
#include <cstddef>
#include <cstdint>

// Copies span bytes of whole pixels (3 or 4 bytes each, span a whole number of them) from
// src to dst with the first and third byte of each pixel exchanged: the bitmap's
// R, G, B(, A) to the kit's B, G, R(, A) and back. src and dst may be the same row.
void FOLCopyRowSwappingRB(const uint8_t* src, uint8_t* dst, size_t span, uint32_t bytesPerPixel);
