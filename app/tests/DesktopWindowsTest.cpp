// The album designer's windows under the window manager's own buttons on a real X11 desktop
// (Xvfb and openbox in its stock configuration, started and ended by the test), on the low
// screens the program must serve: what a minimise button takes away comes back, a maximised
// panel leaves the page window its room, and every dialog fits the screen.
#include "../../panels/controls/tests/support/XTaskBar.h"
#include "support/AppTestSupport.h"
#include "support/DesktopDrops.h"
#include "support/DesktopPointer.h"
#include "support/EnhancementEditorRun.h"
#include "support/FtpServer.h"
#include "support/LocalHttpServer.h"
#include "support/OrderLab.h"
#include "support/WholeProgram.h"

#include "CAlbumManager.h"
#include "CCanvasData.h"
#include "CFOLListBox.h"
#include "CPaintMultiLineText.h"
#include "CPaintPhoto.h"
#include "CPaintText.h"
#include "CuFolderListBox.h"
#include "DlgAlbumPageController.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLDocumentController.h"
#include "FOLDrawView.h"
#include "FOLDummyWindowController.h"
#include "FOLBasketView.h"
#include "FOLBigTemplateController.h"
#include "FOLGallery.h"
#include "FOLGalleryController.h"
#include "FOLMacDlgExportController.h"
#include "FOLMacPreferencesController.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLMacThumbnailMatrix.h"
#include "FOLMainWindows.h"
#include "FOLMacCMBitmap.h"
#include "FOLMenuBars.h"
#include "FOLOutpressRunner.h"
#include "FOLOrderCheckout.h"
#include "FOLOrderSide.h"
#include "FOLOrderSignIn.h"
#include "FOLOrderSummaryView.h"
#include "FOLOrderUploadView.h"
#include "FOLProgram.h"
#include "FOLProgramWindows.h"
#include "FOLScreenGeometry.h"
#include "FOLQImageBridge.h"
#include "FOLSmallControls.h"
#include "FOLStoryBoardController.h"
#include "FOLStringTable.h"
#include "FOLTemplateController.h"
#include "FOLThumbListCtrl.h"
#include "FOLToolbarController.h"
#include "FOLuBitmapButton.h"
#include "FOLXAtom.h"
#include "MagnataWriter.h"
#include "PaintPropertyId.h"

#include <QAbstractButton>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include <gtest/gtest.h>

namespace {

using namespace XDesktop;

// A grab of the whole screen, to be looked at: in the folder FOL_SCREENSHOTS names, else in
// the working folder.
void screenshot(const QString& name)
{
    const QString folder = qEnvironmentVariable("FOL_SCREENSHOTS", QStringLiteral("."));
    QGuiApplication::primaryScreen()->grabWindow(0).save(QStringLiteral("%1/desktop-windows-%2.png").arg(folder, name));
}

QString frameText(const QRect& f)
{
    return QStringLiteral("(%1, %2, %3 x %4)").arg(f.x()).arg(f.y()).arg(f.width()).arg(f.height());
}

// A window's frame as the window manager draws it: its inside grown by the decorations the
// window manager states. Qt measures its own frame again only after a move or a resize, so a
// window shown again can keep none in Qt's view while the window manager frames it.
QRect shownFrame(const QWidget* w) { return w->geometry().marginsAdded(FOLShownDecorations(w)); }

// The centre of one of the buttons openbox's stock theme draws at the right of a window's
// title bar (layout "NLIMC"): 0 close, 1 maximise, 2 minimise. The title bar is the frame's top
// extent less the one-point border; each button is as high as the title bar less its padding,
// and the buttons stand a padding apart from the right edge and from each other.
QPoint titleButton(const QWidget* w, int fromRight)
{
    const QRect f = shownFrame(w);
    const int border = 1, paddingX = 3;
    const int title = w->geometry().top() - f.top() - border;
    const int button = title - 6 + 2;
    const int right = f.right() - border - paddingX;
    return {right - button / 2 - fromRight * (button + paddingX), f.top() + border + title / 2};
}

bool pressTitleButton(const QWidget* w, int fromRight)
{
    return pointer(moveTo(titleButton(w, fromRight)) + QStringList{"sleep", "0.2", "click", "1"});
}

// The window manager shows the window: mapped, in its normal state, and neither minimised nor
// hidden with its owner.
bool shownByTheWindowManager(const QWidget* w)
{
    const QString id = QString::number(xid(w));
    return !run("xprop", {"-id", id, "_NET_WM_STATE"}).contains("_NET_WM_STATE_HIDDEN") &&
           run("xprop", {"-id", id, "WM_STATE"}).contains("window state: Normal") &&
           run("xwininfo", {"-id", id}).contains("IsViewable") && !(w->windowState() & Qt::WindowMinimized);
}

// The window stands on the screen: shown by the window manager, in a frame with a title bar.
bool standsFramed(const QWidget* w) { return w->isVisible() && FOLShownDecorations(w).top() > 0 && shownByTheWindowManager(w); }

// The program's windows the window manager holds minimised now, by name.
QStringList minimisedWindows()
{
    QStringList out;
    for (const QWidget* w : managedWindows())
        if (!shownByTheWindowManager(w))
            out << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
    return out;
}

// The whole program, started as a user starts it (its one copy per application folder
// included), on the demo album on a desktop of the given screen.
struct Program {
    FOLController& controller;
    FOLMainWindows& windows;
    std::filesystem::path app;

    QWidget* page() const { return controller.documentController().windowOf(controller.getActiveDoc()); }
    bool menu(const char* selector) { return windows.menus().perform(windows.menus().commandAction(selector)); }
    // A second start of the program, as from the desktop: it asks this one to come forward
    // and ends.
    bool startAgain() const
    {
        QProcess again;
        again.setProcessChannelMode(QProcess::ForwardedChannels);
        again.start(QString::fromStdString((app / "Folianto").string()), {});
        if (!again.waitForStarted(10000))
            return false;
        // A whole program's start: on a loaded machine, under the sanitizers, far longer than
        // a window takes to answer.
        const bool ended = waitFor([&] { return again.state() == QProcess::NotRunning; }, 8 * kPatience);
        if (!ended) {
            again.kill();
            again.waitForFinished(3000);
        }
        return ended && again.exitStatus() == QProcess::NormalExit && again.exitCode() == 0;
    }
};

// With `frames`, every frame the program's windows show from its start on, also for a moment,
// must lie inside the available area and below the menu bar. `prepare` is given the
// application folder once the application object stands, before the program starts.
void onTheDesktop(const QString& screen, const std::function<void(Program&)>& drive, bool frames = false,
                  const std::function<void(const std::filesystem::path&)>& prepare = {})
{
    Desktop desktop;
    if (const QString why = desktop.start(screen); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    QTemporaryDir dir;
    AppTestSupport::OwnRun run(dir.path().toStdString());
    ASSERT_FALSE(run.busAddress().isEmpty());
    qputenv("QT_QPA_PLATFORM", "xcb");
    FOLMac_Edtr_Alert::setAnswerer([](const QString&, const QStringList&) { return 1; });
    int argc = 1;
    char name[] = "Folianto";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    if (prepare) {
        prepare(run.app());
        if (::testing::Test::HasFatalFailure())
            return;
    }
    FOLInstallProgramWindows();
    std::optional<FrameRecorder> recorded;
    if (frames)
        recorded.emplace();
    const QString album = QString::fromStdString((run.app() / "Demo Album" / "Demo.xlb").string());
    bool ran = false;
    FOLRunFolianto(application, {QStringLiteral("Folianto"), album}, [&](FOLController& controller) {
        ran = true;
        const auto quit = qScopeGuard([&] { application.exit(0); });
        auto* windows = dynamic_cast<FOLMainWindows*>(controller.windows());
        ASSERT_NE(windows, nullptr);
        Program program{controller, *windows, run.app()};
        ASSERT_TRUE(waitFor([&] { return program.page() && program.page()->isVisible() && activeWindow() == xid(program.page()); },
                            kPatience))
            << "the page window did not come up";
        settle();
        drive(program);
    });
    EXPECT_TRUE(ran);
    if (recorded)
        EXPECT_EQ(recorded->report().toStdString(), std::string()) << "misplaced window frames";
    FOLController::setPageWindowFactory({});
    FOLMainWindows::setPanelInstaller({});
    FOLTemplateController::setFillDialog({});
    FOLMac_Edtr_Alert::setAnswerer({});
    FOLStringTable::resetShared();
}

// The labels of a window whose text its size does not show on one line: wrapped onto more, or
// cut. Empty when every label shows its text whole.
QString cutLabels(const QWidget* window)
{
    QStringList out;
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty())
            continue;
        const QFontMetrics metrics(label->font());
        const QRect room = label->contentsRect();
        if (metrics.horizontalAdvance(label->text()) > room.width() || metrics.height() > room.height())
            out << QStringLiteral("\"%1\" needs %2 x %3 in %4 x %5")
                       .arg(label->text())
                       .arg(metrics.horizontalAdvance(label->text()))
                       .arg(metrics.height())
                       .arg(room.width())
                       .arg(room.height());
    }
    return out.join(QStringLiteral("; "));
}

// The texts of a window that its size does not show whole: a label narrower or lower than its
// text needs (a label that wraps, lower than its wrapped lines), a button narrower than its
// text. Empty when every text in sight is whole.
QString cutTexts(const QWidget* window)
{
    QStringList out;
    const auto cut = [&](const QWidget* w, const QString& text, QSize needs) {
        out << QStringLiteral("%1 \"%2\" needs %3 x %4 in %5 x %6")
                   .arg(QString::fromLatin1(w->metaObject()->className()), text)
                   .arg(needs.width())
                   .arg(needs.height())
                   .arg(w->width())
                   .arg(w->height());
    };
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty() || label->visibleRegion().isEmpty())
            continue;
        if (label->wordWrap()) {
            if (const int high = label->heightForWidth(label->width()); high > label->height())
                cut(label, label->text(), {label->width(), high});
        } else if (const QSize needs = label->sizeHint(); needs.width() > label->width() || needs.height() > label->height()) {
            cut(label, label->text(), needs);
        }
    }
    for (const QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!button->isVisible() || button->text().isEmpty() || button->visibleRegion().isEmpty())
            continue;
        if (const QSize needs = button->sizeHint(); needs.width() > button->width())
            cut(button, button->text(), needs);
    }
    return out.join(QStringLiteral("; "));
}

// A modal window's own loop holds the test until someone closes it: one that no step waits for
// (it came after its step's wait had given up) is closed as it comes, and reported.
int g_modalStepsRunning = 0;

void closeModalsNoStepWaitsFor(const QString& what)
{
    auto* watch = new QTimer(qApp);  // until the program ends
    QObject::connect(watch, &QTimer::timeout, [what] {
        QWidget* modal = QApplication::activeModalWidget();
        if (g_modalStepsRunning > 0 || !modal)
            return;
        ADD_FAILURE() << what.toStdString() << ": " << modal->metaObject()->className()
                      << " came after the wait for it had given up";
        modal->close();
    });
    watch->start(50);
}

// Runs `open`, which shows a modal window, checks that window once it stands on the screen,
// and closes it. The window is looked for from a timer, also inside its own event loop: a
// pointer's click may open it while `open` still waits for the pointer. A window that does not
// come to stand on the screen in time is closed unchecked, so that the step ends either way.
void whileModal(const QString& what, const std::function<void()>& open, const std::function<void(QWidget*)>& check)
{
    ++g_modalStepsRunning;
    const auto stepOver = qScopeGuard([] { --g_modalStepsRunning; });
    bool seen = false;
    QElapsedTimer waited;  // since the modal window came
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !standsFramed(modal)) {
            if (modal && !waited.isValid())
                waited.start();
            else if (modal && waited.elapsed() > kPatience) {
                poll.stop();
                ADD_FAILURE() << what.toStdString() << ": " << modal->metaObject()->className()
                              << " never stood on the screen, at " << frameText(shownFrame(modal)).toStdString();
                modal->close();
            }
            return;
        }
        poll.stop();
        seen = true;
        settle();
        check(modal);
        modal->close();
    });
    poll.start(20);
    open();
    EXPECT_TRUE(waitFor([&] { return seen || !poll.isActive(); }, kPatience)) << what.toStdString() << ": no modal window";
    poll.stop();
    if (!seen)
        closeModalsNoStepWaitsFor(what);
    settle();
}

// The same for a menu command.
void whileModal(Program& program, const char* selector, const std::function<void(QWidget*)>& check)
{
    whileModal(QString::fromLatin1(selector), [&] { EXPECT_TRUE(program.menu(selector)) << selector << " is missing or greyed"; },
               check);
}

// Opens a spread with a double click of the real pointer on its cell in the storyboard, and
// waits until its page window is the active one.
void openFromStrip(Program& program, int index)
{
    FOLMacThumbnailMatrix* grid = FOLStoryBoardController::sharedStoryBoardController()->m_LstCtrlAlbumPages->getThumbnailMatrix();
    const int columns = std::max(1, grid->numberOfColumns());
    grid->scrollCellToVisibleAtRow(index / columns, index % columns);
    settle();
    ASSERT_TRUE(pointer(moveTo(grid->mapToGlobal(grid->cellFrame(index).center())) +
                        QStringList{"sleep", "0.1", "click", "--repeat", "2", "--delay", "80", "1"}));
    EXPECT_TRUE(waitFor(
        [&] {
            FOLDocument* page = program.controller.getActiveDoc();
            return page && program.controller.albumData()->getIndex(page) == index && program.page()->isVisible() &&
                   activeWindow() == xid(program.page());
        },
        kPatience))
        << "spread " << index + 1 << " did not open";
    settle();
}

