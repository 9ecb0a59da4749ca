/*
 * Draws page overlays into images in memory and checks them by reading back pixels and band
 * rectangles. The small builders turn numbers into display sides and display rectangles, which a
 * page model then holds. Canvas owns a white image and a page whose centre is the origin; painting
 * and pixel lookup share that mapping, so expectations are written in page points. Expected
 * positions are worked out from the page edges and the widths, so changing a width in a test means
 * recomputing the points it reads.
 */
#include "CAlbumConfigData.h"
#include "CConfigFillPattern.h"
#include "CDisplaySides.h"
#include "FOLPageModel.h"
#include "FOLSafeAreaDrawing.h"
#include "FOLUnits.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

// The tests tell sides apart by alignment: 1 is the left band, 3 the top band, 5 the fold, 21 and
// 22 the left and right insets of the safe frame, 23 a further inset along its height and 24 the
// frame itself. The width counts in the given unit and the opacity is a percentage.
std::shared_ptr<CDisplaySides> side(int alignment, int unit, float width, QColor solid = Qt::black, int opacity = 100)
{
    auto s = std::make_shared<CDisplaySides>();
    s->setDispSidesAlignment(QString::number(alignment));
    s->setDispSidesUnit(QString::number(unit));
    s->setDispSidesWidthF(width);
    CConfigFillPattern fill;
    fill.setFillPattSolid(solid);
    fill.setFillPattopacity(QString::number(opacity));
    s->setfillPattern(&fill);
    return s;
}

// The width is an inset in pixels, not a line thickness. Thickness and dashes come from the
// outline type: 2 is expected to give lines one screen pixel wide, 3 lines of two.
std::shared_ptr<CDisplaySides> frame(float width, int outlineType, QColor color)
{
    auto s = side(24, PAGE_UNIT_PIXELS, width);
    COutline outline;
    outline.setOutlineType(QString::number(outlineType));
    outline.setOutlinecolor(color);
    s->setOutline(&outline);
    return s;
}

// Fill type 1 is a plain colour, 3 a picture file and 4 the dashed spine line. Print flags 0 and 1
// are expected to be drawn, 2 and -1 to stay hidden.
std::shared_ptr<CDisplayRect> rect(FOLRect r, int fillType, QColor color, int opacity = 100, int print = 0,
                                   const QString& file = {})
{
    auto d = std::make_shared<CDisplayRect>();
    d->SetRect(r);
    d->setPrint(print);
    CConfigFillPattern fill;
    fill.setFillPatternType(QString::number(fillType));
    fill.setFillPattGradFirst(color);
    fill.setFillPattopacity(QString::number(opacity));
    if (!file.isNull())
        fill.setFillPattFileName(file);
    d->setfillPattern(&fill);
    return d;
}

// A page of w x h page pixels painted white into an image at zoom z, page centre in the middle.
struct Canvas {
    // The image size is cut to whole pixels: 400 x 200 at zoom 0.5 gives 200 x 100. Choose sizes
    // that come out whole, or the painter's centre and the lookup in at() differ by part of a
    // pixel.
    Canvas(float w, float h, float zoom)
        : page(FOLMakeRect(-w / 2, -h / 2, w, h)), zoom(zoom),
          image(int(w * zoom), int(h * zoom), QImage::Format_ARGB32)
    {
        image.fill(Qt::white);
    }
    template <class Draw>
    void paint(Draw draw)
    {
        QPainter painter(&image);
        // The shift has to come before the scale so that it counts in screen pixels. At zoom 2 on
        // a 400 x 200 page, (-180, -80) lands at 400 - 360 = 40, 200 - 160 = 40.
        painter.translate(image.width() / 2.0, image.height() / 2.0);
        painter.scale(zoom, zoom);
        draw(painter);
    }
    // The pixel under a page point.
    QColor at(float x, float y) const
    {
        return image.pixelColor(int(std::floor((x - page.origin.x) * zoom)), int(std::floor((y - page.origin.y) * zoom)));
    }
    void keep(const char* name) const
    {
        if (const char* folder = std::getenv("FOL_KEEP_PICTURES"))
            image.save(QString("%1/%2.png").arg(folder, name));
    }
    FOLRect page;
    float zoom;
    QImage image;
};

bool near(const QColor& c, int r, int g, int b, int tolerance = 3)
{
    return std::abs(c.red() - r) <= tolerance && std::abs(c.green() - g) <= tolerance && std::abs(c.blue() - b) <= tolerance;
}

