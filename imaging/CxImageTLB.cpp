/*
 * Reads and writes TLB pictures through a CxFile, going strictly forward except for the jump to a
 * thumbnail. Decoding parses the fixed start and the version-dependent fields, finds either the
 * main rows or the thumbnail's, creates the picture and then expands one row at a time into it.
 * The locate step must leave the file at the first pixel, because the row reader starts from
 * wherever the file stands. Encoding checks the limits first, then writes start, rows, thumbnail
 * and trailer in that order. Both directions share m_line as a scratch row.
 */
#include "CxImageTLB.h"
#include "CxByteOrder.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

using cxle::Get16;
using cxle::Get32;
using cxle::Get64;
using cxle::Put16;
using cxle::Put32;
using cxle::Put64;

constexpr size_t kMagicSize = 3;
constexpr size_t kStartSize = 283;      // magic … row length: the rows follow
// Each offset is the previous one plus the size of the field before it: the banner block takes 256
// bytes (5 to 261), the header 9 (to 270), the key colour 6 (to 276), the tag 3, the reserved word
// 2 and the row length 2, which ends at 283. They hold for the start written here, which has no
// extra bytes; the reader walks the fields in sequence instead.
constexpr size_t kOffBanner = 5;
constexpr size_t kOffHeader = 261;
constexpr size_t kOffKeyColor = 270;
constexpr size_t kOffTag = 276;
constexpr size_t kOffReserved = 279;
constexpr size_t kOffRowLength = 281;
constexpr size_t kInfoHeaderSize = 40;
constexpr size_t kTrailerSize = 8;

constexpr const char* kErrRead = "Error reading TLB";
constexpr const char* kErrNotTlb = "Not a TLB";
constexpr const char* kErrCorrupt = "corrupted TLB";
constexpr const char* kErrThumb = "bad TLB thumbnail";
constexpr const char* kErrWrite = "Error writing TLB";

