/*
 * Holds a page's settings record together with one or two background shapes, and edits, archives
 * and paints them as a unit. The first background's position covers the whole page or spread; the
 * left and right page rectangles are computed from it, and a right background is placed by it.
 * Fill edits go through currentBackground, which picks a shape by the right-half flag and can
 * yield null. Setting changes go through settings(), which separates the record from other holders
 * first. Snapshots and archive reading rebuild the same state, and painting draws the first
 * background before the right one.
 */
#include "CCanvasData.h"

#include "CApplicationContext.h"
#include "CFillPattern.h"
#include "FOLArchiver.h"
#include "FOLQImageBridge.h"
#include "FOLUnits.h"

#include <QPainter>
#include <QRectF>

namespace {

const QColor kOpaqueWhite = QColor::fromRgbF(1, 1, 1, 1);

QRectF toQRect(const FOLRect& r)
{
    return QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height);
}

// Narrows ownership from the base type to CPaintShape. When the object is of another type the
// result is null and the object is destroyed with the by-value parameter.
std::unique_ptr<CPaintShape> asShape(std::unique_ptr<CPaintObj> object)
{
    auto* shape = dynamic_cast<CPaintShape*>(object.get());
    if (!shape)
        return nullptr;
    // The old owner lets go only after the cast has succeeded, so at each point exactly one
    // pointer is responsible for the object.
    object.release();
    return std::unique_ptr<CPaintShape>(shape);
}

// A background shape as the page file reader makes it: a page background whose own
// archive then supplies kind, fill and effects.
bool decodeBackground(FOLArchiveReader& coder, std::unique_ptr<CPaintShape>& shape)
{
    if (!coder.beginObject())
        return false;
    auto decoded = std::make_unique<CPaintShape>(true);
    const bool ok = decoded->initWithCoder(coder);
    // endObject runs even when the shape failed to decode, because it stands first in the
    // condition. The output shape is assigned only after both have succeeded, so a failure leaves
    // the caller's pointer as it was.
    if (!coder.endObject() || !ok)
        return false;
    shape = std::move(decoded);
    return true;
}

// Wraps the shape in an object of its own, the counterpart of the beginObject and endObject pair
// in decodeBackground. Both sides have to change together.
void encodeBackground(FOLArchiveWriter& coder, const CPaintShape& shape)
{
    coder.beginObject(FOLArchiveKind::Sequential);
    shape.encodeWithCoder(coder);
    coder.endObject();
}

} // namespace

// --- creation -----------------------------------------------------------------------------------

CCanvasData::CCanvasData()
    : m_PageSettings(std::make_shared<CPageSettings>()),
      m_pShapeObj(std::make_unique<CPaintShape>(FOLRect{}, true))
{
    m_pShapeObj->setEnumShape(0);
    const CApplicationContext* context = CApplicationContext::shared();
    // The inner outline starts at the application's album outline width, or at 0 when no
    // application context exists.
    m_pShapeObj->setProperty(PROP_INNER_OUTLINE_SIZE, context ? context->albumOutlineWidth() : 0);
}

CCanvasData::CCanvasData(const FOLRect& rect)
    : m_PageSettings(std::make_shared<CPageSettings>()),
      m_pShapeObj(std::make_unique<CPaintShape>(rect, true))
{
}

CCanvasData::~CCanvasData() = default;

std::unique_ptr<CCanvasData> CCanvasData::clone1() const
{
    // The new canvas starts with default settings and a default background, which are all replaced
    // below. A member added to the class has to be copied here and in retrieveData too, or undo
    // will lose it.
    auto copy = std::make_unique<CCanvasData>();
    copy->m_iDocVersion = m_iDocVersion;
    copy->m_pShapeObj = asShape(m_pShapeObj->Clone1());
    // The value the page file keeps must survive an undo as well.
    copy->m_pShapeObj->setTransparency(m_pShapeObj->getTransparency());
    // The right background is copied only on a split canvas; otherwise the copy's pointer stays
    // null, which is what marks it as unsplit.
    if (m_pShapeObjRight) {
        copy->m_pShapeObjRight = asShape(m_pShapeObjRight->Clone1());
        copy->m_pShapeObjRight->setTransparency(m_pShapeObjRight->getTransparency());
    }
    // The clone gets a settings record of its own, unlike retrieveData, which shares the
    // snapshot's record until the next change.
    copy->m_PageSettings = std::shared_ptr<CPageSettings>(m_PageSettings->Clone1());
    copy->m_blIsRightPos = m_blIsRightPos;
    return copy;
}

