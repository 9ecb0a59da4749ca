#pragma once
// Works the next run of the programs' real shared open or save panel, as its user would.
#include "FOLSmallControls.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

// A key pressed and let go on the widget, as typed.
inline void typeKey(QWidget* w, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// What the panel showed when it came up.
struct ChooserSeen {
    bool shown = false;
    QString title, folder, name;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
};

// Once the panel is up: notes what it shows in `seen`, then types `typed` into its name field
// (nothing when empty) and presses Return, or presses Escape without `typed`.
inline void workSharedChooser(ChooserSeen& seen, const std::optional<QString>& typed)
{
    seen = {};
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &seen, typed] {
        auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!panel || !panel->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        auto* name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        seen = {true, panel->windowTitle(), panel->directory().absolutePath(), name ? name->text() : QStringLiteral("?"),
                panel->fileMode()};
        if (typed && name) {
            if (!typed->isEmpty())
                name->setText(*typed);
            typeKey(name, Qt::Key_Return);
        } else {
            typeKey(panel, Qt::Key_Escape);
        }
        if (panel->isVisible()) {
            ADD_FAILURE() << "the chooser did not take " << typed.value_or(QStringLiteral("Escape")).toStdString();
            panel->reject();
        }
    });
    poll->start(10);
}

// As workSharedChooser with a name typed, for a run that may keep the panel up after Return
// (a question about the name answered No): Escape then ends the run. `stayedUp` tells
// whether the panel was still up after Return.
inline void workSharedChooserOrCancel(ChooserSeen& seen, const QString& typed, bool& stayedUp)
{
    seen = {};
    stayedUp = false;
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &seen, typed, &stayedUp] {
        auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!panel || !panel->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        auto* name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        seen = {true, panel->windowTitle(), panel->directory().absolutePath(), name ? name->text() : QStringLiteral("?"),
                panel->fileMode()};
        if (!name) {
            ADD_FAILURE() << "the chooser has no name field";
            panel->reject();
            return;
        }
        name->setText(typed);
        typeKey(name, Qt::Key_Return);
        stayedUp = panel->isVisible();
        if (stayedUp)
            typeKey(panel, Qt::Key_Escape);
        if (panel->isVisible()) {
            ADD_FAILURE() << "the chooser did not take Escape";
            panel->reject();
        }
    });
    poll->start(10);
}
