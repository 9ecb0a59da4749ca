/*
 * Holds a picture in one memory block, as header, palette and rows, with an alpha plane and an
 * optional 32-bit copy beside it, or just points at rows lent by a caller. Loading and saving go
 * through a codec object made for the format: decoding fills the codec and moves its contents
 * here, encoding swaps the contents into the codec and back. The working header and the
 * information block, which holds row stride, settings and error text, are the state the methods
 * share. The 32-bit copy is derived, so it has to be refreshed after pixels or alpha change.
 */
#include "CxImage.h"
#include "CCustomFileStructure.h"
#include "CxImageBMP.h"
#include "CxPixelIndex.h"
#include "FOLPixelSwap.h"

#include "BitmapImageRep.h"
#include "FOLSafeFile.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>
#include <utility>

namespace {

// Dots per inch as the header's pixels per metre; a resolution no header can hold is
// stored as the largest it can.
int32_t PelsPerMeter(int64_t dpi)
{
    // An inch is 0.0254 m, so 96 dpi gives 3779.53, and adding 0.5 before the cast rounds it to
    // 3780. The limit is applied while the value is still a double, because casting one that does
    // not fit in int32_t is undefined.
    return static_cast<int32_t>(std::min(dpi * 10000 / 254.0 + 0.5, double(std::numeric_limits<int32_t>::max())));
}

// Larger pictures than this are refused before any allocation: 2^31 bytes of rows.
constexpr uint64_t kMaxPixelBytes = uint64_t(1) << 31;
} // namespace

// ---------------------------------------------------------------------------------------
// construction

CxImage::CxImage(uint32_t imagetype)
{
    Startup(imagetype);
}

CxImage::CxImage(const char* filename, int imagetype, bool bThumbnail, bool b32Bit)
{
    Startup(static_cast<uint32_t>(imagetype));
    info.b32BitRequest = b32Bit;
    // A constructor cannot return Load's result, so a failure shows only in the object's state and
    // its error text.
    Load(filename, static_cast<uint32_t>(imagetype), bThumbnail);
}

CxImage::CxImage(const char* filename, const char* password, unsigned int keyVersion, bool bThumbnail, bool b32Bit)
{
    // An extension that FindType does not know still leads to a load attempt, because Load then
    // probes the formats one by one.
    uint32_t type = FindType(FindExtension(filename ? filename : ""));
    Startup(type);
    info.b32BitRequest = b32Bit;
    // The key and its version go in after Startup, which resets the information block, and before
    // Load, which passes them on to the codec.
    SetEncrptionKey(password);
    info.dwKeyVersion = keyVersion;
    Load(filename, type, bThumbnail);
}

CxImage::CxImage(const char* filename, tagCxImageHeader& header)
{
    // The type is written into the caller's header because the Load overload below picks its codec
    // from header.format.
    header.format = FindType(FindExtension(filename ? filename : ""));
    Startup(header.format);
    info.b32BitRequest = false;
    Load(filename, header);
}

CxImage::CxImage(const uint8_t* buffer, size_t size, uint32_t imagetype)
{
    Startup(imagetype);
    Decode(buffer, size, imagetype);
}

CxImage::CxImage(CxFile* stream, uint32_t imagetype)
{
    Startup(imagetype);
    Decode(stream, imagetype, false);
}

CxImage::CxImage(FILE* stream, uint32_t imagetype)
{
    Startup(imagetype);
    Decode(stream, imagetype, false);
}

CxImage::CxImage(const CxImage& src, bool copypixels, bool copyselection, bool copyalpha)
{
    // Startup has to come first: it allocates the m_cfs object that Copy assigns into.
    Startup(src.GetType());
    Copy(src, copypixels, copyselection, copyalpha);
}

CxImage& CxImage::operator=(const CxImage& src)
{
    if (this != &src)
        Copy(src);
    return *this;
}

CxImage::~CxImage() = default;

void CxImage::Startup(uint32_t imagetype)
{
    // Unlike Destroy, this also resets the information block, so settings, key and error text are
    // lost along with the pixels.
    m_dib.clear();
    m_alpha.clear();
    m_side32.clear();
    m_lentRows = nullptr;
    m_cfs = std::make_unique<CCustomFileStructure>();
    head = BITMAPINFOHEADER();
    info = CXIMAGEINFO();
    info.dwType = imagetype;
    m_alphaMax = 255;
}

void CxImage::Destroy()
{
    // Drops the pixels but keeps the rest of the information block, so that requests, resolution
    // and codec options set beforehand still apply to the next picture created in this object.
    m_dib.clear();
    m_alpha.clear();
    m_side32.clear();
    m_lentRows = nullptr;
    head = BITMAPINFOHEADER();
    info.dwEffWidth = 0;
    info.bRgbOrder = false;
}

bool CxImage::DetachBits(BitmapImageRep::PixelBlock& block, size_t& rowsOffset, bool bWithAlpha)
{
    // Lent rows belong to the caller, so there is no block to give away. On this refusal the
    // object and both output arguments stay as they were.
    if (!IsValid() || m_lentRows)
        return false;
    // Without a 32-bit copy the request for alpha falls back to the plain block, and the alpha
    // plane is then dropped by Destroy.
    if (bWithAlpha && AlphaIsValid() && !m_side32.empty()) {
        rowsOffset = sizeof(BITMAPINFOHEADER);
        block = std::move(m_side32);
    } else {
        // The offset is worked out before Destroy resets the header that GetPaletteSize reads. For
        // an 8-bit picture with 256 colours it is 40 + 256 * 4 = 1064 bytes.
        rowsOffset = sizeof(BITMAPINFOHEADER) + GetPaletteSize();
        block = std::move(m_dib);
    }
    Destroy();
    return true;
}

void CxImage::SyncHeader()
{
    // The block begins with its own copy of the header, so a change to head has to be followed by
    // this call to keep the two equal. With lent rows there is no block and nothing is written.
    if (m_dib.size() >= sizeof(BITMAPINFOHEADER))
        std::memcpy(m_dib.data(), &head, sizeof(head));
}

// ---------------------------------------------------------------------------------------
// pixels

uint8_t* CxImage::Create(uint32_t dwWidth, uint32_t dwHeight, uint32_t wBpp, uint32_t imagetype)
{
    return CreatePixels(dwWidth, dwHeight, wBpp, imagetype, true);
}

