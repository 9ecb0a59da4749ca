#include "CxImageJPG.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

// libjpeg reports fatal errors through error_exit, which must not return. Ours formats the
// message and jumps back to the codec entry point, where the context object (declared
// before the setjmp) releases the library's memory. Everything that runs between the
// setjmp and a possible jump keeps only trivially destructible locals.

namespace {
constexpr uint64_t kMaxPixels = uint64_t(1) << 28;
constexpr size_t kIoBufferSize = 16384;

struct ErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void ErrorExit(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    longjmp(err->jump, 1);
}

// Warnings (a truncated scan, extraneous bytes) are not shown anywhere.
void SilentMessage(j_common_ptr) {}

void InitErrors(ErrorManager& err, jpeg_common_struct& cinfo)
{
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = ErrorExit;
    err.pub.output_message = SilentMessage;
    std::snprintf(err.message, sizeof(err.message), "JPEG: unknown error");
}

struct Source {
    jpeg_source_mgr pub;
    CxFile* file;
    bool atStart;
    JOCTET buffer[kIoBufferSize];
};

void InitSource(j_decompress_ptr cinfo)
{
    reinterpret_cast<Source*>(cinfo->src)->atStart = true;
}

boolean FillInput(j_decompress_ptr cinfo)
{
    auto* src = reinterpret_cast<Source*>(cinfo->src);
    size_t n = src->file->Read(src->buffer, 1, kIoBufferSize);
    if (n == 0) {
        if (src->atStart)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        // A truncated file: end it with an EOI so the decoder finishes what it has.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        n = 2;
    }
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = n;
    src->atStart = false;
    return TRUE;
}

void SkipInput(j_decompress_ptr cinfo, long count)
{
    if (count <= 0)
        return;
    auto* src = reinterpret_cast<Source*>(cinfo->src);
    while (static_cast<size_t>(count) > src->pub.bytes_in_buffer) {
        count -= static_cast<long>(src->pub.bytes_in_buffer);
        FillInput(cinfo);
    }
    src->pub.next_input_byte += count;
    src->pub.bytes_in_buffer -= static_cast<size_t>(count);
}

void TermSource(j_decompress_ptr) {}

void InitSourceManager(Source& src, CxFile* file)
{
    src.file = file;
    src.pub.init_source = InitSource;
    src.pub.fill_input_buffer = FillInput;
    src.pub.skip_input_data = SkipInput;
    src.pub.resync_to_restart = jpeg_resync_to_restart;
    src.pub.term_source = TermSource;
    src.pub.bytes_in_buffer = 0;
    src.pub.next_input_byte = nullptr;
}

struct Destination {
    jpeg_destination_mgr pub;
    CxFile* file;
    JOCTET buffer[kIoBufferSize];
};

void InitDestination(j_compress_ptr cinfo)
{
    auto* dst = reinterpret_cast<Destination*>(cinfo->dest);
    dst->pub.next_output_byte = dst->buffer;
    dst->pub.free_in_buffer = kIoBufferSize;
}

boolean EmptyOutput(j_compress_ptr cinfo)
{
    auto* dst = reinterpret_cast<Destination*>(cinfo->dest);
    if (!dst->file->WriteExact(dst->buffer, kIoBufferSize))
        ERREXIT(cinfo, JERR_FILE_WRITE);
    dst->pub.next_output_byte = dst->buffer;
    dst->pub.free_in_buffer = kIoBufferSize;
    return TRUE;
}

void TermDestination(j_compress_ptr cinfo)
{
    auto* dst = reinterpret_cast<Destination*>(cinfo->dest);
    size_t used = kIoBufferSize - dst->pub.free_in_buffer;
    if (!dst->file->WriteExact(dst->buffer, used) || !dst->file->Flush())
        ERREXIT(cinfo, JERR_FILE_WRITE);
}

// Little helpers for the Exif reader: the TIFF block is either byte order.
uint16_t Get16(const uint8_t* p, bool motorola)
{
    return motorola ? static_cast<uint16_t>(p[0] << 8 | p[1]) : static_cast<uint16_t>(p[1] << 8 | p[0]);
}

uint32_t Get32(const uint8_t* p, bool motorola)
{
    return motorola ? (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3])
                    : (uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
}

// Reads the RATIONAL an IFD entry points at; 0 when out of range or undefined.
double ExifRational(const uint8_t* tiff, size_t size, const uint8_t* entry, bool motorola)
{
    uint16_t type = Get16(entry + 2, motorola);
    uint32_t count = Get32(entry + 4, motorola);
    uint32_t offset = Get32(entry + 8, motorola);
    if (type != 5 || count < 1 || offset > size || size - offset < 8)
        return 0;
    uint32_t num = Get32(tiff + offset, motorola), den = Get32(tiff + offset + 4, motorola);
    return den ? double(num) / den : 0;
}

// Resolution of the picture: EXIF first, then the JFIF density; unchanged when neither.
void ReadResolution(const jpeg_decompress_struct& c, long& xdpi, long& ydpi)
{
    for (jpeg_saved_marker_ptr m = c.marker_list; m; m = m->next) {
        long x = 0, y = 0;
        if (m->marker == JPEG_APP0 + 1 && CxImageJPG::ExifResolution(m->data, m->data_length, x, y)) {
            xdpi = x;
            ydpi = y;
            return;
        }
    }
    if (!c.saw_JFIF_marker || c.X_density == 0 || c.Y_density == 0)
        return;
    if (c.density_unit == 1) {
        xdpi = c.X_density;
        ydpi = c.Y_density;
    } else if (c.density_unit == 2) {
        xdpi = std::lround(c.X_density * 2.54);
        ydpi = std::lround(c.Y_density * 2.54);
    }
}

// A palette whose every entry is a grey (the kit's grey images) is written as one channel.
bool HasGreyPalette(const CxImage& image)
{
    const RGBQUAD* pal = image.GetPalette();
    if (!pal || image.GetBpp() != 8)
        return false;
    for (uint32_t i = 0; i < image.GetNumColors(); ++i)
        if (pal[i].rgbRed != pal[i].rgbGreen || pal[i].rgbGreen != pal[i].rgbBlue)
            return false;
    return true;
}
} // namespace