void CCanvasData::retrieveData(const CCanvasData& snapshot)
{
    m_iDocVersion = snapshot.m_iDocVersion;
    // The first background is restored before the right one because makeRightBackground, further
    // down, computes its rectangle from the first background's position.
    m_pShapeObj->retrieveData1(*snapshot.m_pShapeObj);
    m_PageSettings = snapshot.m_PageSettings;
    m_blIsRightPos = snapshot.m_blIsRightPos;
    // An unsplit snapshot removes this canvas's right background, so undoing a split also takes
    // away the second half.
    if (!snapshot.m_pShapeObjRight) {
        m_pShapeObjRight.reset();
        return;
    }
    // The snapshot's right half needs a shape to be restored into. One is created when this canvas
    // is unsplit at the moment; an existing one is reused, so pointers to it stay valid.
    if (!m_pShapeObjRight)
        m_pShapeObjRight = makeRightBackground();
    m_pShapeObjRight->retrieveData1(*snapshot.m_pShapeObjRight);
}

// --- archive ------------------------------------------------------------------------------------

void CCanvasData::encodeWithCoder(FOLArchiveWriter& coder) const
{
    coder.beginObject(FOLArchiveKind::Sequential);
    coder.encodeInt32(m_iDocVersion);
    m_PageSettings->encodeWithCoder(coder);
    encodeBackground(coder, *m_pShapeObj);
    // An unsplit canvas writes nil in place of the right background. The reader can then tell the
    // two cases apart by type, and the half flag follows in both.
    if (m_pShapeObjRight)
        encodeBackground(coder, *m_pShapeObjRight);
    else
        coder.encodeNil();
    coder.encodeBool(m_blIsRightPos);
    coder.endObject();
}

bool CCanvasData::initWithCoder(FOLArchiveReader& coder)
{
    if (!coder.beginObject())
        return false;
    // Everything is decoded into locals and moved into the members only at the end, so an archive
    // that breaks off halfway leaves this canvas untouched.
    int32_t version = 0;
    auto settings = std::make_shared<CPageSettings>();
    std::unique_ptr<CPaintShape> first, right;
    bool isRightPos = false;
    // The order of these calls is the order in which encodeWithCoder writes. The chain stops at
    // the first failure, so nothing more is read from a position that is no longer reliable.
    bool ok = coder.decodeInt32(version) && settings->initWithCoder(coder) && decodeBackground(coder, first);
    // The right half and the current half came later; an archive without them is unsplit.
    if (ok && !coder.atEnd()) {
        if (coder.nextType() == FOLArchiveType::Nil)
            ok = coder.decodeNil();
        else
            ok = decodeBackground(coder, right);
        ok = ok && coder.decodeBool(isRightPos);
    }
    // The object is closed before the result is judged, so the reader also leaves it when a part
    // inside failed to decode.
    if (!coder.endObject() || !ok)
        return false;
    m_iDocVersion = version;
    m_PageSettings = std::move(settings);
    m_pShapeObj = std::move(first);
    m_pShapeObjRight = std::move(right);
    m_blIsRightPos = isRightPos;
    return true;
}

// --- page settings ------------------------------------------------------------------------------

void CCanvasData::setPageSettings(const CPageSettings& settings)
{
    // A new record replaces the old one instead of being written into it, so other holders of the
    // old record keep their values. The backgrounds are not resized here; setCanvasSize is the
    // method that changes settings and rectangles together.
    m_PageSettings = std::make_shared<CPageSettings>(settings);
}

CPageSettings& CCanvasData::settings()
{
    // After retrieveData the snapshot (kept for redo) holds the same record, and a caller
    // may keep a view of it; a change made here must alter neither.
    if (m_PageSettings.use_count() > 1)
        m_PageSettings = std::shared_ptr<CPageSettings>(m_PageSettings->Clone1());
    return *m_PageSettings;
}

void CCanvasData::setCanvasOutlineWidth(int width)
{
    settings().setOutlineWidth(width);
    m_pShapeObj->setProperty(PROP_INNER_OUTLINE_SIZE, width);
}

void CCanvasData::setCanvasOutlineColor(const QColor& color)
{
    settings().setOulineColor(color);
    // The colour is stored in the settings in any case, but is applied to a shape only when the
    // chosen half has one.
    if (CPaintShape* shape = currentBackground()) {
        // The outline is switched to a solid fill before it gets its colour, since a single colour
        // is the argument of a solid fill.
        shape->setPatternTypeForOutline(PROP_INNER_OUTLINE, FILL_TYPE_SOLID);
        shape->setPatternArgumentForOutline(PROP_INNER_OUTLINE, color);
    }
}

