// The page view is the reference for every output: a page drawn through the page view's
// drawing at the export's scale and the same page saved and rendered by Outpress (export,
// slideshow frame) or drawn small (thumbnail) show the same objects in the same places, at
// the same sizes, and no pixel darker than an object's colour or the page.
#include "../../output/tests/support/OutputFixtures.h"
#include "../../Paint Module/tests/support/PagePicture.h"

#include "CDefaultEffectRenderers.h"
#include "CPaintShape.h"
#include "CPaintText.h"
#include "ExportController.h"
#include "FOLPageModel.h"
#include "FOLXmlArchiver.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>

namespace {

const QColor kPage(255, 255, 255);

// The smallest rectangle holding every pixel that fits; empty when none does.
QRect inkWhere(const QImage& image, const std::function<bool(QRgb)>& fits)
{
    int x0 = image.width(), y0 = image.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (fits(image.pixel(x, y))) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    return x1 < 0 ? QRect() : QRect(QPoint(x0, y0), QPoint(x1, y1));
}

QRect inkOf(const QImage& image, const QColor& colour, int tolerance = 60)
{
    return inkWhere(image, [&](QRgb p) { return nearColour(p, colour, tolerance); });
}

QRect notPage(const QImage& image)
{
    return inkWhere(image, [](QRgb p) { return !nearColour(p, kPage, 24); });
}

// How many pixels of the row, from x0 towards x1, fit before the first that does not.
int runFrom(const QImage& image, int y, int x0, int step, const std::function<bool(QRgb)>& fits)
{
    int n = 0;
    for (int x = x0; x >= 0 && x < image.width() && fits(image.pixel(x, y)); x += step)
        ++n;
    return n;
}

// Edges within a few pixels (the mappings truncate, antialiasing differs) or 4 % of the
// size; more where the page view draws from its reduced working copies (minTolerance).
void expectSameRect(const QRect& view, const QRect& out, const char* what, int minTolerance = 3)
{
    ASSERT_FALSE(view.isEmpty()) << what << ": nothing in the view";
    ASSERT_FALSE(out.isEmpty()) << what << ": nothing in the output";
    const int tolerance = std::max(minTolerance, int(0.04 * std::max(view.width(), view.height())));
    EXPECT_NEAR(out.left(), view.left(), tolerance) << what;
    EXPECT_NEAR(out.right(), view.right(), tolerance) << what;
    EXPECT_NEAR(out.top(), view.top(), tolerance) << what;
    EXPECT_NEAR(out.bottom(), view.bottom(), tolerance) << what;
}

void expectSameBand(int view, int out, const char* what)
{
    EXPECT_GT(view, 0) << what;
    EXPECT_NEAR(out, view, std::max(2.0, 0.2 * view)) << what << ": view " << view << ", output " << out;
}

// No pixel darker (in grey) than the darker of the object's colour and the page: what a
// fringe of transparent black would make. Grey, so that the JPEG stream's colour error
// inside an area is not taken for darkness.
void expectNoDarkerThan(const QImage& image, const QColor& object, const char* what, int tolerance = 12)
{
    const int floor = std::min(qGray(object.rgb()), qGray(kPage.rgb())) - tolerance;
    int darker = 0;
    QPoint first;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < floor && darker++ == 0)
                first = QPoint(x, y);
    EXPECT_EQ(darker, 0) << what << ": first at (" << first.x() << ", " << first.y() << ") "
                         << QColor(image.pixel(first)).name().toStdString();
}

class ViewAndOutput : public OutputTest {
protected:
    void SetUp() override
    {
        OutputTest::SetUp();
        FOLInstallDefaultEffectRenderers();
    }

    // A page of w x h page pixels at dpi, white.
    void newPage(int w, int h, int dpi)
    {
        m_w = w;
        m_h = h;
        m_dpi = dpi;
        m_canvas = page(w, h, dpi, kPage);
        m_objects.clear();
    }
    template <typename T>
    T& add(std::unique_ptr<T> object)
    {
        T& ref = *object;
        m_objects.push_back(std::move(object));
        return ref;
    }
    float scale() const { return 300.0f / float(m_dpi); }  // Outpress writes 300 DPI

