// The open album on a real X11 desktop (Xvfb and openbox, started and ended by the test) with
// the program's own windows, worked with the X server's own pointer and keys: an album made by
// either road of the new-album wizard is a whole album (its pages in the strip, its page count,
// its menus, saved by File > Save Album and by Ctrl+S, counted again when reopened), and an
// album whose last page window was closed is still the open album to the big template window
// and to File > New.
#include "support/AppTestSupport.h"
#include "support/DesktopDrops.h"
#include "support/DesktopMenus.h"
#include "support/DesktopPointer.h"

#include "CAlbumManager.h"
#include "CPaintPhoto.h"
#include "DlgAlbumPageController.h"
#include "FOLAlbumSaving.h"
#include "FOLBigTemplateController.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLDocumentController.h"
#include "FOLDrawView.h"
#include "FOLGalleryController.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLMainWindows.h"
#include "FOLMenuBars.h"
#include "FOLPageGeometry.h"
#include "FOLPageNavigation.h"
#include "FOLProgramWindows.h"
#include "FOLStoryBoardController.h"
#include "FOLTemplateController.h"
#include "FOLThumbListCtrl.h"
#include "FOLXmlUnarchiver.h"
#include "FOLuBitmapButton.h"

#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using namespace XDesktop;

void screenshot(const QString& name)
{
    QGuiApplication::primaryScreen()->grabWindow(0).save(QStringLiteral("desktop-open-album-%1.png").arg(name));
}

FOLMainWindows& windowsOf(FOLController& controller) { return *dynamic_cast<FOLMainWindows*>(controller.windows()); }

int stripCells() { return FOLStoryBoardController::sharedStoryBoardController()->m_LstCtrlAlbumPages->getTotalCount(); }

QString pageCounter() { return FOLGalleryController::sharedGalleryController()->btmParentButtonEditDisp()->text(); }

// The strip's cells and the counter of the first page as the album's own page count gives them.
int stripCellsOf(const CAlbumManager& album)
{
    return FOLStripItemCount(album.noOfPages(), album.getNoOfAlbumPages(), album.isPanaromic(), album.hasCoverPage(),
                             album.isFirstPagePosInRight());
}

QString firstCounterOf(const CAlbumManager& album)
{
    FOLPageNavigation::Album shape;
    shape.pages = album.noOfPages();
    shape.panoramic = album.isPanaromic();
    shape.cover = album.hasCoverPage();
    shape.firstPageOnRight = album.isFirstPagePosInRight();
    return FOLPageNavigation::pageLabel(1, shape, false).value_or(QString());
}

// The page window in front, shown on the desktop.
QWidget* pageWindow(FOLController& controller)
{
    FOLDocument* page = controller.getActiveDoc();
    QWidget* window = page ? controller.documentController().windowOf(page) : nullptr;
    return window && window->isVisible() ? window : nullptr;
}

// The page window in front closed with the close button of its frame; the window goes with
// its page.
void closePageWindow(FOLController& controller)
{
    const QPointer<QWidget> page = pageWindow(controller);
    ASSERT_TRUE(page) << "no page window";
    const quint64 id = xid(page);
    ASSERT_TRUE(pointer(moveTo(titleBarPoint(frameOf(id), insideOf(id).y(), int(FrameButton::Close))) + QStringList{"click", "1"}));
    ASSERT_TRUE(waitFor([&] { return !controller.getActiveDoc() && (!page || !page->isVisible()); }, kPatience))
        << "the page window did not close";
    settle();
}

// An album is made once the wizard's loop has ended: drive runs once an album is there and no
// dialog is up, and the run ends when it returns. A click lost on a busy desktop leaves the
// wizard or an alert up for good: after kPatience the dialog is put away, the wait is named
// and the run ends.
void onceAnAlbumIsThere(AppTestSupport::FoliantoSession& session, FOLController& controller, std::function<void()> drive)
{
    auto* poll = new QTimer(&controller);
    auto waited = std::make_shared<QElapsedTimer>();
    waited->start();
    QObject::connect(poll, &QTimer::timeout, &controller, [&session, &controller, poll, drive, waited] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!controller.albumData() || modal) {
            if (waited->elapsed() < kPatience)
                return;
            poll->stop();
            poll->deleteLater();
            ADD_FAILURE() << "no album with no dialog up after " << kPatience << " ms: album "
                          << (controller.albumData() ? "open" : "none") << ", dialog up "
                          << (modal ? modal->metaObject()->className() : "none") << " \""
                          << (modal ? modal->windowTitle().toStdString() : std::string()) << "\"";
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            session.application().exit(1);
            return;
        }
        poll->stop();
        poll->deleteLater();
        const auto quit = qScopeGuard([&] { session.application().exit(0); });
        drive();
    });
    poll->start(50);
}

