#pragma once
// Escape pressed with the focus on each control of a dialog a user can put it on.
#include <QApplication>
#include <QDialog>
#include <QStringList>
#include <QTest>
#include <QWidget>

// The controls of `dialog` with the focus on which Escape did not close it, by class and
// name. The dialog is shown again before each.
inline QStringList controlsKeepingEscape(QDialog& dialog)
{
    QList<QWidget*> controls;
    for (QWidget* w = dialog.nextInFocusChain(); w && w != &dialog; w = w->nextInFocusChain())
        if (w->isVisibleTo(&dialog) && w->isEnabled() && w->focusPolicy() != Qt::NoFocus && !w->focusProxy())
            controls << w;
    QStringList kept;
    for (QWidget* w : controls) {
        dialog.show();
        w->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        QTest::keyClick(w, Qt::Key_Escape);
        QApplication::processEvents();
        if (dialog.isVisible())
            kept << QStringLiteral("%1 %2").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName());
    }
    return kept;
}
