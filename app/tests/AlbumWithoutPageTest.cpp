// The album designer with an album open and its last page window closed, as the user meets it
// through the installed menu bar: every road that closes the album asks about unsaved work,
// the commands that need a page say why or are grey, and the page counter shows no page.
#include "support/AppTestSupport.h"
#include "support/WholeProgram.h"

#include "CAlbumManager.h"
#include "DlgAlbumPageController.h"
#include "FOLController.h"
#include "FOLDocumentController.h"
#include "FOLDrawView.h"
#include "FOLGalleryController.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLMainWindows.h"
#include "FOLMenuBars.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <set>
#include <memory>
#include <string>

namespace {

using AppTestSupport::chooseFromMenuBar;

QString text(const char* key) { return FOLMac_Edtr_Alert::text(QLatin1String(key)); }

FOLMainWindows& windowsOf(FOLController& controller) { return *dynamic_cast<FOLMainWindows*>(controller.windows()); }

// Closes the page windows one by one with their own close, as the user does; false when one
// stays.
bool closePageWindows(FOLController& controller)
{
    for (int i = 0; i < 20 && controller.documentController().documentCount() > 0; ++i) {
        FOLDrawView* view = AppTestSupport::frontView(controller);
        if (!view)
            return false;
        const int before = controller.documentController().documentCount();
        view->window()->close();
        if (!QTest::qWaitFor([&] { return controller.documentController().documentCount() < before; }, 10000)) {
            ADD_FAILURE() << "a page window did not close";
            return false;
        }
    }
    return controller.documentController().documentCount() == 0 && !controller.getActiveDoc();
}

// While it lives, the alerts are answered by `answer` and what each said is kept; the
// program's dialogs that come up meanwhile are closed and counted (none is expected).
class Watch {
public:
    explicit Watch(std::function<int(const QString&)> answer = [](const QString&) { return 0; })
    {
        FOLMac_Edtr_Alert::setFullAnswerer([this, answer](const FOLMac_Edtr_Alert::Shown& alert) {
            said << alert.informative;
            return answer(alert.informative);
        });
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                dialogs << QString::fromLatin1(modal->metaObject()->className());
                modal->close();
            }
        });
        m_poll.start(50);
    }
    ~Watch() { FOLMac_Edtr_Alert::setFullAnswerer([](const FOLMac_Edtr_Alert::Shown&) { return 0; }); }
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

    QStringList said;
    QStringList dialogs;

private:
    QTimer m_poll;
};

// File > New: a photo book of the demo catalogue, untitled, its first page open.
bool makeUntitledAlbum(FOLController& controller)
{
    const bool made = AppTestSupport::chooseDialogFromMenuBar<DlgAlbumPageController>(
        controller, "newDocument:", [](DlgAlbumPageController& wizard) {
            const int at = wizard.otlPopCategory->findText(QStringLiteral("Photo Books"));
            ASSERT_GE(at, 0);
            wizard.otlPopCategory->setCurrentIndex(at);
            wizard.selProductCat(QStringLiteral("Photo Books"));
            wizard.otlNext->click();
        });
    EXPECT_TRUE(made) << "no new-album wizard came";
    EXPECT_TRUE(QTest::qWaitFor([&] { return controller.getActiveDoc() != nullptr; }, 30000)) << "no first page";
    return made && controller.albumData() && controller.albumData()->getProjectName() == QStringLiteral("$Untitled_Album");
}

class AlbumWithoutPage : public ::testing::Test {};

// An untitled album with no page window: File > Order, E-mail Pages and Generate Slideshow
// each say at once why they cannot act, asking nothing first; then Close, New, Open and Quit
// each ask about the album's work, and Cancel keeps it open.
TEST_F(AlbumWithoutPage, AnUntitledAlbumIsAskedAboutOnEveryRoadAndPageCommandsSayWhyFirst)
{
    AppTestSupport::FoliantoSession session({});
    ASSERT_TRUE(session.ready());
    const bool ran = AppTestSupport::runProgram(session, session.demoAlbum(), [&](FOLController& controller) {
        ASSERT_TRUE(makeUntitledAlbum(controller));
        ASSERT_TRUE(closePageWindows(controller));
        const std::pair<const char*, const char*> refused[] = {{"onExportClick:", "IDS_EXPORT_NO_PAGE"},
                                                               {"onEmailPagesClick:", "IDS_EMAIL_NO_PAGE"},
                                                               {"onPrepareSlides:", "IDS_SLIDESHOW_NO_PAGE"}};
        for (const auto& [command, why] : refused) {
            SCOPED_TRACE(command);
            Watch watch([](const QString&) { return 0; });
            EXPECT_TRUE(chooseFromMenuBar(controller, command));
            EXPECT_EQ(watch.said, QStringList{text(why)});
            EXPECT_EQ(watch.dialogs, QStringList());
            ASSERT_NE(controller.albumData(), nullptr);
        }
        // Quit last: where it asks nothing the program ends.
        for (const char* road : {"closeAlbum:", "newDocument:", "onOpenAlbumMenuClick:", "onQuitFOL:"}) {
            SCOPED_TRACE(road);
            Watch watch([](const QString& said) { return said == text("IDS_SAVE_EXALBUM") ? 2 : 0; });
            EXPECT_TRUE(chooseFromMenuBar(controller, road));
            EXPECT_TRUE(watch.said.contains(text("IDS_SAVE_EXALBUM"))) << watch.said.join(" | ").toStdString();
            EXPECT_EQ(watch.dialogs, QStringList());
            ASSERT_NE(controller.albumData(), nullptr);
            EXPECT_EQ(controller.albumData()->getProjectName(), QStringLiteral("$Untitled_Album"));
        }
    });
    ASSERT_TRUE(ran);
}

