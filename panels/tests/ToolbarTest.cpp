// The toolbar on a real page: the pairing of facing pages, the links the information bar
// opens, the pending-order button, the lock command and the undo buttons following the
// undo stacks.
#include "CAlbumConfigData.h"
#include "CAlbumManager.h"
#include "CAlbumSetupState.h"
#include "CPaintLine.h"
#include "CPaintPhoto.h"
#include "CPaintShape.h"
#include "CPaintText.h"
#include "FOLDragSources.h"
#include "FOLDrawView.h"
#include "FOLDummyDualWindowController.h"
#include "FOLLayoutFlags.h"
#include "FOLWindowLayout.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLMenuBars.h"
#include "FOLToolbarController.h"
#include "FOLuBitmapButton.h"
#include "GridLine.h"
#include "NVX_ReadSysLib.h"
#include "support/PanelHarness.h"

#include <QGuiApplication>
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QTest>
#include <QMimeData>
#include <QScreen>
#include <QTextBrowser>

#include <algorithm>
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
    // With pending orders the button opens the dialog for them; once it closes with the
    // last one sent, the button follows the file again.
    std::ofstream(applicationFolder() / "PendingOrder.xml") << "<Orders/>";
    toolbar.onClickPendingOrder();
    EXPECT_EQ(commands, std::vector<std::string>{"onPendingOrders:"});
    EXPECT_TRUE(toolbar.bIsPendingOrderClicked);
    std::filesystem::remove(applicationFolder() / "PendingOrder.xml");
    toolbar.orderDialogClosed();
    EXPECT_FALSE(toolbar.bIsPendingOrderClicked);
    EXPECT_FALSE(toolbar.otlPendingButton()->isEnabled());
}

TEST_F(Toolbar, LockIsOneStepForTheSelectionAndUndoFollowsTheStacks)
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
    EXPECT_EQ(undoSteps() - steps, 1);
    // The undo button learnt of the new steps without being asked.
    EXPECT_TRUE(toolbar.button(FOLToolbarController::Undo)->isEnabled());
    EXPECT_FALSE(toolbar.button(FOLToolbarController::Redo)->isEnabled());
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

// The bar takes the screen's width: where that is less than all of it wants, the information
// bar narrows and goes, then the logo; the buttons stay whole, in the window. A wide screen
// keeps the bar as it was.
TEST_F(Toolbar, NarrowScreensSqueezeTheInformationBarThenTheLogoNeverTheButtons)
{
    FOLToolbarController toolbar;
    const int full = toolbar.sizeHint().width();
    ASSERT_GT(full, 1280) << "the demo lab's bar no longer needs more than a small screen";
    struct Row {
        int width;
        bool logo, infobar;
        int infobarWidth;  // 0: whatever is left
    };
    const Row rows[] = {{1600, true, true, 260}, {full, true, true, 260}, {1280, true, true, 0}, {1024, false, false, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.width);
        toolbar.setGeometry(0, 0, r.width, toolbar.sizeHint().height());
        toolbar.show();
        QCoreApplication::processEvents();
        toolbar.layout()->activate();
        EXPECT_EQ(toolbar.width(), r.width);
        EXPECT_EQ(toolbar.otlLogoView()->isVisible(), r.logo);
        EXPECT_EQ(toolbar.otlWebView()->isVisible(), r.infobar);
        if (r.infobar && r.infobarWidth)
            EXPECT_EQ(toolbar.otlWebView()->width(), r.infobarWidth);
        if (r.infobar)
            EXPECT_GE(toolbar.otlWebView()->width(), toolbar.otlWebView()->height());
        for (int i = 0; i < FOLToolbarController::ButtonCount; ++i) {
            const QWidget* b = toolbar.button(FOLToolbarController::Button(i));
            EXPECT_EQ(b->size(), b->minimumSize()) << i;
            EXPECT_TRUE(toolbar.rect().contains(b->geometry())) << i;
        }
        EXPECT_TRUE(toolbar.rect().contains(toolbar.otlPendingButton()->geometry()));
        QDir().mkpath(QStringLiteral("grabs"));
        toolbar.grab().save(QStringLiteral("grabs/toolbar-%1.png").arg(r.width));
    }
}

