// The album designer's shell as the user meets it, offscreen, with the program's own
// windows: quitting with changes in every mode, the end on SIGTERM, a quit after the
// enhancement editor was killed.
#include "../../panels/controls/tests/support/DrawnLook.h"
#include "support/AppTestSupport.h"
#include "../../libraries/tests/support/DemoCategory.h"
#include "support/WholeProgram.h"

#include "CAlbumConfigData.h"
#include "CAlbumManager.h"
#include "CDrawTool.h"
#include "DlgAlbumPageController.h"
#include "FOLAlbumSaving.h"
#include "FOLBasketView.h"
#include "FOLExportRequester.h"
#include "FOLMacCMBitmap.h"
#include "FOLMacDlgExportController.h"
#include "FOLOrderSide.h"
#include "CPaintPhoto.h"
#include "CPaintMultiLineText.h"
#include "CPaintText.h"
#include "FOLController.h"
#include "FOLDistributedNotificationCenter.h"
#include "FOLDocument.h"
#include "FOLDrawView.h"
#include "FOLEditorHandOver.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLMacInfoPanelController.h"
#include "FOLMacPreferencesController.h"
#include "FOLMainWindows.h"
#include "FOLProgramWindows.h"
#include "FOLToolbarController.h"
#include "FOLuBitmapButton.h"
#include "FOLStoryBoardController.h"
#include "FOLGallery.h"
#include "FOLGalleryController.h"
#include "FOLThumbListCtrl.h"
#include "FOLEffectsBoxController.h"
#include "FOLMacThumbnailMatrix.h"
#include "FOLDrawWindowController.h"
#include "FOLRuler.h"
#include "CCanvasData.h"
#include "FOLStringTable.h"
#include "FOLUnits.h"
#include "FOLTemplateController.h"
#include "FOLBigTemplateController.h"
#include "TECustomSlider.h"
#include <QLabel>
#include "FOLDocumentController.h"
#include "FOLMenuBars.h"
#include "support/TestEventLoop.h"

#include <QSlider>
#include <QStyleOptionButton>
#include <QHash>
#include <cmath>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>
#include <QTextBrowser>
#include <QPushButton>
#include <QScrollBar>
#include <QScrollArea>
#include <QMenu>
#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <optional>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <tuple>
#include <set>
#include <string>

namespace {

QByteArray digest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1);
}

bool waitUntil(const std::function<bool()>& done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        FOLTestEventLoop::turn();
    return done();
}

FOLMainWindows& windowsOf(FOLController& controller) { return *dynamic_cast<FOLMainWindows*>(controller.windows()); }

// Triggers a menu item of the installed menu bar; false when it is greyed.
bool trigger(FOLController& controller, const char* selector)
{
    QAction* action = windowsOf(controller).menus().commandAction(selector);
    if (!action || !action->isEnabled())
        return false;
    action->trigger();
    return true;
}

CPaintPhoto* firstPhoto(FOLDocument& page)
{
    for (const auto& object : page.getObjects())
        if (auto* photo = dynamic_cast<CPaintPhoto*>(object.get()); photo && photo->m_nPaintImg == 0)
            return photo;
    return nullptr;
}

// A change the user makes: the page's first photo deleted through Edit > Delete.
void deleteAPhoto(FOLController& controller, FOLDrawView& view)
{
    CPaintPhoto* photo = firstPhoto(*view.folDocument());
    ASSERT_NE(photo, nullptr);
    view.select(photo, false);
    ASSERT_TRUE(trigger(controller, "onDeleteObjectClick:"));
    ASSERT_TRUE(view.folDocument()->isDocumentEdited());
}

// Counts the paint events a widget gets while it lives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget& widget) : m_widget(widget) { widget.installEventFilter(this); }
    ~PaintCounter() override { m_widget.removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
    int count = 0;

private:
    QWidget& m_widget;
};

// Acts on the first modal window of type T that comes up within the bound, from the event
// loop (a modal window runs its own loop: the code that opened it waits for it). Answers
// whether it came.
template <class T>
std::shared_ptr<bool> whenModal(std::function<void(T&)> act, int ms = 60000)
{
    auto came = std::make_shared<bool>(false);
    auto* poll = new QTimer;
    auto deadline = std::make_shared<QDeadlineTimer>(ms);
    QObject::connect(poll, &QTimer::timeout, [poll, came, deadline, act] {
        if (auto* window = dynamic_cast<T*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            *came = true;
            act(*window);
            if (window->isVisible())
                window->close();
        } else if (deadline->hasExpired()) {
            poll->stop();
            poll->deleteLater();
        }
    });
    poll->start(20);
    return came;
}

// The new-album wizard makes an album of the category's first product.
void makeProductAlbum(DlgAlbumPageController& wizard, const QString& category)
{
    const int at = wizard.otlPopCategory->findText(category);
    ASSERT_GE(at, 0) << category.toStdString();
    wizard.otlPopCategory->setCurrentIndex(at);
    wizard.selProductCat(category);
    wizard.otlNext->click();
}

// The export and order dialog's order side.
FOLOrderDialog* orderDialogOf(FOLController& controller)
{
    auto* side = dynamic_cast<FOLOrderSide*>(windowsOf(controller).roles().orderSide());
    return side ? side->dialog() : nullptr;
}

class FoliantoShell : public ::testing::Test {};

// Every item of the installed menu bars has its command, and is enabled as its rule says:
// with two pages of an album open, in full screen, in crop mode and without an album. The
// toolbar's panel switches show and hide their panels.
TEST_F(FoliantoShell, MenuItemsAndToolbarButtonsAreAliveAsTheirRulesSay)
{
    AppTestSupport::FoliantoSession session({});
    ASSERT_TRUE(session.ready());
    // The session installs the windows it was given; these are the program's own.
    FOLInstallProgramWindows();
    const bool ran = session.run(session.demoAlbum(), [&](FOLController& controller) {
        FOLMainWindows& windows = windowsOf(controller);
        FOLMenuBars& menus = windows.menus();
        controller.openPage(1);
        FOLDrawView* view = AppTestSupport::frontView(controller);
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(controller.documentController().documentCount(), 2);

        // Items of the application menu that belong to the system, and the scanner, which
        // this platform does not offer.
        const std::set<std::string> notOffered = {"hideOtherApplications:", "unhideAllApplications:",
                                                  "onSelectSource:", "onAcquire:"};
        for (const std::string& selector : menus.commands())
            EXPECT_TRUE(notOffered.count(selector) || menus.isRegistered(selector)) << selector << " has no command";
        const auto enabled = [&](const char* selector) {
            return menus.validate(menus.commandAction(selector)).enabled;
        };
        for (const char* selector : {"viewPreviousPage:", "viewNextPage:", "onToggleRuler:",
                                     "onScaleZeroAtCenter:", "onPhotosClk:", "onClipArtsClk:", "onBorderClk:",
                                     "onMaskClk:", "onBGTextureClk:", "onRectangle:", "onRoundRectangle:",
                                     "onEllipse:", "onLine:"})
            EXPECT_TRUE(enabled(selector) || (std::string(selector) == "onScaleZeroAtCenter:"
                                              && !controller.appInfo().lastRuler().blVisible))
                << selector;

        // The rulers hide and show from View > Ruler.
        const bool rulers = controller.appInfo().lastRuler().blVisible;
        ASSERT_TRUE(trigger(controller, "onToggleRuler:"));
        EXPECT_NE(controller.appInfo().lastRuler().blVisible, rulers);
        ASSERT_TRUE(trigger(controller, "onToggleRuler:"));
        EXPECT_EQ(controller.appInfo().lastRuler().blVisible, rulers);
        // Grid on/off and show/hide draw the page again at once.
        for (const char* selector : {"onGridOnOff:", "onGridShow:"}) {
            PaintCounter painted(*view);
            ASSERT_TRUE(trigger(controller, selector));
            EXPECT_TRUE(waitUntil([&] { return painted.count > 0; }, 5000)) << selector << " left the page as it was";
            ASSERT_TRUE(trigger(controller, selector));
        }
        // View > Next Page brings the next page to the front.
        const int front = controller.albumData()->getIndex(controller.getActiveDoc());
        ASSERT_TRUE(trigger(controller, "viewNextPage:"));
        EXPECT_NE(controller.albumData()->getIndex(controller.getActiveDoc()), front);
        // Insert > Shapes > Ellipse chooses the ellipse as the last shape.
        ASSERT_TRUE(trigger(controller, "onEllipse:"));
        EXPECT_EQ(controller.getProfileInt("Preferences", "SelectedShape", 0), 3);

        // The toolbar's Gallery, Pages and Layouts switches.
        FOLToolbarController& toolbar = *FOLToolbarController::sharedToolbarController();
        const std::pair<FOLToolbarController::Button, FOLPanel> switches[] = {
            {FOLToolbarController::ShowHideGallery, FOLPanel::Gallery},
            {FOLToolbarController::ShowHideStoryBoard, FOLPanel::Storyboard},
            {FOLToolbarController::ShowHideTemplateBox, FOLPanel::Template}};
        for (const auto& [button, panel] : switches) {
            const bool before = windows.roles().isOnScreen(panel);
            toolbar.button(button)->click();
            QApplication::processEvents();
            EXPECT_NE(windows.roles().isOnScreen(panel), before) << int(panel);
            toolbar.button(button)->click();
            QApplication::processEvents();
            EXPECT_EQ(windows.roles().isOnScreen(panel), before) << int(panel);
        }

        // Full screen: the way out and Quit stay.
        view = AppTestSupport::frontView(controller);
        ASSERT_TRUE(trigger(controller, "onFullScreen:"));
        EXPECT_TRUE(enabled("onFullScreen:"));
        EXPECT_TRUE(enabled("onQuitFOL:"));
        ASSERT_TRUE(trigger(controller, "onFullScreen:"));

        // Crop mode: only the items that serve the crop.
        const std::set<std::string> cropItems = {
            "onZoomIn:", "onZoomOut:", "onZoomActual:", "onZoomFitToScreen:", "onClkImageInformation:",
            "onShowGridLine:", "onShowSafeArea:", "onShowTracker:", "onToggleRuler:", "onScaleZeroAtCenter:",
            "onScaleRulerInInches:", "onScaleRulerInCms:", "onSelectPhotoInCrop:", "onSelectCropInCrop:",
            "onCropResetRotation:", "onExitCrop:", "onCropMenuClk:", "onQuitFOL:", "hide:", "showPrefsDlg:",
            "showAboutDlg:", "onShowHelp:", "onSystemReportBtnClk:", "onViewInfoWindowONOFF:", "onShowCurCursorPos:",
            "onlaunchSoftwareUpdate:", "onlaunchProductUpdate:", "onFullScreen:"};
        view->select(firstPhoto(*view->folDocument()), false);
        ASSERT_TRUE(trigger(controller, "onCropMenuClk:"));
        ASSERT_EQ(view->folDocument()->getEditMode(), FOLDocument::kEditModeCrop);
        for (const std::string& selector : menus.commands())
            if (QAction* action = menus.commandAction(selector); menus.validate(action).enabled)
                EXPECT_TRUE(cropItems.count(selector)) << selector << " is enabled in crop mode";
        view->cancelCropMode();

        // No album: every item of the bar then installed works.
        controller.m_bSaveAs = true;
        ASSERT_TRUE(trigger(controller, "closeAlbum:"));
        ASSERT_EQ(controller.albumData(), nullptr);
        ASSERT_FALSE(menus.isMainMenuInstalled());
        // Its pages left the strip, and the page number went.
        EXPECT_EQ(FOLStoryBoardController::sharedStoryBoardController()->m_LstCtrlAlbumPages->getTotalCount(), 0);
        EXPECT_EQ(FOLGalleryController::sharedGalleryController()->btmParentButtonEditDisp()->text(), "0 / 0");
        for (QMenu* menu : menus.otlMenu())
            for (QAction* action : menu->actions())
                if (!action->isSeparator() && !action->menu()
                    && !notOffered.count(action->property("folCommand").toString().toStdString()))
                    EXPECT_TRUE(menus.validate(action).enabled) << action->text().toStdString();
        session.application().exit(0);
    });
    ASSERT_TRUE(ran);
}

// Quit with an unsaved change, in the normal view, in full screen and with a photo in crop
// mode: the close question comes each time, and "Save" keeps the change.
enum class QuitMode { Normal, FullScreen, Crop };

// One mode a process: the program's notification centre keeps the bus of its first session.
class FoliantoShellQuit : public ::testing::TestWithParam<QuitMode> {};

TEST_P(FoliantoShellQuit, QuitAsksAboutChanges)
{
    using Mode = QuitMode;
    const Mode mode = GetParam();
    {
        AppTestSupport::FoliantoSession session({});
        ASSERT_TRUE(session.ready());
        FOLInstallProgramWindows();
        QString page;
        QByteArray before;
        bool quitAccepted = false;
        const bool ran = session.run(session.demoAlbum(), [&](FOLController& controller) {
            QObject::connect(&controller, &FOLController::terminated, [&] { quitAccepted = true; });
            FOLDrawView* view = AppTestSupport::frontView(controller);
            ASSERT_NE(view, nullptr);
            page = controller.albumData()->getAbsolutePathOfPage(controller.albumData()->getIndex(view->folDocument()));
            before = digest(page);
            deleteAPhoto(controller, *view);
            if (mode == Mode::FullScreen) {
                ASSERT_TRUE(trigger(controller, "onFullScreen:"));
                ASSERT_TRUE(controller.m_layoutFlags.m_bFullScreenMode);
            } else if (mode == Mode::Crop) {
                view->select(firstPhoto(*view->folDocument()), false);
                ASSERT_TRUE(trigger(controller, "onCropMenuClk:"));
                ASSERT_EQ(view->folDocument()->getEditMode(), FOLDocument::kEditModeCrop);
            }
            if (mode == Mode::Crop) {
                // The updater's notice, as the quit a user cannot see in crop mode.
                QDBusConnection bus = QDBusConnection::connectToBus(
                    QString::fromUtf8(qgetenv("DBUS_SESSION_BUS_ADDRESS")), QStringLiteral("updater"));
                FOLDistributedNotificationCenter updater(bus);
                ASSERT_TRUE(updater.postNotificationName(QStringLiteral("terminateFOL"), QString(), {}));
                waitUntil([&] { return quitAccepted; }, 20000);
            } else {
                ASSERT_TRUE(trigger(controller, "onQuitFOL:"));
            }
            if (!quitAccepted)
                session.application().exit(1);
        });
        QDBusConnection::disconnectFromBus(QStringLiteral("updater"));
        ASSERT_TRUE(ran);
        EXPECT_TRUE(quitAccepted);
        EXPECT_TRUE(session.alerts().contains(FOLMac_Edtr_Alert::text(QStringLiteral("IDS_PROMPTMSG"))))
            << session.alerts().join(" | ").toStdString();
        EXPECT_TRUE(session.alerts().contains(FOLMac_Edtr_Alert::text(QStringLiteral("IDS_SAVE_EXALBUM"))));
        EXPECT_NE(digest(page), before) << "the change was saved";
    }
}