TEST(SafeAreaDrawing, BandWidthsRoundUpOnlyAboveOneHalf)
{
    struct Case {
        int unit;
        float width;
        float dpi;
        float expected;
    };
    for (const Case& c : {Case{PAGE_UNIT_CENTIMETRES, 0.5f, 300, 59.055f}, Case{PAGE_UNIT_CENTIMETRES, 0.52f, 300, 61.417f},
                          Case{PAGE_UNIT_CENTIMETRES, 0.53f, 300, 63.0f}, Case{PAGE_UNIT_INCHES, 0.1f, 300, 30.0f},
                          Case{PAGE_UNIT_PIXELS, 12.4f, 300, 12.4f}, Case{PAGE_UNIT_PIXELS, 12.6f, 300, 13.0f}}) {
        auto s = side(1, c.unit, c.width);
        EXPECT_NEAR(FOLSafeAreaBandWidth(*s, c.dpi), c.expected, 0.001) << c.unit << " " << c.width;
    }
}

// An asymmetric page: a red band on the left only, a blue band at the top only, the fold,
// a safe frame with different insets on each side, the spine edges, a colour rectangle
// and the cameo picture with a marked top-left corner.
TEST(SafeAreaDrawing, OverlaysOfAnAsymmetricPageAreUprightAndInPlace)
{
    QTemporaryDir dir;
    QImage cameo(120, 100, QImage::Format_RGB32);
    cameo.fill(Qt::white);
    {
        QPainter p(&cameo);
        p.fillRect(0, 0, 20, 20, Qt::red);       // the marked corner
        p.fillRect(40, 10, 12, 80, Qt::black);  // an "F": stem, top bar, middle bar
        p.fillRect(40, 10, 60, 12, Qt::black);
        p.fillRect(40, 45, 40, 12, Qt::black);
    }
    ASSERT_TRUE(cameo.save(dir.path() + "/cameo.png"));

    FOLPageModel page;
    page.displaySides() = {side(1, PAGE_UNIT_CENTIMETRES, 0.5f, Qt::red, 50), side(3, PAGE_UNIT_PIXELS, 23.6f, Qt::blue),
                           side(5, PAGE_UNIT_PIXELS, 40), side(21, PAGE_UNIT_PIXELS, 10), side(22, PAGE_UNIT_PIXELS, 16),
                           side(23, PAGE_UNIT_PIXELS, 20), frame(30, 2, Qt::green)};
    // The spine line has no width and uses page coordinates around the centre. The other
    // rectangles count from the page's top-left corner, so x 450 becomes 450 - 300 = 150. The last
    // two would turn the whole page black if their print flags did not hide them.
    page.displayRects() = {rect(FOLMakeRect(-65, -200, 0, 400), 4, Qt::magenta),
                           rect(FOLMakeRect(450, 300, 100, 60), 1, QColor(255, 128, 0)),
                           rect(FOLMakeRect(20, 280, 120, 100), 3, Qt::black, 100, 1, "cameo.png"),
                           rect(FOLMakeRect(0, 0, 600, 400), 1, Qt::black, 100, 2),
                           rect(FOLMakeRect(0, 0, 600, 400), 1, Qt::black, 100, -1)};
    Canvas canvas(600, 400, 1);
    FOLSafeAreaBands bands;
    canvas.paint([&](QPainter& p) {
        FOLDrawSafeArea(p, page, canvas.zoom, canvas.page, bands, 300);
        FOLDisplayConfigOnCanvas(p, page, canvas.zoom, canvas.page, dir.path().toStdString());
    });
    canvas.keep("SafeAreaOverlays");

    EXPECT_NEAR(bands.m_leftRegion.size.width, 59.055f, 0.001);
    EXPECT_EQ(bands.m_leftRegion.origin, (FOLPoint{-300, -200}));
    EXPECT_EQ(bands.m_topRegion, FOLMakeRect(-300, -200, 600, 24));
    EXPECT_EQ(bands.m_rightRegion, FOLRect{}) << "no side of that alignment: kept";

    // Left band: 50 % red filled twice shows at 75 %; it ends at 59.055.
    EXPECT_TRUE(near(canvas.at(-295, 50), 255, 64, 64)) << canvas.at(-295, 50).name().toStdString();
    // Columns 57 and 60 are read because column 59 is only partly covered by a band 59.055 wide
    // and has a mixed colour.
    EXPECT_TRUE(near(canvas.at(-242.5, 50), 255, 64, 64));
    EXPECT_TRUE(near(canvas.at(-239.5, 50), 255, 255, 255)) << "the band's edge";
    EXPECT_TRUE(near(canvas.at(295, 50), 255, 255, 255)) << "nothing on the right edge";
    // Top band: blue, 24 high (23.6 rounded up), only at the top.
    EXPECT_TRUE(near(canvas.at(-100, -177), 0, 0, 255));
    EXPECT_TRUE(near(canvas.at(-100, -175), 255, 255, 255));
    EXPECT_TRUE(near(canvas.at(-100, 195), 255, 255, 255));
    // Fold: darkest on the centre line, lighter towards its edges, nothing beyond.
    const QColor centre = canvas.at(0.5f, 0), edge = canvas.at(18.5f, 0), left = canvas.at(-18.5f, 0);
    EXPECT_LT(centre.red(), 40);
    EXPECT_GT(edge.red(), 150);
    EXPECT_GT(left.red(), 150);
    EXPECT_TRUE(near(canvas.at(21, 0), 255, 255, 255));
    // Safe frame: left line 10 in, right line 16 in, from 20 below the top to 30 above the
    // bottom; horizontal lines 30 below the top and 20 above the bottom; 25-on, 25-off dashes.
    auto greenAround = [&](float x, float y, bool vertical) {
        // A one-pixel line on a whole coordinate may fill the pixel on either side of it. At zoom
        // 1 these offsets, taken across the line, reach just those two pixels.
        for (float d : {-1.0f, -0.5f, 0.0f, 0.5f})
            if (canvas.at(vertical ? x + d : x, vertical ? y : y + d).green() > 200 &&
                canvas.at(vertical ? x + d : x, vertical ? y : y + d).red() < 60)
                return true;
        return false;
    };
    // The line starts at y -200 + 20 = -180. Its first dash runs to -155, the gap to -130 and the
    // second dash to -105.
    EXPECT_TRUE(greenAround(-290, -170, true)) << "left line, first dash";
    EXPECT_FALSE(greenAround(-290, -145, true)) << "left line, first gap";
    EXPECT_TRUE(greenAround(-290, -120, true)) << "left line, second dash";
    EXPECT_TRUE(greenAround(284, -170, true)) << "right line 16 in";
    EXPECT_FALSE(greenAround(290, -170, true));
    EXPECT_TRUE(greenAround(-280, -170, false)) << "upper line 30 below the top";
    EXPECT_TRUE(greenAround(-280, 180, false)) << "lower line 20 above the bottom";
    EXPECT_FALSE(greenAround(-280, 170, false));
    // Spine edge: stored coordinates, not shifted; 35-on, 50-off.
    EXPECT_TRUE(near(canvas.at(-64.5f, -190), 255, 0, 255, 40) || near(canvas.at(-65.5f, -190), 255, 0, 255, 40));
    // The first dash runs from y -200 to -165 and the gap to -115, so -140 has to be white in both
    // columns beside the line.
    EXPECT_TRUE(near(canvas.at(-64.5f, -140), 255, 255, 255) && near(canvas.at(-65.5f, -140), 255, 255, 255));
    // Colour rectangle and cameo picture: shifted by the image origin.
    EXPECT_TRUE(near(canvas.at(200, 130), 255, 128, 0));
    EXPECT_TRUE(near(canvas.at(148, 98), 255, 255, 255));
    // The picture is as large as its rectangle and starts at 20 - 300 = -280, 280 - 200 = 80, so
    // this is its pixel (5, 5).
    EXPECT_TRUE(near(canvas.at(-275, 85), 255, 0, 0)) << "the cameo's marked corner is top left";
    EXPECT_TRUE(near(canvas.at(-165, 175), 255, 255, 255)) << "not mirrored, not upside down";
    EXPECT_TRUE(near(canvas.at(-235, 95), 0, 0, 0)) << "the F's top bar";
    // The hidden rectangles (print flags 2 and -1) cover nothing.
    EXPECT_TRUE(near(canvas.at(100, -100), 255, 255, 255));
}

