// The skew and perspective renderer on its own: the camera's mapping, the handling of the
// user's angles, the fitted and centred result, the outline it hands back, and what it does
// with sizes and angles that leave nothing to draw.
#include "CSkewPerspective.h"
#include "CSkewPerspectiveRenderer.h"
#include "FOLMacCMBitmap.h"
#include "FOLQImageBridge.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

// W x H, grey, with a red quarter at the top left and a blue bar along the right edge.
FOLBitmapPtr markedBitmap(int w, int h, bool alpha = true)
{
    QImage image(w, h, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    image.fill(QColor(128, 128, 128));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (x < w / 2 && y < h / 2)
                image.setPixelColor(x, y, Qt::red);
            else if (x >= w - w / 10)
                image.setPixelColor(x, y, Qt::blue);
        }
    return FOLBitmapFromImage(image);
}

FOLBitmapPtr render(CSkewPerspective& record, const FOLBitmapPtr& bitmap, FOLRect position,
                    std::optional<QPainterPath>* path = nullptr, bool photoOutline = false)
{
    std::optional<QPainterPath> none;
    return CSkewPerspectiveRenderer().applySkewPerspective(record, bitmap, position, position, path ? *path : none,
                                                           false, photoOutline);
}

CSkewPerspective skew(int dx, int dy)
{
    CSkewPerspective record;
    record.setDeltaX(dx);
    record.setDeltaY(dy);
    return record;
}

// Rows of the picture (top first) as the page view shows it.
QImage picture(const FOLBitmapPtr& bitmap)
{
    return FOLImageFromBitmap(*bitmap).convertToFormat(QImage::Format_RGBA8888);
}

// First and last opaque row in a column, or {-1, -1}.
std::pair<int, int> opaqueRows(const QImage& image, int x)
{
    int first = -1, last = -1;
    for (int y = 0; y < image.height(); ++y)
        if (qAlpha(image.pixel(x, y)) == 255) {
            if (first < 0)
                first = y;
            last = y;
        }
    return {first, last};
}

std::pair<int, int> opaqueColumns(const QImage& image, int y)
{
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
        if (qAlpha(image.pixel(x, y)) == 255) {
            if (first < 0)
                first = x;
            last = x;
        }
    return {first, last};
}

TEST(SkewCamera, AtRestTheFactorUndoesThePerspective)
{
    const auto p = CSkewPerspectiveRenderer::projectCorners(0, 0, 300, 201);
    const double expected[5][2] = {{300, 200}, {0, 200}, {0, 0}, {300, 0}, {300, 200}};  // (150 - x, 100.5 + y)
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(p[i].GetX(), expected[i][0], 1e-9) << i;
        EXPECT_NEAR(p[i].GetY(), expected[i][1] + 0.5, 1e-9) << i;
        EXPECT_NEAR(p[i].GetW(), -150, 1e-9) << i;
    }
}

TEST(SkewCamera, TurnedCameraBringsOneSideNearer)
{
    // Delta X turns about the vertical axis: the edges 0-3 and 1-2 stay vertical and
    // differ in height (a positive angle brings the side of corner 0 nearer). Delta Y
    // turns about the horizontal axis: the edges 0-1 and 3-2 stay horizontal and differ
    // in width (a positive angle takes the side of corner 0 away).
    struct Case {
        int dx, dy;
        bool vertical;
        int nearer;  // +1 when the side of corner 0 is the larger
    };
    for (const Case c : {Case{10, 0, true, 1}, Case{-30, 0, true, -1}, Case{0, 10, false, -1},
                         Case{0, -44, false, 1}}) {
        const auto p = CSkewPerspectiveRenderer::projectCorners(c.dx, c.dy, 300, 200);
        if (c.vertical) {
            EXPECT_NEAR(p[0].GetX(), p[3].GetX(), 1e-9);
            EXPECT_NEAR(p[1].GetX(), p[2].GetX(), 1e-9);
            const double side0 = p[0].GetY() - p[3].GetY(), side1 = p[1].GetY() - p[2].GetY();
            EXPECT_GT(c.nearer * (side0 - side1), 2) << c.dx;
            EXPECT_NEAR(p[0].GetY() + p[3].GetY(), 200, 1e-9);  // symmetric about the middle row
        } else {
            EXPECT_NEAR(p[0].GetY(), p[1].GetY(), 1e-9);
            EXPECT_NEAR(p[3].GetY(), p[2].GetY(), 1e-9);
            const double side0 = p[0].GetX() - p[1].GetX(), side3 = p[3].GetX() - p[2].GetX();
            EXPECT_GT(c.nearer * (side0 - side3), 2) << c.dy;
            EXPECT_NEAR(p[0].GetX() + p[1].GetX(), 300, 1e-9);
        }
    }
    // Delta X 10 on 300 x 200: the vertical edges differ by a little under 3 pixels.
    const auto p = CSkewPerspectiveRenderer::projectCorners(10, 0, 300, 200);
    EXPECT_NEAR((p[0].GetY() - p[3].GetY()) - (p[1].GetY() - p[2].GetY()), 2.78, 0.01);
}