// The minimise button of a framed window (the page window, the storyboard, the preferences, a
// modal dialog) takes all of the program's windows with it (they belong to the backdrop), as
// Folianto > Hide Folianto does; they stay minimised, also with the effects box open, until the
// user asks for the program: a second start of it, or the window manager's activation of one
// of its windows (a task bar's or a window list's click), brings every one of them back. So
// does a page opened from the strip after the window list gave back the storyboard alone: the
// page opens in a window on the screen, with the program's others; and the enhancement
// editor's own Back button, pressed after the page window's "_" while the editor had a photo
// of the page, brings them back with the page window in front.
TEST(DesktopWindows, WhatAMinimiseButtonTookComesBack)
{
    onTheDesktop(QStringLiteral("1024x768x24"), [](Program& program) {
        QWidget* storyboard = FOLStoryBoardController::sharedStoryBoardController();
        FOLGalleryController* gallery = FOLGalleryController::sharedGalleryController();
        QWidget* box = program.windows.roles().window(FOLPanel::EffectsBox);
        ASSERT_TRUE(box && waitFor([&] { return storyboard->isVisible() && gallery->isVisible(); }, kPatience));
        enum class Back { SecondStart, Activation, StripDoubleClick, EnhancementEditor };
        // Minimised through the window's own button, or through Folianto > Hide Folianto
        // (without a window), and brought back.
        const auto minimiseAndBringBack = [&](QWidget* w, Back back, const QString& what) {
            std::optional<AppTestSupport::EnhancementEditorRun> editor;
            if (back == Back::EnhancementEditor) {
                // A photo of the page handed to the editor with the gallery's Enhance button;
                // then the user comes back to the page window, over the editor's.
                editor.emplace(program.app, FOL_ENHANCEMENT_DRIVER);
                ASSERT_TRUE(editor->written());
                FOLDrawView* view = AppTestSupport::frontView(program.controller);
                ASSERT_NE(view, nullptr);
                CPaintPhoto* photo = nullptr;
                for (const auto& object : view->folDocument()->getObjects())
                    if (auto* p = dynamic_cast<CPaintPhoto*>(object.get()); p && !photo)
                        photo = p;
                ASSERT_NE(photo, nullptr);
                view->select(photo, false);
                FOLuBitmapButton* enhance = gallery->button(FOLGalleryController::kLasso);
                ASSERT_TRUE(waitFor([&] { return enhance->isEnabled(); }, kPatience)) << "Enhance is greyed";
                ASSERT_TRUE(pointer(moveTo(enhance->mapToGlobal(enhance->rect().center())) + QStringList{"sleep", "0.1", "click", "1"}));
                ASSERT_TRUE(AppTestSupport::waitForEditor(true)) << "the editor did not start";
                ASSERT_TRUE(waitFor([&] { return AppTestSupport::drive("backButtonX").toInt() >= 0; }, kPatience))
                    << "the editor's Back button is not on the screen";
                ASSERT_TRUE(pointer({"windowactivate", QString::number(xid(program.page()))}));
                ASSERT_TRUE(waitFor([&] { return activeWindow() == xid(program.page()); }, kPatience));
            }
            if (w) {
                ASSERT_TRUE(waitFor([&] { return w->isVisible() && shownByTheWindowManager(w); }, kPatience));
                settle();
                screenshot(QStringLiteral("before-minimise-%1").arg(what));
                ASSERT_TRUE(pressTitleButton(w, 2));
                EXPECT_TRUE(waitFor([&] { return !shownByTheWindowManager(w); }, kPatience)) << "the minimise button did nothing";
            } else {
                ASSERT_TRUE(program.menu("hide:"));
                EXPECT_TRUE(waitFor([&] { return !shownByTheWindowManager(program.page()); }, kPatience)) << "nothing hid";
            }
            // The whole program goes, and stays gone until the user asks for it: nothing of its
            // own (the effects box's hiding laying the windows out again) brings it back.
            EXPECT_TRUE(waitFor([] { return minimisedWindows().size() == managedWindows().size(); }, kPatience))
                << "still shown: " << managedWindows().size() - minimisedWindows().size() << " of " << managedWindows().size();
            settle();
            settle();
            EXPECT_FALSE(shownByTheWindowManager(program.page())) << "the page window came back by itself";
            EXPECT_EQ(minimisedWindows().size(), managedWindows().size()) << "windows came back by themselves";
            screenshot(QStringLiteral("minimised-%1").arg(what));
            if (back == Back::SecondStart) {
                ASSERT_TRUE(program.startAgain()) << "the second start did not end by itself";
            } else if (back == Back::Activation) {
                ASSERT_TRUE(pointer({"windowactivate", QString::number(xid(program.page()))})) << "the window manager did not activate";
            } else if (back == Back::EnhancementEditor) {
                const QPoint button(AppTestSupport::drive("backButtonX").toInt(), AppTestSupport::drive("backButtonY").toInt());
                ASSERT_TRUE(pointer(moveTo(button) + QStringList{"sleep", "0.1", "click", "1"}));
                ASSERT_TRUE(AppTestSupport::waitForEditor(false)) << "the editor's Back did not end it";
            } else {
                // The window list's entry of the storyboard, then another spread's cell double-clicked.
                ASSERT_TRUE(pointer({"windowactivate", QString::number(xid(storyboard))})) << "the window manager did not activate";
                ASSERT_TRUE(waitFor([&] { return shownByTheWindowManager(storyboard); }, kPatience)) << "the storyboard did not come back";
                settle();
                const CAlbumManager* album = program.controller.albumData();
                const int spread = (album->getIndex(program.controller.getActiveDoc()) + 1) % album->getNoOfAlbumPages();
                openFromStrip(program, spread);
                EXPECT_TRUE(program.page() && shownByTheWindowManager(program.page()))
                    << "spread " << spread + 1 << " opened in a window the screen does not show";
            }
            EXPECT_TRUE(waitFor([] { return minimisedWindows().isEmpty(); }, kPatience))
                << "still minimised: " << minimisedWindows().join(", ").toStdString();
            settle();
            screenshot(QStringLiteral("back-%1").arg(what));
        };
        const auto pageWindow = [&] { return program.page(); };
        const auto storyboardWindow = [&] { return storyboard; };
        const auto preferences = [&]() -> QWidget* {
            program.windows.showPrefsDlg();
            return program.windows.preferencesWindow();
        };
        // With the effects box shut or open.
        const struct {
            const char* what;
            std::function<QWidget*()> window;
            bool effectsBox;
            Back back;
        } cases[] = {
            {"page window", pageWindow, false, Back::SecondStart},
            {"storyboard", storyboardWindow, false, Back::SecondStart},
            {"preferences", preferences, false, Back::SecondStart},
            {"hide", {}, false, Back::SecondStart},
            {"page window beside the effects box", pageWindow, true, Back::SecondStart},
            {"storyboard under the effects box", storyboardWindow, true, Back::SecondStart},
            {"hide with the effects box", {}, true, Back::SecondStart},
            {"page window, activated", pageWindow, true, Back::Activation},
            {"storyboard, activated", storyboardWindow, false, Back::Activation},
            {"hide, activated", {}, false, Back::Activation},
            {"page window, strip double click", pageWindow, false, Back::StripDoubleClick},
            {"storyboard beside the effects box, strip double click", storyboardWindow, true, Back::StripDoubleClick},
            {"page window, the enhancement editor's Back", pageWindow, false, Back::EnhancementEditor},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            if (c.effectsBox != box->isVisible()) {
                FOLuBitmapButton* effects = gallery->button(FOLGalleryController::kEffects);
                ASSERT_TRUE(pointer(moveTo(effects->mapToGlobal(effects->rect().center())) + QStringList{"click", "1"}));
                ASSERT_TRUE(waitFor([&] { return box->isVisible() == c.effectsBox && (!c.effectsBox || shownByTheWindowManager(box)); },
                                    kPatience));
            }
            minimiseAndBringBack(c.window ? c.window() : nullptr, c.back, QLatin1String(c.what));
            EXPECT_TRUE(waitFor([&] { return activeWindow() == xid(program.page()); }, kPatience)) << "the page window is not active";
            if (c.effectsBox)
                EXPECT_TRUE(box->isVisible() && shownByTheWindowManager(box)) << "the effects box did not come back";
            if (QWidget* prefs = program.windows.preferencesWindow(); prefs && prefs->isVisible()) {
                prefs->close();
                settle();
            }
        }
        // A modal dialog's own minimise button, and each way back: the dialog comes back with the
        // program, in front and still asking.
        for (const Back back : {Back::SecondStart, Back::Activation}) {
            const QString what = back == Back::SecondStart ? QStringLiteral("modal dialog") : QStringLiteral("modal dialog, activated");
            SCOPED_TRACE(what.toStdString());
            whileModal(program, "onPageChangeProperties:", [&](QWidget* modal) {
                minimiseAndBringBack(modal, back, what);
                EXPECT_EQ(QApplication::activeModalWidget(), modal);
                EXPECT_TRUE(waitFor([&] { return shownByTheWindowManager(modal) && isAbove(modal, program.page()); }, kPatience))
                    << "the dialog is not in front of the page window";
            });
        }
    });
}

// Whether the window manager has maximised a window since this began watching it.
class MaximisedSeen : public QObject {
public:
    explicit MaximisedSeen(QWidget* w) { w->installEventFilter(this); }
    bool seen = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowStateChange && (static_cast<QWidget*>(watched)->windowState() & Qt::WindowMaximized))
            seen = true;
        return false;
    }
};

// Folianto > Hide Folianto hides the whole program whether it is chosen with the pointer from
// the menu bar or with its key; the window manager's activation of a window brings it back.
TEST(DesktopWindows, HideFoliantoHidesTheProgramFromTheMenuBarAsWithItsKey)
{
    onTheDesktop(QStringLiteral("1024x768x24"), [](Program& program) {
        QMenuBar* bar = program.windows.backdrop()->menuBar();
        QAction* hide = program.windows.menus().commandAction("hide:");
        ASSERT_TRUE(bar && hide);
        QMenu* menu = nullptr;
        for (QAction* top : bar->actions())
            if (top->menu() && top->menu()->actions().contains(hide))
                menu = top->menu();
        ASSERT_NE(menu, nullptr) << "Hide Folianto is not on the menu bar";
        const auto fromMenuBar = [&] {
            ASSERT_TRUE(pointer(moveTo(bar->mapToGlobal(bar->actionGeometry(menu->menuAction()).center())) +
                                QStringList{"sleep", "0.1", "click", "1"}));
            ASSERT_TRUE(waitFor([&] { return menu->isVisible(); }, kPatience)) << "the menu did not open";
            settle();
            screenshot(QStringLiteral("hide-menu-open"));
            ASSERT_TRUE(hide->isEnabled()) << "Hide Folianto is greyed";
            ASSERT_TRUE(pointer(moveTo(menu->mapToGlobal(menu->actionGeometry(hide).center())) +
                                QStringList{"sleep", "0.1", "click", "1"}));
        };
        const auto withItsKey = [] { ASSERT_TRUE(pointer({"key", "--clearmodifiers", "ctrl+h"})); };
        const struct {
            const char* what;
            std::function<void()> choose;
        } ways[] = {{"from the menu bar", fromMenuBar}, {"with Ctrl+H", withItsKey}};
        for (const auto& way : ways) {
            SCOPED_TRACE(way.what);
            ASSERT_TRUE(waitFor([&] { return activeWindow() == xid(program.page()); }, kPatience));
            way.choose();
            if (::testing::Test::HasFatalFailure())
                return;
            EXPECT_TRUE(waitFor([] { return minimisedWindows().size() == managedWindows().size(); }, kPatience))
                << "still shown: " << managedWindows().size() - minimisedWindows().size() << " of " << managedWindows().size();
            settle();
            screenshot(QStringLiteral("hidden-%1").arg(&way - ways));
            ASSERT_TRUE(pointer({"windowactivate", QString::number(xid(program.page()))}));
            EXPECT_TRUE(waitFor([] { return minimisedWindows().isEmpty(); }, kPatience))
                << "still minimised: " << minimisedWindows().join(", ").toStdString();
            settle();
        }
    });
}

// The window manager's maximise button on a panel: the next layout holds the panel to the size
// it allows, the page window keeps at least half the width and stays on the screen, the
// storyboard's pages stay in sight, and no panel covers the menu bar or the toolbar.
TEST(DesktopWindows, AMaximisedPanelLeavesThePageItsRoom)
{
    onTheDesktop(QStringLiteral("1024x768x24"), [](Program& program) {
        FOLGalleryController* gallery = FOLGalleryController::sharedGalleryController();
        FOLTemplateController* templates = FOLTemplateController::sharedTemplateController();
        QWidget* box = program.windows.roles().window(FOLPanel::EffectsBox);
        QWidget* storyboard = FOLStoryBoardController::sharedStoryBoardController();
        QWidget* toolbar = FOLToolbarController::sharedToolbarController();
        ASSERT_TRUE(box && gallery->isVisible() && storyboard->isVisible());
        const QRect area = toolbar->screen()->availableGeometry();
        const auto check = [&](const QString& what) {
            QWidget* page = program.page();
            ASSERT_NE(page, nullptr);
            const auto fits = [&] {
                const QRect p = shownFrame(page);
                return page->isVisible() && area.contains(p) && p.width() >= area.width() / 2 - 2 &&
                       shownFrame(storyboard).width() >= area.width() / 2 && misplacedFrames().isEmpty() &&
                       !(gallery->isVisible() && shownFrame(gallery).top() <= shownFrame(toolbar).bottom());
            };
            EXPECT_TRUE(waitFor(fits, kPatience))
                << what.toStdString() << ": page window " << frameText(shownFrame(page)).toStdString() << ", storyboard "
                << frameText(shownFrame(storyboard)).toStdString() << ", photos panel "
                << frameText(shownFrame(gallery)).toStdString() << "; " << misplacedFrames().toStdString();
            for (QWidget* w : {static_cast<QWidget*>(gallery), box, templates->otlBigTemplateWin(), storyboard, page})
                if (w && w->isVisible())
                    EXPECT_FALSE(w->windowState() & Qt::WindowMaximized) << what.toStdString() << ": still maximised";
            settle();
            screenshot(what);
        };
        const auto maximise = [&](QWidget* w, const QString& what) {
            ASSERT_TRUE(waitFor([&] { return standsFramed(w); }, kPatience))
                << what.toStdString() << " not shown";
            settle();
            ASSERT_TRUE(pressTitleButton(w, 1));
            settle();
            check(what);
        };

        // The big template window, shown through its button.
        FOLuBitmapButton* bigButton = templates->button(FOLTemplateController::kBig);
        ASSERT_TRUE(pointer(moveTo(bigButton->mapToGlobal(bigButton->rect().center())) + QStringList{"click", "1"}));
        QWidget* big = templates->otlBigTemplateWin();
        maximise(big, QStringLiteral("big-template-maximised"));
        FOLuBitmapButton* smallButton = templates->bigController()->button(FOLTemplateController::kBig);
        ASSERT_TRUE(pointer(moveTo(smallButton->mapToGlobal(smallButton->rect().center())) + QStringList{"click", "1"}));
        ASSERT_TRUE(waitFor([&] { return templates->isVisible() && !big->isVisible(); }, kPatience));

        // The effects box, through the photos panel's button; closed and opened again it keeps
        // its own size.
        FOLuBitmapButton* effects = gallery->button(FOLGalleryController::kEffects);
        ASSERT_TRUE(pointer(moveTo(effects->mapToGlobal(effects->rect().center())) + QStringList{"click", "1"}));
        maximise(box, QStringLiteral("effects-box-maximised"));
        ASSERT_TRUE(pointer(moveTo(effects->mapToGlobal(effects->rect().center())) + QStringList{"click", "1"}));
        ASSERT_TRUE(waitFor([&] { return !box->isVisible(); }, kPatience));
        ASSERT_TRUE(pointer(moveTo(effects->mapToGlobal(effects->rect().center())) + QStringList{"click", "1"}));
        ASSERT_TRUE(waitFor([&] { return box->isVisible(); }, kPatience));
        settle();
        check(QStringLiteral("effects-box-reopened"));
        EXPECT_LE(shownFrame(box).width(), area.width() / 2) << "the box came back " << shownFrame(box).width() << " wide";
        ASSERT_TRUE(pointer(moveTo(effects->mapToGlobal(effects->rect().center())) + QStringList{"click", "1"}));
        ASSERT_TRUE(waitFor([&] { return !box->isVisible(); }, kPatience));

        // The photos panel, then to the big gallery and back.
        maximise(gallery, QStringLiteral("photos-maximised"));
        ASSERT_TRUE(program.menu("onMinMaxGallery:"));
        ASSERT_TRUE(waitFor([&] { return !gallery->isVisible(); }, kPatience));
        settle();
        ASSERT_TRUE(program.menu("onMinMaxGallery:"));
        ASSERT_TRUE(waitFor([&] { return gallery->isVisible(); }, kPatience));
        settle();
        check(QStringLiteral("photos-back-from-the-big-gallery"));

        // A double click on the title bar, the window manager's other way to maximise: the
        // storyboard's and the page window's.
        for (const auto& [window, what] : {std::pair<QWidget*, QString>{storyboard, QStringLiteral("storyboard-title-double-clicked")},
                                           std::pair<QWidget*, QString>{program.page(), QStringLiteral("page-title-double-clicked")}}) {
            QWidget* w = window;
            ASSERT_TRUE(w && waitFor([&] { return standsFramed(w); }, kPatience));
            settle();
            const MaximisedSeen maximised(w);
            const QPoint title(shownFrame(w).center().x(), titleButton(w, 0).y());
            ASSERT_TRUE(pointer(moveTo(title) + QStringList{"sleep", "0.2", "click", "--repeat", "2", "--delay", "80", "1"}));
            EXPECT_TRUE(waitFor([&] { return maximised.seen; }, kPatience)) << what.toStdString() << ": the double click maximised nothing";
            settle();
            check(what);
        }
    });
}