TEST(SafeAreaDrawing, LinesKeepTheirScreenWidthAtEveryZoom)
{
    FOLPageModel page;
    // These insets leave page row -70 with vertical lines only: the frame's upper line lies at
    // -100 + 26 = -74, while its vertical lines start at -100 + 20 = -80.
    page.displaySides() = {side(21, PAGE_UNIT_PIXELS, 20), side(22, PAGE_UNIT_PIXELS, 20), side(23, PAGE_UNIT_PIXELS, 20),
                           frame(26, 2, Qt::green)};
    page.displayRects() = {rect(FOLMakeRect(10, -100, 0, 200), 4, Qt::magenta)};
    for (float zoom : {1.0f, 2.0f, 0.5f}) {
        Canvas canvas(400, 200, zoom);
        FOLSafeAreaBands bands;
        canvas.paint([&](QPainter& p) {
            FOLDrawSafeArea(p, page, zoom, canvas.page, bands, 300);
            FOLDisplayConfigOnCanvas(p, page, zoom, canvas.page, "/nowhere");
        });
        canvas.keep(zoom == 2 ? "SafeAreaZoom200" : zoom == 1 ? "SafeAreaZoom100" : "SafeAreaZoom50");
        // Across the frame's vertical lines and the spine line inside their first dashes
        // (page y -70; the frame's from -80, the spine's from -100): one screen pixel each.
        const int row = int((-70 + 100) * zoom);
        int green = 0, magenta = 0;
        for (int x = 0; x < canvas.image.width(); ++x) {
            const QColor c = canvas.image.pixelColor(x, row);
            green += c.green() > 200 && c.red() < 60;
            magenta += c.red() > 200 && c.blue() > 200 && c.green() < 60;
        }
        EXPECT_EQ(green, 2) << "left and right line at zoom " << zoom;
        EXPECT_EQ(magenta, 1) << "the spine line at zoom " << zoom;
        // Dash lengths are page lengths: at zoom 2 a 25 dash is 50 screen pixels.
        const int x = int(std::floor((-180 + 200) * zoom));  // the left line's column
        // The walk goes down from the top of the left line and stops at the first row where
        // neither column beside it is green, which is the first gap.
        int run = 0;
        for (int y = int((-80 + 100) * zoom); y < canvas.image.height(); ++y) {
            bool on = false;
            for (int dx : {-1, 0})
                if (x + dx >= 0) {
                    const QColor c = canvas.image.pixelColor(x + dx, y);
                    on = on || (c.green() > 200 && c.red() < 60);
                }
            if (!on)
                break;
            ++run;
        }
        // At zoom 0.5 a dash is 12.5 pixels long and can cover 12 or 13 rows, hence the tolerance
        // of one.
        EXPECT_NEAR(run, 25 * zoom, 1.0) << "dash length at zoom " << zoom;
    }
}