TEST_F(Toolbar, LabPicturesAndButtonIconsComeFromTheApplicationFolder)
{
    static QStringList messages;
    messages.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { messages << text; });
    const auto said = [](const char* words) {
        return std::any_of(messages.begin(), messages.end(), [&](const QString& m) { return m.contains(QLatin1String(words)); });
    };
    {
        // The demo lab's logo and bar page, and an icon on every button.
        FOLToolbarController toolbar;
        ASSERT_TRUE(toolbar.otlLogoView()->pixmap().height() == 40);
        EXPECT_TRUE(toolbar.otlWebView()->toPlainText().contains(QStringLiteral("Folianto Demo Lab")));
        EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
        const QPixmap& strip = toolbar.button(FOLToolbarController::NewAlbum)->strip();
        EXPECT_EQ(strip.size(), QSize(34, 5 * 32));
        const QImage image = grab(&toolbar, QStringLiteral("toolbar-icons"));
        EXPECT_GT(image.width(), image.height() * 8);
    }
    {
        // Without them the places stay empty, the log names each file, and Qt has nothing to
        // complain of.
        std::filesystem::remove_all(applicationFolder() / "Resources" / "Infobar");
        std::filesystem::remove(applicationFolder() / "Resources" / "ToolbarIcons" / "TbNew.png");
        FOLToolbarController toolbar;
        EXPECT_TRUE(toolbar.otlLogoView()->pixmap().isNull());
        EXPECT_TRUE(toolbar.otlWebView()->toPlainText().isEmpty());
        EXPECT_TRUE(said("Logo.png"));
        EXPECT_TRUE(said("Infobar.html"));
        EXPECT_TRUE(said("TbNew"));
        EXPECT_FALSE(said("TbOpen"));
        EXPECT_FALSE(said("null pixmap"));
        EXPECT_EQ(toolbar.button(FOLToolbarController::NewAlbum)->strip().height(), 5 * 26);
    }
    qInstallMessageHandler(previous);
}

// The toolbar attached to the album designer's windows: its buttons run the program's own
// commands, as the menus do.
class ToolbarCommands : public PanelHarness {
protected:
    void SetUp() override
    {
        PanelHarness::SetUp();
        m_toolbar = std::make_unique<FOLToolbarController>();
        m_toolbar->attach(*m_windows);
        m_toolbar->enableControls(true);
        m_toolbar->refreshFromCommands();
        m_controller->setSaveAsPanel([this](CAlbumManager&) {
            ++m_panels;
            return m_saveAsAnswer;
        });
        m_controller->setExportDialogOpener([this](FOLDocument&) { ++m_exportDialogs; });
        FOLMac_Edtr_Alert::setFullAnswerer([this](const FOLMac_Edtr_Alert::Shown& alert) {
            m_alerts.push_back(alert.title + "|" + alert.informative + "|" + alert.buttons.join('/'));
            return m_alertAnswer;
        });
    }
    void TearDown() override
    {
        m_windows->setToolbar(nullptr);
        m_toolbar.reset();
        PanelHarness::TearDown();
    }
    FOLuBitmapButton* button(FOLToolbarController::Button b) const { return m_toolbar->button(b); }
    CAlbumManager& album() const { return *m_controller->albumData(); }

    std::unique_ptr<FOLToolbarController> m_toolbar;
    int m_panels = 0;
    bool m_saveAsAnswer = false;
    int m_exportDialogs = 0;
    int m_alertAnswer = 0;
    QStringList m_alerts;
};

TEST_F(ToolbarCommands, SaveGoesToSaveAsUntilTheAlbumHasAFileOfItsOwn)
{
    ASSERT_TRUE(button(FOLToolbarController::SaveAlbum)->isEnabled());
    // A named, saved album is written in place: no panel, the page's change kept.
    page()->updateChangeCount(FOLDocument::kChangeDone);
    click(button(FOLToolbarController::SaveAlbum));
    EXPECT_EQ(m_panels, 0);
    EXPECT_FALSE(page()->isDocumentEdited());
    EXPECT_TRUE(m_alerts.isEmpty()) << m_alerts.join('\n').toStdString();

    struct Row {
        const char* name;
        bool savedFile;
    };
    for (const Row& r : {Row{"$Untitled_Album", true}, Row{"Demo", false}}) {
        SCOPED_TRACE(r.name);
        album().setProjName(r.name);
        album().setSavedFile(r.savedFile);
        const int before = m_panels;
        click(button(FOLToolbarController::SaveAlbum));
        EXPECT_EQ(m_panels, before + 1);
        EXPECT_FALSE(m_controller->m_bSaveAs) << "a cancelled panel clears the save-as flag";
    }
    click(button(FOLToolbarController::SaveAlbumAs));
    EXPECT_EQ(m_panels, 3);
}

