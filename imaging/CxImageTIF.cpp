/*
 * Reads and writes TIFF pictures through libtiff, with Handle passing the library's reads, writes
 * and seeks on to a CxFile. Decoding opens a Handle, selects the directory named by info.nFrame
 * and lets DecodeDirectory pick one of two pixel readers: a direct scanline reader for plain 8-bit
 * RGB, or libtiff's RGBA conversion for the rest. Encoding writes each page as 8-bit RGB, with a
 * fourth alpha sample when the page has alpha, and ends it with its own directory. Handle keeps
 * the first libtiff error text, which the methods pass to SetLastError. The object's rows run
 * bottom up, so the scanline paths flip them.
 */
#include "CxImageTIF.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <new>
#include <string>

#include <tiffio.h>

namespace {
// 268,435,456 pixels, exactly a 16384 x 16384 picture; the test in DecodeDirectory still accepts
// that size.
constexpr uint64_t kMaxPixels = uint64_t(1) << 28;
// A damaged directory must not make libtiff allocate without bound.
constexpr tmsize_t kMaxSingleAlloc = tmsize_t(1) << 31;

// Only the first extra sample is looked at. The pointer may be null when the tag is absent, so it
// is tested before use.
bool HasAlphaSample(uint16_t spp, uint16_t extraCount, const uint16_t* extraTypes, uint16_t photometric)
{
    if (extraCount < 1 || !extraTypes)
        return false;
    if (extraTypes[0] == EXTRASAMPLE_ASSOCALPHA || extraTypes[0] == EXTRASAMPLE_UNASSALPHA)
        return true;
    // An unspecified extra sample beside the colour samples is taken as alpha, as libtiff does.
    const uint16_t colour = photometric == PHOTOMETRIC_RGB || photometric == PHOTOMETRIC_YCBCR ? 3 : 1;
    // RGB with four samples gives 4 > 3 and grey with two gives 2 > 1, so both count as having
    // alpha.
    return spp > colour;
}

// Back to straight colour from a premultiplied sample.
inline uint8_t Unpremultiply(uint32_t c, uint32_t a)
{
    // Zero alpha would divide by zero and leaves no colour to recover; at 255 the sample is
    // already straight.
    if (a == 0 || a == 255)
        return static_cast<uint8_t>(c);
    // Rounds to nearest: c = 64 with a = 128 gives (16320 + 64) / 128 = 128. A sample larger than
    // its alpha would pass 255, so the result is capped.
    return static_cast<uint8_t>(std::min<uint32_t>(255, (c * 255 + a / 2) / a));
}

long ToDpi(float value, uint16_t unit)
{
    // 118.11 per centimetre becomes 299.9994 and rounds to 300. Units other than the centimetre
    // are taken as inches.
    double dpi = unit == RESUNIT_CENTIMETER ? value * 2.54 : value;
    // Written as a negated comparison so that NaN is refused too. Zero tells the callers to leave
    // the resolution as it was.
    if (!(dpi > 0) || dpi > 1e6)
        return 0;
    return std::lround(dpi);
}
} // namespace

// One libtiff handle over a kit file. Offsets inside the TIFF count from where the file
// stood when the handle was opened, so a TIFF embedded in a larger stream reads correctly.
struct CxImageTIF::Handle {
    // Borrowed: neither the destructor nor CloseProc closes it, so it must outlive the Handle.
    CxFile* file;
    int64_t base;
    TIFF* tif = nullptr;
    char message[256] = {};

    explicit Handle(CxFile* f) : file(f), base(f->Tell() < 0 ? 0 : f->Tell()) {}
    ~Handle()
    {
        // Covers the early returns of the decode and encode methods; Encode clears tif after its
        // own close so that it is not closed twice.
        if (tif)
            TIFFClose(tif);
    }
    // libtiff holds the address of this object as its client data, and a copy would close the same
    // TIFF a second time.
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    static Handle* Of(thandle_t h) { return static_cast<Handle*>(h); }
    static tmsize_t ReadProc(thandle_t h, void* buf, tmsize_t size)
    {
        return size <= 0 ? 0 : static_cast<tmsize_t>(Of(h)->file->Read(buf, 1, static_cast<size_t>(size)));
    }
    static tmsize_t WriteProc(thandle_t h, void* buf, tmsize_t size)
    {
        return size <= 0 ? 0 : static_cast<tmsize_t>(Of(h)->file->Write(buf, 1, static_cast<size_t>(size)));
    }
    static toff_t SeekProc(thandle_t h, toff_t off, int whence)
    {
        Handle* self = Of(h);
        int64_t offset = static_cast<int64_t>(off);
        // Only absolute offsets need the base. With base 100, a seek to 8 goes to byte 108 of the
        // file and is reported back as 8; the other two modes are already relative.
        if (whence == SEEK_SET)
            offset += self->base;
        if (!self->file->Seek(offset, whence))
            return static_cast<toff_t>(-1);
        return static_cast<toff_t>(self->file->Tell() - self->base);
    }
    // Reports success and leaves the CxFile open for its owner.
    static int CloseProc(thandle_t) { return 0; }
    static toff_t SizeProc(thandle_t h)
    {
        int64_t size = Of(h)->file->Size() - Of(h)->base;
        return size < 0 ? 0 : static_cast<toff_t>(size);
    }
    // Zero means mapping is not available, so libtiff reads through ReadProc instead.
    static int MapProc(thandle_t, void**, toff_t*) { return 0; }
    static void UnmapProc(thandle_t, void*, toff_t) {}

