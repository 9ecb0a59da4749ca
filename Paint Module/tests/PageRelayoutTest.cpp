#include "FOLPageRelayout.h"

#include "CCanvasData.h"
#include "CHeadlessApplicationContext.h"
#include "CPaintLine.h"
#include "CPaintMultiLineText.h"
#include "CPaintPhoto.h"
#include "CPaintShape.h"
#include "CPaintText.h"
#include "PaintPropertyId.h"
#include "support/GuiApplication.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cmath>
#include <memory>
#include <vector>

namespace {

void expectRect(const FOLRect& r, float x, float y, float w, float h)
{
    EXPECT_FLOAT_EQ(r.origin.x, x);
    EXPECT_FLOAT_EQ(r.origin.y, y);
    EXPECT_FLOAT_EQ(r.size.width, w);
    EXPECT_FLOAT_EQ(r.size.height, h);
}

class PageRelayout : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        m_picture = m_dir.path() + "/wide.png";
        QImage image(400, 200, QImage::Format_RGB888);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(m_picture));
        m_canvas.setCanvasSize({1000, 800});
    }

    CPaintPhoto* photo(const FOLRect& rect, const QString& file)
    {
        auto p = std::make_shared<CPaintPhoto>(rect);
        p->setPhotoFileName(file.toStdString());
        p->setBaseRect(rect);
        p->m_rcShapeRect = FOLMakeRect(1, 2, 3, 4);
        return add(std::move(p));
    }
    template <class T>
    T* add(std::shared_ptr<T> object)
    {
        m_list.push_back(object);
        return object.get();
    }

    QString m_picture;
    CCanvasData m_canvas;
    std::vector<std::shared_ptr<CPaintObj>> m_list;
};

} // namespace

TEST_F(PageRelayout, HalvingTheWidthScalesObjectsAndRecropsPhotosOfANewAspect)
{
    auto* wide = photo(FOLMakeRect(-400, -100, 200, 100), m_picture);
    auto* lost = photo(FOLMakeRect(0, 0, 200, 100), m_dir.path() + "/gone.png");
    auto* clipArt = photo(FOLMakeRect(100, 0, 200, 100), m_picture);
    clipArt->m_nPaintImg = 1;
    auto* text = add(std::make_shared<CPaintText>(FOLMakeRect(300, 40, 120, 30)));
    text->setFontSize(24);
    auto* line = add(std::make_shared<CPaintLine>(FOLMakeRect(-20, 10, 60, 0)));
    int resized = 0;
    FOLRelayoutOptions options;
    options.textResized = [&resized](CPaintText&) { ++resized; };

    ASSERT_TRUE(FOLRearrangeObjects(m_list, m_canvas, {1000, 800}, {500, 800}, options));
    expectRect(wide->getPosition(), -200, -100, 100, 100);
    expectRect(wide->getBaseRect(), -200, -100, 100, 100);
    // A 400 × 200 picture in a square frame: its centred 200 × 200.
    expectRect(wide->m_rcShapeRect, 100, 0, 200, 200);
    EXPECT_EQ(wide->m_iShape, 1);
    EXPECT_TRUE(wide->m_blResize);
    // A picture that cannot be read keeps its crop; clip-art keeps its crop.
    expectRect(lost->m_rcShapeRect, 1, 2, 3, 4);
    EXPECT_EQ(lost->m_iShape, 0);
    expectRect(clipArt->m_rcShapeRect, 1, 2, 3, 4);
    // A text moves but keeps its size, and its font follows the page width.
    expectRect(text->getPosition(), 150, 40, 120, 30);
    EXPECT_FLOAT_EQ(text->getFontSize(), 12);
    EXPECT_EQ(resized, 1);
    expectRect(line->getPosition(), -10, 10, 30, 0);
    for (const auto& object : m_list)
        EXPECT_TRUE(object->m_bValueChanged);
}

TEST_F(PageRelayout, TheSameAspectDoesNotRecrop)
{
    auto* p = photo(FOLMakeRect(-400, -100, 200, 100), m_picture);
    ASSERT_TRUE(FOLRearrangeObjects(m_list, m_canvas, {1000, 800}, {500, 400}, {}));
    expectRect(p->getPosition(), -200, -50, 100, 50);
    expectRect(p->m_rcShapeRect, 1, 2, 3, 4);
    EXPECT_EQ(p->m_iShape, 0);
}