    // The page view's drawing of the page at the zoom, its canvas the current one.
    QImage view(float zoom)
    {
        m_context->setCurrentCanvas(m_canvas.get());
        QImage image = pagePicture(m_w, m_h, zoom, [&](QPainter& painter) {
            m_canvas->PaintCanvas(painter, 8, false);
            for (const auto& object : m_objects)
                object->Draw(painter);
        });
        m_context->setCurrentCanvas(nullptr);
        keep(image, "view");
        return image.convertToFormat(QImage::Format_RGB32);
    }

    // The page saved as a page file (a copy of each object, the page's own stay as they are).
    std::string save()
    {
        auto doc = std::make_unique<FOLPageModel>();
        doc->setCanvasData(m_canvas->clone1());
        for (const auto& object : m_objects)
            doc->Add(std::shared_ptr<CPaintObj>(object->Clone1()), false);
        const std::string file = path("page" + std::to_string(++m_saved) + ".xpg");
        std::string error;
        EXPECT_TRUE(FOLArchiver().archivePage(file, doc.get(), &error)) << error;
        return file;
    }

    // The page saved and exported by Outpress's export job, as the lab gets it.
    QImage exported()
    {
        const std::string page = save(), out = path("page" + std::to_string(m_saved) + ".qvz");
        std::string error;
        if (!ExportController::ExportPage(page, out, error)) {
            ADD_FAILURE() << "not exported: " << error;
            return QImage();
        }
        auto bitmap = FOLMacCMBitmap::fromFile(out, m_context->GetLMCPassword().c_str(), false);
        if (!bitmap) {
            ADD_FAILURE() << "the export cannot be read back";
            return QImage();
        }
        const QImage image = FOLImageFromBitmap(*bitmap).convertToFormat(QImage::Format_RGB32);
        keep(image, "export");
        return image;
    }

    // With FOL_KEEP_PICTURES set, each picture is written there to be looked at.
    void keep(const QImage& image, const char* what)
    {
        if (const char* folder = std::getenv("FOL_KEEP_PICTURES"))
            image.save(QString("%1/%2_%3_%4.png")
                           .arg(folder, ::testing::UnitTest::GetInstance()->current_test_info()->name(), what)
                           .arg(++m_kept));
    }

    // The page's slideshow frame as Outpress makes it, cut to the page (1024 x 768 box).
    QImage slideshow(float& zoom)
    {
        const std::string page = save(), out = path("frame" + std::to_string(m_saved) + ".jpg");
        std::string error;
        if (!ExportController::CreateJPGForSlideShow(page, out, error)) {
            ADD_FAILURE() << "no slideshow frame: " << error;
            return QImage();
        }
        return fittedPage(QImage(QString::fromStdString(out)), zoom);
    }

    // The page's thumbnail in a box of w x h, cut to the page.
    QImage thumbnail(int w, int h, float& zoom)
    {
        CExportManager manager;
        std::unique_ptr<FOLMacCMBitmap> box =
            manager.createThumbnailImage(FOLSize{float(w), float(h)}, list(m_objects), *m_canvas, false, false);
        if (!box) {
            ADD_FAILURE() << "no thumbnail";
            return QImage();
        }
        return fittedPage(FOLImageFromBitmap(*box), zoom);
    }

    // The page where a box shows it fitted and centred; zoom receives its scale.
    QImage fittedPage(const QImage& box, float& zoom) const
    {
        zoom = std::min(float(box.width()) / m_w, float(box.height()) / m_h);
        const int w = int(m_w * zoom), h = int(m_h * zoom);
        return box.copy((box.width() - w) / 2, (box.height() - h) / 2, w, h).convertToFormat(QImage::Format_RGB32);
    }

