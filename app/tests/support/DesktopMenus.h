#pragma once
// The album designer's menu bar worked with the X server's own pointer, for the desktop tests.
#include "DesktopPointer.h"

#include "FOLDummyWindowController.h"
#include "FOLMainWindows.h"
#include "FOLMenuBars.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace XDesktop {

// Whether the menu of that outlet is on the installed menu bar.
inline bool menuOnBar(FOLMainWindows& windows, const char* menuOutlet)
{
    QMenu* menu = windows.menus().menu(menuOutlet);
    return menu && windows.backdrop()->menuBar()->actions().contains(menu->menuAction());
}

// The command of `selector` chosen with the pointer from the installed menu bar: the menu's
// title clicked, then the item. Empty when it was chosen; otherwise why not.
inline QString chooseWithPointer(FOLMainWindows& windows, const char* menuOutlet, const char* selector)
{
    QMenuBar* bar = windows.backdrop()->menuBar();
    QMenu* menu = windows.menus().menu(menuOutlet);
    QAction* item = windows.menus().commandAction(selector);
    if (!menu || !item || !menuOnBar(windows, menuOutlet))
        return QStringLiteral("%1 is not on the menu bar").arg(QLatin1String(menuOutlet));
    const QPoint title = bar->mapToGlobal(bar->actionGeometry(menu->menuAction()).center());
    if (!pointer(moveTo(title) + QStringList{"click", "1"}) || !waitFor([&] { return menu->isVisible(); }, kPatience))
        return QStringLiteral("%1 did not open").arg(QLatin1String(menuOutlet));
    if (!menu->actions().contains(item) || !item->isVisible()) {
        menu->hide();
        return QStringLiteral("%1 is not in its menu").arg(QLatin1String(selector));
    }
    if (!item->isEnabled()) {
        menu->hide();
        return QStringLiteral("%1 is grey").arg(QLatin1String(selector));
    }
    // The click's answer may be a dialog with a loop of its own: the pointer is not waited for.
    const QPoint at = menu->mapToGlobal(menu->actionGeometry(item).center());
    run("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
    return QString();
}

} // namespace XDesktop