// Edit > Undo and Edit > Redo, from the menu bar and with their keys, draw the page again at
// once: the canvas shows the photo back after Undo and gone again after Redo.
TEST_F(FoliantoShell, UndoAndRedoDrawThePageAtOnce)
{
    AppTestSupport::FoliantoSession session({});
    ASSERT_TRUE(session.ready());
    FOLInstallProgramWindows();
    const bool ran = session.run(session.demoAlbum(), [&](FOLController& controller) {
        FOLDrawView* view = AppTestSupport::frontView(controller);
        ASSERT_NE(view, nullptr);
        const auto canvas = [&] { return view->grab().toImage().convertToFormat(QImage::Format_RGB32); };
        deleteAPhoto(controller, *view);
        QApplication::processEvents();
        const QImage deleted = canvas();
        for (const char* selector : {"undoClicked:", "redoClicked:"}) {
            PaintCounter painted(*view);
            ASSERT_TRUE(trigger(controller, selector)) << selector;
            EXPECT_TRUE(waitUntil([&] { return painted.count > 0; }, 5000)) << selector << " left the page as it was";
            const QImage now = canvas();
            if (const char* folder = std::getenv("FOL_KEEP_PICTURES"))
                now.save(QString("%1/%2.png").arg(folder, selector));
            if (std::string(selector) == "undoClicked:")
                EXPECT_NE(now, deleted) << "the photo is back";
            else
                EXPECT_EQ(now, deleted) << "the photo is gone again";
        }
        // The same with the keys, sent to the page's window.
        view->window()->activateWindow();
        for (const auto& [modifiers, back] : {std::pair{Qt::KeyboardModifiers(Qt::ControlModifier), true},
                                              std::pair{Qt::ControlModifier | Qt::ShiftModifier, false}}) {
            PaintCounter painted(*view);
            QTest::keyClick(view, Qt::Key_Z, modifiers);
            EXPECT_TRUE(waitUntil([&] { return painted.count > 0; }, 5000)) << back << " left the page as it was";
            if (back)
                EXPECT_NE(canvas(), deleted) << "the photo is back";
            else
                EXPECT_EQ(canvas(), deleted) << "the photo is gone again";
        }
        session.application().exit(0);
    });
    ASSERT_TRUE(ran);
}

// The gallery's Effects button opens the effects box, never over the page. On this screen
// (1280 x 1024) the page beside the box would keep a third of the width, so the box lies over
// the storyboard's end, below its title bar, and the page keeps its room. Closed with its own
// close button, the box leaves the page as it was and the button released.
TEST_F(FoliantoShell, TheEffectsBoxLeavesThePageItsRoom)
{
    AppTestSupport::FoliantoSession session({});
    ASSERT_TRUE(session.ready());
    const bool ran = AppTestSupport::runProgram(session, session.demoAlbum(), [&](FOLController& controller) {
        FOLDrawView* view = AppTestSupport::frontView(controller);
        ASSERT_NE(view, nullptr);
        CPaintPhoto* photo = firstPhoto(*view->folDocument());
        ASSERT_NE(photo, nullptr);
        view->select(photo, false);
        QWidget* page = view->window();
        const QRect whole = page->frameGeometry();
        QWidget* box = windowsOf(controller).roles().window(FOLPanel::EffectsBox);
        QWidget* storyboard = windowsOf(controller).roles().window(FOLPanel::Storyboard);
        FOLuBitmapButton* effects = FOLGalleryController::sharedGalleryController()->button(FOLGalleryController::kEffects);
        ASSERT_TRUE(box && storyboard && effects && effects->isEnabled());
        effects->click();
        ASSERT_TRUE(waitUntil([&] { return box->isVisible(); }, 5000));
        EXPECT_TRUE(waitUntil([&] { return box->frameGeometry().bottom() <= storyboard->frameGeometry().bottom(); }, 5000))
            << "the box reaches down to " << box->frameGeometry().bottom() << " past the storyboard's "
            << storyboard->frameGeometry().bottom();
        EXPECT_GE(box->frameGeometry().top(), storyboard->geometry().top()) << "over the storyboard's title bar";
        // The storyboard ends where the box begins, its strip in sight.
        EXPECT_EQ(box->frameGeometry().right(), box->screen()->availableGeometry().right());
        EXPECT_LT(storyboard->frameGeometry().right(), box->frameGeometry().left());
        EXPECT_FALSE(page->frameGeometry().intersects(box->frameGeometry()));
        EXPECT_EQ(page->frameGeometry(), whole) << "the page keeps " << page->frameGeometry().width() << " of " << whole.width();
        EXPECT_EQ(effects->state(), 1);
        box->close();
        EXPECT_TRUE(waitUntil([&] { return effects->state() == 0; }, 5000))
            << "the Effects button stays pressed for a closed box";
        EXPECT_EQ(page->frameGeometry(), whole);
        EXPECT_TRUE(waitUntil([&] { return storyboard->frameGeometry().right() == box->frameGeometry().right(); }, 5000))
            << "the storyboard stays short of a closed box";
    });
    ASSERT_TRUE(ran);
}

// The wheel passing over a combo box or a spin box of a panel that scrolls (the template panel's
// title, the text box's font size of the photos panel) leaves it as it is until it is clicked
// or focused: the wheel comes as the window system sends it, which may hand the focus on its way.
TEST_F(FoliantoShell, TheWheelPassingOverThePanelsListsAndSteppersLeavesThem)
{
    AppTestSupport::FoliantoSession session({});
    ASSERT_TRUE(session.ready());
    const bool ran = AppTestSupport::runProgram(session, session.demoAlbum(), [&](FOLController& controller) {
        FOLDrawView* view = AppTestSupport::frontView(controller);
        ASSERT_NE(view, nullptr);
        FOLGalleryController* gallery = FOLGalleryController::sharedGalleryController();
        FOLuBitmapButton* text = gallery->button(FOLGalleryController::kText);
        ASSERT_TRUE(text && text->isEnabled());
        QTest::mouseClick(text, Qt::LeftButton, {}, text->rect().center());
        auto* size = gallery->otlTextBox()->findChild<QSpinBox*>();
        auto* title = FOLTemplateController::sharedTemplateController()->findChild<QComboBox*>(QStringLiteral("otlTemplateTitle"));
        ASSERT_TRUE(size && title);
        ASSERT_TRUE(waitUntil([&] { return size->isVisible() && title->isVisible(); }, 5000));
        ASSERT_GT(title->count(), 1);
        title->setCurrentIndex(0);
        view->setFocus();
        const std::pair<QWidget*, std::function<int()>> controls[] = {{size, [&] { return size->value(); }},
                                                                      {title, [&] { return title->currentIndex(); }}};
        for (const auto& [control, value] : controls) {
            const int before = value();
            for (const int delta : {-120, 120}) {
                QWheelEvent wheel(QPointF(4, 4), control->mapToGlobal(QPointF(4, 4)), QPoint(), QPoint(0, delta), Qt::NoButton,
                                  Qt::NoModifier, Qt::NoScrollPhase, false);
                QSpontaneKeyEvent::setSpontaneous(&wheel);
                qApp->notify(control, &wheel);
                EXPECT_EQ(value(), before) << control->metaObject()->className() << ": the wheel passing over changed it";
            }
            EXPECT_FALSE(control->hasFocus()) << control->metaObject()->className() << ": the wheel took the focus";
        }
    });
    ASSERT_TRUE(ran);
}

// The template panel's one quality indicator follows the page in front: two pages with
// photos of different quality, switched with the strip and with the gallery's page buttons.
TEST_F(FoliantoShell, TheQualityIndicatorShowsThePageInFront)
{
    AppTestSupport::FoliantoSession session({});
    ASSERT_TRUE(session.ready());
    const bool ran = AppTestSupport::runProgram(session, session.demoAlbum(), [&](FOLController& controller) {
        CAlbumManager& album = *controller.albumData();
        FOLGalleryController& gallery = *FOLGalleryController::sharedGalleryController();
        FOLThumbListCtrl* strip = FOLStoryBoardController::sharedStoryBoardController()->m_LstCtrlAlbumPages;
        const auto shownLevel = [] {
            static constexpr const char* kNames[] = {"otlButtonPQIDiable", "otlButtonPQI1", "otlButtonPQI2",
                                                     "otlButtonPQI3", "otlButtonPQI4", "otlButtonPQI5"};
            int shown = -1;
            for (int level = 0; level <= 5; ++level) {
                auto* bars = FOLTemplateController::sharedTemplateController()->findChild<QWidget*>(kNames[level]);
                if (bars && !bars->isHidden())
                    shown = shown == -1 ? level : -2;
            }
            return shown;
        };
        // The page's cell of the strip double-clicked as the window system delivers it.
        const auto fromStrip = [&](int index) { doubleClickCell(strip->getThumbnailMatrix(), index); };
        const auto expectFront = [&](int index, int level, const char* how) {
            EXPECT_TRUE(waitUntil([&] { return album.getIndex(controller.getActiveDoc()) == index; }, 5000))
                << how << ": page " << index << " is not in front";
            EXPECT_TRUE(waitUntil([&] { return shownLevel() == level; }, 5000))
                << how << ": page " << index << " shows level " << shownLevel() << " instead of " << level;
        };
        // A photo of the given pixels in a 300 x 225 frame at the page's centre, picked with the mouse.
        const auto placeAndPick = [&](const QSize& pixels, const QString& name) {
            FOLDrawView* view = AppTestSupport::frontView(controller);
            ASSERT_NE(view, nullptr);
            QImage picture(pixels, QImage::Format_RGB32);
            picture.fill(QColor(120, 80, 40));
            const QString file = session.scratchPath(name);
            ASSERT_TRUE(picture.save(file));
            view->select(nullptr, false);
            view->folDocument()->getObjects().clear();
            auto photo = std::make_shared<CPaintPhoto>(FOLMakeRect(-150, -112, 300, 225));
            photo->setPhotoFileName(file.toStdString());
            view->folDocument()->Add(photo, false);
            view->update();
            QApplication::processEvents();
            QTest::mouseClick(view, Qt::LeftButton, {}, view->pageTransform().map(QPointF(0, 0)).toPoint());
            ASSERT_EQ(view->selection(), std::vector<CPaintObj*>{photo.get()});
        };

        ASSERT_NE(AppTestSupport::frontView(controller), nullptr);
        ASSERT_EQ(album.getIndex(controller.getActiveDoc()), 0);
        placeAndPick(QSize(1200, 900), QStringLiteral("sharp.png"));
        expectFront(0, 1, "picked");
        // Nothing is selected on the second page yet.
        fromStrip(1);
        expectFront(1, 0, "strip");
        placeAndPick(QSize(120, 90), QStringLiteral("coarse.png"));
        expectFront(1, 4, "picked");
        gallery.button(FOLGalleryController::kPrevious)->click();
        expectFront(0, 1, "previous");
        gallery.button(FOLGalleryController::kNext)->click();
        expectFront(1, 4, "next");
        // A click beside the photo empties the selection.
        FOLDrawView* view = AppTestSupport::frontView(controller);
        QTest::mouseClick(view, Qt::LeftButton, {}, view->pageTransform().map(QPointF(350, 250)).toPoint());
        ASSERT_TRUE(view->selection().empty());
        expectFront(1, 0, "deselected");
        fromStrip(0);
        expectFront(0, 1, "strip");
        fromStrip(1);
        expectFront(1, 0, "strip");
    });
    ASSERT_TRUE(ran);
}

// An album measured in millimetres: its rulers count in millimetres, and View > Ruler in
// Inches and in Centimetres switch the rulers, their check marks and their numbers.
TEST_F(FoliantoShell, TheViewMenuSwitchesTheRulersOfAnAlbumInMillimetres)
{
    AppTestSupport::FoliantoSession session({});
    ASSERT_TRUE(session.ready());
    {
        QFile file(session.demoAlbum());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray xml = file.readAll();
        const qsizetype unit = xml.indexOf("<Unit>", xml.indexOf("<PageSetting>"));
        ASSERT_GT(unit, 0);
        xml.replace(unit, xml.indexOf("</Unit>", unit) - unit, "<Unit>" + QByteArray::number(PAGE_UNIT_MILLIMETRES));
        file.resize(0);
        file.write(xml);
    }
    const bool ran = AppTestSupport::runProgram(session, session.demoAlbum(), [&](FOLController& controller) {
        ASSERT_EQ(controller.albumData()->getAlbumUnit(), PAGE_UNIT_MILLIMETRES);
        FOLDrawView* view = AppTestSupport::frontView(controller);
        ASSERT_NE(view, nullptr);
        auto* window = dynamic_cast<FOLDrawWindowController*>(view->window());
        ASSERT_NE(window, nullptr);
        if (!controller.appInfo().lastRuler().blVisible)
            ASSERT_TRUE(trigger(controller, "onToggleRuler:"));
        FOLMenuBars& menus = windowsOf(controller).menus();
        // The check mark as the View menu shows it when it opens.
        const auto checked = [&](const char* selector) {
            QAction* item = menus.commandAction(selector);
            for (QObject* owner : item->associatedObjects())
                if (auto* menu = qobject_cast<QMenu*>(owner))
                    QMetaObject::invokeMethod(menu, "aboutToShow");
            return item->isChecked();
        };
        const CCanvasData& canvas = *view->folDocument()->getCanvasData();
        const struct {
            const char* selector;  // none: as the album opens
            const char* unit;
            double perUnit;        // page pixels
            int step;              // between numbers
            bool inches, cms;      // the View menu's check marks
            const char* titleUnit; // how the page window's title ends; none: as the album opens
        } rows[] = {{nullptr, "mm", canvas.getDPI() / 25.4, 10, false, false, nullptr},
                    {"onScaleRulerInInches:", "in", double(canvas.getDPI()), 1, true, false, "Inches"},
                    {"onScaleRulerInCms:", "cm", canvas.getDPI() / 2.54, 1, false, true, "Cms"}};
        for (const auto& row : rows) {
            SCOPED_TRACE(row.unit);
            if (row.selector)
                ASSERT_TRUE(trigger(controller, row.selector));
            QApplication::processEvents();
            FOLRuler* ruler = window->horizontalRuler();
            EXPECT_EQ(ruler->unitName().toStdString(), FOLLocalizedString(row.unit));
            EXPECT_EQ(checked("onScaleRulerInInches:"), row.inches);
            EXPECT_EQ(checked("onScaleRulerInCms:"), row.cms);
            if (row.titleUnit)
                EXPECT_TRUE(window->windowTitle().endsWith(
                    QStringLiteral(" - ") + QString::fromStdString(FOLLocalizedString(row.titleUnit))))
                    << window->windowTitle().toStdString();
            // Each number stands as far from the zero as its length on the page.
            const std::vector<FOLRuler::Label> labels = ruler->labels();
            const auto zero = std::find_if(labels.begin(), labels.end(), [](const auto& l) { return l.text == "0"; });
            ASSERT_NE(zero, labels.end());
            int numbered = 0;
            for (const FOLRuler::Label& label : labels) {
                const int n = label.text.toInt();
                if (n <= 0)
                    continue;
                ++numbered;
                EXPECT_EQ(n % row.step, 0) << label.text.toStdString();
                const double expected = n * row.perUnit * view->zoomScale();
                EXPECT_NEAR(label.position - zero->position, expected, 1.5) << label.text.toStdString();
            }
            EXPECT_GT(numbered, 0);
        }
    });
    ASSERT_TRUE(ran);
}

