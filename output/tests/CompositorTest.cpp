// The full composition: where page rectangles land, the output size, the photo numbers,
// spreads, the objects drawn straight (lines, text blocks) and pages that cannot be drawn.
#include "support/OutputFixtures.h"

#include "CEffectRenderers.h"
#include "CPaintLine.h"
#include "CPaintMultiLineText.h"
#include "CPaintShape.h"
#include "CPaintText.h"
#include "../../Paint Module/tests/support/Golden.h"
#include "../../Paint Module/tests/support/GradientDirections.h"

#include <QFile>

#include <cmath>

namespace {

// w and h are page pixels at pageDPI, and W and H are the pixels expected at DPI. W and H are
// floats because they are compared with the FOLSize members.
struct SizeCase {
    int w, h, pageDPI, DPI;
    float W, H;
};

TEST(FinalPageSize, ScalesByTheResolutionsRoundingUpOnlyRealFractions)
{
    const SizeCase cases[] = {
        {800, 600, 100, 300, 2400, 1800},
        {4986, 3000, 600, 600, 4986, 3000},  // in single precision 4986 / 600 × 600 is above 4986
        {3543, 3543, 300, 300, 3543, 3543},  // a 30 cm page at 300 dpi, likewise
        {1000, 500, 300, 150, 500, 250},
        {1001, 301, 300, 150, 501, 151},     // half pixels round up
        {301, 301, 300, 300, 301, 301},
        {3543, 2362, 254, 300, 4185, 2790},  // 4184.65 and 2789.76
    };
    // The comparison is exact, so a size one pixel too large fails. 4986 x 600 / 600 must stay
    // 4986 although the single-precision product lies slightly above it, while 1001 x 150 / 300 =
    // 500.5 must become 501.
    for (const SizeCase& c : cases) {
        const FOLSize s = CExportManager::finalPageSize(c.w, c.h, c.pageDPI, c.DPI);
        EXPECT_EQ(s.width, c.W) << c.w << " at " << c.pageDPI << " to " << c.DPI;
        EXPECT_EQ(s.height, c.H) << c.h << " at " << c.pageDPI << " to " << c.DPI;
    }
}

struct MapCase {
    const char* what;
    FOLRect page;  // page rectangle
    FOLRect out;   // where it lands
};

// Page rectangles are measured from the page centre and output rectangles from the top-left
// corner. At scale 3, the page point (0, 0) of an 800 x 600 page is 400 and 300 pixels from the
// corner and lands on (1200, 900).
TEST(PageToOutputMap, PlacesPageRectanglesWithItsTruncations)
{
    // An 800 x 600 page into 2400 x 1800: the shift is (48, 36).
    const CPageToOutputMap full = CPageToOutputMap::forFinalPage({800, 600}, 800, 600, {2400, 1800});
    // Both expected shifts are a fiftieth of the output side: 2400 / 50 = 48 and 1800 / 50 = 36.
    // The shift does not show in the mapped rectangles, as the whole page still lands at (0, 0).
    EXPECT_EQ(full.dx, 48);
    EXPECT_EQ(full.dy, 36);
    // In the fractions row, -0.7 is 399.3 from the left edge, is cut to 399 and lands on 1197;
    // cutting -0.7 itself to 0 would give 1200. Likewise 10.9 is 310.9 from the top, cut to 310,
    // giving 930. The size 20.6 x 5.5 is cut to 20 x 5 and becomes 60 x 15.
    const MapCase cases[] = {
        {"whole page", FOLMakeRect(-400, -300, 800, 600), FOLMakeRect(0, 0, 2400, 1800)},
        {"from the centre", FOLMakeRect(0, 0, 100, 50), FOLMakeRect(1200, 900, 300, 150)},
        {"first corner", FOLMakeRect(-400, -300, 10, 10), FOLMakeRect(0, 0, 30, 30)},
        {"fractions cut before scaling", FOLMakeRect(-0.7f, 10.9f, 20.6f, 5.5f), FOLMakeRect(1197, 930, 60, 15)},
        {"negative width kept", FOLMakeRect(100, 100, -50, 20), FOLMakeRect(1500, 1200, -150, 60)},
    };
    for (const MapCase& c : cases)
        EXPECT_EQ(full.map(c.page), c.out) << c.what;

    // A 3000 x 2000 page fitted to 100 x 66: the small shift is (2, 1).
    const CPageToOutputMap small = CPageToOutputMap::forThumbnail({3000, 2000}, {100, 66});
    // A fiftieth again, with the fraction dropped: 100 / 50 = 2, and 66 / 50 = 1.32 becomes 1.
    EXPECT_EQ(small.dx, 2);
    EXPECT_EQ(small.dy, 1);
    EXPECT_EQ(small.map(FOLMakeRect(-1500, -1000, 3000, 2000)), FOLMakeRect(0, 0, 100, 66));
}

class Compositor : public OutputTest {};

// The page with one photo at its centre, numbered.
TEST_F(Compositor, NumbersPhotosAcrossCompositionsUntilTheCountIsReset)
{
    auto canvas = page(200, 100, 100, Qt::white);
    // The clip-art stands between the two photos, so the count has to skip an object in the middle
    // of the list and carry on after it.
    std::vector<std::unique_ptr<CPaintObj>> objects;
    objects.push_back(photo(FOLMakeRect(-80, -40, 60, 60), solidPicture(Qt::red, "a.png")));
    objects.push_back(photo(FOLMakeRect(10, -40, 60, 60), solidPicture(Qt::blue, "clip.png"), 1));  // clip-art
    objects.push_back(photo(FOLMakeRect(-20, -10, 20, 20), solidPicture(Qt::green, "b.png")));
    // One manager serves all three compositions because the running number lives in it. A new
    // manager for each would start again and hide whether the count carries over.
    CExportManager manager;
    CExportJob job;
    job.iExportDPI = 100;
    std::string error;
    ASSERT_TRUE(manager.composeFinalPage(list(objects), *canvas, true, false, job, error)) << error;
    EXPECT_EQ(manager.count(), 2) << "two photos numbered, the clip-art not";
    ASSERT_TRUE(manager.composeFinalPage(list(objects), *canvas, true, false, job, error)) << error;
    EXPECT_EQ(manager.count(), 4) << "the second composition goes on counting";
    manager.setCount();
    // setCount() without an argument puts the counter back to zero, and getIncrementedCount()
    // raises it before returning it, so the first number given is 1. That call itself uses up a
    // number, which is why the count is still 1 after the unnumbered composition below.
    EXPECT_EQ(manager.getIncrementedCount(), 1);
    ASSERT_TRUE(manager.composeFinalPage(list(objects), *canvas, false, false, job, error)) << error;
    EXPECT_EQ(manager.count(), 1) << "no numbers without the watermark";
}

// The white circle's size: 0.04 of the shorter side of the output.
TEST_F(Compositor, NumberCircleScalesWithTheShorterSide)
{
    struct Case {
        int w, h;
        // Expected diameter in output pixels: 0.04 x 500 = 20 for both orientations, and 0.04 x
        // 400 = 16. Swapping width and height in the first two cases shows that the shorter side
        // counts, not a fixed one.
        int diameter;
    } cases[] = {{500, 1000, 20}, {1000, 500, 20}, {400, 1200, 16}};
    for (const Case& c : cases) {
        auto canvas = page(c.w, c.h, 100, Qt::white);
        std::vector<std::unique_ptr<CPaintObj>> objects;
        objects.push_back(photo(FOLMakeRect(-100, -100, 200, 200), solidPicture(Qt::red, "red.png")));
        // Page and export are both at 100 DPI, so page pixels and output pixels are the same and
        // the photo area below can be given in page units.
        const QImage image = composed(objects, *canvas, 100, true);
        ASSERT_FALSE(image.isNull());
        // The white pixels inside the red photo are the circle.
        QRect white, black;
        // The photo reaches 100 pixels from the page centre each way. Stopping at 95 keeps the
        // white paper and the photo's blended edge out of the search, since either would widen the
        // white bounds.
        const QRect photoArea(c.w / 2 - 95, c.h / 2 - 95, 190, 190);
        for (int y = photoArea.top(); y <= photoArea.bottom(); ++y)
            for (int x = photoArea.left(); x <= photoArea.right(); ++x) {
                // Both rectangles start out null, and uniting with a null rectangle gives the
                // other one, so they grow into the bounding boxes of the matching pixels. Digits
                // inside the circle leave holes but do not shrink its box.
                if (nearColour(image.pixel(x, y), Qt::white, 60))
                    white |= QRect(x, y, 1, 1);
                // The digits' ink: darker than the red photo's full red channel.
                if (qRed(image.pixel(x, y)) < 128)
                    black |= QRect(x, y, 1, 1);
            }
        EXPECT_TRUE(white.intersects(black)) << "the number is drawn over its circle";
        EXPECT_NEAR(white.width(), c.diameter, 1) << c.w << " x " << c.h;
        EXPECT_NEAR(white.height(), c.diameter, 1) << c.w << " x " << c.h;
    }
}

// An e-mailed page's photo numbers: the digits centred in their white disc at every
// resolution, one digit or two.
TEST_F(Compositor, NumbersSitInTheMiddleOfTheirDiscs)
{
    struct Case {
        int dpi;
        // Each number given beforehand moves the next one on, so 9 makes the photo number 10, the
        // first with two digits.
        int before;  // numbers already given by the compositor
    } cases[] = {{100, 0}, {300, 0}, {100, 9}};
    auto canvas = page(600, 400, 100, Qt::white);
    std::vector<std::unique_ptr<CPaintObj>> objects;
    objects.push_back(photo(FOLMakeRect(-150, -100, 300, 200), solidPicture(Qt::red, "red.png")));
    for (const Case& c : cases) {
        CExportManager manager;
        // Uses up numbers without composing anything; the composition below then takes the next
        // one from the same counter.
        for (int i = 0; i < c.before; ++i)
            manager.getIncrementedCount();
        CExportJob job;
        job.iExportDPI = c.dpi;
        std::string error;
        const std::unique_ptr<FOLMacCMBitmap> bitmap = manager.composeFinalPage(list(objects), *canvas, true, false, job, error);
        ASSERT_TRUE(bitmap) << error;
        const QImage image = imageOf(*bitmap);
        // Output pixels per page pixel. The three resolutions are whole multiples of the page's
        // 100 DPI, so integer division loses nothing: 300 gives 3.
        const int k = c.dpi / 100;
        // The disc is what is white; the digits' ink is weighed by how dark it is, which
        // the red photo and the disc's pink rim are not (red stays full).
        QRectF disc;
        QPointF ink;
        double weight = 0;
        // In page pixels the photo covers x 150 to 450 and y 100 to 300. The scan stays 10 pixels
        // inside it, because the white paper around the photo would otherwise count as disc.
        for (int y = 110 * k; y < 290 * k; ++y)
            for (int x = 160 * k; x < 440 * k; ++x) {
                const QRgb pixel = image.pixel(x, y);
                if (nearColour(pixel, Qt::white, 60))
                    disc |= QRectF(x, y, 1, 1);
                // Pure red and white both have a red channel of 255 and weigh nothing, while black
                // ink weighs 255. Blended digit edges count in part, which places the centre more
                // finely than a yes-or-no test.
                const double dark = 255 - qRed(pixel);
                // Half a pixel is added to weigh each pixel at its middle. The disc's box is built
                // from whole pixel squares, so both centres are in the same coordinates.
                ink += dark * QPointF(x + 0.5, y + 0.5);
                weight += dark;
            }
        // Stops before the division below when no ink was found, and before asking for the centre
        // of an empty box when no disc was found.
        ASSERT_TRUE(!disc.isEmpty() && weight > 0) << c.dpi;
        const QPointF digits = ink / weight;
        const std::string what = std::to_string(c.before + 1) + " at " + std::to_string(c.dpi) + " DPI";
        // The 2 is in output pixels at every resolution, so the 300 DPI case is the stricter one
        // relative to the size of the page.
        EXPECT_NEAR(digits.x(), disc.center().x(), 2) << what;
        EXPECT_NEAR(digits.y(), disc.center().y(), 2) << what;
    }
}

TEST_F(Compositor, RightPageFillsExactlyTheRightHalf)
{
    // An even and an odd width. For 301 the half is 150, so the left side keeps columns 0 to 149
    // and the right side takes the remaining 151, including the last one.
    for (int width : {300, 301}) {
        auto canvas = page(width, 100, 100, Qt::red);
        auto right = std::make_unique<CPaintShape>(true);
        right->setPatternTypeForFill(FILL_TYPE_SOLID);
        right->setPatternArgumentForFill(QColor(Qt::blue));
        canvas->setShapeObjRight(std::move(right));
        // With no objects in the list, only the page's own fill and the right-hand shape are
        // drawn, so each sampled pixel must be one of the two colours.
        const QImage image = composed({}, *canvas, 100);
        ASSERT_EQ(image.width(), width);
        const int half = width / 2;
        for (int y : {0, 50, 99}) {
            EXPECT_TRUE(nearColour(image.pixel(0, y), Qt::red)) << width;
            // The columns on either side of the fold are tested with no gap between them, so a
            // boundary one pixel off, or a blended column there, fails.
            EXPECT_TRUE(nearColour(image.pixel(half - 1, y), Qt::red)) << width << " left edge of the fold";
            EXPECT_TRUE(nearColour(image.pixel(half, y), Qt::blue)) << width << " right of the fold";
            EXPECT_TRUE(nearColour(image.pixel(width - 1, y), Qt::blue)) << width << " last column";
        }
    }
}

// Each gradient of the fill dialog's list, on a rectangle and on the page itself, runs in
// the export the way the list names it, as the dialog's picture and the page view show it.
// A new rectangle has an outline record, which takes the program's renderers.
class GradientExport : public ShippedRenderersTest {};

TEST_F(GradientExport, GradientsRunTheWayTheirNamesSay)
{
    for (const GradientDirection& d : kGradientDirections) {
        // Adds the list entry's name to each failure inside the loop, which would otherwise not
        // tell which gradient was being drawn.
        SCOPED_TRACE(d.item);
        auto canvas = page(600, 400, 100, Qt::white);
        auto shape = std::make_unique<CPaintShape>(FOLMakeRect(-150, -100, 300, 200), false);
        shape->setEnumShape(SHAPE_RECTANGLE);
        // Without this, an outline's colour could count towards the painted area and be measured
        // as part of the gradient.
        shape->setProperty(PROP_OUTER_OUTLINE_SIZE, 0);
        shape->setPatternTypeForFill(FILL_TYPE_GRADIENT);
        shape->setPatternArgumentForFill(d.fillMode, QColor(Qt::red), QColor(Qt::blue), BRUSH_MODE_NORMAL, 0, 0);
        std::vector<std::unique_ptr<CPaintObj>> objects;
        objects.push_back(std::move(shape));
        const QImage image = composed(objects, *canvas, 150);
        ASSERT_FALSE(image.isNull());
        // The bounds of everything that is not paper. A red to blue gradient has no near-white
        // pixels, so the box is the shape itself: 300 x 200 page pixels at 150 / 100 give 450 x
        // 300, with 3 pixels of slack for the edges.
        QRect painted;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (!nearColour(image.pixel(x, y), Qt::white, 8))
                    painted |= QRect(x, y, 1, 1);
        EXPECT_NEAR(painted.width(), 450, 3);
        EXPECT_NEAR(painted.height(), 300, 3);
        std::string where;
        // The call fills in where before the failure message is put together, so the message can
        // name the place. The gradient is measured over the box found above, not the nominal one,
        // so a blended edge does not shift it.
        EXPECT_LT(worstGradientShare(image, QRectF(painted), d, where), 0.1) << "shape " << where;

        // The page's own background with the same gradient.
        auto background = page(600, 400, 100, Qt::white);
        background->setPatternTypeForFill(FILL_TYPE_GRADIENT);
        background->setPatternArgumentForFill(d.fillMode, QColor(Qt::red), QColor(Qt::blue), BRUSH_MODE_NORMAL, 0, 0);
        // Here the gradient covers the whole page, so the image's full rectangle is measured and
        // no search for bounds is needed.
        const QImage whole = composed({}, *background, 150);
        ASSERT_FALSE(whole.isNull());
        EXPECT_LT(worstGradientShare(whole, QRectF(whole.rect()), d, where), 0.1) << "page " << where;
    }
}

// The page centre is at output pixel (200, 100), and page and export share 100 DPI. The text block
// therefore covers 20 to 180 both ways, the gradient line runs along row 100 from column 220 to
// 380, and the zero-width line would lie on row 150.
TEST_F(Compositor, DrawsTextBlocksAndStrokesLinesWithTheirOwnBrush)
{
    auto canvas = page(400, 200, 100, Qt::white);
    std::vector<std::unique_ptr<CPaintObj>> objects;
    // A red shape first, so a line without its own colour would take red.
    auto shape = std::make_unique<CPaintShape>(FOLMakeRect(-200, -100, 20, 20), false);
    shape->setPatternTypeForFill(FILL_TYPE_SOLID);
    shape->setPatternArgumentForFill(QColor(Qt::red));
    // Must come before the shape is moved into the list, after which the local pointer is empty.
    // This fixture, unlike the gradient one, is not built on the shipped renderers that an outline
    // record needs.
    shape->removeAllPropertiesOfObject(true);  // no outline
    objects.push_back(std::move(shape));
    auto block = std::make_unique<CPaintMultiLineText>(FOLMakeRect(-180, -80, 160, 160));
    block->setTextString("MMMM\nMMMM");
    block->setFontSize(30);
    block->setTextColor(QColor(0, 0, 128));
    block->setTextAllignment(CPaintMultiLineText::kAlignLeft);
    objects.push_back(std::move(block));
    // A horizontal gradient line from green to blue along y = 0.
    auto line = std::make_unique<CPaintLine>(FOLMakeRect(20, 0, 160, 0));
    line->setPatternTypeForFill(FILL_TYPE_GRADIENT);
    line->setPatternArgumentForFill(GRADIENT_HORIZONTAL, QColor(Qt::green), QColor(Qt::blue), BRUSH_MODE_NORMAL, 0, 0);
    line->setLineProperty(PROP_LINE_SIZE, 6);
    objects.push_back(std::move(line));
    // A line of no width draws nothing.
    auto thin = std::make_unique<CPaintLine>(FOLMakeRect(20, 50, 160, 0));
    thin->setLineProperty(PROP_LINE_SIZE, 0);
    objects.push_back(std::move(thin));

    const QImage image = composed(objects, *canvas, 100);
    ASSERT_FALSE(image.isNull());
    int navy = 0;
    // Scans the upper half of the text block. Starting at 20 also leaves out the red shape, which
    // fills the corner from 0 to 20.
    for (int y = 20; y < 100; ++y)
        for (int x = 20; x < 180; ++x)
            navy += nearColour(image.pixel(x, y), QColor(0, 0, 128), 50);
    EXPECT_GT(navy, 300) << "the text block is drawn";
    // Both samples are 6 pixels in from the line's ends, away from the caps. The gradient has
    // moved only 6 / 160, about 4 percent, by then, so the limit of 150 leaves plenty of room.
    const QRgb start = image.pixel(226, 100), end = image.pixel(374, 100);
    EXPECT_GT(qGreen(start), 150) << "the line starts green";
    EXPECT_GT(qBlue(end), 150) << "and ends blue";
    EXPECT_LT(qRed(start), 60) << "never in another object's colour";
    for (int x = 220; x < 380; x += 10)
        EXPECT_TRUE(nearColour(image.pixel(x, 150), Qt::white)) << "zero-width line at " << x;
}

struct MissingCase {
    const char* what;
    // For most rows this is the full path of the file at fault. The shadow row has no file, so
    // there the error must carry the effect's name instead.
    std::string file;  // the name the error must carry
    // Builds an object with a single fault. Each maker takes both paths and uses what it needs:
    // good for a photo whose own picture loads, missing for the reference that must fail.
    std::function<std::unique_ptr<CPaintObj>(const std::string& good, const std::string& missing)> make;
};

TEST_F(Compositor, APageObjectThatCannotBeDrawnFailsThePageNamingTheFile)
{
    const std::string good = solidPicture(Qt::red, "good.png");
    QFile broken(QString::fromStdString(path("broken.png")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // Begins with the PNG signature but holds no valid image after it, so the file exists and
    // opens, yet cannot be decoded. That is a different failure from the path that was never
    // created.
    broken.write("\x89PNG\r\n\x1a\n not really");
    broken.close();
    const MissingCase cases[] = {
        {"missing photo", path("gone.jpg"),
         [](const std::string&, const std::string& missing) {
             return photo(FOLMakeRect(-20, -20, 40, 40), missing);
         }},
        {"unreadable photo", path("broken.png"),
         [](const std::string&, const std::string& missing) {
             return photo(FOLMakeRect(-20, -20, 40, 40), missing);
         }},
        {"missing mask", path("mask.png"),
         [](const std::string& good, const std::string& missing) {
             auto p = photo(FOLMakeRect(-20, -20, 40, 40), good);
             p->setProperty(PROP_ALPHA_MASK_FILE, missing);
             return std::unique_ptr<CPaintObj>(std::move(p));
         }},
        {"missing frame", path("frame.png"),
         [](const std::string& good, const std::string& missing) {
             auto p = photo(FOLMakeRect(-20, -20, 40, 40), good);
             p->setProperty(PROP_FRAME_FILE, missing);
             return std::unique_ptr<CPaintObj>(std::move(p));
         }},
        {"effect without renderer", "shadow",
         [](const std::string& good, const std::string&) {
             auto p = photo(FOLMakeRect(-20, -20, 40, 40), good);
             p->setProperty(PROP_SHADOW_DEPTH, 4);
             return std::unique_ptr<CPaintObj>(std::move(p));
         }},
        {"missing texture", path("texture.png"),
         [](const std::string&, const std::string& missing) {
             auto s = std::make_unique<CPaintShape>(FOLMakeRect(-20, -20, 40, 40), false);
             s->setPatternTypeForFill(FILL_TYPE_TEXTURE);
             s->setPatternArgumentForFill(missing, BRUSH_MODE_NORMAL, 0, 0);
             return std::unique_ptr<CPaintObj>(std::move(s));
         }},
    };
    // Without renderers, so that an effect has none whatever this build installs.
    const CEffectRenderers installed = *CEffectRenderers::current();
    CEffectRenderers::install(CEffectRenderers{});
    auto canvas = page(100, 100, 100, Qt::white);
    // Keep to EXPECT checks in this loop. A failing ASSERT would return from the test at once,
    // skip the restoring call after the loop and leave later tests without renderers.
    for (const MissingCase& c : cases) {
        std::vector<std::unique_ptr<CPaintObj>> objects;
        objects.push_back(c.make(good, c.file));
        CExportManager manager;
        CExportJob job;
        job.iExportDPI = 100;
        std::string error;
        EXPECT_FALSE(manager.composeFinalPage(list(objects), *canvas, false, false, job, error)) << c.what;
        // Checked before exportPage runs, because that call is handed the same string and could
        // change it.
        EXPECT_NE(error.find(c.file), std::string::npos) << c.what << ": " << error;
        const std::string out = path("page.png");
        EXPECT_FALSE(manager.exportPage(list(objects), *canvas, out, "image/png", false, false, false, false, job,
                                        error))
            << c.what;
        // A failed export must not leave a file behind, not even an empty or partial one.
        EXPECT_FALSE(std::filesystem::exists(out)) << c.what;
    }
    CEffectRenderers::install(installed);
}

TEST_F(Compositor, CancellingReturnsNothing)
{
    auto canvas = page(100, 100, 100, Qt::white);
    std::vector<std::unique_ptr<CPaintObj>> objects;
    objects.push_back(photo(FOLMakeRect(-20, -20, 40, 40), solidPicture(Qt::red, "r.png")));
    CExportManager manager;
    CExportJob job;
    job.iExportDPI = 100;
    int asked = 0;
    // Answers no the first time and yes from the second time on, so the cancellation arrives once
    // composing is under way. A compositor that asked only once would finish the page and fail
    // this test.
    job.isCancelled = [&] { return ++asked > 1; };
    std::string error;
    EXPECT_FALSE(manager.composeFinalPage(list(objects), *canvas, false, false, job, error));
    // The empty error is what tells a cancelled page from a failed one, as both return no bitmap.
    EXPECT_TRUE(error.empty()) << error;
}

// A spread at export scale with a photo (numbered), clip-art, a letter, a line and a text
// block; looked at, and checked where a turn, a mirror or a shift would show.
TEST_F(Compositor, ComposedSpreadIsUprightAndMatchesItsPicture)
{
    auto canvas = page(600, 200, 100, QColor(250, 250, 240));
    auto right = std::make_unique<CPaintShape>(true);
    right->setPatternTypeForFill(FILL_TYPE_SOLID);
    right->setPatternArgumentForFill(QColor(220, 235, 250));
    canvas->setShapeObjRight(std::move(right));

    // The picture has no symmetry, so a turn or a mirror puts another colour under the sampled
    // points. Its 120 x 80 pixels equal the photo's page rectangle, so picture pixels can be read
    // as page pixels offset by (20, 20).
    QImage marked(120, 80, QImage::Format_RGB888);  // grey, red top-left quarter, yellow right bar
    marked.fill(QColor(128, 128, 128));
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 120; ++x)
            if (x < 60 && y < 40)
                marked.setPixelColor(x, y, Qt::red);
            else if (x >= 110)
                marked.setPixelColor(x, y, Qt::yellow);
    // The alpha format matters: the empty corner must let the page colour through, and a format
    // without alpha could not hold that.
    QImage ell(60, 60, QImage::Format_RGBA8888);  // a green L on nothing
    ell.fill(Qt::transparent);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            if (x < 15 || y >= 45)
                ell.setPixelColor(x, y, QColor(0, 160, 0));

    std::vector<std::unique_ptr<CPaintObj>> objects;
    objects.push_back(photo(FOLMakeRect(-280, -80, 120, 80), picture(marked, "marked.png")));
    // The rectangle starts at page pixel (170, 20) from the top left. The stem therefore covers x
    // 170 to 185, and the sample at (220, 30) falls in the transparent part.
    objects.push_back(photo(FOLMakeRect(-130, -80, 60, 60), picture(ell, "ell.png"), 1));
    auto letter = std::make_unique<CPaintText>(FOLMakeRect(40, -90, 10, 10));
    letter->setTextString("F");
    letter->setFontSize(60);
    letter->setPageDPI(100);
    objects.push_back(std::move(letter));
    auto block = std::make_unique<CPaintMultiLineText>(FOLMakeRect(-280, 20, 200, 70));
    block->setTextString("Spread\nupright");
    block->setFontSize(14);
    block->setTextAllignment(CPaintMultiLineText::kAlignLeft);
    block->setTextColor(QColor(0, 0, 128));
    objects.push_back(std::move(block));
    // The box runs from (150, -80) to (270, 80), which is (450, 20) to (570, 180) from the page's
    // top left. The line follows the falling diagonal.
    auto line = std::make_unique<CPaintLine>(FOLMakeRect(150, -80, 120, 160));
    line->setLineProperty(PROP_LINE_SIZE, 4);
    objects.push_back(std::move(line));

    const QImage image = composed(objects, *canvas, 150, true);
    ASSERT_FALSE(image.isNull());
    // 600 x 200 at 150 / 100. Stopping here on a wrong size also keeps the samples below from
    // reading outside the image.
    ASSERT_EQ(image.size(), QSize(900, 300));
    // Takes page pixels and cuts the scaled position to a whole output pixel: (175, 50) reads
    // (262, 75).
    auto at = [&](float x, float y) { return image.pixel(int(x * 1.5f), int(y * 1.5f)); };  // page pixels from top-left
    EXPECT_TRUE(nearColour(at(25, 25), Qt::red, 40)) << "photo's red corner top-left";
    EXPECT_TRUE(nearColour(at(135, 60), Qt::yellow, 40)) << "photo's yellow bar on the right";
    EXPECT_TRUE(nearColour(at(25, 90), QColor(128, 128, 128), 40)) << "photo's lower left grey";
    EXPECT_TRUE(nearColour(at(175, 50), QColor(0, 160, 0), 40)) << "clip-art stem on the left";
    EXPECT_TRUE(nearColour(at(220, 30), QColor(250, 250, 240), 20)) << "clip-art's empty corner";
    EXPECT_TRUE(nearColour(at(5, 190), QColor(250, 250, 240), 6)) << "left page";
    EXPECT_TRUE(nearColour(at(595, 190), QColor(220, 235, 250), 6)) << "right page";
    EXPECT_TRUE(nearColour(at(455, 25), Qt::black, 90)) << "line starts top-left";
    EXPECT_TRUE(nearColour(at(565, 175), Qt::black, 90)) << "line ends bottom-right";
    // This point is near the top-right corner of the line's box, close to where a mirrored line
    // would pass.
    EXPECT_TRUE(nearColour(at(565, 30), QColor(220, 235, 250), 20)) << "beside the line";
    // The samples above look at single points. This comparison with the stored picture also covers
    // the letter, the text block and the photo number, which no sample touches.
    expectGolden(image, "composed_spread_export.png", {24, 0.01});
}

} // namespace
