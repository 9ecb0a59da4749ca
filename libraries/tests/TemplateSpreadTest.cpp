// Templates laid on a spread of two square pages through the program's own ways: dropped
// from the template list with the list's own drag data, double-clicked in the list, and
// chosen from the menu bar. A spread's template covers both pages wherever it is dropped;
// a one-page template dropped on one half goes to that page and leaves the position buttons
// as they were, so a later double click spans the spread. The canvas is grabbed, and the
// album saved, closed and opened again keeps the layout.
#include "CAlbumManager.h"
#include "CCanvasData.h"
#include "CPaintPhoto.h"
#include "CPaintShape.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLDrawView.h"
#include "FOLDrawWindowController.h"
#include "FOLDummyWindowController.h"
#include "FOLGalleryController.h"
#include "FOLMacThumbnailMatrix.h"
#include "FOLMainWindows.h"
#include "FOLMenuBars.h"
#include "FOLTemplateController.h"
#include "FOLThumbListCtrl.h"
#include "FOLXmlArchiver.h"
#include "FOLuBitmapButton.h"
#include "support/AppTestSupport.h"
#include "support/ListDrop.h"
#include "support/DemoCategory.h"
#include "support/TestEventLoop.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScopeGuard>

#include <gtest/gtest.h>

namespace {

using T = FOLTemplateController;
using ListDrop::dragDataOf;
using ListDrop::dropOn;

const QColor kSpreadBackground(0, 128, 128);
const QColor kPageBackground(200, 160, 0);
const QColor kPicture(Qt::magenta);

// A template of width x height with its own background and one photo place over its left half.
void writeTemplate(const QString& path, int width, int height, const QColor& background, const QString& picture)
{
    QDir().mkpath(QFileInfo(path).path());
    FOLPageModel model;
    const float w = float(width), h = float(height);
    auto canvas = std::make_unique<CCanvasData>(FOLMakeRect(-w / 2, -h / 2, w, h));
    canvas->setWidth(width);
    canvas->setHeight(height);
    canvas->setPatternTypeForFill(0);
    canvas->setPatternArgumentForFill(background);
    model.setCanvasData(std::move(canvas));
    auto place = std::make_shared<CPaintPhoto>(FOLMakeRect(-w / 2, -h / 2, w / 2, h));
    place->setPhotoFileName(picture.toStdString());
    model.Add(place, false);
    std::string error;
    ASSERT_TRUE(FOLArchiver().archivePage(path.toStdString(), &model, &error)) << error;
}

bool waitUntil(const std::function<bool()>& done, int ms = 20000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        FOLTestEventLoop::turn();
    return done();
}

int indexOf(const FOLThumbListCtrl& list, const QString& file)
{
    for (int i = 0; i < list.getTotalCount(); ++i)
        if (T::getItemTextOf(&list, i) == file)
            return i;
    return -1;
}

// The photo places of the page as fractions of the page: x and width of the page's width,
// y and height of its height, the page's left top corner at 0, 0.
std::vector<QRectF> placesOf(const FOLDocument& page)
{
    const CCanvasData& canvas = *page.getCanvasData();
    const double W = canvas.getWidth(), H = canvas.getHeight();
    std::vector<QRectF> places;
    for (const auto& object : page.getObjects())
        if (auto* photo = dynamic_cast<const CPaintPhoto*>(object.get()); photo && photo->m_nPaintImg == 0) {
            const FOLRect r = photo->getPosition();
            places.emplace_back((r.origin.x + W / 2) / W, (r.origin.y + H / 2) / H, r.size.width / W, r.size.height / H);
        }
    return places;
}

void expectPlaces(const FOLDocument& page, const std::vector<QRectF>& want)
{
    const std::vector<QRectF> got = placesOf(page);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(got[i].x(), want[i].x(), 0.01);
        EXPECT_NEAR(got[i].y(), want[i].y(), 0.01);
        EXPECT_NEAR(got[i].width(), want[i].width(), 0.01);
        EXPECT_NEAR(got[i].height(), want[i].height(), 0.01);
    }
}

bool near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 && std::abs(a.blue() - b.blue()) < 40;
}

// The colour the canvas shows at the page point.
QColor shownAt(FOLDrawView& view, const QImage& shot, const FOLPoint& at)
{
    const QPoint pixel = view.pageTransform().map(QPointF(at.x, at.y)).toPoint();
    return shot.pixelColor(pixel * shot.devicePixelRatio());
}