// A window manager may change a window's frame without moving the window (openbox gives a
// window taken back from maximised its border again after it has placed it): the new frame,
// announced only as the window's property, lays the panels out again by it.
TEST(DesktopWindows, AFrameChangedWithoutAMoveLaysThePanelsOutAgain)
{
    onTheDesktop(QStringLiteral("1024x768x24"), [](Program&) {
        QWidget* storyboard = FOLStoryBoardController::sharedStoryBoardController();
        ASSERT_TRUE(waitFor([&] { return standsFramed(storyboard); }, kPatience));
        settle();
        xcb_connection_t* c = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
        const auto window = xcb_window_t(xid(storyboard));
        const std::optional<QMargins> drawn = FOLXFrameExtents(c, window);
        ASSERT_TRUE(drawn.has_value());
        ASSERT_GT(drawn->right(), 0);
        const QRect before = storyboard->geometry();
        // The right border moved to the left, the frame as wide as before: the window keeps its
        // place and size, so nothing but the property tells of the change.
        const uint32_t extents[4] = {uint32_t(drawn->left() + drawn->right()), 0, uint32_t(drawn->top()), uint32_t(drawn->bottom())};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, FOLXAtom(c, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 32, 4, extents);
        xcb_flush(c);
        EXPECT_TRUE(waitFor([&] { return storyboard->geometry().left() == before.left() + drawn->right(); }, kPatience))
            << "the storyboard stayed at " << frameText(storyboard->geometry()).toStdString() << ", was "
            << frameText(before).toStdString();
    });
}

// The low screens of common laptops, as the parameters of the tests below name them.
std::string lowScreenName(const ::testing::TestParamInfo<const char*>& info)
{
    return QString::fromLatin1(info.param).replace('x', '_').toStdString();
}

class DesktopLowScreen : public ::testing::TestWithParam<const char*> {};

// The cells of a list that its visible part shows whole, scrolled to its top.
int cellsInSight(FOLThumbListCtrl* list)
{
    list->verticalScrollBar()->setValue(0);
    QApplication::processEvents();
    FOLMacThumbnailMatrix* grid = list->getThumbnailMatrix();
    const QRect visible = list->viewport()->rect();
    int n = 0;
    for (int i = 0; i < list->getTotalCount(); ++i) {
        const QRect cell = grid->cellFrame(i);
        if (visible.contains(QRect(grid->mapTo(list->viewport(), cell.topLeft()), cell.size())))
            ++n;
    }
    return n;
}

// The big template window, opened through the Window menu in the template panel's place, shows
// more templates side by side than the small panel did, its reason to be; the window manager's
// frames of it and of the page window beside it lie in the free area without overlapping, the
// page window keeping at least half the width to see and drop on, every other frame in place.
TEST_P(DesktopLowScreen, TheBigTemplateWindowShowsMoreTemplatesAcross)
{
    onTheDesktop(QString::fromLatin1(GetParam()) + QStringLiteral("x24"), [](Program& program) {
        FOLTemplateController* templates = FOLTemplateController::sharedTemplateController();
        ASSERT_TRUE(waitFor([&] { return templates->isVisible() && shownByTheWindowManager(templates); }, kPatience));
        settle();
        const int small = templates->thumbListControl()->numberOfColumns();
        const int smallWidth = frameOf(xid(templates)).width();
        ASSERT_TRUE(waitFor([&] { return templates->thumbListControl()->getTotalCount() > 0; }, kPatience));
        const int smallInSight = cellsInSight(templates->thumbListControl());
        ASSERT_TRUE(program.menu("onMinMaxTempGallery:"));
        FOLBigTemplateController* big = templates->bigController();
        const QRect area = big->screen()->availableGeometry();
        QRect b, p;
        const auto laidOut = [&] {
            b = frameOf(xid(big));
            p = frameOf(xid(program.page()));
            return big->isVisible() && shownByTheWindowManager(big) && area.contains(b) && area.contains(p) && !b.intersects(p) &&
                   p.left() <= b.right() + 2 && p.width() >= area.width() / 2 - 2 && misplacedFrames().isEmpty();
        };
        EXPECT_TRUE(waitFor(laidOut, kPatience))
            << "big template window " << frameText(b).toStdString() << ", page window " << frameText(p).toStdString()
            << " in the free area " << frameText(area).toStdString() << "; " << misplacedFrames().toStdString();
        settle();
        EXPECT_GT(big->thumbList()->numberOfColumns(), small)
            << "the big window's frame is " << frameOf(xid(big)).width() << " wide, the small panel's " << smallWidth;
        // And at least as many in sight at once, its list not given up for its buttons.
        EXPECT_TRUE(waitFor([&] { return big->thumbList()->getTotalCount() > 0; }, kPatience));
        EXPECT_GE(cellsInSight(big->thumbList()), smallInSight)
            << "the big window's list is " << big->thumbList()->viewport()->width() << " x " << big->thumbList()->viewport()->height()
            << ", the small panel's " << templates->thumbListControl()->viewport()->width() << " x "
            << templates->thumbListControl()->viewport()->height();
        screenshot(QStringLiteral("%1-big-template-window").arg(QString::fromLatin1(GetParam())));
    });
}

// A button of a panel clicked with the X server's pointer.
bool clickButton(QWidget* button)
{
    return pointer(moveTo(button->mapToGlobal(button->rect().center())) + QStringList{"sleep", "0.1", "click", "1"});
}

// The big gallery, opened from the photos panel's button as a new user does: every frame of the
// program lies inside the free area, never past it even for a moment, and the page window beside
// the big gallery keeps at least half the width, in sight and free of it; a photo dragged from
// the big gallery onto the page lands there.
TEST_P(DesktopLowScreen, TheBigGalleryLeavesThePageInSightToDropOn)
{
    onTheDesktop(
        QString::fromLatin1(GetParam()) + QStringLiteral("x24"),
        [](Program& program) {
            FOLGalleryController* gallery = FOLGalleryController::sharedGalleryController();
            QWidget* big = gallery->otlBigGalleryWindow();
            ASSERT_TRUE(waitFor([&] { return standsFramed(gallery); }, kPatience));
            settle();
            ASSERT_TRUE(clickButton(gallery->button(FOLGalleryController::kBigGallery)));
            ASSERT_TRUE(waitFor([&] { return standsFramed(big); }, kPatience)) << "the big gallery did not come up";
            const QRect area = big->screen()->availableGeometry();
            QRect b, p;
            const auto besideEachOther = [&] {
                b = frameOf(xid(big));
                p = frameOf(xid(program.page()));
                return area.contains(b) && area.contains(p) && !b.intersects(p) && p.width() >= area.width() / 2 - 2 &&
                       misplacedFrames().isEmpty();
            };
            EXPECT_TRUE(waitFor(besideEachOther, kPatience))
                << "big gallery " << frameText(b).toStdString() << ", page window " << frameText(p).toStdString()
                << " in the free area " << frameText(area).toStdString() << "; " << misplacedFrames().toStdString();
            settle();
            screenshot(QStringLiteral("%1-big-gallery").arg(QString::fromLatin1(GetParam())));

            FOLThumbListCtrl* list = gallery->bigGallery()->thumbList();
            ASSERT_TRUE(waitFor([&] { return list->getTotalCount() > 0; }, kPatience)) << "the big gallery lists nothing";
            FOLDocument* page = program.controller.getActiveDoc();
            ASSERT_NE(page, nullptr);
            const QString file = QFileInfo(gallery->itemText(true, 0)).fileName();
            const auto photos = [&] {
                int n = 0;
                for (const auto& object : page->getObjects())
                    if (const auto* photo = dynamic_cast<const CPaintPhoto*>(object.get());
                        photo && QString::fromStdString(photo->getPhotoFileName()).endsWith(QLatin1Char('/') + file))
                        ++n;
                return n;
            };
            const int before = photos();
            auto* view = dynamic_cast<FOLDrawView*>(page->drawView());
            ASSERT_NE(view, nullptr);
            // Beside the page's middle, where the demo page has no placeholder to fill.
            const CCanvasData* canvas = page->getCanvasData();
            ASSERT_NE(canvas, nullptr);
            const std::optional<QPoint> from = cellOnScreen(list, 0);
            const std::optional<QPoint> to = pageOnScreen(view, {-canvas->getWidth() / 2.0f + 40, -canvas->getHeight() / 2.0f + 40});
            ASSERT_TRUE(from) << "the big gallery's first photo is covered";
            ASSERT_TRUE(to) << "the page is covered or out of the screen";
            ASSERT_TRUE(drag(*from, *to));
            EXPECT_TRUE(waitFor([&] { return photos() == before + 1; }, kPatience)) << file.toStdString() << " did not land on the page";
            settle();
            screenshot(QStringLiteral("%1-big-gallery-dropped").arg(QString::fromLatin1(GetParam())));
        },
        true);
}

// The frames the layout gives the program's windows, and the Window and View menus' states of
// the panels, as text: two roads to one effect must give the same.
QString layoutState(Program& program)
{
    QStringList out;
    const FOLWindowRoles& roles = program.windows.roles();
    const std::pair<FOLPanel, const char*> panels[] = {{FOLPanel::Toolbar, "toolbar"},         {FOLPanel::Storyboard, "storyboard"},
                                                       {FOLPanel::Gallery, "photos"},          {FOLPanel::BigGallery, "big gallery"},
                                                       {FOLPanel::Template, "templates"},      {FOLPanel::BigTemplate, "big templates"}};
    for (const auto& [panel, name] : panels) {
        const QWidget* w = roles.window(panel);
        out << QStringLiteral("%1 %2").arg(QLatin1String(name), w && w->isVisible() ? frameText(frameOf(xid(w))) : QStringLiteral("hidden"));
    }
    out << QStringLiteral("page %1").arg(frameText(frameOf(xid(program.page()))));
    FOLMenuBars& menus = program.windows.menus();
    for (const char* selector : {"onMinMaxGallery:", "onMinMaxTempGallery:", "showHideGallery:", "showHideTemplate:", "showHideStoryboard:"}) {
        const FOLMenuAnswer a = menus.validate(menus.commandAction(selector));
        out << QStringLiteral("%1 %2%3").arg(QLatin1String(selector), a.enabled ? QStringLiteral("enabled") : QStringLiteral("grey"),
                                             a.checked ? (*a.checked ? QStringLiteral(" checked") : QStringLiteral(" unchecked")) : QString());
    }
    return out.join(QStringLiteral("; "));
}