    std::unique_ptr<CPaintShape> shape(const FOLRect& rect, const QColor& colour, int kind = 0) const
    {
        auto s = std::make_unique<CPaintShape>(rect, false);
        s->setEnumShape(kind);
        s->setPatternTypeForFill(FILL_TYPE_SOLID);
        s->setPatternArgumentForFill(colour);
        return s;
    }
    static std::unique_ptr<CPaintText> text(const FOLRect& at, const std::string& string, float points)
    {
        auto t = std::make_unique<CPaintText>(at);
        t->setTextString(string);
        t->setFontName("DejaVu Sans");
        t->setFontStyle("Bold");
        t->setFontSize(points);
        t->setPatternTypeForFill(FILL_TYPE_SOLID);
        t->setPatternArgumentForFill(QColor(0, 0, 255));
        return t;
    }
    // A clip-art file: a red disc on transparency.
    std::string redDisc(int size)
    {
        QImage image(size, size, QImage::Format_RGBA8888);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::red);
        painter.drawEllipse(QRectF(0, 0, size, size).adjusted(4, 4, -4, -4));
        painter.end();
        return picture(image, "disc" + std::to_string(size) + ".png");
    }

    int m_w = 0, m_h = 0, m_dpi = 0, m_saved = 0, m_kept = 0;
    std::unique_ptr<CCanvasData> m_canvas;
    std::vector<std::unique_ptr<CPaintObj>> m_objects;
};

// An 18-point title is the same size on a 100-DPI page as on a 300-DPI page, in the view
// and in the export alike.
TEST_F(ViewAndOutput, TextIsItsPointSizeAtEveryPageResolution)
{
    int exportedHeight[2] = {};
    const int dpis[] = {100, 300};
    for (int i = 0; i < 2; ++i) {
        const int dpi = dpis[i];
        SCOPED_TRACE(dpi);
        const float k = dpi / 100.0f;  // page pixels per hundredth of an inch
        newPage(int(300 * k), int(200 * k), dpi);
        add(text(FOLMakeRect(-100 * k, -40 * k, 10, 10), "Summer", 18));
        const QImage out = exported();
        ASSERT_FALSE(out.isNull());
        ASSERT_EQ(out.size(), QSize(900, 600));
        const QImage seen = view(scale());
        const QRect inView = inkOf(seen, Qt::blue, 120), inExport = inkOf(out, Qt::blue, 120);
        expectSameRect(inView, inExport, "the title");
        exportedHeight[i] = inExport.height();
        // 18 points at 300 DPI: a capital about 55 pixels high (the bold face's cap height).
        EXPECT_GT(inExport.height(), 45);
        EXPECT_LT(inExport.height(), 80);
        expectNoDarkerThan(out, Qt::blue, "text", 24);
    }
    EXPECT_NEAR(exportedHeight[0], exportedHeight[1], 2);
}

// Rasterised at the output's scale: the export's letter edge is a step of a pixel or two,
// not the three-pixel ramp of a page-pixel bitmap stretched.
TEST_F(ViewAndOutput, ExportedTextEdgesAreSharp)
{
    newPage(300, 200, 100);
    add(text(FOLMakeRect(-100, -40, 10, 10), "I", 40));
    const QImage out = exported();
    ASSERT_FALSE(out.isNull());
    const QRect stem = inkOf(out, Qt::blue, 40);
    ASSERT_FALSE(stem.isEmpty());
    const int y = stem.center().y();
    // From the page's white to the letter's blue along the row: the in-between pixels.
    int ramp = 0;
    for (int x = stem.left() - 6; x <= stem.left() + 6; ++x) {
        const QRgb p = out.pixel(x, y);
        if (!nearColour(p, Qt::blue, 40) && !nearColour(p, kPage, 40))
            ++ramp;
    }
    EXPECT_LE(ramp, 2);
}

