// Photos of one marked picture, plain, turned, blurred and sharpened, drawn as the page view
// shows them and as the export renders them: compared with pictures that were looked at,
// and checked at points that show each one upright, unmirrored and with its effect.
#include "CCanvasData.h"
#include "CDefaultEffectRenderers.h"
#include "CExportDetails.h"
#include "CPaintPhoto.h"
#include "FOLQImageBridge.h"
#include "support/Golden.h"
#include "support/MarkedPhoto.h"
#include "support/GuiApplication.h"
#include "support/RecordingContext.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QTemporaryDir>
#include <QTransform>

#include <algorithm>
#include <filesystem>
#include <tuple>

namespace fs = std::filesystem;

namespace {

// Page 800 × 240 (origin at its centre); the photos stand at 20, 220, 420 and 620 from the
// left.
constexpr int kPageW = 800, kPageH = 240;
const FOLRect kTurned = FOLMakeRect(-380, -70, 150, 100);
const FOLRect kBlurred = FOLMakeRect(-180, -70, 150, 100);
const FOLRect kSharpened = FOLMakeRect(20, -70, 150, 100);
const FOLRect kPlain = FOLMakeRect(220, -70, 150, 100);
constexpr int kAngle = 30;

class RotationBlurGolden : public HeadlessTestWith<RecordingContext> {
protected:
    void SetUp() override
    {
        EnsureGuiApplication();
        HeadlessTestWith::SetUp();
        if (HasFatalFailure())
            return;
        m_context->writeProfileInt("Preferences", "WorkingBitmapSize", 2);
        g_ExportDetails().SetWorkingImageSize();
        FOLInstallDefaultEffectRenderers();
        m_canvas = std::make_unique<CCanvasData>(FOLMakeRect(-kPageW / 2.0f, -kPageH / 2.0f, kPageW, kPageH));
        m_context->setCurrentCanvas(m_canvas.get());

        const std::string path = (fs::path(m_dir.path().toStdString()) / "photo.png").string();
        ASSERT_TRUE(FOLBitmapFromImage(MarkedPhoto())->saveImageToFile(path, 4, 95));
        add(path, kTurned, PROP_ROTATION_ANGLE, kAngle);
        add(path, kBlurred, PROP_BLUR_SHARP_AMOUNT, -8);
        add(path, kSharpened, PROP_BLUR_SHARP_AMOUNT, 100);
        add(path, kPlain, PROP_BLUR_SHARP_AMOUNT, 0);
    }
    void TearDown() override
    {
        m_context->setCurrentCanvas(nullptr);
        CEffectRenderers::install({});
        HeadlessTestWith::TearDown();
    }

    void add(const std::string& path, const FOLRect& rect, PaintPropertyId id, int value)
    {
        auto photo = std::make_unique<CPaintPhoto>(rect);
        photo->setPhotoFileName(path);
        photo->setProperty(id, value);
        m_photos.push_back(std::move(photo));
    }

