/*
 * Shows the document in a scrollable Qt widget and turns Qt input into the canvas's tool calls.
 * Positions are divided by the zoom on the way in and the painter is scaled by it on the way out,
 * so tools and draw objects work in picture pixels. The picture is painted from a cached QImage,
 * which must be marked stale or patched when the bitmap's pixels change. The space key switches to
 * a hand mode, in which a left drag scrolls the surrounding clip view instead of reaching the
 * active tool.
 */
#include "FOLDrawView.h"

#include "CAppModeManager.h"
#include "CCloneTool.h"
#include "CDrawObj.h"
#include "CDrawTool.h"
#include "FOLEnhancementZoom.h"
#include "FOLMacEnhancementController.h"
#include "FOLMacEnhancementDocument.h"
#include "FOLMacEnhancementDrawWindowController.h"
#include "FOLMacEnhancementToolbarController.h"
#include "FOLPictureRows.h"

#include "FOLApplicationFolder.h"
#include "FOLKeyTable.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLMacCMBitmap.h"
#include "FOLQImageBridge.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>

// ---------------------------------------------------------------------------------------------
CenteringClipView::CenteringClipView(QWidget* parent)
    : QScrollArea(parent)
{
    setAlignment(Qt::AlignCenter);
    // The canvas sizes itself from its zoom; a resizable widget would be stretched to the viewport
    // instead.
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::NoFrame);
}

QPointF CenteringClipView::centerPoint() const
{
    const QWidget* document = widget();
    if (!document)
        return {};
    const QSize d = document->size();
    const QSize b = viewport()->size();
    // Where the document fits, its own middle is the centre. Otherwise it is the scroll value plus
    // half the viewport: scrolled to 300 in a viewport 800 wide gives 700.
    const double x = d.width() > b.width() ? horizontalScrollBar()->value() + b.width() / 2.0 : d.width() / 2.0;
    const double y = d.height() > b.height() ? verticalScrollBar()->value() + b.height() / 2.0 : d.height() / 2.0;
    return {std::round(x), std::round(y)};
}

void CenteringClipView::setCenterPoint(const QPointF&)
{
    // Qt centres a smaller document itself (the alignment); a larger one is scrolled to
    // its middle.
    horizontalScrollBar()->setValue((horizontalScrollBar()->maximum() + horizontalScrollBar()->minimum()) / 2);
    verticalScrollBar()->setValue((verticalScrollBar()->maximum() + verticalScrollBar()->minimum()) / 2);
}

// ---------------------------------------------------------------------------------------------
namespace {
FOLToolEvent toolEvent(Qt::KeyboardModifiers modifiers, int keyCode = -1)
{
    FOLToolEvent e;
    // The tools test Mac flag masks and key codes, so Qt's modifiers are translated here. Mouse
    // events leave the key code at -1.
    e.modifierFlags = FOLMacFlagsFromQtModifiers(modifiers);
    e.keyCode = keyCode;
    return e;
}
} // namespace

FOLDrawView::FOLDrawView(QWidget* parent)
    : QWidget(parent)
{
    // Without tracking, Qt reports moves only while a button is held, and the tools could not
    // change the cursor as the pointer passes over.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_antsTimer.setInterval(200);
    connect(&m_antsTimer, &QTimer::timeout, this, [this] { onTimer(); });
}

void FOLDrawView::startMarchingAnts()
{
    // The base state and the timer change together here and in stopMarchingAnts; a timer left
    // running would go on calling onTimer five times a second.
    CEnhancementCanvas::startMarchingAnts();
    m_antsTimer.start();
}

void FOLDrawView::stopMarchingAnts()
{
    CEnhancementCanvas::stopMarchingAnts();
    m_antsTimer.stop();
}

FOLDrawView::~FOLDrawView() = default;

CenteringClipView* FOLDrawView::clipView() const
{
    // A scroll area puts its widget inside a viewport, so the clip view is not the direct parent
    // and the search has to climb. Null when the canvas stands outside one.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* clip = qobject_cast<CenteringClipView*>(w))
            return clip;
    return nullptr;
}

void FOLDrawView::imageChanged()
{
    m_imageStale = true;
    update();
}

const QImage& FOLDrawView::shownImage()
{
    FOLMacEnhancementDocument* document = enhancementDocument();
    const FOLMacCMBitmap* bitmap = document ? document->mCMBitmap() : nullptr;
    // Comparing the pointer catches a bitmap that was replaced without a call to imageChanged;
    // pixels changed in place are only noticed through the flag.
    if (m_imageStale || bitmap != m_imageSource) {
        m_image = bitmap ? FOLImageFromBitmap(*bitmap) : QImage();
        m_imageSource = bitmap;
        m_imageStale = false;
    }
    return m_image;
}