TEST_F(ToolbarCommands, ExportOfAnUnsavedAlbumAsksToSaveItFirst)
{
    // Never saved (the untitled name is the same rule, shared with Save).
    album().setSavedFile(false);
    ASSERT_TRUE(button(FOLToolbarController::Export)->isEnabled());
    // A question, titled with the program's name.
    const QString question = QGuiApplication::applicationDisplayName() + QLatin1Char('|') +
                             FOLMac_Edtr_Alert::text(QStringLiteral("IDS_SAVE_EXALBUM")) +
                             QStringLiteral("|Yes/No");
    // "No": nothing more.
    m_alertAnswer = 1;
    click(button(FOLToolbarController::Export));
    EXPECT_EQ(m_alerts, QStringList{question});
    EXPECT_EQ(m_panels, 0);
    // "Yes", then the save panel cancelled: no dialog, and the next export asks again.
    m_alertAnswer = 0;
    click(button(FOLToolbarController::Export));
    EXPECT_EQ(m_panels, 1);
    EXPECT_EQ(m_exportDialogs, 0);
    click(button(FOLToolbarController::Export));
    EXPECT_EQ(m_alerts.size(), 3);
    EXPECT_EQ(m_exportDialogs, 0);
    // A saved album goes straight to the dialog.
    album().setSavedFile(true);
    click(button(FOLToolbarController::Export));
    EXPECT_EQ(m_alerts.size(), 3);
    EXPECT_EQ(m_exportDialogs, 1);
}

TEST_F(ToolbarCommands, HelpWithoutItsFileSaysSo)
{
    std::filesystem::remove_all(applicationFolder() / "Help");
    ASSERT_TRUE(button(FOLToolbarController::Help)->isEnabled());
    click(button(FOLToolbarController::Help));
    EXPECT_EQ(m_alerts, QStringList{QStringLiteral("Error|") + FOLMac_Edtr_Alert::text(QStringLiteral("IDS_HELP")) +
                                    QStringLiteral("|OK")});
    EXPECT_NE(FOLMac_Edtr_Alert::text(QStringLiteral("IDS_HELP")), QStringLiteral("IDS_HELP"));
}

TEST_F(ToolbarCommands, InformationBarTooltipIsTheLabsWebSite)
{
    const QString site = QString::fromStdU16String(G590299());
    ASSERT_FALSE(site.isEmpty());
    EXPECT_EQ(m_toolbar->otlWebView()->toolTip(), site);
    EXPECT_FALSE(site.contains(QChar(0)));
}

// The size and position panel as the toolbar and the selection reach it.
struct RecordingInfoPanel : FOLInfoPanelRole {
    bool isInfoPanelOpen() const override { return open; }
    void showPointInInfoPanel(float, float) override {}
    void refreshInfoPanel() override {}
    void toggle() override {}
    void enableControls(bool enable) override { calls.push_back(enable ? "enable" : "disable"); }
    void setEditToZero() override { calls.push_back("zero"); }
    void onCancel() override
    {
        calls.push_back("cancel");
        open = false;
    }
    bool open = true;
    std::vector<std::string> calls;
};

