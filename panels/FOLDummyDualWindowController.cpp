/*
 * Puts up one grey frameless window that paints a name over its fill and turns cover drags away. A
 * cover drag that enters swaps the application's cursor, and m_cursorPushed pairs that push with
 * one pop on leave or drop. The window is made on first request and shared from then on, and a
 * mouse press on it raises the current page window.
 */
#include "FOLDummyDualWindowController.h"
#include "FOLApplicationOwned.h"

#include "FOLController.h"
#include "FOLDragSources.h"
#include "FOLMainWindows.h"
#include "NVX_ReadSysLib.h"

#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Null when there is no controller yet or its windows object is of another type, so callers test
// the result.
FOLMainWindows* mainWindows()
{
    FOLController* controller = FOLController::sharedController();
    return controller ? dynamic_cast<FOLMainWindows*>(controller->windows()) : nullptr;
}

} // namespace

FOLDummyView::FOLDummyView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FOLDummyView"));
    setAcceptDrops(true);
}

QPoint FOLDummyView::labNameOrigin() const
{
    // A 1920 x 1080 screen at 0,0 gives the global point (960, 465), which is then mapped into the
    // view; the result moves as the window moves.
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect frame = screen ? screen->geometry() : QRect();
    return mapFromGlobal(QPoint(frame.x() + frame.width() / 2, frame.y() + frame.height() / 2 - 75));
}

void FOLDummyView::paintEvent(QPaintEvent*)
{
    const QString name = QString::fromStdU16String(G590099());
    if (name.isEmpty())
        return;
    QPainter painter(this);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(30);
    painter.setFont(font);
    // The name starts at the point, its first line's top there; it is not centred.
    const QPoint origin = labNameOrigin();
    // The text wraps at the view's right edge; the minimum of 1 keeps the rectangle valid when the
    // origin lies beyond the right or bottom edge.
    painter.drawText(QRect(origin, QSize(std::max(1, width() - origin.x()), std::max(1, height() - origin.y()))),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, name);
}

void FOLDummyView::dragEnterEvent(QDragEnterEvent* event)
{
    if (!event->mimeData()->hasFormat(QString::fromLatin1(kFOLCoverMimeType))) {
        event->ignore();
        return;
    }
    // An enter that follows another without a leave would otherwise stack two override cursors, of
    // which only one is taken off later.
    popCursor();
    const FOLMainWindows* windows = mainWindows();
    const std::optional<QCursor> notAllowed = windows ? windows->getCursor(8) : std::nullopt;
    QGuiApplication::setOverrideCursor(notAllowed ? *notAllowed : QCursor(Qt::ForbiddenCursor));
    m_cursorPushed = true;
    // Taken so that leaving is heard; no drop is ever accepted.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
}

void FOLDummyView::dragMoveEvent(QDragMoveEvent* event)
{
    event->setDropAction(Qt::IgnoreAction);
    event->ignore();
}

void FOLDummyView::dragLeaveEvent(QDragLeaveEvent*) { popCursor(); }

void FOLDummyView::dropEvent(QDropEvent* event)
{
    popCursor();
    event->setDropAction(Qt::IgnoreAction);
    event->ignore();
}

void FOLDummyView::popCursor()
{
    // The override cursors are one stack for the whole application, so popping without a push of
    // our own would remove somebody else's.
    if (!m_cursorPushed)
        return;
    QGuiApplication::restoreOverrideCursor();
    m_cursorPushed = false;
}

FOLDummyDualWindowController* FOLDummyDualWindowController::sharedDummyDualWindowController()
{
    // The QPointer turns null when the window is destroyed, so the next call makes a new one
    // instead of returning a dangling pointer.
    static QPointer<FOLDummyDualWindowController> backdrop;
    if (!backdrop) {
        backdrop = new FOLDummyDualWindowController;
        FOLDeleteWithApplication(backdrop);
    }
    return backdrop;
}

FOLDummyDualWindowController::FOLDummyDualWindowController()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FOLDummyWindow"));
    // The view paints no background of its own, so this fill is what shows behind the name.
    setAutoFillBackground(true);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor::fromRgbF(0.549f, 0.549f, 0.549f));
    setPalette(grey);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new FOLDummyView(this);
    layout->addWidget(m_view);
}

// The view fills the window and doesn't handle presses, so Qt passes them up to here.
void FOLDummyDualWindowController::mousePressEvent(QMouseEvent* event)
{
    // Brought forward, not made key: the backdrop's click only uncovers the page.
    FOLMainWindows* windows = mainWindows();
    FOLPageWindowsRole* pages = windows ? windows->windowRoles()->pageWindows() : nullptr;
    if (QWidget* page = pages ? pages->currentPageWindow() : nullptr)
        page->raise();
    QWidget::mousePressEvent(event);
}
