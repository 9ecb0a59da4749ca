// Photos turned about their vertical axis (skew) and their horizontal axis (perspective),
// drawn as the page view shows them and as the export renders them: compared with pictures
// that were looked at, and checked at points that show them upright and in place.
#include "CCanvasData.h"
#include "CDefaultEffectRenderers.h"
#include "CEffectRenderers.h"
#include "CExportDetails.h"
#include "CPaintPhoto.h"
#include "FOLQImageBridge.h"
#include "support/Golden.h"
#include "support/GuiApplication.h"
#include "support/PagePicture.h"
#include "support/RecordingContext.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QTemporaryDir>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

class SkewPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureGuiApplication();
        FOLInstallDefaultEffectRenderers();
        ASSERT_TRUE(m_dir.isValid());
        CHeadlessApplicationContext::Options options = TestContextOptions(m_dir);
        m_context = std::make_unique<RecordingContext>(options);
        CApplicationContext::setShared(m_context.get());
        m_context->writeProfileInt("Preferences", "WorkingBitmapSize", 2);
        g_ExportDetails().SetWorkingImageSize();
        m_canvas = std::make_unique<CCanvasData>(FOLMakeRect(-380, -100, 760, 200));
        m_canvas->setDPI(150);
        m_context->setCurrentCanvas(m_canvas.get());

        const fs::path path = fs::path(m_dir.path().toStdString()) / "photo.png";
        auto bitmap = FOLBitmapFromImage(MarkedPhoto());
        ASSERT_TRUE(bitmap && bitmap->saveImageToFile(path.string(), 4, 95));
        // Skew: turned about the vertical axis, its right side nearer.
        auto skewed = std::make_unique<CPaintPhoto>(FOLMakeRect(-370, -90, 240, 160));
        skewed->setPhotoFileName(path.string());
        skewed->setProperty(PROP_SKEW_DELTA_X, 40);
        m_objects.push_back(std::move(skewed));
        // Perspective: turned about the horizontal axis, its top nearer.
        auto tilted = std::make_unique<CPaintPhoto>(FOLMakeRect(-120, -90, 240, 160));
        tilted->setPhotoFileName(path.string());
        tilted->setProperty(PROP_SKEW_DELTA_Y, -40);
        m_objects.push_back(std::move(tilted));
        // Both: the camera turns about its vertical axis first, then about its turned
        // horizontal axis, which shears the picture.
        auto both = std::make_unique<CPaintPhoto>(FOLMakeRect(130, -90, 240, 160));
        both->setPhotoFileName(path.string());
        both->setProperty(PROP_SKEW_DELTA_Y, -45);
        both->setProperty(PROP_SKEW_DELTA_X, -15);
        m_objects.push_back(std::move(both));
    }
    void TearDown() override
    {
        m_context->setCurrentCanvas(nullptr);
        CApplicationContext::setShared(nullptr);
        CEffectRenderers::install({});
    }

    QImage screenPicture(float zoom) { return PageViewPicture(m_objects, 760, 200, zoom); }

    QImage exportPicture()
    {
        QImage image(760, 200, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate(380, 100);
        for (auto& object : m_objects) {
            EXPECT_TRUE(object->createBitmapOfObject(true, 8)) << object->lastError();
            const CObjectRendering& r = object->exportRendering();
            if (!r.bitmap) {
                ADD_FAILURE() << "no export bitmap";
                continue;
            }
            EXPECT_EQ(r.bitmap->pixelsWide(), 240);  // the full picture, not the working copy
            const QRectF place(r.position.origin.x, r.position.origin.y, r.position.size.width,
                               r.position.size.height);
            painter.drawImage(place, r.image.isNull() ? FOLImageFromBitmap(*r.bitmap) : r.image);
        }
        return image;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<RecordingContext> m_context;
    std::unique_ptr<CCanvasData> m_canvas;
    std::vector<std::unique_ptr<CPaintObj>> m_objects;
};

// The first row from the top in column x, and the first column from fromX in row y (export
// pixels), that is not the white page.
int firstInk(const QImage& picture, int x, float scale)
{
    const int column = static_cast<int>(x * scale);
    for (int y = 0; y < picture.height(); ++y)
        if (!NearColour(picture.pixel(column, y), Qt::white, 10))
            return static_cast<int>(y / scale);
    return -1;
}
int firstInkInRow(const QImage& picture, int fromX, int y, float scale)
{
    const int row = static_cast<int>(y * scale);
    for (int x = static_cast<int>(fromX * scale); x < picture.width(); ++x)
        if (!NearColour(picture.pixel(x, row), Qt::white, 10))
            return static_cast<int>(x / scale);
    return -1;
}

// The points (in export pixels, from the page's top-left corner) that show the photos
// upright, turned the right way, and centred in their places (each 240 x 160 at y 10).
void expectUpright(const QImage& picture, float scale)
{
    auto at = [&](int x, int y) { return picture.pixel(static_cast<int>(x * scale), static_cast<int>(y * scale)); };
    // Skew at x 10: narrower than its place and centred, so white at both ends; red
    // top-left, yellow right, blue bottom; the nearer right edge is the taller.
    EXPECT_TRUE(NearColour(at(14, 90), Qt::white)) << "skew left margin";
    EXPECT_TRUE(NearColour(at(246, 90), Qt::white)) << "skew right margin";
    EXPECT_TRUE(NearColour(at(70, 50), Qt::red)) << "skew red corner";
    EXPECT_TRUE(NearColour(at(200, 40), QColor(128, 128, 128))) << "skew grey top right";
    EXPECT_TRUE(NearColour(at(212, 90), Qt::yellow)) << "skew yellow right";
    EXPECT_TRUE(NearColour(at(100, 160), Qt::blue)) << "skew blue bottom";
    EXPECT_LT(firstInk(picture, 214, scale), firstInk(picture, 46, scale)) << "skew right edge taller";
    // Perspective at x 260: lower than its place and centred, the nearer top wider than the
    // bottom.
    EXPECT_TRUE(NearColour(at(380, 12), Qt::white)) << "perspective top margin";
    EXPECT_TRUE(NearColour(at(380, 168), Qt::white)) << "perspective bottom margin";
    EXPECT_TRUE(NearColour(at(310, 50), Qt::red)) << "perspective red corner";
    EXPECT_TRUE(NearColour(at(380, 145), Qt::blue)) << "perspective blue bottom";
    EXPECT_TRUE(NearColour(at(490, 90), Qt::yellow)) << "perspective yellow right";
    // (Three pixels each side at export; at half size the step may round away.)
    EXPECT_LT(firstInkInRow(picture, 255, 34, scale), firstInkInRow(picture, 255, 144, scale) + (scale < 1 ? 1 : 0))
        << "perspective bottom narrower";
    // Both at x 510: sheared, its top edge rising to the right; red top-left, yellow
    // right, blue bottom.
    EXPECT_TRUE(NearColour(at(560, 70), Qt::red)) << "both red corner";
    EXPECT_TRUE(NearColour(at(735, 60), Qt::yellow)) << "both yellow right";
    EXPECT_TRUE(NearColour(at(540, 158), Qt::blue)) << "both blue bottom";
    EXPECT_LT(firstInk(picture, 700, scale) + 20, firstInk(picture, 530, scale)) << "both top rises";
}

} // namespace

