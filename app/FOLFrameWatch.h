#pragma once
#include <QAbstractNativeEventFilter>
#include <QHash>
#include <QMargins>
#include <QObject>

#include <functional>

class QWidget;

// Watches the windows a layout placed for the decorations a window manager adds: a window
// is framed a moment after it is shown, often without moving its client area, and a frame
// that arrives after the layout leaves the windows measured without it. A new frame, or a
// window maximised, calls back once, after the events of the moment.
class FOLFrameWatch : public QObject, public QAbstractNativeEventFilter {
public:
    explicit FOLFrameWatch(std::function<void()> framed) : m_framed(std::move(framed)) {}
    ~FOLFrameWatch() override;

    // Notes the decorations the window showed as it was placed and watches it for others. Not
    // those it has once placed: the window manager may have changed them meanwhile (openbox
    // gives a window taken back from maximised its border again while the layout places it).
    void watch(QWidget* window, const QMargins& placedWith);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // An X window manager announces a frame as a property of the client window.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void queueCheck();
    void check();

    std::function<void()> m_framed;
    QHash<QWidget*, QMargins> m_known;
    bool m_queued = false;
    bool m_stateChanged = false;
    bool m_native = false;
};