bool CxImageJPG::ExifResolution(const uint8_t* data, size_t size, long& xdpi, long& ydpi)
{
    static const uint8_t kExif[6] = {'E', 'x', 'i', 'f', 0, 0};
    if (!data || size < 6 + 8 || std::memcmp(data, kExif, 6) != 0)
        return false;
    const uint8_t* tiff = data + 6;
    const size_t n = size - 6;
    bool motorola;
    if (tiff[0] == 'I' && tiff[1] == 'I')
        motorola = false;
    else if (tiff[0] == 'M' && tiff[1] == 'M')
        motorola = true;
    else
        return false;
    if (Get16(tiff + 2, motorola) != 42)
        return false;
    uint32_t ifd = Get32(tiff + 4, motorola);
    if (ifd > n || n - ifd < 2)
        return false;
    uint32_t entries = Get16(tiff + ifd, motorola);
    double x = 0, y = 0;
    uint16_t unit = 2;
    for (uint32_t i = 0; i < entries; ++i) {
        uint64_t at = uint64_t(ifd) + 2 + uint64_t(i) * 12;
        if (at + 12 > n)
            break;
        const uint8_t* e = tiff + at;
        switch (Get16(e, motorola)) {
        case 0x011A: x = ExifRational(tiff, n, e, motorola); break;
        case 0x011B: y = ExifRational(tiff, n, e, motorola); break;
        case 0x0128:
            if (Get16(e + 2, motorola) == 3)
                unit = Get16(e + 8, motorola);
            break;
        default: break;
        }
    }
    if (!(x > 0) || x > 1e6)
        return false;
    if (!(y > 0) || y > 1e6)
        y = x;
    const double scale = unit == 3 ? 2.54 : 1.0; // 3: per centimetre
    xdpi = std::lround(x * scale);
    ydpi = std::lround(y * scale);
    return xdpi > 0 && ydpi > 0;
}

// ---------------------------------------------------------------------------------------
// decoding

struct CxImageJPG::DecodeContext {
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    Source src{};

    explicit DecodeContext(CxFile* file)
    {
        InitErrors(err, *reinterpret_cast<jpeg_common_struct*>(&cinfo));
        InitSourceManager(src, file);
    }
    ~DecodeContext() { jpeg_destroy_decompress(&cinfo); }
    DecodeContext(const DecodeContext&) = delete;
    DecodeContext& operator=(const DecodeContext&) = delete;
};

