#include "FOLPageRelayout.h"

#include "CCanvasData.h"
#include "CCommonInterface.h"
#include "CPaintMultiLineText.h"
#include "CPaintPhoto.h"
#include "CPaintShape.h"
#include "CPaintText.h"
#include "CxImage.h"
#include "PaintPropertyId.h"

#include <QFontMetricsF>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>

namespace {

bool usable(FOLSize size)
{
    return std::isfinite(size.width) && std::isfinite(size.height) && size.width >= 1 && size.height >= 1
        && size.width < 1e6f && size.height < 1e6f;
}

// The object's new place on its half of a spread (-1 left, 1 right page).
float onPageHalf(float x, float width, int position, const FOLRect& canvas)
{
    const float w = canvas.size.width;
    if (position == -1) {
        x -= 0.25f * w;
        if (canvas.origin.x > x)
            x = canvas.origin.x;
        if (x + width > 0)
            x -= x + width;
    } else if (position == 1) {
        x += 0.25f * w;
        if (x + width > 0.5f * w)
            x -= x + width - 0.5f * w;
        if (x < 0)
            x = 0;
    }
    return x;
}

float halfShift(int position, const FOLRect& canvas)
{
    return position == -1 ? -0.25f * canvas.size.width : position == 1 ? 0.25f * canvas.size.width : 0;
}

// A new crop of the picture with the frame's aspect ratio, centred; false, and the crop
// as it was, when the picture cannot be read.
bool recropPhoto(CPaintPhoto& photo, const std::string& path, const FOLSize& frame)
{
    tagCxImageHeader header;
    const CxImage image(path.c_str(), header);
    if (header.width <= 0 || header.height <= 0)
        return false;
    const FOLSize picture{float(header.width), float(header.height)};
    FOLSize reduced = picture;
    FOLPoint cut;
    CCommonInterface::PersistRatio(frame, reduced, cut);
    photo.m_rcShapeRect = FOLMakeRect((picture.width - reduced.width) * 0.5f, (picture.height - reduced.height) * 0.5f,
                                      reduced.width, reduced.height);
    photo.m_iShape = 1;
    photo.m_iRotateAngelB4Crop = 0;
    photo.m_rcBackupBaseRect = FOLRect{};
    photo.m_bValueChanged = true;
    photo.m_pBmpImage.reset();
    return true;
}

// The limits are those of the effect panels' sliders; a line's width shares the outline's.
constexpr int kOutlineLimit = 100, kGlowLimit = 250;

// With a parent album's page width: truncated, and kept as it was when the result leaves
// 0..limit.
void scaleEffect(CPaintObj& object, bool present, PaintPropertyId id, float factor, int limit)
{
    if (!present)
        return;
    const double scaled = std::trunc(double(object.getIntPropertyValue(id)) * double(factor));
    if (scaled >= 0 && scaled <= double(limit))
        object.setProperty(id, int(scaled));
}

void scaleEffects(CPaintObj& object, float factor)
{
    scaleEffect(object, object.outerOutlineData() != nullptr, PROP_OUTER_OUTLINE_SIZE, factor, kOutlineLimit);
    scaleEffect(object, object.innerOutlineData() != nullptr, PROP_INNER_OUTLINE_SIZE, factor, kOutlineLimit);
    scaleEffect(object, object.centerOutlineData() != nullptr, PROP_CENTER_OUTLINE_SIZE, factor, kOutlineLimit);
    scaleEffect(object, object.shadowData() != nullptr, PROP_SHADOW_DEPTH, factor, kOutlineLimit);
    scaleEffect(object, object.glowData() != nullptr, PROP_INNER_GLOW_SIZE, factor, kGlowLimit);
    scaleEffect(object, object.glowData() != nullptr, PROP_OUTER_GLOW_SIZE, factor, kGlowLimit);
}

// The size that prints as wide at the new resolution as the size did at the old one, where
// the renderer draws a size s as s + margin page pixels: rounded, held within 1..limit (an
// effect that is there stays there).
void keepPrintedWidth(CPaintObj& object, bool present, PaintPropertyId id, double ratio, double margin, int limit)
{
    if (!present)
        return;
    const int was = object.getIntPropertyValue(id);
    if (was <= 0)
        return;
    object.setProperty(id, int(std::clamp(std::lround(ratio * (was + margin) - margin), 1L, long(limit))));
}

// A new resolution keeps every effect's printed width. Outlines are drawn with a stroke of
// the thickness plus 5 page pixels; an object's outer outline reaches the thickness plus 2.5
// beyond its edge (its stroke also lies 2.5 over the object), and that reach is what is kept. A
// line's width and a text's shadow depth are page pixels. Each follows the resolutions' ratio;
// one held at its limit prints narrower than before. Glows, and the shadows of all but texts,
// are measured against the object's own size, which the ratio scales already, and a feather or
// a blur grows with the object's bitmap on export: they stay as they are.
void keepPrintedEffects(CPaintObj& object, double ratio)
{
    const bool text = object.objectKind() == PaintObjectKind::Text;
    keepPrintedWidth(object, object.outerOutlineData() != nullptr, PROP_OUTER_OUTLINE_SIZE, ratio, text ? 5 : 2.5,
                     kOutlineLimit);
    keepPrintedWidth(object, object.innerOutlineData() != nullptr, PROP_INNER_OUTLINE_SIZE, ratio, 5, kOutlineLimit);
    keepPrintedWidth(object, object.centerOutlineData() != nullptr, PROP_CENTER_OUTLINE_SIZE, ratio, 5, kOutlineLimit);
    keepPrintedWidth(object, text && object.shadowData() != nullptr, PROP_SHADOW_DEPTH, ratio, 0, kOutlineLimit);
    keepPrintedWidth(object, object.objectKind() == PaintObjectKind::Line, PROP_LINE_SIZE, ratio, 0, kOutlineLimit);
}

// The height a block's lines take at the given resolution, wrapped in the given width; 0 when
// there is nothing to measure (no text, or no fonts without a GUI application).
float linesHeight(const CPaintMultiLineText& block, float width, int dpi)
{
    if (block.getTextString().empty() || !QGuiApplication::instance() || width <= 0)
        return 0;
    const QFontMetricsF metrics(block.fontForResolution(dpi));
    return float(metrics
                     .boundingRect(QRectF(0, 0, width, 1e6), int(Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap),
                                   QString::fromStdString(block.getTextString()))
                     .height());
}

// A block's letters follow the printed width and its box grows with them; but the box stays on
// a page that became flatter, and keeps room for every line it showed: where the page's height
// cannot hold them, the letters shrink instead.
void fitBlock(CPaintMultiLineText& block, const FOLRect& was, FOLRect& box, FOLSize oldPage, FOLSize newPage,
              int oldDPI, int newDPI, float pointFactor)
{
    const float oldNeed = linesHeight(block, was.size.width, oldDPI);
    const bool allShown = oldNeed > 0 && oldNeed <= was.size.height;
    float points = block.getFontSize() * pointFactor;
    if (box.size.height > newPage.height && box.size.height > 0) {
        points *= newPage.height / box.size.height;
        box.size.height = newPage.height;
    }
    block.setFontSize(points);
    // Letters do not scale exactly with their size (hinting): a line may wrap anew or the
    // lines grow by a pixel.
    for (int tries = 0; allShown && tries < 50; ++tries) {
        const float need = linesHeight(block, box.size.width, newDPI);
        if (need <= box.size.height)
            break;
        if (need <= newPage.height) {
            box.size.height = std::ceil(need);
            break;
        }
        block.setFontSize(block.getFontSize() * 0.98f);
    }
    // A box that was on its page stays on it.
    const float oldBottom = oldPage.height / 2, newBottom = newPage.height / 2;
    if (was.origin.y >= -oldBottom && was.origin.y + was.size.height <= oldBottom) {
        if (box.origin.y + box.size.height > newBottom)
            box.origin.y = newBottom - box.size.height;
        if (box.origin.y < -newBottom)
            box.origin.y = -newBottom;
    }
}

} // namespace

