#pragma once
#include "CEffectRenderers.h"

// The outline path builder the pipeline calls: the outline records' own builder.
class COutlinePathRenderer final : public COutlineRenderer {
public:
    std::optional<QPainterPath> prepareOutlinePath(const FOLMacCMBitmap& bitmap, const CPaintObj& object, int width,
                                                   int height) const override;
};