bool CxImageJPG::Decode(CxFile* hFile, bool bThumbnail)
{
    if (!hFile) {
        SetLastError("JPEG: no file");
        return false;
    }
    DecodeContext ctx(hFile);
    if (setjmp(ctx.err.jump)) {
        SetLastError(ctx.err.message);
        Destroy();
        return false;
    }
    if (DecodePixels(ctx, bThumbnail ? GetCodecOption(CXIMAGE_FORMAT_JPG) : 0))
        return true;
    Destroy();
    return false;
}

unsigned CxImageJPG::ReducedScale(uint32_t width, uint32_t height, uint32_t side)
{
    if (side == 0 || (width <= side && height <= side))
        return 1;
    const double fit = std::min(double(side) / width, double(side) / height);
    const double needW = 2.0 * width * fit, needH = 2.0 * height * fit;
    for (unsigned denom : {8u, 4u, 2u})
        if (double(width) / denom >= needW && double(height) / denom >= needH)
            return denom;
    return 1;
}

// Only halving steps: libjpeg's other factors cost more than the full decode.
unsigned CxImageJPG::LeastScale(uint32_t width, uint32_t height, uint32_t leastWidth, uint32_t leastHeight)
{
    if (leastWidth == 0 || leastHeight == 0)
        return 1;
    for (unsigned denom : {8u, 4u, 2u})
        if ((width + denom - 1) / denom >= leastWidth && (height + denom - 1) / denom >= leastHeight)
            return denom;
    return 1;
}

namespace {

// How the rows of a picture come out of the library, the same for every reader of them.
struct OutputKind {
    bool cmyk = false; // read as C, M, Y, K and converted to colour row by row
    bool grey = false; // one channel
    bool rgb = false;  // colour rows in R, G, B order (else the kit's B, G, R)
};

// Reads the header and chooses the output colour space. Null, or the reason the file
// cannot be read; the library's own errors jump out as usual.
const char* ReadHeader(jpeg_decompress_struct& c, jpeg_source_mgr* src, bool rgbRequest, OutputKind& kind)
{
    jpeg_create_decompress(&c);
    c.src = src;
    jpeg_save_markers(&c, JPEG_APP0 + 1, 0xFFFF);
    if (jpeg_read_header(&c, TRUE) != JPEG_HEADER_OK)
        return "JPEG: the file holds no image";
    if (uint64_t(c.image_width) * c.image_height > kMaxPixels)
        return "JPEG: the picture is too large";
    // CMYK files (Adobe's are stored inverted) are converted to RGB here.
    kind.cmyk = c.jpeg_color_space == JCS_CMYK || c.jpeg_color_space == JCS_YCCK;
    kind.grey = c.num_components == 1;
    // A loader that takes the rows over gets them in its own R, G, B order straight away.
    kind.rgb = rgbRequest && !kind.grey;
    c.out_color_space = kind.grey ? JCS_GRAYSCALE : kind.cmyk ? JCS_CMYK : kind.rgb ? JCS_EXT_RGB : JCS_EXT_BGR;
    return nullptr;
}

// One row of C, M, Y, K samples to three colour bytes a pixel.
void CmykToColour(const uint8_t* s, uint8_t* dst, uint32_t width, bool inverted, bool rgb)
{
    for (uint32_t x = 0; x < width; ++x, s += 4, dst += 3) {
        unsigned k = inverted ? s[3] : 255u - s[3];
        for (int ch = 0; ch < 3; ++ch) {
            unsigned v = inverted ? s[ch] : 255u - s[ch];
            dst[rgb ? ch : 2 - ch] = static_cast<uint8_t>((v * k + 127) / 255);
        }
    }
}

JSAMPROW RowBuffer(jpeg_decompress_struct& c, uint32_t bytes)
{
    return (*c.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&c), JPOOL_IMAGE, bytes, 1)[0];
}

} // namespace