TEST_F(ToolbarCommands, SizePanelFollowsTheLockTheSelectionAndFullScreen)
{
    using Calls = std::vector<std::string>;
    RecordingInfoPanel panel;
    m_windows->roles().setInfoPanel(&panel);
    // Selecting: the panel's controls follow the object's lock (the selection may announce
    // an object more than once; the last word counts).
    rect()->m_bLock = true;
    clickSelect({rect()});
    EXPECT_EQ(button(FOLToolbarController::LockUnlock)->state(), 1);
    ASSERT_FALSE(panel.calls.empty());
    EXPECT_EQ(panel.calls.back(), "disable");
    clickSelect({photo()});
    EXPECT_EQ(panel.calls.back(), "enable");
    // The lock switch: locked, the panel's controls go off; unlocked, they come back.
    panel.calls.clear();
    click(button(FOLToolbarController::LockUnlock));
    EXPECT_TRUE(photo()->m_bLock);
    EXPECT_EQ(panel.calls, Calls{"disable"});
    click(button(FOLToolbarController::LockUnlock));
    EXPECT_FALSE(photo()->m_bLock);
    EXPECT_EQ(panel.calls, (Calls{"disable", "enable"}));
    // Leaving the selection empties and disables it.
    panel.calls.clear();
    view().select(nullptr, false);
    ASSERT_TRUE(view().selection().empty());
    EXPECT_EQ(panel.calls, (Calls{"zero", "disable"}));
    // A closed panel is left alone.
    panel.open = false;
    panel.calls.clear();
    clickSelect({rect()});
    click(button(FOLToolbarController::LockUnlock));
    EXPECT_TRUE(panel.calls.empty());
    // The full-screen button leaves an open panel open both ways: full screen puts it away
    // with the other panels and brings it back when it ends.
    FOLLayoutFlags& flags = m_controller->m_layoutFlags;
    m_toolbar->setCommandSink([&flags](const std::string& s) {
        if (s == "onFullScreen:")
            flags.m_bFullScreenMode = !flags.m_bFullScreenMode;
    });
    flags.m_bFullScreenMode = false;
    panel.open = true;
    click(button(FOLToolbarController::FullScreen));
    EXPECT_TRUE(flags.m_bFullScreenMode);
    click(button(FOLToolbarController::FullScreen));
    EXPECT_FALSE(flags.m_bFullScreenMode);
    EXPECT_TRUE(panel.calls.empty());
    EXPECT_TRUE(panel.open);
    m_windows->roles().setInfoPanel(nullptr);
}

// The full-screen button: while full screen lasts, the album commands of the toolbar are
// disabled; leaving it enables them again.
TEST_F(ToolbarCommands, FullScreenDisablesTheAlbumCommandsUntilItEnds)
{
    using B = FOLToolbarController;
    const B::Button albumCommands[] = {B::CloseAlbum, B::NewAlbum,      B::OpenAlbum,     B::SaveAlbumAs,
                                       B::Export,     B::EmailPages,    B::Print,         B::PlaySlideShow,
                                       B::GenerateSlideShow};
    const bool before = m_controller->m_layoutFlags.m_bFullScreenMode;
    ASSERT_FALSE(before);
    for (B::Button b : albumCommands)
        button(b)->setEnabled(true);
    click(button(B::FullScreen));
    ASSERT_TRUE(m_controller->m_layoutFlags.m_bFullScreenMode);
    for (B::Button b : albumCommands)
        EXPECT_FALSE(button(b)->isEnabled()) << b;
    EXPECT_TRUE(button(B::ZoomIn)->isEnabled());
    // The keyboard focus moving to another window and back keeps them so.
    QLineEdit other;
    other.show();
    other.activateWindow();
    other.setFocus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == &other; }));
    view().window()->activateWindow();
    view().setFocus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == &view(); }));
    for (B::Button b : albumCommands)
        EXPECT_FALSE(button(b)->isEnabled()) << b << " lit again in full screen once the focus moved";
    click(button(B::FullScreen));
    ASSERT_FALSE(m_controller->m_layoutFlags.m_bFullScreenMode);
    for (B::Button b : albumCommands)
        EXPECT_TRUE(button(b)->isEnabled()) << b;
}

TEST_F(ToolbarCommands, LockTakesTheCurrentGuideLineAndEachSelectedObject)
{
    CActiveAlbumPage* entry = page()->pageEntry();
    ASSERT_TRUE(entry);
    auto guide = std::make_shared<GridLine>();
    entry->addActivePageGridLine(guide);

    // No guide line picked and nothing selected: nothing changes.
    const int start = undoSteps();
    m_toolbar->onLockBtnClk();
    EXPECT_EQ(undoSteps(), start);

    // A guide line picked and three objects selected: the line locks, and the objects
    // get one undoable step.
    clickSelect({rect(), photo(), text()});
    entry->setCurrentActiveGridLine(guide.get());
    const std::vector<FOLObjectState> before = states();
    const int steps = undoSteps();
    click(button(FOLToolbarController::LockUnlock));
    EXPECT_TRUE(guide->getGridLineLock());
    EXPECT_TRUE(rect()->m_bLock && photo()->m_bLock && text()->m_bLock);
    EXPECT_EQ(undoSteps() - steps, 1);
    // The menu shows the switch and turns it over.
    EXPECT_EQ(m_windows->menus().validateCommand("lockObject:").checked, std::optional<bool>(true));
    m_windows->menus().performCommand("lockObject:");
    EXPECT_EQ(button(FOLToolbarController::LockUnlock)->state(), 0);
    EXPECT_FALSE(guide->getGridLineLock());
    EXPECT_FALSE(rect()->m_bLock || photo()->m_bLock || text()->m_bLock);
    EXPECT_EQ(undoSteps() - steps, 2);
    EXPECT_EQ(m_windows->menus().validateCommand("lockObject:").checked, std::optional<bool>(false));

    // With the guide line alone, it still follows the switch and no edit is recorded.
    view().select(nullptr, false);
    click(button(FOLToolbarController::LockUnlock));
    EXPECT_TRUE(guide->getGridLineLock());
    EXPECT_EQ(undoSteps() - steps, 2);
    undoAndExpect(2, before);
}

