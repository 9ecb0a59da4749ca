/*
 * Reads and writes PNG pictures through libpng for the CxImage kit. Each public entry point puts a
 * Context on its stack, sets the jump target in it and leaves the work to a private method or to
 * libpng calls that share that Context. When decoding, OpenForReading reads up to the image data,
 * then DecodePixels sets the transformations, creates the picture and fills its rows. When
 * encoding, EncodePixels picks one of three row layouts, writes the header chunks and lets
 * WriteRows send the pixels. The kit keeps its bottom row first and PNG its top row first, so row
 * indexes are mirrored in both directions.
 */
#include "CxImagePNG.h"

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include <png.h>

// libpng's error callback must not return: ours records the message and jumps back to the
// codec entry point, where the context (declared before the setjmp) destroys the
// library's structures. Code between the setjmp and a jump keeps trivial locals only.

namespace {
constexpr uint64_t kMaxPixels = uint64_t(1) << 28;

// Layout of the rows given to libpng: colour rows and palette index rows go out straight from the
// picture, while RGBA rows are put together in Context::pixels because the alpha lies in a
// separate plane.
enum RowKind { kRowsRGB = 0, kRowsRGBA = 1, kRowsPalette = 2 };

// PNG counts pixels per metre, so 3780 gives 3780 * 0.0254 = 96.012, which rounds to 96.
long DotsPerInch(png_uint_32 value, int unit)
{
    // Unit 0 (no unit) is taken as dots per inch; the metre unit is converted.
    double dpi = unit == PNG_RESOLUTION_METER ? value * 0.0254 : double(value);
    return static_cast<long>(std::min(std::lround(dpi), long(INT32_MAX)));
}
} // namespace

// State of one read or write. libpng holds its address twice, as error pointer and as I/O pointer,
// so it must stay in place while the library's structures exist; copying is therefore deleted.
struct CxImagePNG::Context {
    CxFile* file;
    bool writing;
    png_structp png = nullptr;
    png_infop pinfo = nullptr;
    jmp_buf jump;
    char message[256] = "PNG: unknown error";
    // Owned here and not by a local of the decoding or encoding method, because a longjmp out of
    // that method would skip the local's destructor and leak the memory.
    std::vector<uint8_t> pixels; // RGBA picture while decoding with alpha; one row when writing

    Context(CxFile* f, bool w) : file(f), writing(w) {}
    ~Context()
    {
        // The read and write structures need different destroy calls. Both accept pointers that
        // are still null, so leaving before or halfway through creation needs no special case.
        if (writing)
            png_destroy_write_struct(&png, &pinfo);
        else
            png_destroy_read_struct(&png, &pinfo, nullptr);
    }
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // Turns a failed allocation into false, so that the caller reports it as an ordinary error and
    // no exception leaves the codec.
    bool Allocate(size_t bytes)
    {
        try {
            pixels.assign(bytes, 0);
            return true;
        } catch (const std::bad_alloc&) {
            return false;
        }
    }

    static Context* From(png_structp png) { return static_cast<Context*>(png_get_error_ptr(png)); }

    [[noreturn]] static void Error(png_structp png, png_const_charp msg)
    {
        Context* ctx = From(png);
        // The text is copied into the context, cut to 255 characters if need be, so it can still
        // be read after the jump has dropped the frames below the entry point.
        std::snprintf(ctx->message, sizeof(ctx->message), "PNG: %s", msg ? msg : "error");
        longjmp(ctx->jump, 1);
    }
    static void Warning(png_structp, png_const_charp) {}

    // libpng's read callback has no return value, so a short read can only be reported through
    // png_error, which ends in Error and the jump.
    static void Read(png_structp png, png_bytep data, size_t length)
    {
        if (!static_cast<Context*>(png_get_io_ptr(png))->file->ReadExact(data, length))
            png_error(png, "the file is truncated");
    }
    static void Write(png_structp png, png_bytep data, size_t length)
    {
        if (!static_cast<Context*>(png_get_io_ptr(png))->file->WriteExact(data, length))
            png_error(png, "cannot write the file");
    }
    static void Flush(png_structp png) { static_cast<Context*>(png_get_io_ptr(png))->file->Flush(); }