TEST(SkewRenderer, NeutralRecordLeavesTheBitmap)
{
    CSkewPerspective record;
    EXPECT_EQ(render(record, markedBitmap(30, 20), FOLMakeRect(0, 0, 30, 20)), nullptr);
}

TEST(SkewRenderer, TheUsersHalfRightAngleIsKept)
{
    // A delta X of ±45 is drawn as ±44, but the record keeps what the user chose, so the
    // panel and the saved page still say 45. Delta Y is drawn as it is.
    const FOLBitmapPtr bitmap = markedBitmap(90, 60);
    const FOLRect position = FOLMakeRect(-45, -30, 90, 60);
    struct Case {
        int dx, dy, sameAsDx, sameAsDy;
        bool same;
    };
    for (const Case c : {Case{45, 0, 44, 0, true}, Case{-45, 10, -44, 10, true}, Case{0, 45, 0, 44, false},
                         Case{46, 0, 45, 0, false}}) {
        CSkewPerspective record = skew(c.dx, c.dy), other = skew(c.sameAsDx, c.sameAsDy);
        const QImage a = picture(render(record, bitmap, position));
        const QImage b = picture(render(other, bitmap, position));
        EXPECT_EQ(a == b, c.same) << c.dx << "," << c.dy;
        EXPECT_EQ(record.getDeltaX(), c.dx);
        EXPECT_EQ(record.getDeltaY(), c.dy);
    }
}

TEST(SkewRenderer, WarpedPictureFittedAndCentredOnTransparentWhite)
{
    CSkewPerspective record = skew(40, 0);
    const FOLBitmapPtr bitmap = markedBitmap(300, 200);
    std::optional<QPainterPath> path = QPainterPath();
    const FOLBitmapPtr out = render(record, bitmap, FOLMakeRect(-150, -100, 300, 200), &path, true);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->pixelsWide(), 300);
    EXPECT_EQ(out->pixelsHigh(), 200);
    EXPECT_EQ(out->getBitsPerPixel(), 32);
    EXPECT_FALSE(out->isPremultiplied());
    EXPECT_EQ(record.m_OldMPosWidth, 300);
    EXPECT_EQ(record.m_OldMPosHeight, 200);
    const QImage image = picture(out);

    // The right edge is nearer, so taller; the picture fills the full height there and
    // the narrower width is centred.
    const auto [left, right] = opaqueColumns(image, 100);
    const auto leftRows = opaqueRows(image, left), rightRows = opaqueRows(image, right);
    EXPECT_GT(rightRows.second - rightRows.first, leftRows.second - leftRows.first + 4);
    EXPECT_LE(rightRows.first, 1);
    EXPECT_GE(rightRows.second, 198);
    EXPECT_NEAR(left, 299 - right, 1);
    EXPECT_GT(left, 2);
    // Upright: the red quarter at the top left, the blue bar on the right; the middle of the
    // left margin is transparent white.
    EXPECT_EQ(image.pixelColor(left + 10, leftRows.first + 10), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(right - 3, 100), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(left + 10, leftRows.second - 10), QColor(128, 128, 128));
    EXPECT_EQ(image.pixelColor(0, 100), QColor(255, 255, 255, 0));
    EXPECT_EQ(image.pixelColor(right + 1, 100).alpha(), 0);

    // The photo's outline becomes the closed quadrilateral of the drawn corners.
    ASSERT_TRUE(path);
    EXPECT_EQ(path->elementCount(), 5);
    const QRectF bounds = path->boundingRect();
    EXPECT_NEAR(bounds.left(), left, 1.01);
    EXPECT_NEAR(bounds.right(), right + 1, 1.01);
    EXPECT_NEAR(bounds.top(), rightRows.first, 1.01);
    EXPECT_NEAR(bounds.bottom(), rightRows.second + 1, 1.01);
    // The nearer (right) edge is the taller one in the path too.
    const QPointF c0 = path->elementAt(0), c3 = path->elementAt(3), c1 = path->elementAt(1), c2 = path->elementAt(2);
    EXPECT_GT(std::abs(c0.y() - c3.y()), std::abs(c1.y() - c2.y()) + 4);
    EXPECT_GT(c0.x(), c1.x());
}