TEST_F(ToolbarCommands, DualPageViewShowsTheFacingPairAndLeavesTheCurrentPageAlone)
{
    // The switch is there for products of single pages (representation 5 or 6, as the demo
    // photo book) and pages of the user's size only.
    CAlbumConfigData& chosen = CAlbumConfigData::sharedInstance();
    ASSERT_EQ(chosen.GetAlbumReprestation(), 5);
    EXPECT_TRUE(button(FOLToolbarController::DualPageMode)->isEnabled());
    const std::shared_ptr<CConfig> demoBook = chosen.getSelectedConfigObj();
    chosen.SetConfigObj(nullptr);
    m_toolbar->enableControls(true);
    EXPECT_FALSE(button(FOLToolbarController::DualPageMode)->isEnabled()) << "an album without a product";
    CAlbumSetupState::sharedInstance().m_blUserDefined = true;
    m_toolbar->enableControls(true);
    CAlbumSetupState::sharedInstance().m_blUserDefined = false;
    EXPECT_TRUE(button(FOLToolbarController::DualPageMode)->isEnabled());
    chosen.SetConfigObj(demoBook.get());

    QWidget dualBackdrop;
    m_windows->registerPanel(FOLPanel::DualBackdrop, &dualBackdrop);
    FOLPageWindowsRole* pages = m_windows->windowRoles()->pageWindows();
    ASSERT_TRUE(pages);
    QWidget* current = pages->currentPageWindow();
    ASSERT_TRUE(current);
    const int n = album().getNoOfAlbumPages();
    const int a = album().getIndex(page());
    ASSERT_GE(n, 2);
    auto layoutPair = [this] {
        std::pair<int, int> pair;
        m_windows->withLayout([&](FOLWindowLayout& l) { pair = {l.m_nDualLeftIndex, l.m_nDualRightIndex}; });
        return pair;
    };
    auto windowOf = [&](int index) { return index < 0 ? &dualBackdrop : pages->loadedPageWindow(index); };

    // Crop mode: only the actual-size switch is reset.
    button(FOLToolbarController::ActualSize)->setState(1);
    page()->setEditMode(1);
    m_toolbar->onBtnViewModeClk();
    EXPECT_FALSE(m_toolbar->viewModeSelected());
    EXPECT_EQ(button(FOLToolbarController::ActualSize)->state(), 0);
    page()->setEditMode(0);

    m_toolbar->onBtnViewModeClk();
    EXPECT_TRUE(m_toolbar->viewModeSelected());
    EXPECT_EQ(button(FOLToolbarController::DualPageMode)->state(), 1);
    const std::pair<int, int> pair = FOLDualPagePair(album().isFirstPagePosInRight(), a, n);
    EXPECT_EQ(layoutPair(), pair);
    QWidget* left = windowOf(pair.first);
    QWidget* right = windowOf(pair.second);
    ASSERT_TRUE(left && right);
    EXPECT_TRUE(left->isVisible() && right->isVisible());
    EXPECT_LT(left->x(), right->x());
    EXPECT_EQ(left->width(), right->width());
    // Opening the other page of the pair made it current.
    current = pages->currentPageWindow();
    ASSERT_TRUE(current == left || current == right);
    const int half = current->width();

    m_toolbar->onBtnViewModeClk();
    EXPECT_FALSE(m_toolbar->viewModeSelected());
    EXPECT_EQ(button(FOLToolbarController::DualPageMode)->state(), 0);
    for (int i = 0; i < n; ++i)
        if (QWidget* w = pages->loadedPageWindow(i))
            EXPECT_EQ(w->isVisible(), w == current) << i;
    EXPECT_FALSE(dualBackdrop.isVisible());
    EXPECT_GT(current->width(), half) << "the page takes its single-page place again";

    // In full-screen mode the page keeps its top and height and takes the screen's width from
    // its left edge: the right page of a pair keeping its own left edge would reach past the
    // screen by half its width.
    m_toolbar->onBtnViewModeClk();
    m_controller->m_layoutFlags.m_bFullScreenMode = true;
    current = pages->currentPageWindow();
    const FOLScreenRect before = FOLWindowFrame(current);
    m_toolbar->onBtnViewModeClk();
    const FOLScreenRect after = FOLWindowFrame(current);
    m_controller->m_layoutFlags.m_bFullScreenMode = false;
    FOLScreenRect visible{};
    m_windows->withLayout([&](FOLWindowLayout& l) { visible = l.visibleFrame(); });
    EXPECT_EQ(after.x, visible.x);
    EXPECT_EQ(after.y, before.y);
    EXPECT_EQ(after.height, before.height);
    EXPECT_EQ(after.width, visible.width);
    EXPECT_TRUE(current->isVisible());
}