bool CxImageJPG::DecodePixels(DecodeContext& ctx, uint32_t thumbnailSide)
{
    jpeg_decompress_struct& c = ctx.cinfo;
    OutputKind kind;
    if (const char* error = ReadHeader(c, &ctx.src.pub, info.bRgbRequest, kind)) {
        SetLastError(error);
        return false;
    }
    const bool cmyk = kind.cmyk, grey = kind.grey, rgb = kind.rgb;
    // A thumbnail, or a picture the caller reduces anyway, needs fewer pixels than the
    // photo: let the DCT do (part of) the reduction.
    c.scale_num = 1;
    c.scale_denom = thumbnailSide ? ReducedScale(c.image_width, c.image_height, thumbnailSide)
                                  : LeastScale(c.image_width, c.image_height, info.dwLeastWidth, info.dwLeastHeight);
    jpeg_start_decompress(&c);

    // Every row is written below (a short read clears what is left), so the picture is
    // not cleared first.
    if (!CreateForOverwrite(c.output_width, c.output_height, grey ? 8 : 24, CXIMAGE_FORMAT_JPG)) {
        jpeg_abort_decompress(&c);
        return false;
    }
    if (grey)
        SetGrayPalette();
    info.bRgbOrder = rgb;
    JSAMPROW cmykRow = cmyk ? RowBuffer(c, c.output_width * 4) : nullptr;
    const bool inverted = c.saw_Adobe_marker;
    CxRowWatcher* const watcher =
        !grey && m_rowWatcher && m_rowWatcher->begin(c.output_width, c.output_height, rgb) ? m_rowWatcher : nullptr;
    while (c.output_scanline < c.output_height) {
        if (GetEscape()) {
            SetLastError("JPEG: decoding cancelled");
            jpeg_abort_decompress(&c);
            return false;
        }
        uint8_t* const rowStart = GetBits(c.output_height - 1 - c.output_scanline);
        JSAMPROW row = cmyk ? cmykRow : rowStart;
        if (jpeg_read_scanlines(&c, &row, 1) != 1) {
            for (uint32_t y = c.output_scanline; y < c.output_height; ++y)
                std::memset(GetBits(c.output_height - 1 - y), 0, GetEffWidth());
            break;
        }
        if (cmyk)
            CmykToColour(cmykRow, rowStart, c.output_width, inverted, rgb);
        if (watcher)
            watcher->row(rowStart, c.output_scanline - 1);
    }
    long xdpi = info.xDPI, ydpi = info.yDPI;
    ReadResolution(c, xdpi, ydpi);
    jpeg_finish_decompress(&c);
    SetXDPI(static_cast<int32_t>(xdpi));
    SetYDPI(static_cast<int32_t>(ydpi));
    if (c.scale_denom > 1) {
        // A reduced picture records the size and depth of the file it stands for.
        SetImageWidth(c.image_width);
        SetImageHeight(c.image_height);
        SetImageBpp(static_cast<unsigned short>(grey ? 8 : 24));
    }
    return true;
}

bool CxImageJPG::DecodeRows(CxFile* hFile, CxRowWatcher& watcher, std::string& error)
{
    if (!hFile) {
        error = "JPEG: no file";
        return false;
    }
    DecodeContext ctx(hFile);
    if (setjmp(ctx.err.jump)) {
        error = ctx.err.message;
        return false;
    }
    const char* failure = StreamRows(ctx, watcher);
    if (failure)
        error = failure;
    return !failure;
}

// Between the setjmp above and a possible jump: the buffers come from the library's pool.
const char* CxImageJPG::StreamRows(DecodeContext& ctx, CxRowWatcher& watcher)
{
    jpeg_decompress_struct& c = ctx.cinfo;
    OutputKind kind;
    if (const char* error = ReadHeader(c, &ctx.src.pub, true, kind))
        return error;
    c.scale_num = 1;
    c.scale_denom = 1;
    jpeg_calc_output_dimensions(&c);
    if (!watcher.begin(c.output_width, c.output_height, true))
        return "JPEG: the rows are not wanted";
    jpeg_start_decompress(&c);
    const uint32_t width = c.output_width;
    // The one row handed on, in R, G, B; CMYK and grey rows are read beside it.
    JSAMPROW colour = RowBuffer(c, width * 3);
    JSAMPROW read = kind.cmyk ? RowBuffer(c, width * 4) : kind.grey ? RowBuffer(c, width) : colour;
    const bool inverted = c.saw_Adobe_marker;
    while (c.output_scanline < c.output_height) {
        if (jpeg_read_scanlines(&c, &read, 1) != 1) {
            // As the picture's decode: what the library could not deliver stays black.
            std::memset(colour, 0, size_t(width) * 3);
            for (uint32_t y = c.output_scanline; y < c.output_height; ++y)
                watcher.row(colour, y);
            break;
        }
        if (kind.cmyk) {
            CmykToColour(read, colour, width, inverted, true);
        } else if (kind.grey) {
            // As the grey picture raised to 24 bits: each grey level is its own palette colour.
            for (uint32_t x = 0; x < width; ++x)
                colour[3 * x] = colour[3 * x + 1] = colour[3 * x + 2] = read[x];
        }
        watcher.row(colour, c.output_scanline - 1);
    }
    jpeg_finish_decompress(&c);
    return nullptr;
}