TEST_F(PageRelayout, ObjectsMoveToTheirHalfOfASpread)
{
    struct Case {
        int position;
        FOLRect before;
        float x;
    };
    // Canvas 1000 wide from -500: a quarter is 250.
    for (const Case& c : {Case{-1, FOLMakeRect(100, 0, 200, 10), -200}, Case{-1, FOLMakeRect(-400, 0, 100, 10), -500},
                          Case{1, FOLMakeRect(100, 0, 200, 10), 300}, Case{1, FOLMakeRect(-400, 0, 100, 10), 0},
                          Case{0, FOLMakeRect(100, 0, 200, 10), 100}}) {
        SCOPED_TRACE(c.position);
        const auto shape = std::make_shared<CPaintShape>(c.before, false);
        FOLRelayoutOptions options;
        options.pagePosition = c.position;
        ASSERT_TRUE(FOLRearrangeObjects({shape}, m_canvas, {1000, 800}, {1000, 800}, options));
        EXPECT_FLOAT_EQ(shape->getPosition().origin.x, c.x);
        if (c.position == -1)
            EXPECT_LE(shape->getPosition().origin.x + shape->getPosition().size.width, 0.0f);
        // Not while an export runs or pages are imported.
        const auto kept = std::make_shared<CPaintShape>(c.before, false);
        options.keepPagePosition = true;
        ASSERT_TRUE(FOLRearrangeObjects({kept}, m_canvas, {1000, 800}, {1000, 800}, options));
        EXPECT_FLOAT_EQ(kept->getPosition().origin.x, c.before.origin.x);
    }
    // Crossing the centre line on a left page: it ends exactly at 0.
    const auto crossing = std::make_shared<CPaintShape>(FOLMakeRect(200, 0, 300, 10), false);
    FOLRelayoutOptions left;
    left.pagePosition = -1;
    ASSERT_TRUE(FOLRearrangeObjects({crossing}, m_canvas, {1000, 800}, {1000, 800}, left));
    EXPECT_FLOAT_EQ(crossing->getPosition().origin.x + crossing->getPosition().size.width, 0);
}

TEST_F(PageRelayout, UnusableSizesChangeNothing)
{
    auto* p = photo(FOLMakeRect(-400, -100, 200, 100), m_picture);
    auto* text = add(std::make_shared<CPaintText>(FOLMakeRect(300, 40, 120, 30)));
    for (const auto& [from, to] : std::vector<std::pair<FOLSize, FOLSize>>{
             {{0.5f, 800}, {500, 800}}, {{1000, 0}, {500, 800}}, {{1000, 800}, {500, NAN}}, {{1000, 800}, {0, 800}}}) {
        std::string error;
        EXPECT_FALSE(FOLRearrangeObjects(m_list, m_canvas, from, to, {}, &error));
        EXPECT_FALSE(error.empty());
    }
    expectRect(p->getPosition(), -400, -100, 200, 100);
    EXPECT_FLOAT_EQ(text->getFontSize(), 72);
    EXPECT_FALSE(p->m_bValueChanged || text->m_bValueChanged);
}

TEST_F(PageRelayout, AParentAlbumScalesEffectSizesWithinTheirLimits)
{
    const auto shape = std::make_shared<CPaintShape>(FOLMakeRect(100, 0, 200, 10), false);
    shape->setProperty(PROP_INNER_OUTLINE_SIZE, 40);
    shape->setProperty(PROP_SHADOW_DEPTH, 60);  // 120 would pass the limit: kept
    shape->setProperty(PROP_OUTER_GLOW_SIZE, 25);
    FOLRelayoutOptions options;
    options.forParentAlbum = true;
    options.pagePosition = -1;
    ASSERT_TRUE(FOLRearrangeObjects({shape}, m_canvas, {500, 400}, {1000, 400}, options));
    EXPECT_FLOAT_EQ(shape->getPosition().origin.x, 200);  // not moved to its half
    EXPECT_EQ(shape->getIntPropertyValue(PROP_INNER_OUTLINE_SIZE), 80);
    EXPECT_EQ(shape->getIntPropertyValue(PROP_SHADOW_DEPTH), 60);
    EXPECT_EQ(shape->getIntPropertyValue(PROP_OUTER_GLOW_SIZE), 50);
    EXPECT_FALSE(shape->centerOutlineData());
}

