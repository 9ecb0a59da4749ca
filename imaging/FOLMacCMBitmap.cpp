/*
 * Loads picture files into bitmaps, saves bitmaps to files and makes flipped, cut, converted and
 * masked copies. A load configures an image object, decodes, checks the pixel block and then hands
 * that block to the bitmap without copying it; a save lends or copies the rows to a fresh image
 * object that writes the file. The save options, the colour space and the last load error belong
 * to the thread, not to a bitmap. Creating a bitmap clears the options, so they must be set after
 * the bitmap exists and on the thread that saves it.
 */
#include "FOLMacCMBitmap.h"
#include "FOLImageKeys.h"
#include "FOLPixelSwap.h"
#include "CxImage.h"
#include "FOLQImageBridge.h"
#include "FOLTextHelpers.h"

#include "FOLErrorSink.h"
#include "FOLStringTable.h"

#include <QByteArray>
#include <QImage>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>

namespace {

// ---------------------------------------------------------------------------------------
// the thread's save state

constexpr size_t kPasswordChars = 11;

// Options for the next save on this thread, together with what the last 24-bit load found out
// about its file.
struct SaveState {
    int nEncodeOption = 0;
    // The extra byte stays zero, since strncpy writes no terminator when the password fills all 11
    // characters.
    char szPassword[kPasswordChars + 1] = {};
    int nCompressionType = 0;
    // The colour space of the last 24-bit load, read back through getColorSpace.
    int enImageFlags = 0;
};

thread_local SaveState t_state;
// Separate from t_state, so creating a bitmap does not wipe it; the loads clear it when they
// start.
thread_local std::string t_lastLoadError;

void resetSaveState()
{
    t_state = SaveState();
}

// ---------------------------------------------------------------------------------------
// limits and file layouts

constexpr double kMaxPixels = 42680000.0; // 8000 × 5335
// Only picks the wording of the alert; the limit itself is the pixel count.
constexpr uint32_t kMaxWidthText = 8000;

// Bytes in front of the picture embedded in a preview file. With the 19 bytes behind it, a file of
// 30100 bytes holds 1 byte of picture and one of 30099 holds none.
constexpr int64_t kPreviewLead = 30080;
constexpr int64_t kPreviewTail = 19;
// Checked before the buffer is allocated, so an oversized file cannot ask for more than 1 GiB.
constexpr int64_t kMaxPreviewImageBytes = int64_t(1) << 30;

std::string lowered(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Exchanges the first and third byte of each pixel of every row in place.
void swapRowsRB(uint8_t* rows, size_t stride, uint32_t width, uint32_t height, uint32_t bytesPerPixel)
{
    // Covers the pixels only; padding at the end of a row stays as it is.
    const size_t span = static_cast<size_t>(width) * bytesPerPixel;
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* row = rows + y * stride;
        FOLCopyRowSwappingRB(row, row, span, bytesPerPixel);
    }
}

// Whole bytes only: a depth below 8 bits gives 0, which the conversions refuse or treat as nothing
// to copy.
int bytesPerPixelOf(const BitmapImageRep& bitmap)
{
    return bitmap.bitsPerPixel() / 8;
}

// Stored row y, counted from the start of the data. The product is formed in size_t, so a large
// bitmap does not overflow int.
const uint8_t* rowOf(const BitmapImageRep& bitmap, int y)
{
    return bitmap.bitmapData() + static_cast<size_t>(y) * bitmap.bytesPerRow();
}

uint8_t* rowOf(BitmapImageRep& bitmap, int y)
{
    return bitmap.bitmapData() + static_cast<size_t>(y) * bitmap.bytesPerRow();
}

// Each packed grey byte becomes R, G and B of its pixel; without grey rows, white.
void fillFromGrey(BitmapImageRep& bitmap, const uint8_t* pGrey)
{
    const int width = bitmap.pixelsWide();
    for (int y = 0; y < bitmap.pixelsHigh(); ++y) {
        uint8_t* dst = rowOf(bitmap, y);
        if (!pGrey) {
            std::memset(dst, 255, static_cast<size_t>(width) * 3);
            continue;
        }
        // The grey rows are packed, width bytes each, so pGrey must hold width × height bytes; the
        // target rows step by their own bytes a row and may be padded.
        const uint8_t* src = pGrey + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x, dst += 3)
            dst[0] = dst[1] = dst[2] = src[x];
    }
}

// Rows of the image object's pixel block with alpha, checked against the block's size.
struct KitRows {
    // Points into a block the image object owns, so it is valid only while that block is.
    uint8_t* rows = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    // Bytes from one row to the next, padding included.
    uint32_t stride = 0;
    bool alpha = false;
};