uint8_t* CxImage::CreateForOverwrite(uint32_t dwWidth, uint32_t dwHeight, uint32_t wBpp, uint32_t imagetype)
{
    return CreatePixels(dwWidth, dwHeight, wBpp, imagetype, false);
}

uint8_t* CxImage::CreatePixels(uint32_t dwWidth, uint32_t dwHeight, uint32_t wBpp, uint32_t imagetype, bool clear)
{
    // The old pixels go before the arguments are checked, so a refused size also leaves the object
    // without a picture.
    Destroy();
    if (dwWidth == 0 || dwHeight == 0 || dwWidth > INT32_MAX || dwHeight > INT32_MAX) {
        SetLastError("CxImage::Create : width and height must be greater than zero");
        return nullptr;
    }
    info.dwImageWidth = dwWidth;
    info.dwImageHeight = dwHeight;
    info.wImageBpp = static_cast<uint16_t>(wBpp);

    // The asked depth is kept because 32 becomes 24 below, and only a request for exactly 32 adds
    // the 32-bit copy.
    const uint32_t requested = wBpp;
    // Depths are raised to the next one the rows can have: 2 becomes 4, 5 becomes 8, and 16 or 32
    // become 24. Alpha is not part of the rows; it has a plane of its own.
    if (wBpp <= 1) wBpp = 1;
    else if (wBpp <= 4) wBpp = 4;
    else if (wBpp <= 8) wBpp = 8;
    else wBpp = 24;

    uint64_t stride = CxRowStride(dwWidth, wBpp);
    uint64_t imageBytes = stride * dwHeight;
    // The product is taken in 64 bits so that it can be compared before it is narrowed. Passing
    // this limit also means it fits the 32-bit biSizeImage.
    if (imageBytes > kMaxPixelBytes) {
        SetLastError("CxImage::Create : the picture is too large");
        return nullptr;
    }
    uint32_t paletteEntries = wBpp <= 8 ? (1u << wBpp) : 0;

    head = BITMAPINFOHEADER();
    head.biWidth = static_cast<int32_t>(dwWidth);
    head.biHeight = static_cast<int32_t>(dwHeight);
    head.biBitCount = static_cast<uint16_t>(wBpp);
    head.biSizeImage = static_cast<uint32_t>(imageBytes);
    head.biClrUsed = paletteEntries;
    head.biXPelsPerMeter = PelsPerMeter(info.xDPI);
    head.biYPelsPerMeter = PelsPerMeter(info.yDPI);

    info.dwEffWidth = static_cast<uint32_t>(stride);
    info.bRgbOrder = false;
    if (imagetype)
        info.dwType = imagetype;

    const size_t leading = sizeof(BITMAPINFOHEADER) + paletteEntries * sizeof(RGBQUAD);
    try {
        if (clear) {
            m_dib.assign(leading + imageBytes, 0);
        } else {
            // The pixel bytes are not cleared on this path, so the caller has to write every
            // pixel. Header, palette and the padding at the end of each row are still zeroed,
            // which keeps the bytes no pixel covers defined.
            m_dib.resize(leading + imageBytes);
            std::memset(m_dib.data(), 0, leading);
            // Bytes that pixels reach into, rounded up: 10 pixels of 1 bit need (10 + 7) / 8 = 2
            // bytes, and the rest of the stride is padding.
            const size_t used = (static_cast<size_t>(dwWidth) * wBpp + 7) / 8;
            for (uint32_t y = 0; y < dwHeight; ++y)
                std::memset(m_dib.data() + leading + y * stride + used, 0, stride - used);
        }
    } catch (const std::bad_alloc&) {
        Destroy();
        SetLastError("CxImage::Create : not enough memory");
        return nullptr;
    }
    SyncHeader();

    if (info.b32BitRequest && requested == 32) {
        BITMAPINFOHEADER side = head;
        side.biBitCount = 32;
        side.biClrUsed = 0;
        // The rows are 24-bit here and hold at most 2^31 bytes, so four bytes a pixel come to
        // about 2.86 * 10^9 at most, which still fits in 32 bits.
        side.biSizeImage = static_cast<uint32_t>(uint64_t(dwHeight) * dwWidth * 4);
        try {
            m_side32.assign(sizeof(side) + side.biSizeImage, 0);
        } catch (const std::bad_alloc&) {
            // The rows are given up as well, so a caller gets either everything it asked for or an
            // empty object.
            Destroy();
            SetLastError("CxImage::Create : not enough memory");
            return nullptr;
        }
        std::memcpy(m_side32.data(), &side, sizeof(side));
    }
    return GetBits();
}

uint8_t* CxImage::GetBits(uint32_t row)
{
    // Shares the const lookup. For lent rows the result points into the lender's memory, not into
    // a copy.
    return const_cast<uint8_t*>(static_cast<const CxImage*>(this)->GetBits(row));
}

const uint8_t* CxImage::GetBits(uint32_t row) const
{
    // Lent rows have no header or palette in front of them, so row 0 is at the pointer itself and
    // the lender's stride separates the rows.
    if (m_lentRows)
        return row < GetHeight() ? m_lentRows + static_cast<size_t>(row) * info.dwEffWidth : nullptr;
    if (m_dib.empty())
        return nullptr;
    size_t offset = sizeof(BITMAPINFOHEADER) + GetPaletteSize();
    // Row 0 needs no range check, since a block that is not empty has at least one row.
    if (row) {
        if (row >= GetHeight())
            return nullptr;
        offset += static_cast<size_t>(row) * info.dwEffWidth;
    }
    return m_dib.data() + offset;
}

uint8_t* CxImage::Get32BitBits(uint32_t row)
{
    if (m_side32.empty() || row >= GetHeight())
        return nullptr;
    // These rows have no padding, so the stride comes from the width and not from dwEffWidth: at
    // width 5, row 2 starts 40 bytes after the header.
    return m_side32.data() + sizeof(BITMAPINFOHEADER) + static_cast<size_t>(row) * GetWidth() * 4;
}

