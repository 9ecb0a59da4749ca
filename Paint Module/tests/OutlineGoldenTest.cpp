// Photos and texts with an inner, an outer and a centre outline, as the page view draws
// them and at the export's scale: compared with pictures that were looked at, and checked
// at points that show each outline on its side of the edge and the objects upright.
#include "CCanvasData.h"
#include "CDefaultEffectRenderers.h"
#include "CExportDetails.h"
#include "CPaintPhoto.h"
#include "CPaintText.h"
#include "FOLQImageBridge.h"
#include "support/Golden.h"
#include "support/GuiApplication.h"
#include "support/RecordingContext.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QTemporaryDir>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr int kDPI = 150;
// The probe points in expectOutlines lie 3 or 4 pixels from the photo's edge, so they have to be
// checked again when this changes.
constexpr int kThickness = 6;

// 240 x 160 grey, red top-left quarter, yellow bar along the right edge.
QImage markedPhoto()
{
    QImage image(240, 160, QImage::Format_RGB888);
    image.fill(QColor(128, 128, 128));
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 240; ++x) {
            // The red quarter ends at x = 120 and the bar starts at 220, so the two never overlap.
            // Together they show a flip in either direction.
            if (x < 120 && y < 80)
                image.setPixelColor(x, y, Qt::red);
            else if (x >= 220)
                image.setPixelColor(x, y, Qt::yellow);
        }
    return image;
}

// Ties the key that the outline pattern setters take to the property holding that outline's
// thickness, with the colour the checks look for. The colours differ from each other and from the
// photo's red, yellow and grey by more than near's tolerance of 50 in at least one channel.
struct Kind {
    PaintPropertyId key;
    PaintPropertyId size;
    QColor colour;
};
const Kind kInner{PROP_INNER_OUTLINE, PROP_INNER_OUTLINE_SIZE, QColor(255, 0, 255)};
const Kind kOuter{PROP_OUTER_OUTLINE, PROP_OUTER_OUTLINE_SIZE, QColor(0, 170, 170)};
const Kind kCentre{PROP_CENTER_OUTLINE, PROP_CENTER_OUTLINE_SIZE, QColor(255, 128, 0)};
const Kind kKinds[] = {kInner, kOuter, kCentre};
// The values index kKinds, so both must keep the same order.
enum Column { InnerColumn, OuterColumn, CentreColumn };

// Page pixels from the page's top-left corner: photos along the top, texts below.
FOLRect photoRect(int column)
{
    // The page's origin is its centre. Column 0 spans x from -270 to -120 and column 1 from -70 to
    // 80, which leaves 50 pixels between photos for the outlines. The size keeps the picture's 3:2
    // shape, at 0.625 of its pixels.
    return FOLMakeRect(-270 + 200 * column, -170, 150, 100);
}
FOLPoint textOrigin(int column)
{
    return {-260.0f + 200 * column, 10.0f};
}

