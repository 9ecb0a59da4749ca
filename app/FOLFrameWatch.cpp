/*
 * Tells a layout when a watched window's decorations no longer match the margins it was placed
 * with, or when the window is maximised or made full screen. Qt events and X property notices only
 * ask for a check, which runs later from the event loop, so a burst of them ends in one
 * comparison. The filters and the check share m_known, which holds the margins last seen for each
 * window.
 */
#include "FOLFrameWatch.h"

#include "FOLScreenGeometry.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <utility>

FOLFrameWatch::~FOLFrameWatch()
{
    if (m_native && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void FOLFrameWatch::watch(QWidget* window, const QMargins& placedWith)
{
    if (!window)
        return;
    // A window watched again only gets new margins; a second connection would be redundant.
    if (!m_known.contains(window)) {
        window->installEventFilter(this);
        // The QWidget part is already destroyed here, so the pointer serves as a key only.
        connect(window, &QObject::destroyed, this, [this](QObject* gone) { m_known.remove(static_cast<QWidget*>(gone)); });
    }
    if (!m_native && QCoreApplication::instance()) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        m_native = true;
    }
    m_known.insert(window, placedWith);
}

bool FOLFrameWatch::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show) &&
        m_known.contains(static_cast<QWidget*>(watched)))
        queueCheck();
    // The window manager's maximise button (or a double click on the title bar) gave the
    // window a frame of its own choosing: the layout is asked again.
    if (type == QEvent::WindowStateChange && m_known.contains(static_cast<QWidget*>(watched)) &&
        (static_cast<QWidget*>(watched)->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        m_stateChanged = true;
        queueCheck();
    }
    return false;
}

bool FOLFrameWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || m_known.isEmpty())
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events sent by another client and is masked off.
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto* property = static_cast<const xcb_property_notify_event_t*>(message);
    for (auto known = m_known.cbegin(); known != m_known.cend(); ++known) {
        const QWindow* handle = known.key()->windowHandle();
        if (handle && handle->winId() == property->window) {
            queueCheck();  // after Qt itself has read the event
            break;
        }
    }
    return false;
}

void FOLFrameWatch::queueCheck()
{
    if (m_queued)
        return;
    m_queued = true;
    QMetaObject::invokeMethod(this, [this] { check(); }, Qt::QueuedConnection);
}

void FOLFrameWatch::check()
{
    // Cleared before the callback, so events the new layout causes can queue another check.
    m_queued = false;
    bool framed = std::exchange(m_stateChanged, false);
    for (auto known = m_known.begin(); known != m_known.end(); ++known) {
        const QMargins now = FOLShownDecorations(known.key());
        if (now != known.value()) {
            known.value() = now;
            framed = true;
        }
    }
    // Called after the loop, as a callback that reaches watch() would change m_known during the
    // iteration.
    if (framed)
        m_framed();
}