bool CxImage::Update32BitBuffer()
{
    // Rebuilds the 32-bit copy from the rows and the alpha plane. SetPixelColor, SetPixelIndex and
    // AlphaSet do not touch the copy, so call this after them when the copy will be used.
    if (!IsValid() || !info.b32BitRequest)
        return false;
    const uint32_t w = GetWidth(), h = GetHeight();
    // The copy is missing when the picture was created before the request was set or with a depth
    // other than 32, so it is allocated here.
    if (m_side32.empty()) {
        BITMAPINFOHEADER side = head;
        side.biBitCount = 32;
        side.biClrUsed = 0;
        side.biSizeImage = static_cast<uint32_t>(uint64_t(h) * w * 4);
        m_side32.assign(sizeof(side) + side.biSizeImage, 0);
        std::memcpy(m_side32.data(), &side, sizeof(side));
    }
    for (uint32_t y = 0; y < h; ++y) {
        uint8_t* dst = Get32BitBits(y);
        // Without an alpha plane each pixel is written as opaque, 255.
        const uint8_t* alpha = AlphaIsValid() ? AlphaGetPointer(0, static_cast<int32_t>(y)) : nullptr;
        if (head.biBitCount == 24) {
            const uint8_t* src = GetBits(y);
            for (uint32_t x = 0; x < w; ++x) {
                dst[0] = src[0];
                dst[1] = src[1];
                dst[2] = src[2];
                dst[3] = alpha ? alpha[x] : 255;
                src += 3;
                dst += 4;
            }
        } else {
            for (uint32_t x = 0; x < w; ++x) {
                // Palette pixels are resolved to colours one at a time. Alpha is not asked for,
                // because it is taken from the plane pointer above.
                RGBQUAD c = GetPixelColor(static_cast<int32_t>(x), static_cast<int32_t>(y), false);
                dst[0] = c.rgbBlue;
                dst[1] = c.rgbGreen;
                dst[2] = c.rgbRed;
                dst[3] = alpha ? alpha[x] : 255;
                dst += 4;
            }
        }
    }
    return true;
}

bool CxImage::CreateFromArray(const uint8_t* pArray, uint32_t dwWidth, uint32_t dwHeight, uint32_t dwBitsperpixel,
                              uint32_t dwBytesperline, bool bFlipImage)
{
    return CreateFromRows(pArray, dwWidth, dwHeight, dwBitsperpixel, dwBytesperline, bFlipImage, false);
}

bool CxImage::CreateFromRgbArray(const uint8_t* pArray, uint32_t dwWidth, uint32_t dwHeight, uint32_t dwBitsperpixel,
                                 uint32_t dwBytesperline)
{
    if (dwBitsperpixel != 24 && dwBitsperpixel != 32) {
        SetLastError("CxImage::CreateFromRgbArray : only 24 and 32-bit rows have R, G, B pixels");
        return false;
    }
    // Rows are taken in the order given, without flipping, and the last argument asks for red and
    // blue to be exchanged.
    return CreateFromRows(pArray, dwWidth, dwHeight, dwBitsperpixel, dwBytesperline, false, true);
}

namespace {

// The checks CreateFromArray and LendRows share; the error text goes to `error`.
bool acceptedRows(const uint8_t* pArray, uint32_t dwWidth, uint32_t dwHeight, uint32_t dwBitsperpixel,
                  uint32_t dwBytesperline, const char*& error)
{
    error = nullptr;
    // No text is set for a null pointer or an empty size, so the callers return false and leave
    // the last error text alone.
    if (!pArray || dwWidth == 0 || dwHeight == 0)
        return false;
    if (!(dwBitsperpixel == 1 || dwBitsperpixel == 4 || dwBitsperpixel == 8 || dwBitsperpixel == 24 ||
          dwBitsperpixel == 32)) {
        error = "CxImage::CreateFromArray : unsupported bits per pixel";
        return false;
    }
    // Comparing in bits avoids rounding: 10 pixels of 4 bits need 40 bits, so 5 bytes a row pass
    // and 4 do not. The 64-bit products cannot wrap around.
    if (uint64_t(dwBytesperline) * 8 < uint64_t(dwWidth) * dwBitsperpixel) {
        error = "CxImage::CreateFromArray : rows shorter than the width";
        return false;
    }
    return true;
}

} // namespace

bool CxImage::CreateFromRows(const uint8_t* pArray, uint32_t dwWidth, uint32_t dwHeight, uint32_t dwBitsperpixel,
                             uint32_t dwBytesperline, bool bFlipImage, bool bSwapRB)
{
    const char* error;
    // The checks run before anything is created, so rejected arguments leave the present picture
    // intact. After that the old pixels are discarded, so pArray must not point into this object's
    // own block.
    if (!acceptedRows(pArray, dwWidth, dwHeight, dwBitsperpixel, dwBytesperline, error)) {
        if (error)
            SetLastError(error);
        return false;
    }
    // Every pixel of 24 and 32-bit rows is written below, so those rows are not cleared
    // first: a large picture is written once.
    const bool overwrite = dwBitsperpixel >= 24;
    if (!(overwrite ? CreateForOverwrite(dwWidth, dwHeight, dwBitsperpixel) : Create(dwWidth, dwHeight, dwBitsperpixel)))
        return false;
    // Create leaves the palette zeroed, which would turn every index into the same colour. A gray
    // ramp gives the indexes a visible meaning.
    if (dwBitsperpixel < 24)
        SetGrayPalette();
    // The plane has to exist before the loop, which writes through AlphaGetPointer without testing
    // the result.
    if (dwBitsperpixel == 32)
        AlphaCreate();

    const size_t pixelBytes = static_cast<size_t>(dwWidth) * 3;
    for (uint32_t y = 0; y < dwHeight; ++y) {
        // With flipping and a height of 4, target row 0 reads source row 3 and target row 3 reads
        // source row 0.
        uint32_t srcRow = bFlipImage ? dwHeight - 1 - y : y;
        const uint8_t* src = pArray + static_cast<size_t>(srcRow) * dwBytesperline;
        uint8_t* dst = GetBits(y);
        if (dwBitsperpixel == 32) {
            uint8_t* alpha = AlphaGetPointer(0, static_cast<int32_t>(y));
            // Index of the source byte that goes first in the target pixel. With the exchange,
            // bytes 2, 1, 0 are taken, otherwise 0, 1, 2; the fourth byte goes to the alpha plane
            // either way.
            const int red = bSwapRB ? 2 : 0;
            for (uint32_t x = 0; x < dwWidth; ++x) {
                dst[0] = src[red];
                dst[1] = src[1];
                dst[2] = src[2 - red];
                alpha[x] = src[3];
                dst += 3;
                src += 4;
            }
        } else {
            // The caller's bytes after the pixels come along too, as far as the kit's row
            // reaches.
            const size_t copied = std::min<size_t>(info.dwEffWidth, dwBytesperline);
            // Only 24-bit rows get here with the exchange on. Both strides cover the pixels, so
            // copied is at least pixelBytes and the length of the second copy cannot go below
            // zero.
            if (bSwapRB) {
                FOLCopyRowSwappingRB(src, dst, pixelBytes, 3);
                std::memcpy(dst + pixelBytes, src + pixelBytes, copied - pixelBytes);
            } else {
                std::memcpy(dst, src, copied);
            }
        }
    }
    // Creation left the 32-bit copy zeroed, so it is filled now that rows and alpha are in place.
    if (dwBitsperpixel == 32 && info.b32BitRequest)
        Update32BitBuffer();
    return true;
}