// A new resolution keeps every effect's printed width: an outline's stroke (its thickness plus
// 5 page pixels, an object's outer outline its thickness plus 2.5 beyond the edge), a line's
// width and a text's shadow follow the resolutions' ratio, rounded and held within 1 and the
// limit; glows and other objects' shadows, measured against the object's size, stay; a new
// page size alone keeps every count.
TEST_F(PageRelayout, EffectSizesFollowANewResolutionAndOnlyThat)
{
    struct Case {
        const char* name;
        FOLSize from, to;
        int oldDPI, newDPI;
        int outer, band, textShadow, line;  // expected from 3, 3, 10 and 4 pixels
    };
    const Case cases[] = {
        // 3 x 5.5 - 2.5, 3 x 8 - 5.
        {"100 to 300 DPI", {800, 600}, {2400, 1800}, 100, 300, 14, 19, 30, 12},
        // An outline thinner than the margin keeps a pixel.
        {"300 to 100 DPI", {2400, 1800}, {800, 600}, 300, 100, 1, 1, 3, 1},
        // 7.2 and 2.88 rounded, not truncated.
        {"100 to 72 DPI", {800, 600}, {576, 432}, 100, 72, 1, 1, 7, 3},
        // 120 pixels would pass the shadow's limit of 100.
        {"100 to 1200 DPI", {800, 600}, {9600, 7200}, 100, 1200, 64, 91, 100, 48},
        {"size alone", {800, 600}, {1000, 500}, 100, 100, 3, 3, 10, 4},
        {"the page's own resolution", {800, 600}, {1000, 500}, 0, 100, 3, 3, 10, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_list.clear();
        m_canvas.setDPI(c.newDPI);
        auto* shape = add(std::make_shared<CPaintShape>(FOLMakeRect(-100, -50, 200, 100), false));
        shape->setProperty(PROP_OUTER_OUTLINE_SIZE, 3);
        shape->setProperty(PROP_SHADOW_DEPTH, 10);
        shape->setProperty(PROP_OUTER_GLOW_SIZE, 12);
        auto* framed = photo(FOLMakeRect(-200, -150, 400, 300), m_picture);
        framed->setProperty(PROP_INNER_OUTLINE_SIZE, 3);
        framed->setProperty(PROP_CENTER_OUTLINE_SIZE, 3);
        framed->setProperty(PROP_INNER_GLOW_SIZE, 12);
        auto* text = add(std::make_shared<CPaintText>(FOLMakeRect(-300, 100, 120, 30)));
        text->setProperty(PROP_OUTER_OUTLINE_SIZE, 3);
        text->setProperty(PROP_SHADOW_DEPTH, 10);
        auto* line = add(std::make_shared<CPaintLine>(FOLMakeRect(0, 100, 300, 0)));
        line->setLineProperty(PROP_LINE_SIZE, 4);
        FOLRelayoutOptions options;
        options.oldDPI = c.oldDPI;
        ASSERT_TRUE(FOLRearrangeObjects(m_list, m_canvas, c.from, c.to, options));
        EXPECT_EQ(shape->getIntPropertyValue(PROP_OUTER_OUTLINE_SIZE), c.outer);
        EXPECT_EQ(shape->getIntPropertyValue(PROP_SHADOW_DEPTH), 10);
        EXPECT_EQ(shape->getIntPropertyValue(PROP_OUTER_GLOW_SIZE), 12);
        EXPECT_EQ(framed->getIntPropertyValue(PROP_INNER_OUTLINE_SIZE), c.band);
        EXPECT_EQ(framed->getIntPropertyValue(PROP_CENTER_OUTLINE_SIZE), c.band);
        EXPECT_EQ(framed->getIntPropertyValue(PROP_INNER_GLOW_SIZE), 12);
        EXPECT_EQ(text->getIntPropertyValue(PROP_OUTER_OUTLINE_SIZE), c.band);
        EXPECT_EQ(text->getIntPropertyValue(PROP_SHADOW_DEPTH), c.textShadow);
        EXPECT_EQ(line->getLineProperty(PROP_LINE_SIZE), c.line);
        EXPECT_FALSE(shape->innerOutlineData()) << "no effect is added";
    }
}

TEST_F(PageRelayout, AParentAlbumPageOfHalfTheSizeHalvesPositionsAndSizes)
{
    // A source page of 2362 x 2362 pixels onto a parent page of 1181 x 1181.
    m_canvas.setCanvasSize({1181, 1181});
    const auto shape = std::make_shared<CPaintShape>(FOLMakeRect(200, -300, 400, 600), false);
    const auto corner = std::make_shared<CPaintShape>(FOLMakeRect(-1181, -1181, 100, 50), false);
    FOLRelayoutOptions options;
    options.forParentAlbum = true;
    ASSERT_TRUE(FOLRearrangeObjects({shape, corner}, m_canvas, {2362, 2362}, {1181, 1181}, options));
    expectRect(shape->getPosition(), 100, -150, 200, 300);
    expectRect(corner->getPosition(), -590.5f, -590.5f, 50, 25);
}

TEST_F(PageRelayout, MirroringReflectsAboutTheCentreAndTwiceRestoresEverything)
{
    auto* p = photo(FOLMakeRect(10, 20, 100, 50), m_picture);
    p->setProperty(PROP_ROTATION_ANGLE, 30);
    p->setProperty(PROP_SKEW_DELTA_X, 5);
    p->updateBaseRect();
    auto* text = add(std::make_shared<CPaintText>(FOLMakeRect(-300, 100, 120, 30)));
    auto* shape = add(std::make_shared<CPaintShape>(FOLMakeRect(-500, -400, 250, 40), false));
    const FOLRect photoBase = p->getBaseRect();

    FOLFlipObjectArrangements(m_list, m_canvas, 0, 1);
    expectRect(p->getPosition(), -110, 20, 100, 50);
    EXPECT_EQ(p->getIntPropertyValue(PROP_ROTATION_ANGLE), -30);
    EXPECT_EQ(p->getIntPropertyValue(PROP_SKEW_DELTA_X), -5);
    EXPECT_TRUE(p->getFlipObjectFlag());
    expectRect(text->getPosition(), 180, 100, 120, 30);
    expectRect(shape->getPosition(), 250, -400, 250, 40);

    FOLFlipObjectArrangements(m_list, m_canvas, 0, 1);
    expectRect(p->getPosition(), 10, 20, 100, 50);
    expectRect(p->getBaseRect(), photoBase.origin.x, photoBase.origin.y, photoBase.size.width, photoBase.size.height);
    EXPECT_EQ(p->getIntPropertyValue(PROP_ROTATION_ANGLE), 30);
    EXPECT_EQ(p->getIntPropertyValue(PROP_SKEW_DELTA_X), 5);
    EXPECT_FALSE(p->getFlipObjectFlag() || text->getFlipObjectFlag() || shape->getFlipObjectFlag());
    expectRect(text->getPosition(), -300, 100, 120, 30);

    FOLFlipObjectArrangements(m_list, m_canvas, 1, 1);
    expectRect(text->getPosition(), -300, -130, 120, 30);
    expectRect(shape->getPosition(), -500, 360, 250, 40);
}

TEST_F(PageRelayout, ANewPictureFillsTheFrameOrChangesNothing)
{
    auto* p = photo(FOLMakeRect(0, 0, 100, 100), m_dir.path() + "/old.png");
    EXPECT_FALSE(FOLReplacePhotoPicture(*p, (m_dir.path() + "/gone.png").toStdString()));
    EXPECT_EQ(p->getPhotoFileName(), (m_dir.path() + "/old.png").toStdString());
    expectRect(p->m_rcShapeRect, 1, 2, 3, 4);
    ASSERT_TRUE(FOLReplacePhotoPicture(*p, m_picture.toStdString()));
    EXPECT_EQ(p->getPhotoFileName(), m_picture.toStdString());
    expectRect(p->m_rcShapeRect, 100, 0, 200, 200);
    EXPECT_EQ(p->m_iShape, 1);
}

// A block of text on a page that becomes wider and flatter (8 x 6 to 10 x 5 inches): its
// letters follow the printed width, and its box grows with them in both directions, so
// every line it showed is still shown; a turned block's base rectangle alike. Counted at
// another resolution too, the box follows the pixels and the point size the inches.
TEST_F(PageRelayout, ABlocksBoxGrowsWithItsLettersOnAPageOfAnotherShape)
{
    struct Case {
        FOLSize from, to;
        int oldDPI, newDPI;
        float box, points;  // the box's and the point size's factors
    };
    for (const Case& c : {Case{{800, 600}, {1000, 500}, 100, 100, 1.25f, 1.25f},
                          Case{{800, 600}, {3000, 1500}, 100, 300, 3.75f, 1.25f},
                          Case{{800, 600}, {2400, 1800}, 100, 300, 3.0f, 1.0f}}) {
        SCOPED_TRACE(std::to_string(c.to.width) + " at " + std::to_string(c.newDPI));
        m_list.clear();
        m_canvas.setDPI(c.newDPI);
        auto* block = add(std::make_shared<CPaintMultiLineText>(FOLMakeRect(-380, -280, 340, 100)));
        block->setBaseRect(block->getPosition());
        block->setFontSize(20);
        auto* turned = add(std::make_shared<CPaintMultiLineText>(FOLMakeRect(40, 100, 200, 80)));
        turned->setBaseRect(FOLMakeRect(50, 110, 180, 60));
        turned->setProperty(PROP_ROTATION_ANGLE, 15);
        FOLRelayoutOptions options;
        options.oldDPI = c.oldDPI;
        options.keepPagePosition = true;
        ASSERT_TRUE(FOLRearrangeObjects(m_list, m_canvas, c.from, c.to, options));
        const float fx = c.to.width / c.from.width, fy = c.to.height / c.from.height;
        EXPECT_NEAR(block->getFontSize(), 20 * c.points, 1e-3);
        const FOLRect r = block->getPosition();
        EXPECT_NEAR(r.origin.x, -380 * fx, 1e-2);
        EXPECT_NEAR(r.origin.y, -280 * fy, 1e-2);
        EXPECT_NEAR(r.size.width, 340 * c.box, 1e-2);
        EXPECT_NEAR(r.size.height, 100 * c.box, 1e-2) << "the box follows its letters";
        EXPECT_NEAR(turned->getBaseRect().size.height, 60 * c.box, 1e-2);
        EXPECT_NEAR(turned->getBaseRect().size.width, 180 * c.box, 1e-2);
    }
}

// A text's point size follows the printed width, truncated to a whole point as a size change
// truncates it; but the page's pixel widths give the printed width only to within a pixel, so a
// change of resolution alone, whatever the unit the page was given in, keeps every point.
TEST_F(PageRelayout, ATextKeepsItsWholePointSizeAcrossAChangeOfResolutionAlone)
{
    struct Case {
        const char* name;
        FOLSize from, to;
        int oldDPI, newDPI;
        float points, expected;
    };
    const Case cases[] = {
        {"8 in, 100 to 72 DPI", {800, 600}, {576, 432}, 100, 72, 20, 20},
        {"8 in, 100 to 300 DPI", {800, 600}, {2400, 1800}, 100, 300, 18, 18},
        // 20 cm: 2362.2 pixels at 300 DPI, kept as 2362; 1574.8 at 200 (the page in front
        // is given the width before its fraction is dropped, a closed page after).
        {"20 cm, 300 to 200 DPI, in front", {2362, 1574}, {1574.8f, 1049.9f}, 300, 200, 18, 18},
        {"20 cm, 300 to 200 DPI, closed", {2362, 1574}, {1574, 1049}, 300, 200, 18, 18},
        {"A4, 300 to 72 DPI", {2480, 3507}, {595.3f, 841.9f}, 300, 72, 12, 12},
        {"20 cm, 96 to 72 DPI", {755, 566}, {566.9f, 425.2f}, 96, 72, 18, 18},
        // A printed width that really changes still truncates.
        {"8 to 10 in at 100 DPI", {800, 600}, {1000, 500}, 100, 100, 18, 22},
        {"8 in at 100 to 10 in at 300 DPI", {800, 600}, {3000, 1500}, 100, 300, 18, 22},
        {"8 to 6.4 in at 100 DPI", {800, 600}, {640, 480}, 100, 100, 19, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_list.clear();
        m_canvas.setDPI(c.newDPI);
        auto* text = add(std::make_shared<CPaintText>());
        text->setTextString("Lettering");
        text->setFontSize(c.points);
        text->setPosition(FOLMakeRect(-100, 50, 300, 60));
        text->setBaseRect(text->getPosition());
        FOLRelayoutOptions options;
        options.oldDPI = c.oldDPI;
        options.keepPagePosition = true;
        ASSERT_TRUE(FOLRearrangeObjects(m_list, m_canvas, c.from, c.to, options));
        EXPECT_EQ(text->getFontSize(), c.expected);
    }
}

namespace {

// The page as the block draws on it (origin at the page's centre), clipped to the page.
QImage drawnOnPage(CPaintMultiLineText& block, FOLSize page, int dpi)
{
    QImage image(int(page.width), int(page.height), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.translate(page.width / 2, page.height / 2);
    block.Burn(painter, 8, dpi);
    return image;
}

// Runs of inked rows: the lines of a text whose letters have neither ascenders nor descenders.
int inkedLines(const QImage& image)
{
    int lines = 0;
    bool inLine = false;
    for (int y = 0; y < image.height(); ++y) {
        bool inked = false;
        for (int x = 0; x < image.width() && !inked; ++x)
            inked = qGray(image.pixel(x, y)) < 160;
        lines += inked && !inLine;
        inLine = inked;
    }
    return lines;
}

} // namespace

// A block that showed all its lines on an 8 x 6 inch page still shows every one of them, whole
// and inside the page, once the page is 10 x 5 inches, wherever it stood: at the top, at the
// bottom edge, or filling the page's height (where its letters must shrink to fit, so its
// lines may join); at the same and at another resolution.
TEST_F(PageRelayout, EveryLineABlockShowedIsStillShownInsideAPageOfAnotherShape)
{
    EnsureGuiApplication();
    const std::string words = "an amounsome crew numerous cross arms ever more vaxes 'one' sums or mason raven "
                              "eon warm saucer romance scene versus zero common";
    struct Case {
        const char* where;
        float top, height;  // of the old box; 0 height: just what its lines need
        FOLSize to;
        int newDPI;
        bool shrinks = false;
    };
    const FOLSize from{800, 600};
    for (const Case& c : {Case{"near the top", -280, 0, {1000, 500}, 100},
                          Case{"at the bottom edge", 0, 0, {1000, 500}, 100},
                          Case{"at the bottom edge, 300 DPI", 0, 0, {3000, 1500}, 300},
                          Case{"filling the page", -295, 590, {1000, 500}, 100, true},
                          Case{"filling the page, 300 DPI", -295, 590, {3000, 1500}, 300, true}}) {
        SCOPED_TRACE(c.where);
        m_list.clear();
        auto* block = add(std::make_shared<CPaintMultiLineText>(FOLMakeRect(-370, c.top, 340, 100)));
        block->setTextString(words);
        block->setFontSize(c.height > 0 ? 30 : 20);
        block->m_iTextAllignMent = CPaintMultiLineText::kAlignLeft;
        const QRectF needed = QFontMetricsF(block->fontForResolution(100))
                                  .boundingRect(QRectF(0, 0, 340, 1e5), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                                                QString::fromStdString(words));
        const float height = c.height > 0 ? c.height : float(std::ceil(needed.height()));
        const float top = c.height > 0 ? c.top : 300 - height - 2;
        block->setPosition(FOLMakeRect(-370, top, 340, height));
        block->setBaseRect(block->getPosition());
        m_canvas.setCanvasSize(from);
        m_canvas.setDPI(100);
        const int before = inkedLines(drawnOnPage(*block, from, 100));
        ASSERT_GE(before, 3);
        ASSERT_LE(needed.height(), height) << "the fixture shows all its lines";

        m_canvas.setCanvasSize(c.to);
        m_canvas.setDPI(c.newDPI);
        FOLRelayoutOptions options;
        options.oldDPI = 100;
        options.keepPagePosition = true;
        ASSERT_TRUE(FOLRearrangeObjects(m_list, m_canvas, from, c.to, options));

        const FOLRect r = block->getPosition();
        EXPECT_GE(r.origin.x, -c.to.width / 2);
        EXPECT_GE(r.origin.y, -c.to.height / 2);
        EXPECT_LE(r.origin.x + r.size.width, c.to.width / 2);
        EXPECT_LE(r.origin.y + r.size.height, c.to.height / 2) << "the box stays on the page";
        const QImage after = drawnOnPage(*block, c.to, c.newDPI);
        if (c.shrinks)
            EXPECT_LE(inkedLines(after), before) << "a line wraps anew";
        else
            EXPECT_EQ(inkedLines(after), before);
        // Drawn again in a box with room to spare: nothing more appears, so nothing was cut.
        block->setPosition(FOLMakeRect(r.origin.x, r.origin.y, r.size.width, 1e5f));
        EXPECT_EQ(drawnOnPage(*block, c.to, c.newDPI), after) << "the box cuts off part of its lines";
    }
}
