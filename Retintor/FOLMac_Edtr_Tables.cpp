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
        uint8_t* const end = p + static_cast<size_t>(width) * Step;
        for (; p != end; p += Step) {
            p[0] = r[p[0]];
            p[1] = g[p[1]];
            p[2] = b[p[2]];
        }
    }
}
} // namespace

bool FOLEdtrApplyTables(BitmapImageRep& bitmap, const FOLEdtrTable& red, const FOLEdtrTable& green,
                        const FOLEdtrTable& blue)
{
    if (bitmap.isEmpty() || bitmap.bitsPerSample() != 8 || bitmap.samplesPerPixel() < 3)
        return false;
    if (bitmap.bitsPerPixel() >= 32)
        mapRows<4>(bitmap.bitmapData(), bitmap.pixelsWide(), bitmap.pixelsHigh(), bitmap.bytesPerRow(), red.data(),
                   green.data(), blue.data());
    else
        mapRows<3>(bitmap.bitmapData(), bitmap.pixelsWide(), bitmap.pixelsHigh(), bitmap.bytesPerRow(), red.data(),
                   green.data(), blue.data());
    return true;
}