// --- backgrounds --------------------------------------------------------------------------------

FOLRect CCanvasData::getCanvasRect() const
{
    return m_pShapeObj->getPosition();
}

void CCanvasData::setCanvasRect(const FOLRect& rect)
{
    m_pShapeObj->setPosition(rect);
}

// Halves the first background's rectangle and keeps its origin. With a spread at (-400, -300) of
// 800 by 600 the left page is (-400, -300) of 400 by 600.
FOLRect CCanvasData::getLeftPage() const
{
    FOLRect r = m_pShapeObj->getPosition();
    r.size.width *= 0.5f;
    return r;
}

FOLRect CCanvasData::getRightPage() const
{
    FOLRect r = m_pShapeObj->getPosition();
    // The origin has to move before the width is halved, as the shift is half of the full width. A
    // spread at x -400 and 800 wide gives a right page at x 0 and 400 wide.
    r.origin.x += 0.5f * r.size.width;
    r.size.width *= 0.5f;
    return r;
}

// Null when the right half is chosen on a canvas without a right background, which setIsRightPos
// and releaseRightRect both allow. Callers therefore test the result before use.
CPaintShape* CCanvasData::currentBackground() const
{
    return m_blIsRightPos ? m_pShapeObjRight.get() : m_pShapeObj.get();
}

// Sets the position and the base rectangle to the same right page, so that the two agree. It reads
// the first background, whose position must be up to date by then.
void CCanvasData::placeRight(CPaintShape& shape) const
{
    const FOLRect right = getRightPage();
    shape.setPosition(right);
    shape.setBaseRect(right);
}

std::unique_ptr<CPaintShape> CCanvasData::makeRightBackground() const
{
    auto shape = std::make_unique<CPaintShape>(true);
    placeRight(*shape);
    return shape;
}

// Replaces the background of the chosen half and takes ownership of the shape; null is ignored. On
// the right the new shape is moved to the right page, while on the left it keeps the position it
// came with.
void CCanvasData::setShapeObj(std::unique_ptr<CPaintShape> shape)
{
    if (!shape)
        return;
    if (m_blIsRightPos) {
        // It stays a page background, so that it is cached, scaled and replaced like the
        // other half.
        shape->m_bIsForCanvas = true;
        placeRight(*shape);
        m_pShapeObjRight = std::move(shape);
        return;
    }
    // The half state belongs to the canvas rather than to the new shape. Without this, replacing
    // the first background of a split spread could make it paint across both halves.
    if (m_pShapeObj)
        shape->setBlHalf(m_pShapeObj->getBlHalf());
    m_pShapeObj = std::move(shape);
}

void CCanvasData::setShapeObjRight(std::unique_ptr<CPaintShape> shape)
{
    if (!shape)
        return;
    placeRight(*shape);
    m_pShapeObjRight = std::move(shape);
    // With a right half present the first background must paint its left half only. The chosen
    // half does not change here, so later fill edits still go where they went before.
    m_pShapeObj->setBlHalf(true);
}

int CCanvasData::getFillTypeOf(int index) const
{
    if (index == -1 || index == 0)
        return m_pShapeObj->getFillType();
    if (index == 1 && m_pShapeObjRight)
        return m_pShapeObjRight->getFillType();
    return -1;
}

// --- fills of the current background ------------------------------------------------------------

void CCanvasData::setPatternArgumentForFill(const QColor& color)
{
    if (CPaintShape* shape = currentBackground())
        shape->setPatternArgumentForFill(color);
}

void CCanvasData::setPatternArgumentForFill(const std::string& texturePath)
{
    if (CPaintShape* shape = currentBackground())
        shape->setPatternArgumentForFill(texturePath);
}

void CCanvasData::setPatternArgumentForFill(int gradientMode, const QColor& color1, const QColor& color2, int,
                                            int, int)
{
    // A background is never tiled: it spans its page.
    if (CPaintShape* shape = currentBackground())
        shape->setPatternArgumentForFill(gradientMode, color1, color2, BRUSH_MODE_NORMAL, 0, 0);
}

// The brush mode and tile size passed in are ignored here too, for the same reason as with
// gradients.
void CCanvasData::setPatternArgumentForFill(const std::string& texturePath, int, int, int)
{
    if (CPaintShape* shape = currentBackground())
        shape->setPatternArgumentForFill(texturePath, BRUSH_MODE_NORMAL, 0, 0);
}