TEST(SkewRenderer, PerspectiveAboutTheHorizontalAxisKeepsTheTopUp)
{
    // A negative delta Y brings the top edge nearer: wider at the top, the red quarter
    // still at the top left.
    CSkewPerspective record = skew(0, -40);
    const QImage image = picture(render(record, markedBitmap(200, 200, false), FOLMakeRect(0, 0, 200, 200)));
    const auto rows = opaqueRows(image, 100);
    const auto top = opaqueColumns(image, rows.first + 2), bottom = opaqueColumns(image, rows.second - 2);
    EXPECT_GT(top.second - top.first, bottom.second - bottom.first + 2);
    EXPECT_EQ(image.pixelColor(100 - 40, rows.first + 10), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(100 - 40, rows.second - 10), QColor(128, 128, 128));
}

TEST(SkewRenderer, ReferenceSizeIsTheObjectsSizeAtEveryRender)
{
    // A 240 x 160 photo skewed 40 and resized to 600 x 160: the record that drew it before
    // warps it as a fresh copy does (the export's, a reopened page's).
    CSkewPerspective record = skew(40, 0);
    ASSERT_TRUE(render(record, markedBitmap(240, 160), FOLMakeRect(0, 0, 240, 160)));
    const FOLBitmapPtr resized = render(record, markedBitmap(600, 160), FOLMakeRect(0, 0, 600, 160));
    CSkewPerspective fresh = skew(40, 0);
    const FOLBitmapPtr copy = render(fresh, markedBitmap(600, 160), FOLMakeRect(0, 0, 600, 160));
    ASSERT_TRUE(resized && copy);
    EXPECT_EQ(record.m_OldMPosWidth, 600);
    EXPECT_EQ(record.m_OldMPosHeight, 160);
    EXPECT_TRUE(picture(resized) == picture(copy));

    // The screen renders the reduced working copy, the export the full picture, both
    // against the object's size in page pixels: the same shape at half the size.
    CSkewPerspective turned = skew(-20, 15);
    const FOLBitmapPtr full = render(turned, markedBitmap(300, 200), FOLMakeRect(0, 0, 300, 200));
    const FOLBitmapPtr half = render(turned, markedBitmap(150, 100), FOLMakeRect(0, 0, 300, 200));
    ASSERT_TRUE(full && half);
    EXPECT_EQ(half->pixelsWide(), 150);
    EXPECT_EQ(half->pixelsHigh(), 100);
    const QImage a = picture(full), b = picture(half);
    for (int x : {40, 150, 260}) {
        const auto fa = opaqueRows(a, x), fb = opaqueRows(b, x / 2);
        EXPECT_NEAR(fb.first, fa.first / 2, 2) << x;
        EXPECT_NEAR(fb.second, fa.second / 2, 2) << x;
    }
}

TEST(SkewRenderer, TextOutlineIsNotTouched)
{
    CSkewPerspective record = skew(10, 0);
    QPainterPath original;
    original.addRect(1, 2, 3, 4);
    std::optional<QPainterPath> path = original;
    const FOLBitmapPtr out = CSkewPerspectiveRenderer().applySkewPerspective(
        record, markedBitmap(40, 30), FOLMakeRect(0, 0, 40, 30), FOLMakeRect(0, 0, 40, 30), path, true, false);
    ASSERT_TRUE(out);
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, original);
}

