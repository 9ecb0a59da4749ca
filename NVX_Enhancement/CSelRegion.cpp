#include "CSelRegion.h"

#include "CBoundryMaker.h"
#include "FOLPictureRows.h"

size_t CSelRegionManager::traceSelectionImage(const BitmapImageRep& selection)
{
    m_regions.clear();
    if (selection.isEmpty())
        return 0;
    CBoundryMaker maker;
    int groups = 0;
    const std::vector<_BoundSeg> chains = maker.sort_boundary(
        maker.find_mask_boundary(&selection, BoundarySeg_Rect, 0, 0, selection.pixelsWide(), selection.pixelsHigh()),
        groups);
    std::vector<FOLPoint> points;
    for (const _BoundSeg& segment : chains) {
        if (segment.isSeparator()) {
            if (!points.empty())
                m_regions.emplace_back(std::move(points));
            points = {};
            continue;
        }
        points.push_back(FOLPoint{float(segment.x1), FOLPictureCornerY(selection, float(segment.y1))});
        points.push_back(FOLPoint{float(segment.x2), FOLPictureCornerY(selection, float(segment.y2))});
    }
    if (!points.empty())
        m_regions.emplace_back(std::move(points));
    return m_regions.size();
}