    static int ErrorProc(TIFF*, void* user, const char* module, const char* fmt, va_list ap)
    {
        Handle* self = static_cast<Handle*>(user);
        // Later errors are often mere consequences of the first, so they do not replace it.
        if (self->message[0] == 0) { // the first error names the cause
            char text[200];
            std::vsnprintf(text, sizeof(text), fmt, ap);
            std::snprintf(self->message, sizeof(self->message), "TIFF: %s", text);
        }
        // A nonzero result marks the error as handled, which keeps libtiff from also calling its
        // global handler.
        return 1;
    }
    static int WarningProc(TIFF*, void*, const char*, const char*, va_list) { return 1; }

    bool Open(const char* mode)
    {
        TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
        if (!opts)
            return false;
        // The handlers are set for this handle alone, so other users of libtiff in the process
        // keep theirs, and `this` reaches ErrorProc as its user pointer.
        TIFFOpenOptionsSetErrorHandlerExtR(opts, ErrorProc, this);
        TIFFOpenOptionsSetWarningHandlerExtR(opts, WarningProc, this);
        TIFFOpenOptionsSetMaxSingleMemAlloc(opts, kMaxSingleAlloc);
        tif = TIFFClientOpenExt("CxFile", mode, this, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc, MapProc,
                                UnmapProc, opts);
        // libtiff has taken over the settings by now, so the options can go whether or not the
        // open succeeded.
        TIFFOpenOptionsFree(opts);
        return tif != nullptr;
    }
    const char* Error(const char* fallback) const { return message[0] ? message : fallback; }
};

// ---------------------------------------------------------------------------------------
// decoding

bool CxImageTIF::Decode(CxFile* hFile, bool)
{
    if (!hFile) {
        SetLastError("TIFF: no file");
        return false;
    }
    Handle h(hFile);
    // The m turns off memory mapping, matching MapProc.
    if (!h.Open("rm")) {
        SetLastError(h.Error("TIFF: not a TIFF file"));
        return false;
    }
    const tdir_t count = TIFFNumberOfDirectories(h.tif);
    // Stored before the frame check, so the count is known even when the requested frame does not
    // exist.
    info.nNumFrames = static_cast<int32_t>(count);
    if (info.nFrame < 0 || static_cast<uint64_t>(info.nFrame) >= count) {
        SetLastError("TIFF: the file has no such frame");
        return false;
    }
    if (!TIFFSetDirectory(h.tif, static_cast<tdir_t>(info.nFrame))) {
        SetLastError(h.Error("TIFF: cannot read the frame's directory"));
        return false;
    }
    if (DecodeDirectory(h))
        return true;
    // DecodeDirectory can fail with the picture created and partly filled.
    Destroy();
    return false;
}