TEST(SkewRenderer, NothingToDrawAndUncomputableCases)
{
    // Reference sizes below a pixel, turns that show the edge or the back, an object so
    // large that its corners pass the camera, tiny bitmaps: no write outside a raster (the
    // sanitizers watch), and either the bitmap kept (null) or a bitmap-sized result.
    enum Result { Kept, Empty, Drawn, Any };
    struct Case {
        const char* name;
        int dx, dy;
        float w, h;    // position size
        int bw, bh;    // bitmap size
        Result result;
    };
    const Case cases[] = {
        {"zero width", 10, 0, 0.5f, 200, 30, 20, Kept},
        {"below two pixels", 10, 10, 1.9f, 200, 30, 20, Kept},
        {"zero height", 0, 10, 300, 0, 30, 20, Kept},
        {"not a number", 10, 10, std::nanf(""), 20, 30, 20, Kept},
        {"edge-on about the vertical", 90, 0, 300, 200, 30, 20, Empty},
        {"edge-on about the horizontal", 0, -90, 300, 200, 30, 20, Empty},
        {"back side", 180, 0, 300, 200, 30, 20, Empty},
        {"past the camera", 60, 0, 20000, 100, 30, 20, Kept},
        {"one pixel bitmap", 30, 30, 2, 2, 1, 1, Any},
        {"one pixel wide bitmap", 40, -20, 2, 300, 1, 300, Any},
        {"one row", -40, 20, 300, 2, 300, 1, Drawn},
        {"odd sizes", 33, -17, 301, 77, 151, 39, Drawn},
        {"under a pixel at the bitmap's scale", 89, 0, 300, 200, 60, 40, Empty},
        {"nearly edge-on", 85, 0, 300, 200, 300, 200, Drawn},
        {"full turn", 360, 0, 40, 30, 40, 30, Drawn},
        {"bitmap larger than the object", 25, 25, 20, 10, 400, 200, Drawn},
    };
    for (const Case& c : cases) {
        CSkewPerspective record = skew(c.dx, c.dy);
        std::optional<QPainterPath> path = QPainterPath();
        const FOLBitmapPtr out = render(record, markedBitmap(c.bw, c.bh), FOLMakeRect(0, 0, c.w, c.h), &path, true);
        if (c.result == Kept) {
            EXPECT_EQ(out, nullptr) << c.name;
            EXPECT_TRUE(path) << c.name;
            continue;
        }
        ASSERT_TRUE(out) << c.name;
        EXPECT_EQ(out->pixelsWide(), c.bw) << c.name;
        EXPECT_EQ(out->pixelsHigh(), c.bh) << c.name;
        const QImage image = picture(out);
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                opaque += qAlpha(image.pixel(x, y)) != 0;
        if (c.result == Empty) {
            EXPECT_EQ(opaque, 0) << c.name;
            EXPECT_FALSE(path) << c.name;
        } else if (c.result == Drawn) {
            EXPECT_GT(opaque, 0) << c.name;
            EXPECT_TRUE(path) << c.name;
        }
    }
}

TEST(SkewRenderer, KeepsEveryByteAndTheFormOfItsInput)
{
    // A 24-bit picture becomes 32-bit and opaque where drawn; a picture whose colours carry
    // their alpha stays so, on transparent black.
    CSkewPerspective record = skew(0, 0);
    record.setDeltaX(360);  // a full turn: the picture itself
    const FOLBitmapPtr opaque = render(record, markedBitmap(40, 30, false), FOLMakeRect(0, 0, 40, 30));
    ASSERT_TRUE(opaque);
    const QImage image = picture(opaque);
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(38, 20), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(25, 25), QColor(128, 128, 128));

    FOLBitmapPtr premultiplied = markedBitmap(40, 30);
    premultiplied->setPremultiplied(true);
    CSkewPerspective turned = skew(30, 0);
    const FOLBitmapPtr out = render(turned, premultiplied, FOLMakeRect(0, 0, 40, 30));
    ASSERT_TRUE(out);
    EXPECT_TRUE(out->isPremultiplied());
    const uint8_t* corner = out->bitmapData();
    EXPECT_EQ(corner[0] | corner[1] | corner[2] | corner[3], 0);
}

} // namespace
