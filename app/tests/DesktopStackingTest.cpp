// The album designer's windows on a real X11 desktop (Xvfb and openbox, started and ended
// by the test): what only a window manager shows, stacking, raising and focus.
#include "../../panels/controls/tests/support/XDesktop.h"
#include "support/AppTestSupport.h"

#include "FOLController.h"
#include "FOLDocumentController.h"
#include "FOLDrawWindowController.h"
#include "FOLDummyWindowController.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLMacPreferencesController.h"
#include "FOLMainWindows.h"
#include "FOLMacAboutDlg.h"
#include "FOLBackupWindows.h"
#include "FOLProjectWindows.h"
#include "FOLProgram.h"
#include "FOLStringTable.h"

#include <QApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace XDesktop;

// Runs open(), which shows a modal window, and check() on that window once it is up;
// then closes it.
void whileModal(const std::function<void()>& open, const std::function<void(QWidget*)>& check)
{
    QTimer::singleShot(0, [check] {
        QWidget* modal = nullptr;
        const bool shown = waitFor([&] { return (modal = QApplication::activeModalWidget()) && modal->isVisible(); }, 5000);
        EXPECT_TRUE(shown) << "the modal window never showed";
        if (!shown)
            return;
        check(modal);
        modal->close();
    });
    open();
}

void screenshot(const QString& name)
{
    QGuiApplication::primaryScreen()->grabWindow(0).save(QStringLiteral("desktop-%1.png").arg(name));
}

