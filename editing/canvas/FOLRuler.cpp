/*
 * Draws the scale along one edge of the page window and hands out the same numbers as data.
 * Painting and labels() both go through forEachMark, which places the marks from the view's
 * transform, zoom and page size, so what is drawn and what is reported cannot drift apart. The
 * unit, the colours and the place of the zero come from one shared settings record, read afresh at
 * each call. Without a page no marks are visited.
 */
#include "FOLRuler.h"

#include "CAppInfo.h"
#include "CCanvasData.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLDrawView.h"
#include "FOLStringTable.h"
#include "FOLZoomMath.h"

#include <QPainter>

// The result is a reference to the live record, so a change made through it is seen by every ruler
// at its next paint. Without a controller, all callers share one static default.
CLastRulerInfo& FOLRulerSettings()
{
    if (FOLController* controller = FOLController::sharedController())
        return controller->appInfo().lastRuler();
    static CLastRulerInfo defaults;
    return defaults;
}

FOLRuler::FOLRuler(Qt::Orientation orientation, FOLDrawView* view, QWidget* parent)
    : QWidget(parent), m_orientation(orientation), m_view(view)
{
    updateThickness();
}

// Only the vertical width depends on the unit: 20 points, or 30 in mode 2. It must be called again
// after the unit changes, since painting does not adjust it.
void FOLRuler::updateThickness()
{
    if (m_orientation == Qt::Horizontal) {
        setFixedHeight(kThickness);
        return;
    }
    setFixedWidth(FOLRulerSettings().nMode == 2 ? kThickness + 10 : kThickness);
}

void FOLRuler::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // This grey is what remains when there is no page; otherwise drawRulerCode covers it with the
    // background colour of the settings.
    painter.fillRect(rect(), QColor(64, 64, 64));
    drawRulerCode(painter);
}

namespace {

// The ruler's unit, as the View menu or the album set it (0 inches, 1 centimetres, 2
// millimetres); millimetres count the centimetre marks in tens.
struct RulerUnit {
    unsigned mode;   // 0 inches, 1 centimetres
    int factor;      // number shown per centimetre or inch
    const char* name;
};

RulerUnit rulerUnitOf(unsigned settingMode)
{
    switch (settingMode) {
    case 0: return {0, 1, "in"};
    case 2: return {1, 10, "mm"};
    // Any value other than 0 and 2 is read as centimetres.
    default: return {1, 1, "cm"};
    }
}

} // namespace

QString FOLRuler::unitName() const
{
    return QString::fromStdString(FOLLocalizedString(rulerUnitOf(FOLRulerSettings().nMode).name));
}

// Calls visit for the marks on both sides of the zero, first forwards and then backwards. The text
// pointer is null for an unnumbered mark and is valid only during the call, so a visitor that
// keeps the number must copy it.
bool FOLRuler::forEachMark(const std::function<void(double, int, const QString*)>& visit) const
{
    FOLDocument* document = m_view ? m_view->folDocument() : nullptr;
    CCanvasData* canvas = document ? document->getCanvasData() : nullptr;
    if (!canvas)
        return false;
    const CLastRulerInfo& settings = FOLRulerSettings();
    const RulerUnit unit = rulerUnitOf(settings.nMode);
    const QRectF b = rect();
    const FOLSize c = document->pageCanvasSize();
    const FOLPoint origin = document->getImageOrigin();
    // The image origin and the page size in ruler points.
    QPointF o = mapFromGlobal(m_view->mapToGlobal(m_view->pageTransform().map(QPointF(origin.x, origin.y))));
    const double zoom = m_view->zoomScale();
    const QSizeF z(c.width * zoom, c.height * zoom);
    // The zero moves by half the page as shown: a page 800 wide at zoom 0.5 covers 400 points, so
    // the zero shifts by 200.
    if (settings.bl0FromCenter)
        o += QPointF(z.width() / 2, z.height() / 2);
    const bool vertical = m_orientation == Qt::Vertical;
    const int dpi = canvas->getDPI();
    const FOLZoomMath::RulerStep s = vertical ? FOLZoomMath::rulerStep(z.height(), c.height, dpi, unit.mode)
                                              : FOLZoomMath::rulerStep(z.width(), c.width, dpi, unit.mode);
    const double start = vertical ? o.y() : o.x();
    const double low = vertical ? b.top() : b.left();
    // The range reaches one point past the edge of the ruler.
    const double high = vertical ? b.bottom() + 1 : b.right() + 1;
    for (const int direction : {+1, -1})
        FOLZoomMath::forEachRulerMark(start, s.step, s.k, direction, low, high, [&](const FOLZoomMath::RulerMark& m) {
            // Only counters 0 and 10 carry a number; the marks between them are passed on without
            // text.
            if (m.counter != 0 && m.counter != 10) {
                visit(m.position, m.counter, nullptr);
                return;
            }
            // The zero is numbered once, from the side after it.
            if (direction < 0 && m.number == 0) {
                visit(m.position, m.counter, nullptr);
                return;
            }
            // The direction gives the sign and the factor the unit: mark 3 on the backward side
            // reads -30 in millimetres and -3 in centimetres.
            const QString number = QString::number(direction * m.number * unit.factor);
            visit(m.position, m.counter, &number);
        });
    return true;
}

std::vector<FOLRuler::Label> FOLRuler::labels() const
{
    std::vector<Label> out;
    forEachMark([&](double position, int, const QString* number) {
        if (number)
            out.push_back({position, *number});
    });
    return out;
}

void FOLRuler::drawRulerCode(QPainter& painter)
{
    if (!m_view || !m_view->folDocument() || !m_view->folDocument()->getCanvasData())
        return;
    const CLastRulerInfo& settings = FOLRulerSettings();
    const QRectF b = rect();
    const bool vertical = m_orientation == Qt::Vertical;
    painter.fillRect(b, settings.lBgColor);
    const bool drawn = forEachMark([&](double position, int counter, const QString* number) {
        // The pen is set again for each mark because a numbered mark leaves the text colour
        // behind.
        painter.setPen(settings.lLineColor);
        const double inset = FOLZoomMath::markInset(counter);
        if (vertical)
            painter.drawLine(QPointF(b.right(), position), QPointF(b.left() + inset, position));
        else
            painter.drawLine(QPointF(position, b.bottom()), QPointF(position, b.top() + inset));
        if (number) {
            painter.setPen(settings.lTextColor);
            QFont font = painter.font();
            font.setPixelSize(9);
            painter.setFont(font);
            if (vertical)
                painter.drawText(QRectF(b.left(), position, b.width(), 12), Qt::AlignLeft | Qt::AlignTop, *number);
            else
                painter.drawText(QRectF(position + 5, b.top(), 40, 12), Qt::AlignLeft | Qt::AlignTop, *number);
        }
    });
    // The unit name appears on the horizontal ruler alone, and only when the marks could be
    // visited.
    if (drawn && !vertical) {
        painter.setPen(Qt::white);
        painter.drawText(QRectF(b.left(), b.top() + 9, 30, 12), Qt::AlignLeft | Qt::AlignTop, unitName());
    }
}
