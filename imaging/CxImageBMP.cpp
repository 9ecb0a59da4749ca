/*
 * Reads and writes BMP pictures, and reads a preview picture stored at the end of a file. For a
 * BMP, the header is parsed, checked and turned into palette and pixel positions before pixels are
 * created; the row decoders rely on those checks for their buffer sizes and do not repeat them.
 * Decode then chooses between a reduced copy, plain rows and run-length data, and settles the
 * alpha plane before the 32-bit side buffer is filled from it. Encoding picks the depth first,
 * writes the headers and then the rows in the object's own bottom-up order. Failures leave a text
 * through Fail and return false.
 */
#include "CxImageBMP.h"
#include "CxByteOrder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

using cxle::Get16;
using cxle::Get32;
using cxle::Put16;
using cxle::Put32;

// Values of the header's compression field. Types 4 and 5 have no name here because CheckHeader
// refuses them.
constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_RLE8 = 1;
constexpr uint32_t BI_RLE4 = 2;
constexpr uint32_t BI_BITFIELDS = 3;
constexpr uint32_t BI_ALPHABITFIELDS = 6;

// Header sizes in bytes. The info header begins with its own size, and that number decides which
// layout ReadHeaderFields assumes.
constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kOs2HeaderSize = 64;
constexpr uint32_t kV4HeaderSize = 108;
constexpr uint32_t kMaxHeaderSize = 124;
// RLE data may not claim more pixels than this per compressed byte (a run of 255 pixels
// takes two bytes); otherwise a few bytes could demand gigabytes of rows.
constexpr uint64_t kMaxRlePixelsPerByte = 256;


// A negative resolution is as good as none given (0).
int32_t DpiFromPelsPerMeter(int32_t ppm) { return ppm > 0 ? static_cast<int32_t>(std::lround(ppm * 0.0254)) : 0; }
// Both directions round to the nearest whole number, so common values survive a save and a load:
// 96 dpi is written as 3780 pixels per metre, and 3780 × 0.0254 = 96.01 reads back as 96.
int32_t PelsPerMeterFromDpi(int32_t dpi) { return static_cast<int32_t>(std::lround(dpi / 0.0254)); }

// After the trailing zeros are shifted out, an unbroken run of ones plus one shares no bit with
// the run: 0x7C00 becomes 0x1F, and 0x1F & 0x20 is 0. A mask with a hole fails: 5 & 6 is 4. For
// the full 32-bit mask the addition wraps to 0, which also passes.
bool MaskIsContiguous(uint32_t m)
{
    // The count of trailing zeros is undefined for 0, so this test has to come first.
    if (m == 0)
        return false;
    uint32_t s = m >> __builtin_ctz(m);
    return (s & (s + 1)) == 0;
}

// One colour channel of a bit-field pixel, scaled to 8 bits.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    // A zero mask leaves shift and bits at 0, and Get then answers 0 for that channel. The bit
    // count describes the field's width only if the mask is contiguous, which CheckHeader makes
    // sure of for masks from a file.
    explicit Channel(uint32_t m = 0) : mask(m)
    {
        if (m) {
            shift = __builtin_ctz(m);
            bits = __builtin_popcount(m);
        }
    }
    uint8_t Get(uint32_t v) const
    {
        if (!mask)
            return 0;
        // Fields wider than 8 bits lose their low bits: a 10-bit 1023 gives 1023 >> 2 = 255.
        uint32_t x = (v & mask) >> shift;
        // Narrow fields are shifted up (5-bit 31 gives 248), as other readers do.
        return static_cast<uint8_t>(bits >= 8 ? x >> (bits - 8) : x << (8 - bits));
    }
};

// Turns 16 and 32-bit file pixels into B, G, R and alpha.
struct PixelUnpacker {
    // The masks arrive in the order red, green, blue, alpha, as in BmpHeader, while the output
    // bytes are written as B, G, R to suit the kit's rows.
    Channel r, g, b, a;
    uint32_t bytes = 0;

    PixelUnpacker(const uint32_t masks[4], uint32_t bitCount)
        : r(masks[0]), g(masks[1]), b(masks[2]), a(masks[3]), bytes(bitCount / 8)
    {
    }
    // Returns the alpha value (0 without an alpha field).
    uint8_t Unpack(const uint8_t* src, uint8_t* bgr) const
    {
        uint32_t v = bytes == 2 ? Get16(src) : Get32(src);
        bgr[0] = b.Get(v);
        bgr[1] = g.Get(v);
        bgr[2] = r.Get(v);
        return a.Get(v);
    }
};

} // namespace

// Everything the header tells about where and how the pixels are stored.
struct BmpHeader {
    // The other positions in this struct count from here, so a BMP that begins in the middle of a
    // stream can be read; add start before seeking.
    int64_t start = 0;      // where the BMP begins in the file
    int64_t length = 0;     // bytes from start to the end of the file
    uint32_t offBits = 0;   // pixel data from start; 0 without a file header
    uint32_t headerSize = 0;
    int32_t width = 0;
    // Held in 64 bits so that a signed 32-bit height can be negated without overflow.
    int64_t rawHeight = 0;  // as stored; negative for top-down
    uint32_t height = 0;
    bool topDown = false;
    uint16_t planes = 1;
    uint16_t bitCount = 0;
    uint32_t compression = BI_RGB;
    uint32_t sizeImage = 0;
    int32_t xPelsPerMeter = 0;
    int32_t yPelsPerMeter = 0;
    uint32_t clrUsed = 0;
    uint32_t masks[4] = {}; // red, green, blue, alpha
    int64_t paletteStart = 0;
    uint32_t paletteEntrySize = 4;
    uint32_t paletteEntries = 0;
    int64_t pixelStart = 0;
    // File rows are padded to a multiple of four bytes. Stays 0 for RLE data, which has no fixed
    // row length.
    uint64_t stride = 0;    // bytes a file row (uncompressed)
    uint64_t rleBytes = 0;  // compressed data (RLE)