TEST_F(SkewPage, ExportShowsTheTurnedPhotosUpright)
{
    const QImage picture = exportPicture();
    expectUpright(picture, 1.0f);
    expectGolden(picture, "skew_perspective_export.png", {24, 0.01});
}

TEST_F(SkewPage, ScreenShowsTheSameAtHalfSize)
{
    const QImage picture = screenPicture(0.5f);
    expectUpright(picture, 0.5f);
    expectGolden(picture, "skew_perspective_screen.png", {24, 0.01});
}

TEST_F(SkewPage, AnOutlinedPhotoFollowsItsTurnedCorners)
{
    // With an outline the photo's outline path becomes the turned quadrilateral in the
    // export bitmap's pixels: its corners on the drawn picture's corners, the nearer right
    // edge the taller.
    CPaintObj& photo = *m_objects[0];
    photo.setProperty(PROP_CENTER_OUTLINE_SIZE, 4);
    ASSERT_TRUE(photo.createBitmapOfObject(true, 8)) << photo.lastError();
    const CObjectRendering& r = photo.exportRendering();
    ASSERT_TRUE(r.bitmap && r.path);
    ASSERT_EQ(r.path->elementCount(), 5);
    const QImage image = FOLImageFromBitmap(*r.bitmap);
    auto opaque = [&](QPointF p) {
        const int x = std::clamp(static_cast<int>(p.x()), 0, image.width() - 1);
        const int y = std::clamp(static_cast<int>(p.y()), 0, image.height() - 1);
        return qAlpha(image.pixel(x, y)) > 0;
    };
    const QPointF c[4] = {r.path->elementAt(0), r.path->elementAt(1), r.path->elementAt(2), r.path->elementAt(3)};
    const QPointF centre = (c[0] + c[1] + c[2] + c[3]) / 4;
    for (const QPointF& corner : c) {
        EXPECT_TRUE(opaque(corner + (centre - corner) * 0.02)) << corner.x() << "," << corner.y();
        EXPECT_FALSE(opaque(corner - (centre - corner) * 0.05)) << corner.x() << "," << corner.y();
    }
    EXPECT_GT(std::abs(c[0].y() - c[3].y()), std::abs(c[1].y() - c[2].y()));
    // Corner 0 is the picture's top right: the path counts rows from the top, as the page
    // view shows the picture.
    EXPECT_GT(c[0].x(), c[1].x());
    EXPECT_LT(c[0].y(), c[3].y());
}