// A mirrored object's mask, frame and outline, saved and read back by Outpress, lie where
// the page view shows them.
TEST_F(ViewAndOutput, MirroredMaskFrameAndOutlineReadBackAsShown)
{
    newPage(300, 200, 100);
    QImage half(60, 40, QImage::Format_RGB888);  // keeps the left half
    half.fill(Qt::black);
    QPainter(&half).fillRect(0, 0, 30, 40, Qt::white);
    const std::string mask = picture(half, "half.png");
    auto& masked = add(shape(FOLMakeRect(-140, -60, 120, 100), QColor(0, 160, 0)));
    masked.setProperty(PROP_ALPHA_MASK_FILE, mask);
    masked.setProperty(PROP_CENTER_OUTLINE_SIZE, 3);
    masked.setPatternArgumentForOutline(PROP_CENTER_OUTLINE, QColor(Qt::black));
    masked.m_iFlipH = true;
    masked.updateFlipObjectFlag();

    QImage thick(60, 40, QImage::Format_ARGB32);  // a frame thick on its left only
    thick.fill(QColor(255, 0, 255));
    QPainter painter(&thick);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRect(20, 3, 37, 34), QColor(0, 0, 0, 128));  // the window frames mark
    painter.end();
    const std::string frame = picture(thick, "frame.png");
    auto& framed = add(photo(FOLMakeRect(20, -60, 120, 100), solidPicture(QColor(0, 160, 0), "green.png", 120, 100)));
    framed.setProperty(PROP_FRAME_FILE, frame);
    framed.m_iFlipH = true;
    framed.updateFlipObjectFlag();

    const QImage seen = view(scale()), out = exported();
    ASSERT_FALSE(out.isNull());
    // The masked shape: its right half stays (the mask mirrored with it), outline and all.
    const QRect maskedView = inkWhere(seen.copy(0, 0, 450, 600), [](QRgb p) { return !nearColour(p, kPage, 24); });
    const QRect maskedOut = inkWhere(out.copy(0, 0, 450, 600), [](QRgb p) { return !nearColour(p, kPage, 24); });
    EXPECT_GT(maskedView.left(), 3 * (150 - 140) + 150) << "view: the left half is cut away";
    // The view cuts with the mask's working copy, a third of its size: two of its pixels.
    expectSameRect(maskedView, maskedOut, "the mirrored mask with its outline", 2 * 3 * 3);
    // The frame's thick side is on the right, where the view shows it.
    const QRect frameView = inkOf(seen.copy(450, 0, 450, 600), QColor(255, 0, 255));
    const QRect frameOut = inkOf(out.copy(450, 0, 450, 600), QColor(255, 0, 255));
    expectSameRect(frameView, frameOut, "the frame");
    const int y = 3 * (100 - 60 + 50);
    const int thickView = runFrom(seen, y, 3 * (150 + 140) - 2, -1, [](QRgb p) { return !nearColour(p, QColor(0, 160, 0), 60); });
    const int thickOut = runFrom(out, y, 3 * (150 + 140) - 2, -1, [](QRgb p) { return !nearColour(p, QColor(0, 160, 0), 60); });
    EXPECT_GT(thickView, 40) << "the view shows the thick side on the right";
    expectSameBand(thickView, thickOut, "the frame's thick side");
}

// Text and shape outlines and glows in the export, the thumbnail and the slideshow frame,
// each as the page view draws them at that output's scale.
TEST_F(ViewAndOutput, OutlinesAndGlowsReachEveryOutput)
{
    newPage(300, 200, 100);
    auto& title = add(text(FOLMakeRect(-130, -80, 10, 10), "Sea", 30));
    title.setProperty(PROP_OUTER_OUTLINE_SIZE, 1);
    title.setPatternArgumentForOutline(PROP_OUTER_OUTLINE, QColor(Qt::black));
    title.setProperty(PROP_OUTER_GLOW_SIZE, 250);
    title.setProperty(PROP_OUTER_GLOW_SPREAD, 50);  // a band that grows with the bitmap
    title.setProperty(PROP_OUTER_GLOW_COLOR, QColor(255, 200, 0));
    auto& disc = add(shape(FOLMakeRect(50, -40, 90, 90), QColor(0, 160, 0), 2));
    disc.setProperty(PROP_CENTER_OUTLINE_SIZE, 4);
    disc.setPatternArgumentForOutline(PROP_CENTER_OUTLINE, QColor(Qt::black));
    disc.setProperty(PROP_OUTER_GLOW_SIZE, 60);
    disc.setProperty(PROP_OUTER_GLOW_COLOR, QColor(255, 200, 0));

    struct Output {
        const char* what;
        QImage picture;
        float zoom;
    };
    std::vector<Output> outputs;
    outputs.push_back({"export", exported(), scale()});
    float zoom = 0;
    QImage small = thumbnail(300, 200, zoom);
    outputs.push_back({"thumbnail", small, zoom});
    QImage frame = slideshow(zoom);
    outputs.push_back({"slideshow", frame, zoom});
    const auto black = [](QRgb p) { return qRed(p) < 70 && qGreen(p) < 70 && qBlue(p) < 70; };
    // Yellow over white, down to a faint tint.
    const auto glow = [](QRgb p) { return qRed(p) > 220 && qGreen(p) > 170 && qBlue(p) < 215 && qBlue(p) + 25 < qGreen(p); };
    for (const Output& o : outputs) {
        SCOPED_TRACE(o.what);
        ASSERT_FALSE(o.picture.isNull());
        const QImage seen = view(o.zoom);
        ASSERT_EQ(seen.size(), o.picture.size());
        const int half = seen.width() / 2;
        for (const auto& [left, name] : {std::pair{true, "text"}, std::pair{false, "shape"}}) {
            SCOPED_TRACE(name);
            const QImage v = seen.copy(left ? 0 : half, 0, half, seen.height());
            const QImage p = o.picture.copy(left ? 0 : half, 0, half, seen.height());
            expectSameRect(inkWhere(v, black), inkWhere(p, black), "outline");
            expectSameRect(inkWhere(v, glow), inkWhere(p, glow), "glow");
        }
    }
}

