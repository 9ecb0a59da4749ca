// A new user's albums from the new-album wizard, as the demo lab sells them: the square
// photo book's hard cover shows the spine's two edges, the bleed band and the dashed safe
// frame, and so does a wall calendar's page, while a photo and the page itself keep their
// own colours on the screen, as in print. The cover and the calendar page are grabbed.
#include "support/AppTestSupport.h"
#include "support/WholeProgram.h"

#include "CAlbumManager.h"
#include "CCanvasData.h"
#include "CConfigFillPattern.h"
#include "CPaintPhoto.h"
#include "DlgAlbumPageController.h"
#include "FOLAlbumSaving.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLDrawView.h"
#include "FOLMainWindows.h"
#include "FOLMenuBars.h"
#include "support/TestEventLoop.h"

#include <QAction>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

bool waitUntil(const std::function<bool()>& done, int ms = 60000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        FOLTestEventLoop::turn();
    return done();
}

// A photo of one colour in the middle of the page's right half (the front of a cover).
void placePhoto(FOLDocument& page, const QString& file, const QColor& colour)
{
    QImage picture(120, 90, QImage::Format_RGB32);
    picture.fill(colour);
    ASSERT_TRUE(picture.save(file));
    const CCanvasData& canvas = *page.getCanvasData();
    const float w = float(canvas.getWidth()), h = float(canvas.getHeight());
    auto photo = std::make_shared<CPaintPhoto>(FOLMakeRect(w / 8, -h / 8, w / 4, h / 4));
    photo->setPhotoFileName(file.toStdString());
    page.Add(photo, false);
    page.drawView()->onUpdate(0, nullptr);
}

QColor shownAt(FOLDrawView& view, const QImage& shot, const FOLPoint& at)
{
    const QPoint pixel = view.pageTransform().map(QPointF(at.x, at.y)).toPoint();
    return shot.pixelColor(pixel * shot.devicePixelRatio());
}

bool near(const QColor& a, const QColor& b, int tolerance = 12)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// At how many of 200 points down the view's column at page x (give or take a screen pixel)
// the colour is not shown: a line drawn there, dashed or not, shows at many of them.
int markedAlong(FOLDrawView& view, const QImage& shot, float x, float top, float height, const QColor& colour)
{
    int marked = 0;
    for (int i = 1; i < 200; ++i) {
        const QPoint pixel =
            view.pageTransform().map(QPointF(x, top + height * float(i) / 200)).toPoint() * shot.devicePixelRatio();
        bool other = false;
        for (int dx : {-1, 0, 1})
            other = other || !near(shot.pixelColor(pixel + QPoint(dx, 0)), colour);
        marked += other ? 1 : 0;
    }
    return marked;
}

// The zones of the page in front, looked at in its grab: a point of the page's own
// background and the middle of the photo show their own colours; at the page's edge the
// bleed band tints the page; the safe frame's line runs 5 mm inside the left edge.
void expectZonesOf(FOLDrawView& view, const QString& name, const QColor& photo)
{
    view.doZoomFitToScreen();
    view.onUpdate(0, nullptr);
    QApplication::processEvents();
    const QImage shot = view.grab().toImage();
    QDir().mkpath(QStringLiteral("grabs"));
    shot.save(QStringLiteral("grabs/demo-%1.png").arg(name));
    const CCanvasData& canvas = *view.folDocument()->getCanvasData();
    const float w = float(canvas.getWidth()), h = float(canvas.getHeight());
    const float mm = float(canvas.getDPI()) / 25.4f;
    const QColor background = canvas.getShapeObj()->getShapeSolidColor().isValid()
                                  ? canvas.getShapeObj()->getShapeSolidColor()
                                  : QColor(Qt::white);
    EXPECT_TRUE(near(shownAt(view, shot, FOLPoint{w / 4, h / 4 + h / 16}), background))
        << qPrintable(shownAt(view, shot, FOLPoint{w / 4, h / 4 + h / 16}).name());
    EXPECT_TRUE(near(shownAt(view, shot, FOLPoint{w / 4, 0}), photo)) << qPrintable(shownAt(view, shot, FOLPoint{w / 4, 0}).name());
    const QColor band = shownAt(view, shot, FOLPoint{-w / 2 + 1.5f * mm, 0});
    EXPECT_FALSE(near(band, background)) << "no bleed band at the left edge";
    EXPECT_GT(markedAlong(view, shot, -w / 2 + 5 * mm, -h / 2 + 10 * mm, h - 20 * mm, background), 40)
        << "no safe frame 5 mm inside the left edge";
}

