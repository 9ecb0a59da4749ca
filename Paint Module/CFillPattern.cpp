/*
 * Turns fill patterns into brushes, and clones and archives them. The factory picks the class for
 * a fill type, and that class's PrepareBrush builds a brush from its own values, taking the flip
 * flag into account where mirroring changes the result. Archives hold the base values, then the
 * class's own, then the flip flag, and each initWithCoder must read in just that order. Reading
 * goes into a local pattern that is assigned only after complete success. A new field therefore
 * has to be added in three places: Clone, encodeWithCoder and initWithCoder.
 */
#include "CFillPattern.h"

#include "CCommonInterface.h"
#include "CEffectRecord.h"
#include "CExportDetails.h"
#include "FOLArchiver.h"
#include "FOLMacCMBitmap.h"

#include <utility>

namespace {

// rotateFlip code that mirrors every row: left and right exchange.
constexpr int kMirrorLeftRight = 4;

// Axial drawing modes of the canvas fill painter (angle 0, 90, 54, 134 degrees) and the
// two modes graded from the centre.
constexpr int32_t kDrawAxial0 = 0;
constexpr int32_t kDrawAxial90 = 1;
constexpr int32_t kDrawAxial54 = 2;
constexpr int32_t kDrawAxial134 = 3;
constexpr int32_t kDrawFirstAtCentre = 4;
constexpr int32_t kDrawSecondAtCentre = 5;

// The colours go in exactly as given; a caller reverses a gradient by swapping c1 and c2.
std::unique_ptr<Brush> linearBrush(const QColor& c1, const QColor& c2, const FOLRect& rect, int32_t drawingMode)
{
    auto brush = std::make_unique<LinearGradientBrush>();
    brush->linGrBrush(c1, c2, rect, drawingMode);
    return brush;
}

// The counterpart for gradients graded from the centre: its callers pass drawing mode 4 or 5,
// while those of linearBrush pass 0 to 3.
std::unique_ptr<Brush> pathBrush(const QColor& c1, const QColor& c2, const FOLRect& rect, int32_t drawingMode)
{
    auto brush = std::make_unique<PathGradientBrush>();
    brush->pathGrBrush(c1, c2, rect, drawingMode);
    return brush;
}

} // namespace

std::unique_ptr<CFillPattern> CFillPattern::makePatternForFillType(int32_t fillType)
{
    switch (fillType) {
    case FILL_TYPE_SOLID: return std::make_unique<CSolidFillPattern>();
    case FILL_TYPE_GRADIENT: return std::make_unique<CGradientFillPattern>();
    case FILL_TYPE_TEXTURE: return std::make_unique<CTextureFillPattern>();
    // Type -1 of the bare base also ends here, so null can mean "no pattern" as well as an unknown
    // type. A caller that must tell them apart checks the range first.
    default: return nullptr;
    }
}

// Each Clone starts with this, so a new base field copied here reaches all pattern classes. The
// flip flag is included, or a copy on a mirrored page would paint unmirrored.
void CFillPattern::copyBaseTo(CFillPattern& copy) const
{
    copy.m_iBrushMode = m_iBrushMode;
    copy.m_iTiledHeight = m_iTiledHeight;
    copy.m_iTiledWidth = m_iTiledWidth;
    copy.m_bFlipFillingFlag = m_bFlipFillingFlag;
}

std::unique_ptr<CFillPattern> CFillPattern::Clone() const
{
    auto copy = std::make_unique<CFillPattern>();
    copyBaseTo(*copy);
    return copy;
}

std::unique_ptr<Brush> CFillPattern::PrepareBrush(const FOLRect&, bool, int)
{
    return nullptr;
}

void CFillPattern::encodeBase(FOLArchiveWriter& coder) const
{
    coder.encodeInt32(m_iBrushMode);
    coder.encodeInt32(m_iTiledHeight);
    coder.encodeInt32(m_iTiledWidth);
}

bool CFillPattern::decodeBase(FOLArchiveReader& coder)
{
    // Stops at the first value that fails, with the earlier ones already overwritten. That is why
    // the callers decode into a temporary pattern and not into themselves.
    return coder.decodeInt32(m_iBrushMode) && coder.decodeInt32(m_iTiledHeight) && coder.decodeInt32(m_iTiledWidth);
}

// Kept apart from encodeBase so that a class can write its own values between the two, which
// leaves the flag at the end.
void CFillPattern::encodeFlipFlag(FOLArchiveWriter& coder) const
{
    coder.encodeBool(m_bFlipFillingFlag);
}

bool CFillPattern::decodeFlipFlag(FOLArchiveReader& coder)
{
    // Archives from before the flag was kept end with the class values.
    if (coder.nextType() != FOLArchiveType::Bool) {
        // A missing flag is not an error: the pattern counts as completely read and paints
        // unmirrored.
        m_bFlipFillingFlag = false;
        return true;
    }
    return coder.decodeBool(m_bFlipFillingFlag);
}