void FOLDrawView::setNeedsDisplayInRect(const FOLRect& rect)
{
    FOLRect r = rect;
    // An empty rectangle still repaints a spot of 2 by 2, so a bare point can be refreshed.
    if (r.size.width <= 0 || r.size.height <= 0)
        r = FOLMakeRect(r.origin.x, r.origin.y, 2, 2);
    const float z = mZoomScale();
    // Scaled to widget pixels, rounded outwards and widened by 2, which covers strokes that reach
    // over the edge: origin 10 and width 10 at zoom 1.5 span 15 to 30 and repaint 13 to 32.
    update(QRectF(r.origin.x * z, r.origin.y * z, r.size.width * z, r.size.height * z).toAlignedRect().adjusted(-2, -2, 2, 2));
}

void FOLDrawView::setNeedsDisplay() { update(); }

void FOLDrawView::imageChangedInRect(const FOLRect& rect)
{
    FOLMacEnhancementDocument* document = enhancementDocument();
    const FOLMacCMBitmap* bitmap = document ? document->mCMBitmap() : nullptr;
    // The shown copy takes the changed rows only; any other change makes it anew.
    if (!bitmap || m_imageStale || bitmap != m_imageSource || m_image.format() != QImage::Format_RGB888 ||
        bitmap->samplesPerPixel() != 3 || m_image.width() != bitmap->pixelsWide() ||
        m_image.height() != bitmap->pixelsHigh()) {
        // Copying rows needs the same size and three bytes per pixel on both sides; failing that,
        // the next paint converts the whole bitmap.
        m_imageStale = true;
    } else {
        // Rounded outwards, then clipped to the picture: a span from 10.4 to 20.2 copies columns
        // 10 to 20.
        const int x0 = std::max(0, int(std::floor(rect.origin.x)));
        const int y0 = std::max(0, int(std::floor(rect.origin.y)));
        const int x1 = std::min(m_image.width(), int(std::ceil(rect.origin.x + rect.size.width)));
        const int y1 = std::min(m_image.height(), int(std::ceil(rect.origin.y + rect.size.height)));
        // The test of x1 against x0 keeps a negative width from becoming a huge size_t when the
        // rectangle lies beside the picture.
        for (int y = y0; y < y1 && x1 > x0; ++y)
            std::memcpy(m_image.scanLine(y) + x0 * 3, FOLPictureRow(*bitmap, y) + x0 * 3, size_t(x1 - x0) * 3);
    }
    setNeedsDisplayInRect(rect);
}

void FOLDrawView::makeKeyWindow()
{
    if (window())
        window()->activateWindow();
}

void FOLDrawView::setCursor(const std::string& name)
{
    m_cursorName = name;
    updateCursor();
}

std::optional<QCursor> FOLDrawView::namedCursor(const std::string& name)
{
    // The pictures are read once; a name without a picture keeps the platform's shape.
    static std::map<std::pair<std::string, std::string>, std::optional<QCursor>> made;
    // Skips the picture search; updateCursor then falls through to the platform's arrow.
    if (name == "ARROW")
        return std::nullopt;
    const std::filesystem::path picture = FOLApplicationFolder() / "Resources" / (name + ".tif");
    const auto key = std::make_pair(picture.string(), name);
    if (auto it = made.find(key); it != made.end())
        return it->second;
    std::optional<QCursor> cursor;
    // A picture that cannot be read is remembered as an empty entry too, so the disk is not asked
    // again at each mouse move that sets the cursor.
    if (std::unique_ptr<FOLMacCMBitmap> bitmap = FOLMacCMBitmap::fromFile(picture.string(), "")) {
        const QImage image = FOLImageFromBitmap(*bitmap);
        const int w = image.width(), h = image.height();
        // The middle unless the name says otherwise. For a picture of 32 by 32 the pens and the
        // clone tool get (16, 6), near the top, and the lasso gets (10, 21), towards the lower
        // left.
        QPoint hotSpot(w / 2, h / 2);
        if (name.rfind("Pen_", 0) == 0 || name == "Clone")
            hotSpot = QPoint(w / 2, int(h / 5.0));
        else if (name.rfind("Free_Hand", 0) == 0)
            hotSpot = QPoint(w / 3, int(h / 1.5));
        cursor = QCursor(QPixmap::fromImage(image), hotSpot.x(), hotSpot.y());
    }
    made[key] = cursor;
    return cursor;
}

