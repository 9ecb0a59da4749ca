#pragma once
#include <array>
#include <cstdint>

class BitmapImageRep;

// A 256-entry byte table: what every adjustment of the editor comes down to.
using FOLEdtrTable = std::array<uint8_t, 256>;

FOLEdtrTable FOLEdtrIdentityTable();
// first, then second: result[i] = second[first[i]].
FOLEdtrTable FOLEdtrCompose(const FOLEdtrTable& first, const FOLEdtrTable& second);

// Maps the red, green and blue byte of every pixel through its table, in place. Pixels are
// 3 bytes below 32 bits per pixel, else 4 with the fourth left alone; rows are stepped by
// bytesPerRow. Bitmaps of other layouts are left unchanged (false).
bool FOLEdtrApplyTables(BitmapImageRep& bitmap, const FOLEdtrTable& red, const FOLEdtrTable& green,
                        const FOLEdtrTable& blue);

// The same mapping from `from` into `to`, which must have from's layout (false otherwise):
// one pass that reads the source once and writes the target once; a fourth byte is copied.
bool FOLEdtrApplyTables(const BitmapImageRep& from, BitmapImageRep& to, const FOLEdtrTable& red,
                        const FOLEdtrTable& green, const FOLEdtrTable& blue);
