// The outline paths of page objects: the path along which an object's outlines are
// stroked and from which its glows and shadow start.
#include "COutLineData.h"

#include "CBoundryMaker.h"
#include "CPaintShape.h"
#include "CPaintText.h"
#include "FOLMac_DrawCanvas.h"
#include "FOLMacCMBitmap.h"

#include <QTransform>

std::optional<QPainterPath> COutLineData::prepareOutlinePath(const FOLMacCMBitmap& bitmap, const CPaintObj& object,
                                                             int width, int height)
{
    const bool skewed = object.getIntPropertyValue(PROP_SKEW_DELTA_X) != 0 ||
                        object.getIntPropertyValue(PROP_SKEW_DELTA_Y) != 0;
    switch (object.objectKind()) {
    case PaintObjectKind::Photo: {
        const bool outlined = object.getIntPropertyValue(PROP_INNER_OUTLINE_SIZE) != 0 ||
                              object.getIntPropertyValue(PROP_OUTER_OUTLINE_SIZE) != 0 ||
                              object.getIntPropertyValue(PROP_CENTER_OUTLINE_SIZE) != 0;
        // A masked photo is outlined along its mask's shape, as its glow and shadow are.
        const bool masked = !object.getStringPropertyValue(PROP_ALPHA_MASK_FILE).empty();
        return outlined && !masked ? prepareOutlinePathBasedOnRect(width, height)
                                   : prepareOutlinePathBasedOnAlphaLayer(bitmap);
    }
    case PaintObjectKind::Text: {
        if (skewed)
            return prepareOutlinePathBasedOnAlphaLayer(bitmap);
        // Laid out anew, then mirrored within the bitmap as the bitmap already is, so that
        // outlines follow a flipped text.
        const std::optional<QPainterPath> glyphs =
            static_cast<const CPaintText&>(object).glyphPathInBitmap(width, height);
        if (!glyphs)
            return QPainterPath();
        QTransform mirror;
        if (object.m_iFlipH)
            mirror = QTransform(-1, 0, 0, 1, width, 0);
        if (object.m_iFlipV)
            mirror *= QTransform(1, 0, 0, -1, 0, height);
        return mirror.map(*glyphs);
    }
    case PaintObjectKind::Shape:
        if (skewed || !object.getStringPropertyValue(PROP_ALPHA_MASK_FILE).empty() ||
            !object.getStringPropertyValue(PROP_FRAME_FILE).empty())
            return prepareOutlinePathBasedOnAlphaLayer(bitmap);
        return prepareOutlinePathBasedOnPath(static_cast<const CPaintShape&>(object), width, height);
    default:
        return std::nullopt;
    }
}

QPainterPath COutLineData::prepareOutlinePathBasedOnRect(int width, int height)
{
    QPainterPath path;
    path.addRect(0, 0, width, height);
    return path;
}

QPainterPath COutLineData::prepareOutlinePathBasedOnPath(const CPaintShape& shape, int width, int height)
{
    const QRectF rect(0, 0, width, height);
    QPainterPath path;
    switch (shape.getEnumShape()) {
    case SHAPE_RECTANGLE: path.addRect(rect); break;
    case SHAPE_ROUND_RECTANGLE: {
        // The corners the shape paints itself with, so that the outline follows them.
        const FOLPoint handle = shape.getHandle(kRoundnessHandle);
        const QPointF radii = FOLMac_DrawCanvas::cornerRadii(rect, QPointF(handle.x, handle.y), shape);
        path = bezierPathWithRoundRect(rect, static_cast<float>(radii.x()), static_cast<float>(radii.y()));
        break;
    }
    case SHAPE_ELLIPSE: path.addEllipse(rect); break;
    default: break;
    }
    return path;
}

std::unique_ptr<FOLMacCMBitmap> COutLineData::maskImageFromImage(const BitmapImageRep& bitmap)
{
    if (bitmap.bitsPerPixel() != 32 || bitmap.samplesPerPixel() != 4 || !bitmap.bitmapData())
        return nullptr;
    const int w = bitmap.pixelsWide(), h = bitmap.pixelsHigh();
    auto mask = std::make_unique<FOLMacCMBitmap>();
    if (!mask->initWithGeometry(nullptr, w, h, 8, 1, false, w, 8, BitmapImageRep::ColorSpace::CalibratedWhite))
        return nullptr;
    const uint8_t* source = bitmap.bitmapData();
    uint8_t* target = mask->bitmapData();
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = source + static_cast<size_t>(y) * bitmap.bytesPerRow();
        uint8_t* out = target + static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x)
            out[x] = row[4 * x + 3];
    }
    return mask;
}

QPainterPath COutLineData::prepareOutlinePathBasedOnAlphaLayer(const BitmapImageRep& bitmap)
{
    const int w = bitmap.pixelsWide(), h = bitmap.pixelsHigh();
    if (bitmap.bitsPerPixel() == 24)
        return prepareOutlinePathBasedOnRect(w, h);
    const std::unique_ptr<FOLMacCMBitmap> mask = maskImageFromImage(bitmap);
    if (!mask)
        return QPainterPath();
    CBoundryMaker maker;
    int groups = 0;
    const std::vector<_BoundSeg> chains =
        maker.sort_boundary(maker.find_mask_boundary(mask.get(), BoundarySeg_Rect, 0, 0, w, h), groups);
    // The mask's first row is the picture's bottom row, so y turns round. Every chain is
    // one closed subpath, so strokes join at its corners and fills cover what it encloses.
    QPainterPath path;
    bool open = false;
    for (const _BoundSeg& s : chains) {
        if (s.isSeparator()) {
            if (open)
                path.closeSubpath();
            open = false;
            continue;
        }
        if (!open)
            path.moveTo(s.x1, h - s.y1);
        path.lineTo(s.x2, h - s.y2);
        open = true;
    }
    return path;
}