    bool IsRle() const { return compression == BI_RLE8 || compression == BI_RLE4; }
    bool IsBitFields() const { return compression == BI_BITFIELDS || compression == BI_ALPHABITFIELDS; }
};

// Returns false so that a check can record its reason and leave in a single return statement.
bool CxImageBMP::Fail(const char* text)
{
    SetLastError(text);
    return false;
}

bool CxImageBMP::Unsupported(const std::string& text)
{
    return Fail(text.c_str());
}

// ---------------------------------------------------------------------------------------
// header

bool CxImageBMP::ReadHeader(CxFile* hFile, BmpHeader& h)
{
    // Reading begins at the stream's current position, not at the start of the file.
    h.start = hFile->Tell();
    const int64_t size = hFile->Size();
    if (h.start < 0 || size < h.start)
        return Fail("BMP: cannot read the file");
    h.length = size - h.start;

    uint8_t fh[kFileHeaderSize];
    if (!hFile->ReadExact(fh, sizeof(fh)))
        return Fail("BMP: file too short");
    int64_t infoStart = kFileHeaderSize;
    // Without the "BM" mark the same bytes are read again as an info header. offBits then stays 0,
    // which tells PlacePalette to work out the pixel position itself.
    if (fh[0] == 'B' && fh[1] == 'M') {
        // The file size field is not trusted either way: what counts is whether the pixel
        // data is all there (PlacePalette).
        h.offBits = Get32(fh + 10);
    } else {
        // A bare bitmap-information header without the file header.
        infoStart = 0;
        if (!hFile->Seek(h.start, SEEK_SET))
            return Fail("BMP: cannot read the file");
    }
    // The order matters: CheckHeader needs the parsed fields, and PlacePalette shifts by the bit
    // count and multiplies the dimensions, so it needs a depth and size that have already been
    // accepted.
    return ReadHeaderFields(hFile, h, infoStart) && CheckHeader(h) && PlacePalette(h);
}

bool CxImageBMP::ReadHeaderFields(CxFile* hFile, BmpHeader& h, int64_t infoStart)
{
    // The 16 spare bytes leave room for masks that follow the header. Clearing the buffer makes
    // fields that a short header lacks read as 0.
    uint8_t ib[kMaxHeaderSize + 16] = {};
    if (!hFile->ReadExact(ib, 4))
        return Fail("BMP: file too short");
    h.headerSize = Get32(ib);
    // Accepting just these sizes keeps the next read inside the buffer, and since the smallest is
    // 12, headerSize - 4 cannot wrap.
    switch (h.headerSize) {
    case kCoreHeaderSize: case 40: case 52: case 56: case kOs2HeaderSize: case kV4HeaderSize: case kMaxHeaderSize:
        break;
    default:
        return Unsupported("BMP with a " + std::to_string(h.headerSize) + "-byte header is not supported");
    }
    if (!hFile->ReadExact(ib + 4, h.headerSize - 4))
        return Fail("BMP: file too short");

    // The 12-byte header stores unsigned 16-bit dimensions, so such a picture cannot be top-down.
    // It has no compression, resolution or colour count, which keep their defaults, and its
    // palette entries lack the fourth byte.
    if (h.headerSize == kCoreHeaderSize) {
        h.width = Get16(ib + 4);
        h.rawHeight = Get16(ib + 6);
        h.planes = Get16(ib + 8);
        h.bitCount = Get16(ib + 10);
        h.paletteEntrySize = 3;
    } else {
        h.width = static_cast<int32_t>(Get32(ib + 4));
        h.rawHeight = static_cast<int32_t>(Get32(ib + 8));
        h.planes = Get16(ib + 12);
        h.bitCount = Get16(ib + 14);
        h.compression = Get32(ib + 16);
        h.sizeImage = Get32(ib + 20);
        h.xPelsPerMeter = static_cast<int32_t>(Get32(ib + 24));
        h.yPelsPerMeter = static_cast<int32_t>(Get32(ib + 28));
        h.clrUsed = Get32(ib + 32);
    }
    uint32_t maskBytes = 0;
    // Reading the masks to offset 40 puts them where the longer headers carry them inside, so the
    // code below can take them from the same place in both cases.
    if (h.headerSize == 40 && h.IsBitFields()) {
        // The masks follow a 40-byte header.
        maskBytes = h.compression == BI_ALPHABITFIELDS ? 16 : 12;
        if (!hFile->ReadExact(ib + 40, maskBytes))
            return Fail("BMP: file too short");
    }
    // The 64-byte header is left out because it does not keep masks at offset 40; CheckHeader
    // refuses it together with bit fields.
    if (h.IsBitFields() && h.headerSize != kOs2HeaderSize) {
        for (int i = 0; i < 3; ++i)
            h.masks[i] = Get32(ib + 40 + 4 * i);
        if (h.headerSize >= 56 || h.compression == BI_ALPHABITFIELDS)
            h.masks[3] = Get32(ib + 52);
    }
    // The masks push the palette back: with a file header, a 40-byte header and three masks it
    // starts at 14 + 40 + 12 = 66.
    h.paletteStart = infoStart + h.headerSize + maskBytes;
    return true;
}