bool CxImage::LendRows(const uint8_t* pRows, uint32_t dwWidth, uint32_t dwHeight, uint32_t dwBytesperline, bool bRgb)
{
    // Only the pointer is stored, so the caller's rows must stay alive and in place until this
    // object is destroyed, refilled or emptied. The present picture is dropped even if the new
    // rows are then refused.
    Destroy();
    const char* error;
    if (!acceptedRows(pRows, dwWidth, dwHeight, 24, dwBytesperline, error)) {
        if (error)
            SetLastError(error);
        return false;
    }
    // The size is that of the kit's own row layout, not the lender's, because Copy lays the rows
    // out that way when it makes an owned picture of them.
    const uint64_t imageBytes = uint64_t(CxRowStride(dwWidth, 24)) * dwHeight;
    if (dwWidth > INT32_MAX || dwHeight > INT32_MAX || imageBytes > kMaxPixelBytes) {
        SetLastError("CxImage::Create : the picture is too large");
        return false;
    }
    info.dwImageWidth = dwWidth;
    info.dwImageHeight = dwHeight;
    info.wImageBpp = 24;
    head = BITMAPINFOHEADER();
    head.biWidth = static_cast<int32_t>(dwWidth);
    head.biHeight = static_cast<int32_t>(dwHeight);
    head.biBitCount = 24;
    head.biSizeImage = static_cast<uint32_t>(imageBytes);
    head.biXPelsPerMeter = PelsPerMeter(info.xDPI);
    head.biYPelsPerMeter = PelsPerMeter(info.yDPI);
    // GetBits steps by this field, so it must hold the lender's stride, which may be longer than
    // CxRowStride gives.
    info.dwEffWidth = dwBytesperline;
    info.bRgbOrder = bRgb;
    m_lentRows = pRows;
    return true;
}

void CxImage::Clear(uint8_t value)
{
    if (!IsValid())
        return;
    std::memset(GetBits(), value, head.biSizeImage);
}

uint32_t CxImage::GetPaletteSize() const
{
    // The count is 0 for 24-bit pictures, so their rows follow the header directly.
    return head.biClrUsed * static_cast<uint32_t>(sizeof(RGBQUAD));
}

RGBQUAD* CxImage::GetPalette()
{
    return const_cast<RGBQUAD*>(static_cast<const CxImage*>(this)->GetPalette());
}

const RGBQUAD* CxImage::GetPalette() const
{
    // A lent picture has an empty block and so no palette.
    if (m_dib.empty() || head.biClrUsed == 0)
        return nullptr;
    return reinterpret_cast<const RGBQUAD*>(m_dib.data() + sizeof(BITMAPINFOHEADER));
}

RGBQUAD CxImage::GetPaletteColor(uint8_t idx) const
{
    const RGBQUAD* pal = GetPalette();
    // A 4-bit picture has 16 entries, so index 20 gets a default colour instead of a read into the
    // rows behind the palette.
    if (pal && idx < head.biClrUsed)
        return pal[idx];
    return RGBQUAD();
}

void CxImage::SetPaletteColor(uint8_t idx, uint8_t r, uint8_t g, uint8_t b, uint8_t alpha)
{
    RGBQUAD* pal = GetPalette();
    if (pal && idx < head.biClrUsed)
        pal[idx] = RGBQUAD{b, g, r, alpha};
}

void CxImage::SetPalette(const RGBQUAD* pPal, uint32_t nColors)
{
    RGBQUAD* pal = GetPalette();
    if (!pal || !pPal)
        return;
    // Surplus colours are dropped, and with too few the remaining entries keep their values.
    std::memcpy(pal, pPal, std::min(nColors, head.biClrUsed) * sizeof(RGBQUAD));
}

void CxImage::SetGrayPalette()
{
    RGBQUAD* pal = GetPalette();
    if (!pal)
        return;
    uint32_t n = head.biClrUsed;
    for (uint32_t i = 0; i < n; ++i) {
        // Spreads the entries evenly from 0 to 255: with 2 entries they are 0 and 255, with 16
        // they go up in steps of 17, and with 256 each value equals its index.
        uint8_t v = static_cast<uint8_t>(n > 1 ? i * 255 / (n - 1) : 0);
        pal[i] = RGBQUAD{v, v, v, 0};
    }
}

bool CxImage::IsInside(int32_t x, int32_t y) const
{
    // An emptied object has width and height 0 in its header, so no point is inside it.
    return x >= 0 && y >= 0 && x < head.biWidth && y < head.biHeight;
}

uint8_t CxImage::GetPixelIndex(int32_t x, int32_t y) const
{
    // The result 0 is also a valid index, so callers that need to tell the cases apart must check
    // the position and depth themselves.
    if (!IsValid() || head.biClrUsed == 0 || !IsInside(x, y) || head.biBitCount > 8)
        return 0;
    return cxidx::readIndex(GetBits(static_cast<uint32_t>(y)), static_cast<uint32_t>(x), head.biBitCount);
}

void CxImage::SetPixelIndex(int32_t x, int32_t y, uint8_t i)
{
    // Positions outside the picture and pictures without a palette are ignored without an error.
    if (!IsValid() || head.biClrUsed == 0 || !IsInside(x, y) || head.biBitCount > 8)
        return;
    cxidx::writeIndex(GetBits(static_cast<uint32_t>(y)), static_cast<uint32_t>(x), head.biBitCount, i);
}