// Crop mode shows the photo in its own colours: the demo's wood picture, shown by a photo
// as its lower left quarter, is cropped from the Image menu. Beside the crop rectangle the
// page shows the rest of the picture in the picture's colours, and so does the applied crop.
TEST_F(FoliantoShell, CropModeShowsThePhotoInItsOwnColours)
{
    AppTestSupport::FoliantoSession session({});
    ASSERT_TRUE(session.ready());
    const bool ran = AppTestSupport::runProgram(session, session.demoAlbum(), [&](FOLController& controller) {
        FOLDrawView* view = AppTestSupport::frontView(controller);
        ASSERT_NE(view, nullptr);
        const QString file = session.appPath(QStringLiteral("Backgrounds/Demo/wood-l.jpg"));
        const QImage picture = QImage(file).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(picture.size(), QSize(1600, 1600));
        view->select(nullptr, false);
        view->folDocument()->getObjects().clear();
        // The photo shows the picture's lower left quarter (the window counts from the
        // picture's bottom row) in a 200 x 200 frame: 4 picture pixels to a page pixel.
        auto photo = std::make_shared<CPaintPhoto>(FOLMakeRect(-100, -100, 200, 200));
        photo->setPhotoFileName(file.toStdString());
        photo->m_iShape = 1;
        photo->m_rcShapeRect = FOLMakeRect(0, 0, 800, 800);
        view->folDocument()->Add(photo, false);
        view->update();
        QApplication::processEvents();
        // The mean colour of a square of the view around a page point, and of the square of
        // the picture that the photo shows there.
        const auto mean = [](const QImage& image, const QRect& square) {
            long r = 0, g = 0, b = 0, n = 0;
            for (int y = square.top(); y <= square.bottom(); ++y)
                for (int x = square.left(); x <= square.right(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    r += c.red(), g += c.green(), b += c.blue(), ++n;
                }
            return n ? QColor(int(r / n), int(g / n), int(b / n)) : QColor();
        };
        const auto shown = [&](const QImage& shot, float x, float y) {
            const QRectF square = view->pageTransform().mapRect(QRectF(x - 10, y - 10, 20, 20));
            return mean(shot, square.toRect());
        };
        // The widened photo spans (-100, -300) to (300, 100) on the page.
        const auto inPicture = [&](float x, float y) {
            return mean(picture, QRect(int((x + 100 - 10) * 4), int((y + 300 - 10) * 4), 80, 80));
        };
        const auto near = [](const QColor& a, const QColor& b) {
            return std::abs(a.red() - b.red()) <= 14 && std::abs(a.green() - b.green()) <= 14 &&
                   std::abs(a.blue() - b.blue()) <= 14;
        };
        const auto keep = [](const QImage& shot, const char* name) {
            if (const char* folder = std::getenv("FOL_KEEP_PICTURES"))
                shot.save(QString("%1/%2.png").arg(folder, name));
        };
        QTest::mouseClick(view, Qt::LeftButton, {}, view->pageTransform().map(QPointF(0, 0)).toPoint());
        ASSERT_EQ(view->selection(), std::vector<CPaintObj*>{photo.get()});
        // A shape tool chosen in the gallery before: crop mode takes the picture and the frame
        // with the selection tool.
        FOLGalleryController::sharedGalleryController()->button(FOLGalleryController::kShapes)->click();
        ASSERT_NE(CDrawTool::c_drawShape(), kShapeSelect) << "the gallery's Shapes chose no shape tool";
        ASSERT_EQ(view->selection(), std::vector<CPaintObj*>{photo.get()});
        ASSERT_TRUE(trigger(controller, "onCropMenuClk:"));
        ASSERT_EQ(view->folDocument()->getEditMode(), FOLDocument::kEditModeCrop);
        EXPECT_EQ(CDrawTool::c_drawShape(), kShapeSelect) << "crop mode kept the shape tool";
        QApplication::processEvents();
        QImage shot = view->grab().toImage();
        keep(shot, "crop-mode");
        // The picture's other quarters, beside the crop rectangle.
        for (const QPointF& p : {QPointF(200, 0), QPointF(0, -200), QPointF(200, -200)})
            EXPECT_TRUE(near(shown(shot, p.x(), p.y()), inPicture(p.x(), p.y())))
                << "(" << p.x() << ", " << p.y() << ") shows " << shown(shot, p.x(), p.y()).name().toStdString()
                << ", the picture " << inPicture(p.x(), p.y()).name().toStdString();

        // The panels' keys and the page keys wait until the crop is done: S, T and C choose
        // no tool nor add a text, a drag beside the picture adds nothing, and Page Up and Page Down
        // leave the page being cropped in front.
        FOLDocument* cropping = view->folDocument();
        const size_t objects = cropping->getObjects().size();
        for (const Qt::Key key : {Qt::Key_S, Qt::Key_T, Qt::Key_C}) {
            QTest::keyClick(view, key);
            EXPECT_EQ(CDrawTool::c_drawShape(), kShapeSelect) << QKeySequence(key).toString().toStdString();
        }
        // Beside the picture, where a shape tool would draw.
        QTest::mousePress(view, Qt::LeftButton, {}, view->pageTransform().map(QPointF(-300, 150)).toPoint());
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(view, view->pageTransform().map(QPointF(-300 + 20 * step, 150 + 20 * step)).toPoint());
        QTest::mouseRelease(view, Qt::LeftButton, {}, view->pageTransform().map(QPointF(-220, 230)).toPoint());
        EXPECT_EQ(cropping->getObjects().size(), objects) << "crop mode took an object it does not show";
        for (const Qt::Key key : {Qt::Key_PageDown, Qt::Key_PageUp}) {
            QTest::keyClick(view, key);
            EXPECT_EQ(controller.getActiveDoc(), cropping) << QKeySequence(key).toString().toStdString();
            EXPECT_EQ(cropping->getEditMode(), FOLDocument::kEditModeCrop);
        }
        ASSERT_EQ(AppTestSupport::frontView(controller), view);

        // Applied with the gallery's crop button (its question answered Yes).
        FOLGalleryController::sharedGalleryController()->button(FOLGalleryController::kCrop)->click();
        ASSERT_EQ(view->folDocument()->getEditMode(), FOLDocument::kEditModeNormal);
        EXPECT_EQ(cropping->getObjects().size(), 1u) << "the crop left an object behind";
        view->select(nullptr, false);
        QApplication::processEvents();
        shot = view->grab().toImage();
        keep(shot, "crop-applied");
        for (const QPointF& p : {QPointF(-50, -50), QPointF(50, 50)})
            EXPECT_TRUE(near(shown(shot, p.x(), p.y()), inPicture(p.x(), p.y())))
                << "(" << p.x() << ", " << p.y() << ") shows " << shown(shot, p.x(), p.y()).name().toStdString()
                << ", the picture " << inPicture(p.x(), p.y()).name().toStdString();
    });
    ASSERT_TRUE(ran);
}

// File > Close with a photo selected, a gallery picture chosen and a template picked: every
// control that works on a page goes grey and nothing stays pressed; the quality bars go
// back to empty, and a click on the grey Crop changes nothing. The album opened again, its
// page brings the controls back and Crop enters crop mode, where the gallery's other
// commands and the template panel stay off, even when the page label is drawn again.
TEST_F(FoliantoShell, ClosingTheAlbumGreysEveryPageControlUntilAPageIsOpenAgain)
{
    AppTestSupport::FoliantoSession session({});
    ASSERT_TRUE(session.ready());
    const bool ran = AppTestSupport::runProgram(session, session.demoAlbum(), [&](FOLController& controller) {
        using G = FOLGalleryController;
        using T = FOLTemplateController;
        using B = FOLToolbarController;
        G& gallery = *G::sharedGalleryController();
        T& templates = *T::sharedTemplateController();
        B& toolbar = *B::sharedToolbarController();
        gallery.show();
        templates.show();
        // The page in front with its first photo picked with the mouse, a picture of the
        // photo library and a template chosen: as much lit as a page can light.
        const auto pickEverything = [&]() -> FOLDrawView* {
            FOLDrawView* view = AppTestSupport::frontView(controller);
            EXPECT_NE(view, nullptr);
            if (!view)
                return nullptr;
            const int picture = listedIndex(gallery, G::kPhotos, demoCategoryOf(G::kPhotos), QStringLiteral("blobs.jpg"));
            EXPECT_GE(picture, 0);
            if (picture >= 0) {
                FOLMacThumbnailMatrix* grid = gallery.dlgGallery()->thumbList()->getThumbnailMatrix();
                QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellFrame(picture).center());
            }
            if (templates.thumbListControl()->getTotalCount() > 0) {
                FOLMacThumbnailMatrix* grid = templates.thumbListControl()->getThumbnailMatrix();
                QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellFrame(0).center());
            }
            CPaintPhoto* photo = firstPhoto(*view->folDocument());
            EXPECT_NE(photo, nullptr);
            if (photo) {
                const FOLRect& at = photo->getPosition();
                const QRectF frame(at.origin.x, at.origin.y, at.size.width, at.size.height);
                QTest::mouseClick(view, Qt::LeftButton, {}, view->pageTransform().map(frame.center()).toPoint());
                EXPECT_EQ(view->lastSelectedObject(), photo);
            }
            QApplication::processEvents();
            return view;
        };
        const auto qualityShown = [&] {
            static constexpr const char* kNames[] = {"otlButtonPQIDiable", "otlButtonPQI1", "otlButtonPQI2",
                                                     "otlButtonPQI3", "otlButtonPQI4", "otlButtonPQI5"};
            int shown = -1;
            for (int level = 0; level <= 5; ++level)
                if (auto* bars = templates.findChild<QWidget*>(kNames[level]); bars && !bars->isHidden())
                    shown = shown == -1 ? level : -2;
            return shown;
        };
        // Every control that works on a page, and whether the picked photo lights it.
        struct Control {
            std::string name;
            FOLuBitmapButton* button;
            bool litByPhoto;
        };
        std::vector<Control> controls;
        const std::pair<int, const char*> galleryTags[] = {
            {G::kAdd, "Add"}, {G::kSetAsBG, "As Background"}, {G::kCrop, "Crop"}, {G::kColorBal, "Colour"},
            {G::kLasso, "Enhance"}, {G::kRetintor, "Adjust"}, {G::kRemoveMask, "No Mask"},
            {G::kRemoveBorder, "No Border"}, {G::kRemoveTexture, "No Texture"}, {G::kShapes, "Shapes"},
            {G::kText, "Text"}, {G::kMultiLineText, "Text Block"}, {G::kPrevious, "<"}, {G::kNext, ">"}};
        const std::set<int> litTags = {G::kAdd,   G::kSetAsBG, G::kCrop,     G::kColorBal,      G::kLasso,
                                       G::kRetintor, G::kShapes,  G::kText, G::kMultiLineText, G::kPrevious, G::kNext};
        for (const auto& [tag, name] : galleryTags) {
            controls.push_back({std::string("gallery ") + name, gallery.button(tag), litTags.count(tag) > 0});
            if (FOLuBitmapButton* big = gallery.bigButton(tag))
                controls.push_back({std::string("big gallery ") + name, big, false});
        }
        const std::pair<int, const char*> templateTags[] = {{T::kAppend, "Append"},       {T::kReplace, "Replace"},
                                                            {T::kBackground, "Background"}, {T::kImport, "Import"},
                                                            {T::kAddToFav, "Add to Favourites"}, {T::kFlip, "Flip"}};
        for (const auto& [tag, name] : templateTags) {
            controls.push_back({std::string("template panel ") + name, templates.button(tag),
                                tag == T::kBackground || tag == T::kImport || tag == T::kFlip});
            controls.push_back({std::string("big template window ") + name, templates.bigController()->button(tag),
                                false});
        }
        for (const auto& [tag, name] : {std::pair{T::kLeft, "Left page"}, {T::kBoth, "Both pages"}, {T::kRight, "Right page"}})
            controls.push_back({std::string("template panel ") + name, templates.button(tag), true});
        controls.push_back({"toolbar Lock", toolbar.button(B::LockUnlock), true});
        controls.push_back({"toolbar Dual Page", toolbar.button(B::DualPageMode), false});
        const auto colourBoxLit = [&] {
            for (TECustomSlider* slider : gallery.otlColorBox()->findChildren<TECustomSlider*>())
                if (slider->isEnabled())
                    return true;
            return false;
        };

        FOLDrawView* view = pickEverything();
        ASSERT_NE(view, nullptr);
        for (const Control& c : controls) {
            ASSERT_NE(c.button, nullptr) << c.name;
            if (c.litByPhoto)
                EXPECT_TRUE(c.button->isEnabled()) << c.name << " is grey on the page";
        }
        EXPECT_TRUE(colourBoxLit());
        EXPECT_GT(qualityShown(), 0);

        // The size panel's Swap asks first, as a question titled with the program's name (it
        // came as "Retintor", with the failure's icon); No leaves the photo as it was.
        std::vector<FOLMac_Edtr_Alert::Shown> asked;
        FOLMac_Edtr_Alert::setFullAnswerer([&](const FOLMac_Edtr_Alert::Shown& alert) {
            asked.push_back(alert);
            return 1;
        });
        ASSERT_TRUE(trigger(controller, "onViewInfoWindowONOFF:"));
        FOLMacInfoPanelController* sizes = FOLMacInfoPanelController::sharedInfoPanelController();
        ASSERT_TRUE(waitUntil([&] { return sizes->isVisible() && sizes->otlSwap->isEnabled(); }, 5000));
        QTest::mouseClick(sizes->otlSwap, Qt::LeftButton, {}, sizes->otlSwap->rect().center());
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked.front().informative, FOLMac_Edtr_Alert::text(QStringLiteral("IDS_SWAP_VAL_MSG")));
        EXPECT_EQ(asked.front().style, FOLMac_Edtr_Alert::Style::Question);
        EXPECT_EQ(asked.front().title, QGuiApplication::applicationDisplayName());
        ASSERT_TRUE(trigger(controller, "onViewInfoWindowONOFF:"));

        // The strip shows the favourites.
        FOLStoryBoardController& strip = *FOLStoryBoardController::sharedStoryBoardController();
        QTest::mouseClick(strip.m_THUMB_BTN_FAVORITE, Qt::LeftButton, {}, strip.m_THUMB_BTN_FAVORITE->rect().center());
        ASSERT_TRUE(strip.m_THUMB_BTN_FAVORITE->isChecked());

        // The last page, alone in the dual-page view: the grey stand-in takes the missing half.
        // File > Close leaves that view, the stand-in going with the pages.
        for (int i = 0; i < 2; ++i)
            QTest::mouseClick(gallery.button(G::kNext), Qt::LeftButton, {}, gallery.button(G::kNext)->rect().center());
        ASSERT_TRUE(waitUntil([&] { return controller.getActiveDoc() && controller.albumData()->getIndex(controller.getActiveDoc()) == 2; },
                              5000));
        FOLuBitmapButton* dual = toolbar.button(B::DualPageMode);
        QTest::mouseClick(dual, Qt::LeftButton, {}, dual->rect().center());
        QWidget* standIn = windowsOf(controller).roles().window(FOLPanel::DualBackdrop);
        ASSERT_NE(standIn, nullptr);
        ASSERT_TRUE(waitUntil([&] { return standIn->isVisible(); }, 5000)) << "no dual-page view on the last page";

        // The close question comes as a question, titled with the program's name.
        asked.clear();
        FOLMac_Edtr_Alert::setFullAnswerer([&](const FOLMac_Edtr_Alert::Shown& alert) {
            asked.push_back(alert);
            return 0;
        });
        ASSERT_TRUE(trigger(controller, "closeAlbum:"));
        ASSERT_EQ(controller.albumData(), nullptr);
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.front().informative.toStdString(), FOLLocalizedString("IDS_PROMPTMSG"));
        EXPECT_EQ(asked.front().style, FOLMac_Edtr_Alert::Style::Question);
        EXPECT_EQ(asked.front().title, QGuiApplication::applicationDisplayName());
        EXPECT_EQ(asked.front().buttons, (QStringList{"Yes", "No", ""}));
        QApplication::processEvents();
        for (const Control& c : controls) {
            EXPECT_FALSE(c.button->isEnabled()) << c.name << " is lit without an album";
            EXPECT_EQ(c.button->state(), 0) << c.name << " stays on without an album";
        }
        EXPECT_FALSE(colourBoxLit()) << "the colour-balance box is lit without an album";
        EXPECT_FALSE(standIn->isVisible()) << "the dual-page view's grey stand-in stays without an album";
        for (QPushButton* b : {strip.m_THUMB_BTN_ALBUM, strip.m_THUMB_BTN_FAVORITE}) {
            EXPECT_FALSE(b->isEnabled()) << "the strip's " << b->text().toStdString() << " is lit without an album";
            EXPECT_FALSE(b->isChecked()) << "the strip's " << b->text().toStdString() << " stays on without an album";
        }
        EXPECT_EQ(qualityShown(), 0) << "the quality bars keep a level without an album";
        FOLuBitmapButton* crop = gallery.button(G::kCrop);
        QTest::mouseClick(crop, Qt::LeftButton, {}, crop->rect().center());
        EXPECT_EQ(crop->state(), 0) << "a click on Crop without an album leaves it pressed";

        ASSERT_TRUE(controller.openAlbumFile(session.demoAlbum()));
        view = pickEverything();
        ASSERT_NE(view, nullptr);
        for (const Control& c : controls)
            if (c.litByPhoto)
                EXPECT_TRUE(c.button->isEnabled()) << c.name << " stays grey on the reopened album's page";
        EXPECT_TRUE(colourBoxLit());
        EXPECT_TRUE(templates.button(T::kBoth)->state()) << "the template panel's Both pages is not chosen again";
        EXPECT_TRUE(strip.m_THUMB_BTN_ALBUM->isEnabled() && strip.m_THUMB_BTN_FAVORITE->isEnabled() &&
                    strip.m_THUMB_BTN_ALBUM->isChecked())
            << "the strip does not show the reopened album's pages";
        // Crop, clicked with the mouse in the gallery's window (which takes no keys: the page
        // keeps them), enters crop mode and leaves only what serves the crop, also once the
        // keyboard focus is with the page and the page label was drawn again for it.
        QTest::mouseClick(crop, Qt::LeftButton, {}, crop->rect().center());
        ASSERT_EQ(view->folDocument()->getEditMode(), FOLDocument::kEditModeCrop) << "Crop does not enter crop mode";
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == view; }));
        QApplication::processEvents();
        for (int tag : {G::kText, G::kMultiLineText, G::kShapes, G::kAdd, G::kColorBal, G::kPrevious, G::kNext})
            EXPECT_FALSE(gallery.button(tag)->isEnabled()) << "gallery button " << tag << " is lit in crop mode";
        EXPECT_TRUE(crop->isEnabled());
        EXPECT_FALSE(templates.isEnabled()) << "the template panel is lit in crop mode";
        // A mouse click on Text in crop mode changes nothing.
        QTest::mouseClick(gallery.button(G::kText), Qt::LeftButton, {}, gallery.button(G::kText)->rect().center());
        EXPECT_EQ(gallery.button(G::kText)->state(), 0);
        EXPECT_EQ(view->folDocument()->getEditMode(), FOLDocument::kEditModeCrop);
        // Leaving (the question answered Yes) brings them back.
        QTest::mouseClick(crop, Qt::LeftButton, {}, crop->rect().center());
        ASSERT_EQ(view->folDocument()->getEditMode(), FOLDocument::kEditModeNormal);
        EXPECT_EQ(crop->state(), 0);
        for (int tag : {G::kText, G::kMultiLineText, G::kShapes})
            EXPECT_TRUE(gallery.button(tag)->isEnabled()) << "gallery button " << tag << " stays grey after crop mode";
        EXPECT_TRUE(templates.isEnabled());
        // The Text Block box shows its buttons without scrolling on a screen this high.
        FOLuBitmapButton* block = gallery.button(G::kMultiLineText);
        QTest::mouseClick(block, Qt::LeftButton, {}, block->rect().center());
        QApplication::processEvents();
        auto* scroller = gallery.findChild<QScrollArea*>(QStringLiteral("galleryPanelScroll"));
        ASSERT_NE(scroller, nullptr);
        EXPECT_EQ(scroller->verticalScrollBar()->maximum(), 0) << "the Text Block box scrolls in a panel "
                                                               << gallery.height() << " high";
    });
    ASSERT_TRUE(ran);
}

