/*
 * Reads TGA pictures into the object and writes them back uncompressed. ReadHeader fills a
 * TgaHeader and hands it to CheckHeader, so sizes are measured against the file's length before a
 * picture is created. Decoding then creates the picture, fills its palette and converts rows, in
 * that order, since palette and rows belong to the created picture. The full path draws pixels
 * from a TgaPixelSource, while the reduced path reads plain rows itself and seeks over those it
 * drops. Row 0 of the object is the bottom row.
 */
#include "CxImageTGA.h"
#include "CxByteOrder.h"

#include <algorithm>
#include <cstring>

namespace {

using cxle::Get16;
using cxle::Put16;

constexpr uint32_t kHeaderSize = 18;
// An RLE packet of 1 + n bytes gives at most 128 pixels of n bytes.
constexpr uint64_t kMaxRleExpansion = 128;


// 5-bit channel to 8 bits, the top bits repeated so that 31 gives 255.
uint8_t Expand5(uint32_t v) { return static_cast<uint8_t>((v << 3) | (v >> 2)); }

// A 15 or 16-bit pixel (A1 R5 G5 B5) to B, G, R.
void Unpack555(const uint8_t* src, uint8_t* bgr)
{
    // The top bit is ignored here; ConvertRow reads it separately as alpha. For example 0x7C00 has
    // only the red bits set and gives B 0, G 0, R 255.
    const uint32_t v = Get16(src);
    bgr[0] = Expand5(v & 31);
    bgr[1] = Expand5((v >> 5) & 31);
    bgr[2] = Expand5((v >> 10) & 31);
}

} // namespace

struct TgaHeader {
    uint8_t idLength = 0;
    uint8_t colorMapType = 0;
    uint8_t imageType = 0;
    // Palette index that the first stored map entry belongs to; entries below it are not in the
    // file.
    uint16_t mapFirst = 0;
    uint16_t mapLength = 0;
    uint8_t mapEntrySize = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t depth = 0;
    uint8_t descriptor = 0;
    int64_t start = 0;     // where the TGA begins in the file
    int64_t length = 0;    // bytes from start to the end of the file
    // Counted from start, not from the beginning of the file; CheckHeader works it out.
    int64_t pixelStart = 0;

    bool TopDown() const { return descriptor & 0x20; }
    bool RightToLeft() const { return descriptor & 0x10; }
    // Holds only for a header that passed CheckHeader, which lets through 1 to 3 and 9 to 11.
    bool Rle() const { return imageType >= 9; }
    // Drops the RLE bit, so 10 becomes 2.
    uint32_t BaseType() const { return imageType & 7u; }
    // Rounds up to whole bytes: 15 bits take 2 bytes, as 16 do.
    uint32_t PixelBytes() const { return (depth + 7u) / 8; }
    uint32_t MapEntryBytes() const { return (mapEntrySize + 7u) / 8; }
    // 16-bit pixels carry alpha in their top bit when the header counts one attribute bit.
    bool HasAlpha() const { return depth == 32 || (depth == 16 && (descriptor & 0x0F) == 1); }
};

// Hands out pixels in file order, expanding RLE packets; a packet may cross rows.
class TgaPixelSource {
public:
    // pixelBytes must not exceed 4, the size of m_pixel; the depths CheckHeader accepts keep to
    // that.
    TgaPixelSource(CxFile* file, uint32_t pixelBytes, bool rle) : m_file(file), m_bytes(pixelBytes), m_rle(rle) {}

    bool Read(uint8_t* dst, uint32_t count)
    {
        if (!m_rle)
            return m_file->ReadExact(dst, size_t(count) * m_bytes);
        while (count) {
            if (m_left == 0 && !StartPacket())
                return false;
            // Takes what the packet and the request have in common. With a packet of 100 pixels
            // and rows of 60, the first call uses 60 and leaves 40 in m_left for the next row.
            const uint32_t n = std::min(m_left, count);
            if (m_repeat) {
                for (uint32_t i = 0; i < n; ++i, dst += m_bytes)
                    std::memcpy(dst, m_pixel, m_bytes);
            } else {
                if (!m_file->ReadExact(dst, size_t(n) * m_bytes))
                    return false;
                dst += size_t(n) * m_bytes;
            }
            m_left -= n;
            count -= n;
        }
        return true;
    }

private:
    bool StartPacket()
    {
        const int c = m_file->GetC();
        if (c == EOF)
            return false;
        // The low seven bits hold the count less one: 0x00 is a single literal pixel, 0xFF a run
        // of 128.
        m_left = (uint32_t(c) & 0x7F) + 1;
        m_repeat = (c & 0x80) != 0;
        // A run's one pixel is fetched now and repeated by Read; literal pixels stay in the file
        // until Read copies them straight to the caller.
        return !m_repeat || m_file->ReadExact(m_pixel, m_bytes);
    }