// Refuses only what cannot be read safely or is not a variant we decode; the fields that
// other viewers ignore (planes, resolution) are not checked.
bool CxImageBMP::CheckHeader(BmpHeader& h)
{
    // The lowest 32-bit value is refused because its positive counterpart does not fit the signed
    // 32-bit heights and row coordinates used later.
    if (h.width <= 0 || h.rawHeight == 0 || h.rawHeight == INT32_MIN)
        return Fail("BMP: bad width or height");
    // From here on height is positive and topDown holds the direction: a stored -600 becomes 600
    // rows with the top row first.
    h.topDown = h.rawHeight < 0;
    h.height = static_cast<uint32_t>(h.topDown ? -h.rawHeight : h.rawHeight);
    const std::string bits = std::to_string(h.bitCount) + " bits per pixel";
    switch (h.bitCount) {
    case 1: case 4: case 8: case 24: break;
    case 16: case 32:
        if (h.headerSize != kCoreHeaderSize)
            break;
        return Unsupported("BMP with " + bits + " in a 12-byte header is not supported");
    default:
        return Unsupported("BMP with " + bits + " is not supported");
    }
    const bool os2 = h.headerSize == kOs2HeaderSize;
    switch (h.compression) {
    case BI_RGB: break;
    // The depth must match the RLE type, because DecodeRle splits its bytes into pixels by the
    // type alone.
    case BI_RLE8:
        if (h.bitCount != 8)
            return Unsupported("BMP with RLE8 compression at " + bits + " is not supported");
        break;
    case BI_RLE4:
        if (h.bitCount != 4)
            return Unsupported("BMP with RLE4 compression at " + bits + " is not supported");
        break;
    case BI_BITFIELDS:
    case BI_ALPHABITFIELDS:
        if (os2)
            return Unsupported("BMP with an OS/2 header and bit fields is not supported");
        if (h.bitCount != 16 && h.bitCount != 32)
            return Unsupported("BMP with bit fields at " + bits + " is not supported");
        break;
    case 4: return Unsupported("BMP with embedded JPEG data is not supported");
    case 5: return Unsupported("BMP with embedded PNG data is not supported");
    default:
        return Unsupported("BMP with compression type " + std::to_string(h.compression) + " is not supported");
    }
    // DecodeRle has no row reversal: its row counter starts at the bottom and moves up.
    if (h.IsRle() && h.topDown)
        return Unsupported("Top-down BMP with RLE compression is not supported");

    // Each mask present must be one unbroken run, share no bit with the others and fit the pixel.
    // Channel depends on this to turn a masked value into a number with a single shift.
    if (h.IsBitFields()) {
        // A channel without a field stays 0 (a picture with no blue, say).
        uint32_t seen = 0;
        const uint64_t limit = h.bitCount == 16 ? 0xFFFFu : 0xFFFFFFFFu;
        for (uint32_t m : h.masks) {
            if (m == 0)
                continue;
            if (!MaskIsContiguous(m) || (m & seen) || m > limit)
                return Fail("BMP: bad bit fields");
            seen |= m;
        }
    } else if (h.bitCount == 16) {
        // Without masks, 16-bit pixels are read as 5 bits a channel with the top bit ignored, so
        // they bring no alpha.
        h.masks[0] = 0x7C00; h.masks[1] = 0x03E0; h.masks[2] = 0x001F;
    } else if (h.bitCount == 32) {
        // The fourth byte is taken as alpha for now; FinishAlpha drops the channel if it turns out
        // to be zero in every pixel read.
        h.masks[0] = 0xFF0000; h.masks[1] = 0xFF00; h.masks[2] = 0xFF; h.masks[3] = 0xFF000000;
    }
    return true;
}

