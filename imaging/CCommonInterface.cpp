/*
 * Fits rectangles into one another, samples bitmaps by nearest neighbour and passes questions
 * about the running application on to the installed CApplicationContext. The arithmetic works on
 * its arguments alone and needs no application. The other calls fetch the context anew each time
 * and fall back to false, 0, a default or no action when there is none. The application mode is
 * stored here, beside the class, so it can be set and read before a context exists.
 */
#include "CCommonInterface.h"

#include "CApplicationContext.h"
#include "FOLApplicationFolder.h"
#include "FOLImageKeys.h"
#include "FOLNearestReduce.h"
#include "FOLStringTable.h"

#include <atomic>
#include <climits>
#include <cstring>
#include <type_traits>
#include <vector>

namespace {

// The result may be null, so each caller in this file tests it before use.
CApplicationContext* app()
{
    return CApplicationContext::shared();
}

} // namespace

// ---------------------------------------------------------------------------------------
// image arithmetic

void CCommonInterface::PersistRatio(const FOLSize& source, FOLSize& target, FOLPoint& cutOff)
{
    // A zero side has no ratio; leave the target as it is rather than divide by zero.
    if (source.width <= 0 || source.height <= 0 || target.width <= 0 || target.height <= 0)
        return;
    // Both ratios are width over height. Equal ratios, like the zero sides above, leave target and
    // cutOff untouched, so the caller must give cutOff a starting value.
    const float r = source.width / source.height;
    const float t = target.width / target.height;
    if (r > t) {
        // The source has the wider shape, so the width stays and the height shrinks. The cast to
        // long drops the fraction: a 300 × 200 source in a 100 × 100 target gives a height of 66,
        // not 66.67, and a cutOff of (0, 34).
        const float newHeight = static_cast<float>(static_cast<long>(target.width / r));
        cutOff = FOLPoint{0, target.height - newHeight};
        target.height = newHeight;
    } else if (r < t) {
        const float newWidth = static_cast<float>(static_cast<long>(r * target.height));
        cutOff = FOLPoint{target.width - newWidth, 0};
        target.width = newWidth;
    }
}

namespace {

// Shrinks by width first, then by height, and centres the result. A photo that fits is not scaled
// up. The percentage is of the target's side, not the photo's: at 80, a 200 × 400 photo on a 100 ×
// 100 target at (0, 0) is 80 × 160 after the width step and 40 × 80 after the height step, and
// lands at (30, 10).
FOLRect fitPhoto(const FOLRect& target, FOLRect photo, int percent, bool mayShrinkWidth)
{
    const float p = static_cast<float>(percent);
    if (mayShrinkWidth && photo.size.width > target.size.width && photo.size.width > 0) {
        const float newWidth = p * target.size.width / 100;
        // The height goes first because it divides by the old width, which the next line
        // overwrites.
        photo.size.height = photo.size.height * newWidth / photo.size.width;
        photo.size.width = newWidth;
        // Fit once more, but without this step: above 100 % it would never end.
        photo = fitPhoto(target, photo, percent, false);
    }
    if (photo.size.height > target.size.height && photo.size.height > 0) {
        const float newHeight = p * target.size.height / 100;
        photo.size.width = photo.size.width * newHeight / photo.size.height;
        photo.size.height = newHeight;
    }
    if (photo.size.width != target.size.width)
        photo.origin.x = target.origin.x + target.size.width / 2 - photo.size.width / 2;
    if (photo.size.height != target.size.height)
        photo.origin.y = target.origin.y + target.size.height / 2 - photo.size.height / 2;
    return photo;
}

} // namespace

FOLRect CCommonInterface::ResizePhoto(FOLRect target, FOLRect photo, int percent)
{
    return fitPhoto(target, photo, percent, true);
}