// The demo album's last page window closed: the page counter shows no page of the album's.
TEST_F(AlbumWithoutPage, ThePageCounterShowsNoPageOnceTheLastPageWindowCloses)
{
    AppTestSupport::FoliantoSession session({});
    ASSERT_TRUE(session.ready());
    const bool ran = AppTestSupport::runProgram(session, session.demoAlbum(), [&](FOLController& controller) {
        ASSERT_NE(AppTestSupport::frontView(controller), nullptr);
        const QLabel* counter = FOLGalleryController::sharedGalleryController()->btmParentButtonEditDisp();
        ASSERT_NE(counter, nullptr);
        const QString shown = counter->text();
        ASSERT_TRUE(closePageWindows(controller));
        ASSERT_NE(controller.albumData(), nullptr);
        EXPECT_EQ(counter->text(), QStringLiteral("0/%1").arg(controller.albumData()->noOfPages()))
            << "it showed " << shown.toStdString() << " with the page";
    });
    ASSERT_TRUE(ran);
}

// The demo album with its last page window closed: the installed menu bar, each menu
// validated as it opens, lights exactly the items that can act without a page: the album's
// own commands, the settings a page takes when it opens, the panels and the programs. What
// works on the page in front (its view, its layout, its objects) is grey.
TEST_F(AlbumWithoutPage, EachMenuItemIsLitExactlyWhenItCanActWithoutAPage)
{
    const std::set<QString> lit = {
        // The application menu.
        "showAboutDlg:", "onlaunchProductUpdate:", "onlaunchSoftwareUpdate:", "showPrefsDlg:", "hide:", "onQuitFOL:",
        // File: the album, its output (which says why it needs a page), the programs.
        "newDocument:", "onOpenAlbumMenuClick:", "closeAlbum:", "onFileSave:", "onFileSaveAs:", "onBackUpPro:",
        "onRefreshProject:", "onExportClick:", "onEmailPagesClick:", "onPrepareSlides:", "onSSPlay:", "launchNVXEditor:",
        "launchNVXViewer:", "launchNVXMailer:", "launchNVXFTP:", "launchNVXVellumo:", "launchNVXConverter:",
        // Edit: the libraries and the effects box.
        "onPhotosClk:", "onClipArtsClk:", "onBorderClk:", "onMaskClk:", "onBGTextureClk:", "onEffectsMenuClk:",
        // View: the album's information, the settings kept for the pages, the size panel.
        "onViewProjectInfo:", "onGridOnOff:", "onGridShow:", "onSnapToGrid:", "onScaleRulerInInches:",
        "onScaleRulerInCms:", "onViewInfoWindowONOFF:",
        // Page: pages added to the album.
        "newPage:", "importPages:", "onImportTemplate:",
        // Window and Help.
        "showHideStoryboard:", "showHideTemplate:", "showHideGallery:", "onMinMaxGallery:", "onMinMaxTempGallery:",
        "onShowHelp:", "onSystemReportBtnClk:"};
    AppTestSupport::FoliantoSession session({});
    ASSERT_TRUE(session.ready());
    const bool ran = AppTestSupport::runProgram(session, session.demoAlbum(), [&](FOLController& controller) {
        ASSERT_NE(AppTestSupport::frontView(controller), nullptr);
        ASSERT_TRUE(closePageWindows(controller));
        ASSERT_NE(controller.albumData(), nullptr);
        FOLMainWindows& windows = windowsOf(controller);
        int items = 0;
        std::function<void(QMenu*, const QString&)> walk = [&](QMenu* menu, const QString& path) {
            windows.menus().validateMenu(menu);
            for (QAction* a : menu->actions()) {
                if (a->menu()) {
                    walk(a->menu(), path + QLatin1Char('/') + a->text());
                } else if (!a->isSeparator()) {
                    ++items;
                    const QString command = a->property("folCommand").toString();
                    EXPECT_EQ(a->isEnabled(), lit.count(command) == 1)
                        << (path + QLatin1Char('/') + a->text()).toStdString() << " (" << command.toStdString() << ")";
                }
            }
        };
        for (QAction* a : windows.backdrop()->menuBar()->actions())
            if (a->menu())
                walk(a->menu(), a->text());
        EXPECT_GT(items, int(lit.size())) << "the album's menu bar is not installed";
    });
    ASSERT_TRUE(ran);
}

} // namespace