    // Checks the signature and reads the chunks up to the first image data.
    bool OpenForReading(CxImage& owner)
    {
        // The signature is checked before any libpng structure exists, so a file of another format
        // ends in a plain return and not in a jump.
        uint8_t sig[8];
        if (!file->ReadExact(sig, sizeof(sig)) || png_sig_cmp(sig, 0, sizeof(sig)) != 0) {
            owner.SetLastError("PNG: not a PNG file");
            return false;
        }
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, Error, Warning);
        if (png)
            pinfo = png_create_info_struct(png);
        if (!png || !pinfo) {
            owner.SetLastError("PNG: not enough memory");
            return false;
        }
        png_set_read_fn(png, this, Read);
        // Tells libpng that the eight signature bytes are already consumed; otherwise it would
        // look for them where the first chunk begins.
        png_set_sig_bytes(png, sizeof(sig));
        png_read_info(png, pinfo);
        return true;
    }
};

// ---------------------------------------------------------------------------------------
// decoding

bool CxImagePNG::Decode(CxFile* hFile, bool)
{
    if (!hFile) {
        SetLastError("PNG: no file");
        return false;
    }
    Context ctx(hFile, false);
    if (setjmp(ctx.jump)) {
        SetLastError(ctx.message);
        // The jump may come after some rows were written, so the half-filled picture is dropped.
        Destroy();
        return false;
    }
    if (DecodePixels(ctx))
        return true;
    Destroy();
    return false;
}

bool CxImagePNG::DecodePixels(Context& ctx)
{
    if (!ctx.OpenForReading(*this))
        return false;
    png_structp png = ctx.png;
    png_infop pinfo = ctx.pinfo;
    const png_uint_32 w = png_get_image_width(png, pinfo), h = png_get_image_height(png, pinfo);
    // The product is taken in 64 bits so that it cannot wrap. 16384 x 16384 is exactly 2^28 and
    // still passes.
    if (uint64_t(w) * h > kMaxPixels) {
        SetLastError("PNG: the picture is too large");
        return false;
    }
    const int colorType = png_get_color_type(png, pinfo);
    // A tRNS chunk counts as alpha even for palette, grey or RGB files, because png_set_expand
    // below turns it into a fourth channel.
    const bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, pinfo, PNG_INFO_tRNS);

    png_set_expand(png); // palette to RGB, grey below 8 bits to 8, tRNS to alpha
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    // Without alpha the rows go straight into the kit's rows: in R, G, B order when the
    // loader that takes them over asks for it.
    const bool rgb = info.bRgbRequest && !alpha;
    if (!rgb)
        png_set_bgr(png);
    // Must come before png_read_update_info. It gives 7 passes for an interlaced file and 1
    // otherwise.
    const int passes = png_set_interlace_handling(png);
    // From here on the channel count and row size describe the transformed output and no longer
    // the file.
    png_read_update_info(png, pinfo);
    const uint32_t channels = png_get_channels(png, pinfo);
    // Guards the row writes below: libpng fills a whole row without knowing the buffer's size. A
    // row 5 pixels wide must take 15 bytes, or 20 with alpha.
    if (channels != (alpha ? 4u : 3u) || png_get_rowbytes(png, pinfo) != size_t(w) * channels) {
        SetLastError("PNG: unsupported pixel layout");
        return false;
    }

    // Every pixel of every row is written below; a failed read discards the picture.
    if (!CreateForOverwrite(w, h, alpha ? 32 : 24, CXIMAGE_FORMAT_PNG))
        return false;
    info.bRgbOrder = rgb;
    if (alpha && !ctx.Allocate(size_t(w) * h * 4)) {
        SetLastError("PNG: not enough memory");
        return false;
    }
    // Interlaced files need every row kept between passes: the kit's rows, or the RGBA
    // picture when there is alpha.
    for (int pass = 0; pass < passes; ++pass) {
        for (uint32_t y = 0; y < h; ++y) {
            if (GetEscape()) {
                SetLastError("PNG: decoding cancelled");
                return false;
            }
            // With h = 4, the file's row 0 goes to the kit's row 3. The alpha buffer keeps the
            // file's order and is mirrored in the copy below.
            png_bytep row = alpha ? ctx.pixels.data() + size_t(y) * w * 4 : GetBits(h - 1 - y);
            png_read_row(png, row, nullptr);
        }
    }
    if (alpha) {
        AlphaCreate();
        for (uint32_t y = 0; y < h; ++y) {
            const uint8_t* src = ctx.pixels.data() + size_t(y) * w * 4;
            uint8_t* dst = GetBits(h - 1 - y);
            uint8_t* a = AlphaGetPointer(0, static_cast<int32_t>(h - 1 - y));
            for (uint32_t x = 0; x < w; ++x, src += 4, dst += 3) {
                // The buffer already holds B, G, R, A, since png_set_bgr is always on when there
                // is alpha; the colours are copied without a swap.
                dst[0] = src[0];
                dst[1] = src[1];
                dst[2] = src[2];
                a[x] = src[3];
            }
        }
        Update32BitBuffer();
    }
    png_uint_32 rx = 0, ry = 0;
    int unit = 0;
    // A zero in either direction states no usable resolution, and the picture then keeps the
    // values it has.
    if (png_get_pHYs(png, pinfo, &rx, &ry, &unit) && rx && ry) {
        SetXDPI(static_cast<int32_t>(DotsPerInch(rx, unit)));
        SetYDPI(static_cast<int32_t>(DotsPerInch(ry, unit)));
    }
    return true;
}