// Bytes one stored pixel takes; 0 for a depth the format does not know.
uint32_t StoredPixelBytes(uint32_t bpp)
{
    // Zero doubles as the validity test for a depth: ReadStart and ExpandUncompressedLine both
    // reject on it. Depth 15 still fills a whole 16-bit word.
    switch (bpp) {
    case 8: return 1;
    case 15:
    case 16: return 2;
    case 24: return 3;
    case 32: return 4;
    default: return 0;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------
// reading

bool CxImageTLB::ReadStart(CxFile* hFile, ParsedStart& start, bool checkHeader)
{
    uint8_t magic[kMagicSize];
    if (!hFile->ReadExact(magic, sizeof(magic))) {
        SetLastError(kErrRead);
        return false;
    }
    if (std::memcmp(magic, "TLB", kMagicSize) != 0) {
        SetLastError(kErrNotTlb);
        return false;
    }
    uint8_t version[2];
    if (!hFile->ReadExact(version, sizeof(version))) {
        SetLastError(kErrRead);
        return false;
    }
    // Both version bytes are consumed but just the first counts. It decides later which optional
    // fields exist, so a version above kMaxVersion is refused before any of them is read.
    start.version = version[0];
    if (start.version > kMaxVersion) {
        SetLastError("Bad Version of TLB");
        return false;
    }
    // The whole block is consumed to reach the header behind it, although just the first
    // kBannerCompared bytes have to match.
    uint8_t banner[kBannerBlockSize];
    if (!hFile->ReadExact(banner, sizeof(banner))) {
        SetLastError(kErrRead);
        return false;
    }
    if (std::memcmp(banner, kBanner, kBannerCompared) != 0) {
        SetLastError("It is not a Talbrook Graphics File");
        return false;
    }
    uint8_t raw[sizeof(tagTlbHeader)];
    if (!hFile->ReadExact(raw, sizeof(raw))) {
        SetLastError(kErrNotTlb);
        return false;
    }
    // Fields are picked out by byte position, since the words at 3 and 5 are unaligned and have a
    // fixed byte order. Height comes before width.
    tagTlbHeader& h = start.header;
    h.byIdLength = raw[0];
    h.byReserved = raw[1];
    h.byExtraBytes = raw[2];
    h.wHeight = Get16(raw + 3);
    h.wWidth = Get16(raw + 5);
    h.bySampleBits = raw[7];
    h.byBpp = raw[8];
    // Full decoding needs this check: LocateRows computes height minus one and would wrap on a
    // height of 0. The header-only Decode passes false and reports the values as stored.
    if (checkHeader && (h.wWidth == 0 || h.wHeight == 0 || StoredPixelBytes(h.byBpp) == 0)) {
        SetLastError("bad TLB header");
        return false;
    }
    return true;
}

// Must follow ReadStart directly, as the fields are found by position alone. What is consumed
// grows with the version: nothing below 3, 6 bytes for 3 and 4, 9 for 5, and 11 from 6 on.
bool CxImageTLB::ReadKeyColorAndTag(CxFile* hFile, ParsedStart& start)
{
    start.keyColor = CX_NO_KEY_COLOR;
    if (start.version >= 3) {
        uint8_t key[6];
        if (!hFile->ReadExact(key, sizeof(key))) {
            SetLastError(kErrRead);
            return false;
        }
        // One 16-bit word per channel, lowest channel first: words 0x30, 0x20, 0x10 give 0x102030.
        // If one word exceeds 255 the key colour stays CX_NO_KEY_COLOR, which is how a file says
        // it has none.
        uint32_t b0 = Get16(key), b1 = Get16(key + 2), b2 = Get16(key + 4);
        if (b0 <= 255 && b1 <= 255 && b2 <= 255)
            start.keyColor = b0 | (b1 << 8) | (b2 << 16);
    }
    uint8_t skip[3];
    if (start.version >= 5 && !hFile->ReadExact(skip, 3)) { // the "QOR" tag, not compared
        SetLastError(kErrRead);
        return false;
    }
    if (start.version >= 6 && !hFile->ReadExact(skip, 2)) { // reserved
        SetLastError(kErrRead);
        return false;
    }
    return true;
}

bool CxImageTLB::LocateThumbnail(CxFile* hFile, tagTlbHeader& rows, uint32_t& rowLength)
{
    // The trailer names where the thumbnail header starts; it must lie after what was
    // read so far and leave room for the header, its rows and the trailer itself.
    const int64_t here = hFile->Tell();
    const int64_t size = hFile->Size();
    uint8_t trailer[kTrailerSize];
    // The size test comes first so that the subtractions below cannot go negative: after it, at
    // least a header and a trailer fit behind the current position.
    if (here < 0 || size < here + int64_t(kInfoHeaderSize + kTrailerSize) ||
        !hFile->Seek(size - int64_t(kTrailerSize), SEEK_SET) || !hFile->ReadExact(trailer, sizeof(trailer))) {
        SetLastError(kErrThumb);
        return false;
    }
    const uint64_t offset = Get64(trailer);
    // The last offset at which a header still fits before the trailer. In a file of 1000 bytes
    // that is 1000 - 8 - 40 = 952.
    const uint64_t lastStart = uint64_t(size) - kTrailerSize - kInfoHeaderSize;
    uint8_t raw[kInfoHeaderSize];
    if (offset < uint64_t(here) || offset > lastStart || !hFile->Seek(int64_t(offset), SEEK_SET) ||
        !hFile->ReadExact(raw, sizeof(raw))) {
        SetLastError(kErrThumb);
        return false;
    }
    const uint32_t headerSize = Get32(raw);
    const int32_t tw = static_cast<int32_t>(Get32(raw + 4));
    const int32_t th = static_cast<int32_t>(Get32(raw + 8));
    const uint16_t bitCount = Get16(raw + 14);
    const uint32_t imageSize = Get32(raw + 20);
    // The order of the tests matters: the sides are bounded before they are multiplied, so the
    // product is taken on small positive numbers. The final test keeps the pixel rows from running
    // into the trailer.
    const bool sane = headerSize == kInfoHeaderSize && bitCount == 24 && tw >= 1 && tw <= kThumbSide && th >= 1 &&
                      th <= kThumbSide && imageSize == uint32_t(tw) * uint32_t(th) * 3 &&
                      offset + kInfoHeaderSize + imageSize <= uint64_t(size) - kTrailerSize;
    if (!sane) {
        SetLastError(kErrThumb);
        return false;
    }
    // From here on the thumbnail is described like a main picture, so ReadRows can serve both. The
    // row length comes out as tw * 3, which means no padding, and the file already stands at the
    // first pixel.
    rows = tagTlbHeader();
    rows.wWidth = static_cast<uint16_t>(tw);
    rows.wHeight = static_cast<uint16_t>(th);
    rows.byBpp = 24;
    rowLength = imageSize / uint32_t(th);
    return true;
}

bool CxImageTLB::LocateRows(CxFile* hFile, const ParsedStart& start, uint32_t& rowLength)
{
    const tagTlbHeader& h = start.header;
    // The extra bytes sit between the fields read so far and the row length, so they must be
    // skipped before that is read.
    if (h.byExtraBytes) {
        if (hFile->Remaining() < h.byExtraBytes || !hFile->Seek(h.byExtraBytes, SEEK_CUR)) {
            SetLastError(kErrCorrupt);
            return false;
        }
    }
    // Files below version 4 store no row length, so their rows are taken as tightly packed.
    const uint32_t consumed = uint32_t(h.wWidth) * StoredPixelBytes(h.byBpp);
    rowLength = consumed;
    if (start.version >= 4) {
        uint8_t raw[2];
        if (!hFile->ReadExact(raw, sizeof(raw))) {
            SetLastError(kErrRead);
            return false;
        }
        rowLength = Get16(raw);
    }
    // All rows must be there before the picture is made: a damaged size must not
    // allocate gigabytes for a file of a few bytes. The last row needs no padding.
    const uint64_t step = std::max(rowLength, consumed);
    // With 5 pixels of 24 bits, a row length of 16 and 3 rows, 15 bytes are used per row and 2 *
    // 16 + 15 = 47 are needed. A stored length shorter than the pixels counts as no padding, which
    // matches ReadRows.
    const uint64_t needed = (uint64_t(h.wHeight) - 1) * step + consumed;
    if (uint64_t(hFile->Remaining()) < needed) {
        SetLastError(kErrCorrupt);
        return false;
    }
    return true;
}

bool CxImageTLB::ReadRows(CxFile* hFile, tagTlbHeader& rows, uint32_t rowLength)
{
    const uint32_t height = GetHeight();
    const int width = static_cast<int>(GetWidth());
    const uint32_t consumed = uint32_t(width) * StoredPixelBytes(rows.byBpp);
    // File row y goes to picture row y without flipping. The escape flag is polled once per row,
    // so a cancelled decode fails with the rows read so far left in the picture.
    for (uint32_t y = 0; y < height; ++y) {
        if (GetEscape() != 0) {
            SetLastError("Cancelled");
            return false;
        }
        if (!ExpandUncompressedLine(GetBits(y), &rows, hFile, width, static_cast<int>(y), 0)) {
            SetLastError(kErrCorrupt);
            return false;
        }
        // Skips the padding between rows. The last row is left out because LocateRows does not
        // require padding behind it, and a seek there could fail on a valid file.
        if (rowLength > consumed && y + 1 < height && !hFile->Seek(rowLength - consumed, SEEK_CUR)) {
            SetLastError(kErrCorrupt);
            return false;
        }
    }
    return true;
}

bool CxImageTLB::ExpandUncompressedLine(uint8_t* pDest, tagTlbHeader* ptrHeader, CxFile* hFile, int width, int y,
                                        int xoffset)
{
    // The width sum is done in 64 bits so that a large xoffset cannot wrap past the check. pDest
    // must already point at the target pixel: xoffset is applied here to the alpha and 32-bit side
    // rows, not to pDest.
    if (!pDest || !ptrHeader || !hFile || width <= 0 || xoffset < 0 || y < 0 || uint32_t(y) >= GetHeight() ||
        uint64_t(xoffset) + uint64_t(width) > GetWidth())
        return false;
    const uint32_t bpp = ptrHeader->byBpp;
    const uint32_t pixelBytes = StoredPixelBytes(bpp);
    // 8-bit rows land in an 8-bit picture, every other depth in a 24-bit one.
    if (pixelBytes == 0 || GetBpp() != (bpp == 8 ? 8u : 24u))
        return false;
    // Reads exactly one row of pixels and no padding, which is the caller's job. A short read
    // fails before the picture is touched.
    m_line.resize(size_t(width) * pixelBytes);
    if (!hFile->ReadExact(m_line.data(), m_line.size()))
        return false;

    const uint8_t* src = m_line.data();
    switch (bpp) {
    case 8:
        std::memcpy(pDest, src, size_t(width));
        break;
    case 15:
    case 16:
        for (int x = 0; x < width; ++x, src += 2, pDest += 3) {
            // Three 5-bit fields, lowest first, each scaled by 8, so full intensity becomes 248
            // rather than 255. For example 0x1234 holds 20, 17 and 4 and gives 160, 136 and 32.
            // The top bit is ignored.
            const uint32_t n = Get16(src);
            pDest[0] = static_cast<uint8_t>((n & 31) * 8);
            pDest[1] = static_cast<uint8_t>(((n >> 5) & 31) * 8);
            pDest[2] = static_cast<uint8_t>(((n >> 10) & 31) * 8);
        }
        break;
    case 24:
        std::memcpy(pDest, src, size_t(width) * 3);
        break;
    case 32: {
        // The fourth byte goes to the alpha plane, and where a 32-bit side buffer exists the pixel
        // is also copied there whole. Either pointer may be null, and the colours are stored
        // regardless.
        uint8_t* alpha = AlphaGetPointer(xoffset, y);
        uint8_t* side = Get32BitBits(static_cast<uint32_t>(y));
        if (side)
            std::memcpy(side + size_t(xoffset) * 4, src, size_t(width) * 4);
        for (int x = 0; x < width; ++x, src += 4, pDest += 3) {
            pDest[0] = src[0];
            pDest[1] = src[1];
            pDest[2] = src[2];
            if (alpha)
                alpha[x] = src[3];
        }
        break;
    }
    }
    return true;
}

bool CxImageTLB::Decode(CxFile* hFile, bool bThumbnail)
{
    if (!hFile) {
        SetLastError("null file handler");
        return false;
    }
    ParsedStart start;
    if (!ReadStart(hFile, start, true) || !ReadKeyColorAndTag(hFile, start))
        return false;
    // A copy, because LocateThumbnail overwrites it with the thumbnail's size and depth while
    // start.header keeps those of the full picture.
    tagTlbHeader rows = start.header;
    uint32_t rowLength = 0;
    // Below version 7 a thumbnail request falls back to decoding the full picture.
    const bool located = (bThumbnail && start.version >= 7) ? LocateThumbnail(hFile, rows, rowLength)
                                                           : LocateRows(hFile, start, rowLength);
    if (!located)
        return false;

    // The format stores no resolution.
    SetXDPI(96);
    SetYDPI(96);
    if (!Create(rows.wWidth, rows.wHeight, rows.byBpp, CXIMAGE_FORMAT_TLB)) {
        SetLastError("TLB Create failed");
        return false;
    }
    // A thumbnail stands for the whole file: record the file's size and depth.
    SetImageWidth(start.header.wWidth);
    SetImageHeight(start.header.wHeight);
    SetImageBpp(start.header.byBpp);
    if (rows.byBpp == 8)
        SetGrayPalette(); // the format stores no palette
    // The plane has to exist before the rows are read, since ExpandUncompressedLine drops the
    // fourth byte when it finds none.
    if (rows.byBpp == 32 && !AlphaCreate()) {
        SetLastError("TLB Create failed");
        return false;
    }
    if (!ReadRows(hFile, rows, rowLength))
        return false;
    SetKeyColor(start.keyColor);
    return true;
}

bool CxImageTLB::Decode(CxFile* hFile, tagCxImageHeader& header)
{
    if (!hFile) {
        SetLastError("null file handler");
        return false;
    }
    ParsedStart start;
    if (!ReadStart(hFile, start, false))
        return false;
    // The resolution reported is whatever this object currently holds, as nothing in the file
    // supplies one.
    header.xdpi = GetXDPI();
    header.ydpi = GetYDPI();
    header.width = start.header.wWidth;
    header.height = start.header.wHeight;
    header.bpp = start.header.byBpp;
    return true;
}

// ---------------------------------------------------------------------------------------
// writing

void CxImageTLB::ThumbnailSize(uint32_t width, uint32_t height, int32_t& tw, int32_t& th)
{
    // A very thin picture would give a side of 0 pixels, which no reader can take.
    if (width > height) {
        // The longer side becomes kThumbSide and the other follows in proportion, rounded down:
        // 2000 by 1000 gives a height of half kThumbSide. Smaller pictures are enlarged by the
        // same rule. A square takes the other branch and gets kThumbSide for both sides.
        tw = kThumbSide;
        th = static_cast<int32_t>(std::max<uint64_t>(1, uint64_t(height) * kThumbSide / width));
    } else {
        th = kThumbSide;
        tw = static_cast<int32_t>(height ? std::max<uint64_t>(1, uint64_t(width) * kThumbSide / height) : 1);
    }
}

bool CxImageTLB::CheckEncodable(uint32_t& bpp, uint32_t& rowLength)
{
    if (!IsValid()) {
        SetLastError("invalid image");
        return false;
    }
    if (GetBpp() < 24) {
        SetLastError("Bit depth must be 24 or 32");
        return false;
    }
    // Sizes and the row length are 16-bit fields: refuse rather than write a file whose
    // header disagrees with its rows.
    if (GetWidth() > kMaxSide || GetHeight() > kMaxSide) {
        SetLastError("TLB image too large: at most 65535 pixels a side");
        return false;
    }
    // An alpha plane turns the file into 32 bits a pixel, which also tightens the width limit:
    // 21845 pixels fit in 65535 bytes at 3 bytes each, but just 16383 at 4. The side check above
    // keeps this product far from overflowing.
    bpp = AlphaIsValid() ? 32 : GetBpp();
    rowLength = bpp / 8 * GetWidth();
    if (rowLength > kMaxRowBytes) {
        SetLastError("TLB row too long: at most 65535 bytes a row");
        return false;
    }
    return true;
}

bool CxImageTLB::WriteStart(CxFile* hFile, uint32_t bpp, uint32_t rowLength)
{
    // The start is built in memory and written in one call. Zero filling covers the bytes not set
    // below, among them the second version byte and the rest of the banner block.
    uint8_t start[kStartSize] = {};
    std::memcpy(start, "TLB", kMagicSize);
    start[3] = kVersion;
    std::memcpy(start + kOffBanner, kBanner, sizeof(kBanner)); // filler stays zero
    uint8_t* h = start + kOffHeader;
    h[0] = 2;
    h[2] = 0; // no extra bytes
    Put16(h + 3, GetHeight());
    Put16(h + 5, GetWidth());
    h[7] = 8;
    h[8] = static_cast<uint8_t>(bpp);
    const uint32_t key = GetKeyColor();
    // The inverse of ReadKeyColorAndTag: key 0x102030 is written as the words 0x30, 0x20, 0x10.
    // Without a key colour, all three words get kNoKeyColor.
    for (int i = 0; i < 3; ++i)
        Put16(start + kOffKeyColor + 2 * i, key == CX_NO_KEY_COLOR ? kNoKeyColor : (key >> (8 * i)) & 0xFF);
    std::memcpy(start + kOffTag, "QOR", 3);
    Put16(start + kOffReserved, 0);
    // The row length equals the bytes WriteRows puts out per row, so rows carry no padding.
    Put16(start + kOffRowLength, rowLength);
    return hFile->WriteExact(start, sizeof(start));
}

// Sets no error text itself; Encode reports the failure for both this and WriteStart.
bool CxImageTLB::WriteRows(CxFile* hFile, uint32_t bpp, uint32_t rowLength)
{
    const uint32_t width = GetWidth(), height = GetHeight();
    if (bpp != 32) {
        for (uint32_t y = 0; y < height; ++y)
            if (!hFile->WriteExact(GetBits(y), size_t(width) * 3))
                return false;
        return true;
    }
    const uint32_t alphaMax = AlphaGetMax();
    m_line.resize(rowLength);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* src = GetBits(y);
        const uint8_t* alpha = AlphaGetPointer(0, static_cast<int32_t>(y));
        uint8_t* dst = m_line.data();
        for (uint32_t x = 0; x < width; ++x, src += 3, dst += 4) {
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
            // The file has no field for the overall alpha maximum, so it is multiplied into each
            // pixel: alpha 128 with a maximum of 128 is stored as 64. A maximum of 255 leaves the
            // values unchanged.
            dst[3] = static_cast<uint8_t>(alpha[x] * alphaMax / 255);
        }
        if (!hFile->WriteExact(m_line.data(), m_line.size()))
            return false;
    }
    return true;
}

bool CxImageTLB::WriteThumbnail(CxFile* hFile)
{
    // Taken before anything is written, as this position is what the trailer must name. It has to
    // be the place where the thumbnail header starts, right behind the last row.
    const int64_t offset = hFile->Tell();
    if (offset < 0) {
        SetLastError(kErrWrite);
        return false;
    }
    int32_t tw = 0, th = 0;
    ThumbnailSize(GetWidth(), GetHeight(), tw, th);

    // The thumbnail carries no alpha: resample the colours alone, without copying the
    // whole picture just to drop its alpha plane.
    CxImage thumb;
    std::vector<uint8_t> alpha;
    // The alpha plane is parked in a local vector during the resampling. It must be swapped back
    // before the result is tested, so that the early return on failure does not leave the picture
    // without its alpha.
    alpha.swap(m_alpha);
    const bool resampled = Resample(tw, th, 0, &thumb);
    alpha.swap(m_alpha);
    if (!resampled || !thumb.IsValid() || thumb.GetBpp() != 24 || thumb.GetWidth() != uint32_t(tw) ||
        thumb.GetHeight() != uint32_t(th)) {
        SetLastError("TLB thumbnail could not be made");
        return false;
    }

    const uint32_t imageSize = uint32_t(tw) * uint32_t(th) * 3;
    // The fields LocateThumbnail checks must agree here: size 40, both sides, 24 bits at offset
    // 14, and at offset 20 an image size of exactly width * height * 3, with no row padding
    // counted.
    uint8_t header[kInfoHeaderSize] = {};
    Put32(header, kInfoHeaderSize);
    Put32(header + 4, uint32_t(tw));
    Put32(header + 8, uint32_t(th));
    Put16(header + 12, 1);
    Put16(header + 14, 24);
    Put32(header + 20, imageSize);
    if (!hFile->WriteExact(header, sizeof(header))) {
        SetLastError(kErrWrite);
        return false;
    }
    for (int32_t y = 0; y < th; ++y) {
        if (!hFile->WriteExact(thumb.GetBits(uint32_t(y)), size_t(tw) * 3)) {
            SetLastError(kErrWrite);
            return false;
        }
    }
    // The trailer must be the last thing in the file, since the reader finds it by stepping back 8
    // bytes from the end.
    uint8_t trailer[kTrailerSize];
    Put64(trailer, uint64_t(offset));
    if (!hFile->WriteExact(trailer, sizeof(trailer))) {
        SetLastError(kErrWrite);
        return false;
    }
    return true;
}

bool CxImageTLB::Encode(CxFile* hFile)
{
    if (!hFile) {
        SetLastError("null file handler");
        return false;
    }
    uint32_t bpp = 0, rowLength = 0;
    if (!CheckEncodable(bpp, rowLength))
        return false;
    // Neither call names its error, so it is set here, while WriteThumbnail below sets its own and
    // is passed through unchanged.
    if (!WriteStart(hFile, bpp, rowLength) || !WriteRows(hFile, bpp, rowLength)) {
        SetLastError(kErrWrite);
        return false;
    }
    if (!WriteThumbnail(hFile))
        return false;
    // Flushing is part of success: a write that was merely buffered can still fail at this point.
    if (!hFile->Flush()) {
        SetLastError(kErrWrite);
        return false;
    }
    return true;
}