bool FOLRearrangeObjects(const std::vector<std::shared_ptr<CPaintObj>>& objects, const CCanvasData& canvas, FOLSize oldSize,
                         FOLSize newSize, const FOLRelayoutOptions& options, std::string* error)
{
    // Checked before anything moves, so a page is never left half re-laid.
    if (!usable(oldSize) || !usable(newSize)) {
        if (error)
            *error = "The page cannot be re-laid: its old or new size is not a usable page size.";
        return false;
    }
    const float fx = newSize.width / oldSize.width;
    const float fy = newSize.height / oldSize.height;
    const bool sameAspect = oldSize.width / oldSize.height == newSize.width / newSize.height;
    const FOLRect canvasRect = canvas.getCanvasRect();
    const float oldWidth = std::trunc(oldSize.width);
    const int position = options.pagePosition;
    // A font size is in points, drawn at the page's resolution: it follows the printed width,
    // which is the pixel width only while both pages share their resolution.
    const int newDPI = canvas.getDPI();
    const double exactPointRatio = options.oldDPI > 0 && newDPI > 0 ? double(options.oldDPI) / double(newDPI) : 1.0;
    const float pointRatio = float(exactPointRatio);
    // The resolution a block is drawn at when its page gives none.
    const int dpi = newDPI > 0 ? newDPI : 72;
    // Outlines, lines and a text's shadow are drawn in page pixels: at a new resolution they
    // follow it, or they would print thinner or thicker than before.
    const bool newResolution = !options.forParentAlbum && options.oldDPI > 0 && newDPI > 0 && options.oldDPI != newDPI;
    const double resolutionRatio = newResolution ? double(newDPI) / double(options.oldDPI) : 1.0;

    for (const auto& object : objects) {
        if (!object)
            continue;
        const PaintObjectKind kind = object->objectKind();
        const bool isText = kind == PaintObjectKind::Text;
        // A block's letters grow with the page width (below): its box grows with them in
        // both directions, or a page that became flatter would cut off its last lines.
        const bool isBlock = kind == PaintObjectKind::MultiLineText;
        const float fh = isBlock ? fx : fy;
        const FOLRect pos = object->getPosition();
        FOLRect moved = FOLMakeRect(pos.origin.x * fx, pos.origin.y * fy, pos.size.width * fx, pos.size.height * fh);
        if (isText)
            moved.size = pos.size;
        if (isBlock)
            fitBlock(static_cast<CPaintMultiLineText&>(*object), pos, moved, oldSize, newSize,
                     options.oldDPI > 0 ? options.oldDPI : dpi, dpi, newSize.width / oldSize.width * pointRatio);
        // The block's base rectangle keeps the box's proportions to it.
        const float blockGrowth = isBlock && pos.size.height != 0 ? moved.size.height / (pos.size.height * fh) : 1;
        if (!options.forParentAlbum && !options.keepPagePosition)
            moved.origin.x = onPageHalf(moved.origin.x, moved.size.width, position, canvasRect);
        object->setPosition(moved);

        const bool rotated = object->getIntPropertyValue(PROP_ROTATION_ANGLE) != 0;
        if (rotated) {
            const FOLRect base = object->getBaseRect();
            FOLRect scaled = FOLMakeRect(base.origin.x * fx + halfShift(position, canvasRect), base.origin.y * fy,
                                         base.size.width * fx, base.size.height * fh * blockGrowth);
            if (isText)
                scaled.size = base.size;
            object->setBaseRect(scaled);
        } else {
            object->setBaseRect(moved);
        }
        if (newResolution)
            keepPrintedEffects(*object, resolutionRatio);

        if (kind == PaintObjectKind::Photo) {
            auto& photo = static_cast<CPaintPhoto&>(*object);
            if (sameAspect)
                continue;
            if (photo.m_nPaintImg == 1) {
                photo.m_bValueChanged = true;
                photo.updateBaseRect();
                photo.notifyOutline();
                continue;
            }
            if (recropPhoto(photo, photo.getPhotoFileName(),
                            rotated ? photo.getBaseRect().size : photo.getPosition().size))
                photo.m_blResize = true;
        } else if (isText) {
            // The text keeps its size relative to the printed width, in whole points. The
            // whole-pixel widths give the printed widths only to within a pixel each: a size
            // that comes that close to a whole point is that point, not the one below it, or a
            // change of resolution alone would take a point off many a text.
            auto& text = static_cast<CPaintText&>(*object);
            const double newWidth = std::trunc(double(newSize.width));
            const double scaled = newWidth * text.getFontSize() / oldWidth * exactPointRatio;
            const double slack = scaled * (1.0 / oldWidth + 1.0 / newWidth);
            text.setFontSize(float(std::trunc(scaled + slack)));
            if (options.textResized)
                options.textResized(text);
            text.m_bValueChanged = true;
        } else if (kind == PaintObjectKind::Shape) {
            object->m_bValueChanged = true;
            object->notifyOutline();
            object->updateBaseRect();
        }
        object->m_bValueChanged = true;
        object->notifyOutline();
        if (options.forParentAlbum)
            scaleEffects(*object, fx);
    }
    return true;
}

