/*
 * Rebuilds the region list from the selection image, one region for each outline the tracer
 * returns.
 */
#include "CSelRegion.h"

#include "FOLSelectionOutlines.h"

size_t CSelRegionManager::traceSelectionImage(const BitmapImageRep& selection)
{
    m_regions.clear();
    for (FOLOutline& outline : FOLTraceSelection(FOLByteMaskOf(selection)))
        m_regions.emplace_back(std::move(outline));
    return m_regions.size();
}