void FOLDrawView::updateCursor()
{
    // The viewport gets the cursor as well as the canvas, so the shape holds in the margin that a
    // small canvas leaves free.
    QWidget* target = clipView() ? clipView()->viewport() : static_cast<QWidget*>(this);
    const std::string& n = m_cursorName;
    if (const std::optional<QCursor> picture = namedCursor(n)) {
        target->setCursor(*picture);
        // The qualified name reaches Qt's setter; the method of the same name here takes a cursor
        // name and would lead back into this one.
        QWidget::setCursor(*picture);
        return;
    }
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (n == "Cross" || n.rfind("Pen_", 0) == 0)
        shape = Qt::CrossCursor;
    else if (n == "Arrow_Ver")
        shape = Qt::SizeVerCursor;
    else if (n == "Arrow_Hori")
        shape = Qt::SizeHorCursor;
    else if (n == "Arrow_Left_Dg")
        shape = Qt::SizeBDiagCursor;
    else if (n == "Arrow_Right_Dg")
        shape = Qt::SizeFDiagCursor;
    target->setCursor(shape);
    QWidget::setCursor(shape);
}

// --- zoom ------------------------------------------------------------------------------------
void FOLDrawView::applyZoom(float zoom)
{
    setZoomScale(zoom);
    // The new size gives the clip view its scroll range, from which setCenterPoint works out the
    // middle. Callers therefore zoom first and centre afterwards.
    resize(QSize(int(std::lround(m_bounds.width() * zoom)), int(std::lround(m_bounds.height() * zoom))));
    update();
}

void FOLDrawView::zoomInToPoint(const QPointF& point)
{
    // No value means there is no further step, and then both zoom and scroll position stay as they
    // are.
    if (const auto zoom = FOLZoomIn(mZoomScale())) {
        applyZoom(*zoom);
        if (CenteringClipView* clip = clipView())
            clip->setCenterPoint(point);
    }
}

void FOLDrawView::zoomOutFromPoint(const QPointF& point)
{
    if (const auto zoom = FOLZoomOut(mZoomScale())) {
        applyZoom(*zoom);
        if (CenteringClipView* clip = clipView())
            clip->setCenterPoint(point);
    }
}

void FOLDrawView::zoomToActualSizeFromPoint(const QPointF& point)
{
    if (FOLMacEnhancementDocument* document = enhancementDocument()) {
        const FOLSize size = document->getSize();
        // The canvas is 5 picture pixels larger than the picture each way: 800 by 600 gives 805 by
        // 605, which applyZoom then scales.
        m_bounds = QSizeF(size.width + 5, size.height + 5);
    }
    applyZoom(1.0f);
    if (CenteringClipView* clip = clipView())
        clip->setCenterPoint(point);
}

void FOLDrawView::DoZoomFitToScreen(float)
{
    CenteringClipView* clip = clipView();
    FOLMacEnhancementDocument* document = enhancementDocument();
    if (!clip || !document)
        return;
    // This is the viewport's size with the scroll bars hidden, so bars that happen to be showing
    // do not make the fit smaller.
    const QSize area = clip->maximumViewportSize();
    // DoZoomFitToScreenForSize takes the 22 off again, so the fit uses the full height of the
    // area.
    DoZoomFitToScreenForSize(float(area.width()), float(area.height()) + 22);
}

void FOLDrawView::DoZoomFitToScreenForSize(float width, float height)
{
    FOLMacEnhancementDocument* document = enhancementDocument();
    if (!document || document->getSize().width <= 0 || document->getSize().height <= 0)
        return;
    applyZoom(FOLFitZoom(document->getSize(), FOLSize{width, height - 22}));
    if (CenteringClipView* clip = clipView())
        clip->setCenterPoint({});
}