bool CxImagePNG::Decode(CxFile* hFile, tagCxImageHeader& header)
{
    if (!hFile) {
        SetLastError("PNG: no file");
        return false;
    }
    Context ctx(hFile, false);
    // No picture has been created on this path, so unlike the full decode there is nothing to
    // destroy.
    if (setjmp(ctx.jump)) {
        SetLastError(ctx.message);
        return false;
    }
    if (!ctx.OpenForReading(*this))
        return false;
    png_uint_32 rx = 0, ry = 0;
    int unit = 0;
    const bool phys = png_get_pHYs(ctx.png, ctx.pinfo, &rx, &ry, &unit) != 0;
    header.xdpi = phys ? DotsPerInch(rx, unit) : 0;
    header.ydpi = phys ? DotsPerInch(ry, unit) : 0;
    header.width = static_cast<int>(png_get_image_width(ctx.png, ctx.pinfo));
    header.height = static_cast<int>(png_get_image_height(ctx.png, ctx.pinfo));
    // No transformations are set here, so this is the depth stored in the file: 4 for a 16-colour
    // palette, 64 for 16-bit RGBA.
    header.bpp = static_cast<unsigned>(png_get_bit_depth(ctx.png, ctx.pinfo)) * png_get_channels(ctx.png, ctx.pinfo);
    return true;
}

// ---------------------------------------------------------------------------------------
// encoding

bool CxImagePNG::Encode(CxFile* hFile)
{
    if (!hFile) {
        SetLastError("null file handler");
        return false;
    }
    if (!IsValid()) {
        SetLastError("invalid image");
        return false;
    }
    Context ctx(hFile, true);
    if (setjmp(ctx.jump)) {
        SetLastError(ctx.message);
        return false;
    }
    return EncodePixels(ctx);
}