void CFillPattern::encodeWithCoder(FOLArchiveWriter& coder) const
{
    encodeBase(coder);
    encodeFlipFlag(coder);
}

bool CFillPattern::initWithCoder(FOLArchiveReader& coder)
{
    CFillPattern read;
    if (!read.decodeBase(coder) || !read.decodeFlipFlag(coder))
        return false;
    *this = read;
    return true;
}

std::unique_ptr<CFillPattern> CSolidFillPattern::Clone() const
{
    auto copy = std::make_unique<CSolidFillPattern>();
    copyBaseTo(*copy);
    copy->m_clSolidColor = m_clSolidColor;
    return copy;
}

std::unique_ptr<Brush> CSolidFillPattern::PrepareBrush(const FOLRect&, bool, int)
{
    auto brush = std::make_unique<SolidBrush>();
    brush->setColor(m_clSolidColor);
    return brush;
}

void CSolidFillPattern::encodeWithCoder(FOLArchiveWriter& coder) const
{
    encodeBase(coder);
    CEffectRecord::encodeColorObject(coder, m_clSolidColor);
    encodeFlipFlag(coder);
}

bool CSolidFillPattern::initWithCoder(FOLArchiveReader& coder)
{
    CSolidFillPattern read;
    if (!read.decodeBase(coder) || !CEffectRecord::decodeColorObject(coder, read.m_clSolidColor) ||
        !read.decodeFlipFlag(coder))
        return false;
    *this = read;
    return true;
}

void CGradientFillPattern::setGradientColors(const std::vector<QColor>& colors)
{
    if (colors.size() > 0)
        m_nscGradient1 = colors[0];
    if (colors.size() > 1)
        m_nscGradient2 = colors[1];
}

std::unique_ptr<CFillPattern> CGradientFillPattern::Clone() const
{
    auto copy = std::make_unique<CGradientFillPattern>();
    copyBaseTo(*copy);
    copy->m_nscGradient1 = m_nscGradient1;
    copy->m_nscGradient2 = m_nscGradient2;
    copy->m_iFillMode = m_iFillMode;
    return copy;
}

std::unique_ptr<Brush> CGradientFillPattern::PrepareBrush(const FOLRect& rect, bool, int)
{
    switch (m_iFillMode) {
    case GRADIENT_HORIZONTAL:
    case GRADIENT_VERTICAL: return PrepareBrushForHoriVertiDrawing(rect);
    case GRADIENT_FORWARD_DIAGONAL:
    case GRADIENT_BACKWARD_DIAGONAL: return PrepareBrushForFWDAndBKWDDiagonalDrawing(rect);
    case GRADIENT_FROM_CENTRE:
    case GRADIENT_FROM_CORNERS: return PrepareBrushForDrawingFromCentersAndCorners(rect);
    case GRADIENT_INSIDE_RADIAL:
    case GRADIENT_OUTSIDE_RADIAL: return PrepareBrushForInsideOutsideRadialDrawing(rect);
    // Decoding does not check the fill mode, so an unknown number from an archive survives until
    // here and gives no brush. Callers have to expect null.
    default: return nullptr;
    }
}

std::unique_ptr<Brush> CGradientFillPattern::PrepareBrushForHoriVertiDrawing(const FOLRect& rect) const
{
    // The colours run along the 90 degree axis here, which a left-right mirror leaves as it is, so
    // the flip flag is not consulted.
    if (m_iFillMode == GRADIENT_HORIZONTAL)
        return linearBrush(m_nscGradient1, m_nscGradient2, rect, kDrawAxial90);
    // Left to right: a mirrored page runs it right to left.
    if (m_bFlipFillingFlag)
        return linearBrush(m_nscGradient2, m_nscGradient1, rect, kDrawAxial0);
    return linearBrush(m_nscGradient1, m_nscGradient2, rect, kDrawAxial0);
}

std::unique_ptr<Brush> CGradientFillPattern::PrepareBrushForFWDAndBKWDDiagonalDrawing(const FOLRect& rect) const
{
    // The exchange is made on a local copy. Changing m_iFillMode itself would turn the direction
    // back on the next call and would alter what is archived. Example: 9003 with the flag set
    // becomes 9004 and draws as kDrawAxial134.
    int32_t mode = m_iFillMode;
    if (m_bFlipFillingFlag)
        mode = mode == GRADIENT_FORWARD_DIAGONAL ? GRADIENT_BACKWARD_DIAGONAL : GRADIENT_FORWARD_DIAGONAL;
    const int32_t drawing = mode == GRADIENT_FORWARD_DIAGONAL ? kDrawAxial54 : kDrawAxial134;
    return linearBrush(m_nscGradient1, m_nscGradient2, rect, drawing);
}

