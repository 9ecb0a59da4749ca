/*
 * Forwards each outline request unchanged to COutLineData's own builder, so an absent path is
 * passed back to the caller as it came.
 */
#include "COutlinePathRenderer.h"

#include "COutLineData.h"

std::optional<QPainterPath> COutlinePathRenderer::prepareOutlinePath(const FOLMacCMBitmap& bitmap,
                                                                     const CPaintObj& object, int width,
                                                                     int height) const
{
    return COutLineData::prepareOutlinePath(bitmap, object, width, height);
}
