/*
 * Rebuilds the page entries of a menu each time it is about to open: the entries of the last
 * opening go first, then one checkable entry is added per open document that has a window, and
 * choosing one looks its document up again before bringing it forward.
 */
#include "FOLWindowMenuPages.h"

#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLDocumentController.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include <algorithm>

namespace {
// Marks the actions added here; the menu's own lack the property, which then reads as false, so
// they survive the clearing.
constexpr const char* kPageItem = "folPageWindowItem";
} // namespace

void FOLListPageWindows(QMenu& windowMenu, FOLController& controller)
{
    QMenu* menu = &windowMenu;
    // After the menu's own items are validated, which would grey items of no command.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, &controller] {
        // Runs before the crop check, so old entries also vanish while cropping. actions() returns
        // a separate list, which deleting an action does not disturb.
        for (QAction* a : menu->actions())
            if (a->property(kPageItem).toBool())
                delete a;
        FOLDocumentController& documents = controller.documentController();
        FOLDocument* front = documents.currentDocument();
        if (front && front->getEditMode() == FOLDocument::kEditModeCrop)
            return;
        bool first = true;
        for (const auto& open : documents.documents()) {
            QWidget* window = documents.windowOf(open.get());
            if (!window)
                continue;
            // The separator waits for the first page with a window, so an empty list leaves none
            // behind.
            if (first) {
                menu->addSeparator()->setProperty(kPageItem, true);
                first = false;
            }
            QAction* item = menu->addAction(window->windowTitle());
            item->setProperty(kPageItem, true);
            item->setCheckable(true);
            item->setChecked(open.get() == front);
            FOLDocument* page = open.get();
            QObject::connect(item, &QAction::triggered, menu, [&controller, page] {
                // The page may have closed while the menu was open.
                const auto& still = controller.documentController().documents();
                // The captured pointer is only compared until a match shows the document is still
                // open.
                if (std::any_of(still.begin(), still.end(), [page](const auto& d) { return d.get() == page; }))
                    controller.bringPageToFront(*page);
            });
        }
    });
}
