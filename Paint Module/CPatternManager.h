#pragma once
#include "CFillPattern.h"

#include <cstdint>
#include <memory>

// Makes fill patterns of a FillType and hands out the brushes the canvas fill painter
// paints with. Holds nothing but the fill type of its last setFillPattern.
class CPatternManager {
public:
    int32_t m_enumFillType = FILL_TYPE_SOLID;

    // A new pattern of the manager's fill type with starting values into the slot; for any
    // other fill type the slot keeps what it held.
    void CreatePattern(std::unique_ptr<CFillPattern>& slot) const;
    // Empties the slot, records the fill type, then CreatePattern on the slot.
    void setFillPattern(std::unique_ptr<CFillPattern>& slot, int32_t fillType);

    // A new brush for painting rect with the pattern, or null for a missing pattern, a fill
    // type outside 0 to 2 or a pattern that has no brush. Gradients and textures with brush
    // mode 9023 are prepared over the tile (0, 0, tile width, tile height) instead.
    std::unique_ptr<Brush> GetPatternBrush(const FOLRect& rect, CFillPattern* fillPattern, int32_t fillType,
                                           bool bExport, int mappingMode) const;
};