// The windows' controls as the user meets them in six states: the first start without an
// album, a page of the demo album in front with nothing selected (reached with ">" from a page
// whose photo was selected), crop mode entered with the gallery's Crop, the page just after
// crop mode, after File > Close, and the album open again with no page window left. In each a
// control is drawn lit exactly when it can act there, and those whose click asks first ask
// exactly when drawn lit; the menu items that mirror them agree. The windows are driven
// through their own buttons and the menu bar.
enum class Shown { FirstStart, NothingSelected, Cropping, AfterCrop, AfterClose, NoPageWindow };
const char* const kShownNames[] = {"first start",        "a page with nothing selected", "crop mode",
                                   "the page after crop mode", "after File > Close",     "no page window"};

// Whether the control is lit in each state, in the order of Shown; unset where it depends on
// more than the state (a thumbnail chosen, the page's background, the photo cropped).
using Lit = std::array<std::optional<bool>, 6>;
constexpr std::optional<bool> kAny = std::nullopt;

struct ControlRow {
    std::string name;
    std::function<bool()> drawnLit;
    Lit lit;
    // Whether a click acted (asked its question, answered No); unset where the click would
    // change the album or the row has no such check.
    std::function<std::optional<bool>()> clickActs = {};
};

bool drawnLit(const FOLuBitmapButton* b) { return b->currentFrame() != FOLuBitmapButton::Disabled; }

// Whether a thumbnail list is drawn in colour, as a list that takes clicks is: its grid grabbed
// once its first picture is read (a list still being read would pass for grey). An empty list
// has nothing to wait for; one expected in colour must have its picture read.
bool drawnInColour(FOLThumbListCtrl* list, bool colourExpected)
{
    if (list->getTotalCount() > 0) {
        const bool read = QTest::qWaitFor([list] { return list->hasThumbnail(0); }, 10000);
        EXPECT_TRUE(read || !colourExpected) << "the list's first picture was never read";
    } else {
        EXPECT_FALSE(colourExpected) << "the list is empty where it should show its pictures";
    }
    const QImage shot = list->getThumbnailMatrix()->grab().toImage();
    int coloured = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (const QColor c = shot.pixelColor(x, y); c.hsvSaturation() > 60 && c.value() > 60)
                ++coloured;
    return coloured > 20;
}

// The contrast of two colours as a reader sees it: 1 the same, 21 black on white.
double contrast(QColor a, QColor b)
{
    const auto luminance = [](QColor c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The disabled captions of the program's shown windows (labels, check boxes and radio buttons)
// whose drawn letters hardly stand out from what lies around them, by window and text. Empty
// when each reads.
QString unreadableDisabledCaptions()
{
    QStringList out;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        for (QWidget* w : window->findChildren<QWidget*>()) {
            auto* label = qobject_cast<QLabel*>(w);
            auto* button = qobject_cast<QAbstractButton*>(w);
            const bool caption = (label && !label->text().trimmed().isEmpty() && label->pixmap().isNull()) ||
                                 ((qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) && !button->text().isEmpty());
            if (!caption || w->isEnabled() || !w->isVisibleTo(window) || w->width() < 4 || w->height() < 4)
                continue;
            // The letters only: a check box's or radio button's indicator is left out.
            QRect letters = w->rect();
            if (button) {
                QStyleOptionButton option;
                option.initFrom(w);
                option.text = button->text();
                letters = w->style()->subElementRect(qobject_cast<QCheckBox*>(w) ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents,
                                                     &option, w);
            }
            const QImage drawn = w->grab(letters).toImage();
            // What lies around the letters is the colour most of the area shows.
            QHash<QRgb, int> counts;
            for (int y = 0; y < drawn.height(); ++y)
                for (int x = 0; x < drawn.width(); ++x)
                    ++counts[drawn.pixel(x, y)];
            QRgb background = 0;
            int most = -1;
            for (auto it = counts.cbegin(); it != counts.cend(); ++it)
                if (it.value() > most) {
                    most = it.value();
                    background = it.key();
                }
            double best = 1;
            for (auto it = counts.cbegin(); it != counts.cend(); ++it)
                best = std::max(best, contrast(QColor(it.key()), QColor(background)));
            if (best < 2.5)
                out << QStringLiteral("%1 \"%2\" (contrast %3)")
                           .arg(window->objectName().isEmpty() ? QString::fromLatin1(window->metaObject()->className()) : window->objectName(),
                                label ? label->text() : button->text())
                           .arg(best, 0, 'f', 2);
        }
    }
    return out.join(QStringLiteral("; "));
}

// The size and position panel with nothing selected, then the album closed with File > Close:
// every disabled caption of the program's windows reads on its panel; the size panel, with
// nothing to show or change, goes.
TEST_F(FoliantoShell, DisabledCaptionsReadAndTheSizePanelGoesWithTheAlbum)
{
    AppTestSupport::FoliantoSession session({});
    ASSERT_TRUE(session.ready());
    const bool ran = AppTestSupport::runProgram(session, session.demoAlbum(), [&](FOLController& controller) {
        FOLGalleryController::sharedGalleryController()->show();
        FOLTemplateController::sharedTemplateController()->show();
        FOLDrawView* view = AppTestSupport::frontView(controller);
        ASSERT_NE(view, nullptr);
        CPaintPhoto* photo = firstPhoto(*view->folDocument());
        ASSERT_NE(photo, nullptr);
        const FOLRect& at = photo->getPosition();
        const QRectF frame(at.origin.x, at.origin.y, at.size.width, at.size.height);
        QTest::mouseClick(view, Qt::LeftButton, {}, view->pageTransform().map(frame.center()).toPoint());
        ASSERT_TRUE(trigger(controller, "onViewInfoWindowONOFF:"));
        FOLMacInfoPanelController* sizes = FOLMacInfoPanelController::sharedInfoPanelController();
        ASSERT_TRUE(waitUntil([&] { return sizes->isVisible() && sizes->otlProportionSwitch->isEnabled(); }, 5000));
        // A click on the page where no object lies: nothing selected, the panel's controls grey.
        const CCanvasData& canvas = *view->folDocument()->getCanvasData();
        std::optional<QPointF> empty;
        for (int i = 1; i < 20 && !empty; ++i)
            for (int j = 1; j < 20 && !empty; ++j) {
                const QPointF p((i / 20.0 - 0.5) * canvas.getWidth(), (j / 20.0 - 0.5) * canvas.getHeight());
                bool onObject = false;
                for (const auto& object : view->folDocument()->getObjects()) {
                    const auto* backdrop = dynamic_cast<const CPaintPhoto*>(object.get());
                    const FOLRect& r = object->getPosition();
                    if (!(backdrop && backdrop->m_bSetAsBG) &&
                        QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height).normalized().adjusted(-20, -20, 20, 20).contains(p))
                        onObject = true;
                }
                if (!onObject)
                    empty = p;
            }
        ASSERT_TRUE(empty) << "no free place on the page";
        QTest::mouseClick(view, Qt::LeftButton, {}, view->pageTransform().map(*empty).toPoint());
        ASSERT_TRUE(waitUntil([&] { return !sizes->otlProportionSwitch->isEnabled(); }, 5000)) << "still selected";
        QApplication::processEvents();
        EXPECT_EQ(unreadableDisabledCaptions().toStdString(), std::string()) << "with nothing selected";

        std::vector<FOLMac_Edtr_Alert::Shown> asked;
        FOLMac_Edtr_Alert::setFullAnswerer([&](const FOLMac_Edtr_Alert::Shown& alert) {
            asked.push_back(alert);
            return 0;
        });
        ASSERT_TRUE(trigger(controller, "closeAlbum:"));
        ASSERT_EQ(controller.albumData(), nullptr);
        QApplication::processEvents();
        EXPECT_FALSE(sizes->isVisible()) << "the size panel stays without an album";
        EXPECT_FALSE(sizes->otlSwap->isEnabled() || sizes->otlReset->isEnabled()) << "Swap or Reset live without an album";
        EXPECT_EQ(unreadableDisabledCaptions().toStdString(), std::string()) << "without an album";
        FOLMac_Edtr_Alert::setFullAnswerer({});
    });
    EXPECT_TRUE(ran);
}

