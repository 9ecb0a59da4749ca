/*
 * Turns file extensions and MIME types into numeric format ids, and loads and saves photos by
 * them. A load may check the pixel count twice, on the header and on the decoded bitmap. Either
 * refusal, like a failed allocation, ends in one helper that shows the alert and sets `refused`.
 * Loading and saving both use the password from FOLImagePassword.
 */
#include "FOLMac_Edtr_Bitmap.h"

#include "CxImage.h"
#include "FOLErrorSink.h"
#include "FOLMacCMBitmap.h"
#include "FOLStringTable.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <new>

namespace FOLMac_Edtr_Bitmap {

namespace {
std::string lowered(std::string text)
{
    // The parameter is unsigned because std::tolower is undefined for negative values other than
    // EOF, which a signed char holding a non-ASCII byte would give.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

void reportOverSize()
{
    FOLAlert alert;
    alert.style = FOLAlertStyle::Critical;
    alert.messageText = FOLLocalizedString("Error");
    alert.informativeText = FOLLocalizedString("IMG_MAX_LIMIT_ERR");
    alert.defaultButton = FOLLocalizedString("OK");
    FOLReportAlert(alert);
}
} // namespace

uint32_t getImageFormatForExt(const std::string& extension)
{
    const std::string ext = lowered(extension);
    if (ext == "bmp")
        return 1;
    if (ext == "gif")
        return 2;
    if (ext == "jpg" || ext == "jpeg")
        return 3;
    if (ext == "png")
        return 4;
    if (ext == "tif" || ext == "tiff")
        return 5;
    if (ext == "tga")
        return 6;
    if (ext == "tlb")
        return 7;
    return 0;
}

uint32_t getImageFormat(const std::string& text, bool bExtension)
{
    if (bExtension) {
        static const struct {
            const char* mime;
            uint32_t id;
        } mimes[] = {{"image/bmp", 1}, {"image/gif", 2}, {"image/jpeg", 3}, {"image/png", 4},
                     {"image/tiff", 5}, {"image/targa", 6}, {"image/tlb", 7}};
        const std::string mime = lowered(text);
        for (const auto& m : mimes)
            if (mime == m.mime)
                return m.id;
        // The original text is tried as a bare extension, so "PNG" gives 4, while an unlisted type
        // such as "image/webp" gives 0.
        return getImageFormatForExt(text);
    }
    const std::string ext = std::filesystem::path(text).extension().string();
    // extension() keeps its dot, which substr(1) drops: "a.JPG" gives "JPG", then 3. A name
    // without an extension gives 0.
    return ext.empty() ? 0 : getImageFormatForExt(ext.substr(1));
}

// The limit itself passes: 8000 × 5335 is accepted, 8000 × 5336 (42,688,000) is not.
bool overSizeLimit(uint64_t width, uint64_t height) { return width * height > kMaxPixels; }

std::unique_ptr<FOLMacCMBitmap> fromFile(const std::string& path, bool* refused, CxRowWatcher* watcher)
{
    if (refused)
        *refused = false;
    auto refuse = [&] {
        reportOverSize();
        if (refused)
            *refused = true;
        return nullptr;
    };
    // Camera photos come as JPEG or TIFF, which have no limit.
    const uint32_t format = getImageFormat(path, false);
    const bool limited = format != 3 && format != 5;
    // The header first, so that a huge picture is refused before it is decoded.
    if (limited) {
        tagCxImageHeader header;
        CxImage probe(path.c_str(), header);
        // A header without usable dimensions refuses nothing here; the picture is then measured
        // after decoding.
        if (header.width > 0 && header.height > 0
            && overSizeLimit(static_cast<uint64_t>(header.width), static_cast<uint64_t>(header.height)))
            return refuse();
    }
    const std::string password = FOLImagePassword();
    std::unique_ptr<FOLMacCMBitmap> bitmap;
    try {
        bitmap = FOLMacCMBitmap::fromCompressedFile(path, password.c_str(), watcher);
    } catch (const std::bad_alloc&) {
        // This also covers JPEG and TIFF, which skip both size checks but can still exhaust
        // memory.
        return refuse();
    }
    // A plain read failure shows no alert here and leaves `refused` false, so the caller can tell
    // it from a refusal.
    if (!bitmap)
        return nullptr;
    if (limited && overSizeLimit(static_cast<uint64_t>(bitmap->pixelsWide()), static_cast<uint64_t>(bitmap->pixelsHigh())))
        return refuse();
    return bitmap;
}

bool saveImageToPath(const FOLMacCMBitmap& bitmap, const std::string& target, const std::string& formatPath,
                     int quality)
{
    // The format comes from `formatPath`, not `target`, so the file may be written under a name
    // with another extension.
    const uint32_t format = getImageFormat(formatPath, false);
    if (format == 0)
        return false;
    FOLSaveOptions options;
    options.nEncodeOption = 0;
    options.password = FOLImagePassword();
    // The save leaves the bitmap's bytes as they were.
    return const_cast<FOLMacCMBitmap&>(bitmap).saveImageToFile(target, format, quality, options);
}

} // namespace FOLMac_Edtr_Bitmap