void FOLFlipObjectArrangements(const std::vector<std::shared_ptr<CPaintObj>>& objects, CCanvasData& canvas, unsigned vertical,
                               int pageIndex)
{
    FOLSize size;
    canvas.getCanvasSize(size, pageIndex);
    const FOLPoint origin{-size.width / 2, -size.height / 2};
    const auto reflect = [&](FOLRect r) {
        if (vertical)
            r.origin.y = (size.height + origin.y) - (r.origin.y + r.size.height) + origin.y;
        else
            r.origin.x = (size.width + origin.x) - (r.origin.x + r.size.width) + origin.x;
        return r;
    };
    for (const auto& object : objects) {
        if (!object)
            continue;
        object->setPosition(reflect(object->getPosition()));
        object->setBaseRect(reflect(object->getBaseRect()));
        object->updateFlipObjectFlag();
        if (object->objectKind() == PaintObjectKind::Text)
            static_cast<CPaintText&>(*object).updateFlipTextFlag();
        else if (object->objectKind() == PaintObjectKind::Shape)
            static_cast<CPaintShape&>(*object).updateFlipShapeFlag();
        if (const int dx = object->getIntPropertyValue(PROP_SKEW_DELTA_X))
            object->setProperty(PROP_SKEW_DELTA_X, -dx);
        if (const int angle = object->getIntPropertyValue(PROP_ROTATION_ANGLE))
            object->setProperty(PROP_ROTATION_ANGLE, -angle);
        object->updateBaseRect();
        object->notifyOutline();
        object->m_bValueChanged = true;
    }
    if (canvas.getShapeObjRight())
        canvas.flipCanvas();
    canvas.updateFlipShapeFlag();
    canvas.setShapeModifiedFlag(true);
}

bool FOLReplacePhotoPicture(CPaintPhoto& photo, const std::string& path)
{
    const bool angled = photo.getIntPropertyValue(PROP_ROTATION_ANGLE) != 0;
    const FOLSize frame = angled && !photo.m_bRotation ? photo.getPosition().size : photo.getBaseRect().size;
    const std::string previous = photo.getPhotoFileName();
    photo.setPhotoFileName(path);
    if (!recropPhoto(photo, path, frame)) {
        photo.setPhotoFileName(previous);
        return false;
    }
    return true;
}
