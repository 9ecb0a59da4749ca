// Pictures of the canvas and its window, looked at and checked at chosen points: the demo
// page at 50 % and 200 % with a selected object, numbered placeholders, quality signs and
// both ruler units.
#include "CCommonInterface.h"
#include "CExportDetails.h"
#include "CPaintPhoto.h"
#include "CPaintShape.h"
#include "FOLCanvasDrawing.h"
#include "FOLMacCMBitmap.h"
#include "FOLRuler.h"
#include "support/CanvasFixture.h"

#include <QImage>
#include <QTest>

#include <algorithm>
#include <fstream>
#include <vector>
#include <QScrollArea>

namespace {

class CanvasPictures : public Canvas {
protected:
    // The canvas's visible part as it is on screen.
    QImage shot(const QString& name)
    {
        QCoreApplication::processEvents();
        QImage image = window()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        GrabWindowToPng(*window(), name);
        return image;
    }
    // The window's pixel of a page point.
    QPoint onWindow(const FOLPoint& p) const
    {
        return view().mapTo(window(), view().pageTransform().map(QPointF(p.x, p.y)).toPoint());
    }
    // How many pixels of a run across x (or y) from a point differ from the colour there.
    static int runLength(const QImage& image, QPoint from, QPoint step, int limit)
    {
        const QRgb start = image.pixel(from);
        int n = 0;
        for (QPoint p = from; n < limit && image.rect().contains(p) && image.pixel(p) == start; p += step)
            ++n;
        return n;
    }
};

// The selection frame keeps its screen width: at 50 % and at 200 % its top edge is one
// pixel thick and its dashes are 4 pixels long.
TEST_F(CanvasPictures, DemoPageAtHalfAndDoubleSizeKeepsHandlesAndDashes)
{
    FOLDrawView& v = view();
    auto box = std::make_shared<CPaintShape>(FOLMakeRect(-300, -200, 400, 250), false);
    page()->Add(box, false);
    v.select(box.get(), false);
    v.onActivateView(true);
    for (float zoom : {0.5f, 2.0f}) {
        v.setZoomScale(zoom);
        QScrollArea* area = window()->scrollView();
        const QPoint corner = v.pageTransform().map(QPointF(-300, -200)).toPoint();
        area->ensureVisible(corner.x(), corner.y(), 300, 300);
        shot(zoom < 1 ? "canvas_demo_50" : "canvas_demo_200");
        // Measured with the box alone on the page's plain background.
        const FOLObjectList demo = objects();
        page()->getObjects() = {box};
        const QImage image = shot(zoom < 1 ? "canvas_frame_50" : "canvas_frame_200");
        page()->getObjects() = demo;
        // The row of the frame's top edge: the one with most pixels that stand out from the
        // rows two above and two below (a dash, whichever colour it takes on the page).
        const QPoint top = onWindow(FOLPoint{-300, -200});
        const int x0 = top.x() + 20, x1 = std::min(image.width() - 30, top.x() + 160);
        auto dark = [&](int x, int y) {
            const int g = qGray(image.pixel(x, y));
            return std::abs(g - qGray(image.pixel(x, y - 2))) > 40 && std::abs(g - qGray(image.pixel(x, y + 2))) > 40;
        };
        int bestRow = -1, bestCount = 0;
        for (int y = top.y() - 20; y <= top.y() + 2; ++y) {
            int count = 0;
            for (int x = x0; x < x1; ++x)
                count += dark(x, y);
            if (count > bestCount) {
                bestCount = count;
                bestRow = y;
            }
        }
        ASSERT_GT(bestCount, 10) << zoom;
        int thickRows = 0;
        for (int y = bestRow - 3; y <= bestRow + 3; ++y) {
            int count = 0;
            for (int x = x0; x < x1; ++x)
                count += dark(x, y);
            thickRows += count > bestCount / 2;
        }
        EXPECT_EQ(thickRows, 1) << zoom;
        std::vector<int> runs;
        for (int x = x0, run = 0; x < x1; ++x) {
            if (dark(x, bestRow)) {
                ++run;
            } else if (run) {
                runs.push_back(run);
                run = 0;
            }
        }
        ASSERT_GE(runs.size(), 3u) << zoom;
        std::sort(runs.begin(), runs.end());
        EXPECT_NEAR(runs[runs.size() / 2], 4, 1) << zoom;
    }
    v.select(nullptr, false);
}

TEST_F(CanvasPictures, ElevenPlaceholdersAreNumberedAndTheFirstIsSelectedOnce)
{
    FOLDrawView& v = view();
    page()->getObjects().clear();
    const std::string placeholderFile = g_CommonInterface().Get_H_Dummy_Path();
    std::vector<std::shared_ptr<CPaintPhoto>> placeholders;
    const FOLSize size = v.documentSize();
    const float w = size.width / 4, h = size.height / 3;
    for (int i = 0; i < 11; ++i) {
        auto p = std::make_shared<CPaintPhoto>(
            FOLMakeRect(-size.width / 2 + float(i % 4) * w + 0.1f * w, -size.height / 2 + float(i / 4) * h + 0.1f * h, 0.8f * w, 0.8f * h));
        p->setPhotoFileName(placeholderFile);
        page()->Add(p, false);
        placeholders.push_back(p);
    }
    v.onInitialUpdate();
    v.doZoomFitToScreen();
    const QImage image = shot("canvas_placeholders");
    // Each marker is a white disc at its placeholder's centre.
    for (const auto& p : placeholders) {
        const FOLRect r = p->getPosition();
        // Below the number, inside the disc.
        const QPoint c = onWindow(FOLPoint{r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2 + 15 / v.zoomScale()});
        EXPECT_EQ(image.pixel(c), qRgb(255, 255, 255));
    }
    // The paint asked for the first placeholder; the step after it selected it, once.
    QCoreApplication::processEvents();
    ASSERT_EQ(v.selection().size(), 1u);
    EXPECT_EQ(v.selection().front(), placeholders.front().get());
    v.select(placeholders[3].get(), false);
    v.update();
    shot("canvas_placeholders_again");
    QCoreApplication::processEvents();
    EXPECT_EQ(v.selection().front(), placeholders[3].get());
}

TEST_F(CanvasPictures, QualitySignsAndIndicator)
{
    FOLDrawView& v = view();
    page()->getObjects().clear();
    // Pictures of 80 x 60 pixels in frames one, three and four times 80 x 60; their working
    // copies are smaller.
    const QString picture = m_dir.filePath(QStringLiteral("photo80x60.png"));
    QImage(80, 60, QImage::Format_RGB32).save(picture);
    auto photoOf = [&](float x, float factor) {
        auto p = std::make_shared<CPaintPhoto>(FOLMakeRect(x, -250, 80 * factor, 60 * factor));
        auto bitmap = std::make_shared<FOLMacCMBitmap>();
        bitmap->initWithGeometry(nullptr, 20, 15, 8, 3, false, 60, 24, BitmapImageRep::ColorSpace::DeviceRGB,
                                 BitmapImageRep::Fill::Zero);
        p->setBmpImage(bitmap);
        p->setPhotoFileName(picture.toStdString());
        page()->Add(p, false);
        return p;
    };
    auto good = photoOf(-390, 1);
    auto orange = photoOf(-300, 3);
    auto red = photoOf(-50, 4);
    v.doZoomFitToScreen();
    // Nothing selected: no sign, the indicator shows no selection.
    v.select(nullptr, false);
    QImage image = shot("canvas_quality_none");
    EXPECT_EQ(v.qualityIndicatorLevel(), 0);
    v.select(red.get(), false);
    image = shot("canvas_quality_red");
    EXPECT_EQ(v.qualityIndicatorLevel(), 5);
    EXPECT_EQ(v.qualityToolTip(), "The Photo is not suitable for the required format");
    auto centre = [&](const std::shared_ptr<CPaintPhoto>& p, float dy) {
        const FOLRect r = p->getPosition();
        return onWindow(FOLPoint{r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2 + dy});
    };
    // Near the tip of each sign's outer triangle: red and orange; none on the good photo.
    const QColor redSign = image.pixelColor(centre(red, -150));
    const QColor orangeSign = image.pixelColor(centre(orange, -150));
    EXPECT_GT(redSign.red(), 200);
    EXPECT_LT(redSign.green(), 60);
    EXPECT_GT(orangeSign.red(), 200);
    EXPECT_GT(orangeSign.green(), 120);
    EXPECT_EQ(image.pixelColor(centre(good, 0)), QColor(Qt::black));
    v.select(orange.get(), false);
    shot("canvas_quality_orange");
    EXPECT_EQ(v.qualityIndicatorLevel(), 4);
    v.select(good.get(), false);
    shot("canvas_quality_good");
    EXPECT_EQ(v.qualityIndicatorLevel(), 1);
}

// A photo of 480 x 360 pixels in a frame of 1200 x 900 page pixels is Q 48 (orange sign,
// level 4) whatever size the user gives working copies ("WorkingBitmapSize" 1 to 10).
TEST_F(CanvasPictures, QualityComesFromThePictureWhateverTheWorkingCopy)
{
    FOLDrawView& v = view();
    page()->getObjects().clear();
    const QString picture = m_dir.filePath(QStringLiteral("photo480x360.png"));
    QImage pixels(480, 360, QImage::Format_RGB32);
    pixels.fill(Qt::darkGreen);
    ASSERT_TRUE(pixels.save(picture));
    auto photo = std::make_shared<CPaintPhoto>(FOLMakeRect(-600, -450, 1200, 900));
    photo->setPhotoFileName(picture.toStdString());
    page()->Add(photo, false);
    v.doZoomFitToScreen();
    for (const int divisor : {1, 2, 3, 10}) {
        SCOPED_TRACE(divisor);
        m_controller->writeProfileInt("Preferences", "WorkingBitmapSize", divisor);
        g_ExportDetails().SetWorkingImageSize();
        photo->setBmpImage(nullptr);
        v.select(nullptr, false);
        // The photo is picked with the mouse, as the user selects it.
        QTest::mouseClick(&v, Qt::LeftButton, {}, v.pageTransform().map(QPointF(200, 200)).toPoint());
        const QImage image = shot(QStringLiteral("canvas_quality_divisor_%1").arg(divisor));
        ASSERT_TRUE(photo->m_pBmpImage);
        EXPECT_EQ(photo->m_pBmpImage->pixelsWide(), 480 / divisor);
        ASSERT_EQ(v.selection(), std::vector<CPaintObj*>{photo.get()});
        EXPECT_EQ(FOLCanvasDrawing::qualityOf(*photo), 48);
        EXPECT_EQ(v.qualityIndicatorLevel(), 4);
        EXPECT_EQ(v.qualityToolTip(), "There could be loss of quality in the finished print");
        const QColor sign = image.pixelColor(onWindow(FOLPoint{0, -150}));
        EXPECT_GT(sign.red(), 200);
        EXPECT_GT(sign.green(), 120);
        EXPECT_LT(sign.blue(), 60);
    }
}

TEST_F(CanvasPictures, RulersInInchesAndCentimetres)
{
    ruler().blVisible = true;
    window()->initializeRulers();
    view().doZoomActualSize();
    ruler().nMode = 0;
    const QImage inches = shot("canvas_rulers_inches");
    ruler().nMode = 1;
    window()->update();
    const QImage cms = shot("canvas_rulers_cm");
    // The scales differ: the marks of the horizontal ruler lie elsewhere.
    FOLRuler* h = window()->horizontalRuler();
    const QPoint origin = h->mapTo(window(), QPoint(0, 0));
    int differing = 0;
    for (int x = 0; x < h->width(); ++x)
        differing += inches.pixel(origin + QPoint(x, 3)) != cms.pixel(origin + QPoint(x, 3));
    EXPECT_GT(differing, 10);
    ruler().nMode = 0;
}

} // namespace

namespace {

// A photo whose file cannot be read stays on the page, crossed out in red, and is named
// once in the log.
TEST_F(CanvasPictures, AnObjectThatCannotBeDrawnStaysMarked)
{
    FOLDrawView& v = view();
    page()->getObjects().clear();
    auto missing = std::make_shared<CPaintPhoto>(FOLMakeRect(-200, -150, 400, 300));
    // A file that is there but holds no picture (a missing one would be located, or get
    // the placeholder photo).
    std::ofstream(m_app / "unreadable photo.jpg") << "not a picture";
    missing->setPhotoFileName((m_app / "unreadable photo.jpg").string());
    page()->Add(missing, false);
    v.doZoomFitToScreen();
    const QImage image = shot("canvas_undrawable");
    EXPECT_EQ(objects().size(), 1u);
    EXPECT_EQ(v.failedObjects().count(missing.get()), 1u);
    // The cross passes through the frame's centre.
    const QColor centre = image.pixelColor(onWindow(FOLPoint{0, 0}));
    EXPECT_GT(centre.red(), 200);
    EXPECT_LT(centre.green(), 80);
}

} // namespace