TEST(SafeAreaDrawing, LongDashesAreTwiceAsWideAndAPageWithoutSidesDrawsNothing)
{
    FOLPageModel page;
    page.displaySides() = {side(21, PAGE_UNIT_PIXELS, 20), side(22, PAGE_UNIT_PIXELS, 20), frame(30, 3, Qt::green)};
    Canvas canvas(400, 200, 1);
    FOLSafeAreaBands bands;
    // The page has no side of alignment 1, so this arbitrary rectangle has to come through the
    // call unchanged.
    bands.m_leftRegion = FOLMakeRect(1, 2, 3, 4);
    canvas.paint([&](QPainter& p) { FOLDrawSafeArea(p, page, 1, canvas.page, bands, 300); });
    int green = 0;
    for (int x = 0; x < canvas.image.width(); ++x)
        green += canvas.image.pixelColor(x, 60).green() > 200 && canvas.image.pixelColor(x, 60).red() < 60;
    EXPECT_EQ(green, 4) << "two lines, two screen pixels each";
    EXPECT_EQ(bands.m_leftRegion, FOLMakeRect(1, 2, 3, 4));

    FOLPageModel empty;
    Canvas blank(400, 200, 1);
    blank.paint([&](QPainter& p) {
        FOLDrawSafeArea(p, empty, 1, blank.page, bands, 300);
        FOLDisplayConfigOnCanvas(p, empty, 1, blank.page, "/nowhere");
    });
    QImage white(blank.image.size(), blank.image.format());
    white.fill(Qt::white);
    EXPECT_EQ(blank.image, white);
    EXPECT_EQ(bands.m_leftRegion, FOLMakeRect(1, 2, 3, 4)) << "the band fields stay as they were";
}

// The dpi argument is left out here, so the value has to come from the shared album settings. Half
// a centimetre is 59.055 pixels at the page size's 300 dpi; the cover's 100 dpi would give 19.685.
TEST(SafeAreaDrawing, BandsUseTheSelectedPageSizesDpiOnEveryPage)
{
    CPage pageSize;
    pageSize.setDPI("300");
    CCover cover;
    cover.setDPI("100");
    CAlbumConfigData::sharedInstance().setSelectedPageObj(&pageSize);
    CAlbumConfigData::sharedInstance().setSelectedCoverObj(&cover);
    FOLPageModel page;
    page.displaySides() = {side(1, PAGE_UNIT_CENTIMETRES, 0.5f)};
    Canvas canvas(400, 200, 1);
    FOLSafeAreaBands bands;
    canvas.paint([&](QPainter& p) { FOLDrawSafeArea(p, page, 1, canvas.page, bands); });
    EXPECT_NEAR(bands.m_leftRegion.size.width, 59.055f, 0.001);
}

} // namespace
