#pragma once
#include "CEffectRecord.h"
#include "FOLGeometry.h"

#include <QPainterPath>

#include <optional>

class BitmapImageRep;
class QPainter;
class CFillPattern;
class CPaintObj;
class CPaintShape;
class FOLMacCMBitmap;

// Outline record of a page object: a centre (type 1, key PROP_CENTER_OUTLINE), inner
// (type 2, PROP_INNER_OUTLINE) or outer (type 3, PROP_OUTER_OUTLINE) outline with its
// thickness, opacity and fill. The outline's colour lives in its fill pattern. The class
// also builds an object's outline path (stateless class members).
class COutLineData final : public CEffectRecord {
public:
    COutLineData();  // init: outline type 0
    explicit COutLineData(int outlineType);  // initWithOutlineType: 1 centre, 2 inner, 3 outer
    ~COutLineData() override;
    COutLineData(const COutLineData&) = delete;
    COutLineData& operator=(const COutLineData&) = delete;

    int32_t m_iOutlineType = 0;
    uint16_t m_byOutlineToCenter = 0;
    int32_t m_iDocVersion = 0;
    std::unique_ptr<CFillPattern> m_pFillPattern;  // may be empty
    bool m_bOutlineValueChanged = true;
    int32_t m_enumFillType = 0;  // FillType: 0 solid, 1 gradient, 2 texture
    int32_t m_iOutline = 0;      // thickness in pixels
    int32_t m_iOutlineOpacity = 100;

    // Any of the three size ids sets the thickness, any of the three opacity ids the
    // opacity, whatever the record's type; every id sets the changed flag.
    void setProperty(PaintPropertyId id, int value);
    int getIntPropertyValue(PaintPropertyId id) const;  // 0 for other ids
    // The fill pattern's colour (a solid pattern's colour, a gradient's first colour);
    // without a pattern blue for a centre outline, else no colour (invalid).
    QColor getColorPropertyValue(PaintPropertyId id) const;
    // The colour to stroke the outline with: the solid colour at the outline's
    // opacity, which is also kept as the pattern's colour; no colour for gradient and
    // texture fills or a negative opacity. A record without a pattern first gets a
    // solid one in its type's default colour.
    QColor getPatternBrush(const FOLRect& rect, bool bExport);

    void setFillPattern(std::unique_ptr<CFillPattern> pattern);
    int getOutLineType() const { return m_iOutlineType; }
    void setOutLineType(int outlineType) { m_iOutlineType = outlineType; }

    std::unique_ptr<COutLineData> clone() const;

    // The dictionary key of an outline type (0 for other types), and the way back.
    // The width an outline of the given thickness is stroked with, in page pixels, on the
    // page view and in every composition alike (types 101 inner, 102 outer, 103 centre):
    // thickness + 5; a text's inner and outer halves twice that.
    static float strokeWidth(int thickness, bool text, int outlineType);
    // How far the page border reaches in from the page's edge, in page pixels: the inner
    // outline of the background, thickness + 5 wide, on the edge moved in by half the
    // thickness.
    static float pageBorderBand(int thickness);
    // Paints the band of the given width outside placed, and with withInside the shape
    // itself too, in color: an outer outline that lies outside the shape only, as wide
    // along a slant as along an axis, with both its edges smooth.
    static void paintOutsideBand(QPainter& painter, const QPainterPath& placed, const QColor& color, float band,
                                 bool withInside);
    // Paints a band of the given width centred on placed's edge, in color: the stroke of a
    // traced shape's edge, measured pixel by pixel so that it has no holes however much
    // the edge turns.
    static void paintEdgeBand(QPainter& painter, const QPainterPath& placed, const QColor& color, float width);
    // How far an outer outline of the thickness reaches out from the object's edge, in page
    // pixels: a rectangle's, thickness + 5 wide on the edge moved out by half the thickness.
    static float outerBand(int thickness);
    static PaintPropertyId keyForOutlineType(int outlineType);
    static int outlineTypeForKey(PaintPropertyId key);

    // --- outline paths ---------------------------------------------------------------------
    // Every path is in the pixels of the object bitmap (width × height), laid out as the
    // page view shows the picture: y downward from its top row.

    // The object's outline path: for a photo the rectangle when it has an outline
    // thickness, else its traced alpha; for a text its glyph path, or its traced alpha when
    // skewed; for a shape its own outline, or its traced alpha when masked, framed or
    // skewed. Nothing for other objects.
    static std::optional<QPainterPath> prepareOutlinePath(const FOLMacCMBitmap& bitmap, const CPaintObj& object,
                                                          int width, int height);
    // True when that path is traced from the bitmap's alpha: a shape it need not fill the
    // rectangle of, so that its outer outline is drawn outside it rather than scaled.
    static bool outlineTracedFromAlpha(const CPaintObj& object);
    static QPainterPath prepareOutlinePathBasedOnRect(int width, int height);
    // The shape's rectangle, rounded rectangle or oval over its bitmap; empty for other kinds.
    static QPainterPath prepareOutlinePathBasedOnPath(const CPaintShape& shape, int width, int height);
    // The boundary between alpha 13 or more and the rest, one closed subpath per chain of
    // the boundary; the rectangle for a bitmap without alpha, empty for other depths.
    // Smoothed for a bitmap drawn at or above its own size: each chain then runs through the
    // middles of its straight runs and rounds the steps of a slanted edge, keeping only the
    // corners between runs longer than a pixel, so that it shows no pixel steps however
    // large it is drawn.
    static QPainterPath prepareOutlinePathBasedOnAlphaLayer(const BitmapImageRep& bitmap, bool smooth = false);
    // A grey bitmap of the alpha samples of a 32-bit bitmap (rows width bytes); null for
    // other depths.
    static std::unique_ptr<FOLMacCMBitmap> maskImageFromImage(const BitmapImageRep& bitmap);

    PaintPropertyId recordKey() const override { return keyForOutlineType(m_iOutlineType); }
    bool isNeutral() const override { return false; }  // the object never drops an outline
    std::unique_ptr<CEffectRecord> cloneRecord() const override { return clone(); }
    // Order: thickness, opacity, fill type, outline type, then the fill pattern's own
    // values on the same frame (nothing for a fill type without pattern).
    void encodeWithCoder(FOLArchiveWriter& coder) const override;
    bool initWithCoder(FOLArchiveReader& coder) override;
};
