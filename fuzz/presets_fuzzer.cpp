// Feeds arbitrary bytes to the photo editor's preset reader, then runs every preset it
// gives over a small picture with padded rows.
#include "BitmapImageRep.h"
#include "FOLMac_PCConfigObj.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto presets = FOLMac_PCConfigObj::readConfigText(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (presets.size() > size / 21 + 1)
        __builtin_trap(); // the count can never outrun the lines
    for (const auto& preset : presets) {
        BitmapImageRep bitmap;
        bitmap.initWithGeometry(nullptr, 9, 5, 8, 4, true, 40, 32);
        for (size_t i = 0; i < bitmap.dataSize(); ++i)
            bitmap.bitmapData()[i] = static_cast<uint8_t>(i * 31);
        FOLMac_PerfectlyClearCall::PerfectlyClearFuctionCall(*preset, bitmap);
    }
    return 0;
}