// Outline bands, the page border and the feather are as wide in the export as in the view.
TEST_F(ViewAndOutput, BandsAreTheSameWidthInViewAndExport)
{
    newPage(300, 200, 100);
    m_canvas->setCanvasOutlineWidth(6);
    m_canvas->setCanvasOutlineColor(QColor(255, 0, 0));
    auto& boxed = add(shape(FOLMakeRect(-120, -60, 100, 100), QColor(0, 160, 0)));
    boxed.setProperty(PROP_INNER_OUTLINE_SIZE, 5);
    boxed.setPatternArgumentForOutline(PROP_INNER_OUTLINE, QColor(Qt::black));
    auto& soft = add(shape(FOLMakeRect(20, -60, 100, 100), QColor(0, 0, 255)));
    soft.setProperty(PROP_ALPHA_FEATHER, 6);

    const QImage seen = view(scale()), out = exported();
    ASSERT_FALSE(out.isNull());
    const int y = 300;
    const auto red = [](QRgb p) { return nearColour(p, QColor(255, 0, 0), 80); };
    const auto black = [](QRgb p) { return qRed(p) < 100 && qGreen(p) < 100 && qBlue(p) < 100; };
    expectSameBand(runFrom(seen, y, 0, 1, red), runFrom(out, y, 0, 1, red), "page border");
    const int boxLeft = 3 * (150 - 120);
    expectSameBand(runFrom(seen, y, boxLeft + 1, 1, black), runFrom(out, y, boxLeft + 1, 1, black), "inner outline");
    // The feather: from the box's edge to where the blue is half there, and to where it is
    // nearly whole, along the row.
    auto featherTo = [](const QImage& image, int row, int level) {
        const int edge = 3 * (150 + 20);
        for (int x = edge - 30; x < 3 * (150 + 70); ++x)
            if (qRed(image.pixel(x, row)) < level)
                return x - (edge - 30);
        return 0;
    };
    expectSameBand(featherTo(seen, y, 128), featherTo(out, y, 128), "feather, half");
    expectSameBand(featherTo(seen, y, 30), featherTo(out, y, 30), "feather, nearly whole");
}

// An outlined clip-art's shadow follows its outline path (its rectangle), as in the view.
TEST_F(ViewAndOutput, OutlinedClipArtCastsItsOutlinesShadow)
{
    newPage(300, 200, 100);
    auto& art = add(photo(FOLMakeRect(-60, -60, 100, 100), redDisc(100), 1));
    art.setProperty(PROP_CENTER_OUTLINE_SIZE, 2);
    art.setPatternArgumentForOutline(PROP_CENTER_OUTLINE, QColor(0, 0, 255));
    art.setProperty(PROP_SHADOW_DEPTH, 20);
    art.setProperty(PROP_SHADOW_COLOR, QColor(Qt::black));
    const QImage seen = view(scale()), out = exported();
    ASSERT_FALSE(out.isNull());
    const auto shadow = [](QRgb p) { return qRed(p) < 200 && qGreen(p) < 200 && qBlue(p) < 200 && qRed(p) == qGreen(p); };
    const QRect inView = inkWhere(seen, shadow), inExport = inkWhere(out, shadow);
    expectSameRect(inView, inExport, "the shadow");
    // The rectangle's shadow reaches the corner the disc leaves empty.
    const QPoint corner(inView.right() - 6, inView.bottom() - 6);
    EXPECT_TRUE(shadow(seen.pixel(corner)));
    EXPECT_TRUE(shadow(out.pixel(corner)));
}