// --- drawing ---------------------------------------------------------------------------------
void FOLDrawView::paintEvent(QPaintEvent* event)
{
    // Undo and redo follow the history at every redraw.
    if (FOLMacEnhancementController* app = FOLMacEnhancementController::shared(); app && app->toolbar())
        app->toolbar()->windowUpdated();
    QPainter painter(this);
    // Filled before the painter is scaled, because rect() is in widget pixels. Without a document
    // this ground is all that is painted.
    painter.fillRect(rect(), QColor(64, 64, 64));
    FOLMacEnhancementDocument* document = enhancementDocument();
    if (!document)
        return;
    const float z = mZoomScale();
    painter.scale(z, z);
    const QImage& image = shownImage();
    // Smoothed only when shrunk; enlarged pixels keep their hard edges.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, z < 1.0f);
    if (!image.isNull())
        painter.drawImage(QRectF(0, 0, image.width(), image.height()), image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Later objects cover earlier ones, and a selected object's tracker comes directly after it.
    // The ants, the lasso trail and the clone brush lie above them all.
    for (const auto& object : document->getObjects()) {
        object->draw(this, painter);
        if (isSelected(object.get()))
            object->drawTracker(this, painter);
    }
    const QRectF exposed(event->rect());
    // The exposed area goes back to picture coordinates with one widget pixel to spare: at zoom 2
    // a width of 199 becomes 100.
    drawMarchingAnts(painter, QRectF(exposed.x() / z, exposed.y() / z, (exposed.width() + 1) / z, (exposed.height() + 1) / z));
    drawLassoTrail(painter);
    drawCloneBrush(painter);
}

void FOLDrawView::drawCloneBrush(QPainter& painter)
{
    if (m_isKeyHand || FOLEnhancementContext().currentMode() != kModeNormal)
        return;
    const auto* clone = dynamic_cast<const CCloneTool*>(GetTheTools().FindTool(kDrawClone));
    if (!clone)
        return;
    const FOLPoint last = clone->m_lastpoint;
    // Either the brush cursor at the last position, left out when that lies beyond the canvas, or
    // the plus at the current source, never both.
    if (!clone->m_IsSelectedPaint) {
        if (last.x >= 0 && last.y >= 0 && last.x < m_bounds.width() && last.y < m_bounds.height())
            clone->drawCursor(painter, mZoomScale(), last);
    } else {
        CCloneTool::drawPlus(painter, mZoomScale(), clone->currentSource());
    }
}

void FOLDrawView::drawMarchingAnts(QPainter& painter, const QRectF& visible)
{
    if (FOLEnhancementContext().displayFlags() & kFlagHideSelection)
        return;
    drawAnts(painter, visible);
}

void FOLDrawView::drawLassoTrail(QPainter& painter)
{
    const std::vector<FOLPoint>& trail = lassoTrail();
    if (trail.size() < 2)
        return;
    QPolygonF line;
    for (const FOLPoint& p : trail)
        line << QPointF(p.x, p.y);
    painter.save();
    // The width is divided by the zoom because the painter is scaled: at zoom 4 a pen of 0.25
    // still gives a line one screen pixel wide.
    painter.setPen(QPen(Qt::black, 1.0 / (mZoomScale() > 0 ? mZoomScale() : 1.0f)));
    painter.drawPolyline(line);
    painter.restore();
}

// --- events ------------------------------------------------------------------------------------
FOLPoint FOLDrawView::toImage(const QPointF& position) const
{
    // A zoom of 0 or less counts as 1, which avoids dividing by zero. Position (300, 150) at zoom
    // 1.5 is picture point (200, 100).
    const float z = mZoomScale() > 0 ? mZoomScale() : 1.0f;
    return FOLPoint{float(position.x() / z), float(position.y() / z)};
}

void FOLDrawView::showNodeMenu(const FOLPoint& point)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("NodeMenu"));
    // popup() returns at once, so the menu has to outlive this method and deletes itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    connect(menu->addAction(FOLMac_Edtr_Alert::text(QStringLiteral("Add Node"))), &QAction::triggered, this,
            [this] { addNode(); });
    connect(menu->addAction(FOLMac_Edtr_Alert::text(QStringLiteral("Delete Node"))), &QAction::triggered, this,
            [this] { deleteNode(); });
    const float z = mZoomScale() > 0 ? mZoomScale() : 1.0f;
    menu->popup(mapToGlobal(QPointF(point.x * z, point.y * z).toPoint()));
}