void CCanvasData::setPatternTypeForFill(int fillType)
{
    if (CPaintShape* shape = currentBackground())
        shape->setPatternTypeForFill(fillType);
}

void CCanvasData::setPatternArgumentForOutline(const QColor& color)
{
    if (CPaintShape* shape = currentBackground())
        shape->setPatternArgumentForOutline(PROP_INNER_OUTLINE, color);
}

void CCanvasData::SetPatternTypeForOutline(int fillType)
{
    if (CPaintShape* shape = currentBackground())
        shape->setPatternTypeForOutline(PROP_INNER_OUTLINE, fillType);
}

// Returns 0 when the chosen half has no background, whereas getFillTypeOf reports a missing one as
// -1.
int CCanvasData::getFillType() const
{
    const CPaintShape* shape = currentBackground();
    return shape ? shape->getFillType() : 0;
}

std::string CCanvasData::getTextureFillFileName() const
{
    const CPaintShape* shape = currentBackground();
    return shape ? shape->getStringPropertyValue(PROP_TEXTURE_FILE) : std::string();
}

void CCanvasData::setShapeModifiedFlag(bool changed)
{
    if (CPaintShape* shape = currentBackground())
        shape->m_bValueChanged = changed;
}

// --- spread and size ------------------------------------------------------------------------------

void CopyBackgroundFill(const CPaintShape& source, CPaintShape& target, int brushModeForTexture)
{
    const int type = source.getFillType();
    // The type is set before its arguments. For a type outside the three cases below, the type is
    // all that is copied: the function returns before it reaches the mirror flag.
    target.setPatternTypeForFill(type);
    switch (type) {
    case FILL_TYPE_SOLID:
        target.setPatternArgumentForFill(source.getShapeSolidColor());
        break;
    case FILL_TYPE_GRADIENT:
        target.setPatternArgumentForFill(source.getShapeGradientFillMode(), source.getShapeGradientStartColor(),
                                         source.getShapeGradientEndColor(), BRUSH_MODE_NORMAL, 0, 0);
        break;
    case FILL_TYPE_TEXTURE:
        target.setPatternArgumentForFill(source.getStringPropertyValue(PROP_TEXTURE_FILE), brushModeForTexture, 0,
                                         0);
        break;
    default:
        return;
    }
    // A fill mirrored with its page stays mirrored wherever it moves.
    const CFillPattern* from = source.getFillPattern();
    // The target's pattern is fetched after the setters above have run, so the flag lands on the
    // pattern that the target ends up with.
    CFillPattern* to = target.getFillPattern();
    if (from && to)
        to->m_bFlipFillingFlag = from->m_bFlipFillingFlag;
}

// Prepares the canvas for content on the left, the right or both halves; the caller sets the fill
// afterwards. Left is tested first and either source is enough: template right with page left
// still takes the left branch. Without an application context the template counts as both, and
// pagePosition alone decides.
void CCanvasData::initializeRightRectForPage(int pagePosition)
{
    const CApplicationContext* context = CApplicationContext::shared();
    const int templatePosition = context ? context->templatePagePosition() : PAGE_POSITION_BOTH;
    if (templatePosition == PAGE_POSITION_LEFT || pagePosition == PAGE_POSITION_LEFT) {
        m_blIsRightPos = false;
        m_pShapeObj->setBlHalf(true);
        // On a spread that is already split the right half has a fill of its own, which must not
        // be overwritten by the left one.
        if (m_pShapeObjRight)
            return;
        // The caller then gives the first background the new fill; the right half keeps
        // the old one.
        m_pShapeObjRight = makeRightBackground();
        CopyBackgroundFill(*m_pShapeObj, *m_pShapeObjRight, BRUSH_MODE_9021);
        m_pShapeObjRight->m_bValueChanged = true;
    } else if (templatePosition == PAGE_POSITION_RIGHT || pagePosition == PAGE_POSITION_RIGHT) {
        m_pShapeObj->m_bValueChanged = true;
        m_pShapeObj->setBlHalf(true);
        if (!m_pShapeObjRight)
            m_pShapeObjRight = makeRightBackground();
        // From here on, fill edits reach the right background. No fill is copied into a newly made
        // one, unlike in the left branch, because the caller's fill is meant for this half.
        m_blIsRightPos = true;
    } else {
        m_blIsRightPos = false;
        m_pShapeObj->setBlHalf(false);
        // One background for the whole spread again: the first one paints its full width and the
        // right one is dropped along with its fill.
        m_pShapeObjRight.reset();
    }
}