bool CxImageJPG::Decode(CxFile* hFile, tagCxImageHeader& header)
{
    if (!hFile) {
        SetLastError("JPEG: no file");
        return false;
    }
    DecodeContext ctx(hFile);
    if (setjmp(ctx.err.jump)) {
        SetLastError(ctx.err.message);
        return false;
    }
    jpeg_decompress_struct& c = ctx.cinfo;
    jpeg_create_decompress(&c);
    c.src = &ctx.src.pub;
    jpeg_save_markers(&c, JPEG_APP0 + 1, 0xFFFF);
    if (jpeg_read_header(&c, TRUE) != JPEG_HEADER_OK) {
        SetLastError("JPEG: the file holds no image");
        return false;
    }
    // What the file states; 0 when it states nothing (the decoded picture takes 96 then).
    long xdpi = 0, ydpi = 0;
    ReadResolution(c, xdpi, ydpi);
    header.xdpi = xdpi;
    header.ydpi = ydpi;
    header.width = static_cast<int>(c.image_width);
    header.height = static_cast<int>(c.image_height);
    header.bpp = 8u * static_cast<unsigned>(c.num_components);
    return true;
}

// ---------------------------------------------------------------------------------------
// encoding

struct CxImageJPG::EncodeContext {
    jpeg_compress_struct cinfo{};
    ErrorManager err{};
    Destination dst{};

    explicit EncodeContext(CxFile* file)
    {
        InitErrors(err, *reinterpret_cast<jpeg_common_struct*>(&cinfo));
        dst.file = file;
        dst.pub.init_destination = InitDestination;
        dst.pub.empty_output_buffer = EmptyOutput;
        dst.pub.term_destination = TermDestination;
    }
    ~EncodeContext() { jpeg_destroy_compress(&cinfo); }
    EncodeContext(const EncodeContext&) = delete;
    EncodeContext& operator=(const EncodeContext&) = delete;
};

bool CxImageJPG::Encode(CxFile* hFile)
{
    if (!hFile) {
        SetLastError("null file handler");
        return false;
    }
    if (!IsValid()) {
        SetLastError("invalid image");
        return false;
    }
    EncodeContext ctx(hFile);
    if (setjmp(ctx.err.jump)) {
        SetLastError(ctx.err.message);
        return false;
    }
    return EncodePixels(ctx);
}

bool CxImageJPG::EncodePixels(EncodeContext& ctx)
{
    jpeg_compress_struct& c = ctx.cinfo;
    jpeg_create_compress(&c);
    c.dest = &ctx.dst.pub;
    const bool grey = HasGreyPalette(*this);
    const uint32_t w = GetWidth(), h = GetHeight();
    c.image_width = w;
    c.image_height = h;
    c.input_components = grey ? 1 : 3;
    c.in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, info.nQuality, TRUE);
    c.density_unit = 1;
    c.X_density = static_cast<UINT16>(std::clamp<int32_t>(info.xDPI, 1, 65535));
    c.Y_density = static_cast<UINT16>(std::clamp<int32_t>(info.yDPI, 1, 65535));
    jpeg_start_compress(&c, TRUE);

    // Only 24-bit rows go to the library as they are; others pass through one row buffer.
    JSAMPARRAY buffer = GetBpp() == 24 ? nullptr
                                       : (*c.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&c), JPOOL_IMAGE,
                                                                w * 3, 1);
    while (c.next_scanline < h) {
        if (GetEscape()) {
            SetLastError("JPEG: encoding cancelled");
            jpeg_abort_compress(&c);
            return false;
        }
        const int32_t y = static_cast<int32_t>(h - 1 - c.next_scanline);
        JSAMPROW row = buffer ? buffer[0] : GetBits(static_cast<uint32_t>(y));
        if (buffer) {
            uint8_t* d = buffer[0];
            for (uint32_t x = 0; x < w; ++x) {
                RGBQUAD q = GetPixelColor(static_cast<int32_t>(x), y, false);
                if (grey) {
                    *d++ = q.rgbRed;
                } else {
                    *d++ = q.rgbBlue;
                    *d++ = q.rgbGreen;
                    *d++ = q.rgbRed;
                }
            }
        }
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    return true;
}