// The big gallery and the big template window, each closed with its frame's close button: the
// windows lie and the menus read as after the Window menu's own entry took it away, the small
// window back in its place. With the big gallery up, hiding the storyboard lengthens the big
// gallery up to the toolbar, whatever lies under it.
TEST_P(DesktopLowScreen, ABigWindowsFrameCloseIsItsToggle)
{
    onTheDesktop(QString::fromLatin1(GetParam()) + QStringLiteral("x24"), [](Program& program) {
        FOLGalleryController* gallery = FOLGalleryController::sharedGalleryController();
        FOLTemplateController* templates = FOLTemplateController::sharedTemplateController();
        ASSERT_TRUE(waitFor([&] { return standsFramed(gallery) && standsFramed(templates); }, kPatience));
        settle();
        const struct {
            const char* what;
            QWidget* small;
            QWidget* big;
            FOLuBitmapButton* open;
            const char* toggle;
        } cases[] = {
            {"big-gallery", gallery, gallery->otlBigGalleryWindow(), gallery->button(FOLGalleryController::kBigGallery), "onMinMaxGallery:"},
            {"big-templates", templates, templates->otlBigTemplateWin(), templates->button(FOLTemplateController::kBig),
             "onMinMaxTempGallery:"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            const auto openBig = [&] {
                ASSERT_TRUE(clickButton(c.open));
                ASSERT_TRUE(waitFor([&] { return standsFramed(c.big) && !c.small->isVisible(); }, kPatience)) << "no big window";
                settle();
            };
            const auto smallBack = [&] { return standsFramed(c.small) && !c.big->isVisible(); };
            openBig();
            ASSERT_TRUE(program.menu(c.toggle));
            ASSERT_TRUE(waitFor(smallBack, kPatience)) << "the Window menu did not take the big window away";
            settle();
            const QString expected = layoutState(program);
            openBig();
            if (c.big == gallery->otlBigGalleryWindow()) {
                // The storyboard's height goes to the big gallery and comes back from it.
                QWidget* toolbar = FOLToolbarController::sharedToolbarController();
                const QRect before = frameOf(xid(c.big));
                ASSERT_TRUE(program.menu("showHideStoryboard:"));
                EXPECT_TRUE(waitFor([&] { return frameOf(xid(c.big)).top() == frameOf(xid(toolbar)).bottom() + 1; }, kPatience))
                    << "the big gallery " << frameText(frameOf(xid(c.big))).toStdString() << " under the toolbar "
                    << frameText(frameOf(xid(toolbar))).toStdString();
                screenshot(QStringLiteral("%1-big-gallery-without-storyboard").arg(QString::fromLatin1(GetParam())));
                ASSERT_TRUE(program.menu("showHideStoryboard:"));
                EXPECT_TRUE(waitFor([&] { return frameOf(xid(c.big)) == before; }, kPatience))
                    << "the big gallery " << frameText(frameOf(xid(c.big))).toStdString() << ", was " << frameText(before).toStdString();
                settle();
            }
            ASSERT_TRUE(pressTitleButton(c.big, 0));
            EXPECT_TRUE(waitFor(smallBack, kPatience)) << "the frame's close did not bring the small window back";
            QString now;
            EXPECT_TRUE(waitFor([&] { return (now = layoutState(program)) == expected; }, kPatience))
                << "after the frame's close: " << now.toStdString() << "\nafter the Window menu: " << expected.toStdString();
            screenshot(QStringLiteral("%1-%2-closed").arg(QString::fromLatin1(GetParam()), QLatin1String(c.what)));
        }
    });
}

INSTANTIATE_TEST_SUITE_P(LowScreens, DesktopLowScreen, ::testing::Values("1024x768", "1280x800"), lowScreenName);

// The window manager's maximise button, pressed three times on each window the layout takes back
// from maximised, the big gallery and the big template window included: each time the window
// comes back to the frame it had, not a little larger.
TEST(DesktopWindows, AMaximisedWindowComesBackToTheSameFrame)
{
    onTheDesktop(QStringLiteral("1024x768x24"), [](Program& program) {
        FOLGalleryController* gallery = FOLGalleryController::sharedGalleryController();
        QWidget* box = program.windows.roles().window(FOLPanel::EffectsBox);
        ASSERT_TRUE(box && waitFor([&] { return standsFramed(gallery); }, kPatience));
        ASSERT_TRUE(clickButton(gallery->button(FOLGalleryController::kEffects)));
        const std::pair<QWidget*, const char*> windows[] = {{box, "effects box"},
                                                            {gallery, "photos panel"},
                                                            {FOLTemplateController::sharedTemplateController(), "template panel"},
                                                            {FOLStoryBoardController::sharedStoryBoardController(), "storyboard"},
                                                            {program.page(), "page window"}};
        const auto thrice = [&](QWidget* w, const char* what) {
            SCOPED_TRACE(what);
            ASSERT_TRUE(waitFor([&] { return standsFramed(w); }, kPatience)) << "not shown";
            settle();
            const QRect first = frameOf(xid(w));
            for (int time = 1; time <= 3; ++time) {
                const MaximisedSeen maximised(w);
                ASSERT_TRUE(pressTitleButton(w, 1));
                EXPECT_TRUE(waitFor([&] { return maximised.seen; }, kPatience)) << "maximise " << time << " did nothing";
                // Back, and staying there.
                QRect now;
                const auto back = [&] { return !(w->windowState() & Qt::WindowMaximized) && (now = frameOf(xid(w))) == first; };
                EXPECT_TRUE(waitFor(back, kPatience) && (settle(), back()))
                    << "after maximise " << time << ": " << frameText(now).toStdString() << ", was " << frameText(first).toStdString();
            }
            screenshot(QStringLiteral("maximised-thrice-%1").arg(QString::fromLatin1(what).replace(' ', '-')));
        };
        for (const auto& [w, what] : windows)
            thrice(w, what);
        // The big windows, each in the small one's place.
        ASSERT_TRUE(clickButton(gallery->button(FOLGalleryController::kBigGallery)));
        thrice(gallery->otlBigGalleryWindow(), "big gallery");
        ASSERT_TRUE(program.menu("onMinMaxGallery:"));
        FOLTemplateController* templates = FOLTemplateController::sharedTemplateController();
        ASSERT_TRUE(waitFor([&] { return standsFramed(gallery) && standsFramed(templates); }, kPatience));
        ASSERT_TRUE(clickButton(templates->button(FOLTemplateController::kBig)));
        thrice(templates->otlBigTemplateWin(), "big template window");
    });
}

// A click with the pointer on one of the toolbar's buttons.
bool clickToolbarButton(FOLToolbarController::Button which)
{
    QWidget* b = FOLToolbarController::sharedToolbarController()->button(which);
    return pointer(moveTo(b->mapToGlobal(b->rect().center())) + QStringList{"sleep", "0.1", "click", "1"});
}

// The size and position panel, which floats over the program's windows, lies where it leaves the
// page window's and the storyboard's title bar buttons in reach of the pointer on a low screen,
// and off the page window:
// with the storyboard shown, and hidden with the toolbar's switch before or after the panel
// came.
TEST(DesktopWindows, TheSizePanelLeavesThePagesFrameButtonsFree)
{
    onTheDesktop(QStringLiteral("1024x768x24"), [](Program& program) {
        QWidget* panel = program.windows.roles().window(FOLPanel::SizePanel);
        ASSERT_NE(panel, nullptr);
        QWidget* storyboard = FOLStoryBoardController::sharedStoryBoardController();
        struct Row {
            const char* name;
            bool hideStoryboardBefore, hideStoryboardAfter;
        };
        const Row rows[] = {{"storyboard-shown", false, false},
                            {"storyboard-hidden-first", true, false},
                            {"storyboard-hidden-after", false, true}};
        const auto setStoryboard = [&](bool shown) {
            if (storyboard->isVisible() != shown)
                ASSERT_TRUE(clickToolbarButton(FOLToolbarController::ShowHideStoryBoard));
            ASSERT_TRUE(waitFor([&] { return storyboard->isVisible() == shown; }, kPatience))
                << "the storyboard did not " << (shown ? "come" : "go");
        };
        const auto setPanel = [&](bool shown) {
            if (panel->isVisible() != shown)
                ASSERT_TRUE(program.menu("onViewInfoWindowONOFF:"));
            ASSERT_TRUE(waitFor([&] { return shown ? standsFramed(panel) : !panel->isVisible(); }, kPatience))
                << "the size and position panel did not " << (shown ? "come up" : "go");
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            ASSERT_NO_FATAL_FAILURE(setPanel(false));
            ASSERT_NO_FATAL_FAILURE(setStoryboard(!row.hideStoryboardBefore));
            ASSERT_NO_FATAL_FAILURE(setPanel(true));
            if (row.hideStoryboardAfter)
                ASSERT_NO_FATAL_FAILURE(setStoryboard(false));
            settle();
            QList<QWidget*> framed{program.page()};
            if (storyboard->isVisible())
                framed << storyboard;
            const auto covered = [&] {
                QStringList out;
                for (QWidget* w : framed)
                    for (int button = 0; button < 3; ++button)
                        if (const QPoint at = titleButton(w, button); !liesWithin(xid(w), topLevelUnder(at)))
                            out << QStringLiteral("%1's title bar button %2 at (%3, %4) in %5")
                                       .arg(QString::fromLatin1(w->metaObject()->className()))
                                       .arg(button)
                                       .arg(at.x())
                                       .arg(at.y())
                                       .arg(frameText(frameOf(xid(w))));
                // Nor does it lie over the page's corner: its ruler, its scroll bar, the page itself.
                if (const QRect over = frameOf(xid(panel)).intersected(frameOf(xid(program.page()))); over.width() > 1 && over.height() > 1)
                    out << QStringLiteral("the page's corner %1").arg(frameText(over));
                return out.join(QStringLiteral("; "));
            };
            QString seen;
            EXPECT_TRUE(waitFor([&] { return (seen = covered()).isEmpty(); }, kPatience))
                << "covered: " << seen.toStdString() << "; panel " << frameText(frameOf(xid(panel))).toStdString();
            screenshot(QStringLiteral("size-panel-%1").arg(QLatin1String(row.name)));
        }
    });
}

// Full-screen mode through the View menu: every button of the toolbar is the toolbar's under the
// pointer, whole, none covered by the page window's title bar.
TEST(DesktopWindows, FullScreenLeavesTheToolbarsButtonsWhole)
{
    onTheDesktop(QStringLiteral("1024x768x24"), [](Program& program) {
        QWidget* toolbar = FOLToolbarController::sharedToolbarController();
        ASSERT_TRUE(program.menu("onFullScreen:"));
        ASSERT_TRUE(waitFor([&] { return program.controller.m_layoutFlags.m_bFullScreenMode; }, kPatience));
        const auto covered = [&] {
            QStringList out;
            for (const QAbstractButton* b : toolbar->findChildren<QAbstractButton*>()) {
                if (!b->isVisible())
                    continue;
                const QRect r(b->mapToGlobal(QPoint(0, 0)), b->size());
                for (const QPoint at : {r.topLeft() + QPoint(2, 2), r.bottomLeft() + QPoint(2, -2), r.bottomRight() - QPoint(2, 2)})
                    if (!liesWithin(xid(toolbar), topLevelUnder(at)))
                        out << QStringLiteral("%1 at (%2, %3)").arg(b->objectName()).arg(at.x()).arg(at.y());
            }
            return out.join(QStringLiteral(", "));
        };
        QString seen;
        settle();
        EXPECT_TRUE(waitFor([&] { return (seen = covered()).isEmpty(); }, kPatience)) << "covered: " << seen.toStdString();
        screenshot(QStringLiteral("full-screen"));
        ASSERT_TRUE(program.menu("onFullScreen:"));
        EXPECT_TRUE(waitFor([&] { return !program.controller.m_layoutFlags.m_bFullScreenMode; }, kPatience));
    });
}

// The palettes full screen puts away, by name.
QList<std::pair<QWidget*, QString>> fullScreenPalettes(Program& program)
{
    FOLGalleryController* gallery = FOLGalleryController::sharedGalleryController();
    FOLTemplateController* templates = FOLTemplateController::sharedTemplateController();
    return {{gallery, "photos panel"},
            {gallery->otlBigGalleryWindow(), "big gallery"},
            {templates, "template panel"},
            {templates->otlBigTemplateWin(), "big template window"},
            {FOLStoryBoardController::sharedStoryBoardController(), "storyboard"},
            {program.windows.roles().window(FOLPanel::EffectsBox), "effects box"},
            {program.windows.roles().window(FOLPanel::SizePanel), "size and position panel"}};
}

// The palettes on the screen now, by name.
QStringList palettesShown(Program& program)
{
    QStringList out;
    for (const auto& [w, name] : fullScreenPalettes(program))
        if (w && w->isVisible())
            out << name;
    return out;
}

// The program's page windows the window manager shows now, with the grey stand-in of a
// missing page of the dual-page view.
QList<QWidget*> pagesShown(Program& program)
{
    QList<QWidget*> out;
    for (const auto& document : program.controller.documentController().documents())
        if (QWidget* w = program.controller.documentController().windowOf(document.get()); w && w->isVisible())
            out << w;
    if (QWidget* standIn = program.windows.roles().window(FOLPanel::DualBackdrop); standIn && standIn->isVisible())
        out << standIn;
    std::sort(out.begin(), out.end(), [](QWidget* a, QWidget* b) { return frameOf(xid(a)).left() < frameOf(xid(b)).left(); });
    return out;
}

// What lies wrong while full screen lasts: a palette on the screen, the menu bar, or a page
// window out of the full-screen arrangement (the pages side by side over the screen's whole
// width, from the toolbar's lower edge to the screen's). Empty when all lies right.
QString outOfFullScreen(Program& program, int pages)
{
    QStringList out;
    if (const QStringList shown = palettesShown(program); !shown.isEmpty())
        out << QStringLiteral("shown: %1").arg(shown.join(QStringLiteral(", ")));
    if (program.windows.backdrop()->menuWidget()->isVisible())
        out << QStringLiteral("the menu bar shows");
    const QRect screen = program.windows.backdrop()->screen()->geometry();
    const int toolbarBottom = frameOf(xid(FOLToolbarController::sharedToolbarController())).bottom();
    const QList<QWidget*> shown = pagesShown(program);
    if (shown.size() != pages)
        out << QStringLiteral("%1 page windows shown").arg(shown.size());
    int x = screen.left();
    for (QWidget* page : shown) {
        const QRect f = frameOf(xid(page));
        if (std::abs(f.left() - x) > 1 || f.top() < toolbarBottom - 1 || f.top() > toolbarBottom + 2 || f.bottom() < screen.bottom() - 2 ||
            !screen.contains(f))
            out << QStringLiteral("page window at %1").arg(frameText(f));
        x = f.right() + 1;
    }
    if (std::abs(x - 1 - screen.right()) > 1)
        out << QStringLiteral("the pages end at %1 of %2").arg(x - 1).arg(screen.right());
    return out.join(QStringLiteral("; "));
}

// Where a window is not the one the X server shows at its frame's corners and centre: covered.
QString coveredWindows(const QList<std::pair<QWidget*, QString>>& windows)
{
    QStringList out;
    for (const auto& [w, name] : windows) {
        const QRect f = frameOf(xid(w)).adjusted(4, 4, -4, -4);
        for (const QPoint at : {f.topLeft(), f.topRight(), f.bottomLeft(), f.bottomRight(), f.center()})
            if (!liesWithin(xid(w), topLevelUnder(at)))
                out << QStringLiteral("%1 at (%2, %3)").arg(name).arg(at.x()).arg(at.y());
    }
    return out.join(QStringLiteral(", "));
}

// How full screen is entered in a run of the test below.
struct FullScreenRun {
    const char* name;
    bool dual;
    // Through the toolbar's button rather than the View menu.
    bool byToolbar;
};

class DesktopFullScreen : public ::testing::TestWithParam<FullScreenRun> {};

// Full screen has ended as its own button ends it: the palettes expected, the menu bar, the
// full-screen switch off and the album commands enabled.
void expectFullScreenLeft(Program& program, const QStringList& expected, const QString& what)
{
    EXPECT_TRUE(waitFor([&] { return !program.controller.m_layoutFlags.m_bFullScreenMode; }, kPatience))
        << what.toStdString() << ": full screen lasts";
    settle();
    const QWidget* menuBar = program.windows.backdrop()->menuWidget();
    EXPECT_TRUE(waitFor([&] { return palettesShown(program) == expected && menuBar->isVisible(); }, kPatience))
        << what.toStdString() << ": expected " << expected.join(", ").toStdString() << ", shown "
        << palettesShown(program).join(", ").toStdString() << "; menu bar " << (menuBar->isVisible() ? "shown" : "hidden");
    auto* toolbar = FOLToolbarController::sharedToolbarController();
    EXPECT_EQ(toolbar->button(FOLToolbarController::FullScreen)->state(), 0) << what.toStdString() << ": the full-screen switch stays on";
    for (const auto button : {FOLToolbarController::NewAlbum, FOLToolbarController::OpenAlbum})
        EXPECT_TRUE(toolbar->button(button)->isEnabled()) << what.toStdString() << ": toolbar button " << int(button) << " stays disabled";
}

// Full screen in the single and the dual-page view, with the effects box and the size and
// position panel open, entered through the View menu or the toolbar's button: every palette goes
// away and the pages take the whole screen below the toolbar; Page Down and a click on the left
// page's title bar keep that arrangement. The storyboard, the template panel and the photos
// panel brought back with the toolbar's switches stay in sight beside the pages after Page Up;
// the effects box opened and closed again meanwhile stays closed. Full screen left through the
// toolbar's button brings back the palettes that were open, the menu bar and the toolbar's
// album commands.
TEST_P(DesktopFullScreen, ThePalettesStayAwayUntilFullScreenEnds)
{
    const FullScreenRun run = GetParam();
    const bool dual = run.dual;
    onTheDesktop(QStringLiteral("1024x768x24"), [&](Program& program) {
        const QString view = QString::fromLatin1(run.name);
        FOLGalleryController* gallery = FOLGalleryController::sharedGalleryController();
        QWidget* box = program.windows.roles().window(FOLPanel::EffectsBox);
        ASSERT_TRUE(box && waitFor([&] { return gallery->isVisible(); }, kPatience));
        FOLuBitmapButton* effects = gallery->button(FOLGalleryController::kEffects);
        const auto clickEffects = [&] {
            return pointer(moveTo(effects->mapToGlobal(effects->rect().center())) + QStringList{"sleep", "0.1", "click", "1"});
        };
        ASSERT_TRUE(clickEffects());
        ASSERT_TRUE(waitFor([&] { return box->isVisible(); }, kPatience));
        ASSERT_TRUE(program.menu("onViewInfoWindowONOFF:"));
        ASSERT_TRUE(waitFor([&] { return program.windows.roles().window(FOLPanel::SizePanel)->isVisible(); }, kPatience));
        auto* toolbar = FOLToolbarController::sharedToolbarController();
        if (dual) {
            ASSERT_TRUE(clickToolbarButton(FOLToolbarController::DualPageMode));
            ASSERT_TRUE(waitFor([&] { return toolbar->viewModeSelected() && pagesShown(program).size() == 2; }, kPatience))
                << "the dual-page view did not come";
        }
        settle();
        const QStringList before = palettesShown(program);
        const int pages = dual ? 2 : 1;
        ASSERT_TRUE(run.byToolbar ? clickToolbarButton(FOLToolbarController::FullScreen) : program.menu("onFullScreen:"));
        ASSERT_TRUE(waitFor([&] { return program.controller.m_layoutFlags.m_bFullScreenMode; }, kPatience));
        EXPECT_EQ(toolbar->button(FOLToolbarController::FullScreen)->state(), 1) << "the full-screen switch is off";
        QString wrong;
        const auto holds = [&](const QString& when) {
            settle();
            EXPECT_TRUE(waitFor([&] { return (wrong = outOfFullScreen(program, pages)).isEmpty(); }, kPatience))
                << view.toStdString() << ", " << when.toStdString() << ": " << wrong.toStdString();
            screenshot(QStringLiteral("full-screen-%1-%2").arg(view, when));
        };
        holds(QStringLiteral("entered"));

        // The next page with the key, sent to the page in front.
        CAlbumManager* album = program.controller.albumData();
        const auto pageStep = [&](bool down, const char* when) {
            const int index = album->getIndex(program.controller.getActiveDoc());
            ASSERT_TRUE(waitFor([&] { return activeWindow() == xid(program.page()); }, kPatience))
                << when << ": the page has not the keys";
            ASSERT_TRUE(pointer({"key", down ? "Next" : "Prior"}));
            EXPECT_TRUE(waitFor([&] {
                const int now = album->getIndex(program.controller.getActiveDoc());
                return down ? now > index : now < index;
            }, kPatience)) << when << ": " << (down ? "Page Down" : "Page Up") << " did not step the page";
        };
        ASSERT_NO_FATAL_FAILURE(pageStep(true, "full screen"));
        holds(QStringLiteral("page-down"));

        // A click on the left page's title bar.
        const QList<QWidget*> shown = pagesShown(program);
        ASSERT_FALSE(shown.isEmpty());
        const QRect f = frameOf(xid(shown.front()));
        const QPoint title(f.left() + f.width() / 3, (f.top() + insideRectOf(xid(shown.front())).top()) / 2);
        ASSERT_TRUE(pointer(moveTo(title) + QStringList{"sleep", "0.1", "click", "1"}));
        holds(QStringLiteral("title-bar-click"));

        // Panels brought back with the toolbar's switches while full screen lasts: the next page
        // comes beside them, not over them.
        const QList<std::pair<QWidget*, QString>> brought{
            {FOLStoryBoardController::sharedStoryBoardController(), "storyboard"},
            {FOLTemplateController::sharedTemplateController(), "template panel"},
            {gallery, "photos panel"}};
        for (const auto button :
             {FOLToolbarController::ShowHideStoryBoard, FOLToolbarController::ShowHideTemplateBox, FOLToolbarController::ShowHideGallery})
            ASSERT_TRUE(clickToolbarButton(button));
        ASSERT_TRUE(waitFor([&] { return std::all_of(brought.begin(), brought.end(), [](const auto& p) { return standsFramed(p.first); }); },
                            kPatience))
            << "the toolbar's switches did not bring the panels back";
        // Back, as the demo album's last page is reached.
        ASSERT_NO_FATAL_FAILURE(pageStep(false, "panels brought back"));
        settle();
        const auto buried = [&] {
            QStringList out;
            if (const QString c = coveredWindows(brought); !c.isEmpty())
                out << QStringLiteral("covered: ") + c;
            for (QWidget* page : pagesShown(program))
                for (const auto& [panel, name] : brought)
                    if (const QRect over = frameOf(xid(page)).intersected(frameOf(xid(panel))); over.width() > 2 && over.height() > 2)
                        out << QStringLiteral("a page at %1 over the %2 at %3")
                                   .arg(frameText(frameOf(xid(page))), name, frameText(frameOf(xid(panel))));
            return out.join(QStringLiteral("; "));
        };
        EXPECT_TRUE(waitFor([&] { return (wrong = buried()).isEmpty(); }, kPatience)) << view.toStdString() << ": " << wrong.toStdString();
        screenshot(QStringLiteral("full-screen-%1-panels-back").arg(view));

        // The effects box opened from the photos panel and closed with its frame's button.
        for (int tries = 0; tries < 2 && !box->isVisible(); ++tries) {
            ASSERT_TRUE(clickEffects());
            waitFor([&] { return standsFramed(box); }, kPatience);
        }
        ASSERT_TRUE(standsFramed(box)) << "the effects box did not open in full screen";
        settle();
        ASSERT_TRUE(pressTitleButton(box, 0));
        ASSERT_TRUE(waitFor([&] { return !box->isVisible(); }, kPatience)) << "the effects box did not close";
        settle();

        // Left through the toolbar's button: the palettes open before, but for the box the user
        // closed, and the menu bar.
        QStringList expected = before;
        expected.removeAll(QStringLiteral("effects box"));
        ASSERT_TRUE(clickToolbarButton(FOLToolbarController::FullScreen));
        expectFullScreenLeft(program, expected, view);
        EXPECT_TRUE(toolbar->button(FOLToolbarController::CloseAlbum)->isEnabled()) << "Close Album stays disabled";
        screenshot(QStringLiteral("full-screen-%1-left").arg(view));
    });
}

INSTANTIATE_TEST_SUITE_P(Views, DesktopFullScreen,
                         ::testing::Values(FullScreenRun{"Single", false, false}, FullScreenRun{"DualByToolbar", true, true}),
                         [](const ::testing::TestParamInfo<FullScreenRun>& info) { return std::string(info.param.name); });

// Beside the big gallery window the full-screen switch stays off both ways, and full screen puts
// the big gallery and the storyboard away and brings them back.
TEST(DesktopWindows, BesideTheBigGalleryTheFullScreenSwitchStaysOff)
{
    onTheDesktop(QStringLiteral("1024x768x24"), [](Program& program) {
        FOLGalleryController* gallery = FOLGalleryController::sharedGalleryController();
        QWidget* big = gallery->otlBigGalleryWindow();
        ASSERT_TRUE(program.menu("onMinMaxGallery:"));
        ASSERT_TRUE(waitFor([&] { return big && standsFramed(big); }, kPatience)) << "the big gallery did not come";
        settle();
        const QStringList before = palettesShown(program);
        auto* toolbar = FOLToolbarController::sharedToolbarController();
        ASSERT_TRUE(clickToolbarButton(FOLToolbarController::FullScreen));
        ASSERT_TRUE(waitFor([&] { return program.controller.m_layoutFlags.m_bFullScreenMode; }, kPatience));
        settle();
        EXPECT_EQ(toolbar->button(FOLToolbarController::FullScreen)->state(), 0) << "entered: the full-screen switch is on";
        EXPECT_TRUE(waitFor([&] { return !big->isVisible() && !FOLStoryBoardController::sharedStoryBoardController()->isVisible(); },
                            kPatience))
            << "shown in full screen: " << palettesShown(program).join(", ").toStdString();
        screenshot(QStringLiteral("full-screen-big-gallery"));
        ASSERT_TRUE(clickToolbarButton(FOLToolbarController::FullScreen));
        ASSERT_TRUE(waitFor([&] { return !program.controller.m_layoutFlags.m_bFullScreenMode; }, kPatience));
        EXPECT_EQ(toolbar->button(FOLToolbarController::FullScreen)->state(), 0) << "left: the full-screen switch is on";
        EXPECT_TRUE(waitFor([&] { return palettesShown(program) == before; }, kPatience))
            << "before " << before.join(", ").toStdString() << ", after " << palettesShown(program).join(", ").toStdString();
    });
}

// A road out of full screen: its own button, the last page window closed with its frame's
// button (which leaves full screen no way out without a page), or Quit, refused when the
// program asks whether to close the album.
struct FullScreenExit {
    enum Road { Button, LastPage, QuitRefused };
    const char* name;
    bool dual;
    Road road;
};

class DesktopFullScreenExit : public ::testing::TestWithParam<FullScreenExit> {};

// Each road out of full screen, in the single and the dual-page view, comes back to the same
// state: the palettes that were open, the menu bar, the full-screen switch off and the album
// commands enabled; a page the user closed stays closed. A quit the user refuses leaves full
// screen as it was.
TEST_P(DesktopFullScreenExit, EndsAsFullScreensOwnButtonDoes)
{
    const FullScreenExit road = GetParam();
    onTheDesktop(QStringLiteral("1024x768x24"), [&](Program& program) {
        const QString what = QString::fromLatin1(road.name);
        QWidget* box = program.windows.roles().window(FOLPanel::EffectsBox);
        ASSERT_TRUE(program.menu("onEffectsMenuClk:"));
        ASSERT_TRUE(waitFor([&] { return box->isVisible(); }, kPatience)) << "the effects box did not open";
        if (road.dual) {
            ASSERT_TRUE(clickToolbarButton(FOLToolbarController::DualPageMode));
            ASSERT_TRUE(waitFor([&] { return pagesShown(program).size() == 2; }, kPatience)) << "the dual-page view did not come";
        }
        settle();
        const QStringList before = palettesShown(program);
        ASSERT_TRUE(clickToolbarButton(FOLToolbarController::FullScreen));
        ASSERT_TRUE(waitFor([&] { return program.controller.m_layoutFlags.m_bFullScreenMode && !box->isVisible(); }, kPatience));
        settle();
        FOLDocumentController& documents = program.controller.documentController();
        if (road.road == FullScreenExit::Button) {
            ASSERT_TRUE(clickToolbarButton(FOLToolbarController::FullScreen));
            expectFullScreenLeft(program, before, what);
            return;
        }
        if (road.road == FullScreenExit::QuitRefused) {
            // The desktop's alerts answer "No" to whether to close the album.
            ASSERT_TRUE(program.menu("onQuitFOL:"));
            settle();
            QString wrong;
            ASSERT_TRUE(waitFor([&] { return program.controller.m_layoutFlags.m_bFullScreenMode; }, kPatience))
                << what.toStdString() << ": full screen ended";
            EXPECT_TRUE(waitFor([&] { return (wrong = outOfFullScreen(program, road.dual ? 2 : 1)).isEmpty(); }, kPatience))
                << what.toStdString() << ": " << wrong.toStdString();
            EXPECT_EQ(FOLToolbarController::sharedToolbarController()->button(FOLToolbarController::FullScreen)->state(), 1)
                << what.toStdString() << ": the full-screen switch is off";
            ASSERT_TRUE(clickToolbarButton(FOLToolbarController::FullScreen));
            expectFullScreenLeft(program, before, what);
            return;
        }
        // Each page window shown closed with its frame's button, the last one ending full screen.
        for (int closes = 0; closes < 4 && documents.documentCount() > 0; ++closes) {
            QWidget* page = program.page();
            ASSERT_TRUE(page && waitFor([&] { return standsFramed(page); }, kPatience)) << what.toStdString() << ": no page window in sight";
            const int count = documents.documentCount();
            ASSERT_TRUE(pressTitleButton(page, 0));
            ASSERT_TRUE(waitFor([&] { return documents.documentCount() < count; }, kPatience))
                << what.toStdString() << ": close " << closes + 1 << " left " << documents.documentCount() << " pages open";
            settle();
        }
        ASSERT_EQ(documents.documentCount(), 0) << what.toStdString() << ": page windows still open";
        expectFullScreenLeft(program, before, what);
        settle();
        EXPECT_EQ(documents.documentCount(), 0) << what.toStdString() << ": a closed page opened again";
        screenshot(QStringLiteral("full-screen-ended-%1").arg(what));
    });
}

INSTANTIATE_TEST_SUITE_P(Roads, DesktopFullScreenExit,
                         ::testing::Values(FullScreenExit{"Button", false, FullScreenExit::Button},
                                           FullScreenExit{"ButtonDual", true, FullScreenExit::Button},
                                           FullScreenExit{"LastPage", false, FullScreenExit::LastPage},
                                           FullScreenExit{"LastPageDual", true, FullScreenExit::LastPage},
                                           FullScreenExit{"QuitRefused", false, FullScreenExit::QuitRefused},
                                           FullScreenExit{"QuitRefusedDual", true, FullScreenExit::QuitRefused}),
                         [](const ::testing::TestParamInfo<FullScreenExit>& info) { return std::string(info.param.name); });

// Every place a page window is given as it shows, before the window manager maps it, that
// does not lie inside the available area below the menu bar: the window manager puts such a
// window where it likes, at that size, until the layout's move reaches it.
class PagesShownOutOfPlace : public QObject {
public:
    explicit PagesShownOutOfPlace(QWidget* backdrop) : m_backdrop(backdrop) { qApp->installEventFilter(this); }
    QStringList seen;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The native window's show, the last step before it is mapped.
        if (event->type() != QEvent::Show || !watched->isWindowType())
            return false;
        QWidget* w = QWidget::find(static_cast<QWindow*>(watched)->winId());
        if (!w || w->objectName() != QLatin1String("FOLDocument"))
            return false;
        const QWidget* menu = static_cast<QMainWindow*>(m_backdrop)->menuWidget();
        const int below = menu->mapToGlobal(QPoint(0, menu->height())).y();
        const QRect at = w->geometry();
        if (!w->screen()->availableGeometry().contains(at) || at.top() < below)
            seen << frameText(at);
        return false;
    }

private:
    QWidget* m_backdrop;
};