RGBQUAD CxImage::GetPixelColor(int32_t x, int32_t y, bool bGetAlpha) const
{
    RGBQUAD c;
    if (!IsValid() || !IsInside(x, y))
        return c;
    if (head.biClrUsed) {
        c = GetPaletteColor(GetPixelIndex(x, y));
    } else {
        const uint8_t* p = GetBits(static_cast<uint32_t>(y)) + static_cast<size_t>(x) * 3;
        c.rgbBlue = p[0];
        c.rgbGreen = p[1];
        c.rgbRed = p[2];
    }
    // A palette entry can carry a value of its own in this byte, so it is cleared first. It then
    // holds alpha only on request: from the plane, or 255 when there is none.
    c.rgbReserved = 0;
    if (bGetAlpha)
        c.rgbReserved = AlphaIsValid() ? AlphaGet(x, y) : 255;
    return c;
}

void CxImage::SetPixelColor(int32_t x, int32_t y, RGBQUAD c, bool bSetAlpha)
{
    // Palette pictures are refused because their pixels are indexes, not colours; SetPixelIndex
    // writes those.
    if (!IsValid() || !IsInside(x, y) || head.biClrUsed)
        return;
    uint8_t* p = GetBits(static_cast<uint32_t>(y)) + static_cast<size_t>(x) * 3;
    p[0] = c.rgbBlue;
    p[1] = c.rgbGreen;
    p[2] = c.rgbRed;
    // The fourth byte is used only if a plane already exists; none is created here.
    if (bSetAlpha && AlphaIsValid())
        AlphaSet(x, y, c.rgbReserved);
}

// ---------------------------------------------------------------------------------------
// alpha plane (the transforming operations live in CxImageTransform.cpp)

bool CxImage::AlphaCreate()
{
    if (!IsValid())
        return false;
    // An existing plane is kept with its values, so calling this again is harmless. A new one
    // starts fully opaque.
    if (m_alpha.empty())
        m_alpha.assign(static_cast<size_t>(GetWidth()) * GetHeight(), 255);
    return true;
}

void CxImage::AlphaDelete()
{
    m_alpha.clear();
}

void CxImage::AlphaSet(uint8_t level)
{
    // Fills a plane that exists. Without one the range is empty and nothing happens, so
    // AlphaCreate has to come first.
    std::fill(m_alpha.begin(), m_alpha.end(), level);
}

void CxImage::AlphaSet(int32_t x, int32_t y, uint8_t level)
{
    // The plane has one byte per pixel and no row padding: at width 5, the pixel at x 3, y 2 is
    // byte 2 * 5 + 3 = 13.
    if (!m_alpha.empty() && IsInside(x, y))
        m_alpha[static_cast<size_t>(y) * GetWidth() + static_cast<size_t>(x)] = level;
}

uint8_t CxImage::AlphaGet(int32_t x, int32_t y) const
{
    if (!m_alpha.empty() && IsInside(x, y))
        return m_alpha[static_cast<size_t>(y) * GetWidth() + static_cast<size_t>(x)];
    // A missing plane gives 0 here, whereas GetPixelColor reports 255 in that case, so test for
    // the plane before relying on this value.
    return 0;
}

uint8_t* CxImage::AlphaGetPointer(int32_t x, int32_t y)
{
    return const_cast<uint8_t*>(static_cast<const CxImage*>(this)->AlphaGetPointer(x, y));
}

const uint8_t* CxImage::AlphaGetPointer(int32_t x, int32_t y) const
{
    if (m_alpha.empty() || !IsInside(x, y))
        return nullptr;
    // The pointer can be followed to the end of the plane, row after row, but it ends with the
    // plane: deleting, moving or replacing that leaves it dangling.
    return m_alpha.data() + static_cast<size_t>(y) * GetWidth() + static_cast<size_t>(x);
}

bool CxImage::AlphaPaletteIsValid() const
{
    const RGBQUAD* pal = GetPalette();
    if (!pal)
        return false;
    // One entry with a nonzero fourth byte is enough to count as palette alpha. A palette with
    // zeros throughout counts as having none.
    for (uint32_t i = 0; i < head.biClrUsed; ++i)
        if (pal[i].rgbReserved != 0)
            return true;
    return false;
}

// ---------------------------------------------------------------------------------------
// copying and moving

void CxImage::Copy(const CxImage& src, bool copypixels, bool, bool copyalpha)
{
    if (this == &src)
        return;
    // The information block is copied whole, so settings, key and error text come along with the
    // geometry. The unnamed third parameter has no effect.
    head = src.head;
    info = src.info;
    m_alphaMax = src.m_alphaMax;
    *m_cfs = *src.m_cfs;
    m_lentRows = nullptr;
    if (src.m_lentRows) {
        // The copy owns its rows, laid out as the kit's own.
        const uint32_t w = src.GetWidth(), h = src.GetHeight();
        // The copied block still holds the lender's stride, so it is replaced before GetBits is
        // used to find the new rows.
        info.dwEffWidth = CxRowStride(w, 24);
        m_dib.assign(sizeof(BITMAPINFOHEADER) + static_cast<size_t>(info.dwEffWidth) * h, 0);
        SyncHeader();
        // With copypixels false the loop does not run and the rows stay zeroed. Only the three
        // bytes per pixel are copied, since the lender's stride can differ from this one.
        for (uint32_t y = 0; copypixels && y < h; ++y)
            std::memcpy(GetBits(y), src.GetBits(y), static_cast<size_t>(w) * 3);
        m_side32.clear();
    } else if (copypixels) {
        m_dib = src.m_dib;
        m_side32 = src.m_side32;
    } else {
        // Same geometry and palette, pixels cleared.
        m_dib.assign(src.m_dib.size(), 0);
        // An empty source has no header to read, and its block size of 0 leaves nothing to write
        // to.
        if (!src.m_dib.empty())
            std::memcpy(m_dib.data(), src.m_dib.data(), sizeof(BITMAPINFOHEADER) + src.GetPaletteSize());
        m_side32.assign(src.m_side32.size(), 0);
        if (!src.m_side32.empty())
            std::memcpy(m_side32.data(), src.m_side32.data(), sizeof(BITMAPINFOHEADER));
    }
    // Alpha is chosen separately from the pixels, so a copy with cleared rows can still carry the
    // alpha plane.
    if (copyalpha)
        m_alpha = src.m_alpha;
    else
        m_alpha.clear();
}