    CxFile* m_file;
    uint32_t m_bytes;
    bool m_rle;
    // Pixels of the current packet not yet handed out. It lives across Read calls, so one source
    // must serve the whole picture.
    uint32_t m_left = 0;
    bool m_repeat = false;
    uint8_t m_pixel[4] = {};
};

// Returns false so that a caller can record the error and leave in one statement.
bool CxImageTGA::Fail(const char* text)
{
    SetLastError(text);
    return false;
}

// ---------------------------------------------------------------------------------------
// header

bool CxImageTGA::ReadHeader(CxFile* hFile, TgaHeader& h)
{
    h.start = hFile->Tell();
    const int64_t size = hFile->Size();
    if (h.start < 0 || size < h.start)
        return Fail("TGA: cannot read the file");
    h.length = size - h.start;
    uint8_t b[kHeaderSize];
    if (!hFile->ReadExact(b, sizeof(b)))
        return Fail("TGA: file too short");
    h.idLength = b[0];
    h.colorMapType = b[1];
    h.imageType = b[2];
    h.mapFirst = Get16(b + 3);
    h.mapLength = Get16(b + 5);
    h.mapEntrySize = b[7];
    h.width = Get16(b + 12);
    h.height = Get16(b + 14);
    h.depth = b[16];
    h.descriptor = b[17];
    return CheckHeader(h);
}

// Sets pixelStart and rejects what the later steps cannot handle; they index and allocate by these
// fields without checking again.
bool CxImageTGA::CheckHeader(TgaHeader& h)
{
    if (h.colorMapType > 1)
        return Fail("TGA: bad colour map type");
    const uint32_t type = h.BaseType();
    // Masking alone would let 17 pass as type 1, so the full value must also equal the base type
    // or that plus 8.
    if (type < 1 || type > 3 || (h.imageType != type && h.imageType != type + 8))
        return Fail("TGA: unsupported image type");
    if (h.width == 0 || h.height == 0)
        return Fail("TGA: bad width or height");
    // Checked for true-colour and grey files too, because a map they carry still has to be stepped
    // over to reach the pixels.
    if (h.colorMapType == 1 && (h.mapEntrySize == 0 || h.mapEntrySize > 32))
        return Fail("TGA: bad colour map entry size");
    if (type == 1) {
        // Indices are 8 bits, so the last entry may be at most 255; ReadColorMap relies on this
        // when it narrows the index to a byte.
        if (h.colorMapType != 1 || h.depth != 8 || h.mapLength == 0 || h.mapFirst + h.mapLength > 256 ||
            (h.mapEntrySize != 15 && h.mapEntrySize != 16 && h.mapEntrySize != 24 && h.mapEntrySize != 32))
            return Fail("TGA: unsupported colour map");
    } else if (type == 2) {
        if (h.depth != 15 && h.depth != 16 && h.depth != 24 && h.depth != 32)
            return Fail("TGA: unsupported bits per pixel");
    } else if (h.depth != 8) {
        return Fail("TGA: unsupported bits per pixel");
    }
    const int64_t mapBytes = h.colorMapType ? int64_t(h.mapLength) * h.MapEntryBytes() : 0;
    h.pixelStart = kHeaderSize + h.idLength + mapBytes;
    if (h.pixelStart > h.length)
        return Fail("TGA: file too short");
    const uint64_t avail = uint64_t(h.length - h.pixelStart);
    const uint64_t need = uint64_t(h.width) * h.height * h.PixelBytes();
    // For RLE this is only a lower bound on the file: 1000 x 1000 pixels of 3 bytes need 3,000,000
    // bytes, so fewer than 23,438 stored bytes cannot be enough. It stops a tiny file from
    // claiming a huge picture.
    if (need > (h.Rle() ? avail * kMaxRleExpansion : avail))
        return Fail("TGA: pixel data runs past the end of the file");
    return true;
}