// Pages opened from the storyboard with a double click, with the effects box shut and open, and
// the storyboard hidden and shown again: no window, a new page's included, shows its frame out
// of the available area, not even before the layout has placed it.
TEST(DesktopWindows, EveryFrameStaysOnTheScreenWhilePagesOpen)
{
    onTheDesktop(
        QStringLiteral("1024x768x24"),
        [](Program& program) {
            CAlbumManager* album = program.controller.albumData();
            ASSERT_TRUE(album && album->getNoOfAlbumPages() >= 3);
            FOLStoryBoardController* storyboard = FOLStoryBoardController::sharedStoryBoardController();
            FOLGalleryController* gallery = FOLGalleryController::sharedGalleryController();
            QWidget* box = program.windows.roles().window(FOLPanel::EffectsBox);
            ASSERT_TRUE(box && waitFor([&] { return storyboard->isVisible() && gallery->isVisible(); }, kPatience));
            const PagesShownOutOfPlace places(program.windows.backdrop());
            const auto open = [&](int index) { openFromStrip(program, index); };
            const auto effectsBox = [&](bool shown) {
                FOLuBitmapButton* effects = gallery->button(FOLGalleryController::kEffects);
                ASSERT_TRUE(pointer(moveTo(effects->mapToGlobal(effects->rect().center())) + QStringList{"click", "1"}));
                ASSERT_TRUE(waitFor([&] { return box->isVisible() == shown; }, kPatience));
                settle();
            };
            open(1);
            effectsBox(true);
            open(2);
            ASSERT_TRUE(program.menu("showHideStoryboard:"));
            ASSERT_TRUE(waitFor([&] { return !storyboard->isVisible(); }, kPatience));
            settle();
            ASSERT_TRUE(program.menu("showHideStoryboard:"));
            ASSERT_TRUE(waitFor([&] { return storyboard->isVisible(); }, kPatience));
            settle();
            effectsBox(false);
            open(0);
            screenshot(QStringLiteral("pages-opened"));
            EXPECT_EQ(places.seen.join(QStringLiteral(", ")).toStdString(), std::string())
                << "a page window was shown out of the available area";
        },
        true);
}