bool CxImage::Transfer(CxImage& from, bool)
{
    // Moving an object into itself would end with its own blocks cleared below.
    if (this == &from)
        return true;
    head = from.head;
    // This object's settings are replaced by those of the source. Decode therefore hands the
    // settings to the codec before decoding, so that they come back here with the picture.
    info = from.info;
    m_alphaMax = from.m_alphaMax;
    m_dib = std::move(from.m_dib);
    m_alpha = std::move(from.m_alpha);
    m_side32 = std::move(from.m_side32);
    m_lentRows = std::exchange(from.m_lentRows, nullptr);
    m_cfs = std::move(from.m_cfs);
    // The source gets a new structure object because Copy and the structure accessors dereference
    // m_cfs without a test.
    from.m_cfs = std::make_unique<CCustomFileStructure>();
    // The standard leaves moved-from containers with unspecified contents, so they are cleared to
    // make the source plainly empty.
    from.m_dib.clear();
    from.m_alpha.clear();
    from.m_side32.clear();
    from.head = BITMAPINFOHEADER();
    from.info.dwEffWidth = 0;
    return true;
}

void CxImage::SwapContents(CxImage& other)
{
    // Exchanges pointers and small blocks, not pixels, so the cost does not depend on the
    // picture's size. The escape link and the row watcher are not exchanged and stay with their
    // objects.
    std::swap(head, other.head);
    std::swap(info, other.info);
    std::swap(m_alphaMax, other.m_alphaMax);
    m_dib.swap(other.m_dib);
    m_alpha.swap(other.m_alpha);
    m_side32.swap(other.m_side32);
    std::swap(m_lentRows, other.m_lentRows);
    m_cfs.swap(other.m_cfs);
}

void CxImage::CopyInfo(const CxImage& src)
{
    // The information block includes the row stride, so copying it over an object that has pixels
    // would make GetBits step through them wrongly.
    if (IsValid())
        return;
    info = src.info;
}

// ---------------------------------------------------------------------------------------
// the system's fields

uint8_t* CxImage::GetImageDataWithAlpha()
{
    // Either result points at the header in front of the pixels, not at the first row. A picture
    // on lent rows has no such block and gives null.
    if (IsValid() && AlphaIsValid() && !m_side32.empty())
        return m_side32.data();
    return m_dib.empty() ? nullptr : m_dib.data();
}

std::unique_ptr<BitmapImageRep> CxImage::GetImageRep() const
{
    if (!IsValid())
        return nullptr;
    // A 24-bit copy in R, G, B order; the object's own rows keep the kit's order.
    const uint32_t w = GetWidth(), h = GetHeight();
    // Each depth is turned into three 8-bit samples per pixel, palette pixels by way of their
    // colours, and alpha is left out.
    const uint32_t stride = CxRowStride(w, 24);
    std::vector<uint8_t> rows(static_cast<size_t>(stride) * h, 0);
    for (uint32_t y = 0; y < h; ++y) {
        uint8_t* dst = rows.data() + static_cast<size_t>(y) * stride;
        if (head.biBitCount == 24) {
            const uint8_t* src = GetBits(y);
            for (uint32_t x = 0; x < w; ++x, src += 3, dst += 3) {
                dst[0] = src[2];
                dst[1] = src[1];
                dst[2] = src[0];
            }
        } else {
            for (uint32_t x = 0; x < w; ++x, dst += 3) {
                RGBQUAD c = GetPixelColor(static_cast<int32_t>(x), static_cast<int32_t>(y), false);
                dst[0] = c.rgbRed;
                dst[1] = c.rgbGreen;
                dst[2] = c.rgbBlue;
            }
        }
    }
    auto rep = std::make_unique<BitmapImageRep>();
    if (!rep->initWithGeometry(rows.data(), static_cast<int>(w), static_cast<int>(h), 8, 3, false,
                               static_cast<int>(stride), 24))
        return nullptr;
    return rep;
}

uint32_t CxImage::GetColorSpace()
{
    // Zero means not worked out yet. The first call stores 1 for a gray picture or 2 otherwise,
    // and later calls return the stored value.
    if (info.dwColorSpace == 0)
        info.dwColorSpace = IsGrayScale() ? 1 : 2;
    return info.dwColorSpace;
}

uint32_t CxImage::GetNvxSaveOption(unsigned long imagetype) const
{
    // The stored option applies to QVZ alone; other types get the fixed value 0xFFFF.
    return imagetype == CXIMAGE_FORMAT_QVZ ? info.wNvxSaveOption : 0xFFFF;
}

void CxImage::SetEncrptionKey(const char* key)
{
    // Clearing first removes what a longer earlier key would leave behind. At most eight
    // characters are taken, and a null key leaves the field empty.
    std::memset(info.szKey, 0, sizeof(info.szKey));
    if (key)
        std::strncpy(info.szKey, key, 8);
}

CCustomFileStructure CxImage::GetCustomFileStructure() const
{
    return *m_cfs;
}

bool CxImage::SetCustomFileStructure(const CCustomFileStructure& cfs)
{
    *m_cfs = cfs;
    return true;
}

void CxImage::SetCodecOption(uint32_t opt, uint32_t imagetype)
{
    // Type 0 stands for the object's current type. The range check that follows guards the table,
    // which has one slot per format number.
    if (imagetype == 0)
        imagetype = info.dwType;
    if (imagetype < CMAX_IMAGE_FORMATS)
        info.dwCodecOpt[imagetype] = opt;
}

uint32_t CxImage::GetCodecOption(uint32_t imagetype) const
{
    if (imagetype == 0)
        imagetype = info.dwType;
    // A type outside the table reads as option 0.
    return imagetype < CMAX_IMAGE_FORMATS ? info.dwCodecOpt[imagetype] : 0;
}

void CxImage::SetXDPI(int32_t dpi)
{
    // Zero or a negative value falls back to 96, so the stored resolution is positive. The header
    // field is derived from it, then copied into the block.
    if (dpi <= 0)
        dpi = 96;
    info.xDPI = dpi;
    head.biXPelsPerMeter = PelsPerMeter(dpi);
    SyncHeader();
}

void CxImage::SetYDPI(int32_t dpi)
{
    if (dpi <= 0)
        dpi = 96;
    info.yDPI = dpi;
    head.biYPelsPerMeter = PelsPerMeter(dpi);
    SyncHeader();
}

void CxImage::SetLastError(const char* text)
{
    // Text that is too long is cut to the field and still terminated, and null is stored as an
    // empty string.
    std::snprintf(info.szLastError, sizeof(info.szLastError), "%s", text ? text : "");
}

