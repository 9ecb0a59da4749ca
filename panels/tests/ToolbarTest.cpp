// The toolbar on a real page: the pairing of facing pages, the links the information bar
// opens, the pending-order button, the lock command and the undo buttons following the
// undo stacks.
#include "CPaintLine.h"
#include "CPaintPhoto.h"
#include "CPaintShape.h"
#include "CPaintText.h"
#include "FOLDrawView.h"
#include "FOLToolbarController.h"
#include "FOLuBitmapButton.h"
#include "support/PanelHarness.h"

#include <QTextBrowser>

#include <fstream>

namespace {

TEST(DualPagePair, FacingPagesByFirstPagePosition)
{
    struct Row {
        bool firstOnRight;
        int n, a;
        std::pair<int, int> pair;
    };
    const Row rows[] = {
        {true, 6, 0, {-1, 0}}, {true, 6, 3, {3, 4}}, {true, 6, 4, {3, 4}}, {true, 6, 5, {5, -1}}, {true, 6, 2, {1, 2}},
        {false, 5, 4, {4, -1}}, {false, 5, 3, {2, 3}}, {false, 5, 0, {0, 1}}, {false, 5, 1, {0, 1}}, {false, 1, 0, {0, -1}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.firstOnRight << " " << r.n << " " << r.a);
        EXPECT_EQ(FOLDualPagePair(r.firstOnRight, r.a, r.n), r.pair);
    }
}

TEST(InfobarLinks, OnlyWebAddressesOpen)
{
    const std::pair<const char*, bool> rows[] = {
        {"http://lab.example/offers", true}, {"https://lab.example/", true},    {"HTTPS://lab.example/x", true},
        {"file:///etc/passwd", false},       {"javascript:alert(1)", false},    {"mailto:a@b.example", false},
        {"offers.html", false},              {"http://", false},                {"ftp://lab.example/", false},
    };
    for (const auto& [link, allowed] : rows)
        EXPECT_EQ(FOLInfobarLinkAllowed(QUrl(QString::fromLatin1(link))), allowed) << link;
}

using Toolbar = PanelHarness;

TEST_F(Toolbar, InfobarOpensTheClickedWebLinkAndPendingOrdersFollowTheFile)
{
    std::ofstream(applicationFolder() / "infobar-test.html")
        << "<a href=\"https://lab.example/first\">first</a> <a href=\"https://lab.example/second\">second</a>";
    FOLToolbarController toolbar;
    std::vector<QUrl> opened;
    FOLToolbarController::setLinkOpener([&opened](const QUrl& url) { opened.push_back(url); });
    emit toolbar.otlWebView()->anchorClicked(QUrl("https://lab.example/second"));
    emit toolbar.otlWebView()->anchorClicked(QUrl("file:///etc/passwd"));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front(), QUrl("https://lab.example/second"));
    FOLToolbarController::setLinkOpener({});

    EXPECT_FALSE(toolbar.otlPendingButton()->isEnabled());
    std::ofstream(applicationFolder() / "PendingOrder.xml") << "<Orders/>";
    toolbar.verifyPendingOrder();
    EXPECT_TRUE(toolbar.otlPendingButton()->isEnabled());
    std::vector<std::string> commands;
    toolbar.setCommandSink([&commands](const std::string& s) { commands.push_back(s); });
    std::filesystem::remove(applicationFolder() / "PendingOrder.xml");
    toolbar.onClickPendingOrder();
    EXPECT_FALSE(toolbar.otlPendingButton()->isEnabled());
    EXPECT_TRUE(commands.empty());
    EXPECT_FALSE(toolbar.bIsPendingOrderClicked);
}

TEST_F(Toolbar, LockGivesEachObjectAnEditAndUndoFollowsTheStacks)
{
    FOLToolbarController toolbar;
    toolbar.enableControls(true);
    clickSelect({rect(), photo(), text()});
    const int steps = undoSteps();
    toolbar.setValue(text());
    EXPECT_EQ(toolbar.button(FOLToolbarController::LockUnlock)->state(), 0);
    EXPECT_TRUE(toolbar.button(FOLToolbarController::Copy)->isEnabled());
    EXPECT_FALSE(toolbar.button(FOLToolbarController::Undo)->isEnabled());
    click(toolbar.button(FOLToolbarController::LockUnlock));
    EXPECT_TRUE(rect()->m_bLock && photo()->m_bLock && text()->m_bLock);
    EXPECT_FALSE(line()->m_bLock);
    EXPECT_EQ(undoSteps() - steps, 3);
    // The undo button learnt of the new steps without being asked.
    EXPECT_TRUE(toolbar.button(FOLToolbarController::Undo)->isEnabled());
    EXPECT_FALSE(toolbar.button(FOLToolbarController::Redo)->isEnabled());
    for (int i = 0; i < 3; ++i)
        view().onEditUndo();
    EXPECT_FALSE(rect()->m_bLock || photo()->m_bLock || text()->m_bLock);
    EXPECT_TRUE(toolbar.button(FOLToolbarController::Redo)->isEnabled());
    toolbar.setValue(text());
    EXPECT_EQ(toolbar.button(FOLToolbarController::LockUnlock)->state(), 0);
    toolbar.deselect();
    EXPECT_FALSE(toolbar.button(FOLToolbarController::Cut)->isEnabled());

    // The dual-page view pairs the current page with its neighbour.
    toolbar.switchOnToDualPageMode();
    EXPECT_TRUE(toolbar.viewModeSelected());
    EXPECT_TRUE(toolbar.lastPair().first >= 0 || toolbar.lastPair().second >= 0);
    toolbar.switchOfDualPageMode();
    EXPECT_FALSE(toolbar.viewModeSelected());

    // The buttons run the application's commands and are enabled as those are.
    std::vector<std::string> ran;
    toolbar.setCommandSink([&ran](const std::string& s) { ran.push_back(s); });
    toolbar.setCommandValidator([](const std::string& s) { return s == "onFileSave:" || s == "undoClicked:"; });
    EXPECT_TRUE(toolbar.button(FOLToolbarController::SaveAlbum)->isEnabled());
    EXPECT_FALSE(toolbar.button(FOLToolbarController::Export)->isEnabled());
    EXPECT_FALSE(toolbar.button(FOLToolbarController::EmailPages)->isEnabled());
    click(toolbar.button(FOLToolbarController::SaveAlbum));
    click(toolbar.button(FOLToolbarController::Export));
    EXPECT_EQ(ran, std::vector<std::string>{"onFileSave:"});
    toolbar.setCommandValidator({});

    const QImage image = grab(&toolbar, QStringLiteral("toolbar"));
    EXPECT_GT(image.width(), image.height() * 8);
}

} // namespace