TEST(DemoCover, TheHardCoverShowsItsSpineAndItsZonesAndPagesTheirZonesInTheirOwnColours)
{
    AppTestSupport::FoliantoSession session({});
    ASSERT_TRUE(session.ready());
    const QColor photoColour(40, 150, 60);
    const bool ran = AppTestSupport::runProgram(session, session.demoAlbum(), [&](FOLController& controller) {
        auto* windows = dynamic_cast<FOLMainWindows*>(controller.windows());
        ASSERT_TRUE(windows);
        // The untitled album is saved under a name of its own when the next one is made.
        controller.setSaveAsPanel([&](CAlbumManager&) {
            return FOLAlbumSaveAs(controller, session.appPath(QStringLiteral("Projects/Book.xlb")));
        });
        // File > New: the wizard's first product of the category, with its first cover.
        const auto makeAlbum = [&](const QString& category) {
            auto made = std::make_shared<bool>(false);
            auto* poll = new QTimer;
            QObject::connect(poll, &QTimer::timeout, [made, poll, category] {
                auto* wizard = qobject_cast<DlgAlbumPageController*>(QApplication::activeModalWidget());
                if (!wizard)
                    return;
                poll->stop();
                poll->deleteLater();
                *made = true;
                wizard->otlPopCategory->setCurrentIndex(wizard->otlPopCategory->findText(category));
                wizard->selProductCat(category);
                wizard->otlNext->click();
            });
            poll->start(20);
            QAction* newAlbum = windows->menus().commandAction("newDocument:");
            ASSERT_TRUE(newAlbum && newAlbum->isEnabled());
            newAlbum->trigger();
            ASSERT_TRUE(waitUntil([&] { return *made && controller.albumData() && controller.getActiveDoc(); }));
        };
        // The square photo book with its hard cover.
        makeAlbum(QStringLiteral("Photo Books"));
        CAlbumManager* album = controller.albumData();
        ASSERT_TRUE(album->hasCoverPage());
        FOLDrawView* cover = AppTestSupport::frontView(controller);
        ASSERT_TRUE(cover);
        ASSERT_EQ(album->getIndex(cover->folDocument()), 0);

        // The spine: two dashed edges, 8 mm apart at 300 DPI for the book's 20 pages.
        FOLDocument& coverPage = *cover->folDocument();
        std::vector<float> edges;
        for (const auto& rect : coverPage.displayRects())
            if (rect->getfillPattern() && rect->getfillPattern()->getFillPatternType() == 4 && rect->getRect().size.width == 0)
                edges.push_back(rect->getRect().origin.x);
        ASSERT_EQ(edges.size(), 2u);
        EXPECT_NEAR(edges[1] - edges[0], 8 * 300 / 25.4f, 1.0f);
        EXPECT_FLOAT_EQ(edges[0], -edges[1]);
        placePhoto(coverPage, session.scratchPath(QStringLiteral("cover-photo.png")), photoColour);
        {
            SCOPED_TRACE("hard cover");
            expectZonesOf(*cover, QStringLiteral("hard-cover"), photoColour);
            const QImage shot = cover->grab().toImage();
            const float h = float(coverPage.getCanvasData()->getHeight());
            for (float x : edges)
                EXPECT_GT(markedAlong(*cover, shot, x, -h / 2, h, QColor(Qt::white)), 40) << "no spine edge at " << x;
        }

        // The photo book's inner pages have no zones of their own (its product mode has no
        // display configuration); a wall calendar's pages have them.
        makeAlbum(QStringLiteral("Calendars"));
        FOLDrawView* inner = AppTestSupport::frontView(controller);
        ASSERT_TRUE(inner);
        ASSERT_FALSE(controller.albumData()->hasCoverPage());
        placePhoto(*inner->folDocument(), session.scratchPath(QStringLiteral("page-photo.png")), photoColour);
        SCOPED_TRACE("calendar page");
        expectZonesOf(*inner, QStringLiteral("calendar-page"), photoColour);
    });
    ASSERT_TRUE(ran);
}

} // namespace