// Works out where the rows lie from the header in front of them and accepts them only if header,
// palette and all rows fit the block. On false, out may be partly filled and must not be used.
bool kitRowsWithAlpha(CxImage& image, KitRows& out)
{
    uint8_t* block = image.GetImageDataWithAlpha();
    if (!block)
        return false;
    // Copied out, since a byte pointer promises no alignment for the header.
    BITMAPINFOHEADER hdr;
    std::memcpy(&hdr, block, sizeof(hdr));
    // Besides ruling out other depths, this keeps the division by the height below from meeting
    // zero.
    if (hdr.biWidth <= 0 || hdr.biHeight <= 0 || (hdr.biBitCount != 24 && hdr.biBitCount != 32))
        return false;
    // The block is either the image's separate 32-bit buffer or its ordinary one, and each has its
    // own way of telling its size.
    const bool side = image.Has32BitBuffer() && block == image.Get32BitBuffer();
    out.width = static_cast<uint32_t>(hdr.biWidth);
    out.height = static_cast<uint32_t>(hdr.biHeight);
    out.alpha = hdr.biBitCount == 32;
    // Rows with alpha are packed. For 24-bit rows the padding comes from the image size: 5 pixels
    // take 15 bytes, padded to 16, so 10 rows give 160 / 10 = 16.
    out.stride = out.alpha ? out.width * 4 : hdr.biSizeImage / out.height;
    const uint64_t offset = sizeof(hdr) + uint64_t(hdr.biClrUsed) * sizeof(RGBQUAD);
    const uint64_t available = side ? sizeof(hdr) + uint64_t(out.width) * out.height * 4 : image.GetSize();
    // Compared in 64 bits, which also catches a stride that wrapped: a width of 0x40000001 times 4
    // becomes 4 in 32 bits and is refused here.
    if (uint64_t(out.stride) < uint64_t(out.width) * (out.alpha ? 4 : 3) ||
        offset + uint64_t(out.stride) * out.height > available)
        return false;
    out.rows = block + offset;
    return true;
}

bool raiseTo24Bits(CxImage& image)
{
    if (image.GetBpp() == 24)
        return true;
    // The depth is asked for again after the call, because the callers go on to read three bytes a
    // pixel.
    if (image.IncreaseBpp(24) && image.GetBpp() == 24)
        return true;
    t_lastLoadError = "the picture could not be raised to 24 bits a pixel";
    return false;
}

// The loaders take the decoded rows over, so they ask the codecs for R, G, B rows.
std::unique_ptr<CxImage> openImage(const std::string& path, uint32_t format, const char* pcszPassword, bool b32Bit,
                                   int leastWidth = 0, int leastHeight = 0, CxRowWatcher* watcher = nullptr)
{
    // Null comes back only for a QVZ file without a password. A failed decode still returns the
    // image object, so callers must test IsValid and fetch its error text.
    auto image = std::make_unique<CxImage>(format);
    if (format == CXIMAGE_FORMAT_QVZ) {
        if (!pcszPassword) {
            t_lastLoadError = "a QVZ file cannot be read without a password";
            return nullptr;
        }
        image->SetEncrptionKey(pcszPassword);
        image->SetKeyVersion(1);
    }
    image->Set32BitRequest(b32Bit);
    image->SetRgbRequest(true);
    // Both sides must be positive; the default zeros leave the picture at full size.
    if (leastWidth > 0 && leastHeight > 0)
        image->SetLeastSize(static_cast<uint32_t>(leastWidth), static_cast<uint32_t>(leastHeight));
    image->SetRowWatcher(watcher);
    // Everything above must be set by now, since this call does the decoding.
    image->Load(path.c_str(), format, false);
    return image;
}

// The bitmap takes over the image object's block (the side buffer with alpha, else the
// rows) instead of copying it; rows the codec left in the kit's B, G, R order are swapped
// in place. The image object is left without pixels.
std::unique_ptr<FOLMacCMBitmap> takeRows(CxImage& image, const KitRows& kit, bool bWithAlpha)
{
    const int samples = kit.alpha ? 4 : 3;
    // Asked before the block leaves the image. Rows with alpha are swapped in every case; 24-bit
    // rows are left alone if the codec already delivered R, G, B.
    const bool rgb = !kit.alpha && image.IsRgbOrder();
    BitmapImageRep::PixelBlock block;
    size_t offset = 0;
    auto bitmap = std::make_unique<FOLMacCMBitmap>();
    // The detached rows must start at the very address measured in kit. Otherwise its width,
    // height and stride would describe another buffer, and the swap below would write outside this
    // one.
    if (!image.DetachBits(block, offset, bWithAlpha) || block.size() < offset ||
        static_cast<size_t>(kit.rows - (block.data() + offset)) != 0) {
        t_lastLoadError = "the bitmap could not be created";
        return nullptr;
    }
    if (!rgb)
        swapRowsRB(block.data() + offset, kit.stride, kit.width, kit.height, static_cast<uint32_t>(samples));
    // The block is moved in, so the bitmap owns it from here on.
    if (!bitmap->adoptBitmapData(std::move(block), offset, static_cast<int>(kit.width), static_cast<int>(kit.height),
                                 8, samples, kit.alpha, static_cast<int>(kit.stride), samples * 8)) {
        t_lastLoadError = "the bitmap could not be created";
        return nullptr;
    }
    return bitmap;
}

} // namespace

// ---------------------------------------------------------------------------------------
// configuration and size alert

std::string FOLImagePassword()
{
    return FOLImageKeys::GetImagePassword();
}

void FOLSetImagePassword(const std::string& password)
{
    FOLImageKeys::SetImagePassword(password);
}

