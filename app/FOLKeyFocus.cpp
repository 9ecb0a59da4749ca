#include "FOLKeyFocus.h"

#include "FOLScreenGeometry.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace {

bool isPalette(const QWidget* w)
{
    return w && w->isWindow() && w->windowType() == Qt::Tool && w->windowModality() == Qt::NonModal;
}

bool isTextField(const QWidget* w)
{
    if (!w || !w->isEnabled())
        return false;
    if (const auto* line = qobject_cast<const QLineEdit*>(w))
        return !line->isReadOnly();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(w))
        return !spin->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(w))
        return !text->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(w))
        return !plain->isReadOnly();
    if (const auto* combo = qobject_cast<const QComboBox*>(w))
        return combo->isEditable();
    return false;
}

// The text field a widget belongs to (a field's viewport, a spin box's line), if any.
QWidget* fieldOf(QWidget* w)
{
    for (; w && !w->isWindow(); w = w->parentWidget())
        if (isTextField(w))
            return w;
    return nullptr;
}

// On X11 the window manager reads this as the window's input hint: a window that takes no
// focus is never activated by a click, and Qt does not ask for it either.
void setTakesKeys(QWidget* window, bool takes)
{
    Qt::WindowFlags flags = window->windowFlags();
    if (flags.testFlag(Qt::WindowDoesNotAcceptFocus) == !takes)
        return;
    flags.setFlag(Qt::WindowDoesNotAcceptFocus, !takes);
    // Without recreating the window, which setWindowFlags would do.
    window->overrideWindowFlags(flags);
    if (QWindow* handle = window->windowHandle())
        handle->setFlag(Qt::WindowDoesNotAcceptFocus, !takes);
}

bool typedIn(const QWidget* palette)
{
    return palette->isActiveWindow() && FOLTakesKeys(palette) && isTextField(palette->focusWidget());
}

} // namespace

bool FOLTakesKeys(const QWidget* window)
{
    if (!window)
        return false;
    const Qt::WindowFlags flags = window->windowHandle() ? window->windowHandle()->flags() : window->windowFlags();
    return !flags.testFlag(Qt::WindowDoesNotAcceptFocus);
}

void FOLEditPaletteField(QWidget* field)
{
    QWidget* window = field ? field->window() : nullptr;
    if (!window)
        return;
    if (isPalette(window))
        setTakesKeys(window, true);
    window->activateWindow();
    field->setFocus(Qt::OtherFocusReason);
}

FOLKeyFocus::FOLKeyFocus(std::function<QWidget*()> pageInFront, QWidget* backdrop, QObject* parent)
    : QObject(parent)
    , m_pageInFront(std::move(pageInFront))
    , m_backdrop(backdrop)
{
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &FOLKeyFocus::focusChanged);
}

FOLKeyFocus::~FOLKeyFocus()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool FOLKeyFocus::eventFilter(QObject* watched, QEvent* event)
{
    // Every event of the program passes here, many of them to objects of libraries whose
    // types this program cannot see (the web view's among them): look at the event first and
    // touch only the receivers of the few it handles.
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::WindowActivate:
    case QEvent::Hide:
        break;
    default:
        return false;
    }
    if (!watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::Show:
        // Sent before the window is mapped, so the window manager reads the hint with it.
        if (isPalette(widget) && !widget->isActiveWindow())
            setTakesKeys(widget, false);
        break;
    case QEvent::MouseButtonPress:
        // A press on a palette's field: the user is about to type there.
        if (QWidget* field = fieldOf(widget); field && isPalette(field->window()) && !field->window()->isActiveWindow()) {
            setTakesKeys(field->window(), true);
            field->window()->activateWindow();
        }
        break;
    case QEvent::KeyPress:
        // Escape leaves a palette's field: the page takes the keys back.
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            QWidget* field = fieldOf(widget);
            if (QWidget* palette = field ? field->window() : nullptr; palette && isPalette(palette) && typedIn(palette)) {
                setTakesKeys(palette, false);
                queueHandBack();
            }
        }
        break;
    case QEvent::WindowActivate:
        if (widget->isWindow())
            queueHandBack();
        break;
    case QEvent::Hide:
        // A menu of the menu bar closed, its command done: the backdrop it left active gives
        // the keys back.
        if (widget->isWindow() && widget->windowType() == Qt::Popup)
            queueHandBack();
        break;
    default:
        break;
    }
    return false;
}

void FOLKeyFocus::focusChanged(QWidget* old, QWidget* now)
{
    QWidget* palette = old && isPalette(old->window()) && isTextField(old) ? old->window() : nullptr;
    if (!palette || (now && now->window() == palette && isTextField(now)))
        return;
    // The field was left: its palette takes no more keys, and hands them back if it still
    // holds them.
    setTakesKeys(palette, false);
    queueHandBack();
}

void FOLKeyFocus::queueHandBack()
{
    if (m_pending)
        return;
    m_pending = true;
    // After the event at hand: the command a menu item or a button runs has run by then.
    QTimer::singleShot(0, this, [this] {
        m_pending = false;
        handBack();
    });
}

void FOLKeyFocus::handBack()
{
    QWidget* page = m_pageInFront ? m_pageInFront() : nullptr;
    if (!page || !page->isVisible() || FOLIsMinimised(page) || QApplication::activeModalWidget() ||
        QApplication::activePopupWidget())
        return;
    QWidget* active = QApplication::activeWindow();
    if (!active || active == page)
        return;
    if (active == m_backdrop || (isPalette(active) && !typedIn(active))) {
        if (isPalette(active))
            setTakesKeys(active, false);
        page->activateWindow();
    }
}