bool CxImagePNG::EncodePixels(Context& ctx)
{
    const uint32_t w = GetWidth(), h = GetHeight();
    const bool paletted = GetBpp() <= 8 && GetPalette();
    // Alpha wins over the palette: a paletted picture with an alpha plane is written as RGBA, its
    // colours looked up pixel by pixel.
    const int kind = AlphaIsValid() ? kRowsRGBA : paletted ? kRowsPalette : kRowsRGB;
    if (kind == kRowsRGBA && !ctx.Allocate(size_t(w) * 4)) {
        SetLastError("PNG: not enough memory");
        return false;
    }
    ctx.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &ctx, Context::Error, Context::Warning);
    if (ctx.png)
        ctx.pinfo = png_create_info_struct(ctx.png);
    if (!ctx.png || !ctx.pinfo) {
        SetLastError("PNG: not enough memory");
        return false;
    }
    png_structp png = ctx.png;
    png_infop pinfo = ctx.pinfo;
    png_set_write_fn(png, &ctx, Context::Write, Context::Flush);

    const int colorType = kind == kRowsRGBA ? PNG_COLOR_TYPE_RGB_ALPHA
                          : kind == kRowsPalette ? PNG_COLOR_TYPE_PALETTE
                                                 : PNG_COLOR_TYPE_RGB;
    const int depth = kind == kRowsPalette ? static_cast<int>(GetBpp()) : 8;
    png_set_IHDR(png, pinfo, w, h, depth, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (kind == kRowsPalette) {
        const RGBQUAD* pal = GetPalette();
        // PNG allows no more entries than the depth can index, so a 4-bit picture writes 16 at
        // most. The cap also keeps the loop within the two 256-entry arrays.
        const uint32_t n = std::min<uint32_t>(GetNumColors(), 1u << depth);
        png_color colors[256];
        png_byte trans[256];
        bool anyTrans = false;
        const bool palAlpha = AlphaPaletteIsEnabled() && AlphaPaletteIsValid();
        for (uint32_t i = 0; i < n; ++i) {
            colors[i] = png_color{pal[i].rgbRed, pal[i].rgbGreen, pal[i].rgbBlue};
            // Opacity comes from the palette's own alpha when that is in use; otherwise only the
            // background index becomes fully transparent.
            trans[i] = palAlpha ? pal[i].rgbReserved : static_cast<png_byte>(int(i) == info.nBkgndIndex ? 0 : 255);
            anyTrans = anyTrans || trans[i] != 255;
        }
        png_set_PLTE(png, pinfo, colors, static_cast<int>(n));
        if (anyTrans)
            png_set_tRNS(png, pinfo, trans, static_cast<int>(n), nullptr);
    }
    const double perMetre = 1.0 / 0.0254;
    // 96 dpi becomes 3779.5, stored as 3780, which DotsPerInch reads back as 96.
    png_set_pHYs(png, pinfo, static_cast<png_uint_32>(std::lround(info.xDPI * perMetre)),
                 static_cast<png_uint_32>(std::lround(info.yDPI * perMetre)), PNG_RESOLUTION_METER);
    // Header, palette, transparency and resolution must all be set by now, as this call writes
    // them ahead of the image data.
    png_write_info(png, pinfo);
    // The kit's colour bytes are in B, G, R order; palette rows hold indexes and need no swap.
    if (kind != kRowsPalette)
        png_set_bgr(png);
    if (!WriteRows(ctx, kind))
        return false;
    png_write_end(png, pinfo);
    return true;
}

bool CxImagePNG::WriteRows(Context& ctx, int kind)
{
    const uint32_t w = GetWidth(), h = GetHeight();
    for (uint32_t i = 0; i < h; ++i) {
        if (GetEscape()) {
            SetLastError("PNG: encoding cancelled");
            return false;
        }
        const uint32_t y = h - 1 - i; // PNG stores the top row first
        if (kind != kRowsRGBA) {
            png_write_row(ctx.png, GetBits(y));
            continue;
        }
        // One buffer serves all rows, because png_write_row copies the row before it filters and
        // compresses it.
        uint8_t* d = ctx.pixels.data();
        const uint8_t* a = AlphaGetPointer(0, static_cast<int32_t>(y));
        for (uint32_t x = 0; x < w; ++x, d += 4) {
            RGBQUAD c = GetPixelColor(static_cast<int32_t>(x), static_cast<int32_t>(y), false);
            // B, G, R order on purpose: png_set_bgr is active for these rows and swaps them on the
            // way out.
            d[0] = c.rgbBlue;
            d[1] = c.rgbGreen;
            d[2] = c.rgbRed;
            d[3] = a[x];
        }
        png_write_row(ctx.png, ctx.pixels.data());
    }
    return true;
}
