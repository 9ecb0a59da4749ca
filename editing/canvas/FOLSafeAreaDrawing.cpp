/*
 * Paints the product's guides over a page: the coloured bands along its edges, the fold, the safe
 * frame, and the rectangles with pictures or fills that the product defines. FOLDrawSafeArea walks
 * the page's display sides, turns each width into page pixels and chooses by alignment code what
 * to draw, handing the edge bands back to the caller. FOLDisplayConfigOnCanvas does the same for
 * the display rectangles, choosing by fill type. Each has a short form that looks up the
 * resolution or the picture folder and passes it to the full one. Line widths are divided by the
 * zoom, so the zoom must not be 0.
 */
#include "FOLSafeAreaDrawing.h"

#include "CAlbumConfigData.h"
#include "CConfigFillPattern.h"
#include "CDisplaySides.h"
#include "FOLApplicationFolder.h"
#include "FOLCoverDisplay.h"
#include "FOLPageModel.h"
#include "FOLUnits.h"
#include "TEDrawGradient.h"

#include <QDebug>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QSet>

#include <cmath>

namespace {

QRectF toQt(const FOLRect& r)
{
    return QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height);
}

// A dashed pen of `width` page pixels; Qt counts dash lengths in pen widths, the page in
// page pixels.
QPen dashedPen(const QColor& color, qreal width, std::initializer_list<qreal> lengths)
{
    // Flat caps keep the dashes at their given length, where square caps would lengthen each by a
    // pen width. With a width of 4, a dash of 120 page pixels becomes 30 in Qt's count.
    QPen pen(color, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    QList<qreal> pattern;
    for (qreal length : lengths)
        pattern << length / width;
    if (!pattern.isEmpty())
        pen.setDashPattern(pattern);
    return pen;
}

// The outline of a rectangle; one of zero width or height is the line it is.
void strokeOutline(QPainter& painter, const QRectF& r)
{
    if (r.width() == 0 || r.height() == 0)
        painter.drawLine(r.topLeft(), r.bottomRight());
    else
        painter.drawRect(r);
}

// A side without a fill pattern gives a fully transparent colour, so its band is still recorded
// but does not show. The opacity is a percentage: 40 becomes an alpha of 0.4, and values outside 0
// to 100 are clamped. It replaces any alpha the solid colour had.
QColor bandColor(const CDisplaySides& side)
{
    const CConfigFillPattern* fill = side.getfillPattern();
    if (!fill)
        return QColor::fromRgbF(0, 0, 0, 0);
    QColor color = fill->getFillPattSolid().toRgb();
    color.setAlphaF(std::clamp(fill->getFillPattopacity() / 100.0f, 0.0f, 1.0f));
    return color;
}

// Gives 0 when no page is selected.
float selectedPageDpi()
{
    const auto page = CAlbumConfigData::sharedInstance().getSelectedPageObject();
    return page ? static_cast<float>(page->getDPI()) : 0.0f;
}

// The fold is two gradients of half the width each, meeting at cx. The second takes the same
// colours in reverse, which makes the two halves mirror each other.
void drawFold(QPainter& painter, float cx, float top, float height, float width)
{
    const float half = width / 2;
    const QColor black = QColor::fromRgbF(0, 0, 0, 0.9f);
    const QColor grey = QColor::fromRgbF(0.74f, 0.74f, 0.74f, 0.5f);
    TEDrawGradient::gradientWithBeginningColor(black, grey).fillRect(painter, QRectF(cx, top, half, height), 0);
    TEDrawGradient::gradientWithBeginningColor(grey, black).fillRect(painter, QRectF(cx - half, top, half, height), 0);
}

void drawSafeFrame(QPainter& painter, const CDisplaySides& side, float zoomScale, const FOLRect& page, float l21,
                   float l22, float l23, float l24)
{
    const COutline* outline = side.getOutlin();
    // A side without an outline, or an outline without a colour, is drawn in black with a plain
    // solid line.
    QColor color = outline && outline->getOutlinecolor() ? outline->getOutlinecolor()->toRgb() : QColor(Qt::black);
    color.setAlphaF(1);
    const int type = outline ? outline->getOutlineType() : 0;
    // Dividing by the zoom keeps the line one screen pixel thick on a painter scaled by that zoom:
    // at 0.25 the pen is 4 page pixels wide.
    qreal width = 1.0 / zoomScale;
    QPen pen(color, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    if (type == 2) {
        pen = dashedPen(color, width, {25, 25});
    } else if (type == 3) {
        // The width changes before the pen is built, because dashedPen converts its lengths with
        // it.
        width = 2.0 / zoomScale;
        pen = dashedPen(color, width, {120, 30});
    }
    const float ox = page.origin.x, oy = page.origin.y, w = page.size.width, h = page.size.height;
    painter.save();
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    strokeOutline(painter, QRectF(ox + l21, oy + l23, 0, h - l23 - l24));
    strokeOutline(painter, QRectF(ox + w - l22, oy + l23, 0, h - l23 - l24));
    strokeOutline(painter, QRectF(ox + l21, oy + h - l23, w - l21 - l22, 0));
    strokeOutline(painter, QRectF(ox + l21, oy + l24, w - l21 - l22, 0));
    painter.restore();
}

} // namespace

// Converts the side's width to pixels and rounds up only when the next whole pixel is less than
// half a pixel away. So 12.7 becomes 13, while 12.3 and 12.5 stay as they are.
float FOLSafeAreaBandWidth(const CDisplaySides& side, float dpi)
{
    const float v = convert_Units(side.getDispSidesUnit(), PAGE_UNIT_PIXELS, side.getDispSidesWidth(), dpi, false);
    const float up = std::ceil(v);
    return up - v < 0.5f ? up : v;
}

void FOLDrawSafeArea(QPainter& painter, const FOLPageModel& page, float zoomScale, const FOLRect& pageRect,
                     FOLSafeAreaBands& bands)
{
    FOLDrawSafeArea(painter, page, zoomScale, pageRect, bands, selectedPageDpi());
}

// The sides are handled in list order, and that order matters: codes 21 to 23 only store their
// widths, and code 24 draws the frame with what has been stored so far. An inset that comes after
// 24 has no effect on that frame, and one that is absent counts as 0.
void FOLDrawSafeArea(QPainter& painter, const FOLPageModel& page, float zoomScale, const FOLRect& pageRect,
                     FOLSafeAreaBands& bands, float dpi)
{
    const float ox = pageRect.origin.x, oy = pageRect.origin.y;
    const float w = pageRect.size.width, h = pageRect.size.height;
    const float cx = ox + w / 2;
    float l21 = 0, l22 = 0, l23 = 0;
    for (const auto& side : page.displaySides()) {
        if (!side)
            continue;
        const float l = FOLSafeAreaBandWidth(*side, dpi);
        // Stays null for the fold, the frame codes and unknown codes, which therefore fill no
        // band. A region without a side in the list keeps the value the caller passed in, and with
        // two sides of one alignment both are painted but the later one is recorded.
        FOLRect* field = nullptr;
        FOLRect band;
        switch (side->getDispSidesAlignment()) {
        case 1:
            field = &bands.m_leftRegion;
            band = FOLMakeRect(ox, oy, l, h);
            break;
        case 2:
            field = &bands.m_rightRegion;
            band = FOLMakeRect(ox + w - l, oy, l, h);
            break;
        case 3:
            field = &bands.m_topRegion;
            band = FOLMakeRect(ox, oy, w, l);
            break;
        case 4:
            field = &bands.m_bottomRegion;
            band = FOLMakeRect(ox, oy + h - l, w, l);
            break;
        case 5:
            drawFold(painter, cx, oy, h, l);
            break;
        case 21:
            l21 = l;
            break;
        case 22:
            l22 = l;
            break;
        case 23:
            l23 = l;
            break;
        case 24:
            drawSafeFrame(painter, *side, zoomScale, pageRect, l21, l22, l23, l);
            break;
        default:
            break;
        }
        if (field) {
            *field = band;
            // Filled twice on purpose: the bands show with the compounded opacity the
            // product's catalogue was made for.
            const QColor color = bandColor(*side);
            // Two fills at an alpha of 0.5 cover the page to 0.75, so dropping either one would
            // make the bands visibly paler.
            QPainterPath path;
            path.addRect(toQt(band));
            painter.fillPath(path, color);
            painter.fillRect(toQt(band), color);
        }
    }
}

void FOLDisplayConfigOnCanvas(QPainter& painter, const FOLPageModel& page, float zoomScale, const FOLRect& pageRect)
{
    const CAlbumConfigData& chosen = CAlbumConfigData::sharedInstance();
    FOLDisplayConfigOnCanvas(painter, page, zoomScale, pageRect, FOLProductImageFolder(chosen, FOLApplicationFolder()));
}

// Draws the rectangles in list order, so a later one covers an earlier one where they overlap.
// Empty entries and those without a fill pattern are skipped.
void FOLDisplayConfigOnCanvas(QPainter& painter, const FOLPageModel& page, float zoomScale, const FOLRect& pageRect,
                              const std::filesystem::path& imageFolder)
{
    const float ox = pageRect.origin.x, oy = pageRect.origin.y;
    for (const auto& rect : page.displayRects()) {
        if (!rect)
            continue;
        // Only the print values 0 and 1 are shown here; a rectangle with any other value is passed
        // over.
        const signed char print = static_cast<signed char>(rect->getetPrint());
        if (print != 0 && print != 1)
            continue;
        const CConfigFillPattern* fill = rect->getfillPattern();
        if (!fill)
            continue;
        const FOLRect r = rect->getRect();
        // Adds the page's origin to the rectangle: one at 10, 20 on a page that starts at 100, 50
        // lands at 110, 70.
        const QRectF shifted(r.origin.x + ox, r.origin.y + oy, r.size.width, r.size.height);
        switch (fill->getFillPatternType()) {
        case 3: {
            // Joining paths this way lets an absolute file name replace the folder altogether.
            const QString file = QString::fromStdString((imageFolder / fill->getFillPattFileName().toStdString()).string());
            const QImage image(file);
            if (!image.isNull()) {
                painter.drawImage(shifted, image);
            } else {
                // Drawn at every repaint: said once.
                thread_local QSet<QString> missing;
                // The set is keyed by full path and lives as long as the thread, so each
                // unreadable picture is reported once per thread, even if several pages use it.
                if (!missing.contains(file)) {
                    missing.insert(file);
                    qWarning().noquote() << "Folianto: the product's picture cannot be read:" << file;
                }
            }
            break;
        }
        case 4:
            painter.save();
            painter.setPen(dashedPen(fill->getFillPattGradFirst(), 1.0 / zoomScale, {35, 50, 35, 50}));
            painter.setBrush(Qt::NoBrush);
            strokeOutline(painter, toQt(r));
            painter.restore();
            break;
        case 1: {
            // The plain fill takes its colour from the pattern's first gradient colour, not from
            // the solid colour that bandColor uses. The opacity is again a percentage clamped to
            // the range Qt accepts.
            QColor color = fill->getFillPattGradFirst().toRgb();
            color.setAlphaF(std::clamp(fill->getFillPattopacity() / 100.0f, 0.0f, 1.0f));
            painter.fillRect(shifted, color);
            break;
        }
        default:
            break;
        }
    }
}
