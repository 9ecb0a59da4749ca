// Pictures of the canvas and its window, looked at and checked at chosen points: the demo
// page at 50 % and 200 % with a selected object, numbered placeholders, quality signs and
// both ruler units.
#include "CCommonInterface.h"
#include "CExportDetails.h"
#include "CPaintPhoto.h"
#include "CPaintShape.h"
#include "CPaintText.h"
#include "CDisplaySides.h"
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
    // The working-copy size is the process's own: the tests after this one draw at the
    // default size again, whatever this one ends with.
    struct RestoreWorkingSize {
        FOLController& controller;
        int divisor;
        ~RestoreWorkingSize()
        {
            controller.writeProfileInt("Preferences", "WorkingBitmapSize", divisor);
            g_ExportDetails().SetWorkingImageSize();
        }
    } restore{*m_controller, m_controller->getProfileInt("Preferences", "WorkingBitmapSize", 3)};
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

// The demo album bound in a hard cover: back, spine and front, wider and higher than a
// page. On an inner page every overlay takes the inner page's size: the safe-area band at
// its right edge, a display rectangle placed from its top left corner, the centre lines, the
// margin rectangle and the ruler's zero counted from the centre.
TEST_F(CanvasPictures, InnerPageOfAnAlbumWithACoverIsOverlaidAtItsOwnSize)
{
    CAlbumManager& album = *m_controller->albumData();
    const int pageWidth = album.getAlbumWidth(), pageHeight = album.getAlbumHeight();
    album.setHasCoverPage(true);
    album.setCoverPageWidth(2 * pageWidth + 120);
    album.setCoverPageHeight(pageHeight + 80);
    m_controller->openPage(2);
    ASSERT_EQ(album.getIndex(page()), 2);
    FOLDrawView& v = view();
    const FOLSize size = v.documentSize();
    ASSERT_EQ(size, (FOLSize{float(pageWidth), float(pageHeight)}));
    page()->getObjects().clear();

    // A blue band 40 pixels wide along the right edge and a green rectangle 100 pixels in
    // from the top left corner.
    CConfigFillPattern blue;
    blue.setFillPatternType(QStringLiteral("1"));
    blue.setFillPattSolid(QColor(0, 0, 255));
    blue.setFillPattopacity(QStringLiteral("100"));
    auto band = std::make_shared<CDisplaySides>();
    band->setDispSidesUnit(QStringLiteral("0"));
    band->setDispSidesWidth(QStringLiteral("40"));
    band->setDispSidesAlignment(QStringLiteral("2"));
    band->setfillPattern(&blue);
    page()->displaySides() = {band};
    CConfigFillPattern green;
    green.setFillPatternType(QStringLiteral("1"));
    green.setFillPattGradFirst(QColor(0, 160, 0));
    green.setFillPattopacity(QStringLiteral("100"));
    auto rect = std::make_shared<CDisplayRect>();
    rect->SetRect(FOLMakeRect(100, 100, 120, 120));
    rect->setfillPattern(&green);
    page()->displayRects() = {rect};
    // Centre lines, and the margin rectangle 150 pixels inside the edges.
    m_controller->m_blShowGridLine = true;
    m_controller->m_blShowSafeArea = true;
    page()->getCanvasData()->setCanvasLeftMargin(150);
    page()->getCanvasData()->setCanvasTopMargin(150);
    ruler().blVisible = true;
    ruler().bl0FromCenter = true;
    window()->initializeRulers();
    v.doZoomFitToScreen();
    const QImage image = shot("canvas_inner_page_of_covered_album");

    const float left = -size.width / 2, top = -size.height / 2, right = size.width / 2, bottom = size.height / 2;
    EXPECT_EQ(image.pixelColor(onWindow(FOLPoint{right - 20, size.height / 4})).name(), "#0000ff") << "the band";
    EXPECT_EQ(image.pixelColor(onWindow(FOLPoint{left + 160, top + 160})).name(), "#00a000") << "the rectangle";
    // A dashed green line crosses a short run of the page somewhere near its place.
    const auto greenNear = [&](QPoint from, QPoint step) {
        for (int along = 0; along < 40; ++along)
            for (int across = -1; across <= 1; ++across) {
                const QPoint p = from + step * along + QPoint(step.y(), step.x()) * across;
                const QColor c = image.pixelColor(p);
                if (c.green() > 100 && c.red() < 80 && c.blue() < 80)
                    return true;
            }
        return false;
    };
    EXPECT_TRUE(greenNear(onWindow(FOLPoint{0, top + size.height / 4}), {0, 1})) << "the vertical centre line";
    EXPECT_TRUE(greenNear(onWindow(FOLPoint{left + size.width / 4, 0}), {1, 0})) << "the horizontal centre line";
    EXPECT_TRUE(greenNear(onWindow(FOLPoint{right - 150, 0}), {0, 1})) << "the margin's right side";
    EXPECT_TRUE(greenNear(onWindow(FOLPoint{0, bottom - 150}), {1, 0})) << "the margin's bottom side";

    // The horizontal ruler's zero lies over the page's centre.
    FOLRuler* h = window()->horizontalRuler();
    const double centre = h->mapFromGlobal(v.mapToGlobal(v.pageTransform().map(QPointF(0, 0)))).x();
    const std::vector<FOLRuler::Label> labels = h->labels();
    const auto zero = std::find_if(labels.begin(), labels.end(), [](const FOLRuler::Label& l) { return l.text == "0"; });
    ruler().bl0FromCenter = false;
    ASSERT_NE(zero, labels.end());
    EXPECT_NEAR(zero->position, centre, 1.5);
}