bool CxImageTIF::DecodeDirectory(Handle& h)
{
    TIFF* tif = h.tif;
    uint32_t w = 0, ht = 0;
    uint16_t spp = 1, bps = 1, photometric = 0, planar = PLANARCONFIG_CONTIG, orientation = ORIENTATION_TOPLEFT;
    uint16_t extraCount = 0;
    uint16_t* extraTypes = nullptr;
    // These calls take untyped variable arguments, so each variable must have exactly the width
    // libtiff stores for its tag. An absent tag leaves the initial value from above, and a size
    // still at zero is refused below.
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &ht);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
    TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    // The product is taken in 64 bits, as two 32-bit sides could wrap to a small number.
    if (w == 0 || ht == 0 || uint64_t(w) * ht > kMaxPixels) {
        SetLastError("TIFF: the picture size is invalid or too large");
        return false;
    }
    const bool alpha = HasAlphaSample(spp, extraCount, extraTypes, photometric);
    // Both readers below write every pixel of every row; a failed read discards the picture.
    if (!CreateForOverwrite(w, ht, alpha ? 32 : 24, CXIMAGE_FORMAT_TIF))
        return false;
    // Must come before the readers, which fetch pointers into the alpha plane.
    if (alpha)
        AlphaCreate();

    // Plain 8-bit RGB strips are read as they are (exact alpha); everything else goes
    // through libtiff's RGBA reader.
    const bool plain = photometric == PHOTOMETRIC_RGB && planar == PLANARCONFIG_CONTIG && bps == 8 &&
                       orientation == ORIENTATION_TOPLEFT && !TIFFIsTiled(tif) &&
                       (spp == 3 || (spp == 4 && alpha));
    // The reader must match the layout: the scanline path assumes interleaved bytes, top row
    // first, and does no conversion of its own.
    if (!(plain ? DecodeContiguousRGB(h, spp, alpha) : DecodeRGBA(h, alpha)))
        return false;

    float xres = 0, yres = 0;
    uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    // A missing or unusable resolution leaves the object's own value in place.
    if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xres) && ToDpi(xres, unit) > 0)
        SetXDPI(static_cast<int32_t>(ToDpi(xres, unit)));
    if (TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yres) && ToDpi(yres, unit) > 0)
        SetYDPI(static_cast<int32_t>(ToDpi(yres, unit)));
    // Done last, once colour and alpha are both complete.
    if (alpha)
        Update32BitBuffer();
    return true;
}

bool CxImageTIF::DecodeContiguousRGB(Handle& h, uint32_t samples, bool alpha)
{
    const uint32_t w = GetWidth(), ht = GetHeight();
    // TIFFReadScanline writes a whole scanline without knowing the buffer's length, so its size
    // must equal the w * samples bytes that the code below provides.
    if (TIFFScanlineSize64(h.tif) != uint64_t(w) * samples) {
        SetLastError("TIFF: unexpected scanline size");
        return false;
    }
    uint16_t extraCount = 0;
    uint16_t* extraTypes = nullptr;
    TIFFGetFieldDefaulted(h.tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes);
    // Only associated alpha has been multiplied into the colours; unassociated or unspecified
    // alpha leaves them to be copied unchanged.
    const bool premultiplied = alpha && extraCount && extraTypes && extraTypes[0] == EXTRASAMPLE_ASSOCALPHA;
    std::vector<uint8_t> row;
    try {
        // The buffer stays empty in the direct case, where rows bypass it; the condition has to
        // agree with direct below.
        row.resize(info.bRgbRequest && !alpha && samples == 3 ? 0 : size_t(w) * samples);
    } catch (const std::bad_alloc&) {
        SetLastError("TIFF: not enough memory");
        return false;
    }
    // Plain R, G, B rows asked for as they are: read straight into the kit's rows.
    const bool direct = info.bRgbRequest && !alpha && samples == 3;
    // Records whether the rows hold R, G, B as in the file or the B, G, R order that the
    // conversion loop writes.
    info.bRgbOrder = direct;
    for (uint32_t y = 0; y < ht; ++y) {
        if (GetEscape()) {
            SetLastError("TIFF: decoding cancelled");
            return false;
        }
        if (direct) {
            // Scanlines are asked for in rising order, which compressed strips need, and file row
            // 0 lands in the object's last row.
            if (TIFFReadScanline(h.tif, GetBits(ht - 1 - y), y, 0) < 0) {
                SetLastError(h.Error("TIFF: cannot read the pixel data"));
                return false;
            }
            continue;
        }
        if (TIFFReadScanline(h.tif, row.data(), y, 0) < 0) {
            SetLastError(h.Error("TIFF: cannot read the pixel data"));
            return false;
        }
        uint8_t* dst = GetBits(ht - 1 - y);
        uint8_t* a = alpha ? AlphaGetPointer(0, static_cast<int32_t>(ht - 1 - y)) : nullptr;
        const uint8_t* s = row.data();
        for (uint32_t x = 0; x < w; ++x, s += samples, dst += 3) {
            const uint8_t av = alpha ? s[3] : 255;
            // Red and blue trade places: the file has R, G, B and the row takes B, G, R.
            dst[0] = premultiplied ? Unpremultiply(s[2], av) : s[2];
            dst[1] = premultiplied ? Unpremultiply(s[1], av) : s[1];
            dst[2] = premultiplied ? Unpremultiply(s[0], av) : s[0];
            if (a)
                a[x] = av;
        }
    }
    return true;
}