std::unique_ptr<Brush> CGradientFillPattern::PrepareBrushForDrawingFromCentersAndCorners(const FOLRect& rect) const
{
    // The colours keep their order and the drawing mode alone decides which of them lies in the
    // centre: 9005 gives mode 4, 9006 gives mode 5. Both pictures are symmetric from left to
    // right, so the flip flag plays no part.
    const int32_t drawing = m_iFillMode == GRADIENT_FROM_CENTRE ? kDrawFirstAtCentre : kDrawSecondAtCentre;
    return pathBrush(m_nscGradient1, m_nscGradient2, rect, drawing);
}

std::unique_ptr<Brush> CGradientFillPattern::PrepareBrushForInsideOutsideRadialDrawing(const FOLRect& rect) const
{
    int32_t mode = m_iFillMode;
    if (m_bFlipFillingFlag)
        mode = mode == GRADIENT_INSIDE_RADIAL ? GRADIENT_OUTSIDE_RADIAL : GRADIENT_INSIDE_RADIAL;
    // Both radial modes use the same drawing mode and differ only in the order of the colours.
    // After any exchange by the flag, 9007 passes colour 1 and colour 2, which puts colour 2 at
    // the centre; 9008 passes them swapped, which puts colour 1 there.
    if (mode == GRADIENT_INSIDE_RADIAL)
        return pathBrush(m_nscGradient1, m_nscGradient2, rect, kDrawSecondAtCentre);
    return pathBrush(m_nscGradient2, m_nscGradient1, rect, kDrawSecondAtCentre);
}

void CGradientFillPattern::encodeWithCoder(FOLArchiveWriter& coder) const
{
    encodeBase(coder);
    coder.encodeInt32(m_iFillMode);
    CEffectRecord::encodeColorObject(coder, m_nscGradient1);
    CEffectRecord::encodeColorObject(coder, m_nscGradient2);
    encodeFlipFlag(coder);
}

bool CGradientFillPattern::initWithCoder(FOLArchiveReader& coder)
{
    CGradientFillPattern read;
    // Reads in the order of encodeWithCoder: three base integers, the fill mode, colour 1, colour
    // 2, the flag. The first failure ends the chain, and only the local pattern has changed by
    // then.
    if (!read.decodeBase(coder) || !coder.decodeInt32(read.m_iFillMode) ||
        !CEffectRecord::decodeColorObject(coder, read.m_nscGradient1) ||
        !CEffectRecord::decodeColorObject(coder, read.m_nscGradient2) || !read.decodeFlipFlag(coder))
        return false;
    *this = read;
    return true;
}

std::unique_ptr<CFillPattern> CTextureFillPattern::Clone() const
{
    auto copy = std::make_unique<CTextureFillPattern>();
    copyBaseTo(*copy);
    copy->m_strTextureFileName = m_strTextureFileName;
    return copy;
}

std::unique_ptr<FOLMacCMBitmap> CTextureFillPattern::loadTexture(bool bExport) const
{
    if (m_strTextureFileName.empty())
        return nullptr;
    if (bExport) {
        // The named string keeps the characters behind c_str() alive while the file is read.
        const std::string password = g_CommonInterface().GetLMCPassword();
        return FOLMacCMBitmap::fromFile(m_strTextureFileName, password.c_str());
    }
    return g_ExportDetails().GetBitmap(m_strTextureFileName);
}

std::unique_ptr<Brush> CTextureFillPattern::PrepareBrush(const FOLRect&, bool bExport, int)
{
    std::unique_ptr<FOLMacCMBitmap> loaded = loadTexture(bExport);
    // Mirrors the bitmap just loaded, before anyone shares it. Reusing an already mirrored bitmap
    // from an earlier call would turn it back.
    if (loaded && m_bFlipFillingFlag)
        loaded->rotateFlip(kMirrorLeftRight);
    // A failed load stores null, so the pattern does not go on holding an older picture. Brushes
    // made earlier keep their own share of the previous bitmap, which lives as long as they do.
    imageRep = std::move(loaded);
    auto brush = std::make_unique<TextureBrush>();
    brush->setTexturePath(imageRep);
    return brush;
}

void CTextureFillPattern::encodeWithCoder(FOLArchiveWriter& coder) const
{
    encodeBase(coder);
    coder.encodeString(m_strTextureFileName);
    encodeFlipFlag(coder);
}

bool CTextureFillPattern::initWithCoder(FOLArchiveReader& coder)
{
    CTextureFillPattern read;
    if (!read.decodeBase(coder) || !CEffectRecord::decodeStringObject(coder, read.m_strTextureFileName) ||
        !read.decodeFlipFlag(coder))
        return false;
    *this = read;
    return true;
}