// The size and position panel shown and put away from the View menu moves the storyboard's
// end, never the page: the zoom the user chose stays.
TEST_F(FoliantoShell, TheSizePanelComingAndGoingKeepsThePagesZoom)
{
    AppTestSupport::FoliantoSession session({});
    ASSERT_TRUE(session.ready());
    const bool ran = AppTestSupport::runProgram(session, session.demoAlbum(), [&](FOLController& controller) {
        FOLDrawView* view = AppTestSupport::frontView(controller);
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(trigger(controller, "onZoomIn:"));
        ASSERT_TRUE(trigger(controller, "onZoomIn:"));
        QApplication::processEvents();
        const double zoom = view->zoomScale();
        FOLMacInfoPanelController* sizes = FOLMacInfoPanelController::sharedInfoPanelController();
        for (const bool shown : {true, false}) {
            ASSERT_TRUE(trigger(controller, "onViewInfoWindowONOFF:"));
            ASSERT_TRUE(waitUntil([&] { return sizes->isVisible() == shown; }, 5000)) << shown;
            for (int i = 0; i < 5; ++i)  // the layout's queued steps
                QApplication::processEvents();
            EXPECT_DOUBLE_EQ(view->zoomScale(), zoom) << (shown ? "shown" : "put away");
        }
    });
    EXPECT_TRUE(ran);
}