// The cameo cover's picture is drawn over the page from the lab's "images" folder as the lab
// installs it; a picture that is not there is drawn as nothing and named once in the log,
// however often the page is painted.
TEST_F(CanvasPictures, TheCameoPictureComesFromTheLabsImagesFolder)
{
    FOLDrawView& v = view();
    page()->getObjects().clear();
    page()->displaySides().clear();
    const FOLSize size = v.documentSize();
    const auto overlay = [&](const QString& file) {
        CConfigFillPattern picture;
        picture.setFillPatternType(QStringLiteral("3"));
        picture.setFillPattFileName(file);
        auto rect = std::make_shared<CDisplayRect>();
        rect->SetRect(FOLMakeRect(0, 0, size.width, size.height));
        rect->setfillPattern(&picture);
        return rect;
    };
    page()->displayRects() = {overlay(QStringLiteral("cameo7.png")), overlay(QStringLiteral("no cameo.png"))};
    static QStringList logged;
    logged.clear();
    const QtMessageHandler before = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        if (text.contains(QLatin1String("no cameo.png")))
            logged.push_back(text);
    });
    v.doZoomFitToScreen();
    const QImage image = shot("canvas_cameo_picture");
    v.update();
    shot("canvas_cameo_picture_again");
    qInstallMessageHandler(before);

    // The picture is a dark red cover with a transparent window from (120, 140) to
    // (600, 440) of its 1000 x 1000 pixels.
    const auto atPicture = [&](float x, float y) {
        return image.pixelColor(onWindow(FOLPoint{-size.width / 2 + size.width * x / 1000, -size.height / 2 + size.height * y / 1000}));
    };
    EXPECT_EQ(atPicture(20, 20).name(), "#701c28");
    EXPECT_EQ(atPicture(900, 100).name(), "#701c28");
    EXPECT_NE(atPicture(360, 290).name(), "#701c28") << "the window shows the page";
    ASSERT_EQ(logged.size(), 1) << logged.join('\n').toStdString();
    EXPECT_TRUE(logged[0].contains(QString::fromStdString((m_app / "Config" / "Photobook" / "images").string())))
        << logged[0].toStdString();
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

// A text with no wording yet (the Text button places one while the user types) shows
// nothing and is not taken for one that failed: no red cross over the page.
TEST_F(CanvasPictures, ATextWithoutWordingIsNotMarkedAsFailed)
{
    FOLDrawView& v = view();
    page()->getObjects().clear();
    v.doZoomFitToScreen();
    const QImage before = shot("canvas_before_empty_text");
    for (const std::optional<std::string>& wording : {std::optional<std::string>(), std::optional<std::string>(""),
                                                      std::optional<std::string>("  ")}) {
        auto text = std::make_shared<CPaintText>(FOLMakeRect(-200, -60, 400, 120));
        if (wording)
            text->setTextString(*wording);
        page()->Add(text, false);
        v.update();
        const QImage image = shot("canvas_empty_text");
        EXPECT_EQ(v.failedObjects().count(text.get()), 0u) << "wording \"" << wording.value_or("(none)") << "\"";
        EXPECT_EQ(image.pixel(onWindow(FOLPoint{0, 0})), before.pixel(onWindow(FOLPoint{0, 0})));
        page()->Remove(text.get());
    }
}

} // namespace