bool FOLImageWithinSizeLimit(uint32_t width, uint32_t height)
{
    // Multiplied as double because 65536 × 65536 would wrap to 0 in 32 bits. Only the product
    // counts: 8000 × 5335 is exactly 42680000 and still passes, in either orientation.
    return static_cast<double>(width) * static_cast<double>(height) <= kMaxPixels;
}

bool FOLImageOverSizeLimit(uint32_t width, uint32_t height)
{
    if (FOLImageWithinSizeLimit(width, height))
        return false;
    FOLAlert alert;
    alert.style = FOLAlertStyle::Critical;
    alert.messageText = FOLLocalizedString("Error");
    alert.defaultButton = FOLLocalizedString("OK");
    // A width of 8001 names the landscape limit; 6000 × 8000 is too large as well but names the
    // portrait one.
    NVXFormatString1(alert.informativeText, "IDS_STR_IMAGE_SIZE_LIMIT",
                     width > kMaxWidthText ? "8000 x 5335 " : "5335 x 8000");
    FOLReportAlert(alert);
    return true;
}

namespace {
// Time and size together tell whether the file at a path is still the one that was refused; a
// changed file is examined afresh.
struct FileVersion {
    std::filesystem::file_time_type time;
    std::uintmax_t bytes = 0;
    bool operator==(const FileVersion&) const = default;
};
struct RefusedPicture {
    FileVersion version;
    uint32_t width = 0, height = 0;
};
std::mutex g_refusedLock;
// Holds refused pictures only, one entry a path; a newer version of the file replaces the older
// entry.
std::map<std::string, RefusedPicture> g_refusedPictures; // under g_refusedLock
} // namespace

bool FOLPictureFileWithinSizeLimit(const std::string& path, bool tellAgain)
{
    std::error_code ec;
    const auto time = std::filesystem::last_write_time(path, ec);
    // Skipped when the time could not be read, because a successful size query would clear that
    // error.
    const std::uintmax_t bytes = ec ? 0 : std::filesystem::file_size(path, ec);
    // A file that cannot be examined is let through here; the load that follows reports what is
    // wrong with it.
    if (ec)
        return true;
    const FileVersion version{time, bytes};
    std::optional<RefusedPicture> known;
    {
        // Held for the lookup only, so reading a header or showing the alert never blocks other
        // threads.
        std::lock_guard lock(g_refusedLock);
        if (auto found = g_refusedPictures.find(path); found != g_refusedPictures.end() && found->second.version == version)
            known = found->second;
    }
    const bool told = known.has_value();
    if (!known) {
        tagCxImageHeader header;
        // Built for the header it fills in; the object itself is not used further.
        const CxImage reader(path.c_str(), header);
        // A header without a usable size also passes, again leaving the verdict to the load.
        if (header.width <= 0 || header.height <= 0
            || FOLImageWithinSizeLimit(static_cast<uint32_t>(header.width), static_cast<uint32_t>(header.height)))
            return true;
        known = RefusedPicture{version, static_cast<uint32_t>(header.width), static_cast<uint32_t>(header.height)};
        std::lock_guard lock(g_refusedLock);
        g_refusedPictures.insert_or_assign(path, *known);
    }
    // The first refusal of a file version raises the alert; later ones stay silent unless the
    // caller asks to be told again.
    if (!told || tellAgain)
        FOLImageOverSizeLimit(known->width, known->height);
    return false;
}

// ---------------------------------------------------------------------------------------
// creation and accessors

FOLMacCMBitmap::FOLMacCMBitmap()
{
    // A new bitmap starts with empty options, which also drops those set for another bitmap on
    // this thread.
    resetSaveState();
}

bool FOLMacCMBitmap::createBitmapImageRep(const uint8_t* source, int nPixelsWide, int nPixelsHigh,
                                          int nBitsPerSample, int nSamplesPerPixel, bool bHasAlpha, int nBytesPerRow,
                                          int nBitsPerPixel)
{
    // Done first, so the options are cleared even when the geometry is refused.
    resetSaveState();
    return initWithGeometry(source, nPixelsWide, nPixelsHigh, nBitsPerSample, nSamplesPerPixel, bHasAlpha,
                            nBytesPerRow, nBitsPerPixel);
}

int FOLMacCMBitmap::getColorSpace() const
{
    // Describes the thread's last 24-bit load and not necessarily this bitmap; creating any bitmap
    // by the default constructor sets it back to 0.
    return t_state.enImageFlags;
}

float FOLMacCMBitmap::dpiX() const
{
    // The size is in points, 72 to the inch: 600 pixels over 144 points give 300 dpi. Without a
    // size the answer is 0.
    return sizeWidth() > 0 ? static_cast<float>(pixelsWide() * 72.0 / sizeWidth()) : 0.0f;
}

float FOLMacCMBitmap::dpiY() const
{
    return sizeHeight() > 0 ? static_cast<float>(pixelsHigh() * 72.0 / sizeHeight()) : 0.0f;
}

void FOLMacCMBitmap::setdpiX(double dpi)
{
    // Changes the size in points and keeps the pixels: 600 pixels at 300 dpi become 144 points
    // wide. Zero or negative values are ignored.
    if (dpi > 0)
        setSize(pixelsWide() * 72.0 / dpi, sizeHeight());
}

void FOLMacCMBitmap::setdpiY(double dpi)
{
    if (dpi > 0)
        setSize(sizeWidth(), pixelsHigh() * 72.0 / dpi);
}