class OutlineGolden : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureGuiApplication();
        ASSERT_TRUE(m_dir.isValid());
        const CHeadlessApplicationContext::Options options = TestContextOptions(m_dir);
        m_context = std::make_unique<RecordingContext>(options);
        CApplicationContext::setShared(m_context.get());
        // The preference is written first, so that SetWorkingImageSize can take it into account.
        m_context->writeProfileInt("Preferences", "WorkingBitmapSize", 2);
        g_ExportDetails().SetWorkingImageSize();
        m_canvas = std::make_unique<CCanvasData>(FOLMakeRect(-300, -200, 600, 400));
        m_canvas->setDPI(kDPI);
        m_context->setCurrentCanvas(m_canvas.get());
        FOLInstallDefaultEffectRenderers();
        auto bitmap = FOLBitmapFromImage(markedPhoto());
        m_photoPath = (fs::path(m_dir.path().toStdString()) / "photo.png").string();
        ASSERT_TRUE(bitmap && bitmap->saveImageToFile(m_photoPath, 4, 95));
    }
    // The renderers, the current canvas and the shared context are global or point to what this
    // fixture owns; they are reset so the next test finds no pointer into a destroyed fixture.
    void TearDown() override
    {
        CEffectRenderers::install(CEffectRenderers{});
        m_context->setCurrentCanvas(nullptr);
        CApplicationContext::setShared(nullptr);
    }

    // One photo and one text "F" per outline kind.
    std::vector<std::unique_ptr<CPaintObj>> makePage() const
    {
        std::vector<std::unique_ptr<CPaintObj>> objects;
        // Each column adds its photo and then its text, so the text of column c is entry 2 * c +
        // 1. expectOutlines relies on this order.
        for (int column = 0; column < 3; ++column) {
            const Kind& kind = kKinds[column];
            auto photo = std::make_unique<CPaintPhoto>(photoRect(column));
            photo->setPhotoFileName(m_photoPath);
            auto text = std::make_unique<CPaintText>(FOLMakeRect(textOrigin(column).x, textOrigin(column).y, 10, 10));
            text->setTextString("F");
            text->setFontSize(70);
            text->setPageDPI(kDPI);
            text->setPatternTypeForFill(FILL_TYPE_SOLID);
            text->setPatternArgumentForFill(QColor(40, 40, 40));
            // The casts give the list one element type. The raw pointers are used only here,
            // before the owners move into the vector.
            for (CPaintObj* object : {static_cast<CPaintObj*>(photo.get()), static_cast<CPaintObj*>(text.get())}) {
                // Only this column's kind gets a thickness, so a probe point can meet one outline
                // colour at most.
                object->setProperty(kind.size, kThickness);
                object->setPatternTypeForOutline(kind.key, FILL_TYPE_SOLID);
                object->setPatternArgumentForOutline(kind.key, kind.colour);
            }
            objects.push_back(std::move(photo));
            objects.push_back(std::move(text));
        }
        return objects;
    }

    // As the page view draws the page at the given zoom.
    QImage screenPicture(float zoom)
    {
        QImage image(static_cast<int>(600 * zoom), static_cast<int>(400 * zoom), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Scaling comes before the translation, so the shift is in page units: at zoom 2 the page
        // point (-270, -170) lands on pixel (60, 60).
        painter.scale(zoom, zoom);
        painter.translate(300, 200);
        for (auto& object : m_screenObjects)
            EXPECT_TRUE(object->Draw(painter));
        return image;
    }

    // Each object rendered for export, at the page's own resolution, with its outlines
    // placed from the export rendering's outline path in the page view's order.
    QImage exportPicture()
    {
        QImage image(600, 400, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate(300, 200);
        for (auto& object : m_exportObjects) {
            // Rendering comes first, since exportRendering() is read for its result.
            EXPECT_TRUE(object->createBitmapOfObject(true, 8)) << object->lastError();
            const CObjectRendering& r = object->exportRendering();
            if (!r.bitmap || !r.path) {
                // A fatal assertion can't be used in a function that returns a value; the failure
                // is recorded and the other objects are still drawn.
                ADD_FAILURE() << "no export rendering or outline path";
                continue;
            }
            // The export's path and its size before rotation go back into the object before
            // drawOutline is called, so that the outlines follow this rendering and not an earlier
            // one.
            object->setPath(r.path);
            object->setBmpWdB4Rotation(r.iBmpWidth_B4_Rotation);
            object->setBmpHtB4Rotation(r.iBmpHeight_B4_Rotation);
            const bool text = object->objectKind() == PaintObjectKind::Text;
            // A missing record or a thickness of 0 draws nothing, so the calls below need no check
            // of their own.
            auto outline = [&](const std::shared_ptr<COutLineData>& record, int type, bool fill) {
                if (record && record->m_iOutline)
                    object->drawOutline(painter, *r.path, *record, type, fill);
            };
            // One filled pass goes beneath a photo: the inner outline if there is one, else the
            // centre one, else the outer one.
            if (!text) {
                if (object->innerOutlineData() && object->innerOutlineData()->m_iOutline)
                    outline(object->innerOutlineData(), 101, true);
                else if (object->centerOutlineData() && object->centerOutlineData()->m_iOutline)
                    outline(object->centerOutlineData(), 103, true);
                else
                    outline(object->outerOutlineData(), 102, true);
            } else {
                // For a text only the outer outline lies beneath, and it is not repeated after the
                // picture, so the glyphs stay on top of it.
                outline(object->outerOutlineData(), 102, true);
            }
            QImage picture = r.image;
            if (picture.isNull()) {
                picture = FOLImageFromBitmap(*r.bitmap);
                // Only the format label changes, not the bytes. Without it Qt would multiply by
                // alpha a second time: a red of 200 at alpha 127, stored as 100, would be blended
                // as 50.
                if (r.bitmap->isPremultiplied())
                    picture.reinterpretAsFormat(QImage::Format_RGBA8888_Premultiplied);
            }
            // The picture is stretched into its page rectangle, whatever its own pixel size.
            painter.drawImage(QRectF(r.position.origin.x, r.position.origin.y, r.position.size.width,
                                     r.position.size.height),
                              picture);
            outline(object->innerOutlineData(), 101, false);
            if (!text)
                outline(object->outerOutlineData(), 102, false);
            outline(object->centerOutlineData(), 103, false);
        }
        return image;
    }

    // Members are destroyed in reverse order: the objects go before the canvas and the context,
    // and the directory with the photo goes last. This happens after TearDown, when no shared
    // context is set.
    QTemporaryDir m_dir;
    std::unique_ptr<RecordingContext> m_context;
    std::unique_ptr<CCanvasData> m_canvas;
    std::string m_photoPath;
    std::vector<std::unique_ptr<CPaintObj>> m_screenObjects;
    std::vector<std::unique_ptr<CPaintObj>> m_exportObjects;
};

// Compares channel by channel and ignores alpha. With the default tolerance an expected 128
// accepts 78 to 178.
bool near(QRgb pixel, const QColor& expected, int tolerance = 50)
{
    return std::abs(qRed(pixel) - expected.red()) <= tolerance &&
           std::abs(qGreen(pixel) - expected.green()) <= tolerance &&
           std::abs(qBlue(pixel) - expected.blue()) <= tolerance;
}

// The first pixel from the left along row y (page pixels from the top-left) that is not
// white, between x0 and x1; -1 when there is none.
int firstInk(const QImage& picture, float scale, int y, int x0, int x1)
{
    // The tolerance of 20 lets faint smoothing, down to 235 per channel, still count as white.
    for (int x = x0; x < x1; ++x)
        if (!near(picture.pixel(static_cast<int>(x * scale), static_cast<int>(y * scale)), Qt::white, 20))
            return x;
    return -1;
}

// Both tests use these probe points, so the screen and the export are held to the same geometry.
// Coordinates are page pixels from the top-left corner, multiplied by scale and cut to whole
// pixels.
void expectOutlines(const QImage& picture, float scale, const std::vector<std::unique_ptr<CPaintObj>>& objects)
{
    auto at = [&](float x, float y) { return picture.pixel(static_cast<int>(x * scale), static_cast<int>(y * scale)); };
    for (int column = 0; column < 3; ++column) {
        SCOPED_TRACE(column);
        const Kind& kind = kKinds[column];
        // Photo corners from the page's top-left; the red quarter stays top-left.
        const float left = photoRect(column).origin.x + 300, top = photoRect(column).origin.y + 200;
        // Half the photo's height, where the red quarter ends. Points inside the left edge use
        // midY + 30 to lie in the grey half, clear of the red.
        const float midY = top + 50;
        EXPECT_TRUE(near(at(left + 30, top + 25), Qt::red)) << "photo upright";
        // The bar starts at 220 * 0.625 = 137.5, so 139 is just inside it and still clear of an
        // inner outline along the right edge.
        EXPECT_TRUE(near(at(left + 139, midY), Qt::yellow)) << "photo right bar";
        EXPECT_TRUE(near(at(left + 100, top + 75), QColor(128, 128, 128))) << "photo middle";
        if (column == OuterColumn) {
            EXPECT_TRUE(near(at(left - 3, midY), kind.colour)) << "outer outline outside";
            EXPECT_TRUE(near(at(left + 4, midY + 30), QColor(128, 128, 128))) << "photo inside its outer outline";
        } else if (column == InnerColumn) {
            EXPECT_TRUE(near(at(left + 3, midY + 30), kind.colour)) << "inner outline inside";
            EXPECT_TRUE(near(at(left - 3, midY), Qt::white)) << "nothing outside an inner outline";
        } else {
            EXPECT_TRUE(near(at(left, midY + 30), kind.colour)) << "centre outline on the edge";
            EXPECT_TRUE(near(at(left - 3, midY), kind.colour)) << "centre outline reaches out";
            EXPECT_TRUE(near(at(left + 3, midY + 30), kind.colour)) << "centre outline reaches in";
        }

        // The F: its stem on the left, its top bar reaching right, its lower right empty.
        const auto& text = static_cast<const CPaintText&>(*objects[2 * column + 1]);
        // The expected places come from the text's own glyph outline, so they hold whichever font
        // is used for the F.
        const QRectF glyphs = text.glyphPath()->boundingRect();
        const FOLRect position = text.getPosition();
        const float gx = position.origin.x + 300 + static_cast<float>(glyphs.x());
        const float gy = position.origin.y + 200 + static_cast<float>(glyphs.y());
        const float gw = static_cast<float>(glyphs.width()), gh = static_cast<float>(glyphs.height());
        // The stem is narrow, so an outline reaching inwards may cover this point; fill or outline
        // colour will do.
        EXPECT_TRUE(near(at(gx + gw * 0.1f, gy + gh * 0.8f), QColor(40, 40, 40), 60) ||
                    near(at(gx + gw * 0.1f, gy + gh * 0.8f), kind.colour)) << "F stem";
        // Below the F's arms and right of its stem; a mirrored F would have its stem here.
        EXPECT_TRUE(near(at(gx + gw * 0.85f, gy + gh * 0.8f), Qt::white)) << "F open lower right";
        const int row = static_cast<int>(gy + gh * 0.8f);
        const int ink = firstInk(picture, scale, row, static_cast<int>(gx) - 20, static_cast<int>(gx) + 20);
        // Without ink there is no pixel to probe. The assertion leaves the function, so the
        // remaining columns are not checked.
        ASSERT_GE(ink, 0);
        EXPECT_TRUE(near(at(ink + 0.5f, row), kind.colour)) << "the outline meets the eye first";
        if (column == OuterColumn)
            EXPECT_LT(ink, gx - 4) << "outer outline lies outside the glyph";
        else if (column == InnerColumn)
            EXPECT_GE(ink, gx - 1.5f) << "inner outline stays inside the glyph";
        else {
            // The ink must start more than 1 but less than 6 pixels left of the glyph, which tells
            // a centre outline from an inner one.
            EXPECT_LT(ink, gx - 1) << "centre outline straddles the edge";
            EXPECT_GT(ink, gx - 6) << "centre outline straddles the edge";
        }
    }
}

} // namespace

TEST_F(OutlineGolden, ScreenDrawsEachOutlineOnItsSideOfTheEdge)
{
    m_screenObjects = makePage();
    const QImage picture = screenPicture(1.0f);
    // The probe points run before the comparison with the stored picture, so a misplaced outline
    // is reported by name and not only as a difference.
    expectOutlines(picture, 1.0f, m_screenObjects);
    expectGolden(picture, "outlines_screen.png", {24, 0.01});
}

TEST_F(OutlineGolden, ExportPlacesTheOutlinesOfItsOwnRenderingAlike)
{
    m_exportObjects = makePage();
    const QImage picture = exportPicture();
    // The export picture is also 600 x 400, so scale 1 applies and the probe points match those of
    // the screen test.
    expectOutlines(picture, 1.0f, m_exportObjects);
    expectGolden(picture, "outlines_export.png", {24, 0.01});
}