// The program with its own windows on a desktop, run on `album` (none: the wizard at the start);
// the run ends when drive returns.
void onTheDesktop(const QString& album, int alertAnswer, const std::function<void(AppTestSupport::FoliantoSession&, FOLController&)>& drive)
{
    Desktop desktop;
    if (const QString why = desktop.start(QStringLiteral("1280x1024x24")); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    AppTestSupport::FoliantoSession session({{}, {}, 1280, 1024, alertAnswer, "xcb"});
    ASSERT_TRUE(session.ready());
    FOLInstallProgramWindows();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    const bool ran = session.run(album.isEmpty() ? QString() : session.demoAlbum(), [&](FOLController& controller) {
        onceAnAlbumIsThere(session, controller, [&] { drive(session, controller); });
    });
    EXPECT_TRUE(ran);
}

// The demo album on the desktop, its page window closed with the close button of its frame.
void withThePageWindowClosed(int alertAnswer, const std::function<void(AppTestSupport::FoliantoSession&, FOLController&)>& drive)
{
    onTheDesktop(QStringLiteral("demo"), alertAnswer, [&](AppTestSupport::FoliantoSession& session, FOLController& controller) {
        ASSERT_TRUE(waitFor([&] { return pageWindow(controller) != nullptr; }, kPatience)) << "no page window";
        settle();
        ASSERT_NO_FATAL_FAILURE(closePageWindow(controller));
        ASSERT_TRUE(controller.isAlbumOpen());
        settle();
        drive(session, controller);
    });
}

// A new-album wizard over the open album would be a fault: while this stands, one that comes is
// noted and put away at once.
struct WizardWatch {
    bool came = false;
    QTimer timer;
    WizardWatch()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto* dialog = qobject_cast<DlgAlbumPageController*>(QApplication::activeModalWidget())) {
                came = true;
                dialog->reject();
            }
        });
        timer.start(50);
    }
};

struct Road {
    const char* name;
    bool ownSize;
    // The counter of the first page; none: as the album's own page count gives it.
    const char* counter;
};

void PrintTo(const Road& road, std::ostream* os) { *os << road.name; }

class DesktopNewAlbum : public ::testing::TestWithParam<Road> {};