// Works out how many palette entries to read and where the pixels start, then checks both against
// the file length. The decoders allocate from these results, so the checks must come before any
// allocation.
bool CxImageBMP::PlacePalette(BmpHeader& h)
{
    if (h.bitCount <= 8) {
        // A count beyond what the depth can index is read as the full palette.
        const uint32_t most = 1u << h.bitCount;
        // A count of 0 means a full palette. At 8 bits, 0 gives 256 entries, 16 gives 16 and 300
        // gives 256.
        h.paletteEntries = h.clrUsed && h.clrUsed < most ? h.clrUsed : most;
    } else {
        h.paletteEntries = h.clrUsed; // an optional palette for other readers; skipped
    }
    // A stated pixel offset wins over the colour count. If a 4-bit picture has its palette at 54
    // and its pixels at 86, the 32 bytes between hold 8 entries, so 8 are read even though the
    // depth allows 16.
    if (h.offBits) {
        if (h.offBits < h.paletteStart)
            return Fail("BMP: pixel data offset points into the header");
        h.paletteEntries = static_cast<uint32_t>(
            std::min<int64_t>(h.paletteEntries, (h.offBits - h.paletteStart) / h.paletteEntrySize));
        h.pixelStart = h.offBits;
    } else {
        h.pixelStart = h.paletteStart + int64_t(h.paletteEntries) * h.paletteEntrySize;
    }
    // This also guarantees that the subtraction for avail below does not go negative.
    if (h.paletteStart + int64_t(h.paletteEntries) * h.paletteEntrySize > h.length || h.pixelStart > h.length)
        return Fail("BMP: palette runs past the end of the file");
    // Out-of-range indices are replaced by entry 0, so an indexed picture needs at least one
    // entry.
    if (h.bitCount <= 8 && h.paletteEntries == 0)
        return Fail("BMP: no palette");

    // The image size field only bounds RLE data; rows are measured from the picture size.
    const uint64_t avail = static_cast<uint64_t>(h.length - h.pixelStart);
    if (h.IsRle()) {
        // A size of 0, or one larger than what is left in the file, means all the remaining bytes.
        h.rleBytes = h.sizeImage && h.sizeImage < avail ? h.sizeImage : avail;
        // A 1000 × 1000 picture needs at least 3907 compressed bytes to pass, since 3906 × 256 is
        // 999,936.
        if (uint64_t(h.width) * h.height > h.rleBytes * kMaxRlePixelsPerByte)
            return Fail("BMP: too little data for the picture size");
    } else {
        // Rounds the row up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, which take 4
        // words or 16 bytes. Both dimensions are below 2^31 and a pixel has at most 4 bytes, so
        // stride × height fits in 64 bits.
        h.stride = ((uint64_t(h.width) * h.bitCount + 31) / 32) * 4;
        if (h.stride * h.height > avail)
            return Fail("BMP: pixel data runs past the end of the file");
    }
    return true;
}