// Where a window lies wrong on the screen: its frame out of the available area, or one of its
// buttons in sight cut off or out of the screen. Empty when it lies right.
QString outOfReach(QWidget* window)
{
    QStringList out;
    const QRect area = window->screen()->availableGeometry();
    // The frame as the window manager keeps it, title bar included.
    const QRect frame = frameOf(xid(window));
    if (!area.contains(frame))
        out << QStringLiteral("frame %1 out of %2").arg(frameText(frame), frameText(area));
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(window) || button->window() != window || button->visibleRegion().isEmpty())
            continue;  // hidden, or inside a scrolled area out of its sight until scrolled to
        const QRect at(button->mapToGlobal(QPoint(0, 0)), button->size());
        if (!area.contains(at) || !window->geometry().contains(at))
            out << QStringLiteral("%1 \"%2\" at %3").arg(button->objectName(), button->text(), frameText(at));
    }
    return out.join(QStringLiteral("; "));
}

// With the storyboard hidden the effects box has no storyboard to lie over: it stands beside the
// page window, and the page keeps at least half the width the template panel leaves it; the
// box's buttons stay within reach, its panels scrolling where it is narrower than they are.
TEST(DesktopWindows, TheEffectsBoxBesideThePageLeavesItHalfTheFreeWidth)
{
    onTheDesktop(QStringLiteral("1024x768x24"), [](Program& program) {
        FOLGalleryController* gallery = FOLGalleryController::sharedGalleryController();
        FOLTemplateController* templates = FOLTemplateController::sharedTemplateController();
        QWidget* storyboard = FOLStoryBoardController::sharedStoryBoardController();
        QWidget* box = program.windows.roles().window(FOLPanel::EffectsBox);
        ASSERT_TRUE(box && waitFor([&] { return gallery->isVisible() && templates->isVisible() && storyboard->isVisible(); },
                                   kPatience));
        const QRect area = gallery->screen()->availableGeometry();
        ASSERT_TRUE(program.menu("showHideStoryboard:"));
        ASSERT_TRUE(waitFor([&] { return !storyboard->isVisible(); }, kPatience));
        FOLuBitmapButton* effects = gallery->button(FOLGalleryController::kEffects);
        ASSERT_TRUE(pointer(moveTo(effects->mapToGlobal(effects->rect().center())) + QStringList{"click", "1"}));
        ASSERT_TRUE(waitFor([&] { return box->isVisible() && shownByTheWindowManager(box); }, kPatience));
        const auto laidOut = [&] {
            const QRect p = shownFrame(program.page());
            const QRect b = shownFrame(box);
            const int free = area.right() - shownFrame(templates).right();
            return p.left() >= shownFrame(templates).right() && p.right() < b.left() && 2 * p.width() >= free - 2 &&
                   area.contains(b) && area.contains(p);
        };
        EXPECT_TRUE(waitFor(laidOut, kPatience))
            << "page window " << frameText(shownFrame(program.page())).toStdString() << ", effects box "
            << frameText(shownFrame(box)).toStdString() << ", template panel "
            << frameText(shownFrame(templates)).toStdString();
        settle();
        EXPECT_EQ(outOfReach(box).toStdString(), std::string());
        // The effect buttons in sight are whole from top to bottom: the box scrolls them
        // sideways only.
        QScrollArea* row = nullptr;
        for (QScrollArea* scroller : box->findChildren<QScrollArea*>())
            if (scroller->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
                row = scroller;
        ASSERT_NE(row, nullptr);
        for (QAbstractButton* button : row->findChildren<QAbstractButton*>())
            if (button->isVisible() && !button->visibleRegion().isEmpty())
                EXPECT_EQ(button->visibleRegion().boundingRect().height(), button->height())
                    << "row " << frameText(row->viewport()->geometry()).toStdString() << " showing "
                    << frameText(row->widget()->geometry()).toStdString() << ", a button cut at "
                    << frameText(button->visibleRegion().boundingRect()).toStdString();
        box->grab().save(QStringLiteral("desktop-windows-effects-box-narrow.png"));
        screenshot(QStringLiteral("effects-box-beside-the-page"));
        // Back with the storyboard: the box over its end at its own size, the page keeping at
        // least half the free width, every window on the screen.
        ASSERT_TRUE(program.menu("showHideStoryboard:"));
        ASSERT_TRUE(waitFor([&] { return storyboard->isVisible(); }, kPatience));
        EXPECT_TRUE(waitFor(
            [&] {
                return misplacedFrames().isEmpty() &&
                       2 * shownFrame(program.page()).width() >= area.width() - shownFrame(templates).width();
            },
            kPatience))
            << "page window " << frameText(shownFrame(program.page())).toStdString() << ", effects box "
            << frameText(shownFrame(box)).toStdString() << " at least " << box->minimumHeight() << " high, storyboard "
            << frameText(shownFrame(storyboard)).toStdString() << "; " << misplacedFrames().toStdString();
        settle();
        screenshot(QStringLiteral("effects-box-over-the-storyboard"));
    });
}

// A task bar that takes a strip of the screen while the program runs, and gives it back: the
// windows are laid out again into the free area each time, the gallery down to its lower edge
// and the page window on to the gallery.
TEST(DesktopWindows, ATaskBarComingAndGoingLaysTheWindowsOutAgain)
{
    if (const QString why = TaskBar::missing(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    onTheDesktop(QStringLiteral("1024x768x24"), [](Program& program) {
        QWidget* page = program.page();
        QWidget* gallery = FOLGalleryController::sharedGalleryController();
        const QScreen* screen = page->screen();
        const auto laidOut = [&] {
            const QRect g = shownFrame(gallery);
            return misplacedFrames().isEmpty() && g.bottom() == screen->availableGeometry().bottom() &&
                   shownFrame(page).bottom() + 1 == g.top();
        };
        const auto frames = [&] {
            return QStringLiteral("page window %1, gallery %2, free area %3; %4")
                .arg(frameText(shownFrame(page)), frameText(shownFrame(gallery)), frameText(screen->availableGeometry()),
                     misplacedFrames())
                .toStdString();
        };
        ASSERT_TRUE(waitFor([&] { return gallery->isVisible() && laidOut(); }, kPatience)) << frames();
        {
            TaskBar bar;
            ASSERT_TRUE(bar.ready()) << "the task bar took no strip of the screen";
            EXPECT_TRUE(waitFor(laidOut, kPatience)) << "under the task bar: " << frames();
            settle();
            screenshot(QStringLiteral("under-a-task-bar"));
        }
        ASSERT_TRUE(waitFor([&] { return screen->availableGeometry() == screen->geometry(); }, kPatience));
        EXPECT_TRUE(waitFor(laidOut, kPatience)) << "the task bar gone: " << frames();
        settle();
        screenshot(QStringLiteral("task-bar-gone"));
    });
}

// A panel closed with the close button on its frame goes as its own toggle takes it away: the
// windows beside it take its room, its toolbar button goes off, and the toggle brings it back
// with its room.
TEST(DesktopWindows, APanelClosedOnItsFrameGivesItsRoomAsItsToggleDoes)
{
    onTheDesktop(QStringLiteral("1024x768x24"), [](Program& program) {
        FOLToolbarController* toolbar = FOLToolbarController::sharedToolbarController();
        QWidget* gallery = FOLGalleryController::sharedGalleryController();
        QWidget* storyboard = FOLStoryBoardController::sharedStoryBoardController();
        QWidget* templates = FOLTemplateController::sharedTemplateController();
        const auto layout = [&] {
            QStringList out;
            for (const auto& [name, w] : {std::pair<const char*, QWidget*>{"page window", program.page()}, {"photos panel", gallery},
                                          {"storyboard", storyboard}, {"template panel", templates}})
                out << QStringLiteral("%1 %2").arg(QLatin1String(name), w && w->isVisible() ? frameText(w->frameGeometry())
                                                                                           : QStringLiteral("hidden"));
            return out.join(QStringLiteral(", "));
        };
        struct Row {
            QWidget* panel;
            const char* toggle;
            FOLToolbarButton button;
            QString name;
        };
        const Row rows[] = {
            {gallery, "showHideGallery:", FOLToolbarButton::ShowHideGallery, QStringLiteral("photos-panel")},
            {storyboard, "showHideStoryboard:", FOLToolbarButton::ShowHideStoryBoard, QStringLiteral("storyboard")},
            {templates, "showHideTemplate:", FOLToolbarButton::ShowHideTemplateBox, QStringLiteral("template-panel")},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name.toStdString());
            QWidget* panel = row.panel;
            const auto shown = [&] {
                return panel->isVisible() && shownByTheWindowManager(panel) && panel->geometry().top() > panel->frameGeometry().top();
            };
            ASSERT_TRUE(waitFor(shown, kPatience)) << "not shown: " << layout().toStdString();
            settle();
            const QString before = layout();
            ASSERT_TRUE(program.menu(row.toggle));
            ASSERT_TRUE(waitFor([&] { return !panel->isVisible(); }, kPatience));
            settle();
            const QString toggled = layout();
            ASSERT_NE(toggled, before);
            ASSERT_TRUE(program.menu(row.toggle));
            ASSERT_TRUE(waitFor(shown, kPatience));
            settle();
            ASSERT_TRUE(waitFor([&] { return layout() == before; }, kPatience))
                << "after the toggle's show: " << layout().toStdString() << "; before: " << before.toStdString();

            ASSERT_TRUE(pressTitleButton(panel, 0));
            ASSERT_TRUE(waitFor([&] { return !panel->isVisible(); }, kPatience)) << "the frame's close left the panel up";
            EXPECT_TRUE(waitFor([&] { return layout() == toggled; }, kPatience))
                << "after the frame's close: " << layout().toStdString() << "; after the toggle: " << toggled.toStdString();
            EXPECT_FALSE(toolbar->buttonState(row.button)) << "the toolbar button stayed on";
            settle();
            screenshot(QStringLiteral("closed-on-its-frame-") + row.name);

            ASSERT_TRUE(program.menu(row.toggle));
            ASSERT_TRUE(waitFor(shown, kPatience)) << "the toggle did not bring the panel back";
            EXPECT_TRUE(waitFor([&] { return layout() == before; }, kPatience))
                << "back through the toggle: " << layout().toStdString() << "; before: " << before.toStdString();
            EXPECT_TRUE(toolbar->buttonState(row.button)) << "the toolbar button stayed off";
            EXPECT_EQ(misplacedFrames().toStdString(), std::string());
        }
    });
}

class DesktopDialogs : public ::testing::TestWithParam<const char*> {};

// The dialogs and windows a user opens lie whole on the low screens, their title bar and
// buttons within reach: from the menu bar Import Pages (the open-album dialog), Page
// Properties, the slideshow and e-mail dialogs, the page and project information, the big
// gallery, the preferences, File > Open's Open Album dialog and File > New's wizard after each
// product choice; the category dialog from the photos panel's "New" row.
TEST_P(DesktopDialogs, TheDialogsFitTheLowScreen)
{
    const QString screen = QString::fromLatin1(GetParam());
    onTheDesktop(screen + QStringLiteral("x24"), [&](Program& program) {
        const auto fits = [&](const QString& what) {
            return [&, what](QWidget* modal) {
                EXPECT_EQ(outOfReach(modal).toStdString(), std::string()) << what.toStdString();
                EXPECT_EQ(cutTexts(modal).toStdString(), std::string()) << what.toStdString();
                screenshot(QStringLiteral("%1-dialog-%2").arg(screen, what));
            };
        };
        for (const char* selector : {"importPages:", "onPageChangeProperties:", "onPrepareSlides:",
                                     "onEmailPagesClick:", "onViewPageInfo:", "onViewProjectInfo:"}) {
            SCOPED_TRACE(selector);
            const QString what = QString::fromLatin1(selector).remove(QLatin1Char(':'));
            whileModal(program, selector, [&](QWidget* modal) {
                fits(what)(modal);
                // The information windows' lines, the album folder's among them, each whole.
                if (what.startsWith(QLatin1String("onView")))
                    EXPECT_EQ(cutLabels(modal).toStdString(), std::string());
            });
        }
        // The category dialog, from the last row of the photos panel's category list, once its
        // folder chooser has been answered with the program's photos folder.
        FOL_Mac_OpenPanel::setAnswerer(
            [&](const QString&, const QStringList&) { return QString::fromStdString((program.app / "Photos").string()); });
        const auto noChooser = qScopeGuard([] { FOL_Mac_OpenPanel::setAnswerer(nullptr); });
        FOLGalleryController* gallery = FOLGalleryController::sharedGalleryController();
        FOLuBitmapButton* photos = gallery->button(FOLGalleryController::kPhotos);
        ASSERT_TRUE(pointer(moveTo(photos->mapToGlobal(photos->rect().center())) + QStringList{"click", "1"}));
        CuFolderListBox* categories = gallery->dlgGallery()->categoryList();
        ASSERT_TRUE(waitFor([&] { return categories->isVisible() && categories->count() > 0; }, kPatience));
        whileModal(
            QStringLiteral("category"),
            [&] {
                CSelectableMatrix* grid = categories->getCategoryListMatrix();
                // The row in sight and under the pointer, twice a moment apart: on a loaded
                // machine the photos button's click may still be laying the list out, and its
                // tool tip may lie over the row.
                QPoint cell, last;
                const auto clickable = [&] {
                    const int row = categories->count() - 1, rows = std::max(1, grid->numberOfRows());
                    cell = QPoint(int((row / rows + 0.5) * grid->cellWidth()), int((row % rows + 0.5) * grid->cellHeight()));
                    categories->ensureVisible(cell.x(), cell.y());
                    const QPoint at = grid->mapToGlobal(cell);
                    const bool ready = categories->thumbMode() == 1 && grid->isVisible() && grid->visibleRegion().contains(cell) &&
                                       categories->itemFromPoint(cell) == row &&
                                       liesWithin(xid(categories->window()), topLevelUnder(at)) && at == last;
                    last = at;
                    return ready;
                };
                ASSERT_TRUE(waitFor([&] { return clickable() || (settle(), false); }, kPatience))
                    << "the New row is not in sight under the pointer";
                EXPECT_TRUE(pointer(moveTo(grid->mapToGlobal(cell)) + QStringList{"sleep", "0.1", "click", "1"}));
            },
            fits(QStringLiteral("category")));
        // The big gallery in the template panel's place, its button bar in sight.
        ASSERT_TRUE(program.menu("onMinMaxGallery:"));
        QWidget* big = program.windows.roles().window(FOLPanel::BigGallery);
        ASSERT_TRUE(big && waitFor([&] { return big->isVisible() && shownByTheWindowManager(big); }, kPatience));
        settle();
        EXPECT_TRUE(waitFor([&] { return outOfReach(big).isEmpty(); }, kPatience)) << outOfReach(big).toStdString();
        screenshot(QStringLiteral("%1-big-gallery").arg(screen));
        ASSERT_TRUE(program.menu("onMinMaxGallery:"));
        ASSERT_TRUE(waitFor([&] { return !big->isVisible(); }, kPatience));
        // The preferences, not modal.
        program.windows.showPrefsDlg();
        QWidget* prefs = program.windows.preferencesWindow();
        ASSERT_TRUE(waitFor([&] { return prefs->isVisible() && shownByTheWindowManager(prefs); }, kPatience));
        settle();
        EXPECT_EQ(outOfReach(prefs).toStdString(), std::string());
        EXPECT_EQ(cutTexts(prefs).toStdString(), std::string());
        screenshot(QStringLiteral("%1-dialog-preferences").arg(screen));
        prefs->close();
        settle();
        // View > Image Information on a photo of the page, the one with a mask where there is one:
        // its file name and mask paths each whole or shortened, none cut or wrapped.
        FOLDrawView* view = AppTestSupport::frontView(program.controller);
        ASSERT_NE(view, nullptr);
        CPaintPhoto* photo = nullptr;
        for (const auto& object : view->folDocument()->getObjects())
            if (auto* p = dynamic_cast<CPaintPhoto*>(object.get()); p && (!photo || !p->getStringPropertyValue(PROP_ALPHA_MASK_FILE).empty()))
                photo = p;
        ASSERT_NE(photo, nullptr);
        view->select(photo, false);
        whileModal(program, "onClkImageInformation:", [&](QWidget* modal) {
            fits(QStringLiteral("image-information"))(modal);
            EXPECT_EQ(cutLabels(modal).toStdString(), std::string());
        });
        view->select(nullptr, false);
        // File > Open closes the album, asked, and shows the Open Album dialog.
        FOLMac_Edtr_Alert::setAnswerer([](const QString&, const QStringList&) { return 0; });
        whileModal(program, "onOpenAlbumMenuClick:", fits(QStringLiteral("open-album")));
        FOLMac_Edtr_Alert::setAnswerer([](const QString&, const QStringList&) { return 1; });
        ASSERT_EQ(program.controller.albumData(), nullptr) << "the album did not close";
        // File > New's wizard after each product chosen in its list, "Your own size" first.
        whileModal(program, "newDocument:", [&](QWidget* modal) {
            auto* wizard = qobject_cast<DlgAlbumPageController*>(modal);
            ASSERT_NE(wizard, nullptr);
            QComboBox* products = wizard->otlPopCategory;
            QStringList order{QStringLiteral("Your own size")};
            for (int i = 0; i < products->count(); ++i)
                if (!order.contains(products->itemText(i)))
                    order << products->itemText(i);
            for (const QString& product : order) {
                SCOPED_TRACE(product.toStdString());
                const int index = products->findText(product);
                ASSERT_GE(index, 0);
                products->setCurrentIndex(index);
                emit products->activated(index);
                settle();
                EXPECT_TRUE(waitFor([&] { return outOfReach(wizard).isEmpty(); }, kPatience)) << outOfReach(wizard).toStdString();
                EXPECT_EQ(cutTexts(wizard).toStdString(), std::string());
                screenshot(QStringLiteral("%1-wizard-%2").arg(screen, product));
            }
        });
    });
}

// Where the X server shows a control of a window now: the window's inside as the X server
// has it (not Qt's idea of it), and the control's place in it.
QRect onTheScreen(const QWidget* control)
{
    const QWidget* window = control->window();
    return {insideOf(xid(window)) + control->mapTo(window, QPoint(0, 0)), control->size()};
}

// Why a progress bar shown now is out of the user's sight: out of the available area or of
// its window's real frame, cut by the scrolled area it lies in, or under another of the
// program's windows. Empty when the whole bar is in sight.
QString progressOutOfSight(QProgressBar* bar)
{
    QWidget* window = bar->window();
    const QRect at = onTheScreen(bar);
    const QRect area = window->screen()->availableGeometry();
    const QRect frame = frameOf(xid(window));
    QStringList out;
    if (!area.contains(at))
        out << QStringLiteral("out of the available area %1").arg(frameText(area));
    if (!frame.contains(at))
        out << QStringLiteral("out of the window's frame %1").arg(frameText(frame));
    if (bar->visibleRegion().boundingRect().size() != bar->size())
        out << QStringLiteral("cut to %1").arg(frameText(bar->visibleRegion().boundingRect()));
    const QList<quint64> ids = stacking();
    const qsizetype own = ids.indexOf(xid(window));
    if (own < 0)
        out << QStringLiteral("its window is not managed");
    for (const QWidget* other : managedWindows())
        if (other != window && ids.indexOf(xid(other)) > own && frameOf(xid(other)).intersects(at))
            out << QStringLiteral("under %1").arg(QString::fromLatin1(other->metaObject()->className()));
    const QString name = bar->objectName().isEmpty() ? QStringLiteral("a progress bar") : bar->objectName();
    return out.isEmpty() ? QString() : QStringLiteral("%1 at %2: %3").arg(name, frameText(at), out.join(QStringLiteral(", ")));
}

// Watches every progress bar of a dialog while an order runs: at each change of one shown,
// the bar must lie in sight, as the X server shows the dialog. A grab of the screen is taken
// the first time a bar of each kind (the render's, the upload's) is seen.
class ProgressInSight : public QObject {
public:
    ProgressInSight(QWidget* dialog, QString name) : m_dialog(dialog), m_name(std::move(name))
    {
        // The upload view and its bars are made as it is first shown: looked for all along.
        connect(&m_poll, &QTimer::timeout, this, [this] {
            for (QProgressBar* bar : m_dialog->findChildren<QProgressBar*>()) {
                if (!m_watched.contains(bar)) {
                    m_watched << bar;
                    connect(bar, &QProgressBar::valueChanged, this, [this, bar] { check(bar); });
                }
                check(bar);
            }
        });
        m_poll.start(20);
    }
    int render = 0, upload = 0;
    QStringList hidden;

private:
    void check(QProgressBar* bar)
    {
        if (!bar->isVisible() || m_checking)
            return;
        const bool uploading = qobject_cast<FOLOrderUploadView*>(bar->parentWidget()) != nullptr;
        int& seen = uploading ? upload : render;
        // The X server is asked at the first sight of each kind and then at most every 200 ms:
        // each question starts programs, and the order goes on meanwhile.
        if (seen > 0 && m_asked.isValid() && m_asked.elapsed() < 200)
            return;
        m_checking = true;
        m_asked.start();
        const QString why = progressOutOfSight(bar);
        if (!why.isEmpty() && !hidden.contains(why))
            hidden << why;
        // Grabbed once the bar has been drawn: its change is still on its way to the screen.
        if (why.isEmpty() && seen++ == 0)
            QTimer::singleShot(100, this, [this, uploading] {
                screenshot(QStringLiteral("%1-%2").arg(m_name, uploading ? QStringLiteral("uploading") : QStringLiteral("rendering")));
            });
        m_checking = false;
    }

    QWidget* m_dialog;
    QString m_name;
    QTimer m_poll;
    QSet<QProgressBar*> m_watched;
    QElapsedTimer m_asked;
    bool m_checking = false;
};

// A press of the real pointer on a button of the export and order dialog, where the X server
// shows it; a button below the scrolled views' sight is scrolled to with the wheel first, as a
// user does. False when the button is not there to press.
bool press(FOLMacDlgExportController* dialog, QAbstractButton* button)
{
    if (!waitFor([&] { return button->isVisible() && button->isEnabled(); }, kPatience)) {
        ADD_FAILURE() << "\"" << button->text().toStdString() << "\" is not shown or greyed";
        return false;
    }
    QScrollArea* scroll = dialog->m_viewsScroll;
    for (int turn = 0; turn < 40 && scroll->isAncestorOf(button); ++turn) {
        const QRect in(button->mapTo(scroll->viewport(), QPoint(0, 0)), button->size());
        if (scroll->viewport()->rect().contains(in))
            break;
        const QPoint wheel = onTheScreen(scroll->viewport()).center();
        if (!pointer(moveTo(wheel) + QStringList{"click", in.top() < 0 ? "4" : "5"}))
            return false;
    }
    const QRect at = onTheScreen(button);
    if (!dialog->screen()->availableGeometry().contains(at)) {
        ADD_FAILURE() << "\"" << button->text().toStdString() << "\" at " << frameText(at).toStdString() << " off the screen";
        return false;
    }
    return pointer(moveTo(at.center()) + QStringList{"sleep", "0.1", "click", "1"});
}

// Types into a field of the dialog as a user does: a click of the pointer into it, all of its
// text chosen, and the keys.
bool typeInto(FOLMacDlgExportController* dialog, QLineEdit* field, const QString& text)
{
    const QRect at = onTheScreen(field);
    return dialog->screen()->availableGeometry().contains(at) &&
           pointer(moveTo(at.center()) + QStringList{"click", "1", "key", "ctrl+a", "type", "--delay", "20", text}) &&
           waitFor([&] { return field->text() == text; }, kPatience);
}

// The dialog's Order pressed, then in the basket the delivery of that text: its order side,
// once the delivery is chosen; none, with the failure told, when a step did not come.
FOLOrderDialog* orderWithDelivery(QWidget* modal, FOLOrderSide* side, const QString& text)
{
    auto* dialog = qobject_cast<FOLMacDlgExportController*>(modal);
    FOLOrderDialog* order = side->dialog();
    if (!dialog || !order) {
        ADD_FAILURE() << "no export and order dialog with its order side";
        return nullptr;
    }
    if (!press(dialog, order->otlOrderButton))
        return nullptr;
    if (!waitFor([&] { return dialog->isViewShown(FOLMacDlgExportController::view07); }, kPatience)) {
        ADD_FAILURE() << "no basket";
        return nullptr;
    }
    for (QRadioButton* b : order->checkout()->cellArray)
        if (b->text() == text) {
            if (!press(dialog, b))
                return nullptr;
            if (!b->isChecked()) {
                ADD_FAILURE() << "the delivery \"" << text.toStdString() << "\" was not chosen";
                return nullptr;
            }
            return order;
        }
    ADD_FAILURE() << "no delivery \"" << text.toStdString() << "\"";
    return nullptr;
}

class DesktopOrder : public ::testing::TestWithParam<const char*> {};

// The demo album ordered from the export and order dialog, opened from the menu bar on the low
// screens, every button pressed with the real pointer: into a folder, and then to the lab's
// service and FTP server on 127.0.0.1. While its pages render and while they go up, every
// progress bar shown lies inside the screen, within the dialog's real frame and in sight.
// After the folder's order the dialog's own maximise button leaves every button within reach.
TEST_P(DesktopOrder, AnOrderRendersWithItsProgressInSight)
{
    const QString screen = QString::fromLatin1(GetParam());
    QTemporaryDir labRoot;
    FtpServer ftp(labRoot.path());
    ASSERT_NE(ftp.port(), 0);
    // The lab's service answers from the program's own event loop: made once the application
    // stands, gone before it goes.
    std::optional<LocalHttpServer> served;
    const auto toTheLab = [&](const std::filesystem::path& app) {
        served.emplace();
        ASSERT_TRUE(served->listen());
        // A session's end, sent at the program's own moment, takes no reply scripted for
        // another.
        served->answerBodiesHolding(QStringLiteral("/svc/"), "endsession_request",
                                    LocalHttpServer::Resource{"<r><s><c>0</c></s></r>"});
        ASSERT_TRUE(WriteMagnataFile(app / "Magnata.sys",
                                     MagnataRecordsFor(OrderLab::labRecords((served->base() + "/svc/").toStdString()))));
    };
    onTheDesktop(
        screen + QStringLiteral("x24"),
        [&](Program& program) {
            const auto noLab = qScopeGuard([&] { served.reset(); });
            LocalHttpServer& lab = *served;
            const auto reply = [&](const QByteArray& body) { lab.queue(QStringLiteral("/svc/"), body); };
            auto* side = dynamic_cast<FOLOrderSide*>(program.windows.roles().orderSide());
            ASSERT_NE(side, nullptr);
            // For a failure's message: what the program told the user, and what the lab was
            // asked.
            QStringList alerts;
            FOLMac_Edtr_Alert::setAnswerer([&](const QString& text, const QStringList&) {
                alerts << text;
                return 1;
            });
            const auto asBefore = qScopeGuard([] { FOLMac_Edtr_Alert::setAnswerer([](const QString&, const QStringList&) { return 1; }); });
            const auto told = [&] {
                QStringList asked;
                static const QRegularExpression root(QStringLiteral("([a-z_0-9]+_request)"));
                for (const LocalHttpServer::Request& r : lab.received())
                    if (const QRegularExpressionMatch m = root.match(QString::fromUtf8(r.body)); m.hasMatch())
                        asked << m.captured(1);
                return QStringLiteral("told \"%1\"; the lab was asked %2").arg(alerts.join(QStringLiteral(" | ")), asked.join(QStringLiteral(", ")));
            };
            // --- into a folder ---------------------------------------------------------------
            whileModal(program, "onExportClick:", [&](QWidget* modal) {
                auto* dialog = qobject_cast<FOLMacDlgExportController*>(modal);
                FOLOrderDialog* order = orderWithDelivery(modal, side, FOLMac_Edtr_Alert::text("IDS_STR_SAVE_TO"));
                ASSERT_NE(order, nullptr);
                // The folder delivery asks whether to pay online: not now. The lab is offline
                // meanwhile: its connection check goes unanswered.
                order->checkout()->askPayment = [] { return false; };
                LocalHttpServer::Resource offline;
                offline.hangUp = true;
                lab.queue(QStringLiteral("/svc/"), offline);
                ASSERT_TRUE(press(dialog, order->basketView()->otlv7Ccheckout));
                ASSERT_TRUE(waitFor([&] { return dialog->isViewShown(FOLMacDlgExportController::view02); }, 8 * kPatience))
                    << "no summary; " << told().toStdString();
                ProgressInSight watch(dialog, screen + QStringLiteral("-order-into-a-folder"));
                ASSERT_TRUE(press(dialog, order->summaryView()->otlIAgree));
                EXPECT_TRUE(waitFor([&] { return dialog->isViewShown(FOLMacDlgExportController::view03); }, 8 * kPatience))
                    << "the order did not render";
                EXPECT_GT(watch.render, 0) << "no progress was seen while the order rendered";
                EXPECT_EQ(watch.hidden.join(QStringLiteral("; ")).toStdString(), std::string()) << "progress out of sight";
                settle();
                screenshot(screen + QStringLiteral("-order-rendered"));
                EXPECT_EQ(outOfReach(dialog).toStdString(), std::string()) << "the order saved";
                // Maximised by its own button, the dialog keeps every button within reach.
                ASSERT_TRUE(pressTitleButton(dialog, 1));
                EXPECT_TRUE(waitFor([&] { return dialog->isMaximized() && outOfReach(dialog).isEmpty(); }, kPatience))
                    << outOfReach(dialog).toStdString();
                settle();
                screenshot(screen + QStringLiteral("-order-dialog-maximised"));
                ASSERT_TRUE(press(dialog, dialog->m_pCancelButton));
                EXPECT_TRUE(waitFor([&] { return !dialog->isVisible(); }, kPatience)) << "Close left the dialog open";
            });
            // --- to the lab ------------------------------------------------------------------
            whileModal(program, "onExportClick:", [&](QWidget* modal) {
                auto* dialog = qobject_cast<FOLMacDlgExportController*>(modal);
                FOLOrderDialog* order = orderWithDelivery(modal, side, FOLMac_Edtr_Alert::text("Internet"));
                ASSERT_NE(order, nullptr);
                // The lab answers, and opens a session.
                reply("<html>lab</html>");
                reply("<r><s><c>0</c></s><content><ocsid>S1</ocsid><valid_until>soon</valid_until><Dtdurl>D/</Dtdurl>"
                      "<upload_type>F</upload_type><online_payment>Y</online_payment><Discount_Coupon>Y</Discount_Coupon>"
                      "</content></r>");
                ASSERT_TRUE(press(dialog, order->basketView()->otlv7Ccheckout));
                ASSERT_TRUE(waitFor([&] { return dialog->isViewShown(FOLMacDlgExportController::view05); }, 2 * kPatience))
                    << "no sign-in; " << told().toStdString();
                FOLOrderSignIn* signIn = order->signIn();
                ASSERT_TRUE(typeInto(dialog, signIn->otlSignInUserName, QStringLiteral("anna@example.com")));
                ASSERT_TRUE(typeInto(dialog, signIn->otlSignInPassword, QStringLiteral("Kennwort-77")));
                if (signIn->otlSignInRemPass->isChecked()) {
                    ASSERT_TRUE(press(dialog, signIn->otlSignInRemPass));
                }
                for (const QByteArray& r : OrderLab::signInReplies())
                    reply(r);
                ASSERT_TRUE(press(dialog, signIn->otlSignIn));
                ASSERT_TRUE(waitFor([&] { return dialog->isViewShown(FOLMacDlgExportController::view02); }, 2 * kPatience))
                    << "no summary; " << told().toStdString();
                // Declared with nothing to pay online ("23"), the order goes up at once: the
                // lab's FTP access, its connection check, then "F", "T".
                reply("<r><s><c>23</c></s><content><order_id>4711</order_id></content></r>");
                reply(OrderLab::uploadControl(ftp.port()));
                reply("<html>lab</html>");
                reply("<r><s><c>0</c></s></r>");
                reply("<r><s><c>0</c></s></r>");
                ProgressInSight watch(dialog, screen + QStringLiteral("-order-to-the-lab"));
                ASSERT_TRUE(press(dialog, order->summaryView()->otlIAgree));
                FOLOrderUploadView* upload = nullptr;
                EXPECT_TRUE(waitFor(
                    [&] {
                        upload = order->uploadView();
                        return upload && (upload->otlUploadOk->isVisibleTo(upload) || upload->otlUploadRetry->isVisibleTo(upload)) &&
                               !order->isBusy();
                    },
                    8 * kPatience))
                    << "the order did not go up; " << told().toStdString();
                EXPECT_GT(watch.render, 0) << "no progress was seen while the order rendered";
                EXPECT_GT(watch.upload, 0) << "no progress was seen while the order went up";
                EXPECT_EQ(watch.hidden.join(QStringLiteral("; ")).toStdString(), std::string()) << "progress out of sight";
                EXPECT_FALSE(OrderLab::contents(labRoot.path()).empty()) << "nothing arrived at the lab";
                settle();
                screenshot(screen + QStringLiteral("-order-uploaded"));
                ASSERT_NE(upload, nullptr);
                ASSERT_TRUE(upload->otlUploadOk->isVisibleTo(upload)) << "the upload stopped";
                EXPECT_EQ(outOfReach(dialog).toStdString(), std::string()) << "the order uploaded";
                ASSERT_TRUE(press(dialog, upload->otlUploadOk));
                EXPECT_TRUE(waitFor([&] { return !dialog->isVisible(); }, kPatience)) << "OK left the dialog open";
            });
        },
        false, toTheLab);
}

INSTANTIATE_TEST_SUITE_P(LowScreens, DesktopOrder, ::testing::Values("1024x768", "1280x800"), lowScreenName);

// The demo album made 300 DPI for all its pages (Page > Page Properties, the same 8 x 6
// inches) with its lettered page closed: every page, opened from the storyboard, is a 300-DPI
// page and prints through the renderer with its lettering where and as large as before.
// With FOL_KEEP_PICTURES naming a folder, each page's window as the screen shows it and its
// print before and after are written there.
TEST(DesktopWindows, TheDemoAlbumMadeThreeHundredDPIPrintsItsLetteringAndEffectsAsBefore)
{
    onTheDesktop(QStringLiteral("1024x768x24"), [](Program& program) {
        CAlbumManager* album = program.controller.albumData();
        ASSERT_TRUE(album && album->getNoOfAlbumPages() == 3);
        const FOLOutpressRunner renderer(FOLOutpressRunner::programIn(program.app));
        QTemporaryDir prints;
        const auto print = [&](int index, const QString& name) {
            const QString out = prints.filePath(name + QStringLiteral(".qvz"));
            const FOLOutpressResult result = renderer.run(album->getAbsolutePathOfPage(index), out, FOLOutpressRunner::kExport);
            EXPECT_TRUE(result.succeeded()) << result.failureText().toStdString();
            const auto bitmap = FOLMacCMBitmap::fromFile(out.toStdString(), FOLImagePassword().c_str(), false);
            return bitmap ? FOLImageFromBitmap(*bitmap).convertToFormat(QImage::Format_RGB32) : QImage();
        };
        const QString keep = QString::fromLocal8Bit(qgetenv("FOL_KEEP_PICTURES"));
        std::vector<QImage> before;
        for (int i = 0; i < 3; ++i) {
            before.push_back(print(i, QStringLiteral("before-%1").arg(i + 1)));
            if (!keep.isEmpty())
                before.back().save(QStringLiteral("%1/page-%2-export-before.png").arg(keep).arg(i + 1));
        }
        // The lettered first page is let go with the change and rewritten from its file.
        openFromStrip(program, 2);
        // "Yes" to all pages.
        FOLMac_Edtr_Alert::setAnswerer([](const QString&, const QStringList&) { return 0; });
        whileModal(program, "onPageChangeProperties:", [&](QWidget* modal) {
            auto* dialog = qobject_cast<DlgAlbumPageController*>(modal);
            ASSERT_NE(dialog, nullptr);
            dialog->m_rdoAllPages->click();
            dialog->m_popUnits->setCurrentIndex(1);  // inches
            dialog->m_txtWidth->setText(QStringLiteral("8"));
            dialog->m_txtHeight->setText(QStringLiteral("6"));
            dialog->m_txtDPI->setText(QStringLiteral("300"));
            dialog->otlNext->click();
        });
        FOLMac_Edtr_Alert::setAnswerer([](const QString&, const QStringList&) { return 1; });
        ASSERT_EQ(album->getDPI(), 300);
        ASSERT_TRUE(program.menu("onFileSave:"));
        settle();
        int lettered = 0;
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i + 1);
            openFromStrip(program, i);
            ASSERT_EQ(album->getIndex(program.controller.getActiveDoc()), i);
            EXPECT_EQ(program.controller.getActiveDoc()->getCanvasData()->getDPI(), 300);
            const QImage after = print(i, QStringLiteral("after-%1").arg(i + 1));
            ASSERT_FALSE(before[size_t(i)].isNull());
            ASSERT_EQ(after.size(), before[size_t(i)].size()) << "the print's size follows the page's inches";
            // Each text's letters print where and as large as before: the dark pixels within
            // its box (and a margin for letters that outgrew it) span the same rectangle.
            const FOLDocument& page = *program.controller.getActiveDoc();
            const double scale = double(after.width()) / page.getCanvasData()->getWidth();
            for (const auto& object : page.getObjects()) {
                if (!dynamic_cast<const CPaintText*>(object.get()) && !dynamic_cast<const CPaintMultiLineText*>(object.get()))
                    continue;
                ++lettered;
                const FOLRect& r = object->getPosition();
                const QRect box = QRectF((r.origin.x + page.getCanvasData()->getWidth() / 2.0) * scale,
                                         (r.origin.y + page.getCanvasData()->getHeight() / 2.0) * scale,
                                         r.size.width * scale, r.size.height * scale)
                                      .toAlignedRect()
                                      .marginsAdded(QMargins(60, 60, 60, 60))
                                      .intersected(after.rect());
                const auto letters = [&](const QImage& print) {
                    QRect span;
                    for (int y = box.top(); y <= box.bottom(); ++y)
                        for (int x = box.left(); x <= box.right(); ++x)
                            if (qGray(print.pixel(x, y)) < 110)
                                span |= QRect(x, y, 1, 1);
                    return span;
                };
                const QRect was = letters(before[size_t(i)]), is = letters(after);
                EXPECT_FALSE(was.isEmpty());
                // Laid out natively at 300 DPI the letters' hinting differs from a 100-DPI page's
                // printed at 300 by a pixel a word, a percent or two of a line.
                EXPECT_LE(std::max({std::abs(is.left() - was.left()), std::abs(is.top() - was.top()),
                                    std::abs(is.right() - was.right()), std::abs(is.bottom() - was.bottom())}),
                          std::max(6, was.width() / 50))
                    << "letters printed over " << frameText(is).toStdString() << ", before over "
                    << frameText(was).toStdString();
            }
            // Every outline, line, shadow and glow prints as wide as before: only edges drawn
            // afresh at the finer resolution differ, a pixel or so each (about one pixel in a
            // hundred on the demo's pages).
            qint64 differing = 0;
            for (int y = 0; y < after.height(); ++y)
                for (int x = 0; x < after.width(); ++x) {
                    const QRgb a = after.pixel(x, y), b = before[size_t(i)].pixel(x, y);
                    differing += std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                           std::abs(qBlue(a) - qBlue(b))}) > 48;
                }
            EXPECT_LT(double(differing) / (double(after.width()) * after.height()), 0.02);
            if (!keep.isEmpty()) {
                const QRect frame = frameOf(xid(program.page()));
                QGuiApplication::primaryScreen()
                    ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                    .save(QStringLiteral("%1/page-%2-window.png").arg(keep).arg(i + 1));
                after.save(QStringLiteral("%1/page-%2-export.png").arg(keep).arg(i + 1));
            }
        }
        EXPECT_GT(lettered, 0) << "the demo album has no text to compare";
    });
}