bool CxImageTGA::ReadColorMap(CxFile* hFile, const TgaHeader& h)
{
    if (!hFile->Seek(h.start + kHeaderSize + h.idLength, SEEK_SET))
        return Fail("TGA: file too short");
    if (h.BaseType() == 3)
        SetGrayPalette();
    // True-colour pictures have no palette to fill, so a map in such a file is not read; the seek
    // to pixelStart passes it.
    if (h.BaseType() != 1)
        return true;
    std::vector<uint8_t> map(size_t(h.mapLength) * h.MapEntryBytes());
    if (!hFile->ReadExact(map.data(), map.size()))
        return Fail("TGA: cannot read the colour map");
    for (uint32_t i = 0; i < h.mapLength; ++i) {
        const uint8_t* p = map.data() + size_t(i) * h.MapEntryBytes();
        uint8_t bgr[3];
        // 15 and 16-bit entries both take two bytes. Of a 32-bit entry the first three bytes are
        // used and the fourth is dropped.
        if (h.MapEntryBytes() == 2)
            Unpack555(p, bgr);
        else
            std::memcpy(bgr, p, 3);
        SetPaletteColor(static_cast<uint8_t>(h.mapFirst + i), bgr[2], bgr[1], bgr[0]);
    }
    return true;
}

bool CxImageTGA::CreatePicture(uint32_t w, uint32_t hgt, const TgaHeader& h)
{
    const uint32_t bpp = h.depth == 15 ? 16 : h.depth;
    return Create(w, hgt, bpp, CXIMAGE_FORMAT_TGA) != nullptr;
}

// ---------------------------------------------------------------------------------------
// decoding

bool CxImageTGA::Decode(CxFile* hFile, bool bThumbnail)
{
    if (!hFile)
        return Fail("null file handler");
    TgaHeader h;
    if (!ReadHeader(hFile, h))
        return false;
    bool ok;
    // Reduction starts at 300 rows. RLE files are decoded in full, since packets vary in length
    // and a row's position cannot be computed.
    if (bThumbnail && !h.Rle() && h.height / 100 >= 3)
        ok = DecodeThumbnail(hFile, h);
    else
        ok = CreatePicture(h.width, h.height, h) && ReadColorMap(hFile, h) && DecodeRows(hFile, h);
    // A failure may come after some rows are filled, so the partial picture is dropped.
    if (!ok) {
        Destroy();
        return false;
    }
    if (AlphaIsValid() || Has32BitBuffer())
        Update32BitBuffer();
    return true;
}

// Returns whether a nonzero alpha value was stored, which is false whenever keepAlpha is false.
// The destination is one byte a pixel for 8-bit files and B, G, R for the others.
bool CxImageTGA::ConvertRow(const uint8_t* src, uint32_t y, uint32_t w, uint32_t step, const TgaHeader& h,
                            bool keepAlpha)
{
    const uint32_t bytes = h.PixelBytes();
    uint8_t* row = GetBits(y);
    uint8_t* alpha = keepAlpha ? AlphaGetPointer(0, int32_t(y)) : nullptr;
    bool anyAlpha = false;
    for (uint32_t j = 0; j < w; ++j) {
        const uint8_t* p = src + size_t(j) * step * bytes;
        // In a right-to-left file the first pixel lands in the last column: with w = 100, j = 0
        // goes to x = 99.
        const uint32_t x = h.RightToLeft() ? w - 1 - j : j;
        if (bytes == 1) {
            row[x] = p[0];
            continue;
        }
        uint8_t* dst = row + size_t(x) * 3;
        uint8_t a;
        if (bytes == 2) {
            Unpack555(p, dst);
            a = (p[1] & 0x80) ? 255 : 0;
        } else {
            std::memcpy(dst, p, 3);
            a = bytes == 4 ? p[3] : 255;
        }
        if (alpha) {
            alpha[x] = a;
            anyAlpha |= a != 0;
        }
    }
    return anyAlpha;
}

bool CxImageTGA::DecodeRows(CxFile* hFile, const TgaHeader& h)
{
    if (!hFile->Seek(h.start + h.pixelStart, SEEK_SET))
        return Fail("TGA: file too short");
    const bool alpha = h.HasAlpha();
    // The alpha plane must exist before ConvertRow asks for pointers into it.
    if (alpha)
        AlphaCreate();
    bool anyAlpha = false;
    TgaPixelSource source(hFile, h.PixelBytes(), h.Rle());
    std::vector<uint8_t> row(size_t(h.width) * h.PixelBytes());
    for (uint32_t r = 0; r < h.height; ++r) {
        if (GetEscape())
            return Fail("TGA: cancelled");
        if (!source.Read(row.data(), h.width))
            return Fail("TGA: pixel data ends early");
        // File rows run bottom up unless the descriptor says otherwise; in a top-down file of 480
        // rows, r = 0 goes to y = 479.
        const uint32_t y = h.TopDown() ? h.height - 1u - r : r;
        anyAlpha |= ConvertRow(row.data(), y, h.width, 1, h, alpha);
    }
    // Zero alpha everywhere means the writer left the channel unset (see the class comment).
    if (alpha && !anyAlpha)
        AlphaDelete();
    return true;
}