// ---------------------------------------------------------------------------------------
// format lookup

uint32_t CxImage::FindType(const std::string& extension)
{
    std::string ext = extension;
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes above 127 become where char is signed.
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == "bmp") return CXIMAGE_FORMAT_BMP;
    if (ext == "gif") return CXIMAGE_FORMAT_GIF;
    if (ext == "jpg" || ext == "jpe" || ext == "jpeg") return CXIMAGE_FORMAT_JPG;
    if (ext == "png") return CXIMAGE_FORMAT_PNG;
    if (ext == "tif" || ext == "tiff") return CXIMAGE_FORMAT_TIF;
    if (ext == "tga") return CXIMAGE_FORMAT_TGA;
    if (ext == "tlb") return CXIMAGE_FORMAT_TLB;
    if (ext == "qvz") return CXIMAGE_FORMAT_QVZ;
    return CXIMAGE_FORMAT_UNKNOWN;
}

uint32_t CxImage::FindType(char* extension)
{
    if (!extension)
        return CXIMAGE_FORMAT_UNKNOWN;
    // The caller's own text is changed to lower case, so the argument must be writable and not a
    // string literal.
    for (char* p = extension; *p; ++p)
        *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    return FindType(std::string(extension));
}

std::string CxImage::FindExtension(const std::string& path)
{
    // The extension belongs to the file name, not to a dotted folder name before it.
    auto slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The last dot decides: "a.tar.gz" gives "gz", while "v1.2/readme" gives an empty string
    // because the folder part was cut off first.
    auto dot = name.find_last_of('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

bool CxImage::FindExtension(const char* name, char* ext)
{
    if (!name || !ext)
        return false;
    std::string found = FindExtension(std::string(name));
    // The result is limited to four characters, enough for "jpeg" or "tiff", so ext needs room for
    // five bytes with the terminator.
    if (found.size() > 4)
        found.resize(4);
    std::memcpy(ext, found.c_str(), found.size() + 1);
    return !found.empty();
}

// ---------------------------------------------------------------------------------------
// loading

bool CxImage::Load(const char* filename, uint32_t imagetype, bool bThumbnail)
{
    if (!filename) {
        SetLastError("CxImage::Load : no file name");
        return false;
    }
    // The named type is tried first. If its codec refuses the file, control falls through to
    // probing, so a PNG file named .jpg can still be loaded.
    if (imagetype > 0 && imagetype < CMAX_IMAGE_FORMATS) {
        CxIOFile file;
        if (!file.Open(filename, "rb")) {
            SetLastError("CxImage::Load : cannot open the file");
            return false;
        }
        if (Decode(&file, imagetype, bThumbnail))
            return true;
    }
    // Probing overwrites the error text, so the message from the named type is saved here and put
    // back if probing fails too. It tells the caller more than a general refusal.
    char kept[sizeof(info.szLastError)];
    std::memcpy(kept, info.szLastError, sizeof(kept));
    // The file is opened anew, so probing starts at its first byte wherever the earlier attempt
    // stopped.
    CxIOFile file;
    if (!file.Open(filename, "rb")) {
        SetLastError("CxImage::Load : cannot open the file");
        return false;
    }
    bool ok = Decode(&file, CXIMAGE_FORMAT_UNKNOWN, bThumbnail);
    if (!ok && imagetype != 0)
        std::memcpy(info.szLastError, kept, sizeof(kept));
    return ok;
}

bool CxImage::Load(const char* filename, tagCxImageHeader& header)
{
    uint32_t type = header.format;
    // There is no probing on this path; the caller has to set header.format before the call.
    if (type < CXIMAGE_FORMAT_BMP || type > CXIMAGE_FORMAT_QVZ) {
        SetLastError("CxImage::Load : unknown format");
        return false;
    }
    CxIOFile file;
    if (!filename || !file.Open(filename, "rb")) {
        SetLastError("CxImage::Load : cannot open the file");
        return false;
    }
    auto codec = MakeCodec(type);
    if (!codec) {
        SetLastError("CxImage::Load : unknown format");
        return false;
    }
    codec->info.b32BitRequest = false;
    // The codec is a new object, so the key and its version have to be handed over before it
    // reads.
    codec->SetEncrptionKey(info.szKey);
    codec->info.dwKeyVersion = info.dwKeyVersion;
    // Results go into header. Nothing is transferred from the codec, so this object's own picture
    // stays as it was.
    bool ok = codec->Decode(&file, header);
    if (!ok)
        SetLastError(codec->GetLastError());
    return ok;
}

bool CxImage::Decode(FILE* hFile, uint32_t imagetype, bool bThumbnail)
{
    // The wrapper does not own the stream, so it stays open for the caller, at the position where
    // decoding stopped.
    CxIOFile file(hFile);
    return Decode(&file, imagetype, bThumbnail);
}

bool CxImage::Decode(const uint8_t* buffer, size_t size, uint32_t imagetype)
{
    // The bytes are read in place, so the buffer has to stay valid until the call returns.
    CxMemFile file(buffer, size);
    return Decode(&file, imagetype, false);
}

bool CxImage::Decode(CxFile* hFile, uint32_t imagetype, bool bThumbnail)
{
    if (!hFile) {
        SetLastError("CxImage::Decode : no file");
        return false;
    }
    static const uint32_t kProbeOrder[] = {CXIMAGE_FORMAT_BMP, CXIMAGE_FORMAT_JPG, CXIMAGE_FORMAT_GIF,
                                           CXIMAGE_FORMAT_PNG, CXIMAGE_FORMAT_TIF, CXIMAGE_FORMAT_TGA,
                                           CXIMAGE_FORMAT_TLB, CXIMAGE_FORMAT_QVZ};

    if (imagetype == CXIMAGE_FORMAT_UNKNOWN) {
        // The picture need not begin at byte 0 of the stream. Attempts move the position, so each
        // failed one is followed by a return to this point.
        const int64_t start = hFile->Tell();
        if (bThumbnail) {
            // Only the page preview trailer is read this way.
            CxImageBMP bmp;
            bmp.Set32BitRequest(info.b32BitRequest);
            bmp.m_escapeLink = &m_escape;
            if (bmp.DecodeUnknownFormat(hFile)) {
                Transfer(bmp);
                return true;
            }
            hFile->Seek(start, SEEK_SET);
            SetLastError(bmp.GetLastError());
            return false;
        }
        // A file with the BMP signature that the BMP reader refuses keeps its reason (a
        // variant it does not decode, say) instead of the probe's plain "unknown".
        std::string bmpReason;
        for (uint32_t type : kProbeOrder) {
            auto codec = MakeCodec(type);
            if (!codec)
                continue;
            // The new codec has no pixels, so CopyInfo takes effect and gives it the key, frame
            // number and codec options. Transfer later brings the same block back.
            codec->CopyInfo(*this);
            codec->m_escapeLink = &m_escape;
            codec->m_rowWatcher = m_rowWatcher;
            codec->info.szLastError[0] = '\0'; // an earlier attempt's error ends with a success
            codec->info.b32BitRequest = info.b32BitRequest;
            codec->info.bRgbRequest = info.bRgbRequest;
            codec->info.dwType = type;
            if (codec->Decode(hFile, false)) {
                Transfer(*codec);
                return true;
            }
            char signature[2] = {};
            // The codec has moved the position, so the two signature bytes are read again from the
            // start. The seek after this block undoes that read as well.
            if (type == CXIMAGE_FORMAT_BMP && hFile->Seek(start, SEEK_SET) && hFile->ReadExact(signature, 2) &&
                signature[0] == 'B' && signature[1] == 'M')
                bmpReason = codec->GetLastError();
            hFile->Seek(start, SEEK_SET);
        }
        SetLastError(bmpReason.empty() ? "Unknown or wrong format" : bmpReason.c_str());
        return false;
    }

    auto codec = MakeCodec(imagetype);
    if (!codec) {
        SetLastError("Unknown or wrong format");
        return false;
    }
    // With a named type the codec receives its settings field by field. A setting that it must
    // see, or that must survive the Transfer below, has to be in this list.
    codec->info.b32BitRequest = info.b32BitRequest;
    codec->info.bRgbRequest = info.bRgbRequest;
    codec->info.dwLeastWidth = info.dwLeastWidth;
    codec->info.dwLeastHeight = info.dwLeastHeight;
    codec->m_escapeLink = &m_escape;
    codec->m_rowWatcher = m_rowWatcher;
    codec->info.nFrame = info.nFrame;
    codec->info.dwCodecOpt[imagetype] = info.dwCodecOpt[imagetype];
    codec->SetEncrptionKey(info.szKey);
    codec->info.dwKeyVersion = info.dwKeyVersion;
    if (codec->Decode(hFile, bThumbnail)) {
        Transfer(*codec);
        return true;
    }
    SetLastError(codec->GetLastError());
    // The frame count is passed on even after a failure, so a caller can still learn how many
    // frames the codec found.
    if (imagetype == CXIMAGE_FORMAT_GIF || imagetype == CXIMAGE_FORMAT_TIF)
        info.nNumFrames = codec->info.nNumFrames;
    return false;
}

// ---------------------------------------------------------------------------------------
// saving

bool CxImage::Save(const char* filename, uint32_t imagetype)
{
    if (!filename) {
        SetLastError("CxImage::Save : no file name");
        return false;
    }
    FOLSafeFile target(filename);
    FILE* fp = target.open();
    if (!fp) {
        SetLastError(target.error().c_str());
        return false;
    }
    // The wrapper only borrows the stream and is destroyed after commit or abort, so it must not
    // close it; the target object manages it.
    CxIOFile file(fp);
    // The new contents are committed only after the codec reports success. Otherwise the target is
    // aborted and the codec's error text remains.
    if (!Encode(&file, imagetype)) {
        target.abort();
        return false;
    }
    if (!target.commit()) {
        SetLastError(target.error().c_str());
        return false;
    }
    return true;
}

bool CxImage::Save(const char* filename, const char* password, unsigned int keyVersion, uint32_t imagetype)
{
    // A null password and a key version of 0 leave the stored values in force, so a picture loaded
    // with a key can be saved with the same one.
    if (password)
        SetEncrptionKey(password);
    if (keyVersion != 0)
        info.dwKeyVersion = keyVersion;
    if (imagetype == 0)
        imagetype = FindType(FindExtension(filename ? filename : ""));
    return Save(filename, imagetype);
}

bool CxImage::Encode(FILE* hFile, uint32_t imagetype)
{
    CxIOFile file(hFile);
    return Encode(&file, imagetype);
}

bool CxImage::Encode(std::vector<uint8_t>& buffer, uint32_t imagetype)
{
    // The result replaces the buffer as a whole at the end, so one that holds data is refused and
    // not overwritten. On failure it stays empty.
    if (!buffer.empty()) {
        SetLastError("CxImage::Encode : the buffer must be empty");
        return false;
    }
    CxMemFile file;
    if (!Encode(&file, imagetype))
        return false;
    buffer = file.TakeBuffer();
    return true;
}

bool CxImage::Encode(CxFile* hFile, uint32_t imagetype)
{
    // These checks come before the swap, while error texts still go straight into this object.
    auto codec = MakeCodec(imagetype);
    if (!codec) {
        SetLastError("Unknown format");
        return false;
    }
    if (!hFile) {
        SetLastError("null file handler");
        return false;
    }
    if (!IsValid()) {
        SetLastError("invalid image");
        return false;
    }
    if (IsRgbOrder() && imagetype != CXIMAGE_FORMAT_QVZ) {
        SetLastError("rows in R, G, B order are written as QVZ only");
        return false;
    }
    // Lend the pixels to the codec object for the call and take them back afterwards.
    // The codec's error text travels back with the information block.
    codec->SwapContents(*this);
    codec->m_escapeLink = &m_escape;
    bool ok = codec->Encode(hFile);
    // This runs on success and failure alike. Between the two swaps this object holds the codec's
    // contents, so an early return there would lose the picture.
    codec->SwapContents(*this);
    return ok;
}

// ---------------------------------------------------------------------------------------
// default codec entry points: the plain image object knows no format

bool CxImage::Decode(CxFile*, bool)
{
    // A format class without a reader of its own ends up here, and the refusal lets probing go on
    // to the next type.
    SetLastError("Unknown or wrong format");
    return false;
}

bool CxImage::Encode(CxFile*)
{
    SetLastError("Unknown format");
    return false;
}

bool CxImage::Decode(CxFile*, tagCxImageHeader&)
{
    SetLastError("Unknown or wrong format");
    return false;
}
