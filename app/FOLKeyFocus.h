#pragma once
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// Which of the album designer's windows take the keys. The page in front keeps them, as a
// page-layout program's palettes leave them: a tool window (the toolbar, the panels, the
// palettes) is never made the active window by a click, and one that holds text fields
// takes the keys only while one of its fields is being typed in, giving them back to the
// page when the field is left (for a control that is not a field, or with Escape). The backdrop, which carries the menu bar, keeps the keys only
// while no page is shown (its menus take the keys while they are open, as menus do).
class FOLKeyFocus : public QObject {
public:
    // pageInFront answers the window of the page in front, or null.
    FOLKeyFocus(std::function<QWidget*()> pageInFront, QWidget* backdrop, QObject* parent);
    ~FOLKeyFocus() override;
    FOLKeyFocus(const FOLKeyFocus&) = delete;
    FOLKeyFocus& operator=(const FOLKeyFocus&) = delete;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void focusChanged(QWidget* old, QWidget* now);
    // Once the event at hand is over: the page takes the keys back from the backdrop or from
    // a palette that holds no field being typed in.
    void queueHandBack();
    void handBack();

    std::function<QWidget*()> m_pageInFront;
    QPointer<QWidget> m_backdrop;
    bool m_pending = false;
};

// A text field of a palette is to be typed in now (the program put a new text there for the
// user): its window takes the keys and the field the focus.
void FOLEditPaletteField(QWidget* field);

// Whether a window can become the active window; a palette whose fields are not being typed
// in cannot, so asking it to is pointless.
bool FOLTakesKeys(const QWidget* window);
