#pragma once
#include <cstdint>

// Plain types of the imaging kit. Pixel rows in the kit are B, G, R (, A), bottom row
// first, each row padded to a multiple of four bytes.

#pragma pack(push, 1)
struct RGBQUAD {
    uint8_t rgbBlue = 0;
    uint8_t rgbGreen = 0;
    uint8_t rgbRed = 0;
    uint8_t rgbReserved = 0;
};

// The 40-byte bitmap-information header, stored little-endian exactly like this.
struct BITMAPINFOHEADER {
    uint32_t biSize = 40;
    int32_t biWidth = 0;
    int32_t biHeight = 0;
    uint16_t biPlanes = 1;
    uint16_t biBitCount = 0;
    uint32_t biCompression = 0;
    uint32_t biSizeImage = 0;
    int32_t biXPelsPerMeter = 0;
    int32_t biYPelsPerMeter = 0;
    uint32_t biClrUsed = 0;
    uint32_t biClrImportant = 0;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPINFOHEADER) == 40, "bitmap-information header is 40 bytes");
static_assert(sizeof(RGBQUAD) == 4, "palette entry is 4 bytes");

// Format ids; the numbering is stored in files and preferences, so it never changes.
enum ENUM_CXIMAGE_FORMATS : uint32_t {
    CXIMAGE_FORMAT_UNKNOWN = 0,
    CXIMAGE_FORMAT_BMP = 1,
    CXIMAGE_FORMAT_GIF = 2,
    CXIMAGE_FORMAT_JPG = 3,
    CXIMAGE_FORMAT_PNG = 4,
    CXIMAGE_FORMAT_TIF = 5,
    CXIMAGE_FORMAT_TGA = 6,
    CXIMAGE_FORMAT_TLB = 7,
    CXIMAGE_FORMAT_QVZ = 8,
};
constexpr uint32_t CMAX_IMAGE_FORMATS = 9;

// Result of a header-only read.
struct tagCxImageHeader {
    long xdpi = 0;
    long ydpi = 0;
    int width = 0;
    int height = 0;
    unsigned format = 0;
    unsigned bpp = 0;
    unsigned short saveOption = 0;
};

constexpr uint32_t CX_NO_KEY_COLOR = 0xFFFFFFFF;

// Bytes of a row of `width` pixels at `bpp` bits, padded to four bytes.
inline uint32_t CxRowStride(uint32_t width, uint32_t bpp)
{
    return static_cast<uint32_t>(((static_cast<uint64_t>(width) * bpp + 31) / 32) * 4);
}