// Has to run after Create, because the colours go into the new object's palette. It leaves the
// stream just behind the entries it read, so the caller must seek to the pixels afterwards.
bool CxImageBMP::ReadPalette(CxFile* hFile, const BmpHeader& h)
{
    if (h.bitCount > 8)
        return true;
    std::vector<uint8_t> raw(size_t(h.paletteEntries) * h.paletteEntrySize);
    if (!hFile->Seek(h.start + h.paletteStart, SEEK_SET) || !hFile->ReadExact(raw.data(), raw.size()))
        return Fail("BMP: cannot read the palette");
    for (uint32_t i = 0; i < h.paletteEntries; ++i) {
        const uint8_t* p = raw.data() + size_t(i) * h.paletteEntrySize;
        // File entries are stored blue, green, red; a fourth byte, if there is one, is ignored.
        SetPaletteColor(static_cast<uint8_t>(i), p[2], p[1], p[0]);
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// decoding

bool CxImageBMP::Decode(CxFile* hFile, bool bThumbnail)
{
    if (!hFile)
        return Fail("null file handler");
    BmpHeader h;
    if (!ReadHeader(hFile, h))
        return false;
    // The reduced path is for uncompressed pixels of whole bytes and at least 300 rows: 299 / 100
    // is 2 and falls short. Palette and RLE pictures are decoded at full size even when a
    // thumbnail was asked for.
    const bool reducible = (h.compression == BI_RGB || h.IsBitFields()) && h.bitCount >= 16 && h.height / 100 >= 3;
    bool ok;
    if (bThumbnail && reducible) {
        ok = DecodeThumbnail(hFile, h);
    } else {
        ok = Create(uint32_t(h.width), h.height, h.bitCount, CXIMAGE_FORMAT_BMP) && ReadPalette(hFile, h);
        if (ok) {
            SetXDPI(DpiFromPelsPerMeter(h.xPelsPerMeter));
            SetYDPI(DpiFromPelsPerMeter(h.yPelsPerMeter));
            // The seek is needed even without a palette, since masks, an optional colour table or
            // a gap may lie between the header and the pixels.
            if (!hFile->Seek(h.start + h.pixelStart, SEEK_SET))
                ok = Fail("BMP: cannot reach the pixel data");
            else
                ok = h.IsRle() ? DecodeRle(hFile, h) : DecodeRows(hFile, h);
        }
    }
    // A decoder may stop halfway through the rows, so the partly filled picture is discarded.
    if (!ok) {
        Destroy();
        return false;
    }
    // Comes after the decoders have decided whether the alpha plane stays, because the side buffer
    // is filled from the rows and that plane.
    if (AlphaIsValid() || Has32BitBuffer())
        Update32BitBuffer();
    return true;
}

// Indices beyond a short palette show its first entry, as other viewers do.
void CxImageBMP::ClampIndices(uint8_t* row, const BmpHeader& h)
{
    const uint32_t entries = h.paletteEntries;
    // With a full palette each value the depth can hold has an entry, so the scan is skipped.
    if (entries >= (1u << h.bitCount))
        return;
    for (int32_t x = 0; x < h.width; ++x) {
        if (h.bitCount == 8) {
            if (row[x] >= entries)
                row[x] = 0;
        } else if (h.bitCount == 4) {
            // The left pixel of a pair sits in the high four bits. With 10 entries, the byte 0xC3
            // has 12 on the left, which is out of range, and becomes 0x03; the right pixel is
            // kept.
            uint8_t& pair = row[x >> 1];
            const int shift = (x & 1) ? 0 : 4;
            if (((pair >> shift) & 0x0F) >= entries)
                pair = static_cast<uint8_t>(pair & ~(0x0F << shift));
        } else {
            uint8_t& bits = row[x >> 3];
            const int shift = 7 - (x & 7);
            // At this depth a short palette has exactly one entry, so each set pixel bit is
            // cleared.
            if (((bits >> shift) & 1) >= entries)
                bits = static_cast<uint8_t>(bits & ~(1 << shift));
        }
    }
}

// Must be called after the last row, as one non-zero value anywhere is enough to keep the channel.
// Without it, a picture whose fourth byte was left at zero would come out fully transparent.
void CxImageBMP::FinishAlpha(bool anyAlpha)
{
    // Zero alpha everywhere means the writer left the channel unset (see the class comment).
    if (!anyAlpha)
        AlphaDelete();
}

// Reads the rows in file order from the current stream position, which the caller has to place at
// pixelStart.
bool CxImageBMP::DecodeRows(CxFile* hFile, const BmpHeader& h)
{
    std::vector<uint8_t> row(h.stride);
    const PixelUnpacker unpack(h.masks, h.bitCount);
    const bool alpha = h.bitCount >= 16 && h.masks[3] != 0;
    if (alpha)
        AlphaCreate();
    bool anyAlpha = false;
    const uint32_t w = uint32_t(h.width);
    for (uint32_t r = 0; r < h.height; ++r) {
        if (GetEscape())
            return Fail("BMP: cancelled");
        if (!hFile->ReadExact(row.data(), row.size()))
            return Fail("BMP: pixel data ends early");
        // The object keeps its bottom row first, as an ordinary BMP does. For a top-down file of
        // 600 rows, file row 0 goes to row 599.
        const uint32_t y = h.topDown ? h.height - 1 - r : r;
        uint8_t* dst = GetBits(y);
        if (h.bitCount <= 8) {
            // Clamping works on the packed file row, so the result can be copied without unpacking
            // single pixels.
            ClampIndices(row.data(), h);
            std::memcpy(dst, row.data(), std::min<size_t>(row.size(), GetEffWidth()));
        } else if (h.bitCount == 24) {
            // Just the pixel bytes are taken; the file's padding is not copied.
            std::memcpy(dst, row.data(), size_t(w) * 3);
        } else {
            uint8_t* a = alpha ? AlphaGetPointer(0, int32_t(y)) : nullptr;
            const uint8_t* src = row.data();
            for (uint32_t x = 0; x < w; ++x, src += unpack.bytes, dst += 3) {
                uint8_t v = unpack.Unpack(src, dst);
                // Without an alpha plane the value from Unpack is dropped.
                if (a) {
                    a[x] = v;
                    anyAlpha |= v != 0;
                }
            }
        }
    }
    if (alpha)
        FinishAlpha(anyAlpha);
    return true;
}

// Loads the compressed data in one piece and interprets it as pairs of bytes, with x and y as the
// writing position. Pixels passed over by a move or an early end of row are not written and keep
// what Create left there.
bool CxImageBMP::DecodeRle(CxFile* hFile, const BmpHeader& h)
{
    std::vector<uint8_t> data(h.rleBytes);
    if (!hFile->ReadExact(data.data(), data.size()))
        return Fail("BMP: RLE data ends early");
    const bool rle8 = h.compression == BI_RLE8;
    const uint32_t w = uint32_t(h.width), hgt = h.height;
    uint32_t x = 0, y = 0;
    size_t p = 0;
    // Fetches pixel i from packed bytes. In RLE4 an even i is the high half of its byte and an odd
    // i the low half.
    auto index = [&](const uint8_t* src, uint32_t i) -> uint32_t {
        if (rle8)
            return src[i];
        return (i & 1) ? (src[i >> 1] & 0x0F) : (src[i >> 1] >> 4);
    };
    // Advances x but not y; the callers check beforehand that the whole run fits in the row.
    auto put = [&](uint32_t idx) {
        SetPixelIndex(int32_t(x++), int32_t(y), static_cast<uint8_t>(idx < h.paletteEntries ? idx : 0));
        return true;
    };
    while (true) {
        if (p + 2 > data.size()) {
            if (y >= hgt)
                return true; // the end-of-picture code is missing after the last row
            return Fail("BMP: RLE data ends early");
        }
        const uint8_t c = data[p], d = data[p + 1];
        p += 2;
        if (c) { // a run of c pixels
            // A run may not continue on the next row. x is at most the width here and c at most
            // 255, so the sum cannot wrap.
            if (y >= hgt || x + c > w)
                return Fail("BMP: RLE run leaves the picture");
            // An RLE4 run alternates between the two halves of its byte: count 5 with 0x1A gives
            // 1, 10, 1, 10, 1.
            const uint8_t pair[1] = {d};
            for (uint32_t i = 0; i < c; ++i)
                if (!put(rle8 ? d : index(pair, i & 1)))
                    return false;
        } else if (d == 0) { // end of row
            x = 0;
            // y may reach the height once, because an end-of-row code after the last row is
            // normal; pixels at that position are refused by the run checks.
            if (++y > hgt)
                return Fail("BMP: RLE run leaves the picture");
            if (GetEscape())
                return Fail("BMP: cancelled");
        } else if (d == 1) { // end of picture
            return true;
        } else if (d == 2) { // move
            if (p + 2 > data.size())
                return Fail("BMP: RLE data ends early");
            // Both distances are unsigned, so a move goes right and up, never back. It may stop
            // just past the last column, where an end-of-row code can still follow.
            x += data[p];
            y += data[p + 1];
            p += 2;
            if (x > w || y >= hgt)
                return Fail("BMP: RLE move leaves the picture");
        } else { // d literal pixels, padded to whole 16-bit words
            const size_t bytes = rle8 ? d : (d + 1u) / 2;
            if (p + bytes > data.size())
                return Fail("BMP: RLE data ends early");
            if (y >= hgt || x + d > w)
                return Fail("BMP: RLE run leaves the picture");
            for (uint32_t i = 0; i < d; ++i)
                if (!put(index(data.data() + p, i)))
                    return false;
            // Literals fill whole 16-bit words: 5 pixels in RLE4 take 3 bytes and p advances by 4.
            // If the padding byte is missing at the very end, p passes the data size and the check
            // at the top of the loop catches it.
            p += (bytes + 1) & ~size_t(1);
        }
    }
}

// Makes a small copy by picking single pixels at regular steps, without averaging, and seeks over
// the rows in between so that most of a large file is never read. Decode calls it for pictures of
// 300 rows or more, so f is at least 3.
bool CxImageBMP::DecodeThumbnail(CxFile* hFile, const BmpHeader& h)
{
    const uint32_t W = uint32_t(h.width), H = h.height;
    // Brings the height to between 100 and 133 rows. A 4000 × 3000 picture gives f = 30, th = 100
    // and tw = 133, then step = 30 and skipRows = 29. The divisions round down, so the last
    // sampled column and row stay inside the picture.
    const uint32_t f = H / 100;
    const uint32_t th = H / f;
    // A very narrow picture would round down to no columns; one is kept, which also prevents a
    // division by zero in step.
    const uint32_t tw = std::max<uint32_t>(1, uint32_t(uint64_t(W) * th / H));
    const uint32_t step = W / tw;
    const uint32_t skipRows = H / th - 1;
    if (!Create(tw, th, h.bitCount, CXIMAGE_FORMAT_BMP))
        return false;
    SetXDPI(DpiFromPelsPerMeter(h.xPelsPerMeter));
    SetYDPI(DpiFromPelsPerMeter(h.yPelsPerMeter));
    if (!hFile->Seek(h.start + h.pixelStart, SEEK_SET))
        return Fail("BMP: cannot reach the pixel data");

    const PixelUnpacker unpack(h.masks, h.bitCount);
    const bool alpha = h.masks[3] != 0;
    if (alpha)
        AlphaCreate();
    bool anyAlpha = false;
    const uint32_t bytes = h.bitCount / 8;
    std::vector<uint8_t> row(h.stride);
    for (uint32_t i = 0; i < th; ++i) {
        if (GetEscape())
            return Fail("BMP: cancelled");
        if (!hFile->ReadExact(row.data(), row.size()))
            return Fail("BMP: pixel data ends early");
        // Reversed within the reduced height, since i counts the rows that are kept, not those of
        // the file.
        const uint32_t y = h.topDown ? th - 1 - i : i;
        uint8_t* dst = GetBits(y);
        uint8_t* a = alpha ? AlphaGetPointer(0, int32_t(y)) : nullptr;
        for (uint32_t j = 0; j < tw; ++j, dst += 3) {
            const uint8_t* src = row.data() + size_t(j) * step * bytes;
            // 24-bit file pixels are already B, G, R and carry no masks, so they bypass the
            // unpacker.
            if (bytes == 3) {
                std::memcpy(dst, src, 3);
                continue;
            }
            uint8_t v = unpack.Unpack(src, dst);
            if (a) {
                a[j] = v;
                anyAlpha |= v != 0;
            }
        }
        // No skip after the last kept row, as nothing more is read from there.
        if (skipRows && i + 1 < th && !hFile->Seek(int64_t(skipRows) * int64_t(h.stride), SEEK_CUR))
            return Fail("BMP: pixel data ends early");
    }
    if (alpha)
        FinishAlpha(anyAlpha);
    // Records the size and depth of the full picture, so a 133 × 100 copy still reports 4000 ×
    // 3000 as its image size.
    SetImageWidth(W);
    SetImageHeight(H);
    SetImageBpp(h.bitCount);
    return true;
}

bool CxImageBMP::Decode(CxFile* hFile, tagCxImageHeader& header)
{
    if (!hFile)
        return Fail("null file handler");
    // Goes through the same checks as a full decode, so a file whose pixel data is cut short is
    // refused here too, although no pixels are read.
    BmpHeader h;
    if (!ReadHeader(hFile, h))
        return false;
    header.xdpi = DpiFromPelsPerMeter(h.xPelsPerMeter);
    header.ydpi = DpiFromPelsPerMeter(h.yPelsPerMeter);
    header.width = h.width;
    // The height is reported as positive for top-down files as well.
    header.height = int(h.height);
    header.bpp = h.bitCount;
    return true;
}

// ---------------------------------------------------------------------------------------
// encoding: 1, 4 or 8-bit with the palette, 24-bit, or 32-bit when there is alpha

bool CxImageBMP::Encode(CxFile* hFile)
{
    if (!hFile)
        return Fail("null file handler");
    if (!IsValid())
        return Fail("invalid image");
    // Alpha forces 32 bits whatever the object's depth, so a palette picture with alpha is saved
    // as direct colour.
    const uint32_t bpp = AlphaIsValid() ? 32 : (GetBpp() <= 8 ? GetBpp() : 24);
    const uint64_t stride = ((uint64_t(GetWidth()) * bpp + 31) / 32) * 4;
    // The format's size fields have 32 bits. The test assumes the largest header this code writes
    // and counts the palette even when none is written, so the narrower arithmetic in
    // EncodeHeaders cannot overflow.
    if (stride * GetHeight() + kV4HeaderSize + kFileHeaderSize + GetPaletteSize() > UINT32_MAX)
        return Fail("BMP: picture too large for the format");
    return EncodeHeaders(hFile, bpp, uint32_t(stride)) && EncodeRows(hFile, bpp, uint32_t(stride));
}

bool CxImageBMP::EncodeHeaders(CxFile* hFile, uint32_t bpp, uint32_t stride)
{
    // The 40-byte header has no place for an alpha mask, so 32-bit output uses the 108-byte one,
    // which holds all four.
    const uint32_t headerSize = bpp == 32 ? kV4HeaderSize : 40;
    const uint32_t paletteBytes = bpp <= 8 ? GetPaletteSize() : 0;
    // A 24-bit file has its pixels at 14 + 40 = 54, a 32-bit one at 14 + 108 = 122.
    const uint32_t offBits = kFileHeaderSize + headerSize + paletteBytes;
    const uint32_t imageBytes = stride * GetHeight();

    uint8_t buf[kFileHeaderSize + kV4HeaderSize] = {};
    buf[0] = 'B';
    buf[1] = 'M';
    Put32(buf + 2, offBits + imageBytes);
    Put32(buf + 10, offBits);
    uint8_t* ib = buf + kFileHeaderSize;
    Put32(ib, headerSize);
    Put32(ib + 4, GetWidth());
    // A positive height marks the rows as bottom-up, which is the order in which EncodeRows sends
    // them.
    Put32(ib + 8, GetHeight());
    Put16(ib + 12, 1);
    Put16(ib + 14, bpp);
    Put32(ib + 16, bpp == 32 ? BI_BITFIELDS : BI_RGB);
    Put32(ib + 20, imageBytes);
    Put32(ib + 24, uint32_t(PelsPerMeterFromDpi(GetXDPI())));
    Put32(ib + 28, uint32_t(PelsPerMeterFromDpi(GetYDPI())));
    Put32(ib + 32, bpp <= 8 ? GetNumColors() : 0);
    if (bpp == 32) {
        // Stored in little-endian order, these masks describe the bytes B, G, R, A that EncodeRows
        // writes.
        Put32(ib + 40, 0x00FF0000);
        Put32(ib + 44, 0x0000FF00);
        Put32(ib + 48, 0x000000FF);
        Put32(ib + 52, 0xFF000000);
        Put32(ib + 56, 0x73524742); // colour space "sRGB"
    }
    if (!hFile->WriteExact(buf, kFileHeaderSize + headerSize))
        return Fail("BMP: cannot write the file");
    if (paletteBytes) {
        // The fourth byte of an entry is reserved in the file and has to be 0, while in the object
        // it can carry an alpha value. It is cleared in a copy so that saving does not change the
        // object.
        std::vector<uint8_t> pal(paletteBytes);
        std::memcpy(pal.data(), GetPalette(), paletteBytes);
        for (size_t i = 3; i < pal.size(); i += 4)
            pal[i] = 0;
        if (!hFile->WriteExact(pal.data(), pal.size()))
            return Fail("BMP: cannot write the file");
    }
    return true;
}

bool CxImageBMP::EncodeRows(CxFile* hFile, uint32_t bpp, uint32_t stride)
{
    std::vector<uint8_t> row(stride, 0);
    const uint32_t w = GetWidth();
    for (uint32_t y = 0; y < GetHeight(); ++y) {
        if (GetEscape())
            return Fail("BMP: cancelled");
        // Without alpha the object's row goes out directly: it is padded to four bytes just like
        // the file's row, so no copy is needed.
        const uint8_t* out = GetBits(y);
        if (bpp == 32) {
            const uint8_t* a = AlphaGetPointer(0, int32_t(y));
            uint8_t* dst = row.data();
            for (uint32_t x = 0; x < w; ++x, dst += 4) {
                // GetPixelColor resolves palette indices, so this loop serves each depth.
                // Four-byte pixels fill the row exactly and leave no padding to clear.
                RGBQUAD c = GetPixelColor(int32_t(x), int32_t(y), false);
                dst[0] = c.rgbBlue;
                dst[1] = c.rgbGreen;
                dst[2] = c.rgbRed;
                dst[3] = a[x];
            }
            out = row.data();
        }
        if (!hFile->WriteExact(out, stride))
            return Fail("BMP: cannot write the file");
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// page preview trailer: XML, then a 40-byte header and unpadded rows, then (tag number
// above 11) a 40-byte page header, then the 8-byte offset of the block and an 11-byte tag

bool CxImageBMP::DecodeUnknownFormat(CxFile* hFile)
{
    constexpr int64_t kTagSize = 11, kOffsetSize = 8, kInfoSize = 40;
    if (!hFile)
        return Fail("null file handler");
    const int64_t size = hFile->Size();
    // The trailer is found from the end of the file. This minimum size also keeps blockEnd -
    // kInfoSize below from going negative.
    if (size < kTagSize + kOffsetSize + kInfoSize || !hFile->Seek(size - kTagSize, SEEK_SET))
        return Fail("No page preview");
    char tag[kTagSize];
    // The last byte is tested before strlen runs, so the tag is known to be terminated. What must
    // follow the eight fixed characters is two digits.
    if (!hFile->ReadExact(tag, sizeof(tag)) || tag[10] != '\0' || std::strlen(tag) != 10 ||
        std::memcmp(tag, "TAL_PRJ_", 8) != 0 || tag[8] < '0' || tag[8] > '9' || tag[9] < '0' || tag[9] > '9')
        return Fail("No page preview");
    const int number = (tag[8] - '0') * 10 + (tag[9] - '0');
    if (number <= 10)
        return Fail("Page preview of an unsupported version");

    uint8_t off[kOffsetSize];
    // The stored offset begins here, and the preview block has to end before it.
    const int64_t blockEnd = size - kTagSize - kOffsetSize;
    if (!hFile->Seek(blockEnd, SEEK_SET) || !hFile->ReadExact(off, sizeof(off)))
        return Fail("No page preview");
    const uint64_t offset = Get32(off) | uint64_t(Get32(off + 4)) << 32;
    uint8_t ib[kInfoSize];
    // The comparison is made unsigned, so a huge offset is refused before it is converted to a
    // signed seek position.
    if (offset > uint64_t(blockEnd - kInfoSize) || !hFile->Seek(int64_t(offset), SEEK_SET) ||
        !hFile->ReadExact(ib, sizeof(ib)))
        return Fail("Page preview: bad offset");

    const int32_t w = int32_t(Get32(ib + 4)), h = int32_t(Get32(ib + 8));
    const uint32_t bitCount = Get16(ib + 14), sizeImage = Get32(ib + 20);
    if (w <= 0 || h <= 0 || bitCount == 0 || uint64_t(w) * h * bitCount / 8 != sizeImage)
        return Fail("Page preview: bad header");
    if (bitCount != 24 && bitCount != 32)
        return Fail("Page preview: unsupported bits per pixel");
    // Tag number 11 has no page header; from 12 on, 40 more bytes must fit between the rows and
    // the stored offset.
    const uint64_t pageHeader = number > 11 ? kInfoSize : 0;
    if (offset + kInfoSize + sizeImage + pageHeader > uint64_t(blockEnd))
        return Fail("Page preview: the rows run past the trailer");

    // No seek is needed: the stream already stands behind the 40-byte header, where the rows
    // begin.
    if (!Create(uint32_t(w), uint32_t(h), bitCount, CXIMAGE_FORMAT_BMP) || !ReadTrailerRows(hFile, bitCount)) {
        Destroy();
        return false;
    }
    uint8_t page[kInfoSize];
    // The page header's contents are not used; reading it just confirms that it is there.
    if (pageHeader && !hFile->ReadExact(page, sizeof(page))) {
        Destroy();
        return Fail("Page preview: page header missing");
    }
    SetImageWidth(uint32_t(w));
    SetImageHeight(uint32_t(h));
    SetImageBpp(static_cast<unsigned short>(bitCount));
    // Set last because Create was given the BMP type, while the file this preview came from is not
    // reported as a BMP.
    SetImageType(CXIMAGE_FORMAT_UNKNOWN);
    return true;
}

bool CxImageBMP::ReadTrailerRows(CxFile* hFile, uint32_t bitCount)
{
    // The stored rows have no alignment bytes; the object's rows do, so read row by row.
    const uint32_t w = GetWidth();
    // At 24 bits, 101 pixels take 303 bytes in the file but 304 in the object, so reading the
    // block in one go would shift each following row.
    std::vector<uint8_t> row(size_t(w) * bitCount / 8);
    if (bitCount == 32)
        AlphaCreate();
    bool anyAlpha = false;
    for (uint32_t y = 0; y < GetHeight(); ++y) {
        if (GetEscape())
            return Fail("Page preview: cancelled");
        if (!hFile->ReadExact(row.data(), row.size()))
            return Fail("Page preview: the rows end early");
        uint8_t* dst = GetBits(y);
        if (bitCount == 24) {
            std::memcpy(dst, row.data(), row.size());
            continue;
        }
        uint8_t* a = AlphaGetPointer(0, int32_t(y));
        for (uint32_t x = 0; x < w; ++x, dst += 3) {
            // Stored 32-bit pixels are B, G, R, A: the colour goes to the 24-bit row and the
            // fourth byte to the alpha plane.
            std::memcpy(dst, &row[size_t(x) * 4], 3);
            a[x] = row[size_t(x) * 4 + 3];
            anyAlpha |= a[x] != 0;
        }
    }
    if (bitCount == 32) {
        // The same order as in Decode: first decide whether alpha stays, then fill the side
        // buffer. It is done here because DecodeUnknownFormat does not pass through Decode.
        FinishAlpha(anyAlpha);
        if (AlphaIsValid() || Has32BitBuffer())
            Update32BitBuffer();
    }
    return true;
}