std::unique_ptr<FOLMacCMBitmap> CCommonInterface::GetThumbnailImage(long width, long height,
                                                                    const FOLMacCMBitmap* bitmap)
{
    if (!bitmap || bitmap->isEmpty() || bitmap->pixelsWide() < 1 || bitmap->pixelsHigh() < 1)
        return nullptr;
    const int bitsPerPixel = bitmap->bitsPerPixel();
    // The copy below moves whole pixels of one byte a sample, so 32 bits with only 3 samples is
    // refused as well.
    if ((bitsPerPixel != 24 && bitsPerPixel != 32) || bitmap->samplesPerPixel() * 8 != bitsPerPixel)
        return nullptr;
    const int samples = bitsPerPixel / 8;
    // Must come before the casts to int, which would cut a larger long. It also keeps w * samples
    // within an int: at 4 samples the widest result is 536870911 pixels.
    if (width < 1 || height < 1 || width > INT_MAX / samples || height > INT_MAX)
        return nullptr;

    const int w = static_cast<int>(width), h = static_cast<int>(height);
    auto result = std::make_unique<FOLMacCMBitmap>();
    if (!result->createBitmapImageRep(nullptr, w, h, 8, samples, samples == 4, w * samples, bitsPerPixel))
        return nullptr;

    // The source columns are worked out once for all rows; the copy of one pixel is of a
    // fixed size, so it is a move of a few bytes rather than a call.
    const FOLNearestIndex column(bitmap->pixelsWide(), w), row(bitmap->pixelsHigh(), h);
    // These are byte offsets within a row, not pixel numbers: source pixel 5 at 3 samples is
    // offset 15.
    std::vector<uint32_t> offsets(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x)
        offsets[static_cast<size_t>(x)] = static_cast<uint32_t>(column(x)) * static_cast<uint32_t>(samples);
    // The strides are asked of the bitmaps, since a row may be longer than its pixels need.
    const size_t sourceStride = static_cast<size_t>(bitmap->bytesPerRow());
    const size_t targetStride = static_cast<size_t>(result->bytesPerRow());
    const uint8_t* source = bitmap->bitmapData();
    uint8_t* target = result->bitmapData();
    // The sample count arrives as a type, which makes n a compile-time constant and lets one loop
    // body serve both depths.
    auto copyRows = [&](auto sampleCount) {
        constexpr size_t n = decltype(sampleCount)::value;
        for (int y = 0; y < h; ++y) {
            const uint8_t* sourceRow = source + static_cast<size_t>(row(y)) * sourceStride;
            uint8_t* targetRow = target + static_cast<size_t>(y) * targetStride;
            for (int x = 0; x < w; ++x)
                std::memcpy(targetRow + static_cast<size_t>(x) * n, sourceRow + offsets[static_cast<size_t>(x)], n);
        }
    };
    if (samples == 4)
        copyRows(std::integral_constant<size_t, 4>());
    else
        copyRows(std::integral_constant<size_t, 3>());
    return result;
}

void CCommonInterface::__resample_fast(const unsigned char* source, int sourceWidth, int sourceHeight,
                                       unsigned char* target, int targetWidth, int targetHeight)
{
    if (!source || !target || sourceWidth < 1 || sourceHeight < 1 || targetWidth < 1 || targetHeight < 1)
        return;
    const FOLNearestIndex column(sourceWidth, targetWidth), row(sourceHeight, targetHeight);
    for (int y = 0; y < targetHeight; ++y) {
        // Widened before multiplying, as the offset in a 50000 × 50000 picture would overflow an
        // int.
        const unsigned char* sourceRow = source + static_cast<size_t>(row(y)) * static_cast<size_t>(sourceWidth);
        unsigned char* targetRow = target + static_cast<size_t>(y) * static_cast<size_t>(targetWidth);
        for (int x = 0; x < targetWidth; ++x)
            targetRow[x] = sourceRow[column(x)];
    }
}

// ---------------------------------------------------------------------------------------
// redraw

FOLRect CCommonInterface::InvalArea(const FOLRect& paintRect, float zoomScale, bool selectedInActiveView)
{
    // A zoom of zero or less is no zoom the view can have; it would divide by zero below.
    const float zoom = zoomScale > 0 ? zoomScale : 1.0f;
    FOLRect area = paintRect;
    if (selectedInActiveView) {
        // Room for the selection handles on the left and bottom.
        const float k = static_cast<float>(static_cast<int>(5 * zoom));
        // Moving the origin by k and growing the size by the same k leaves the right and top edges
        // where they were.
        area.origin.x -= k;
        area.origin.y -= k;
        area.size.width += k;
        area.size.height += k;
    }
    // One part of the margin grows with the zoom in whole steps, the other shrinks with it: 1 + 15
    // = 16 at zoom 1, 2 + 7.5 = 9.5 at zoom 2, 0 + 30 = 30 at zoom 0.5. At zoom 1 a selected 50 ×
    // 50 rectangle at (100, 100) becomes 87 × 87 at (79, 79).
    const float grow = static_cast<float>(static_cast<int>(zoom)) + 15 / zoom;
    area.origin.x -= grow;
    area.origin.y -= grow;
    area.size.width += 2 * grow;
    area.size.height += 2 * grow;
    return area;
}

