// Fitting pictures to frames, placing them, and the windows of crop mode, as tables.
#include "FOLPictureGeometry.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// EXPECT_FLOAT_EQ tolerates rounding in the last few bits and does not stop the test, so a bad
// case still reports each wrong number under its label.
void expectRect(const FOLRect& r, float x, float y, float w, float h, const char* what)
{
    EXPECT_FLOAT_EQ(r.origin.x, x) << what;
    EXPECT_FLOAT_EQ(r.origin.y, y) << what;
    EXPECT_FLOAT_EQ(r.size.width, w) << what;
    EXPECT_FLOAT_EQ(r.size.height, h) << what;
}

TEST(PictureGeometry, WindowIsTheLargestCentredPartOfTheFramesShape)
{
    // In the third row a 2:1 frame takes the full width of 600, so the window is 300 high and the
    // spare 600 is split, giving y = 300. In the refit row the square is cut from the old window:
    // x = 100 + (400 - 200) / 2 = 200.
    struct Case {
        const char* what;
        FOLRect old;
        FOLSize frame, picture;
        FOLRect expected;
    } cases[] = {
        {"4x3 into a square", {}, {100, 100}, {4, 3}, FOLMakeRect(0.5f, 0, 3, 3)},
        {"4x3 into 4x3", {}, {40, 30}, {4, 3}, FOLMakeRect(0, 0, 4, 3)},
        {"wide frame on a tall picture", {}, {200, 100}, {600, 900}, FOLMakeRect(0, 300, 600, 300)},
        {"no frame keeps the whole picture", {}, {0, 100}, {600, 900}, FOLMakeRect(0, 0, 600, 900)},
        {"refit inside the old window", FOLMakeRect(100, 0, 400, 200), {100, 100}, {600, 200},
         FOLMakeRect(200, 0, 200, 200)},
        {"old window, same shape", FOLMakeRect(100, 0, 400, 200), {200, 100}, {600, 200},
         FOLMakeRect(100, 0, 400, 200)},
    };
    for (const Case& c : cases)
        expectRect(FOLRefitPictureWindow(c.old, c.frame, c.picture), c.expected.origin.x, c.expected.origin.y,
                   c.expected.size.width, c.expected.size.height, c.what);
    // Without an old window the result must equal the refit of an empty one, as in the first row.
    expectRect(FOLPictureWindow({100, 100}, {4, 3}), 0.5f, 0, 3, 3, "fresh window");
}

TEST(PictureGeometry, PlacedFramesAndDropOrigins)
{
    // The page is centred on the origin, so a centred frame starts at minus half its size: 3000 x
    // 1000 becomes 400 x 133.33 and starts at (-200, -66.67).
    const FOLRect page = FOLMakeRect(-500, -500, 1000, 1000);
    // The last row pins the limit: a picture exactly as large as the page is not scaled down.
    struct Case {
        const char* what;
        FOLSize picture;
        FOLRect expected;
    } cases[] = {
        {"smaller than the page: pixel for pixel, centred", {300, 200}, FOLMakeRect(-150, -100, 300, 200)},
        {"wider: 40 % of the page width", {3000, 1000}, FOLMakeRect(-200, -66.666664f, 400, 133.33333f)},
        {"taller: 40 % of the page height", {1000, 3000}, FOLMakeRect(-66.666664f, -200, 133.33333f, 400)},
        {"as large as the page", {1000, 1000}, FOLMakeRect(-500, -500, 1000, 1000)},
    };
    for (const Case& c : cases) {
        const FOLRect r = FOLPlacedFrame(page, c.picture);
        expectRect(r, c.expected.origin.x, c.expected.origin.y, c.expected.size.width, c.expected.size.height, c.what);
    }
    // The thumbnail's corner: the longer side 100 screen pixels, halved, in page pixels.
    struct Drop {
        FOLPoint point;
        FOLSize frame;
        float zoom;
        FOLPoint expected;
    } drops[] = {
        {{10, 20}, {400, 200}, 1, {-40, -5}},
        {{10, 20}, {400, 200}, 0.5f, {-90, -30}},
        {{0, 0}, {133.33f, 400}, 2, {-8, -25}},
        {{7, 7}, {0, 0}, 1, {7, 7}},
    };
    // At zoom 1 a 400 x 200 frame has a 100 x 50 thumbnail, so the corner lies 50 left and 25 up
    // from the point: (-40, -5). At zoom 0.5 these distances double in page pixels. In the third
    // row 33.33 / 2 / 2 would be 8.33, and the expected 8 shows that the fraction is dropped. A
    // zero frame gives the point back.
    for (const Drop& d : drops) {
        const FOLPoint o = FOLDropOrigin(d.point, d.frame, d.zoom);
        EXPECT_FLOAT_EQ(o.x, d.expected.x) << d.zoom;
        EXPECT_FLOAT_EQ(o.y, d.expected.y) << d.zoom;
    }
}