TEST_F(FoliantoShell, EveryControlIsDrawnLitExactlyWhenItCanActInEveryState)
{
    AppTestSupport::FoliantoSession session({});
    ASSERT_TRUE(session.ready());
    FOLInstallProgramWindows();
    const bool ran = session.run({}, [&](FOLController& controller) {
        if (QWidget* wizard = QApplication::activeModalWidget())
            wizard->close();
        QTimer::singleShot(0, &controller, [&] {
            const std::unique_ptr<void, std::function<void(void*)>> end(&controller, [&](void*) {
                session.application().exit(::testing::Test::HasFailure() ? 1 : 0);
            });
            using G = FOLGalleryController;
            using T = FOLTemplateController;
            using B = FOLToolbarController;
            using E = FOLEffectsBoxController;
            G& gallery = *G::sharedGalleryController();
            T& templates = *T::sharedTemplateController();
            B& toolbar = *B::sharedToolbarController();
            E& effects = *E::sharedEffectsBoxController();
            FOLStoryBoardController& strip = *FOLStoryBoardController::sharedStoryBoardController();
            FOLMenuBars& menus = windowsOf(controller).menus();
            const bool T_ = true, F_ = false;
            std::vector<ControlRow> rows;
            Shown shown = Shown::FirstStart;  // the state being checked
            const auto button = [&](std::string name, FOLuBitmapButton* b, Lit lit,
                                    std::function<std::optional<bool>()> clickActs = {}) {
                ASSERT_NE(b, nullptr) << name;
                rows.push_back({std::move(name), [b] { return drawnLit(b); }, lit, std::move(clickActs)});
            };
            // A click on the button, answering whether it asked its question (answered No,
            // which leaves everything as it was).
            const auto asksWhenClicked = [](FOLuBitmapButton* b) {
                int asked = 0;
                FOLMac_Edtr_Alert::setFullAnswerer([&](const FOLMac_Edtr_Alert::Shown&) { return ++asked, 1; });
                QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
                FOLMac_Edtr_Alert::setFullAnswerer([](const FOLMac_Edtr_Alert::Shown&) { return 0; });
                return std::optional<bool>(asked > 0);
            };
            // The gallery panel: the libraries, Effects and the big-window switch act without a
            // page; what works on a page or its selection waits for one. Add is looked at below.
            const Lit library{T_, T_, F_, T_, T_, T_}, onPage{F_, T_, F_, T_, F_, F_},
                onSelection{F_, F_, F_, kAny, F_, F_};
            const std::tuple<int, const char*, Lit> galleryRows[] = {
                {G::kPhotos, "Photos", library}, {G::kClipArt, "Clip-art", library}, {G::kBorders, "Borders", library},
                {G::kMasks, "Masks", library}, {G::kBackgrounds, "Backgrounds", library},
                {G::kSetAsBG, "As Background", onSelection},
                {G::kRemoveBorder, "No Border", onSelection}, {G::kRemoveMask, "No Mask", onSelection},
                {G::kRemoveTexture, "No Texture", {F_, kAny, F_, kAny, F_, F_}}, {G::kCrop, "Crop", {F_, F_, T_, kAny, F_, F_}},
                {G::kColorBal, "Colour", onSelection}, {G::kEffects, "Effects", library}, {G::kShapes, "Shapes", onPage},
                {G::kText, "Text", onPage}, {G::kMultiLineText, "Text Block", onPage}, {G::kLasso, "Enhance", onSelection},
                {G::kRetintor, "Adjust", onSelection}, {G::kPrevious, "<", onPage}, {G::kNext, ">", onPage},
                {G::kBigGallery, "Big Gallery", library}};
            for (const auto& [tag, name, lit] : galleryRows)
                button(std::string("gallery ") + name, gallery.button(tag), lit);
            // The big window, as it waits behind the panel (crop mode keeps it as it was).
            const Lit bigLibrary{T_, T_, kAny, T_, T_, T_}, bigOnSelection{F_, F_, kAny, kAny, F_, F_};
            const std::tuple<int, const char*, Lit> bigRows[] = {
                {G::kPhotos, "Photos", bigLibrary}, {G::kBackgrounds, "Backgrounds", bigLibrary},
                {G::kSetAsBG, "As Background", {F_, kAny, kAny, kAny, F_, F_}},
                {G::kRemoveBorder, "No Border", bigOnSelection}, {G::kRemoveMask, "No Mask", bigOnSelection},
                {G::kLasso, "Enhance", bigOnSelection}, {G::kCrop, "Crop", bigOnSelection},
                {G::kBigGallery, "Small Gallery", bigLibrary}};
            for (const auto& [tag, name, lit] : bigRows)
                button(std::string("big gallery ") + name, gallery.bigButton(tag), lit);
            // The template panel and the big template window: the page commands need a page,
            // and crop mode switches both windows off. A blank page asks to start an album
            // where none is open, and adds a page otherwise; Mirror asks first.
            const auto blankActs = [&, asksWhenClicked] {
                return controller.isAlbumOpen() ? std::nullopt : asksWhenClicked(templates.button(T::kBlank));
            };
            const auto mirrorActs = [&, asksWhenClicked] { return asksWhenClicked(templates.button(T::kFlip)); };
            const std::tuple<int, const char*, Lit> templateRows[] = {
                {T::kBlank, "Add a blank page", {T_, T_, F_, T_, T_, T_}}, {T::kAppend, "Append", {F_, kAny, F_, kAny, F_, F_}},
                {T::kReplace, "Replace", {F_, kAny, F_, kAny, F_, F_}}, {T::kBackground, "Colour", {F_, T_, F_, T_, F_, F_}},
                {T::kImport, "Import pages", {F_, T_, F_, T_, F_, T_}}, {T::kFlip, "Mirror", {F_, kAny, F_, T_, F_, F_}},
                {T::kAddToFav, "Add to favourites", {F_, kAny, F_, kAny, F_, F_}},
                {T::kTemplates, "Templates", {T_, T_, F_, T_, T_, T_}}, {T::kFavourites, "Favourites", {T_, T_, F_, T_, T_, T_}},
                {T::kBig, "Big/small window", {T_, T_, F_, T_, T_, T_}}};
            for (const auto& [tag, name, lit] : templateRows) {
                std::function<std::optional<bool>()> acts;
                if (tag == T::kBlank)
                    acts = blankActs;
                else if (tag == T::kFlip)
                    acts = mirrorActs;
                button(std::string("template panel ") + name, templates.button(tag), lit, acts);
                button(std::string("big template window ") + name, templates.bigController()->button(tag), lit);
            }
            for (const auto& [tag, name] : {std::pair{T::kLeft, "Left page"}, {T::kBoth, "Both pages"}, {T::kRight, "Right page"}})
                button(std::string("template panel ") + name, templates.button(tag), {F_, kAny, F_, kAny, F_, F_});
            rows.push_back({"template panel thumbnails", [&] { return templates.thumbListControl()->isEnabled() &&
                                                                      templates.isEnabled(); },
                            {T_, T_, F_, T_, T_, T_}});
            // The lists look as they act: grey while crop mode keeps them from acting.
            const Lit listsLit{T_, T_, F_, T_, T_, T_};
            rows.push_back({"template panel thumbnails drawn in colour",
                            [&] { return drawnInColour(templates.thumbListControl(), listsLit[size_t(shown)] == true); },
                            listsLit});
            rows.push_back({"gallery thumbnails drawn in colour",
                            [&] { return drawnInColour(gallery.dlgGallery()->thumbList(), listsLit[size_t(shown)] == true); },
                            listsLit});
            // The gallery list's menu, opened on the list with photos copied: Paste only where
            // the list takes it.
            rows.push_back({"gallery list's Paste with photos copied", [&] {
                                FOLThumbListCtrl* list = gallery.dlgGallery()->thumbList();
                                FOLMacThumbnailMatrix* grid = list->getThumbnailMatrix();
                                QTest::mouseClick(grid, Qt::RightButton, {}, grid->rect().center());
                                QMenu* menu = list->contextMenu();
                                const QAction* paste = menu ? menu->findChild<QAction*>(QStringLiteral("Paste")) : nullptr;
                                const bool lit = paste && menu->actions().contains(paste) && paste->isEnabled();
                                if (menu)
                                    menu->hide();
                                return lit;
                            },
                            {kAny, kAny, F_, kAny, kAny, kAny}});
            // The toolbar (its lock also locks the page's current guide line, selection or none;
            // export, e-mail and the slideshow work on the pages in front).
            const Lit onPages{F_, T_, F_, T_, F_, F_};
            const std::tuple<B::Button, const char*, Lit> toolbarRows[] = {
                {B::NewAlbum, "New", {T_, T_, F_, T_, T_, T_}}, {B::OpenAlbum, "Open", {T_, T_, F_, T_, T_, T_}},
                {B::SaveAlbum, "Save", {F_, T_, F_, T_, F_, T_}}, {B::SaveAlbumAs, "Save As", {F_, T_, F_, T_, F_, T_}},
                {B::Print, "Print", onPages}, {B::CloseAlbum, "Close", {F_, T_, F_, T_, F_, T_}},
                {B::Export, "Export", onPages}, {B::EmailPages, "E-mail", onPages},
                {B::GenerateSlideShow, "Generate Slideshow", onPages},
                {B::Cut, "Cut", {F_, F_, F_, kAny, F_, F_}}, {B::Copy, "Copy", {F_, F_, F_, kAny, F_, F_}},
                {B::ZoomIn, "Zoom in", {F_, T_, T_, T_, F_, F_}}, {B::LockUnlock, "Lock", {F_, kAny, F_, kAny, F_, F_}}};
            for (const auto& [which, name, lit] : toolbarRows)
                button(std::string("toolbar ") + name, toolbar.button(which), lit);
            // The effects box works on the selection only; Reset all asks first.
            for (int e = 0; e < E::EffectCount; ++e)
                button("effects box tab " + std::to_string(e), effects.effectButton(E::Effect(e)), onSelection);
            button("effects box Reset all", effects.otlResetAllButton(), onSelection,
                   [&, asksWhenClicked] { return asksWhenClicked(effects.otlResetAllButton()); });
            rows.push_back({"effects box sliders", [&] {
                                for (const QSlider* s : effects.findChildren<QSlider*>())
                                    if (s->isEnabled())
                                        return true;
                                for (const TECustomSlider* s : effects.findChildren<TECustomSlider*>())
                                    if (s->isEnabled())
                                        return true;
                                return false;
                            },
                            onSelection});
            // The storyboard's tabs.
            for (QPushButton* tab : {strip.m_THUMB_BTN_ALBUM, strip.m_THUMB_BTN_FAVORITE})
                rows.push_back({"storyboard tab " + tab->text().toStdString(),
                                [tab] { return tab->isEnabled() && tab->window()->isEnabled(); }, {F_, T_, F_, T_, F_, T_}});
            // Menu items that mirror them.
            const std::tuple<const char*, Lit> menuRows[] = {
                {"onFileSave:", {F_, T_, F_, T_, F_, T_}}, {"onFileSaveAs:", {F_, T_, F_, T_, F_, T_}},
                {"onPrintBtnClick:", onPages}, {"deletePage:", {F_, F_, F_, kAny, F_, kAny}},
                {"onCropMenuClk:", {F_, F_, kAny, kAny, F_, F_}}, {"onShowColorBalance:", onSelection}};
            for (const auto& [selector, lit] : menuRows) {
                QAction* action = menus.commandAction(selector);
                ASSERT_NE(action, nullptr) << selector;
                rows.push_back({std::string("menu item ") + selector, [&menus, action] { return menus.validate(action).enabled; }, lit});
            }
            // File > Export and File > Generate Slideshow: only the album's menu bar has them,
            // and it keeps them lit with no page window; chosen there they say why, with the
            // information icon and a text of the string table. With a page they open dialogs.
            for (const char* selector : {"onExportClick:", "onPrepareSlides:"}) {
                QAction* action = menus.commandAction(selector);
                ASSERT_NE(action, nullptr) << selector;
                rows.push_back({std::string("menu item ") + selector, [&menus, action] { return menus.validate(action).enabled; },
                                {F_, T_, F_, T_, F_, T_}, [&controller, selector]() -> std::optional<bool> {
                                    if (controller.getActiveDoc())
                                        return std::nullopt;
                                    QStringList told;
                                    FOLMac_Edtr_Alert::setFullAnswerer([&](const FOLMac_Edtr_Alert::Shown& a) {
                                        if (a.style == FOLMac_Edtr_Alert::Style::Informational && !a.informative.startsWith("IDS_"))
                                            told << a.informative;
                                        return 0;
                                    });
                                    AppTestSupport::chooseFromMenuBar(controller, selector);
                                    FOLMac_Edtr_Alert::setFullAnswerer([](const FOLMac_Edtr_Alert::Shown&) { return 0; });
                                    return told.size() == 1;
                                }});
            }

            const auto check = [&](Shown state) {
                shown = state;
                QApplication::processEvents();
                for (const ControlRow& row : rows) {
                    // A control's look follows the repaint after the change, which a loaded
                    // machine can hold back past one turn of the events.
                    if (const std::optional<bool> lit = row.lit[size_t(state)])
                        EXPECT_TRUE(waitUntil([&] { return row.drawnLit() == *lit; }, 3000))
                            << row.name << (*lit ? " is drawn grey" : " is drawn lit") << " in " << kShownNames[int(state)];
                    // What a click does agrees with the look, whatever the look.
                    if (row.clickActs) {
                        const bool lit = row.drawnLit();
                        if (const std::optional<bool> acted = row.clickActs())
                            EXPECT_EQ(*acted, lit) << row.name << " is drawn " << (lit ? "lit" : "grey") << " and a click "
                                                   << (*acted ? "acts" : "does nothing") << " in " << kShownNames[int(state)];
                    }
                }
                // With nothing selected no effect is marked on the effects box's buttons.
                if (state != Shown::Cropping && state != Shown::AfterCrop)
                    for (int e = 0; e < E::EffectCount; ++e) {
                        FOLuBitmapButton* tab = effects.effectButton(E::Effect(e));
                        EXPECT_TRUE(DrawnLook::plain(tab->grab().toImage(), *tab))
                            << "effects box tab " << e << " keeps a mark with nothing selected in " << kShownNames[int(state)];
                    }
                // Add puts the chosen pictures on the page in front: never lit without a
                // picture chosen in its window's list and a page to take it.
                const bool page = controller.getActiveDoc() && state != Shown::Cropping;
                for (auto [add, list, name] : {std::tuple{gallery.button(G::kAdd), gallery.dlgGallery()->thumbList(), "gallery"},
                                               {gallery.bigButton(G::kAdd), gallery.bigGallery()->thumbList(), "big gallery"}})
                    if (drawnLit(add))
                        EXPECT_TRUE(page && list->getSelectedItemCount() > 0)
                            << name << " Add is drawn lit with " << list->getSelectedItemCount() << " pictures chosen"
                            << (page ? "" : " and no page to take them") << " in " << kShownNames[int(state)];
            };
            const auto grab = [&](const char* name) {
                toolbar.grab().save(QStringLiteral("control-states-%1-toolbar.png").arg(QString::fromLatin1(name)));
                templates.grab().save(QStringLiteral("control-states-%1-templates.png").arg(QString::fromLatin1(name)));
                gallery.grab().save(QStringLiteral("control-states-%1-gallery.png").arg(QString::fromLatin1(name)));
            };

            check(Shown::FirstStart);
            grab("first-start");
            // Add a blank page, answered No just now, left everything as it was; answered Yes
            // it starts File > New (whose wizard, closed here, leaves no page).
            EXPECT_EQ(controller.getActiveDoc(), nullptr);
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
            {
                QStringList asked;
                FOLMac_Edtr_Alert::setFullAnswerer([&](const FOLMac_Edtr_Alert::Shown& a) {
                    asked << a.informative;
                    return 0;
                });
                const auto wizard = whenModal<QWidget>([](QWidget&) {}, 10000);
                FOLuBitmapButton* blank = templates.button(T::kBlank);
                QTest::mouseClick(blank, Qt::LeftButton, {}, blank->rect().center());
                FOLMac_Edtr_Alert::setFullAnswerer([](const FOLMac_Edtr_Alert::Shown&) { return 0; });
                EXPECT_EQ(asked, QStringList{QStringLiteral("No album is open. Create a new album?")});
                EXPECT_TRUE(waitUntil([&] { return *wizard; }, 10000)) << "Yes did not start File > New";
                ASSERT_TRUE(waitUntil([] { return !QApplication::activeModalWidget(); }, 10000));
                EXPECT_EQ(controller.getActiveDoc(), nullptr);
            }

            // The demo album: its first page with a photo picked, then ">" to a page with
            // nothing selected.
            ASSERT_TRUE(controller.openAlbumFile(session.demoAlbum()));
            FOLDrawView* view = AppTestSupport::frontView(controller);
            ASSERT_NE(view, nullptr);
            FOLDocument* first = view->folDocument();
            CPaintPhoto* photo = firstPhoto(*first);
            ASSERT_NE(photo, nullptr);
            const FOLRect& at = photo->getPosition();
            QTest::mouseClick(view, Qt::LeftButton, {},
                              view->pageTransform().map(QRectF(at.origin.x, at.origin.y, at.size.width, at.size.height).center()).toPoint());
            ASSERT_EQ(view->lastSelectedObject(), photo);
            for (int tag : {G::kCrop, G::kColorBal, G::kLasso, G::kRetintor})
                EXPECT_TRUE(drawnLit(gallery.button(tag))) << "gallery button " << tag << " is grey with a photo picked";
            QTest::mouseClick(gallery.button(G::kNext), Qt::LeftButton, {}, gallery.button(G::kNext)->rect().center());
            ASSERT_TRUE(waitUntil([&] { return controller.getActiveDoc() && controller.getActiveDoc() != first; }, 10000))
                << "> brought no other page to the front";
            view = AppTestSupport::frontView(controller);
            view->select(nullptr, false);
            ASSERT_TRUE(view->selection().empty());
            // A page reached with ">" is shown as the user left it: nothing selected.
            check(Shown::NothingSelected);
            // "<" back to the page whose photo is still picked: the gallery follows it again.
            QTest::mouseClick(gallery.button(G::kPrevious), Qt::LeftButton, {}, gallery.button(G::kPrevious)->rect().center());
            ASSERT_TRUE(waitUntil([&] { return controller.getActiveDoc() == first; }, 10000)) << "< did not go back";
            view = AppTestSupport::frontView(controller);
            ASSERT_EQ(view->lastSelectedObject(), photo) << "the page came back without its photo picked";
            for (int tag : {G::kCrop, G::kColorBal, G::kLasso, G::kRetintor})
                EXPECT_TRUE(drawnLit(gallery.button(tag))) << "gallery button " << tag << " stays grey back on the page with the photo picked";
            {
                bool anyTabLit = false;
                for (int e = 0; e < E::EffectCount; ++e)
                    anyTabLit = anyTabLit || drawnLit(effects.effectButton(E::Effect(e)));
                EXPECT_TRUE(anyTabLit) << "the effects box stays grey back on the page with the photo picked";
            }

            // A template chosen and appended once: Append looks as the choice stands.
            ASSERT_GT(templates.thumbListControl()->getTotalCount(), 0) << "the template panel shows no template to append";
            {
                FOLMacThumbnailMatrix* grid = templates.thumbListControl()->getThumbnailMatrix();
                QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellFrame(0).center());
                ASSERT_TRUE(drawnLit(templates.button(T::kAppend)));
                const int pages = controller.albumData()->getNoOfAlbumPages();
                QTest::mouseClick(templates.button(T::kAppend), Qt::LeftButton, {}, templates.button(T::kAppend)->rect().center());
                ASSERT_TRUE(waitUntil([&] { return controller.albumData()->getNoOfAlbumPages() == pages + 1; }, 10000));
                QApplication::processEvents();
                const int chosen = templates.thumbListControl()->getSelectedItemCount() +
                                   templates.bigController()->thumbList()->getSelectedItemCount();
                EXPECT_EQ(drawnLit(templates.button(T::kAppend)), chosen > 0)
                    << "after one Append, Append is drawn " << (drawnLit(templates.button(T::kAppend)) ? "lit" : "grey")
                    << " with " << chosen << " templates chosen";
                // Append again, the template chosen again where the first Append let it go.
                if (!drawnLit(templates.button(T::kAppend)))
                    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellFrame(0).center());
                QApplication::processEvents();
                ASSERT_TRUE(drawnLit(templates.button(T::kAppend))) << "Append stays grey with the template chosen again";
                QTest::mouseClick(templates.button(T::kAppend), Qt::LeftButton, {}, templates.button(T::kAppend)->rect().center());
                ASSERT_TRUE(waitUntil([&] { return controller.albumData()->getNoOfAlbumPages() == pages + 2; }, 10000))
                    << "the second Append added no page";
                view = AppTestSupport::frontView(controller);
            }

            // Page > Delete Page acts on the strip's chosen cell (the album now has pages to
            // spare): grey once a click beside the cells chose none, lit once one is chosen.
            {
                FOLMacThumbnailMatrix* cells = strip.m_LstCtrlAlbumPages->getThumbnailMatrix();
                ASSERT_GT(strip.m_LstCtrlAlbumPages->getTotalCount(), 1);
                QPoint beside;
                for (const QPoint p : {QPoint(cells->width() - 2, cells->height() - 2), QPoint(cells->width() - 2, 2),
                                       QPoint(2, cells->height() - 2)}) {
                    int r = 0, c = 0;
                    if (!cells->getRow(r, c, p))
                        beside = p;
                }
                ASSERT_FALSE(beside.isNull()) << "the strip has no room beside its cells";
                QTest::mouseClick(cells, Qt::LeftButton, {}, beside);
                QApplication::processEvents();
                ASSERT_EQ(strip.m_LstCtrlAlbumPages->getSelectedItemCount(), 0);
                EXPECT_FALSE(menus.validate(menus.commandAction("deletePage:")).enabled)
                    << "Page > Delete Page is lit with no strip cell chosen";
                QTest::mouseClick(cells, Qt::LeftButton, {}, cells->cellFrame(1).center());
                QApplication::processEvents();
                EXPECT_TRUE(menus.validate(menus.commandAction("deletePage:")).enabled)
                    << "Page > Delete Page is grey with a strip cell chosen";
            }

            // A blank page added with the template panel's button has nothing to mirror; the
            // page before it, brought back with "<", has.
            {
                FOLuBitmapButton* blank = templates.button(T::kBlank);
                const int pages = controller.albumData()->getNoOfAlbumPages();
                QTest::mouseClick(blank, Qt::LeftButton, {}, blank->rect().center());
                ASSERT_TRUE(waitUntil([&] { return controller.albumData()->getNoOfAlbumPages() == pages + 1; }, 10000));
                FOLDocument* added = controller.getActiveDoc();
                ASSERT_TRUE(added && added->isDocumentEmpty());
                QApplication::processEvents();
                EXPECT_FALSE(drawnLit(templates.button(T::kFlip))) << "Mirror is lit on the blank page";
                QTest::mouseClick(gallery.button(G::kPrevious), Qt::LeftButton, {}, gallery.button(G::kPrevious)->rect().center());
                ASSERT_TRUE(waitUntil([&] { return controller.getActiveDoc() && controller.getActiveDoc() != added; }, 10000))
                    << "< did not go back";
                ASSERT_FALSE(controller.getActiveDoc()->isDocumentEmpty());
                QApplication::processEvents();
                EXPECT_TRUE(drawnLit(templates.button(T::kFlip))) << "Mirror stays grey back on a page with objects";
                EXPECT_TRUE(drawnLit(templates.bigController()->button(T::kFlip)))
                    << "the big template window's Mirror stays grey back on a page with objects";
                EXPECT_TRUE(menus.validate(menus.commandAction("flipTemplates:")).enabled);
            }

            // The first page's photo made a favourite by a double click on the page, then the
            // strip showing the favourites with it chosen: crop mode keeps Delete Page and the
            // strip's tabs off all the same.
            gallery.gotoPage(0);
            view = AppTestSupport::frontView(controller);
            CPaintPhoto* cropped = firstPhoto(*view->folDocument());
            ASSERT_NE(cropped, nullptr);
            {
                const FOLRect& r = cropped->getPosition();
                view->select(nullptr, false);
                QTest::mouseDClick(view, Qt::LeftButton, {},
                                   view->pageTransform().map(QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height).center()).toPoint());
                QApplication::processEvents();
            }
            QTest::mouseClick(strip.m_THUMB_BTN_FAVORITE, Qt::LeftButton, {}, strip.m_THUMB_BTN_FAVORITE->rect().center());
            ASSERT_TRUE(strip.m_THUMB_BTN_FAVORITE->isChecked());
            ASSERT_EQ(strip.m_LstCtrlFavPhotos->getTotalCount(), 1) << "the double click made no favourite";
            {
                FOLMacThumbnailMatrix* cells = strip.m_LstCtrlFavPhotos->getThumbnailMatrix();
                QTest::mouseClick(cells, Qt::LeftButton, {}, cells->cellFrame(0).center());
                QApplication::processEvents();
                ASSERT_EQ(strip.m_LstCtrlFavPhotos->getNextSelectedItem(-1), 0) << "the favourite's cell is not chosen";
            }

            // A photo copied through the gallery list's own menu: the grey list of crop mode
            // offers no Paste all the same.
            {
                const int copied = listedIndex(gallery, G::kPhotos, demoCategoryOf(G::kPhotos), QStringLiteral("blobs.jpg"));
                ASSERT_GE(copied, 0);
                FOLThumbListCtrl* photos = gallery.dlgGallery()->thumbList();
                FOLMacThumbnailMatrix* grid = photos->getThumbnailMatrix();
                QTest::mouseClick(grid, Qt::RightButton, {}, grid->cellFrame(copied).center());
                ASSERT_NE(photos->contextMenu(), nullptr);
                QAction* copy = photos->contextMenu()->findChild<QAction*>(QStringLiteral("Copy"));
                ASSERT_TRUE(copy && copy->isEnabled()) << "the gallery list's menu offers no Copy";
                copy->trigger();
                photos->contextMenu()->hide();
                ASSERT_FALSE(gallery.dlgGallery()->m_clipboard.lstFiles2Copy.isEmpty()) << "Copy copied nothing";
            }

            // Crop mode with the gallery's Crop on the first page's photo, no picture chosen in
            // either gallery window (Add has nothing to add after it).
            gallery.dlgGallery()->thumbList()->deSelectAll();
            gallery.bigGallery()->thumbList()->deSelectAll();
            view->select(cropped, false);
            QApplication::processEvents();
            FOLuBitmapButton* crop = gallery.button(G::kCrop);
            QTest::mouseClick(crop, Qt::LeftButton, {}, crop->rect().center());
            ASSERT_EQ(view->folDocument()->getEditMode(), FOLDocument::kEditModeCrop);
            check(Shown::Cropping);
            grab("crop-mode");
            QTest::mouseClick(crop, Qt::LeftButton, {}, crop->rect().center());
            ASSERT_EQ(view->folDocument()->getEditMode(), FOLDocument::kEditModeNormal);
            check(Shown::AfterCrop);
            grab("after-crop");
            QTest::mouseClick(strip.m_THUMB_BTN_ALBUM, Qt::LeftButton, {}, strip.m_THUMB_BTN_ALBUM->rect().center());

            // A photo of the library that the album uses is marked used; File > Close.
            const int picture = listedIndex(gallery, G::kPhotos, demoCategoryOf(G::kPhotos), QStringLiteral("blobs.jpg"));
            ASSERT_GE(picture, 0);
            controller.albumData()->addToFileList(gallery.dlgGallery()->getItemText(picture), true);
            controller.refreshRedIndicatorsCtrl();
            const auto usedMarks = [&] {
                int n = 0;
                for (FOLGallery* g : {gallery.dlgGallery(), gallery.bigGallery()})
                    for (int i = 0; i < g->thumbList()->getTotalCount(); ++i)
                        n += g->thumbList()->getBorderColor(i) == QColor(Qt::red) ? 1 : 0;
                return n;
            };
            EXPECT_GT(usedMarks(), 0) << "the placed photo is not marked used";
            controller.m_bSaveAs = true;
            ASSERT_TRUE(AppTestSupport::chooseFromMenuBar(controller, "closeAlbum:"));
            ASSERT_EQ(controller.albumData(), nullptr);
            check(Shown::AfterClose);
            EXPECT_EQ(usedMarks(), 0) << "the gallery keeps the closed album's used marks";
            grab("after-close");

            // The album open again, its page window closed by its own close.
            ASSERT_TRUE(controller.openAlbumFile(session.demoAlbum()));
            const auto closePageWindows = [&] {
                for (int i = 0; i < 10 && controller.getActiveDoc(); ++i) {
                    const FOLDocument* closing = controller.getActiveDoc();
                    AppTestSupport::frontView(controller)->window()->close();
                    waitUntil([&] { return controller.getActiveDoc() != closing; }, 10000);
                }
            };
            closePageWindows();
            ASSERT_EQ(controller.getActiveDoc(), nullptr) << "a page window stays";
            ASSERT_NE(controller.albumData(), nullptr);
            check(Shown::NoPageWindow);
            grab("no-page-window");
            // Add a blank page adds one to the open album, without asking to start another.
            {
                QStringList asked;
                FOLMac_Edtr_Alert::setFullAnswerer([&](const FOLMac_Edtr_Alert::Shown& a) {
                    asked << a.informative;
                    return 1;
                });
                const int pages = controller.albumData()->getNoOfAlbumPages();
                FOLuBitmapButton* blank = templates.button(T::kBlank);
                QTest::mouseClick(blank, Qt::LeftButton, {}, blank->rect().center());
                FOLMac_Edtr_Alert::setFullAnswerer([](const FOLMac_Edtr_Alert::Shown&) { return 0; });
                EXPECT_EQ(asked, QStringList());
                ASSERT_NE(controller.albumData(), nullptr);
                EXPECT_EQ(controller.albumData()->getNoOfAlbumPages(), pages + 1);
                EXPECT_NE(controller.getActiveDoc(), nullptr) << "the blank page is not in front";
                closePageWindows();
                ASSERT_EQ(controller.getActiveDoc(), nullptr) << "a page window stays";
            }
            // File > Close, lit there, closes the album with its usual question.
            {
                QStringList asked;
                FOLMac_Edtr_Alert::setFullAnswerer([&](const FOLMac_Edtr_Alert::Shown& a) {
                    asked << a.informative;
                    return 0;
                });
                controller.m_bSaveAs = true;
                EXPECT_TRUE(AppTestSupport::chooseFromMenuBar(controller, "closeAlbum:"));
                FOLMac_Edtr_Alert::setFullAnswerer([](const FOLMac_Edtr_Alert::Shown&) { return 0; });
                EXPECT_EQ(controller.albumData(), nullptr) << "File > Close left the album open with no page window";
                EXPECT_EQ(asked, QStringList{FOLMac_Edtr_Alert::text(QStringLiteral("IDS_PROMPTMSG"))});
            }
        });
    });
    ASSERT_TRUE(ran);
}