bool CCanvasData::flipCanvas()
{
    if (!m_pShapeObjRight)
        return false;
    // The right fill is saved in a temporary shape, since the second copy overwrites it. With red
    // on the left and blue on the right: blue is saved, the right becomes red, then the left
    // becomes blue. A texture that moves to the right gets brush mode 9021, as when the spread is
    // first split.
    CPaintShape oldRight(true);
    CopyBackgroundFill(*m_pShapeObjRight, oldRight, BRUSH_MODE_NORMAL);
    CopyBackgroundFill(*m_pShapeObj, *m_pShapeObjRight, BRUSH_MODE_9021);
    CopyBackgroundFill(oldRight, *m_pShapeObj, BRUSH_MODE_NORMAL);
    m_pShapeObj->m_bValueChanged = true;
    m_pShapeObjRight->m_bValueChanged = true;
    return true;
}

void CCanvasData::setCanvasSize(const FOLSize& size)
{
    CPageSettings& page = settings();
    // Fractions are cut off here, and the rectangle below is built from the values read back from
    // the settings, so that the background and the record agree.
    page.setWidth(int(size.width));
    page.setHeight(int(size.height));
    const float w = float(page.getWidth());
    const float h = float(page.getHeight());
    // Half the size minus the size is minus half the size, which centres the page on the origin. A
    // page of 800 by 600 gets the rectangle (-400, -300) of 800 by 600.
    const FOLRect rect = FOLMakeRect(0.5f * w - w, 0.5f * h - h, w, h);
    m_pShapeObj->setPosition(rect);
    m_pShapeObj->setBaseRect(rect);
    // This has to follow the new position of the first background, from which the right page is
    // computed.
    if (m_pShapeObjRight)
        placeRight(*m_pShapeObjRight);
}

void CCanvasData::getCanvasSize(FOLSize& size, int nPageIndex) const
{
    // The page shown in the view is not necessarily this one (an export renders other pages).
    const CApplicationContext* context = CApplicationContext::shared();
    // The cover size needs all of these conditions together. Without an application context the
    // page's own size is returned.
    if (context && context->hasCoverPage() && nPageIndex == 0 && !context->isPageSizeExport()) {
        size = FOLSize{float(context->coverPageWidth()), float(context->coverPageHeight())};
        return;
    }
    size = FOLSize{float(m_PageSettings->getWidth()), float(m_PageSettings->getHeight())};
}

// --- painting and caches ------------------------------------------------------------------------

bool CCanvasData::burnBackground(CPaintShape& shape, QPainter& painter, int iMapMode, bool bExport)
{
    if (!bExport)
        return shape.Burn(painter, iMapMode);
    // The export's own bitmap: the page view keeps its working-size one.
    if (!shape.createBitmapOfObject(true, iMapMode) || !shape.exportRendering().bitmap)
        return false;
    const CObjectRendering& rendering = shape.exportRendering();
    painter.drawImage(toQRect(rendering.position), rendering.image);
    // The export rendering is dropped only after it has been drawn, because the reference above
    // points into it.
    shape.releaseExportRendering();
    return true;
}

void CCanvasData::PaintCanvas(QPainter& painter, int iMapMode, bool bExport)
{
    // A background that cannot be painted shows as white paper rather than as a hole. Only
    // this picture is white: the background keeps the user's fill, so that saving the page
    // loses nothing and the fill shows again once it can be painted.
    for (CPaintShape* shape : {m_pShapeObj.get(), m_pShapeObjRight.get()}) {
        if (!shape || burnBackground(*shape, painter, iMapMode, bExport))
            continue;
        // The first background's position spans the whole spread even when it paints only its left
        // half. The white is therefore limited to the left page, and the right half is left to its
        // own background.
        const bool leftHalfOnly = shape == m_pShapeObj.get() && shape->getBlHalf();
        painter.fillRect(toQRect(Normalized(leftHalfOnly ? getLeftPage() : shape->getPosition())), kOpaqueWhite);
    }
}

// The records carry no marker for the split here, so reading relies on the canvas being split as
// it was when they were written. If the first background fails, the right one is not attempted.
bool CCanvasData::readWritePageImageData(CxFile& file, bool bStore)
{
    if (!m_pShapeObj->readWriteImageData(file, bStore))
        return false;
    return !m_pShapeObjRight || m_pShapeObjRight->readWriteImageData(file, bStore);
}