TEST(PictureGeometry, CropWideningAndWindowGoBothWays)
{
    // In the first row 400 picture pixels fill 200, a scale of 0.5, so the 100 hidden at the left
    // become 50. Page y grows downwards while window y counts upwards, so the bottom part widens
    // towards negative y.
    struct Case {
        const char* what;
        FOLRect frame, window;
        FOLSize picture;
        FOLRect widened;
    } cases[] = {
        // 200 x 100 showing (100, 0, 400, 200) of 600 x 200: 300 x 100, 50 to the left.
        {"horizontal", FOLMakeRect(0, 0, 200, 100), FOLMakeRect(100, 0, 400, 200), {600, 200},
         FOLMakeRect(-50, 0, 300, 100)},
        // The top half of a 200 x 400 picture (window y from the lower edge): the frame
        // grows downwards only.
        {"top part", FOLMakeRect(0, 0, 100, 100), FOLMakeRect(0, 200, 200, 200), {200, 400},
         FOLMakeRect(0, 0, 100, 200)},
        {"bottom part", FOLMakeRect(0, 0, 100, 100), FOLMakeRect(0, 0, 200, 200), {200, 400},
         FOLMakeRect(0, -100, 100, 200)},
        {"no window", FOLMakeRect(5, 6, 70, 80), FOLRect{}, {200, 400}, FOLMakeRect(5, 6, 70, 80)},
    };
    for (const Case& c : cases) {
        const FOLRect w = FOLWidenToWholePicture(c.frame, c.window, c.picture);
        expectRect(w, c.widened.origin.x, c.widened.origin.y, c.widened.size.width, c.widened.size.height, c.what);
        // An empty window means no crop, so there is no rectangle to get back.
        if (c.window == FOLRect{})
            continue;
        // Applying the crop without moving anything gives the window back.
        const std::optional<FOLRect> back = FOLCropWindow(w, c.frame, c.picture);
        // Must be fatal, since the next line dereferences the optional.
        ASSERT_TRUE(back) << c.what;
        expectRect(*back, c.window.origin.x, c.window.origin.y, c.window.size.width, c.window.size.height, c.what);
    }
    // A crop over the upper left quarter of a photo showing its whole 400 x 200 picture.
    const std::optional<FOLRect> corner =
        FOLCropWindow(FOLMakeRect(-100, -50, 200, 100), FOLMakeRect(-100, -50, 100, 50), {400, 200});
    // The photo shows two picture pixels per page unit, so the 100 x 50 crop covers 200 x 100. As
    // the upper half it starts 100 above the lower edge.
    ASSERT_TRUE(corner);
    expectRect(*corner, 0, 100, 200, 100, "upper left quarter");
    // A photo frame without width has no scale to convert the crop with, so no window comes back.
    EXPECT_FALSE(FOLCropWindow(FOLMakeRect(0, 0, 0, 100), FOLMakeRect(0, 0, 10, 10), {400, 200}));
}

TEST(PictureGeometry, ProportionalFrameGuardsZeroSizes)
{
    // In the first row the sum 200 + 100 = 300 is shared out 1:1 as 150 x 150. The second row
    // shows that fractions are dropped, not rounded: half of 301.4 is 150.7. A zero side in the
    // picture or the frame returns the frame unchanged.
    struct Case {
        FOLSize frame, picture, expected;
    } cases[] = {
        {{200, 100}, {100, 100}, {150, 150}},
        {{200.9f, 100.5f}, {100, 100}, {150, 150}},
        {{300, 100}, {300, 100}, {300, 100}},
        {{200, 100}, {0, 100}, {200, 100}},
        {{200, 100}, {100, 0}, {200, 100}},
        {{0, 100}, {100, 100}, {0, 100}},
    };
    for (const Case& c : cases) {
        const FOLSize s = FOLProportionalFrame(c.frame, c.picture);
        EXPECT_EQ(s, c.expected) << c.frame.width << " x " << c.frame.height;
    }
}

TEST(PictureGeometry, PictureSizeComesFromTheHeaderInPixels)
{
    QTemporaryDir dir;
    // A 300-dpi picture: its size in points would be a quarter of its pixels.
    QImage image(120, 80, QImage::Format_RGB888);
    image.fill(Qt::red);
    // 11811 dots per metre x 0.0254 is 300 dots per inch.
    image.setDotsPerMeterX(11811);
    image.setDotsPerMeterY(11811);
    const QString jpeg = dir.path() + "/dpi300.jpg";
    // Stops here when no JPEG could be written, because the size check below would then fail for
    // the wrong reason.
    ASSERT_TRUE(image.save(jpeg));
    // The parentheses keep the macro from splitting the braced size at its comma.
    EXPECT_EQ(FOLPictureSizeOf(jpeg.toStdString()), (FOLSize{120, 80}));
    EXPECT_FALSE(FOLPictureSizeOf((dir.path() + "/missing.jpg").toStdString()));
    EXPECT_FALSE(FOLPictureSizeOf(""));
}

} // namespace