void FOLMacCMBitmap::setEncodeOption(int nOption)
{
    t_state.nEncodeOption = nOption;
}

void FOLMacCMBitmap::setEncrptPassword(const char* pcszPassword)
{
    // Cleared in full first, so a shorter password leaves no tail of the previous one; null sets
    // an empty password.
    std::memset(t_state.szPassword, 0, sizeof(t_state.szPassword));
    if (pcszPassword)
        std::strncpy(t_state.szPassword, pcszPassword, kPasswordChars);
}

int FOLMacCMBitmap::getEncodeOption()
{
    return t_state.nEncodeOption;
}

std::string FOLMacCMBitmap::getEncrptPassword()
{
    return t_state.szPassword;
}

int FOLMacCMBitmap::getCompressionType()
{
    return t_state.nCompressionType;
}

std::string FOLMacCMBitmap::lastLoadError()
{
    return t_lastLoadError;
}

// ---------------------------------------------------------------------------------------
// format ids

uint32_t FOLMacCMBitmap::getImageFormatForExt(const std::string& extension)
{
    // Searched with lower-case text, so new entries must be lower-case and without the dot.
    static const struct {
        const char* ext;
        uint32_t format;
    } kTable[] = {{"bmp", CXIMAGE_FORMAT_BMP}, {"gif", CXIMAGE_FORMAT_GIF},  {"jpg", CXIMAGE_FORMAT_JPG},
                  {"jpeg", CXIMAGE_FORMAT_JPG}, {"png", CXIMAGE_FORMAT_PNG}, {"tif", CXIMAGE_FORMAT_TIF},
                  {"tiff", CXIMAGE_FORMAT_TIF}, {"tga", CXIMAGE_FORMAT_TGA}, {"tlb", CXIMAGE_FORMAT_TLB},
                  {"qvz", CXIMAGE_FORMAT_QVZ}};
    const std::string ext = lowered(extension);
    for (const auto& entry : kTable)
        if (ext == entry.ext)
            return entry.format;
    return CXIMAGE_FORMAT_UNKNOWN;
}

uint32_t FOLMacCMBitmap::getImageFormat(const std::string& text, bool bExtension)
{
    if (!bExtension)
        return getImageFormatForExt(CxImage::FindExtension(text));
    static const struct {
        const char* mime;
        uint32_t format;
    } kMime[] = {{"image/bmp", CXIMAGE_FORMAT_BMP},  {"image/gif", CXIMAGE_FORMAT_GIF},
                 {"image/jpeg", CXIMAGE_FORMAT_JPG}, {"image/png", CXIMAGE_FORMAT_PNG},
                 {"image/tiff", CXIMAGE_FORMAT_TIF}, {"image/targa", CXIMAGE_FORMAT_TGA},
                 {"image/tlb", CXIMAGE_FORMAT_TLB},  {"image/qvz", CXIMAGE_FORMAT_QVZ}};
    const std::string mime = lowered(text);
    for (const auto& entry : kMime)
        if (mime == entry.mime)
            return entry.format;
    // Text that is no known MIME type gets a second chance as a bare extension, so "png" works
    // here as well as "image/png".
    return getImageFormatForExt(text);
}

// ---------------------------------------------------------------------------------------
// loading

std::unique_ptr<FOLMacCMBitmap> FOLMacCMBitmap::fromFile(const std::string& path, const char* pcszPassword)
{
    return load(path, pcszPassword, true);
}

std::unique_ptr<FOLMacCMBitmap> FOLMacCMBitmap::fromFile(const std::string& path, bool)
{
    // Kept in a local because load works on the pointer into it until it returns.
    const std::string password = FOLImagePassword();
    return load(path, password.c_str(), true);
}

std::unique_ptr<FOLMacCMBitmap> FOLMacCMBitmap::fromCompressedFile(const std::string& path, const char* pcszPassword,
                                                                   CxRowWatcher* watcher)
{
    // The size limit is off here, so neither the alert nor the refusal applies.
    return load(path, pcszPassword, false, 0, 0, nullptr, nullptr, watcher);
}

std::unique_ptr<FOLMacCMBitmap> FOLMacCMBitmap::fromFileAtLeast(const std::string& path, const char* pcszPassword,
                                                                int leastWidth, int leastHeight, int& fileWidth,
                                                                int& fileHeight)
{
    return load(path, pcszPassword, true, leastWidth, leastHeight, &fileWidth, &fileHeight);
}