// The wizard's Next clicked on either road: the album's pages are in the strip, the counter
// counts them, the album's menus are on the menu bar, File > Save Album and Ctrl+S write the
// album with its pages, and reopened it counts them again.
TEST_P(DesktopNewAlbum, MakesAWholeAlbumThatSaves)
{
    const Road road = GetParam();
    Desktop desktop;
    if (const QString why = desktop.start(QStringLiteral("1280x1024x24")); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    AppTestSupport::FoliantoSession session({{}, {}, 1280, 1024, 0, "xcb"});
    ASSERT_TRUE(session.ready());
    FOLInstallProgramWindows();
    const bool ran = session.run(QString(), [&](FOLController& controller) {
        QWidget* modal = nullptr;
        ASSERT_TRUE(waitFor([&] { return (modal = QApplication::activeModalWidget()) && modal->isVisible(); }, kPatience));
        auto* wizard = qobject_cast<DlgAlbumPageController*>(modal);
        ASSERT_TRUE(wizard) << "no new-album wizard at the start";
        if (road.ownSize) {
            // A new size of 10 x 10 inches at 300 DPI, and the album's name.
            wizard->otlPopCategory->setCurrentIndex(wizard->otlPopCategory->findText(QStringLiteral("Your own size")));
            wizard->selProductCat(QStringLiteral("Your own size"));
            wizard->m_btnNew->click();
            wizard->m_popUnits->setCurrentIndex(1);
            wizard->onSelchangeUnitsCombo();
            wizard->m_txtWidth->setText(QStringLiteral("10"));
            wizard->m_txtHeight->setText(QStringLiteral("10"));
            wizard->m_txtDPI->setText(QStringLiteral("300"));
            wizard->m_btnUpdate->click();
            wizard->m_txtName->setText(QStringLiteral("Holiday"));
        }
        settle();
        ASSERT_TRUE(waitFor([&] { return activeWindow() == xid(wizard); }, kPatience)) << "the wizard is not active";
        click(wizard->otlNext, wizard->otlNext->rect().center());
        onceAnAlbumIsThere(session, controller, [&] {
            FOLMainWindows& windows = windowsOf(controller);
            CAlbumManager* album = controller.albumData();
            QWidget* page = nullptr;
            ASSERT_TRUE(waitFor([&] { return (page = pageWindow(controller)); }, kPatience)) << "no page window";
            settle();
            screenshot(QStringLiteral("%1-made").arg(QLatin1String(road.name)));
            const int pages = album->getNoOfAlbumPages();
            ASSERT_GE(pages, 1);
            if (road.ownSize)
                EXPECT_EQ(pages, 1);
            const QString counter = road.counter ? QString::fromLatin1(road.counter) : firstCounterOf(*album);
            EXPECT_EQ(pageCounter(), counter);
            EXPECT_TRUE(waitFor([&] { return stripCells() == stripCellsOf(*album); }, kPatience))
                << "the strip shows " << stripCells() << " pages";
            EXPECT_GE(stripCells(), 1);
            for (const char* menu : {"otl_menuEdit", "otl_menuPage", "otl_menuWindow"})
                EXPECT_TRUE(menuOnBar(windows, menu)) << menu << " is not on the menu bar";

            // File > Save Album; an untitled album is saved under a name of its own.
            const QString file = session.scratchPath(QStringLiteral("Saved.xlb"));
            controller.setSaveAsPanel([&](CAlbumManager&) { return FOLAlbumSaveAs(controller, file); });
            ASSERT_EQ(chooseWithPointer(windows, "otl_menufile", "onFileSave:").toStdString(), "");
            const QString written = road.ownSize ? album->get_LBM_FilePath() : file;
            const auto savedPages = [&] {
                std::unique_ptr<CAlbumManager> saved = QFileInfo(written).size() > 0
                                                           ? FOLUnarchiver().unarchiveAlbumForLists(written)
                                                           : nullptr;
                return saved ? saved->getNoOfAlbumPages() : -1;
            };
            EXPECT_TRUE(waitFor([&] { return savedPages() == pages; }, kPatience))
                << written.toStdString() << " holds " << savedPages() << " pages";
            EXPECT_TRUE(menuOnBar(windows, "otl_menuEdit"));

            // Ctrl+S to the page window writes the album again.
            ASSERT_TRUE(QFile(written).resize(0));
            ASSERT_TRUE(pointer({"windowactivate", "--sync", QString::number(xid(page))}));
            ASSERT_TRUE(pointer({"key", "--clearmodifiers", "ctrl+s"}));
            EXPECT_TRUE(waitFor([&] { return savedPages() == pages; }, kPatience)) << "Ctrl+S did not write the album";

            // Closed and opened again, it counts its pages as before.
            ASSERT_EQ(chooseWithPointer(windows, "otl_menufile", "closeAlbum:").toStdString(), "");
            ASSERT_TRUE(waitFor([&] { return !controller.albumData(); }, kPatience)) << "the album did not close";
            ASSERT_TRUE(controller.openAlbumFile(written));
            ASSERT_TRUE(waitFor([&] { return pageWindow(controller) != nullptr; }, kPatience));
            settle();
            EXPECT_EQ(pageCounter(), counter) << "reopened";
            EXPECT_EQ(stripCells(), stripCellsOf(*controller.albumData())) << "reopened";
            screenshot(QStringLiteral("%1-reopened").arg(QLatin1String(road.name)));
            EXPECT_TRUE(session.alerts().filter(QStringLiteral("rror")).isEmpty()) << session.alerts().join(" | ").toStdString();
        });
    });
    EXPECT_TRUE(ran);
}

INSTANTIATE_TEST_SUITE_P(Roads, DesktopNewAlbum,
                         ::testing::Values(Road{"product", false, nullptr}, Road{"own-size", true, "1/1"}),
                         [](const ::testing::TestParamInfo<Road>& info) {
                             return std::string(info.param.ownSize ? "OwnSize" : "Product");
                         });

// The last page window closed, a template chosen in the big template window can be appended
// but replaces no layout, and a double click on it adds it to the open album as a page of
// its own: no question to start an album, the album and its strip kept.
TEST(DesktopAlbumWithoutPageWindow, ATemplateDoubleClickedInTheBigTemplateWindowAddsAPage)
{
    onTheDesktop(QStringLiteral("demo"), 0, [](AppTestSupport::FoliantoSession& session, FOLController& controller) {
        FOLTemplateController* templates = FOLTemplateController::sharedTemplateController();
        ASSERT_TRUE(waitFor([&] { return pageWindow(controller) != nullptr; }, kPatience)) << "no page window";
        settle();
        // A photo of the page picked: the template panel rates its print quality.
        auto* view = dynamic_cast<FOLDrawView*>(controller.getActiveDoc()->drawView());
        ASSERT_TRUE(view);
        const CPaintPhoto* photo = nullptr;
        for (const auto& object : controller.getActiveDoc()->getObjects())
            if (auto* p = dynamic_cast<const CPaintPhoto*>(object.get()); p && p->m_nPaintImg == 0 && !p->getPhotoFileName().empty())
                photo = photo ? photo : p;
        ASSERT_TRUE(photo) << "the demo page has no photo";
        const FOLRect at = photo->getPosition();
        const std::optional<QPoint> onPage = pageOnScreen(view, {at.origin.x + at.size.width / 2, at.origin.y + at.size.height / 2});
        ASSERT_TRUE(onPage) << "the photo is covered";
        ASSERT_TRUE(pointer(moveTo(*onPage) + QStringList{"click", "1"}));
        const auto rated = [&] { return templates->qualityIndicator(0)->isHidden(); };
        ASSERT_TRUE(waitFor(rated, kPatience)) << "the picked photo is not rated";
        ASSERT_TRUE(windowsOf(controller).menus().performCommand("onMinMaxTempGallery:"));
        FOLBigTemplateController* big = templates->bigController();
        ASSERT_TRUE(waitFor([&] { return big->isVisible() && big->thumbList()->getTotalCount() > 0; }, kPatience));
        settle();
        // A template chosen while the page is open: both buttons lit.
        std::optional<QPoint> cell = cellOnScreen(big->thumbList(), 0);
        ASSERT_TRUE(cell) << "the template is covered";
        ASSERT_TRUE(pointer(moveTo(*cell) + QStringList{"click", "1"}));
        const auto lit = [&](int tag) { return big->button(tag)->isEnabled(); };
        ASSERT_TRUE(waitFor([&] { return lit(FOLTemplateController::kReplace); }, kPatience));

        CAlbumManager* album = controller.albumData();
        const int pages = album->getNoOfAlbumPages();
        ASSERT_NO_FATAL_FAILURE(closePageWindow(controller));
        screenshot(QStringLiteral("page-window-closed"));
        EXPECT_FALSE(lit(FOLTemplateController::kReplace)) << "Replace lit with no page to replace the layout of";
        EXPECT_FALSE(rated()) << "the print quality of a photo no longer picked is still shown";
        EXPECT_TRUE(lit(FOLTemplateController::kAppend)) << "Append grey with a template chosen and the album open";
        EXPECT_EQ(stripCells(), pages);

        WizardWatch watch;
        cell = cellOnScreen(big->thumbList(), 0);
        ASSERT_TRUE(cell) << "the template is covered";
        ASSERT_TRUE(pointer(moveTo(*cell) + QStringList{"click", "--repeat", "2", "--delay", "80", "1"}));
        EXPECT_TRUE(waitFor([&] { return album->getNoOfAlbumPages() == pages + 1 && pageWindow(controller); }, kPatience))
            << "the album has " << album->getNoOfAlbumPages() << " pages";
        settle();
        screenshot(QStringLiteral("template-added"));
        EXPECT_FALSE(watch.came) << "the wizard ran over the open album";
        EXPECT_EQ(controller.albumData(), album) << "another album took its place";
        EXPECT_EQ(album->getIndex(controller.getActiveDoc()), pages) << "the new page is not the one shown";
        EXPECT_EQ(stripCells(), pages + 1);
        EXPECT_FALSE(session.alerts().contains(FOLMac_Edtr_Alert::text(QStringLiteral("IDS_CREATE_LBM"))))
            << session.alerts().join(" | ").toStdString();
        templates->onShowSmallTemplate();
    });
}

// The last page window closed, File > New asks the album's close question first; "No" keeps
// the album open with its pages in the strip, and no wizard comes.
TEST(DesktopAlbumWithoutPageWindow, FileNewAsksTheAlbumsCloseQuestionFirst)
{
    withThePageWindowClosed(1, [](AppTestSupport::FoliantoSession& session, FOLController& controller) {
        CAlbumManager* album = controller.albumData();
        const int pages = album->getNoOfAlbumPages();
        WizardWatch watch;
        ASSERT_EQ(chooseWithPointer(windowsOf(controller), "otl_menufile", "newDocument:").toStdString(), "");
        const QString question = FOLMac_Edtr_Alert::text(QStringLiteral("IDS_PROMPTMSG"));
        EXPECT_TRUE(waitFor([&] { return session.alerts().contains(question) || watch.came; }, kPatience));
        settle();
        EXPECT_EQ(session.alerts(), QStringList{question});
        EXPECT_FALSE(watch.came) << "the wizard ran over the open album";
        EXPECT_EQ(controller.albumData(), album);
        EXPECT_EQ(stripCells(), pages);
    });
}

} // namespace