// Each item of the Window menu, chosen from the installed menu bar, shows its window; chosen
// again it takes it away (the big windows give the small ones back).
TEST_F(FoliantoShell, EveryWindowMenuItemShowsItsWindow)
{
    AppTestSupport::FoliantoSession session({});
    ASSERT_TRUE(session.ready());
    const bool ran = AppTestSupport::runProgram(session, session.demoAlbum(), [&](FOLController& controller) {
        FOLWindowRoles& roles = windowsOf(controller).roles();
        ASSERT_NE(AppTestSupport::frontView(controller), nullptr);
        struct Row {
            const char* selector;
            FOLPanel shown;       // the window the item shows
            FOLPanel giving;      // the window it takes the place of (itself when none)
        };
        const Row rows[] = {
            {"showHideStoryboard:", FOLPanel::Storyboard, FOLPanel::Storyboard},
            {"showHideTemplate:", FOLPanel::Template, FOLPanel::Template},
            {"showHideGallery:", FOLPanel::Gallery, FOLPanel::Gallery},
            {"onMinMaxGallery:", FOLPanel::BigGallery, FOLPanel::Gallery},
            {"onMinMaxTempGallery:", FOLPanel::BigTemplate, FOLPanel::Template},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.selector);
            // From the window's absence: hidden first by the item itself where it toggles.
            if (roles.isOnScreen(row.shown) && row.shown == row.giving)
                ASSERT_TRUE(AppTestSupport::chooseFromMenuBar(controller, row.selector));
            ASSERT_TRUE(waitUntil([&] { return !roles.isOnScreen(row.shown); }, 5000));
            ASSERT_TRUE(AppTestSupport::chooseFromMenuBar(controller, row.selector)) << "the item is grey";
            EXPECT_TRUE(waitUntil([&] { return roles.isOnScreen(row.shown); }, 5000)) << "the item did not show its window";
            ASSERT_TRUE(AppTestSupport::chooseFromMenuBar(controller, row.selector));
            EXPECT_TRUE(waitUntil([&] { return !roles.isOnScreen(row.shown); }, 5000)) << "chosen again, the window stays";
            if (row.giving != row.shown)
                EXPECT_TRUE(roles.isOnScreen(row.giving)) << "the small window did not come back";
            else
                ASSERT_TRUE(AppTestSupport::chooseFromMenuBar(controller, row.selector));
        }
    });
    ASSERT_TRUE(ran);
}

std::string quitModeName(const ::testing::TestParamInfo<QuitMode>& info)
{
    const char* const names[] = {"Normal", "FullScreen", "Crop"};
    return names[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(EveryMode, FoliantoShellQuit,
                         ::testing::Values(QuitMode::Normal, QuitMode::FullScreen, QuitMode::Crop), quitModeName);

// SIGTERM (a logout, the program updater) ends the program without a question; the
// unsaved change is kept in the page file and the settings are written.
TEST_F(FoliantoShell, TerminateSignalKeepsTheChangesAndEnds)
{
    AppTestSupport::FoliantoSession session({});
    ASSERT_TRUE(session.ready());
    // The session installs the windows it was given; these are the program's own.
    FOLInstallProgramWindows();
    QString page;
    QByteArray before;
    const std::filesystem::path settings = session.app() / "settings.cfg";
    bool ended = false;
    const bool ran = session.run(session.demoAlbum(), [&](FOLController& controller) {
        QObject::connect(&controller, &FOLController::terminated, [&] { ended = true; });
        FOLDrawView* view = AppTestSupport::frontView(controller);
        ASSERT_NE(view, nullptr);
        page = controller.albumData()->getAbsolutePathOfPage(controller.albumData()->getIndex(view->folDocument()));
        before = digest(page);
        deleteAPhoto(controller, *view);
        std::filesystem::remove(settings);
        ::raise(SIGTERM);
        // The run ends through the event loop; a program still running afterwards fails.
        QTimer::singleShot(20000, &session.application(), [&] { session.application().exit(2); });
    });
    ASSERT_TRUE(ran);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(session.alerts().isEmpty()) << session.alerts().join(" | ").toStdString();
    EXPECT_NE(digest(page), before) << "the change was kept";
    EXPECT_TRUE(std::filesystem::exists(settings));
}

// Deduzizivuz took a photo and was killed before it could say it ended: Quit still asks and
// ends the program.
TEST_F(FoliantoShell, QuitAfterTheEnhancementEditorWasKilled)
{
    AppTestSupport::FoliantoSession session({});
    ASSERT_TRUE(session.ready());
    // The session installs the windows it was given; these are the program's own.
    FOLInstallProgramWindows();
    const QString pidFile = session.scratchPath(QStringLiteral("editor.pid"));
    AppTestSupport::writeScript(session.appPath(QStringLiteral("Deduzizivuz")),
                                QByteArray("echo $$ > '") + pidFile.toUtf8() + "'\nexec sleep 60\n");
    bool quitAccepted = false;
    const bool ran = session.run(session.demoAlbum(), [&](FOLController& controller) {
        QObject::connect(&controller, &FOLController::terminated, [&] { quitAccepted = true; });
        FOLDrawView* view = AppTestSupport::frontView(controller);
        ASSERT_NE(view, nullptr);
        view->select(firstPhoto(*view->folDocument()), false);
        ASSERT_TRUE(trigger(controller, "launchNVXEnhancement:"));
        ASSERT_TRUE(controller.m_bIsEnhancementRunning);
        QFile file(pidFile);
        ASSERT_TRUE(waitUntil([&] { return file.exists() && file.size() > 0; }, 10000));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const pid_t editor = pid_t(file.readAll().trimmed().toLong());
        ASSERT_GT(editor, 0);
        ASSERT_EQ(::kill(editor, SIGKILL), 0);
        ASSERT_TRUE(waitUntil([&] { return !FOLEditorHandOver::processRunning(editor); }, 10000));
        ASSERT_TRUE(trigger(controller, "onQuitFOL:"));
        if (!quitAccepted)
            session.application().exit(1);
    });
    ASSERT_TRUE(ran);
    EXPECT_TRUE(quitAccepted);
    EXPECT_TRUE(session.alerts().contains(FOLMac_Edtr_Alert::text(QStringLiteral("IDS_PROMPTMSG"))));
}

// A second start of the program with an album hands the album to the copy running, which
// closes its own album (asking first) and opens the one handed over.
TEST_F(FoliantoShell, ASecondStartHandsItsAlbumOver)
{
    AppTestSupport::FoliantoSession session({});
    ASSERT_TRUE(session.ready());
    // The session installs the windows it was given; these are the program's own.
    FOLInstallProgramWindows();
    const QString program = session.appPath(QStringLiteral("Folianto"));
    if (!QFileInfo(program).isExecutable())
        GTEST_SKIP() << "the album designer is not built";
    // A copy of the demo album under another name.
    const QFileInfo demo(session.demoAlbum());
    const QString second = demo.absolutePath() + QStringLiteral("/Second.xlb");
    ASSERT_TRUE(QDir().mkpath(demo.absolutePath() + QStringLiteral("/Second")));
    const QDir pages(demo.absolutePath() + QLatin1Char('/') + demo.completeBaseName());
    for (const QString& file : pages.entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(pages.filePath(file), demo.absolutePath() + QStringLiteral("/Second/") + file));
    ASSERT_TRUE(QFile::copy(demo.absoluteFilePath(), second));

    int status = -1;
    const bool ran = session.run(session.demoAlbum(), [&](FOLController& controller) {
        ASSERT_EQ(controller.albumData()->getProjectName(), QStringLiteral("Demo"));
        ASSERT_NE(AppTestSupport::frontView(controller), nullptr);
        QProcess later;
        later.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        later.start(program, {second});
        ASSERT_TRUE(later.waitForStarted(10000));
        ASSERT_TRUE(waitUntil([&] { return later.state() == QProcess::NotRunning; }, 60000));
        status = later.exitCode();
        waitUntil([&] { return controller.albumData() && controller.albumData()->getProjectName() == "Second"; }, 20000);
        ASSERT_NE(controller.albumData(), nullptr);
        EXPECT_EQ(controller.albumData()->getProjectName(), QStringLiteral("Second"));
        EXPECT_NE(controller.getActiveDoc(), nullptr);
        session.application().exit(0);
    });
    ASSERT_TRUE(ran);
    EXPECT_EQ(status, 0) << "the second start ends once it has handed over";
    EXPECT_TRUE(session.alerts().contains(FOLMac_Edtr_Alert::text(QStringLiteral("IDS_PROMPTMSG"))));
}

// Help > Folianto Help opens the program's own help document with the desktop's viewer,
// and Help > System Report makes the report into the application folder.
TEST_F(FoliantoShell, HelpOpensItsDocumentAndTheSystemReportIsMade)
{
    AppTestSupport::FoliantoSession session({});
    ASSERT_TRUE(session.ready());
    // The session installs the windows it was given; these are the program's own.
    FOLInstallProgramWindows();
    // The desktop's opener, standing in: notes what it was asked to open.
    const QString opened = session.scratchPath(QStringLiteral("opened.txt"));
    const QString bin = session.scratchPath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    AppTestSupport::writeScript(bin + QStringLiteral("/xdg-open"),
                                QByteArray("printf '%s' \"$1\" > '") + opened.toUtf8() + "'\n");
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.toUtf8() + ':' + path);
    const bool ran = session.run({}, [&](FOLController& controller) {
        if (QWidget* wizard = QApplication::activeModalWidget())
            wizard->close();
        QTimer::singleShot(0, &controller, [&] {
            // The program ends whichever check stops this early.
            const std::unique_ptr<void, std::function<void(void*)>> end(&controller, [&](void*) { session.application().exit(0); });
            ASSERT_TRUE(trigger(controller, "onShowHelp:"));
            ASSERT_TRUE(waitUntil([&] { return QFileInfo(opened).size() > 0; }, 20000)) << "nothing was opened";
            ASSERT_TRUE(trigger(controller, "onSystemReportBtnClk:"));
            // The preferences' information-bar switch acts on the toolbar at once.
            QWidget* infobar = FOLToolbarController::sharedToolbarController()->otlWebView();
            ASSERT_TRUE(infobar->isVisibleTo(infobar->parentWidget()));
            ASSERT_TRUE(trigger(controller, "showPrefsDlg:"));
            FOLMacPreferencesController* prefs = windowsOf(controller).preferencesWindow();
            ASSERT_NE(prefs, nullptr);
            prefs->otlInfobar->setChecked(false);
            prefs->otlOk->click();
            EXPECT_FALSE(infobar->isVisibleTo(infobar->parentWidget()));
        });
    });
    qputenv("PATH", path);
    ASSERT_TRUE(ran);
    QFile record(opened);
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    const QString document = QUrl(QString::fromUtf8(record.readAll())).toLocalFile();
    EXPECT_EQ(document, session.appPath(QStringLiteral("Help/Folianto.pdf")));
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {document});
    ASSERT_TRUE(pdfinfo.waitForFinished(20000));
    EXPECT_EQ(pdfinfo.exitCode(), 0) << pdfinfo.readAllStandardError().toStdString();
    EXPECT_TRUE(pdfinfo.readAllStandardOutput().contains("Pages:"));
    EXPECT_FALSE(session.alerts().contains(FOLMac_Edtr_Alert::text(QStringLiteral("IDS_HELP"))));
    EXPECT_EQ(QDir(session.appPath(QStringLiteral("Crash Report"))).entryList(QDir::Files).size(), 1)
        << session.alerts().join(" | ").toStdString();
}

// Help with no program for PDF documents on the desktop (the opener finds none and ends with
// its status for that) says so and where the help document is, as with a viewer that could
// not show it.
TEST_F(FoliantoShell, HelpSaysSoWhenNoProgramShowsIt)
{
    AppTestSupport::FoliantoSession session({});
    ASSERT_TRUE(session.ready());
    FOLInstallProgramWindows();
    const QString bin = session.scratchPath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.toUtf8() + ':' + path);
    const QString help = session.appPath(QStringLiteral("Help/Folianto.pdf"));
    const struct {
        const char* opener;
        const char* said;
    } cases[] = {{"exit 3\n", "IDS_HELP_NO_PDF_PROGRAM"}, {"exit 4\n", "IDS_HELP_NOT_SHOWN"}};
    const bool ran = session.run({}, [&](FOLController& controller) {
        if (QWidget* wizard = QApplication::activeModalWidget())
            wizard->close();
        QTimer::singleShot(0, &controller, [&] {
            const std::unique_ptr<void, std::function<void(void*)>> end(&controller, [&](void*) { session.application().exit(0); });
            for (const auto& c : cases) {
                SCOPED_TRACE(c.said);
                AppTestSupport::writeScript(bin + QStringLiteral("/xdg-open"), c.opener);
                const qsizetype before = session.alerts().size();
                ASSERT_TRUE(trigger(controller, "onShowHelp:"));
                ASSERT_TRUE(waitUntil([&] { return session.alerts().size() > before; }, 20000)) << "nothing was said";
                EXPECT_EQ(session.alerts().mid(before),
                          QStringList{FOLMac_Edtr_Alert::text(QString::fromLatin1(c.said), QDir::toNativeSeparators(help))});
            }
        });
    });
    qputenv("PATH", path);
    ASSERT_TRUE(ran);
}