std::unique_ptr<FOLMacCMBitmap> FOLMacCMBitmap::load(const std::string& path, const char* pcszPassword, bool bLimit,
                                                     int leastWidth, int leastHeight, int* fileWidth, int* fileHeight,
                                                     CxRowWatcher* watcher)
{
    t_lastLoadError.clear();
    const uint32_t format = getImageFormat(path, false);
    std::unique_ptr<FOLMacCMBitmap> bitmap;
    uint32_t recordedWidth = 0, recordedHeight = 0;
    // Preview files take a path of their own, on which the password, the size limit, the least
    // size and the watcher play no part.
    if (lowered(CxImage::FindExtension(path)) == "prf") {
        bitmap = FromFilePVF(path);
    } else {
        auto image = openImage(path, format, pcszPassword, true, leastWidth, leastHeight, watcher);
        if (!image)
            return nullptr;
        // A picture reduced while decoding records the size of the file's own.
        recordedWidth = image->GetImageWidth();
        recordedHeight = image->GetImageHeight();
        bitmap = bitmapFromImage(*image, bLimit);
    }
    // The sizes are written only when a bitmap was made and both pointers are given; after a
    // failure the caller's values are unchanged.
    if (bitmap && fileWidth && fileHeight) {
        // A picture decoded at full size records zeros, and then the bitmap's own size is the
        // file's.
        const bool reduced = recordedWidth > 0 && recordedHeight > 0;
        *fileWidth = reduced ? static_cast<int>(recordedWidth) : bitmap->pixelsWide();
        *fileHeight = reduced ? static_cast<int>(recordedHeight) : bitmap->pixelsHigh();
    }
    return bitmap;
}

std::unique_ptr<FOLMacCMBitmap> FOLMacCMBitmap::bitmapFromImage(CxImage& image, bool bLimit)
{
    if (!image.IsValid()) {
        t_lastLoadError = image.GetLastError();
        return nullptr;
    }
    // Must come before the rows are measured, since kitRowsWithAlpha accepts only 24 and 32 bits.
    if (image.GetPaletteSize() && !raiseTo24Bits(image))
        return nullptr;
    KitRows kit;
    if (!kitRowsWithAlpha(image, kit)) {
        t_lastLoadError = "the picture has no usable pixel block";
        return nullptr;
    }
    // Tests the decoded size, so a huge file that was reduced while decoding can pass.
    if (bLimit && FOLImageOverSizeLimit(kit.width, kit.height)) {
        t_lastLoadError = "the picture is larger than the pixel-count limit";
        return nullptr;
    }
    // The image has no pixels after this; only its recorded values, such as the densities below,
    // are still read.
    auto bitmap = takeRows(image, kit, true);
    if (!bitmap)
        return nullptr;
    bitmap->m_lXDpi = image.GetXDPI();
    bitmap->m_lYDpi = image.GetYDPI();
    return bitmap;
}

std::unique_ptr<FOLMacCMBitmap> FOLMacCMBitmap::fromFile(const std::string& path, const char* pcszPassword,
                                                         bool b24Bit)
{
    t_lastLoadError.clear();
    auto image = openImage(path, getImageFormat(path, false), pcszPassword, b24Bit);
    if (!image)
        return nullptr;
    if (!image->IsValid()) {
        t_lastLoadError = image->GetLastError();
        return nullptr;
    }
    // The rows are read as 24-bit rows, so a paletted picture is raised first.
    if (!raiseTo24Bits(*image))
        return nullptr;
    const uint32_t w = image->GetWidth(), h = image->GetHeight(), stride = image->GetEffWidth();
    if (FOLImageOverSizeLimit(w, h)) {
        t_lastLoadError = "the picture is larger than the pixel-count limit";
        return nullptr;
    }
    // Kept in locals until the end, because the state they go to is cleared when takeRows creates
    // the bitmap.
    const int colorSpace = static_cast<int>(image->GetColorSpace());
    const int compression =
        image->GetType() == CXIMAGE_FORMAT_QVZ ? static_cast<int>(image->GetNvxSaveOption(CXIMAGE_FORMAT_QVZ)) : 0;
    // Filled by hand from the plain rows instead of through kitRowsWithAlpha, so the bitmap gets
    // three samples and no alpha.
    KitRows kit;
    kit.rows = image->GetBits();
    kit.width = w;
    kit.height = h;
    kit.stride = stride;
    auto bitmap = takeRows(*image, kit, false);
    if (!bitmap)
        return nullptr;
    bitmap->m_lXDpi = image->GetXDPI();
    bitmap->m_lYDpi = image->GetYDPI();
    // Recorded after the bitmap exists, since creating it resets the thread's state.
    t_state.enImageFlags = colorSpace;
    t_state.nCompressionType = compression;
    return bitmap;
}

std::unique_ptr<FOLMacCMBitmap> FOLMacCMBitmap::FromFilePVF(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        t_lastLoadError = "the preview file cannot be opened";
        return nullptr;
    }
    file.seekg(0, std::ios::end);
    const int64_t size = static_cast<int64_t>(file.tellg());
    // Goes negative for a file shorter than the two fixed parts, which the next test refuses
    // together with a failed size query.
    const int64_t imageBytes = size - kPreviewLead - kPreviewTail;
    if (size < 0 || imageBytes <= 0 || imageBytes > kMaxPreviewImageBytes) {
        t_lastLoadError = "the preview file holds no image";
        return nullptr;
    }
    // Left uninitialised because the read below either fills all of it or the function gives up.
    QByteArray data(static_cast<qsizetype>(imageBytes), Qt::Uninitialized);
    file.seekg(kPreviewLead, std::ios::beg);
    if (!file.read(data.data(), imageBytes)) {
        t_lastLoadError = "the preview file cannot be read";
        return nullptr;
    }
    QImage picture;
    if (!picture.loadFromData(data)) {
        t_lastLoadError = "the preview image cannot be decoded";
        return nullptr;
    }
    // The bridge already puts the picture's bottom row first, as every bitmap keeps it.
    auto bitmap = FOLBitmapFromImage(picture);
    if (!bitmap)
        return nullptr;
    // A fixed density; whatever the embedded picture states is not used.
    bitmap->m_lXDpi = 96;
    bitmap->m_lYDpi = 96;
    return bitmap;
}

