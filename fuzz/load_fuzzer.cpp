// Loading untrusted bytes the way the bitmap object does: the probe through every codec,
// then the thumbnail decodes (page preview trailer, reduced BMP and TGA); and the working
// copy of a JPEG reduced while it is decoded, which must be the decoded picture reduced.
#include "CCommonInterface.h"
#include "CxImage.h"
#include "FOLMacCMBitmap.h"
#include "FOLNearestReduce.h"

#include <cstdlib>
#include <cstring>

namespace {

// The reduction while decoding gives a copy only where the JPEG decoder reads the stream
// whole, and then the copy of that picture.
void checkReducedWhileDecoding(const uint8_t* data, size_t size)
{
    constexpr float kFactor = 1.0f / 3;
    CxMemFile stream(data, size);
    const auto reduced = FOLReduceJpeg(&stream, kFactor);
    if (!reduced)
        return;
    CxMemFile again(data, size);
    CxImage image(CXIMAGE_FORMAT_JPG);
    image.Set32BitRequest(true);
    image.SetRgbRequest(true);
    if (!image.Decode(&again, CXIMAGE_FORMAT_JPG, false))
        std::abort(); // a copy of a picture the decoder refuses
    // As the loader takes the rows over: a grey picture raised to 24 bits, R, G, B order.
    if (image.GetBpp() != 24 && !image.IncreaseBpp(24))
        std::abort();
    const auto w = static_cast<int>(image.GetWidth()), h = static_cast<int>(image.GetHeight());
    FOLMacCMBitmap full;
    if (!full.createBitmapImageRep(nullptr, w, h, 8, 3, false, w * 3, 24))
        std::abort();
    for (int y = 0; y < h; ++y) {
        const uint8_t* source = image.GetBits(static_cast<uint32_t>(y));
        uint8_t* target = full.bitmapData() + static_cast<size_t>(y) * static_cast<size_t>(full.bytesPerRow());
        for (int x = 0; x < w; ++x, source += 3, target += 3) {
            target[0] = source[image.IsRgbOrder() ? 0 : 2];
            target[1] = source[1];
            target[2] = source[image.IsRgbOrder() ? 2 : 0];
        }
    }
    const auto expected = CCommonInterface::GetThumbnailImage(FOLReducedSide(full.pixelsWide(), kFactor),
                                                              FOLReducedSide(full.pixelsHigh(), kFactor), &full);
    if (!expected || expected->pixelsWide() != reduced->pixelsWide() ||
        expected->pixelsHigh() != reduced->pixelsHigh() || expected->bytesPerRow() != reduced->bytesPerRow() ||
        expected->bitsPerPixel() != reduced->bitsPerPixel() ||
        std::memcmp(expected->bitmapData(), reduced->bitmapData(),
                    static_cast<size_t>(expected->bytesPerRow()) * static_cast<size_t>(expected->pixelsHigh())) != 0)
        std::abort(); // another copy than the picture's
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CxImage probe;
    probe.Decode(data, size, CXIMAGE_FORMAT_UNKNOWN);
    for (uint32_t type : {CXIMAGE_FORMAT_UNKNOWN, CXIMAGE_FORMAT_BMP, CXIMAGE_FORMAT_TGA}) {
        CxMemFile file(data, size);
        CxImage thumb;
        thumb.Decode(&file, type, true);
    }
    checkReducedWhileDecoding(data, size);
    return 0;
}
