#include "FOLPaletteKeys.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QWidget>

namespace {

// Lets the undo and redo keys pass a field with nothing of its own to undo or redo on to
// the program's shortcuts.
class FieldUndoKeys : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ShortcutOverride)
            return false;
        auto* field = qobject_cast<QLineEdit*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        if (!field)
            return false;
        if ((key->matches(QKeySequence::Undo) && !field->isUndoAvailable())
            || (key->matches(QKeySequence::Redo) && !field->isRedoAvailable())) {
            key->ignore();
            return true;
        }
        return false;
    }
};

} // namespace

void FOLKeepPaletteKeysForTheDocument(QWidget* palette, std::initializer_list<QLineEdit*> fields)
{
    // Without a focus of its own an activated window hands the keys to its first field.
    palette->setFocusPolicy(Qt::ClickFocus);
    palette->setFocus(Qt::OtherFocusReason);
    auto* filter = new FieldUndoKeys(palette);
    for (QLineEdit* field : fields)
        field->installEventFilter(filter);
}
