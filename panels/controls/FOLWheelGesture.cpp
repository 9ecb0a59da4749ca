#include "FOLWheelGesture.h"

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>

namespace {
// How long the wheel may pause within one gesture.
constexpr int kWheelPauseMs = 400;
} // namespace

FOLWheelGesture::FOLWheelGesture(QWidget* control, std::function<void()> ended)
    : QObject(control)
    , m_control(control)
    , m_ended(std::move(ended))
{
    m_pause.setSingleShot(true);
    m_pause.setInterval(kWheelPauseMs);
    connect(&m_pause, &QTimer::timeout, this, &FOLWheelGesture::end);
}

void FOLWheelGesture::click(const QWheelEvent& event, bool changed)
{
    if (changed && !m_bPending) {
        m_bPending = true;
        qApp->installEventFilter(this);
    }
    if (!m_bPending)
        return;
    if (event.phase() == Qt::ScrollEnd)
        end();
    else
        m_pause.start();
}

void FOLWheelGesture::end()
{
    m_pause.stop();
    if (!m_bPending)
        return;
    m_bPending = false;
    qApp->removeEventFilter(this);
    m_ended();
}

bool FOLWheelGesture::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
        end();
        break;
    case QEvent::Hide:
        if (watched == m_control)
            end();
        break;
    default:
        break;
    }
    return false;
}

FOLWheelClaim::FOLWheelClaim(QWidget* control)
    : QObject(control)
    , m_control(control)
{
    control->installEventFilter(this);
}

bool FOLWheelClaim::taken() const { return m_bClicked || m_control->hasFocus(); }

bool FOLWheelClaim::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_control) {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            m_bClicked = true;
        else if (event->type() == QEvent::Leave || event->type() == QEvent::Hide)
            m_bClicked = false;
    }
    return false;
}