TEST(DesktopStacking, PageWindowSplashPreferencesAndInformationStayAboveTheBackdrop)
{
    Desktop desktop;
    if (const QString why = desktop.start(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    QTemporaryDir dir;
    AppTestSupport::OwnRun run(dir.path().toStdString());
    ASSERT_FALSE(run.busAddress().isEmpty());
    const std::filesystem::path& app = run.app();
    qputenv("QT_QPA_PLATFORM", "xcb");
    FOLMac_Edtr_Alert::setAnswerer([](const QString&, const QStringList&) { return 1; });

    int argc = 1;
    char name[] = "Folianto";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    const QString album = QString::fromStdString((app / "Demo Album" / "Demo.xlb").string());

    // The album's first page opens in its window, as the program's own start does.
    FOLController::setPageWindowFactory([](FOLDocument& document) -> std::unique_ptr<QWidget> {
        return std::unique_ptr<QWidget>(FOLDrawWindowController::create(document));
    });
    bool ran = false;
    FOLRunFolianto(application, {QStringLiteral("Folianto"), album}, [&](FOLController& controller) {
        ran = true;
        auto* windows = dynamic_cast<FOLMainWindows*>(controller.windows());
        ASSERT_NE(windows, nullptr);
        QWidget* backdrop = windows->backdrop();
        const quint64 backdropId = backdrop->winId();
        QWidget* page = controller.documentController().windowOf(controller.getActiveDoc());
        ASSERT_NE(page, nullptr);

        // After launch the page window is up above the backdrop, and has the focus.
        EXPECT_TRUE(waitFor([&] { return stacking().contains(backdropId) && isAbove(page, backdrop); }, 5000))
            << "page window above the backdrop";
        EXPECT_TRUE(waitFor([&] { return activeWindow() == xid(page); }, 5000))
            << "active " << activeWindow() << " page " << xid(page) << " backdrop " << backdropId;
        // Its frame, title bar included, lies below the backdrop's menu bar, also once the
        // window manager has framed it.
        const QWidget* menu = windows->backdrop()->menuWidget();
        ASSERT_NE(menu, nullptr);
        const int menuBottom = menu->mapToGlobal(QPoint(0, menu->height())).y();
        EXPECT_TRUE(waitFor([&] { return page->frameGeometry().top() >= menuBottom && page->geometry().y() > page->frameGeometry().y(); },
                            5000))
            << "page frame top " << page->frameGeometry().top() << ", menu bar bottom " << menuBottom;
        // A toolbar that the window manager frames after the layout: the page follows below it.
        QWidget toolbar(nullptr, Qt::Tool);
        toolbar.resize(backdrop->width(), 60);
        windows->registerPanel(FOLPanel::Toolbar, &toolbar);
        windows->reArrangeWindows();
        EXPECT_TRUE(waitFor(
            [&] {
                return toolbar.geometry().y() > toolbar.frameGeometry().y() &&
                       page->frameGeometry().top() > toolbar.frameGeometry().bottom();
            },
            5000))
            << "page frame top " << page->frameGeometry().top() << ", toolbar frame bottom "
            << toolbar.frameGeometry().bottom();
        settle();
        screenshot(QStringLiteral("page-window"));
        toolbar.hide();
        windows->registerPanel(FOLPanel::Toolbar, nullptr);

        // A click on the backdrop's empty part does not bury the page window.
        click(backdrop, QPoint(backdrop->width() - 30, backdrop->height() - 30));
        settle();
        EXPECT_TRUE(isAbove(page, backdrop)) << "page window after a click on the backdrop";
        screenshot(QStringLiteral("page-window-after-click"));
        // Raised again and made key, it is the active window once more.
        page->raise();
        page->activateWindow();
        EXPECT_TRUE(waitFor([&] { return activeWindow() == xid(page) && isAbove(page, backdrop); }, 5000))
            << "page window raised and focused";

        // The splash shows above the backdrop.
        windows->showSplashScreen();
        QWidget* splash = windows->splashWindow();
        ASSERT_NE(splash, nullptr);
        EXPECT_TRUE(waitFor([&] { return isAbove(splash, backdrop); }, 5000)) << "splash";
        settle();
        screenshot(QStringLiteral("splash"));
        windows->closeSplashScreen();

        // Preferences and the project information: above the backdrop, focused, and still
        // above it after a click on the backdrop's empty part; the focus returns after.
        auto staysAbove = [&](QWidget* window, const QString& what) {
            EXPECT_TRUE(waitFor([&] { return isAbove(window, backdrop) && activeWindow() == xid(window); }, 5000))
                << what.toStdString() << " shown";
            settle();
            screenshot(what);
            click(backdrop, QPoint(backdrop->width() - 30, backdrop->height() - 30));
            settle();
            EXPECT_TRUE(isAbove(window, backdrop)) << what.toStdString() << " after a click on the backdrop";
            EXPECT_TRUE(isAbove(page, backdrop)) << "page window under " << what.toStdString();
            screenshot(what + QStringLiteral("-after-click"));
        };
        windows->showPrefsDlg();
        QWidget* preferences = windows->preferencesWindow();
        staysAbove(preferences, QStringLiteral("preferences"));
        windows->preferencesWindow()->close();
        whileModal([&] { windows->onViewProjectInfo(); },
                   [&](QWidget* info) { staysAbove(info, QStringLiteral("project-info")); });
        settle();

        // The About, backup, restore and refresh windows: above
        // the backdrop and focused, and still above it after a click on the backdrop.
        windows->showAboutDlg();
        staysAbove(windows->aboutWindow(), QStringLiteral("about"));
        windows->aboutWindow()->close();
        windows->showBackupProgress(3, 10);
        QWidget* backup = backdrop->findChild<QWidget*>(QStringLiteral("otlBackUpProjectWin"));
        ASSERT_NE(backup, nullptr);
        staysAbove(backup, QStringLiteral("backup"));
        windows->hideBackupProgress();
        windows->showRestoreWindow();
        staysAbove(windows->restoreWindow(), QStringLiteral("restore"));
        windows->restoreWindow()->close();
        windows->showRefreshWindow();
        staysAbove(windows->refreshWindow(), QStringLiteral("refresh"));
        windows->refreshWindow()->close();
        settle();
        EXPECT_TRUE(waitFor([&] { return activeWindow() == backdropId || activeWindow() == xid(page); }, 5000))
            << "focus back on the program's windows";
        EXPECT_TRUE(isAbove(page, backdrop)) << "page window at the end";
        application.exit(0);
    });
    FOLController::setPageWindowFactory({});
    EXPECT_TRUE(ran);
    FOLMac_Edtr_Alert::setAnswerer({});
    FOLStringTable::resetShared();
}

} // namespace