bool CxImageTIF::DecodeRGBA(Handle& h, bool alpha)
{
    const uint32_t w = GetWidth(), ht = GetHeight();
    char emsg[1024] = {};
    // libtiff explains in emsg why it cannot convert the layout, and that text becomes the error.
    if (!TIFFRGBAImageOK(h.tif, emsg)) {
        std::string text = std::string("TIFF: ") + emsg;
        SetLastError(text.c_str());
        return false;
    }
    std::vector<uint32_t> raster;
    try {
        // Four bytes a pixel for the whole picture at once, up to 1 GiB at the kMaxPixels limit,
        // hence the guarded allocation.
        raster.resize(size_t(w) * ht);
    } catch (const std::bad_alloc&) {
        SetLastError("TIFF: not enough memory");
        return false;
    }
    // Bottom-left orientation gives the kit's row order directly.
    if (!TIFFReadRGBAImageOriented(h.tif, w, ht, raster.data(), ORIENTATION_BOTLEFT, 1)) {
        SetLastError(h.Error("TIFF: cannot read the pixel data"));
        return false;
    }
    for (uint32_t y = 0; y < ht; ++y) {
        const uint32_t* s = raster.data() + size_t(y) * w;
        uint8_t* dst = GetBits(y);
        uint8_t* a = alpha ? AlphaGetPointer(0, static_cast<int32_t>(y)) : nullptr;
        for (uint32_t x = 0; x < w; ++x, dst += 3) {
            // Each raster word packs the four channels; the TIFFGet macros extract them whatever
            // the machine's byte order.
            const uint32_t p = s[x], av = TIFFGetA(p);
            // libtiff hands alpha pictures back premultiplied.
            dst[0] = alpha ? Unpremultiply(TIFFGetB(p), av) : static_cast<uint8_t>(TIFFGetB(p));
            dst[1] = alpha ? Unpremultiply(TIFFGetG(p), av) : static_cast<uint8_t>(TIFFGetG(p));
            dst[2] = alpha ? Unpremultiply(TIFFGetR(p), av) : static_cast<uint8_t>(TIFFGetR(p));
            if (a)
                a[x] = static_cast<uint8_t>(av);
        }
    }
    return true;
}

