// The effects box and the fill dialog on a real X11 desktop (Xvfb and openbox, started and
// ended by the test): what only a window manager shows, stacking, raising and focus.
#include "../controls/tests/support/XDesktop.h"
#include "support/AppTestSupport.h"

#include "FOLController.h"
#include "FOLDocumentController.h"
#include "FOLDrawWindowController.h"
#include "FOLDummyWindowController.h"
#include "FOLEffectsBoxController.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLMacColorPicker.h"
#include "FOLMainWindows.h"
#include "FOLProgram.h"
#include "FOLStringTable.h"

#include <QApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace XDesktop;

// Grabs window 0, the whole screen, so the picture shows how the windows overlap; "fill-dialog"
// ends up as desktop-fill-dialog.png in the working directory. The result of save is not looked
// at, so a picture that cannot be written fails no test.
void screenshot(const QString& name)
{
    QGuiApplication::primaryScreen()->grabWindow(0).save(QStringLiteral("desktop-%1.png").arg(name));
}

TEST(PanelsDesktop, TheEffectsBoxAndTheFillDialogStayAboveTheBackdropAndThePage)
{
    Desktop desktop;
    // An empty string means the desktop is up; otherwise the text says why not, and the test is
    // skipped instead of failed.
    if (const QString why = desktop.start(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    QTemporaryDir dir;
    AppTestSupport::OwnRun run(dir.path().toStdString());
    ASSERT_FALSE(run.busAddress().isEmpty());
    // Qt picks its platform plugin while QApplication is constructed, so this has to come first;
    // the platformName check below confirms that it took effect.
    qputenv("QT_QPA_PLATFORM", "xcb");
    FOLMac_Edtr_Alert::setAnswerer([](const QString&, const QStringList&) { return 1; });

    // QApplication keeps referring to argc and argv, so they are locals that outlive it.
    int argc = 1;
    char name[] = "Folianto";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    const QString album = QString::fromStdString((run.app() / "Demo Album" / "Demo.xlb").string());

    // The program's own windows and panels.
    FOLController::setPageWindowFactory([](FOLDocument& document) -> std::unique_ptr<QWidget> {
        return std::unique_ptr<QWidget>(FOLDrawWindowController::create(document));
    });
    FOLMainWindows::setPanelInstaller([](FOLMainWindows& windows) { FOLEffectsBoxController::install(windows); });
    // The checks sit in a callback. Without this flag, a run that never called it would pass with
    // nothing checked.
    bool ran = false;
    FOLRunFolianto(application, {QStringLiteral("Folianto"), album}, [&](FOLController& controller) {
        ran = true;
        auto* windows = dynamic_cast<FOLMainWindows*>(controller.windows());
        ASSERT_NE(windows, nullptr);
        QWidget* backdrop = windows->backdrop();
        QWidget* page = controller.documentController().windowOf(controller.getActiveDoc());
        ASSERT_NE(page, nullptr);
        // The window manager restacks in its own time, so stacking is polled for up to kPatience
        // and not read once.
        EXPECT_TRUE(waitFor([&] { return isAbove(page, backdrop); }, kPatience)) << "page window above the backdrop";

        // The effects box comes above the backdrop and the page window, and stays above the
        // backdrop when it is clicked.
        FOLEffectsBoxController* box = FOLEffectsBoxController::sharedEffectsBoxController();
        EXPECT_TRUE(box->toggleEffectsWindow());
        EXPECT_TRUE(waitFor([&] { return isAbove(box, backdrop) && isAbove(box, page); }, kPatience))
            << "effects box shown";
        settle();
        screenshot(QStringLiteral("effects-box"));
        // clickUncovered returns an empty string when the click worked, so a failure prints its
        // reason.
        EXPECT_EQ(clickUncovered(backdrop).toStdString(), std::string()) << "a click on the backdrop";
        EXPECT_TRUE(waitFor([&] { return isAbove(box, backdrop); }, kPatience)) << "effects box after a click on the backdrop";
        screenshot(QStringLiteral("effects-box-after-click"));

        // The fill dialog an effect panel opens comes above the box, takes the focus, and
        // leaves it to the program's windows when it closes.
        QTimer::singleShot(0, [&] {
            // FOLChoosePlainColor below holds this function until the dialog closes, so the checks
            // on the dialog are queued beforehand and run from the dialog's own event loop.
            QWidget* fill = nullptr;
            // Each poll assigns fill again, so it may still be null when the wait runs out; the
            // return below keeps it from being used then.
            const bool shown =
                waitFor([&] { return (fill = QApplication::activeModalWidget()) && fill->isVisible(); }, kPatience);
            EXPECT_TRUE(shown) << "the fill dialog never showed";
            if (!shown)
                return;
            // Focus is read from the desktop as a window id and compared with the dialog's, not
            // taken from Qt's own idea of the active window.
            EXPECT_TRUE(waitFor([&] { return isAbove(fill, box) && isAbove(fill, page) && activeWindow() == xid(fill); },
                                kPatience))
                << "fill dialog above and focused";
            settle();
            screenshot(QStringLiteral("fill-dialog"));
            EXPECT_EQ(clickUncovered(backdrop).toStdString(), std::string()) << "a click on the backdrop";
            EXPECT_TRUE(waitFor([&] { return isAbove(fill, backdrop) && isAbove(fill, box); }, kPatience))
                << "fill dialog after a click on the backdrop";
            // Closing the dialog lets the FOLChoosePlainColor call return and the outer checks go
            // on.
            fill->close();
        });
        FOLChoosePlainColor("Outline Color", 1, Qt::red);
        settle();
        EXPECT_TRUE(waitFor([&] { return isAbove(box, backdrop); }, kPatience)) << "effects box after the fill dialog";
        // Declared outside the poll so that the failure message can print the last active window
        // seen.
        quint64 active = 0;
        EXPECT_TRUE(waitFor(
            [&] {
                active = activeWindow();
                // Which window gets the focus back is left open: page, effects box or backdrop
                // will do.
                return active == xid(page) || active == xid(box) || active == xid(backdrop);
            },
            kPatience))
            << "focus after the fill dialog: " << active;
        box->toggleEffectsWindow();
        application.exit(0);
    });
    // These hooks are static and would outlast this test, so they are emptied for whatever runs
    // next in the process.
    FOLMainWindows::setPanelInstaller({});
    FOLController::setPageWindowFactory({});
    EXPECT_TRUE(ran);
    FOLMac_Edtr_Alert::setAnswerer({});
    FOLStringTable::resetShared();
}

} // namespace
