/*
 * Recolours 8-bit pixels through one 256-entry table per colour, either in place or from one
 * bitmap into another of the same layout. The public functions check the layout, then choose a row
 * loop compiled for 3 or 4 bytes a pixel. A false result means no pixel was written.
 */
#include "FOLMac_Edtr_Tables.h"

#include "BitmapImageRep.h"

#include <cstddef>

FOLEdtrTable FOLEdtrIdentityTable()
{
    FOLEdtrTable table{};
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<uint8_t>(i);
    return table;
}

// The result equals applying `first` and then `second`, so the order matters: if first[10] is 20
// and second[20] is 35, entry 10 becomes 35.
FOLEdtrTable FOLEdtrCompose(const FOLEdtrTable& first, const FOLEdtrTable& second)
{
    FOLEdtrTable table{};
    for (int i = 0; i < 256; ++i)
        table[i] = second[first[i]];
    return table;
}

namespace {
template <int Step>
void mapRows(uint8_t* data, int width, int height, int bytesPerRow, const uint8_t* r, const uint8_t* g,
             const uint8_t* b)
{
    for (int y = 0; y < height; ++y) {
        uint8_t* p = data + static_cast<size_t>(y) * bytesPerRow;
        // The end comes from the width, not from bytesPerRow, so padding after the last pixel is
        // left alone. With a step of 4 the fourth byte keeps its value, as only three are written.
        uint8_t* const end = p + static_cast<size_t>(width) * Step;
        for (; p != end; p += Step) {
            p[0] = r[p[0]];
            p[1] = g[p[1]];
            p[2] = b[p[2]];
        }
    }
}
template <int Step>
void mapRowsInto(const uint8_t* src, uint8_t* dst, int width, int height, int bytesPerRow, const uint8_t* r,
                 const uint8_t* g, const uint8_t* b)
{
    for (int y = 0; y < height; ++y) {
        const uint8_t* p = src + static_cast<size_t>(y) * bytesPerRow;
        // One row stride serves both buffers, which holds because the caller has compared them.
        uint8_t* q = dst + static_cast<size_t>(y) * bytesPerRow;
        const uint8_t* const end = p + static_cast<size_t>(width) * Step;
        for (; p != end; p += Step, q += Step) {
            q[0] = r[p[0]];
            q[1] = g[p[1]];
            q[2] = b[p[2]];
            // The destination has its own contents, so the fourth byte must be carried over here,
            // unlike in place.
            if constexpr (Step == 4)
                q[3] = p[3];
        }
    }
}

bool tableLayout(const BitmapImageRep& bitmap)
{
    // The tables have 256 entries indexed by a byte, and the loops touch three samples a pixel;
    // other layouts are refused.
    return !bitmap.isEmpty() && bitmap.bitsPerSample() == 8 && bitmap.samplesPerPixel() >= 3;
}
} // namespace

bool FOLEdtrApplyTables(const BitmapImageRep& from, BitmapImageRep& to, const FOLEdtrTable& red,
                        const FOLEdtrTable& green, const FOLEdtrTable& blue)
{
    // The loops take their dimensions from `from` alone, so a difference in `to` would put writes
    // in the wrong place.
    if (!tableLayout(from) || from.pixelsWide() != to.pixelsWide() || from.pixelsHigh() != to.pixelsHigh()
        || from.bytesPerRow() != to.bytesPerRow() || from.bitsPerPixel() != to.bitsPerPixel()
        || from.samplesPerPixel() != to.samplesPerPixel())
        return false;
    if (from.bitsPerPixel() >= 32)
        mapRowsInto<4>(from.bitmapData(), to.bitmapData(), from.pixelsWide(), from.pixelsHigh(), from.bytesPerRow(),
                       red.data(), green.data(), blue.data());
    else
        mapRowsInto<3>(from.bitmapData(), to.bitmapData(), from.pixelsWide(), from.pixelsHigh(), from.bytesPerRow(),
                       red.data(), green.data(), blue.data());
    return true;
}

// Callers that ignore the result get an unchanged bitmap when its layout is refused.
bool FOLEdtrApplyTables(BitmapImageRep& bitmap, const FOLEdtrTable& red, const FOLEdtrTable& green,
                        const FOLEdtrTable& blue)
{
    if (!tableLayout(bitmap))
        return false;
    if (bitmap.bitsPerPixel() >= 32)
        mapRows<4>(bitmap.bitmapData(), bitmap.pixelsWide(), bitmap.pixelsHigh(), bitmap.bytesPerRow(), red.data(),
                   green.data(), blue.data());
    else
        mapRows<3>(bitmap.bitmapData(), bitmap.pixelsWide(), bitmap.pixelsHigh(), bitmap.bytesPerRow(), red.data(),
                   green.data(), blue.data());
    return true;
}