std::unique_ptr<BitmapImageRep> FOLMacCMBitmap::createBitmapImageRepFromCxImage(CxImage& image)
{
    if (!image.IsValid())
        return nullptr;
    if (image.GetPaletteSize() && !raiseTo24Bits(image))
        return nullptr;
    KitRows kit;
    if (!kitRowsWithAlpha(image, kit))
        return nullptr;
    // Swaps in the block the image handed out, so the image is changed too: a second call on it
    // would swap the bytes back.
    swapRAndBComponents(kit.rows, kit.width, kit.height, kit.stride, kit.alpha);
    const int samples = kit.alpha ? 4 : 3;
    auto rep = std::make_unique<BitmapImageRep>();
    if (!rep->initWithGeometry(kit.rows, static_cast<int>(kit.width), static_cast<int>(kit.height), 8, samples,
                               kit.alpha, static_cast<int>(kit.stride), samples * 8))
        return nullptr;
    return rep;
}

// ---------------------------------------------------------------------------------------
// saving

bool FOLMacCMBitmap::saveImageToFile(const std::string& path, uint32_t unFormat, int nQuality)
{
    // Takes the options from this thread's state. The overload with explicit options does not
    // consult that state, so it suits saves handed to another thread.
    FOLSaveOptions options;
    options.nEncodeOption = t_state.nEncodeOption;
    options.password = t_state.szPassword;
    return encode(path, unFormat, nQuality, options);
}

bool FOLMacCMBitmap::saveImageToFile(const std::string& path, uint32_t unFormat, int nQuality,
                                     const FOLSaveOptions& options)
{
    return encode(path, unFormat, nQuality, options);
}

bool FOLMacCMBitmap::saveImageToFile(const std::string& path, const std::string& pcszImageFilter, int nQuality,
                                     bool blTLB)
{
    // An empty filter with blTLB becomes "image/tlb".
    const std::string filter = blTLB ? pcszImageFilter + "image/tlb" : pcszImageFilter;
    return saveImageToFile(path, getImageFormat(filter, true), nQuality);
}

bool FOLMacCMBitmap::encode(const std::string& path, uint32_t unFormat, int nQuality, const FOLSaveOptions& options)
{
    // Save errors stay with the bitmap, unlike load errors, which are kept for the thread.
    m_strLastError.clear();
    CxImage image(CXIMAGE_FORMAT_UNKNOWN);
    const auto w = static_cast<uint32_t>(pixelsWide()), h = static_cast<uint32_t>(pixelsHigh());
    const auto stride = static_cast<uint32_t>(bytesPerRow());
    // The QVZ coder reads 24-bit R, G, B rows where they are; every other save works on the
    // kit's own B, G, R copy, made in one pass. The bitmap's bytes are never touched.
    const bool lend = unFormat == CXIMAGE_FORMAT_QVZ && bitsPerPixel() == 24;
    // Lent rows still belong to the bitmap, which outlives the local image object.
    const bool made = lend ? image.LendRows(bitmapData(), w, h, stride, true)
                           : image.CreateFromRgbArray(bitmapData(), w, h, static_cast<uint32_t>(getBitsPerPixel()),
                                                      stride);
    if (!made) {
        // The image's own message is preferred; an empty one is replaced, so a failed save always
        // leaves a text.
        m_strLastError = image.GetLastError()[0] ? image.GetLastError() : "the bitmap has no pixels to save";
        return false;
    }
    image.SetXDPI(static_cast<int32_t>(m_lXDpi));
    image.SetYDPI(static_cast<int32_t>(m_lYDpi));
    // Clamped before the cast, which would otherwise turn 300 into 44.
    image.SetJpegQuality(static_cast<uint8_t>(std::clamp(nQuality, 0, 100)));
    image.SetNvxSaveOption(static_cast<uint16_t>(options.nEncodeOption));
    if (unFormat == CXIMAGE_FORMAT_TIF)
        image.SetCodecOption(5, CXIMAGE_FORMAT_TIF); // LZW with the horizontal predictor
    else if (unFormat == CXIMAGE_FORMAT_BMP)
        image.SetCodecOption(0, CXIMAGE_FORMAT_BMP);
    image.SetEncryptOnSave(1);

    bool ok;
    if (unFormat == CXIMAGE_FORMAT_QVZ) {
        // A bitmap without a structure of its own writes a default one.
        image.SetCustomFileStructure(m_stCFS ? *m_stCFS : CCustomFileStructure());
        ok = image.Save(path.c_str(), options.password.c_str(), 1u, CXIMAGE_FORMAT_QVZ);
    } else {
        ok = image.Save(path.c_str(), unFormat);
    }
    if (!ok)
        m_strLastError = image.GetLastError()[0] ? image.GetLastError() : "the file could not be written";
    return ok;
}

// ---------------------------------------------------------------------------------------
// flip