bool CxImageTGA::DecodeThumbnail(CxFile* hFile, const TgaHeader& h)
{
    const uint32_t W = h.width, H = h.height;
    // With W = 4000 and H = 1050, f is 10, th 105, tw 400, step 10 and skipRows 9. The divisions
    // round down, so tw * step stays within W and th * (skipRows + 1) within H.
    const uint32_t f = H / 100;
    const uint32_t th = H / f;
    const uint32_t tw = std::max<uint32_t>(1, W * th / H);
    const uint32_t step = W / tw;
    const uint32_t skipRows = H / th - 1;
    // Reduced pictures are colour only: 15 to 32-bit pixels give their three colour bytes.
    if (!Create(tw, th, h.depth == 8 ? 8 : 24, CXIMAGE_FORMAT_TGA) || !ReadColorMap(hFile, h))
        return false;
    if (!hFile->Seek(h.start + h.pixelStart, SEEK_SET))
        return Fail("TGA: file too short");
    const int64_t rowBytes = int64_t(W) * h.PixelBytes();
    std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
    for (uint32_t i = 0; i < th; ++i) {
        if (GetEscape())
            return Fail("TGA: cancelled");
        if (!hFile->ReadExact(row.data(), row.size()))
            return Fail("TGA: pixel data ends early");
        ConvertRow(row.data(), h.TopDown() ? th - 1 - i : i, tw, step, h, false);
        // No seek follows the last kept row, as nothing more is read.
        if (skipRows && i + 1 < th && !hFile->Seek(int64_t(skipRows) * rowBytes, SEEK_CUR))
            return Fail("TGA: pixel data ends early");
    }
    // From here the recorded size and depth describe the file, while the rows filled above number
    // th with tw pixels each.
    SetImageWidth(W);
    SetImageHeight(H);
    SetImageBpp(h.depth);
    return true;
}

bool CxImageTGA::Decode(CxFile* hFile, tagCxImageHeader& header)
{
    if (!hFile)
        return Fail("null file handler");
    TgaHeader h;
    if (!ReadHeader(hFile, h))
        return false;
    // The TGA header fields read here hold no resolution, so the object's own values are reported.
    header.xdpi = GetXDPI();
    header.ydpi = GetYDPI();
    header.width = h.width;
    header.height = h.height;
    header.bpp = h.depth;
    return true;
}

// ---------------------------------------------------------------------------------------
// encoding: uncompressed, bottom row first

bool CxImageTGA::Encode(CxFile* hFile)
{
    if (!hFile)
        return Fail("null file handler");
    if (!IsValid())
        return Fail("invalid image");
    const uint32_t w = GetWidth(), hgt = GetHeight();
    // The header stores each side in 16 bits.
    if (w > 0xFFFF || hgt > 0xFFFF)
        return Fail("TGA: picture too large for the format");
    const bool alpha = AlphaIsValid();
    const uint32_t bytes = alpha ? 4 : 3;
    // Fields left at zero mean no id text, no colour map and an origin of 0, 0.
    uint8_t b[kHeaderSize] = {};
    b[2] = 2;
    Put16(b + 12, w);
    Put16(b + 14, hgt);
    b[16] = static_cast<uint8_t>(bytes * 8);
    b[17] = alpha ? 8 : 0; // attribute bits; origin at the bottom left
    if (!hFile->WriteExact(b, sizeof(b)))
        return Fail("TGA: cannot write the file");
    std::vector<uint8_t> row(size_t(w) * bytes);
    // With the descriptor's top-down bit clear the file starts at the bottom, so y runs upward
    // without flipping.
    for (uint32_t y = 0; y < hgt; ++y) {
        if (GetEscape())
            return Fail("TGA: cancelled");
        const uint8_t* a = alpha ? AlphaGetPointer(0, int32_t(y)) : nullptr;
        uint8_t* dst = row.data();
        for (uint32_t x = 0; x < w; ++x, dst += bytes) {
            // Colours are fetched pixel by pixel, so a palette picture is written as true colour
            // as well.
            RGBQUAD c = GetPixelColor(int32_t(x), int32_t(y), false);
            dst[0] = c.rgbBlue;
            dst[1] = c.rgbGreen;
            dst[2] = c.rgbRed;
            if (a)
                dst[3] = a[x];
        }
        if (!hFile->WriteExact(row.data(), row.size()))
            return Fail("TGA: cannot write the file");
    }
    return true;
}
