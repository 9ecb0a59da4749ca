// A session in the album designer on the demo album, through its menus and keys: a paste
// cascade, a paste on another page and at a right click, the drawing order, alignment and
// spacing; undoing to the start gives the opened page back field by field.
#include "CPaintObj.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLDrawView.h"
#include "FOLDrawWindowController.h"
#include "FOLMainWindows.h"
#include "FOLPasteboardArchive.h"
#include "support/AppTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Every archived field of every object of the page, in drawing order.
std::vector<uint8_t> pageFields(const FOLDocument& page)
{
    std::vector<CPaintObj*> objects;
    for (const auto& o : page.getObjects())
        objects.push_back(o.get());
    return FOLArchivePaintObjects(objects);
}

TEST(FoliantoEditSession, PasteOrderAlignAndSpacingUndoToTheOpenedPage)
{
    AppTestSupport::FoliantoSession session({AppTestSupport::pageWindowsOf<FOLDrawWindowController>(), {}});
    ASSERT_TRUE(session.ready());

    const bool ran = session.run(session.demoAlbum(), [&](FOLController& controller) {
        auto* windows = dynamic_cast<FOLMainWindows*>(controller.windows());
        FOLDocument* page = controller.getActiveDoc();
        ASSERT_TRUE(windows && page);
        FOLMenuBars& menus = windows->menus();
        auto menu = [&](const char* selector) { return menus.perform(menus.commandAction(selector)); };
        auto* view = static_cast<FOLDrawView*>(page->drawView());
        QWidget* window = view->window();
        window->show();
        view->onActivateView(true);
        QApplication::processEvents();
        const std::vector<uint8_t> opened = pageFields(*page);
        const size_t count = page->getObjects().size();
        ASSERT_GE(count, 3u);

        // Copy with the keys, paste three times: +50, +100, +150.
        CPaintObj* first = page->getObjects()[0].get();
        const FOLRect r0 = first->getPosition();
        view->select(first, false);
        QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier);
        for (int i = 1; i <= 3; ++i) {
            QTest::keyClick(window, Qt::Key_V, Qt::ControlModifier);
            ASSERT_EQ(page->getObjects().size(), count + size_t(i));
            EXPECT_EQ(page->getObjects().back()->getPosition().origin.x, r0.origin.x + 50.0f * float(i));
            EXPECT_EQ(page->getObjects().back()->getPosition().origin.y, r0.origin.y + 50.0f * float(i));
        }

        // A right click on an empty spot offers Paste, which pastes there.
        FOLDrawView::setContextMenuRunner([](QMenu* opened, const QPoint&) {
            if (QAction* paste = opened->findChild<QAction*>(QStringLiteral("otlcanvasmenupaste")))
                paste->trigger();
        });
        const FOLRect area = view->getBgRect();
        FOLPoint spot{area.origin.x + 5, area.origin.y + 5};
        for (float y = area.origin.y + 5; y < area.origin.y + area.size.height && page->objectAt(spot); y += 20)
            for (float x = area.origin.x + 5; x < area.origin.x + area.size.width && page->objectAt(spot); x += 20)
                spot = {x, y};
        const QPoint local = view->pageTransform().map(QPointF(spot.x, spot.y)).toPoint();
        view->select(nullptr, false);
        ASSERT_EQ(page->objectAt(spot), nullptr) << "the spot must be empty";
        QContextMenuEvent click(QContextMenuEvent::Mouse, local, view->mapToGlobal(local));
        QApplication::sendEvent(view, &click);
        FOLDrawView::setContextMenuRunner({});
        ASSERT_EQ(page->getObjects().size(), count + 4);
        EXPECT_NEAR(page->getObjects().back()->getPosition().origin.x, spot.x, 1.0);
        EXPECT_NEAR(page->getObjects().back()->getPosition().origin.y, spot.y, 1.0);

        // The drawing order: the first object to the front and back again.
        view->select(first, false);
        EXPECT_TRUE(menu("CustomMoveFront:"));
        EXPECT_EQ(page->getObjects().back().get(), first);
        EXPECT_TRUE(menu("CustomMoveBack:"));
        EXPECT_EQ(page->getObjects().front().get(), first);

        // Alignment and spacing of the four pasted copies.
        const auto& all = page->getObjects();
        view->select(nullptr, false);
        for (size_t i = count; i < count + 4; ++i)
            view->select(all[i].get(), true);
        EXPECT_TRUE(menu("onObjectTopAlign:"));
        EXPECT_EQ(all[count]->getPosition().origin.y, all[count + 3]->getPosition().origin.y);
        const float before = all[count + 1]->getPosition().origin.x;
        EXPECT_TRUE(menu("onEqualHorizontalSpace:"));
        EXPECT_NE(all[count + 1]->getPosition().origin.x, before);
        EXPECT_TRUE(view->selection().empty());

        // Another page: the first paste keeps the place.
        controller.openPage(1);
        FOLDocument* second = controller.getActiveDoc();
        ASSERT_NE(second, page);
        QWidget* secondWindow = second->drawView() ? static_cast<FOLDrawView*>(second->drawView())->window() : nullptr;
        ASSERT_TRUE(secondWindow);
        const std::vector<uint8_t> secondOpened = pageFields(*second);
        QTest::keyClick(secondWindow, Qt::Key_V, Qt::ControlModifier);
        // The pasteboard holds the third copy as it lay when pasted.
        EXPECT_EQ(second->getObjects().back()->getPosition(),
                  FOLMakeRect(r0.origin.x + 150, r0.origin.y + 150, r0.size.width, r0.size.height));
        while (menus.validate(menus.commandAction("undoClicked:")).enabled)
            menu("undoClicked:");
        EXPECT_EQ(pageFields(*second), secondOpened);

        // Back on the first page, undo to the start.
        static_cast<FOLDrawView*>(page->drawView())->onActivateView(true);
        ASSERT_EQ(controller.getActiveDoc(), page);
        int undone = 0;
        while (menus.validate(menus.commandAction("undoClicked:")).enabled && undone < 50) {
            menu("undoClicked:");
            ++undone;
        }
        EXPECT_EQ(undone, 8);  // 3 pastes, the right-click paste, 2 order moves, alignment, spacing
        EXPECT_EQ(page->getObjects().size(), count);
        EXPECT_EQ(pageFields(*page), opened);
        EXPECT_TRUE(session.alerts().isEmpty()) << session.alerts().join(" | ").toStdString();
        session.application().exit(0);
    });
    EXPECT_TRUE(ran);
}

} // namespace