// The action of the command as the menu bar holds it; null when no menu of the bar has it.
QAction* inMenuBar(QMenuBar* bar, QAction* wanted)
{
    std::function<bool(QMenu*)> holds = [&](QMenu* menu) {
        for (QAction* a : menu->actions())
            if (a == wanted || (a->menu() && holds(a->menu())))
                return true;
        return false;
    };
    for (QAction* a : bar->actions())
        if (a->menu() && holds(a->menu()))
            return wanted;
    return nullptr;
}

TEST(TemplateSpread, TemplatesOnASpreadOfSquarePagesByDropDoubleClickAndMenu)
{
    AppTestSupport::FoliantoSession session({AppTestSupport::pageWindowsOf<FOLDrawWindowController>(),
                                             [](FOLMainWindows& windows) {
                                                 FOLGalleryController::install(windows);
                                                 T::install(windows);
                                             },
                                             1440, 1024});
    ASSERT_TRUE(session.ready());
    const QString picture = session.scratchPath(QStringLiteral("place.png"));
    QImage image(60, 60, QImage::Format_RGB32);
    image.fill(kPicture);
    ASSERT_TRUE(image.save(picture));
    // Made for other products: a spread's template of 2:1 and a one-page template of 4:3.
    const QString spread = session.appPath(QStringLiteral("Templates/Spreads/Mixed/Spread.xtp"));
    const QString single = session.appPath(QStringLiteral("Templates/Spreads/Mixed/Single.xtp"));
    writeTemplate(spread, 1600, 800, kSpreadBackground, picture);
    writeTemplate(single, 800, 600, kPageBackground, picture);

    const bool ran = session.run(session.demoAlbum(), [&](FOLController& controller) {
        const auto quit = qScopeGuard([&controller] {
            controller.onQuitFOL();
            QMetaObject::invokeMethod(qApp, [] { QApplication::exit(0); }, Qt::QueuedConnection);
        });
        auto* windows = dynamic_cast<FOLMainWindows*>(controller.windows());
        FOLDocument* page = controller.getActiveDoc();
        ASSERT_TRUE(windows && page && page->drawView());
        auto& view = *static_cast<FOLDrawView*>(page->drawView());
        // The page becomes a spread of two square pages, empty and white.
        const int W = 2400, H = 1200;
        CCanvasData& canvas = *page->getCanvasData();
        canvas.setCanvasRect(FOLMakeRect(-W / 2.0f, -H / 2.0f, W, H));
        canvas.setWidth(W);
        canvas.setHeight(H);
        canvas.setPatternTypeForFill(0);
        canvas.setPatternArgumentForFill(QColor(Qt::white));
        page->setObjects({});
        view.setPageSize(FOLSize{float(W), float(H)});
        view.doZoomFitToScreen();
        view.onUpdate(0, nullptr);

        T* panel = T::sharedTemplateController();
        panel->initializeDialog();
        panel->titleList()->setCurrentIndex(panel->titleList()->findText(QStringLiteral("Spreads")));
        panel->onSelchangeCatTitle();
        FOLThumbListCtrl& list = *panel->thumbListControl();
        ASSERT_TRUE(waitUntil([&] { return list.getTotalCount() == 2; }));
        ASSERT_EQ(panel->pagePosition(), 0);
        const FOLPoint rightHalf{W / 4.0f, 0};
        const FOLPoint leftHalf{-W / 4.0f, 0};
        const QRectF leftPage(0, 0, 0.5, 1), leftHalfOfRightPage(0.5, 0, 0.25, 1);

        // The spread's template dropped on the right page covers both pages.
        std::unique_ptr<QMimeData> data = dragDataOf(list, indexOf(list, spread));
        ASSERT_TRUE(data);
        ASSERT_TRUE(dropOn(view, *data, rightHalf));
        {
            SCOPED_TRACE("spread template dropped on the right page");
            expectPlaces(*page, {leftPage});
            EXPECT_EQ(canvas.getShapeObj()->getShapeSolidColor(), kSpreadBackground);
            EXPECT_FALSE(canvas.getShapeObjRight()) << "one background over both pages";
            EXPECT_EQ(panel->pagePosition(), 0);
        }

        // The one-page template dropped on the right page goes there; the left page keeps
        // what it had, and the position buttons stay as they were.
        data = dragDataOf(list, indexOf(list, single));
        ASSERT_TRUE(data);
        ASSERT_TRUE(dropOn(view, *data, rightHalf));
        {
            SCOPED_TRACE("one-page template dropped on the right page");
            expectPlaces(*page, {leftHalfOfRightPage});  // the last template covered both pages: all of it goes
            ASSERT_TRUE(canvas.getShapeObjRight());
            EXPECT_EQ(canvas.getShapeObjRight()->getShapeSolidColor(), kPageBackground);
            EXPECT_EQ(panel->pagePosition(), 0);
            EXPECT_EQ(panel->button(T::kBoth)->state(), 1);
        }

        // Double-clicked with both pages chosen, the one-page template spans the spread.
        doubleClickCell(list.getThumbnailMatrix(), indexOf(list, single));
        {
            SCOPED_TRACE("one-page template double-clicked");
            expectPlaces(*page, {leftPage});
            EXPECT_EQ(canvas.getShapeObj()->getShapeSolidColor(), kPageBackground);
            EXPECT_FALSE(canvas.getShapeObjRight());
        }
        QCoreApplication::processEvents();
        QDir().mkpath(QStringLiteral("grabs"));
        QImage shot = view.grab().toImage();
        ASSERT_TRUE(shot.save(QStringLiteral("grabs/template-spread-double-click.png")));
        EXPECT_TRUE(near(shownAt(view, shot, leftHalf), kPicture)) << qPrintable(shownAt(view, shot, leftHalf).name());
        EXPECT_TRUE(near(shownAt(view, shot, rightHalf), kPageBackground))
            << qPrintable(shownAt(view, shot, rightHalf).name());

        // Chosen in the list, then "Replace the page's layout" from the menu bar.
        QTest::mouseClick(list.getThumbnailMatrix(), Qt::LeftButton, {},
                          list.getThumbnailMatrix()->cellFrame(indexOf(list, spread)).center());
        ASSERT_EQ(panel->fileName(), spread);
        QAction* replace = inMenuBar(windows->backdrop()->menuBar(), windows->menus().commandAction("replacePage:"));
        ASSERT_TRUE(replace);
        for (QAction* a : windows->backdrop()->menuBar()->actions())
            if (a->menu())
                windows->menus().validateMenu(a->menu());
        ASSERT_TRUE(replace->isEnabled());
        replace->trigger();
        {
            SCOPED_TRACE("spread template from the menu");
            expectPlaces(*page, {leftPage});
            EXPECT_EQ(canvas.getShapeObj()->getShapeSolidColor(), kSpreadBackground);
        }
        QCoreApplication::processEvents();
        shot = view.grab().toImage();
        ASSERT_TRUE(shot.save(QStringLiteral("grabs/template-spread-menu.png")));
        EXPECT_TRUE(near(shownAt(view, shot, leftHalf), kPicture)) << qPrintable(shownAt(view, shot, leftHalf).name());
        EXPECT_TRUE(near(shownAt(view, shot, rightHalf), kSpreadBackground))
            << qPrintable(shownAt(view, shot, rightHalf).name());

        // Saved, closed and opened again, the page keeps its layout.
        CAlbumManager* album = controller.albumData();
        ASSERT_TRUE(album);
        const int index = album->getIndex(page);
        const QString albumFile = session.demoAlbum();
        ASSERT_TRUE(controller.saveAlbum());
        controller.closeAlbum();
        ASSERT_FALSE(controller.albumData());
        ASSERT_TRUE(controller.openAlbumFile(albumFile));
        album = controller.albumData();
        ASSERT_TRUE(album);
        auto* reopened = dynamic_cast<FOLDocument*>(album->getDocPtr(index));
        ASSERT_TRUE(reopened && reopened->getCanvasData());
        {
            SCOPED_TRACE("reopened");
            expectPlaces(*reopened, {leftPage});
            EXPECT_EQ(reopened->getCanvasData()->getShapeObj()->getShapeSolidColor(), kSpreadBackground);
        }

        // A page appended from a template is the template's whole, whatever page of a
        // spread the position buttons point at.
        ASSERT_TRUE(waitUntil([&] { return list.getTotalCount() == 2; }));
        QTest::mouseClick(panel->button(T::kRight), Qt::LeftButton);
        ASSERT_EQ(panel->pagePosition(), 1);
        QTest::mouseClick(list.getThumbnailMatrix(), Qt::LeftButton, {},
                          list.getThumbnailMatrix()->cellFrame(indexOf(list, spread)).center());
        const int pages = album->getNoOfAlbumPages();
        QTest::mouseClick(panel->button(T::kAppend), Qt::LeftButton);
        ASSERT_EQ(album->getNoOfAlbumPages(), pages + 1);
        FOLDocument* appended = controller.getActiveDoc();
        ASSERT_TRUE(appended && album->getIndex(appended) == pages);
        SCOPED_TRACE("appended with the right page chosen");
        expectPlaces(*appended, {leftPage});
        panel->onPagePositionClk(0);
    });
    EXPECT_TRUE(ran);
}

} // namespace
