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

bool singleLine(const QWidget* field)
{
    return !qobject_cast<const QTextEdit*>(field) && !qobject_cast<const QPlainTextEdit*>(field);
}

// Who was last asked to take the keys. A command may ask the page for them and then hand them
// to a palette's field (the text panel's Apply does): the field's claim, being the later one,
// stands, and the page's activation is never asked of the window manager.
struct KeyRequests {
    QPointer<QWidget> claimed;  // the palette field being typed in
    quint64 claimSerial = 0;
    QPointer<QWidget> page;  // the page window waiting to take the keys
    quint64 pageSerial = 0;
    quint64 serial = 0;
    bool pageQueued = false;
    // The focus is on its way from one field of a palette to another (Tab, or a click in the
    // next field): the first field's commit leaves the keys where they are.
    bool fieldToField = false;
    // The widget that holds the focus: a focus-out is looked at only when it is this one's,
    // as the web view's own items get focus-outs too.
    QPointer<QWidget> focused;
};

KeyRequests& requests()
{
    static KeyRequests r;
    return r;
}

void claim(QWidget* field)
{
    KeyRequests& r = requests();
    r.claimed = field;
    r.claimSerial = ++r.serial;
}

bool claimedIn(const QWidget* palette)
{
    const KeyRequests& r = requests();
    return r.claimed && r.claimed->window() == palette;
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
    // The commit of a field being left for another field of this palette (Tab, a click)
    // asks for its field back: the focus goes on to the field the user chose.
    if (const QWidget* focus = QApplication::focusWidget(); requests().fieldToField && focus && focus->window() == window)
        return;
    const bool pageAskedSince = requests().pageSerial > requests().claimSerial;
    claim(field);
    if (isPalette(window))
        setTakesKeys(window, true);
    // Asked of the window manager even when the palette counts as active still: the page may
    // have been asked for the keys since, its activation on its way.
    if (QWindow* handle = window->windowHandle(); handle && window->isVisible() && pageAskedSince)
        handle->requestActivate();
    else
        window->activateWindow();
    field->setFocus(Qt::OtherFocusReason);
}

void FOLMakePageKey(QWidget* focus)
{
    QWidget* page = focus ? focus->window() : nullptr;
    KeyRequests& r = requests();
    if (!page || r.fieldToField)
        return;
    page->raise();
    focus->setFocus();
    r.page = page;
    r.pageSerial = ++r.serial;
    if (r.pageQueued)
        return;
    r.pageQueued = true;
    QTimer::singleShot(0, qApp, [] {
        KeyRequests& q = requests();
        q.pageQueued = false;
        QWidget* asked = q.page;
        q.page = nullptr;
        if (!asked || q.claimSerial > q.pageSerial)
            return;
        q.claimed = nullptr;
        asked->activateWindow();
    });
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
    case QEvent::FocusOut:
    case QEvent::WindowActivate:
    case QEvent::Hide:
        break;
    default:
        return false;
    }
    if (event->type() == QEvent::FocusOut) {
        // Sent once the focus has moved on: the field it went to is known.
        QWidget* left = requests().focused;
        if (!left || watched != left)
            return false;
        if (QWidget* from = fieldOf(left), *to = fieldOf(QApplication::focusWidget());
            from && to && from != to && from->window() == to->window() && isPalette(from->window()))
            requests().fieldToField = true;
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
        // A press on a palette's field: the user is about to type there. A press anywhere
        // else ends the typing.
        if (QWidget* field = fieldOf(widget); field && isPalette(field->window())) {
            claim(field);
            if (!field->window()->isActiveWindow()) {
                setTakesKeys(field->window(), true);
                field->window()->activateWindow();
            }
        } else if (requests().claimed && requests().claimed->window() != widget->window()) {
            requests().claimed = nullptr;
        }
        break;
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        QWidget* field = fieldOf(widget);
        QWidget* palette = field ? field->window() : nullptr;
        if (!palette || !isPalette(palette) || !typedIn(palette))
            break;
        // Escape leaves a palette's field: the page takes the keys back.
        if (key->key() == Qt::Key_Escape) {
            requests().claimed = nullptr;
            setTakesKeys(palette, false);
            queueHandBack();
        }
        // Return or Enter confirms a value: the page takes the keys once the field has done
        // with it, unless the command it ran handed them to a field again (the text panel's
        // new line does).
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && singleLine(field)) {
            const quint64 pressed = requests().serial;
            QTimer::singleShot(0, this, [this, palette = QPointer<QWidget>(palette), pressed] {
                if (!palette || requests().claimSerial > pressed)
                    return;
                if (claimedIn(palette))
                    requests().claimed = nullptr;
                setTakesKeys(palette, false);
                handBack();
            });
        }
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) && singleLine(field))
            return tabToNextField(field, key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier));
        break;
    }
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

bool FOLKeyFocus::tabToNextField(QWidget* field, bool back)
{
    QWidget* palette = field->window();
    const auto step = [back](QWidget* w) { return back ? w->previousInFocusChain() : w->nextInFocusChain(); };
    // The focus chain runs round the window; the palette's other controls are passed by.
    for (QWidget* next = step(field); next && next != field; next = step(next)) {
        if (next != palette && fieldOf(next) == next && !next->focusProxy() && !next->isAncestorOf(field) &&
            next->isVisibleTo(palette) && (next->focusPolicy() & Qt::TabFocus) && singleLine(next)) {
            next->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            return true;
        }
    }
    return false;
}

void FOLKeyFocus::focusChanged(QWidget* old, QWidget* now)
{
    KeyRequests& r = requests();
    r.fieldToField = false;
    r.focused = now;
    QWidget* palette = old && isPalette(old->window()) && isTextField(old) ? old->window() : nullptr;
    if (!palette)
        return;
    if (now && now->window() == palette && isTextField(now)) {
        if (claimedIn(palette))
            r.claimed = now;
        return;
    }
    // Another window of the program activated while the field is claimed: an activation
    // asked before the claim, come in late; the palette's own follows it.
    if (now && now->window() != palette && claimedIn(palette))
        return;
    // The field was left: its palette takes no more keys, and hands them back if it still
    // holds them.
    if (claimedIn(palette))
        r.claimed = nullptr;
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
