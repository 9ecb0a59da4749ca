#pragma once
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// Which of the album designer's windows take the keys. The page in front keeps them, as a
// page-layout program's palettes leave them: a tool window (the toolbar, the panels, the
// palettes) is never made the active window by a click, and one that holds text fields
// takes the keys only while one of its fields is being typed in, giving them back to the
// page when the field is left (for a control that is not a field, with Escape, or with Return
// or Enter confirming its value). Tab goes on to the palette's next field and keeps the keys
// there. The backdrop, which carries the menu bar, keeps the keys only while no page is shown
// (its menus take the keys while they are open, as menus do).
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
    // Tab in a palette's field: on to its next field, if it has another.
    static bool tabToNextField(QWidget* field, bool back);
    // Once the event at hand is over: the page takes the keys back from the backdrop or from
    // a palette that holds no field being typed in.
    void queueHandBack();
    void handBack();

    std::function<QWidget*()> m_pageInFront;
    QPointer<QWidget> m_backdrop;
    bool m_pending = false;
};

// A text field of a palette is to be typed in now (the program put a new text there for the
// user): its window takes the keys and the field the focus. This is the last word of the
// command at hand: a page asked earlier in it to take the keys does not. The commit of a field
// left for another field of the same palette leaves the focus on that other field.
void FOLEditPaletteField(QWidget* field);

// The page window of `focus` comes up and takes the keys, `focus` first among its widgets, once
// the command at hand is over: unless that command ends in a palette's field (above), or it is
// the commit of a field being left for the next field of the same palette.
void FOLMakePageKey(QWidget* focus);

// Whether a window can become the active window; a palette whose fields are not being typed
// in cannot, so asking it to is pointless.
bool FOLTakesKeys(const QWidget* window);