void CCommonInterface::InvalRect(const FOLRect& paintRect, bool selectedInActiveView) const
{
    if (CApplicationContext* context = app())
        context->setNeedsDisplayInRect(InvalArea(paintRect, context->zoomScale(), selectedInActiveView));
}

// ---------------------------------------------------------------------------------------
// the application

namespace {
// Atomic, so that threads can read and set the mode without a lock.
std::atomic<unsigned int> g_appMode{0};
}

unsigned int CCommonInterface::GetAppMode()
{
    return g_appMode.load();
}

void CCommonInterface::SetAppMode(unsigned int mode)
{
    g_appMode.store(mode);
}

std::string CCommonInterface::GetLMCPassword() const
{
    // No protected file has an empty password, so an application without one of its
    // own uses the configured default.
    CApplicationContext* context = app();
    std::string password = context ? context->GetLMCPassword() : std::string();
    return password.empty() ? FOLImageKeys::GetImagePassword() : password;
}

std::string CCommonInterface::DummyPath(const char* key) const
{
    // The key is looked up in the string table and the text found there becomes the file name.
    // Whether such a file exists is not checked.
    CApplicationContext* context = app();
    const std::filesystem::path folder = context ? context->getApplicationPath() : FOLApplicationFolder();
    return folder.string() + "/" + FOLLocalizedString(key);
}

std::string CCommonInterface::Get_H_Dummy_Path() const
{
    return DummyPath("IDS_DUMMY_PHOTO1");
}

std::string CCommonInterface::Get_V_Dummy_Path() const
{
    return DummyPath("IDS_DUMMY_PHOTO2");
}

bool CCommonInterface::IsTemplateMode() const
{
    CApplicationContext* context = app();
    return context && context->isTemplateMode();
}

bool CCommonInterface::GetModeChangeFlag() const
{
    CApplicationContext* context = app();
    return context && context->isChangeModeForFlip();
}

bool CCommonInterface::IsProportionChecked() const
{
    // The proportion flag counts only while an album is open.
    CApplicationContext* context = app();
    return context && context->isAlbumOpen() && context->isProportionChecked();
}

bool CCommonInterface::GetPrefrenceInfo(const std::string& key, std::string* text) const
{
    CApplicationContext* context = app();
    const QVariant record = context ? context->getPrefrenceInfo(key) : QVariant();
    if (!record.isValid())
        return false;
    // Without a record *text keeps its old content, unlike the numeric overload, which writes 0.
    if (text)
        *text = record.toString().toStdString();
    return true;
}

bool CCommonInterface::GetPrefrenceInfo(const std::string& key, unsigned long* value) const
{
    CApplicationContext* context = app();
    const QVariant record = context ? context->getPrefrenceInfo(key) : QVariant();
    // QVariant turns text that is no number into 0, so only the return value tells a missing
    // record from one that yields 0.
    if (value)
        *value = record.isValid() ? static_cast<unsigned long>(record.toULongLong()) : 0;
    return record.isValid();
}

void CCommonInterface::SetPrefrenceInfo(const std::string& key, const std::string& record) const
{
    // Without an application the record is dropped and the caller is not told.
    if (CApplicationContext* context = app())
        context->setPrefrenceInfo(key, QString::fromStdString(record));
}

FOLPoint CCommonInterface::ImageOriginFor(const FOLSize& canvasSize)
{
    const float w = canvasSize.width, h = canvasSize.height;
    // A canvas of 1000 × 800 gives (20 - 500, -16 - 400) = (-480, -416).
    return FOLPoint{0.02f * w - 0.5f * w, -0.02f * h - 0.5f * h};
}

CCommonInterface& g_CommonInterface()
{
    // Built on the first call; the language makes that initialisation happen once even if threads
    // race to it.
    static CCommonInterface instance;
    return instance;
}
