// Feeds arbitrary bytes to the glow and shadow records' archive readers (what a paste
// hands them) and renders whatever record is accepted on a small object, so that neither
// a damaged record nor a hostile value reaches the renderers unchecked.
#include "CEffectRecord.h"
#include "CGlowData.h"
#include "CGlowEffectRenderer.h"
#include "CPaintObj.h"
#include "CShadowData.h"
#include "CShadowEffectRenderer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

class FuzzObject : public CPaintObj {
public:
    FuzzObject() : CPaintObj(FOLMakeRect(0, 0, 16, 12))
    {
        m_rcBaseRect = m_rcPosition;
        QPainterPath path;
        path.addEllipse(1, 1, 14, 10);
        setPath(path);
    }
    PaintObjectKind objectKind() const override { return PaintObjectKind::Shape; }
};

FOLBitmapPtr smallBitmap()
{
    auto bitmap = std::make_shared<FOLMacCMBitmap>();
    bitmap->createBitmapImageRep(nullptr, 16, 12, 8, 4, true, 64, 32);
    for (size_t i = 0; i < bitmap->dataSize(); ++i)
        bitmap->bitmapData()[i] = static_cast<uint8_t>(i * 37);
    return bitmap;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> bytes(data, data + size);
    static const FOLBitmapPtr bitmap = smallBitmap();
    FuzzObject object;
    CEffectLayers layers;
    if (auto record = CEffectRecord::unarchive(PROP_GLOW, bytes)) {
        auto& glow = static_cast<CGlowData&>(*record);
        CGlowEffectRenderer().applyGlow(glow, layers, *bitmap, object, object.getPath(), 12, 16, false);
    }
    if (auto record = CEffectRecord::unarchive(PROP_SHADOW, bytes)) {
        auto& shadow = static_cast<CShadowData&>(*record);
        CShadowEffectRenderer().applyShadow(shadow, layers, bitmap, object.getPosition(), object, false,
                                            object.getPath(), 0);
    }
    return 0;
}
