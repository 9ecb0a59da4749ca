#pragma once
#include <QObject>
#include <QTimer>

#include <functional>

class QWheelEvent;
class QWidget;

// The wheel's clicks on one control taken as one gesture, so that what they change reaches
// the objects once: the gesture ends when the clicks pause, when a touchpad's scroll ends,
// at any press or key anywhere (another object selected, another control used) and when the
// control hides. `ended` runs once at its end.
class FOLWheelGesture : public QObject {
public:
    FOLWheelGesture(QWidget* control, std::function<void()> ended);

    bool pending() const { return m_bPending; }
    // A click that changed the control's value starts the gesture; every click of a gesture
    // under way keeps it going, or ends it at the end of a touchpad's scroll.
    void click(const QWheelEvent& event, bool changed);
    void end();
    // How long the clicks may pause within one gesture, for every gesture started from now
    // on; 0 gives the usual pause back. Tests that wait for gestures to end shorten it.
    static void setPause(int ms);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_control;
    std::function<void()> m_ended;
    QTimer m_pause;
    bool m_bPending = false;
};

// Whether a control may take the wheel: once it has been clicked (until the pointer leaves
// it) or while it has the focus. A wheel turned to scroll a panel then scrolls it, never
// editing the first control that passes under the pointer; the control ignores the event,
// which goes on to the panel.
class FOLWheelClaim : public QObject {
public:
    explicit FOLWheelClaim(QWidget* control);
    bool taken() const;
    // Holds one of Qt's own controls (a combo box, a spin box) to the same rule: it no longer
    // takes the focus from the wheel, and a wheel it may not take goes on to the panel around it.
    static void guard(QWidget* control);
    // Every combo box and spin box inside `panel`.
    static void guardAll(QWidget* panel);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_control;
    bool m_bClicked = false;
    bool m_bGuard = false;  // holds back the wheel itself (Qt's own controls)
};