bool FOLMacCMBitmap::rotateFlip(int nCode)
{
    // Nothing to flip counts as success.
    if (isEmpty())
        return true;
    const int h = pixelsHigh(), w = pixelsWide();
    const size_t stride = static_cast<size_t>(bytesPerRow());
    // Code 6 turns the picture upside down; every other code mirrors it left to right.
    if (nCode == 6) {
        // Whole rows trade places, padding included. Stopping at h / 2 keeps rows from being
        // swapped back: of 5 rows, 0 and 4, then 1 and 3 change places and row 2 stays.
        for (int y = 0; y < h / 2; ++y)
            std::swap_ranges(rowOf(*this, y), rowOf(*this, y) + stride, rowOf(*this, h - 1 - y));
        return true;
    }
    const int bpp = bytesPerPixelOf(*this);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = rowOf(*this, y);
        // Exchanges whole pixels, so the order of the bytes inside each one is kept; with an odd
        // width the middle pixel stays.
        for (int x = 0; x < w / 2; ++x)
            std::swap_ranges(row + x * bpp, row + (x + 1) * bpp, row + (w - 1 - x) * bpp);
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// conversions and masks

void FOLMacCMBitmap::swapRAndBComponents(uint8_t* pBuffer, uint32_t dwWidth, uint32_t dwHeight,
                                         uint32_t dwRowBytes, bool bHasAlpha)
{
    if (!pBuffer)
        return;
    const uint32_t bpp = bHasAlpha ? 4 : 3;
    // A row shorter than the width: only its whole pixels; a cut pixel is left alone.
    const uint32_t pixels = static_cast<uint32_t>(std::min<size_t>(dwWidth, dwRowBytes / bpp));
    // For example, 10 bytes a row at 3 bytes a pixel hold 3 whole pixels, so a width of 4 is
    // handled as 3.
    swapRowsRB(pBuffer, dwRowBytes, pixels, dwHeight, bpp);
}

std::unique_ptr<FOLMacCMBitmap> FOLMacCMBitmap::convert8Bppto24Bpp(const uint8_t* pGrey, int width, int height)
{
    std::unique_ptr<FOLMacCMBitmap> result(new FOLMacCMBitmap(PlainInit{}));
    if (width <= 0 || !result->initWithGeometry(nullptr, width, height, 8, 3, false, width * 3, 24))
        return nullptr;
    fillFromGrey(*result, pGrey);
    return result;
}

std::unique_ptr<FOLMacCMBitmap> FOLMacCMBitmap::convert8Bppto24Bpp(const uint8_t* pGrey, int width, int height,
                                                                   int nOffset)
{
    // nOffset is the padding added to each row: width 10 with offset 2 gives 32 bytes a row. A
    // negative one would make rows shorter than their pixels.
    if (nOffset < 0 || width <= 0)
        return nullptr;
    auto result = std::make_unique<FOLMacCMBitmap>();
    if (!result->createBitmapImageRep(nullptr, width, height, 8, 3, false, width * 3 + nOffset, 24))
        return nullptr;
    fillFromGrey(*result, pGrey);
    return result;
}

std::unique_ptr<FOLMacCMBitmap> FOLMacCMBitmap::convert24Bppto32Bpp(const BitmapImageRep& source, bool bTransprent,
                                                                    int width, int height)
{
    // A smaller size is allowed and takes the first columns and the first stored rows. Rows are
    // stored bottom first, so that is the lower left part of the picture.
    if (width > source.pixelsWide() || height > source.pixelsHigh())
        return nullptr;
    auto result = std::make_unique<FOLMacCMBitmap>();
    if (width <= 0 || !result->createBitmapImageRep(nullptr, width, height, 8, 4, true, width * 4, 32))
        return nullptr;
    const int bpp = bytesPerPixelOf(source);
    if (bpp != 3 && bpp != 4)
        return result; // a depth with no R,G,B to copy: the pixels stay zero
    // Despite its sound, bTransprent set gives alpha 255 and unset gives 0. The same value goes to
    // every pixel, and alpha in the source is not carried over.
    const uint8_t alpha = bTransprent ? 255 : 0;
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = rowOf(source, y);
        uint8_t* dst = rowOf(*result, y);
        for (int x = 0; x < width; ++x, src += bpp, dst += 4) {
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
            dst[3] = alpha;
        }
    }
    return result;
}

std::unique_ptr<FOLMacCMBitmap> FOLMacCMBitmap::convert32to24(const BitmapImageRep& source)
{
    // Rows are stepped by the source's own bytes a row, as the offset form does.
    return convert32to24WithOffset(source);
}

std::unique_ptr<FOLMacCMBitmap> FOLMacCMBitmap::convert32to24WithOffset(const BitmapImageRep& source)
{
    const int bpp = bytesPerPixelOf(source);
    // Three bytes a pixel are enough, so a 24-bit source is accepted and merely repacked without
    // row padding.
    if (bpp < 3)
        return nullptr;
    const int w = source.pixelsWide(), h = source.pixelsHigh();
    std::unique_ptr<FOLMacCMBitmap> result(new FOLMacCMBitmap(PlainInit{}));
    if (!result->initWithGeometry(nullptr, w, h, 8, 3, false, w * 3, 24))
        return nullptr;
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = rowOf(source, y);
        uint8_t* dst = rowOf(*result, y);
        // The colours are copied as they are and the fourth byte is skipped; nothing is blended
        // against a background.
        for (int x = 0; x < w; ++x, src += bpp, dst += 3) {
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
        }
    }
    return result;
}