using Backdrop = PanelHarness;

TEST_F(Backdrop, LabNameStandsAboveTheScreensMiddleAndCoverDragsAreRefused)
{
    FOLDummyDualWindowController* backdrop = FOLDummyDualWindowController::sharedDummyDualWindowController();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    backdrop->setGeometry(screen);
    backdrop->showWindow();
    QCoreApplication::processEvents();
    FOLDummyView* view = backdrop->view();
    EXPECT_EQ(view->labNameOrigin(), QPoint(screen.width() / 2, screen.height() / 2 - 75));

    // Grabbed at the screen's size (the harness's grab would shrink it to its content).
    const QImage image = backdrop->grab().toImage();
    QDir().mkpath(QStringLiteral("grabs"));
    image.save(QStringLiteral("grabs/dual-backdrop.png"));
    const QPoint o = view->mapTo(backdrop, view->labNameOrigin());
    const QRgb grey = image.pixel(5, 5);
    EXPECT_EQ(qGray(grey), 140);
    auto inkIn = [&](const QRect& r) {
        int ink = 0;
        for (int y = std::max(0, r.top()); y <= std::min(image.height() - 1, r.bottom()); ++y)
            for (int x = std::max(0, r.left()); x <= std::min(image.width() - 1, r.right()); ++x)
                ink += qGray(image.pixel(x, y)) < 70;
        return ink;
    };
    // The name begins at the point and runs right and down from it, not centred on it.
    ASSERT_FALSE(G590099().empty());
    EXPECT_GT(inkIn(QRect(o, QSize(300, 50))), 20);
    EXPECT_EQ(inkIn(QRect(o.x() - 300, o.y() - 60, 300, 60)), 0);
    EXPECT_EQ(inkIn(QRect(o.x() - 300, o.y(), 296, 60)), 0);

    // A page thumbnail dragged over it shows "not allowed"; leaving restores the cursor.
    auto drag = [&](const char* type, auto&& afterEnter) {
        QMimeData data;
        data.setData(QString::fromLatin1(type), QByteArray("1"));
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &enter);
        afterEnter(enter);
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(view, &leave);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    };
    drag(kFOLCoverMimeType, [&](QDragEnterEvent& enter) {
        EXPECT_TRUE(view->showsNotAllowedCursor());
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(enter.dropAction(), Qt::IgnoreAction);
        QDragMoveEvent move(QPoint(20, 20), Qt::CopyAction | Qt::MoveAction, enter.mimeData(), Qt::LeftButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(view, &move);
        EXPECT_FALSE(move.isAccepted()) << "no drop is taken";
    });
    drag("text/uri-list", [&](QDragEnterEvent& enter) {
        EXPECT_FALSE(enter.isAccepted());
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    });
    backdrop->hide();
}

TEST_F(Backdrop, ToolbarStandsOnItsBackgroundPicture)
{
    FOLToolbarController toolbar;
    ASSERT_FALSE(toolbar.otlBGView().isNull());
    toolbar.resize(1200, toolbar.sizeHint().height());
    const QImage image = grab(&toolbar, QStringLiteral("toolbar-background"));
    // The picture's light top and dark bottom edge, left of the logo and right of the bar.
    const int x = image.width() - 3;
    EXPECT_GT(qGray(image.pixel(x, 1)), qGray(image.pixel(x, image.height() - 1)) + 40);
}

} // namespace
