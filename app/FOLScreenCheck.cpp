/*
 * Refuses a main screen that falls short in width or height, with an alert.
 */
#include "FOLScreenCheck.h"

#include "FOLMac_Edtr_Alert.h"

#include <QGuiApplication>
#include <QScreen>

bool FOLScreenIsLargeEnough(int width, int height) { return width >= 1024 && height >= 768; }

bool FOLCheckMainScreen(QWidget* parent)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen the size is -1 by -1, which fails the check too.
    const QSize size = screen ? screen->geometry().size() : QSize();
    if (FOLScreenIsLargeEnough(size.width(), size.height()))
        return true;
    FOLMac_Edtr_Alert::runError(parent, QStringLiteral("IDS_RESTRIC_800x600"), {"OK", "", ""});
    return false;
}