// The basket's "Parent Album" and "add another album" close the export and order dialog
// for a further album: the parent album is made from the album of the line and shown; then
// another album is made, and the basket holds every album ordered so far.
TEST_F(FoliantoShell, TheBasketsParentAlbumAndAnotherAlbumAreMadeAfterTheDialog)
{
    AppTestSupport::FoliantoSession session({});
    ASSERT_TRUE(session.ready());
    QStringList saved;
    std::vector<QStringList> baskets;  // the basket's albums each time the dialog showed it
    const bool ran = AppTestSupport::runProgram(session, session.demoAlbum(), [&](FOLController& controller) {
        // Every untitled album is saved under a name of its own when the order asks for it.
        controller.setSaveAsPanel([&](CAlbumManager&) {
            const QString file = session.appPath(QStringLiteral("Projects/Album%1.xlb").arg(saved.size() + 1));
            saved << file;
            return FOLAlbumSaveAs(controller, file);
        });
        const auto albumFile = [&] {
            CAlbumManager* album = controller.albumData();
            return album ? album->get_LBM_FilePath() : QString();
        };
        // The order button of the dialog shows the basket; `then` clicks in it.
        const auto orderAnd = [&](const std::function<void(FOLOrderDialog&)>& then) {
            auto shown = whenModal<FOLMacDlgExportController>([&](FOLMacDlgExportController&) {
                FOLOrderDialog* order = orderDialogOf(controller);
                ASSERT_NE(order, nullptr);
                order->otlOrderButton->click();
                QStringList albums;
                for (const FOLBasketLine& line : order->lines())
                    albums << line.path;
                baskets.push_back(albums);
                then(*order);
            });
            ASSERT_TRUE(trigger(controller, "onExportClick:"));
            ASSERT_TRUE(*shown) << "no export and order dialog came up";
        };

        // A photo book whose product has a parent album.
        auto made = whenModal<DlgAlbumPageController>(
            [](DlgAlbumPageController& wizard) { makeProductAlbum(wizard, QStringLiteral("Photo Books")); });
        ASSERT_TRUE(trigger(controller, "newDocument:"));
        ASSERT_TRUE(*made);
        ASSERT_TRUE(controller.albumData() && controller.albumData()->hasParentAlbum());

        // Its basket line's "Parent Album": the wizard comes in parent-album mode.
        bool parentMode = false;
        auto parentWizard = whenModal<DlgAlbumPageController>([&](DlgAlbumPageController& wizard) {
            parentMode = controller.m_parentAlbumMode;
            EXPECT_EQ(wizard.otlPopCategory->currentText(), "Parent Albums");
            wizard.otlNext->click();
        });
        orderAnd([](FOLOrderDialog& order) {
            ASSERT_EQ(order.basketView()->rows().size(), 1u);
            ASSERT_NE(order.basketView()->rows()[0].parentAlbum, nullptr);
            order.basketView()->rows()[0].parentAlbum->click();
        });
        ASSERT_EQ(saved.size(), 1);
        const QString source = saved.first();
        ASSERT_TRUE(waitUntil([&] { return *parentWizard && controller.albumData() && !controller.albumData()->hasParentAlbum(); },
                              60000))
            << "no parent album was made";
        EXPECT_TRUE(parentMode);
        EXPECT_EQ(CAlbumConfigData::sharedInstance().GetProductMode(), 7);
        EXPECT_NE(controller.getActiveDoc(), nullptr) << "the parent album is shown";
        EXPECT_FALSE(controller.m_parentAlbumMode);
        EXPECT_FALSE(controller.blisAddmorePdt);

        // "Add another album": a new album is made after the dialog, and the basket kept.
        auto another = whenModal<DlgAlbumPageController>(
            [](DlgAlbumPageController& wizard) { makeProductAlbum(wizard, QStringLiteral("Photo Books")); });
        orderAnd([](FOLOrderDialog& order) { order.basketView()->otlAddProduct->click(); });
        ASSERT_EQ(saved.size(), 2);
        ASSERT_TRUE(waitUntil([&] { return *another && controller.albumData() && albumFile() != saved.last(); }, 60000))
            << "no other album was made";
        EXPECT_FALSE(controller.blisAddmorePdt);
        EXPECT_FALSE(controller.m_parentAlbumMode);
        orderAnd([](FOLOrderDialog&) {});
        ASSERT_EQ(saved.size(), 3);
        ASSERT_EQ(baskets.size(), 3u);
        EXPECT_EQ(baskets[0], QStringList({source}));
        EXPECT_EQ(baskets[1], QStringList({source, saved[1]}));
        EXPECT_EQ(baskets[2], QStringList({source, saved[1], saved[2]}));
    });
    ASSERT_TRUE(ran);
}

// The export and order dialog with one album in its basket, to an order folder of its own.
// Counts the page windows other than one that come up while it lives.
class PageWindowsShown : public QObject {
public:
    explicit PageWindowsShown(const QWidget* front) : m_front(front) { qApp->installEventFilter(this); }
    ~PageWindowsShown() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched != m_front && dynamic_cast<FOLDrawWindowController*>(watched))
            ++count;
        return false;
    }
    int count = 0;

private:
    const QWidget* m_front;
};

// A new page size for all pages rewrites the pages that are not open without showing their
// windows; the page in front stays in front.
TEST_F(FoliantoShell, APageSizeForAllPagesRewritesThePagesUnseen)
{
    AppTestSupport::FoliantoSession session({});
    ASSERT_TRUE(session.ready());
    const bool ran = AppTestSupport::runProgram(session, session.demoAlbum(), [&](FOLController& controller) {
        FOLDrawView* view = AppTestSupport::frontView(controller);
        ASSERT_NE(view, nullptr);
        CAlbumManager& album = *controller.albumData();
        ASSERT_EQ(album.getNoOfAlbumPages(), 3);
        std::vector<QByteArray> before;
        for (int i = 1; i < 3; ++i) {
            ASSERT_EQ(album.getDocPtr(i), nullptr);
            before.push_back(digest(album.getAbsolutePathOfPage(i)));
        }
        PageWindowsShown shown(view->window());
        // The front page's texts, 8 inches wide at 100 DPI before.
        const auto fontSizes = [&] {
            std::vector<float> sizes;
            for (const auto& object : view->folDocument()->getObjects())
                if (const auto* text = dynamic_cast<const CPaintText*>(object.get()))
                    sizes.push_back(text->getFontSize());
            return sizes;
        };
        const std::vector<float> fontsBefore = fontSizes();
        ASSERT_FALSE(fontsBefore.empty());
        ASSERT_EQ(view->folDocument()->getCanvasData()->getDPI(), 100);
        // And a block of running text of 20 points, a third of the page wide.
        auto block = std::make_shared<CPaintMultiLineText>(FOLMakeRect(-130, -60, 260, 120));
        block->setTextString("A block of running text, wrapped in its box");
        block->setFontSize(20);
        view->folDocument()->Add(block, false);
        auto changed = whenModal<DlgAlbumPageController>([](DlgAlbumPageController& wizard) {
            wizard.m_rdoAllPages->click();
            wizard.m_popUnits->setCurrentIndex(1);  // inches
            wizard.m_txtWidth->setText("10");
            wizard.m_txtHeight->setText("5");
            wizard.m_txtDPI->setText("300");
            wizard.otlNext->click();  // and "Yes" to every page
        });
        ASSERT_TRUE(trigger(controller, "onPageChangeProperties:"));
        ASSERT_TRUE(*changed);
        QApplication::processEvents();
        // At 300 DPI on a page 10 inches wide each text keeps its printed share of the width:
        // its point size grows with the printed width alone.
        const std::vector<float> fontsAfter = fontSizes();
        ASSERT_EQ(fontsAfter.size(), fontsBefore.size());
        for (size_t i = 0; i < fontsAfter.size(); ++i)
            EXPECT_NEAR(fontsAfter[i], fontsBefore[i] * 10 / 8, 1.0) << fontsBefore[i];
        // The block too, and its box with it: it wraps as before.
        EXPECT_NEAR(block->getFontSize(), 20.0 * 10 / 8, 0.5);
        EXPECT_NEAR(block->getPosition().size.width, 260.0 * 3 * 10 / 8, 1.0);
        EXPECT_EQ(shown.count, 0) << "page windows came up while their pages were rewritten";
        for (int i = 1; i < 3; ++i) {
            EXPECT_EQ(album.getDocPtr(i), nullptr) << i;
            EXPECT_NE(digest(album.getAbsolutePathOfPage(i)), before[size_t(i - 1)]) << "page " << i << " not rewritten";
        }
        ASSERT_NE(controller.getActiveDoc(), nullptr);
        EXPECT_EQ(album.getIndex(controller.getActiveDoc()), 0);
        EXPECT_TRUE(controller.documentController().windowOf(controller.getActiveDoc())->isVisible());
    });
    ASSERT_TRUE(ran);
}

// Page > Change Page Properties for all pages, then an order: every page of the album is
// rendered at the new size, not only the page that was in front.
TEST_F(FoliantoShell, APageSizeForAllPagesReachesEveryPageOfAnOrder)
{
    AppTestSupport::FoliantoSession session({});
    ASSERT_TRUE(session.ready());
    ASSERT_TRUE(AppTestSupport::renderLabPagesAt(session.app()));
    AppTestSupport::OneAlbumOrder order;
    order.name = QStringLiteral("Demo");
    order.album = session.demoAlbum();
    order.folder = session.scratchPath(QStringLiteral("order"));
    ASSERT_TRUE(QDir().mkpath(order.folder));
    std::string password;
    const bool ran = AppTestSupport::runProgram(session, session.demoAlbum(), [&](FOLController& controller) {
        ASSERT_NE(AppTestSupport::frontView(controller), nullptr);
        ASSERT_EQ(controller.albumData()->getNoOfAlbumPages(), 3);
        auto changed = whenModal<DlgAlbumPageController>([](DlgAlbumPageController& wizard) {
            ASSERT_TRUE(wizard.m_rdoAllPages->isVisible());
            wizard.m_rdoAllPages->click();
            wizard.m_popUnits->setCurrentIndex(1);  // inches
            wizard.m_txtWidth->setText("10");
            wizard.m_txtHeight->setText("5");
            wizard.otlNext->click();  // and "Yes" to every page
        });
        ASSERT_TRUE(trigger(controller, "onPageChangeProperties:"));
        ASSERT_TRUE(*changed);
        password = controller.GetLMCPassword();
        controller.BeginExport(&order);
        ASSERT_TRUE(controller.waitForExportWorkers(300000));
    });
    ASSERT_TRUE(ran);
    for (const char* page : {"Page001", "Page002", "Page003"}) {
        const QString file = order.folder + QLatin1Char('/') + page + QStringLiteral(".qvz");
        // The lab's protected format, at the export resolution.
        std::unique_ptr<FOLMacCMBitmap> bitmap = FOLMacCMBitmap::fromFile(file.toStdString(), password.c_str(), false);
        ASSERT_TRUE(bitmap) << file.toStdString();
        EXPECT_EQ(bitmap->pixelsWide(), 1000) << page;  // 10 × 5 inches at 100 DPI
        EXPECT_EQ(bitmap->pixelsHigh(), 500) << page;
    }
    EXPECT_TRUE(session.alerts().filter(QStringLiteral("rror")).isEmpty()) << session.alerts().join(" | ").toStdString();
}

} // namespace

// Quit while the gallery still makes the thumbnails of a library: the lists finish what they
// write (the index of the library's thumbnail cache) before the program's last wait for its
// workers, rather than as the application object goes after that wait, when work still
// queued is dropped with the workers as the process ends.
TEST_F(FoliantoShell, QuitWritesTheThumbnailIndexOfALibraryBeingShown)
{
    AppTestSupport::FoliantoSession session({});
    ASSERT_TRUE(session.ready());
    FOLInstallProgramWindows();
    // The first thumbnail made after the library is chosen is held until two seconds after
    // the run's end began (twenty at the most): the program's end finds it being made.
    struct Hold {
        std::mutex m;
        std::condition_variable cv;
        std::atomic<int> held{0};
        std::optional<std::chrono::steady_clock::time_point> quitAt;
    };
    auto hold = std::make_shared<Hold>();
    const auto untilReleased = [hold] {
        std::unique_lock lock(hold->m);
        const auto start = std::chrono::steady_clock::now();
        const auto released = [&] {
            const auto now = std::chrono::steady_clock::now();
            return now > start + std::chrono::seconds(20) || (hold->quitAt && now > *hold->quitAt + std::chrono::seconds(2));
        };
        while (!released())
            hold->cv.wait_for(lock, std::chrono::milliseconds(50));
    };
    const auto release = [hold] {
        {
            std::lock_guard lock(hold->m);
            hold->quitAt = std::chrono::steady_clock::now() - std::chrono::seconds(3);
        }
        hold->cv.notify_all();
    };
    QString folder;
    std::filesystem::file_time_type since;
    const bool ran = session.run(session.demoAlbum(), [&](FOLController&) {
        FOLGalleryController* gallery = FOLGalleryController::sharedGalleryController();
        ASSERT_TRUE(gallery);
        FOLThumbListCtrl* list = gallery->dlgGallery()->thumbList();
        FOLThumbListCtrl::setWorkHook([hold, untilReleased](int stage, const std::string&) {
            if (stage == 1 && hold->held++ == 0)
                untilReleased();
        });
        gallery->pressBtmParentButton(FOLGalleryController::kClipArt);
        folder = list->folder();
        ASSERT_TRUE(waitUntil([&] { return hold->held.load() > 0; }, 20000)) << "no thumbnail was made";
        since = std::filesystem::file_time_type::clock::now();
        {
            std::lock_guard lock(hold->m);
            hold->quitAt = std::chrono::steady_clock::now();
        }
        hold->cv.notify_all();
        session.application().exit(0);
    });
    // The controller has gone; the application and its windows are still there.
    QStringList written;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.toStdString(), error))
        if (entry.path().extension() == ".idx" && entry.last_write_time() >= since)
            written << QString::fromStdString(entry.path().string());
    release();
    FOLThumbListCtrl::setWorkHook(nullptr);
    EXPECT_TRUE(ran);
    EXPECT_FALSE(written.isEmpty()) << "no thumbnail index was written in " << folder.toStdString()
                                    << " by the time the program's controller had gone";
}
