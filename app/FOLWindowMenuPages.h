#pragma once

class FOLController;
class QMenu;

// The Window menu lists the open pages' windows by their titles, as a desktop program's
// Window menu lists its document windows, the page in front checked; choosing one brings that
// page forward the way every other road does. While a page is being cropped the list is
// away: that page stays in front until its crop is applied or cancelled.
void FOLListPageWindows(QMenu& windowMenu, FOLController& controller);
