/*
 * Gathers wheel clicks on a control into one gesture with a single end, and decides whether a
 * control may take the wheel at all. A gesture starts with a click that changed something, and
 * from then on an application-wide filter and a timer watch for its end. A claim follows presses
 * and leaves on its own control. The filters let events pass, except that a guarding claim stops
 * an unclaimed wheel.
 */
#include "FOLWheelGesture.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QWheelEvent>
#include <QWidget>

#include <atomic>

namespace {
// How long the wheel may pause within one gesture.
constexpr int kWheelPauseMs = 400;
// Read anew at each click, so a changed pause also counts from the next click of a gesture under
// way.
std::atomic<int> pauseMs{kWheelPauseMs};
} // namespace

void FOLWheelGesture::setPause(int ms) { pauseMs = ms > 0 ? ms : kWheelPauseMs; }

FOLWheelGesture::FOLWheelGesture(QWidget* control, std::function<void()> ended)
    : QObject(control)
    , m_control(control)
    , m_ended(std::move(ended))
{
    m_pause.setSingleShot(true);
    connect(&m_pause, &QTimer::timeout, this, &FOLWheelGesture::end);
}

void FOLWheelGesture::click(const QWheelEvent& event, bool changed)
{
    if (changed && !m_bPending) {
        m_bPending = true;
        // Sees the events of the whole application, so it is installed only while a gesture is
        // pending.
        qApp->installEventFilter(this);
    }
    if (!m_bPending)
        return;
    // An ordinary wheel reports no scroll end, so its gesture runs until the timer fires.
    if (event.phase() == Qt::ScrollEnd)
        end();
    else
        m_pause.start(pauseMs.load());
}

void FOLWheelGesture::end()
{
    m_pause.stop();
    if (!m_bPending)
        return;
    // Cleared before the callback runs, so an end() caused by the callback finds nothing pending
    // and m_ended is not run twice.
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
        // Application filters run before the target gets the event, so the gesture's value is
        // applied before the press or key acts.
        end();
        break;
    case QEvent::Hide:
        // The filter hears of every widget that hides, such as a tooltip; only the control itself
        // counts.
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
    // Qt hands the focus to a control that takes it from the wheel before the wheel reaches
    // it, so a wheel passing over would claim it: a click or the keyboard gives it instead.
    QList<QWidget*> parts = control->findChildren<QWidget*>();
    parts << control;
    for (QWidget* w : parts)
        if (w->focusPolicy() == Qt::WheelFocus)
            w->setFocusPolicy(Qt::StrongFocus);
}

bool FOLWheelClaim::taken() const { return m_bClicked || m_control->hasFocus(); }

bool FOLWheelClaim::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_control) {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            m_bClicked = true;
        else if (event->type() == QEvent::Leave || event->type() == QEvent::Hide)
            m_bClicked = false;
        else if (m_bGuard && event->type() == QEvent::Wheel && !taken()) {
            // Left unaccepted, the wheel goes on to the panel around the control.
            event->ignore();
            return true;
        }
    }
    return false;
}

void FOLWheelClaim::guard(QWidget* control)
{
    if (!control || control->property("folWheelGuard").toBool())
        return;
    // The mark keeps a second call from adding another claim. The claim is a child of the control
    // and goes with it.
    control->setProperty("folWheelGuard", true);
    (new FOLWheelClaim(control))->m_bGuard = true;
}

void FOLWheelClaim::guardAll(QWidget* panel)
{
    if (!panel)
        return;
    // Finds nested controls, but only those that exist now; a later call adds just the new ones.
    for (QComboBox* combo : panel->findChildren<QComboBox*>())
        guard(combo);
    for (QAbstractSpinBox* spin : panel->findChildren<QAbstractSpinBox*>())
        guard(spin);
}