// Every view of the export and order dialog lies inside the available area, its buttons
// within reach, on the low screens.
TEST_P(DesktopDialogs, TheExportAndOrderDialogFits)
{
    const QString screen = QString::fromLatin1(GetParam());
    onTheDesktop(screen + QStringLiteral("x24"), [&](Program& program) {
        bool checked = false;
        QTimer::singleShot(0, [&] {
            FOLMacDlgExportController* dialog = nullptr;
            const bool shown = waitFor(
                [&] {
                    dialog = qobject_cast<FOLMacDlgExportController*>(QApplication::activeModalWidget());
                    return dialog && standsFramed(dialog);
                },
                kPatience);
            EXPECT_TRUE(shown) << "the export and order dialog did not show";
            if (!shown)
                return;
            const QRect area = dialog->screen()->availableGeometry();
            for (int v = FOLMacDlgExportController::view01; v <= FOLMacDlgExportController::view12; ++v) {
                SCOPED_TRACE(v + 1);
                dialog->showView(FOLMacDlgExportController::View(v));
                settle();
                EXPECT_TRUE(waitFor([&] { return area.contains(shownFrame(dialog)); }, kPatience))
                    << "frame " << frameText(shownFrame(dialog)).toStdString() << " out of " << frameText(area).toStdString();
                EXPECT_EQ(outOfReach(dialog).toStdString(), std::string());
                screenshot(QStringLiteral("%1-export-view%2").arg(screen).arg(v + 1));
            }
            checked = true;
            dialog->close();
        });
        program.menu("onExportClick:");
        EXPECT_TRUE(checked);
    });
}

INSTANTIATE_TEST_SUITE_P(LowScreens, DesktopDialogs, ::testing::Values("1024x768", "1280x800"), lowScreenName);

} // namespace