    QImage blankPage(float zoom) const
    {
        QImage image(static_cast<int>(kPageW * zoom), static_cast<int>(kPageH * zoom),
                     QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        return image;
    }

    QImage screenPicture(float zoom)
    {
        QImage image = blankPage(zoom);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.scale(zoom, zoom);
        painter.translate(kPageW / 2.0, kPageH / 2.0);
        for (auto& photo : m_photos)
            EXPECT_TRUE(photo->Draw(painter));
        return image;
    }

    QImage exportPicture()
    {
        QImage image = blankPage(1.0f);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate(kPageW / 2.0, kPageH / 2.0);
        for (auto& photo : m_photos) {
            EXPECT_TRUE(photo->createBitmapOfObject(true, 8)) << photo->lastError();
            const CObjectRendering& r = photo->exportRendering();
            if (!r.bitmap)
                continue;
            painter.drawImage(QRectF(r.position.origin.x, r.position.origin.y, r.position.size.width,
                                     r.position.size.height),
                              r.image);
        }
        return image;
    }

    std::unique_ptr<CCanvasData> m_canvas;
    std::vector<std::unique_ptr<CPaintPhoto>> m_photos;
};

bool near(const QColor& pixel, const QColor& expected, int tolerance = 40)
{
    return std::abs(pixel.red() - expected.red()) <= tolerance && std::abs(pixel.green() - expected.green()) <= tolerance &&
           std::abs(pixel.blue() - expected.blue()) <= tolerance;
}

// The colour at a point of a photo's picture (in its 150 × 100 base, from its top-left),
// found on the page where the object shows it: turned about the base's centre for the
// turned photo, the way the page view turns its outline.
QColor at(const QImage& page, float zoom, const FOLRect& base, float px, float py, int angle = 0)
{
    const QPointF centre(base.origin.x + base.size.width / 2, base.origin.y + base.size.height / 2);
    const QTransform turn = QTransform::fromTranslate(-centre.x(), -centre.y()) * QTransform().rotate(angle) *
                            QTransform::fromTranslate(centre.x(), centre.y());
    const QPointF p = turn.map(QPointF(base.origin.x + px, base.origin.y + py));
    return page.pixelColor(static_cast<int>((p.x() + kPageW / 2.0) * zoom),
                           static_cast<int>((p.y() + kPageH / 2.0) * zoom));
}

// Along the row 20 below a photo's top, across the red quarter's right edge (x 75): the
// steepest step of grey level between neighbouring pixels of the picture.
int steepestEdge(const QImage& page, float zoom, const FOLRect& base)
{
    int steepest = 0, previous = -1;
    for (float x = 60; x <= 90; x += 1 / zoom) {
        const int grey = qGray(at(page, zoom, base, x, 20).rgb());
        if (previous >= 0)
            steepest = std::max(steepest, std::abs(grey - previous));
        previous = grey;
    }
    return steepest;
}

// A photo's picture is 150 × 100 on the page: red to (75, 50), yellow from x 137.5, blue
// from y 87.5.
void expectUprightAndItsEffect(const QImage& page, float zoom)
{
    for (const auto& [base, angle, name] : {std::tuple(kTurned, kAngle, "turned"), std::tuple(kBlurred, 0, "blurred"),
                                            std::tuple(kSharpened, 0, "sharpened"), std::tuple(kPlain, 0, "plain")}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(near(at(page, zoom, base, 30, 20, angle), Qt::red)) << "red top-left";
        EXPECT_TRUE(near(at(page, zoom, base, 145, 50, angle), Qt::yellow)) << "yellow right";
        EXPECT_TRUE(near(at(page, zoom, base, 60, 95, angle), Qt::blue)) << "blue bottom";
        EXPECT_TRUE(near(at(page, zoom, base, 100, 30, angle), QColor(128, 128, 128))) << "grey top-right";
        EXPECT_TRUE(near(at(page, zoom, base, 30, 70, angle), QColor(128, 128, 128))) << "grey bottom-left";
    }
    // The turned photo leaves the page white at its base's corners the turn moved away.
    EXPECT_EQ(at(page, zoom, kTurned, 2, 98), QColor(Qt::white));
    // The blur softens the red quarter's edge; the sharpening darkens the red and lightens
    // the grey beside it, so the edge is steeper than the plain photo's.
    const int plain = steepestEdge(page, zoom, kPlain);
    EXPECT_LT(steepestEdge(page, zoom, kBlurred) * 2, plain) << "blurred edge";
    EXPECT_GT(steepestEdge(page, zoom, kSharpened), plain * 5 / 4) << "sharpened edge";
}

} // namespace

TEST_F(RotationBlurGolden, ExportShowsEachPhotoUprightWithItsEffect)
{
    const QImage picture = exportPicture();
    expectUprightAndItsEffect(picture, 1.0f);
    expectGolden(picture, "rotation_blur_sharpen_export.png", {24, 0.01});
}

TEST_F(RotationBlurGolden, ScreenShowsTheSamePhotosAtHalfSize)
{
    const QImage picture = screenPicture(0.5f);
    expectUprightAndItsEffect(picture, 0.5f);
    expectGolden(picture, "rotation_blur_sharpen_screen.png", {24, 0.01});
}