void FOLDrawView::mousePressEvent(QMouseEvent* event)
{
    setFocus();
    if (m_isKeyHand) {
        // Noted in global coordinates, because the canvas itself moves under the pointer while it
        // is scrolled.
        m_startPt = event->globalPosition().toPoint();
        if (CenteringClipView* clip = clipView())
            m_startOrigin = QPoint(clip->horizontalScrollBar()->value(), clip->verticalScrollBar()->value());
        return;
    }
    const FOLPoint point = toImage(event->position());
    const FOLToolEvent e = toolEvent(event->modifiers());
    // Set before the handlers below are called, so they can tell a double click from a single one.
    m_clickCount = event->type() == QEvent::MouseButtonDblClick ? 2 : 1;
    if (FOLIsRightButtonPress(event->button())) {
        onRButtonDown(e, point);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // Control-click is the right button: its moves and release are no left drag.
    if (FOLMacFlagsFromQtModifiers(event->modifiers()) & kFOLControlKeyMask) {
        onRButtonDown(e, point);
        return;
    }
    m_bLeftDown = true;
    onLButtonDown(e, point);
}

void FOLDrawView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The tools take a double click as a second press.
    mousePressEvent(event);
}

void FOLDrawView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_isKeyHand && (event->buttons() & Qt::LeftButton)) {
        if (CenteringClipView* clip = clipView()) {
            // Measured from the press and not from the last move, so nothing is lost when a scroll
            // bar reaches its end. Dragging 30 to the right lowers the value by 30, and the
            // picture follows the hand.
            const QPoint delta = event->globalPosition().toPoint() - m_startPt;
            clip->horizontalScrollBar()->setValue(m_startOrigin.x() - delta.x());
            clip->verticalScrollBar()->setValue(m_startOrigin.y() - delta.y());
        }
        return;
    }
    const FOLToolEvent e = toolEvent(event->modifiers());
    // A held button alone is not enough: a press taken by the hand mode or as a Control-click
    // never set m_bLeftDown, and its moves must not reach a tool as a drag.
    if (m_bLeftDown && (event->buttons() & Qt::LeftButton))
        onMouseDrag(e, toImage(event->position()));
    else
        onMouseMove(e, toImage(event->position()));
}

void FOLDrawView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_bLeftDown)
        return;
    m_bLeftDown = false;
    if (!m_isKeyHand)
        onLButtonUp(toolEvent(event->modifiers()), toImage(event->position()));
}

void FOLDrawView::keyPressEvent(QKeyEvent* event)
{
    const int code = FOLMacKeyCodeFromQtKey(event->key());
    // The equals key counts as plus, since both share one key on many keyboards and Shift should
    // not be needed.
    if ((FOLMacFlagsFromQtModifiers(event->modifiers()) & kFOLCommandKeyMask) && (event->key() == Qt::Key_Equal || event->key() == Qt::Key_Plus)) {
        if (CenteringClipView* clip = clipView())
            zoomInToPoint(clip->centerPoint());
        return;
    }
    if (code == kFOLKeySpace) {
        // A held space bar repeats; the repeats are swallowed and do not set the cursor again.
        // Space never reaches the active tool's onKeyDown.
        if (!event->isAutoRepeat()) {
            m_isKeyHand = true;
            setCursor("Open_hand");
        }
        return;
    }
    // Both delete keys act on the canvas whatever tool is active, and the tool is not told.
    if (code == kFOLKeyForwardDelete || code == kFOLKeyDelete) {
        onEditDelete();
        return;
    }
    if (CDrawTool* tool = GetTheTools().GetActiveTool())
        tool->onKeyDown(this, toolEvent(event->modifiers(), code));
    QWidget::keyPressEvent(event);
}

void FOLDrawView::keyReleaseEvent(QKeyEvent* event)
{
    // Qt also sends releases for a repeating key; letting them through would end the hand mode
    // while space is still held.
    if (event->isAutoRepeat())
        return;
    if (m_isKeyHand) {
        m_isKeyHand = false;
        setCursor("ARROW");
    }
    if (CDrawTool* tool = GetTheTools().GetActiveTool())
        tool->onKeyUp(this, toolEvent(event->modifiers(), FOLMacKeyCodeFromQtKey(event->key())));
    QWidget::keyReleaseEvent(event);
}

void FOLDrawView::enterEvent(QEnterEvent* event)
{
    // The canvas's window takes the keys back from one of the editor's own windows. Nothing is
    // asked of the window manager otherwise: it would bring the editor forward over the program
    // the user is in, also for a pointer that came over the editor before that program did,
    // whose crossing a busy editor reads late.
    QWidget* active = QApplication::activeWindow();
    // activeWindow() is null while another program has the focus, which ends the test there. An
    // open modal dialog keeps the keys as well.
    if (window() && window()->isVisible() && active && active != window() && !QApplication::activeModalWidget())
        window()->activateWindow();
    QWidget::enterEvent(event);
}