// Reads tags only, from the first directory that Open loads; info.nFrame plays no part.
// Resolutions already in header stay when the file gives no usable ones.
bool CxImageTIF::Decode(CxFile* hFile, tagCxImageHeader& header)
{
    if (!hFile) {
        SetLastError("TIFF: no file");
        return false;
    }
    Handle h(hFile);
    if (!h.Open("rm")) {
        SetLastError(h.Error("TIFF: not a TIFF file"));
        return false;
    }
    uint32_t w = 0, ht = 0;
    uint16_t spp = 1, bps = 1, photometric = PHOTOMETRIC_MINISBLACK, unit = RESUNIT_INCH;
    TIFFGetField(h.tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(h.tif, TIFFTAG_IMAGELENGTH, &ht);
    TIFFGetFieldDefaulted(h.tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetFieldDefaulted(h.tif, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetField(h.tif, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetFieldDefaulted(h.tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    float xres = 0, yres = 0;
    if (TIFFGetField(h.tif, TIFFTAG_XRESOLUTION, &xres) && ToDpi(xres, unit) > 0)
        header.xdpi = ToDpi(xres, unit);
    if (TIFFGetField(h.tif, TIFFTAG_YRESOLUTION, &yres) && ToDpi(yres, unit) > 0)
        header.ydpi = ToDpi(yres, unit);
    // The header's fields are signed, so larger file values are capped instead of turning
    // negative.
    header.width = static_cast<int>(std::min<uint32_t>(w, INT32_MAX));
    header.height = static_cast<int>(std::min<uint32_t>(ht, INT32_MAX));
    if (spp == 4)
        header.bpp = 32;
    else if (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE ||
             photometric == PHOTOMETRIC_PALETTE)
        header.bpp = bps <= 1 ? 1 : bps <= 4 ? 4 : 8;
    else
        header.bpp = 24;
    return true;
}

// ---------------------------------------------------------------------------------------
// encoding

bool CxImageTIF::Encode(CxFile* hFile)
{
    // A lone page goes through the multi-page path with a count of 1, which leaves out the page
    // tags.
    CxImage* page = this;
    return Encode(hFile, &page, 1);
}

bool CxImageTIF::Encode(CxFile* hFile, CxImage** pImages, int pagecount)
{
    if (!hFile) {
        SetLastError("null file handler");
        return false;
    }
    if (!pImages || pagecount <= 0) {
        SetLastError("TIFF: no pages");
        return false;
    }
    // Every page is checked before the file is opened for writing, so a bad one in the middle
    // cannot leave half a document behind.
    for (int i = 0; i < pagecount; ++i) {
        if (!pImages[i] || !pImages[i]->IsValid()) {
            SetLastError("invalid image");
            return false;
        }
    }
    Handle h(hFile);
    if (!h.Open("w")) {
        SetLastError(h.Error("TIFF: cannot start the file"));
        return false;
    }
    for (int i = 0; i < pagecount; ++i) {
        if (pagecount > 1) {
            TIFFSetField(h.tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
            // This tag takes two 16-bit values, the page index from zero and the total.
            TIFFSetField(h.tif, TIFFTAG_PAGENUMBER, static_cast<uint16_t>(i), static_cast<uint16_t>(pagecount));
        }
        if (!WritePage(h, *pImages[i]))
            return false;
    }
    // Closing can still write data and raise errors, so it happens here and not in the destructor,
    // where a failure would go unnoticed.
    TIFFClose(h.tif);
    h.tif = nullptr;
    // A message recorded at some earlier point also fails the call, even if the libtiff function
    // involved reported success.
    if (h.message[0] || !hFile->Flush()) {
        SetLastError(h.Error("TIFF: cannot write the file"));
        return false;
    }
    return true;
}

bool CxImageTIF::WritePage(Handle& h, CxImage& page)
{
    TIFF* tif = h.tif;
    const uint32_t w = page.GetWidth(), ht = page.GetHeight();
    const bool alpha = page.AlphaIsValid();
    const uint16_t spp = alpha ? 4 : 3;
    // The option holds the TIFF compression code itself; zero, meaning unset, becomes
    // uncompressed.
    uint32_t compression = page.GetCodecOption(CXIMAGE_FORMAT_TIF);
    if (compression == 0)
        compression = COMPRESSION_NONE;
    // The range test comes first, because the cast would otherwise turn 65,537 into 1 and accept
    // it.
    if (compression > 0xFFFF || !TIFFIsCODECConfigured(static_cast<uint16_t>(compression))) {
        SetLastError("TIFF: unsupported compression");
        return false;
    }
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, ht);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, spp);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    if (alpha) {
        // Declared unassociated because the colours below are written straight, not multiplied by
        // alpha.
        const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    // The predictor tag belongs to these codecs and is known to libtiff only after the compression
    // has been set. It stores differences between neighbouring pixels, so a row of 10, 12, 14 in
    // one channel is packed as 10, 2, 2.
    if (compression == COMPRESSION_LZW || compression == COMPRESSION_ADOBE_DEFLATE ||
        compression == COMPRESSION_DEFLATE)
        TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<float>(page.GetXDPI()));
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<float>(page.GetYDPI()));
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    // The default strip size is derived from the width, sample count and bit depth, so those tags
    // must be set before this call.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));

    std::vector<uint8_t> row;
    try {
        row.resize(size_t(w) * spp);
    } catch (const std::bad_alloc&) {
        SetLastError("TIFF: not enough memory");
        return false;
    }
    for (uint32_t i = 0; i < ht; ++i) {
        if (GetEscape()) {
            SetLastError("TIFF: encoding cancelled");
            return false;
        }
        const int32_t y = static_cast<int32_t>(ht - 1 - i); // TIFF rows go top first
        uint8_t* d = row.data();
        for (uint32_t x = 0; x < w; ++x, d += spp) {
            // The last argument asks for alpha as well, which arrives in rgbReserved; palette
            // pages come out as full colours.
            RGBQUAD c = page.GetPixelColor(static_cast<int32_t>(x), y, alpha);
            d[0] = c.rgbRed;
            d[1] = c.rgbGreen;
            d[2] = c.rgbBlue;
            if (alpha)
                d[3] = c.rgbReserved;
        }
        if (TIFFWriteScanline(tif, row.data(), i, 0) < 0) {
            SetLastError(h.Error("TIFF: cannot write the pixel data"));
            return false;
        }
    }
    // Finishes this page and leaves the handle with a fresh directory, so the next WritePage must
    // set its tags anew.
    if (!TIFFWriteDirectory(tif)) {
        SetLastError(h.Error("TIFF: cannot write the directory"));
        return false;
    }
    return true;
}
