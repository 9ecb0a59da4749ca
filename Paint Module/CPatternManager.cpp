/*
 * Creates fill patterns by type and asks a pattern for the brush that covers a rectangle.
 * setFillPattern records the type that CreatePattern reads, while GetPatternBrush takes its type
 * as an argument.
 */
#include "CPatternManager.h"

void CPatternManager::CreatePattern(std::unique_ptr<CFillPattern>& slot) const
{
    if (auto pattern = CFillPattern::makePatternForFillType(m_enumFillType))
        slot = std::move(pattern);
}

void CPatternManager::setFillPattern(std::unique_ptr<CFillPattern>& slot, int32_t fillType)
{
    // Emptying the slot first means an unknown type leaves it null instead of keeping the old
    // pattern.
    slot.reset();
    m_enumFillType = fillType;
    CreatePattern(slot);
}

std::unique_ptr<Brush> CPatternManager::GetPatternBrush(const FOLRect& rect, CFillPattern* fillPattern,
                                                        int32_t fillType, bool bExport, int mappingMode) const
{
    if (!fillPattern)
        return nullptr;
    switch (fillType) {
    case FILL_TYPE_SOLID: return fillPattern->PrepareBrush(rect, bExport, mappingMode);
    case FILL_TYPE_GRADIENT:
    case FILL_TYPE_TEXTURE: {
        FOLRect area = rect;
        // A tile of 64 x 32 gives the area (0, 0, 64, 32), whatever rect is.
        if (fillPattern->m_iBrushMode == BRUSH_MODE_TILED)
            area = FOLMakeRect(0, 0, static_cast<float>(fillPattern->m_iTiledWidth),
                               static_cast<float>(fillPattern->m_iTiledHeight));
        return fillPattern->PrepareBrush(area, bExport, mappingMode);
    }
    default: return nullptr;
    }
}