std::unique_ptr<BitmapImageRep> FOLMacCMBitmap::maskImageFromImage(const BitmapImageRep& source, int)
{
    // The source's bytes a row already says how many bytes follow each row's pixels, so it
    // is used in place of the caller's offset, which cannot then run past the rows.
    if (source.bitsPerPixel() != 32)
        return nullptr;
    const int w = source.pixelsWide(), h = source.pixelsHigh();
    auto result = std::make_unique<BitmapImageRep>();
    // One grey byte a pixel, in packed rows: the alpha value 0 becomes black and 255 white.
    if (!result->initWithGeometry(nullptr, w, h, 8, 1, false, w, 8, BitmapImageRep::ColorSpace::CalibratedWhite))
        return nullptr;
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = rowOf(source, y);
        uint8_t* dst = rowOf(*result, y);
        for (int x = 0; x < w; ++x)
            dst[x] = src[x * 4 + 3];
    }
    return result;
}

std::unique_ptr<BitmapImageRep> FOLMacCMBitmap::maskImage24BitFromImage(const BitmapImageRep& source)
{
    // Only 32-bit pixels have the fourth byte that is read as alpha below.
    if (source.bitsPerPixel() != 32)
        return nullptr;
    const int w = source.pixelsWide(), h = source.pixelsHigh();
    auto result = std::make_unique<BitmapImageRep>();
    if (!result->initWithGeometry(nullptr, w, h, 8, 3, false, w * 3, 24))
        return nullptr;
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = rowOf(source, y);
        uint8_t* dst = rowOf(*result, y);
        // The same alpha in all three bytes, so setMaskImage, which reads the first byte of a mask
        // pixel, gets it back unchanged.
        for (int x = 0; x < w; ++x, dst += 3)
            dst[0] = dst[1] = dst[2] = src[x * 4 + 3];
    }
    return result;
}

std::unique_ptr<FOLMacCMBitmap> FOLMacCMBitmap::setMaskImage(const BitmapImageRep& image, const BitmapImageRep& mask)
{
    const int ibpp = bytesPerPixelOf(image), mbpp = bytesPerPixelOf(mask);
    const int w = image.pixelsWide(), h = image.pixelsHigh();
    // The mask may be larger than the image; its surplus columns and stored rows are ignored. A
    // smaller one is refused, as the loop would read past its rows.
    if (ibpp < 3 || mbpp < 1 || mask.pixelsWide() < w || mask.pixelsHigh() < h)
        return nullptr;
    auto result = std::make_unique<FOLMacCMBitmap>();
    if (!result->createBitmapImageRep(nullptr, w, h, 8, 4, true, w * 4, 32))
        return nullptr;
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = rowOf(image, y);
        const uint8_t* alpha = rowOf(mask, y);
        uint8_t* dst = rowOf(*result, y);
        for (int x = 0; x < w; ++x, src += ibpp, alpha += mbpp, dst += 4) {
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
            // The first byte of the mask pixel becomes the alpha, whatever the mask's depth, and
            // replaces any alpha the image had.
            dst[3] = alpha[0];
        }
    }
    return result;
}

std::unique_ptr<FOLMacCMBitmap> FOLMacCMBitmap::cloneImage(const BitmapImageRep& source, const FOLPixelRect& rect)
{
    const int sw = source.pixelsWide(), sh = source.pixelsHigh();
    // The rectangle is clipped to the picture: x = -10 with width 30 leaves columns 0 to 19. The
    // sums are formed in 64 bits, so a position plus a very large width does not overflow.
    const int x0 = std::max(rect.x, 0), y0 = std::max(rect.y, 0);
    const int x1 = static_cast<int>(std::min<int64_t>(int64_t(rect.x) + rect.width, sw));
    const int y1 = static_cast<int>(std::min<int64_t>(int64_t(rect.y) + rect.height, sh));
    const int bpp = bytesPerPixelOf(source);
    // A rectangle wholly outside the picture ends up with x1 <= x0 or y1 <= y0 and gives null, as
    // do pixels smaller than a byte.
    if (source.isEmpty() || bpp < 1 || x1 <= x0 || y1 <= y0)
        return nullptr;
    // With 80 source rows, y0 = 10 and y1 = 30, h is 20 and the copy below reads stored rows 50 to
    // 69.
    const int w = x1 - x0, h = y1 - y0;
    std::unique_ptr<FOLMacCMBitmap> result(new FOLMacCMBitmap(PlainInit{}));
    if (!result->initWithGeometry(nullptr, w, h, 8, source.samplesPerPixel(), source.hasAlpha(), w * bpp,
                                  source.bitsPerPixel(), source.colorSpace()))
        return nullptr;
    // The rectangle is measured from the picture's top; rows are kept bottom row first, so
    // the picture rows y0..y1-1 are the stored rows sh-y1 .. sh-y0-1, copied in stored order.
    for (int y = 0; y < h; ++y)
        std::memcpy(rowOf(*result, y), rowOf(source, sh - y1 + y) + static_cast<size_t>(x0) * bpp,
                    static_cast<size_t>(w) * bpp);
    return result;
}