// A red clip-art with transparency, blurred or feathered over white: no dark fringe.
TEST_F(ViewAndOutput, BlurAndFeatherLeaveNoDarkFringe)
{
    const struct {
        const char* what;
        PaintPropertyId id;
        int amount;
    } cases[] = {{"blur", PROP_BLUR_SHARP_AMOUNT, -8}, {"feather", PROP_ALPHA_FEATHER, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        newPage(300, 200, 100);
        auto& art = add(photo(FOLMakeRect(-60, -60, 120, 120), redDisc(240), 1));
        art.setProperty(c.id, c.amount);
        const QImage seen = view(scale()), out = exported();
        ASSERT_FALSE(out.isNull());
        expectNoDarkerThan(seen, Qt::red, "view");
        expectNoDarkerThan(out, Qt::red, "export", 16);
        const auto red = [](QRgb p) { return qRed(p) > 200 && qGreen(p) < 120; };
        expectSameRect(inkWhere(seen, red), inkWhere(out, red), "the disc");
    }
}

// A skewed shape's outline follows the warped shape, not the unwarped ellipse.
TEST_F(ViewAndOutput, SkewedShapeIsOutlinedAlongItsWarpedEdge)
{
    newPage(300, 200, 100);
    auto& disc = add(shape(FOLMakeRect(-60, -60, 120, 120), QColor(0, 160, 0), 2));
    disc.setProperty(PROP_SKEW_DELTA_X, 35);
    disc.setProperty(PROP_CENTER_OUTLINE_SIZE, 2);
    disc.setPatternArgumentForOutline(PROP_CENTER_OUTLINE, QColor(Qt::black));
    const QImage seen = view(scale()), out = exported();
    ASSERT_FALSE(out.isNull());
    const auto black = [](QRgb p) { return qRed(p) < 90 && qGreen(p) < 90 && qBlue(p) < 90; };
    for (const auto& [what, picture] : {std::pair{"view", seen}, std::pair{"export", out}}) {
        SCOPED_TRACE(what);
        const QRect fill = inkOf(picture, QColor(0, 160, 0)), line = inkWhere(picture, black);
        ASSERT_FALSE(fill.isEmpty());
        ASSERT_FALSE(line.isEmpty());
        // The warped ellipse is narrower than the unwarped one; the outline (2 + 5 page
        // pixels wide, half of it over the fill) hugs it.
        EXPECT_LT(fill.width(), 3 * 120 - 20);
        EXPECT_NEAR(line.left(), fill.left(), 3 * 7 + 4);
        EXPECT_NEAR(line.right(), fill.right(), 3 * 7 + 4);
    }
    expectSameRect(inkWhere(seen, black), inkWhere(out, black), "the outline");
}

// An empty or blank text is left out of the page; the export still goes out.
TEST_F(ViewAndOutput, EmptyAndBlankTextsAreLeftOut)
{
    newPage(300, 200, 100);
    add(text(FOLMakeRect(-100, -40, 10, 10), "", 18));
    add(text(FOLMakeRect(0, 0, 10, 10), "   ", 18));
    const QImage out = exported();
    ASSERT_FALSE(out.isNull());
    EXPECT_TRUE(notPage(out).isEmpty());
}

// A failure names the object: its kind, where it lies, and its file.
TEST_F(ViewAndOutput, ExportFailureNamesTheObject)
{
    newPage(300, 200, 100);
    const std::string broken = path("broken.png");
    std::ofstream(broken) << "not a picture";
    add(photo(FOLMakeRect(-60, -40, 80, 60), broken));
    const std::string page = save();
    std::string error;
    EXPECT_FALSE(ExportController::ExportPage(page, path("out.qvz"), error));
    EXPECT_NE(error.find("photo at (-60, -40), 80 x 60"), std::string::npos) << error;
    EXPECT_NE(error.find("broken.png"), std::string::npos) << error;
}

} // namespace
