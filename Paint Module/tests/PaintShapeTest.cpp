/*
 * Exercises CPaintShape against a headless application context that the fixture installs as the
 * shared one before a test builds its shapes, because their constructors read the user's fill
 * preferences from it. Most tests build a shape from a page rectangle, change its kind, fill or
 * handles, and then read the result from accessors or from the pixels that getBitmap leaves in
 * m_pBmpImage. Drawn pictures are sampled at chosen pixels, and two of them are also compared with
 * stored golden images. The last tests send a shape with unusual values through undo copies and
 * the archive and compare both sides member by member. Preferences live in the context, so they
 * persist between the steps of one test but not from one test to the next.
 */
#include "CHeadlessApplicationContext.h"
#include "support/Golden.h"
#include "support/TestContext.h"
#include "CPaintShape.h"
#include "CxFile.h"
#include "FOLArchiver.h"
#include "FOLMacCMBitmap.h"
#include "FOLQImageBridge.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

namespace fs = std::filesystem;

namespace {

const QColor kRed = QColor::fromRgbF(1, 0, 0, 1);
const QColor kBlue = QColor::fromRgbF(0, 0, 1, 1);
const QColor kBlack = QColor::fromRgbF(0, 0, 0, 1);

// Quarters red (top left), green (top right), blue (bottom left) and yellow (bottom
// right) as the page view shows the picture, so a mirrored or upside-down fill shows.
QImage quarteredPicture(int w, int h)
{
    // The format has no alpha channel, so the texture is opaque throughout. Transparent pixels in
    // a textured shape therefore come from its outline, not from the texture.
    QImage image(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Integer halves: in the 60 × 40 texture, columns 0 to 29 are left and rows 0 to 19
            // are top, with row 0 the uppermost row of a QImage.
            const bool left = x < w / 2, top = y < h / 2;
            image.setPixelColor(x, y, top ? (left ? Qt::red : Qt::green) : (left ? Qt::blue : Qt::yellow));
        }
    return image;
}

QImage pictureOf(const CPaintShape& shape)
{
    // Before getBitmap has succeeded there may be no bitmap, and the result is a null image with
    // no pixels to sample. The tests therefore assert on getBitmap before they call this.
    return shape.m_pBmpImage ? FOLImageFromBitmap(*shape.m_pBmpImage) : QImage();
}

bool near(const QColor& a, const QColor& b, int tolerance = 40)
{
    // The limit is inclusive and holds for each channel on its own: with the default, 215 passes
    // for 255 and 214 does not. Alpha counts too, so a transparent pixel does not pass for an
    // opaque one of the same colour.
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

std::vector<uint8_t> archiveOf(const CPaintShape& shape)
{
    // A new writer for each call, so the bytes hold this one shape and a reader must be at its end
    // once the shape is decoded.
    FOLArchiveWriter writer;
    shape.encodeWithCoder(writer);
    return writer.toBytes();
}

// GoogleTest builds a new fixture object for each test, which gives every test its own directory,
// context and preferences.
class PaintShape : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body, so no test runs with half of this in
        // place. TearDown still runs.
        ASSERT_TRUE(m_dir.isValid());
        const fs::path root = m_dir.path().toStdString();
        CHeadlessApplicationContext::Options options = TestContextOptions(m_dir);
        m_context = std::make_unique<CHeadlessApplicationContext>(options);
        // The shared pointer is a plain one and m_context keeps ownership. It has to be set before
        // the first shape is constructed.
        CApplicationContext::setShared(m_context.get());
        m_texture = (root / "quarters.png").string();
        // The texture has to exist as a real file, since shapes are given its path and one test
        // also changes its modification time and deletes it.
        auto bitmap = FOLBitmapFromImage(quarteredPicture(60, 40));
        ASSERT_TRUE(bitmap);
        ASSERT_TRUE(bitmap->saveImageToFile(m_texture, 4, 100));
    }
    // Runs before the members are destroyed, so the shared pointer is cleared while the context
    // still exists.
    void TearDown() override { CApplicationContext::setShared(nullptr); }

    // This setting is written as a profile integer under a section, not through setPrefrenceInfo
    // like the fill choices. It affects the screen bitmaps of ordinary shapes.
    void setWorkingBitmapSize(int value) { m_context->writeProfileInt("Preferences", "WorkingBitmapSize", value); }

    // A rounded rectangle filled with the quartered texture, tiled.
    std::unique_ptr<CPaintShape> texturedRoundRect()
    {
        // Three times the 60 × 40 texture on both sides, so texture and shape have the same
        // proportions, and the screen bitmap, at a third, is again 60 × 40.
        auto shape = std::make_unique<CPaintShape>(FOLMakeRect(-90, -60, 180, 120), false);
        shape->setEnumShape(SHAPE_ROUND_RECTANGLE);
        shape->setRoundness(QPointF(80, 60));
        shape->setPatternTypeForFill(FILL_TYPE_TEXTURE);
        shape->setPatternArgumentForFill(m_texture, BRUSH_MODE_TILED, 40, 30);
        return shape;
    }

    std::unique_ptr<CPaintShape> radialEllipse()
    {
        auto shape = std::make_unique<CPaintShape>(FOLMakeRect(10, 20, 150, 100), false);
        shape->setEnumShape(SHAPE_ELLIPSE);
        shape->setPatternTypeForFill(FILL_TYPE_GRADIENT);
        shape->setPatternArgumentForFill(GRADIENT_INSIDE_RADIAL, kRed, kBlue, BRUSH_MODE_NORMAL, 0, 0);
        return shape;
    }

    // Declared before the context, so it is destroyed after it and the directory outlives
    // everything the context may still use.
    QTemporaryDir m_dir;
    std::unique_ptr<CHeadlessApplicationContext> m_context;
    std::string m_texture;
};

// Antialiased edges and texture sampling may move a little between platforms.
const GoldenTolerance kShapeTolerance{24, 1.0 / 50};

} // namespace

// --- creation ----------------------------------------------------------------------------------

TEST_F(PaintShape, NewShapeTakesItsFillFromTheUsersChoicesWithoutChangingThem)
{
    struct Case {
        const char* name;
        std::map<std::string, QVariant> prefs;
        // -1 stands for a shape without a fill pattern, which is what an unknown mode leads to.
        int fillType;  // by pattern class
        // An invalid colour means that the row does not check it.
        QColor first;
    };
    const QColor green = QColor::fromRgbF(0, 1, 0, 1);
    // Without any choice the fill is solid red, but texture mode without a path falls back to
    // solid black, so the two defaults must not be merged. The gradient row is asked for its solid
    // colour as well and has to answer red.
    const std::vector<Case> cases = {
        {"no choice", {}, FILL_TYPE_SOLID, kRed},
        {"solid", {{"PrevFillModeForSHAPES", 0}, {"PrevSoildColorForSHAPES", green}}, FILL_TYPE_SOLID, green},
        {"gradient", {{"PrevFillModeForSHAPES", 1}}, FILL_TYPE_GRADIENT, kRed},
        {"texture without path", {{"PrevFillModeForSHAPES", 2}}, FILL_TYPE_SOLID, kBlack},
        {"texture", {{"PrevFillModeForSHAPES", 2}, {"PrevTextureFileNameInShapes", QString("/t/oak.png")}},
         FILL_TYPE_TEXTURE, QColor()},
        {"unknown mode", {{"PrevFillModeForSHAPES", 7}}, -1, QColor()},
    };
    for (const Case& c : cases) {
        // All rows share one context, so the keys are cleared first. Otherwise the green of the
        // second row would still be there for the gradient row, which expects red.
        for (const char* key : {"PrevFillModeForSHAPES", "PrevSoildColorForSHAPES", "PrevTextureFileNameInShapes"})
            m_context->setPrefrenceInfo(key, QVariant());
        for (const auto& [key, value] : c.prefs)
            m_context->setPrefrenceInfo(key, value);
        CPaintShape shape(FOLMakeRect(0, 0, 90, 60), false);
        EXPECT_EQ(shape.getFillType(), c.fillType) << c.name;
        if (c.first.isValid()) {
            EXPECT_EQ(shape.getShapeSolidColor(), c.first) << c.name;
        }
        // Drawing comes before the preferences are compared, so neither the constructor nor
        // getBitmap may write to them. It has to succeed for the unknown mode too, and for the
        // texture path, which this test does not create as a file.
        ASSERT_TRUE(shape.getBitmap(false, 8)) << c.name;
        for (const auto& [key, value] : c.prefs)
            EXPECT_EQ(m_context->getPrefrenceInfo(key), value) << c.name << " " << key;
    }
    // The gradient's defaults: blue end, mode 9001, untiled.
    m_context->setPrefrenceInfo("PrevFillModeForSHAPES", 1);
    CPaintShape gradient(FOLMakeRect(0, 0, 90, 60), false);
    EXPECT_EQ(gradient.getShapeGradientEndColor(), kBlue);
    EXPECT_EQ(gradient.getShapeGradientFillMode(), GRADIENT_HORIZONTAL);
    EXPECT_EQ(gradient.getFillPattern()->m_iBrushMode, BRUSH_MODE_NORMAL);
    m_context->setPrefrenceInfo("PrevFillModeForSHAPES", 2);
    m_context->setPrefrenceInfo("PrevTextureFileNameInShapes", QString("/t/oak.png"));
    EXPECT_EQ(CPaintShape(FOLMakeRect(0, 0, 9, 9), false).getStringPropertyValue(PROP_TEXTURE_FILE), "/t/oak.png");
}

TEST_F(PaintShape, OrdinaryShapesGetOpacityAndAThinOuterOutlineBackgroundsDoNot)
{
    CPaintShape shape(FOLMakeRect(0, 0, 90, 60), false);
    ASSERT_TRUE(shape.alphaData());
    EXPECT_EQ(shape.getIntPropertyValue(PROP_ALPHA_OPACITY), 100);
    ASSERT_TRUE(shape.outerOutlineData());
    EXPECT_EQ(shape.getIntPropertyValue(PROP_OUTER_OUTLINE_SIZE), 1);
    EXPECT_EQ(shape.getColorPropertyValue(PROP_OUTER_OUTLINE_COLOR), kBlack);
    // The starting roundness is larger than the 90 × 60 shape itself, so the stored value is not
    // cut down to the shape's size on construction.
    EXPECT_EQ(shape.getRoundness(), QPointF(400, 400));

    CPaintShape background(FOLMakeRect(-50, -40, 100, 80), true);
    // The property map is where opacity and outline records live, so a background starts without
    // any, although the same constructor builds both sorts.
    EXPECT_TRUE(background.getObjectProperties().empty());
    EXPECT_EQ(background.getFillType(), FILL_TYPE_SOLID);
}

// --- kinds, handles and hit tests -------------------------------------------------------------------

TEST_F(PaintShape, KindsDecideHandlesPointTestAndDrawing)
{
    struct Case {
        int kind;
        int handles;
        bool hitAtCentre, hitInCorner;
        bool draws;
    };
    // Only the rounded rectangle has a ninth handle, the one for its roundness. The corner test at
    // (2, 2) misses the ellipse: with centre (50, 30) and radii 50 and 30, 0.96² + 0.93² is about
    // 1.8, well above 1. Kinds that cannot be drawn are also never hit, yet they keep eight
    // handles.
    const Case cases[] = {
        {SHAPE_RECTANGLE, 8, true, true, true},      {SHAPE_ROUND_RECTANGLE, 9, true, false, true},
        {SHAPE_ELLIPSE, 8, true, false, true},       {3, 8, false, false, false},
        {4, 8, false, false, false},                 {99, 8, false, false, false},
    };
    for (const Case& c : cases) {
        CPaintShape shape(FOLMakeRect(0, 0, 100, 60), false);
        shape.setEnumShape(c.kind);
        EXPECT_EQ(shape.getHandleCount(), c.handles) << c.kind;
        EXPECT_EQ(shape.Intersects(FOLMakeRect(50, 30, 1, 1)), c.hitAtCentre) << c.kind;
        EXPECT_EQ(shape.Intersects(FOLMakeRect(2, 2, 1, 1)), c.hitInCorner) << c.kind;
        EXPECT_FALSE(shape.Intersects(FOLMakeRect(200, 200, 5, 5))) << c.kind;
        // Kinds that draw nothing still get a bitmap of the full size. It is just transparent at
        // the centre.
        ASSERT_TRUE(shape.getBitmap(true, 8)) << c.kind;
        const QImage picture = pictureOf(shape);
        ASSERT_EQ(picture.size(), QSize(100, 60)) << c.kind;
        EXPECT_EQ(picture.pixelColor(50, 30).alpha() > 0, c.draws) << c.kind;
    }
    // Kinds 3 and 4 answer handle 2 where a line has it.
    CPaintShape odd(FOLMakeRect(0, 0, 100, 60), false);
    odd.setEnumShape(3);
    // The handle lies 4 outside the corner at x = 100, y = 0. On a rectangle, handle 2 belongs to
    // the opposite y + h edge, as the resizing cases below show.
    EXPECT_EQ(odd.getHandle(2).x, 104.0f);
    EXPECT_EQ(odd.getHandle(2).y, -4.0f);
}

TEST_F(PaintShape, RoundnessHandleSitsAtHalfTheRoundnessAndIsDraggedWithinLimits)
{
    CPaintShape shape(FOLMakeRect(0, 0, 100, 80), false);
    shape.setEnumShape(SHAPE_ROUND_RECTANGLE);
    shape.setRoundness(QPointF(30, 20));
    // The distances are taken from the right edge and from the y = 0 edge: 100 - 30 / 2 = 85 and 0
    // + 20 / 2 = 10.
    EXPECT_EQ(shape.getHandle(9).x, 85.0f);
    EXPECT_EQ(shape.getHandle(9).y, 10.0f);

    struct Drag {
        FOLPoint to;
        QPointF roundness;
    };
    // A drag reverses that sum: at (95, 30) the pointer is 5 from the right and 30 from y = 0,
    // which gives (10, 60). At 99.5 it is only 0.5 away and is taken as 10, which gives 20. At x =
    // 20 the distance of 80 is held at half the width, 50, which gives 100.
    const Drag drags[] = {
        {{99.5f, 30}, {20, 60}},  // at the right edge: 10 in from it
        {{95, 30}, {10, 60}},
        {{20, 30}, {100, 60}},    // not past the middle
        {{60, 0.5f}, {80, 20}},   // at the bottom edge: 10 in from it
        {{60, 70}, {80, 80}},     // not past the middle
    };
    // The drags run one after another on the same shape, so each result must depend on the pointer
    // alone and not on the roundness before it. The handle keeps its number 9, since it has no
    // opposite one to turn into.
    for (const Drag& d : drags) {
        EXPECT_EQ(shape.moveHandleTo(9, d.to, 1), 9);
        EXPECT_EQ(shape.getRoundness(), d.roundness) << d.to.x << ", " << d.to.y;
    }
    EXPECT_EQ(shape.m_rcPosition, FOLMakeRect(0, 0, 100, 80));

    // A rotated shape keeps its corners.
    shape.setProperty(PROP_ROTATION_ANGLE, 30);
    // Unrotated, this point gives (10, 60). Here the values of the last drag, (80, 80), have to
    // remain.
    shape.moveHandleTo(9, FOLPoint{95, 30}, 1);
    EXPECT_EQ(shape.getRoundness(), QPointF(80, 80));
}

TEST_F(PaintShape, SelectedHitTestLeavesTheInsideToMovingExceptForTheRoundnessHandle)
{
    // At 72 DPI and zoom 1 the handle squares of a rounded rectangle below 400 on both
    // sides reach about 26 from their centres, well into the shape.
    CPaintShape shape(FOLMakeRect(0, 0, 300, 200), false);
    shape.setEnumShape(SHAPE_ROUND_RECTANGLE);
    shape.setRoundness(QPointF(100, 100));
    EXPECT_EQ(shape.hitTest(FOLPoint{-6, 206}, 1, false, true, 0, 72), 1);  // handle 1, outside
    EXPECT_EQ(shape.hitTest(FOLPoint{1, 199}, 1, false, true, 0, 72), 0);   // its square, inside
    // The roundness handle is at (300 - 50, 0 + 50) = (250, 50), so this point is 5 from it on
    // both axes.
    EXPECT_EQ(shape.hitTest(FOLPoint{255, 55}, 1, false, true, 0, 72), 9);  // roundness, inside
    // For a selected shape, 0 is the answer both here in the middle and for the next point, far
    // outside. A caller cannot tell the two apart from this value alone.
    EXPECT_EQ(shape.hitTest(FOLPoint{150, 100}, 1, false, true, 0, 72), 0);
    EXPECT_EQ(shape.hitTest(FOLPoint{500, 100}, 1, false, true, 0, 72), 0);
    // Unselected: the left and top (y + h) edges belong to the shape, the others do not.
    EXPECT_EQ(shape.hitTest(FOLPoint{0, 200}, 1, false, false, 0, 72), 1);
    // With x = 0 and y = 200 inside but x = 300 and y = 0 outside, two shapes that share an edge
    // do not both claim a point on it.
    EXPECT_EQ(shape.hitTest(FOLPoint{300, 100}, 1, false, false, 0, 72), 0);
    EXPECT_EQ(shape.hitTest(FOLPoint{150, 0}, 1, false, false, 0, 72), 0);
    // Without a resolution the squares still have a size.
    EXPECT_EQ(shape.hitTest(FOLPoint{-6, 206}, 1, false, true, 0, 0), 1);
    // A large one has small squares: the inside is free for the roundness handle.
    shape.m_rcPosition = FOLMakeRect(0, 0, 500, 200);
    // The width of 500 is no longer below 400, which is what switches to the small squares, even
    // though the height stays at 200.
    EXPECT_EQ(shape.hitTest(FOLPoint{1, 199}, 1, false, true, 0, 72), 0);
    EXPECT_EQ(shape.hitTest(FOLPoint{-6, 206}, 1, false, true, 0, 72), 1);
    // 20 away from the corner on both axes: within the reach of about 26 that the large squares
    // have, but beyond the small ones.
    EXPECT_EQ(shape.hitTest(FOLPoint{-20, 220}, 1, false, true, 0, 72), 0);
}

// --- resizing ---------------------------------------------------------------------------------------

TEST_F(PaintShape, HandleDragsMoveTheirEdgesAndMirrorWhenCrossingTheOppositeOne)
{
    struct Case {
        int handle;
        FOLPoint to;
        FOLRect result;
        // The number of the handle that the pointer holds after the move. A drag that goes on must
        // use it instead of the one it began with.
        int answer;
    };
    // Handles run round the shape from 1 at the left end of the y + h edge: 1 to 3 move that edge,
    // 3 to 5 the right one and 5 to 7 the y edge. An edge handle ignores the other coordinate,
    // hence the 999s. Handle 5 dragged to (-30, 10) crosses x = 0, so the old left edge becomes
    // the right one: x runs from -30 to 0 and y from 10 to 50, and the pointer now holds handle 7.
    const Case cases[] = {
        {1, {-10, 70}, FOLMakeRect(-10, 0, 110, 70), 1},
        {3, {120, 80}, FOLMakeRect(0, 0, 120, 80), 3},
        {4, {150, 999}, FOLMakeRect(0, 0, 150, 50), 4},
        {6, {999, 10}, FOLMakeRect(0, 10, 100, 40), 6},
        {5, {-30, 10}, FOLMakeRect(-30, 10, 30, 40), 7},   // past the left edge
        {2, {50, -20}, FOLMakeRect(0, -20, 100, 20), 6},   // past the bottom edge
        {7, {130, 70}, FOLMakeRect(100, 50, 30, 20), 3},   // past both
    };
    for (const Case& c : cases) {
        CPaintShape shape(FOLMakeRect(0, 0, 100, 50), false);
        EXPECT_EQ(shape.moveHandleTo(c.handle, c.to, 1), c.answer) << c.handle;
        EXPECT_EQ(shape.m_rcPosition, c.result) << c.handle;
        // The base rectangle has to follow the position, mirrored drags included, or the two would
        // disagree after a resize.
        EXPECT_EQ(shape.m_rcBaseRect, c.result) << c.handle;
        EXPECT_TRUE(shape.m_bFromMoveHandleTo);
    }
}

TEST_F(PaintShape, ResizeIsRefusedWhenLockedProportionalOrTooSmallForTheBitmap)
{
    CPaintShape locked(FOLMakeRect(0, 0, 100, 50), false);
    // A refused drag leaves the rectangle alone and answers with the handle it was given.
    locked.m_bLock = true;
    EXPECT_EQ(locked.moveHandleTo(4, FOLPoint{200, 0}, 1), 4);
    EXPECT_EQ(locked.m_rcPosition, FOLMakeRect(0, 0, 100, 50));

    m_context->setAlbumOpen(true);
    m_context->setProportionChecked(true);
    CPaintShape proportional(FOLMakeRect(0, 0, 100, 50), false);
    // With proportions on, an edge handle is refused because it would change one side alone. A
    // corner is let through, but moveHandleTo does not enforce the ratio itself: the 2 : 1 shape
    // below becomes 200 × 60 as asked.
    EXPECT_EQ(proportional.moveHandleTo(4, FOLPoint{200, 0}, 1), 4);
    EXPECT_EQ(proportional.m_rcPosition, FOLMakeRect(0, 0, 100, 50));
    EXPECT_EQ(proportional.moveHandleTo(3, FOLPoint{200, 60}, 1), 3);
    EXPECT_EQ(proportional.m_rcPosition, FOLMakeRect(0, 0, 200, 60));
    // Switched off again because the context is shared with the next shape, which is to meet the
    // bitmap limit alone.
    m_context->setProportionChecked(false);

    // A 300-pixel bitmap refuses widths below 60; the drag keeps its handle.
    CPaintShape big(FOLMakeRect(0, 0, 300, 300), false);
    // The limit depends on the bitmap, so it has to be drawn first. The shapes of the test above
    // have none and may shrink to a width of 30.
    ASSERT_TRUE(big.getBitmap(true, 8));
    // Crossing the left edge to -40 would leave a width of 40, below 60, so nothing moves and the
    // handle is not mirrored. At -70 the width is 70, and handle 5 turns into 7.
    EXPECT_EQ(big.moveHandleTo(5, FOLPoint{-40, 0}, 1), 5);
    EXPECT_EQ(big.m_rcPosition, FOLMakeRect(0, 0, 300, 300));
    EXPECT_EQ(big.moveHandleTo(5, FOLPoint{-70, 0}, 1), 7);
    EXPECT_EQ(big.m_rcPosition, FOLMakeRect(-70, 0, 70, 300));
}

// --- bitmaps ----------------------------------------------------------------------------------------

TEST_F(PaintShape, BitmapSizeFollowsExportBackgroundAndWorkingBitmapSize)
{
    struct Case {
        bool background, exportPath;
        int workingSize;  // 0 stored as 0; -1 not stored
        QSize size;
    };
    // Of a 600 × 300 shape, an export is full size whatever the setting. On screen a background
    // takes a quarter, 150 × 75, and an ordinary shape a third, 200 × 100, or 600 / 4 = 150 when
    // the setting is 4. Zero and negative settings fall back to the third.
    const Case cases[] = {
        {true, false, -1, {150, 75}}, {true, true, -1, {600, 300}},  {false, false, -1, {200, 100}},
        {false, false, 4, {150, 75}}, {false, false, 0, {200, 100}}, {false, false, -2, {200, 100}},
        {false, true, 4, {600, 300}}, {true, false, 4, {150, 75}},
    };
    for (const Case& c : cases) {
        // A stored value stays in the context for later rows, so the rows with nothing stored have
        // to come first.
        if (c.workingSize != -1)
            setWorkingBitmapSize(c.workingSize);
        CPaintShape shape(FOLMakeRect(-300, -150, 600, 300), c.background);
        ASSERT_TRUE(shape.getBitmap(c.exportPath, 8));
        EXPECT_EQ(QSize(shape.m_pBmpImage->pixelsWide(), shape.m_pBmpImage->pixelsHigh()), c.size)
            << c.background << c.exportPath << c.workingSize;
        EXPECT_EQ(shape.m_pBmpImage->getBitsPerPixel(), 32);
        EXPECT_EQ(shape.pImage.size(), c.size);
    }
    // A sliver keeps one pixel.
    CPaintShape sliver(FOLMakeRect(0, 0, 2, 2), false);
    // The setting is still 4 from the last row, so 2 / 4 gives half a pixel, which has to be
    // raised to 1 instead of becoming an empty bitmap.
    ASSERT_TRUE(sliver.getBitmap(false, 8));
    EXPECT_EQ(sliver.m_pBmpImage->pixelsWide(), 1);
}

TEST_F(PaintShape, HalfSizeBackgroundFillsOnlyItsLeftHalf)
{
    CPaintShape background(FOLMakeRect(-200, -100, 400, 200), true);
    background.setPatternArgumentForFill(kBlue);
    background.setBlHalf(true);
    ASSERT_TRUE(background.getBitmap(true, 8));
    // The picture keeps its full width of 400 and only columns up to the middle, at 200, are
    // painted. The samples at 195 and 205 lie close to that border on either side.
    const QImage picture = pictureOf(background);
    EXPECT_TRUE(near(picture.pixelColor(10, 100), kBlue));
    EXPECT_TRUE(near(picture.pixelColor(195, 10), kBlue));
    EXPECT_EQ(picture.pixelColor(205, 100).alpha(), 0);
    EXPECT_EQ(picture.pixelColor(390, 190).alpha(), 0);

    // An ordinary shape ignores the flag.
    CPaintShape shape(FOLMakeRect(-200, -100, 400, 200), false);
    shape.setBlHalf(true);
    ASSERT_TRUE(shape.getBitmap(true, 8));
    EXPECT_GT(pictureOf(shape).pixelColor(390, 190).alpha(), 0);
}

// A caller may fill a picture with the one colour instead of painting the fill: only
// when the fill's own bitmap is that colour everywhere.
TEST_F(PaintShape, OnlyAPlainOpaqueRectangleNamesItsOneColour)
{
    const QColor translucent = QColor::fromRgbF(0, 0, 1, 0.5f);
    struct Case {
        const char* what;
        bool background;
        std::function<void(CPaintShape&)> set;
        bool plain;
    };
    // Each row that is not plain differs from the blue rectangle in one respect. The mirrored one
    // is refused although mirroring a single colour changes no pixel: an empty answer only means
    // that the fill has to be painted.
    const Case cases[] = {
        {"opaque background", true, [](CPaintShape&) {}, true},
        {"opaque rectangle", false, [](CPaintShape&) {}, true},
        {"translucent colour", true, [&](CPaintShape& s) { s.setPatternArgumentForFill(translucent); }, false},
        {"gradient", true,
         [](CPaintShape& s) {
             s.setPatternTypeForFill(FILL_TYPE_GRADIENT);
             s.setPatternArgumentForFill(GRADIENT_HORIZONTAL, kRed, kBlue, BRUSH_MODE_NORMAL, 0, 0);
         },
         false},
        {"left half of a spread", true, [](CPaintShape& s) { s.setBlHalf(true); }, false},
        {"ellipse", false, [](CPaintShape& s) { s.setEnumShape(SHAPE_ELLIPSE); }, false},
        {"mirrored", true, [](CPaintShape& s) { s.m_iFlipH = true; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPaintShape shape(FOLMakeRect(-60, -40, 120, 80), c.background);
        // The plain blue fill is set first, so that a row's own function changes it and is not
        // overwritten.
        shape.setPatternTypeForFill(FILL_TYPE_SOLID);
        shape.setPatternArgumentForFill(kBlue);
        c.set(shape);
        // The argument is the same as for getBitmap below, so colour and picture refer to the same
        // drawing.
        const std::optional<QColor> colour = shape.opaqueFillColour(true);
        ASSERT_EQ(colour.has_value(), c.plain);
        if (!colour)
            continue;
        ASSERT_TRUE(shape.getBitmap(true, 8));
        const QImage picture = pictureOf(shape);
        // The corners show an antialiased edge or an outline first, and the comparison is exact
        // because a caller puts the colour in place of the picture. An ordinary rectangle has a
        // black outer outline by default, which must therefore not appear in this bitmap.
        for (QPoint p : {QPoint(0, 0), QPoint(picture.width() - 1, 0), QPoint(0, picture.height() - 1),
                         QPoint(picture.width() - 1, picture.height() - 1), QPoint(60, 40)})
            EXPECT_EQ(picture.pixelColor(p).rgba(), colour->rgba()) << p.x() << "," << p.y();
    }
}

TEST_F(PaintShape, ShapeWithoutBrushIsDrawnPlain)
{
    // Has to be set before the shapes are constructed, as that is when the mode is read. Mode 7
    // leaves both without a pattern, and the drawing then uses black for a shape and white for a
    // background.
    m_context->setPrefrenceInfo("PrevFillModeForSHAPES", 7);
    CPaintShape shape(FOLMakeRect(0, 0, 60, 30), false);
    CPaintShape background(FOLMakeRect(0, 0, 60, 30), true);
    ASSERT_EQ(shape.getFillType(), -1);
    ASSERT_TRUE(shape.getBitmap(true, 8));
    ASSERT_TRUE(background.getBitmap(true, 8));
    EXPECT_TRUE(near(pictureOf(shape).pixelColor(30, 15), kBlack));
    EXPECT_TRUE(near(pictureOf(background).pixelColor(30, 15), Qt::white));
    // Only the picture is plain: the shapes keep what they were given.
    EXPECT_EQ(shape.getFillType(), -1);
    EXPECT_EQ(background.getFillType(), -1);
    EXPECT_EQ(m_context->getPrefrenceInfo("PrevFillModeForSHAPES"), QVariant(7));
}

TEST_F(PaintShape, CornersKeepTheirSizeRelativeToTheShapeAtEveryScale)
{
    // Radii 30 × 30 page units: 10 pixels at a third, 30 at full size.
    CPaintShape shape(FOLMakeRect(0, 0, 180, 120), false);
    shape.setEnumShape(SHAPE_ROUND_RECTANGLE);
    shape.setRoundness(QPointF(60, 60));
    for (bool exportPath : {false, true}) {
        ASSERT_TRUE(shape.getBitmap(exportPath, 8));
        const QImage picture = pictureOf(shape);
        // Roundness is twice the radius: 60 gives 30 page units, and 30 / 3 = 10 pixels on screen.
        const double r = exportPath ? 30 : 10;
        // Inside the corner square but outside the arc, and just inside the arc.
        EXPECT_EQ(picture.pixelColor(int(0.15 * r), int(0.15 * r)).alpha(), 0) << exportPath;
        // Seen from the arc's centre at (r, r), this point is 0.5 × √2, about 0.71 r away and so
        // inside, while the one above is 0.85 × √2, about 1.2 r away and so outside.
        EXPECT_GT(picture.pixelColor(int(0.5 * r), int(0.5 * r)).alpha(), 200) << exportPath;
        // Just past the end of the arc, where the edge is straight. In the small picture this is
        // pixel (10, 1), which radii left at 30 pixels would cut away.
        EXPECT_GT(picture.pixelColor(int(1.05 * r), 1).alpha(), 200) << exportPath;
    }
}

TEST_F(PaintShape, TexturedRoundRectIsUprightAndMatchesItsPictures)
{
    auto shape = texturedRoundRect();
    // The same shape is drawn at both sizes, so the second getBitmap has to replace the first
    // bitmap and not hand back the one it already has.
    for (bool exportPath : {false, true}) {
        ASSERT_TRUE(shape->getBitmap(exportPath, 8));
        const QImage picture = pictureOf(*shape);
        ASSERT_EQ(picture.size(), exportPath ? QSize(180, 120) : QSize(60, 40));
        const int w = picture.width(), h = picture.height();
        // The samples lie in the middle of each quarter, away from the borders where scaling mixes
        // two colours.
        EXPECT_TRUE(near(picture.pixelColor(w / 4, h / 4), Qt::red)) << exportPath;
        EXPECT_TRUE(near(picture.pixelColor(3 * w / 4, h / 4), Qt::green)) << exportPath;
        EXPECT_TRUE(near(picture.pixelColor(w / 4, 3 * h / 4), Qt::blue)) << exportPath;
        EXPECT_TRUE(near(picture.pixelColor(3 * w / 4, 3 * h / 4), Qt::yellow)) << exportPath;
        EXPECT_EQ(picture.pixelColor(0, 0).alpha(), 0) << exportPath;
        expectGolden(picture, exportPath ? "shape_texture_roundrect_export.png" : "shape_texture_roundrect_screen.png",
                     kShapeTolerance);
    }
    // A mirrored page mirrors the fill.
    shape->updateFlipShapeFlag();
    ASSERT_TRUE(shape->getBitmap(true, 8));
    // Pixel (45, 30) of the 180 × 120 picture is in the upper left quarter, red before. Green
    // shows that left and right were exchanged, where an upside-down fill would give blue.
    EXPECT_TRUE(near(pictureOf(*shape).pixelColor(45, 30), Qt::green));
}

TEST_F(PaintShape, RadialEllipseMatchesItsPictures)
{
    auto shape = radialEllipse();
    for (bool exportPath : {false, true}) {
        ASSERT_TRUE(shape->getBitmap(exportPath, 8));
        const QImage picture = pictureOf(*shape);
        // A third of 150 × 100 is 50 × 33.3, which becomes 33 rows.
        ASSERT_EQ(picture.size(), exportPath ? QSize(150, 100) : QSize(50, 33));
        EXPECT_EQ(picture.pixelColor(0, 0).alpha(), 0);
        EXPECT_EQ(picture.pixelColor(picture.width() - 1, picture.height() - 1).alpha(), 0);
        expectGolden(picture, exportPath ? "shape_radial_ellipse_export.png" : "shape_radial_ellipse_screen.png",
                     kShapeTolerance);
    }
}

// --- page side file ------------------------------------------------------------------------------------

TEST_F(PaintShape, TextureFillWithoutTextureComesBackPlainAndLeavesTheUsersChoices)
{
    // Neither black nor white, so a shape that took its colour from the preferences instead of the
    // plain default would be noticed.
    const QColor userColour = QColor::fromRgbF(0.2f, 0.4f, 0.6f, 1);
    m_context->setPrefrenceInfo("PrevFillModeForSHAPES", 2);
    m_context->setPrefrenceInfo("PrevSoildColorForSHAPES", userColour);
    m_context->setPrefrenceInfo("PrevTextureFileNameInShapes", QString(""));
    for (bool background : {false, true}) {
        CPaintShape shape(FOLMakeRect(0, 0, 40, 40), background);
        // Set away from 100 so that the reset to full opacity further down can be seen.
        shape.setProperty(PROP_ALPHA_OPACITY, 40);
        // The shape still records a texture fill although it has no texture, and this mismatch is
        // what reading the side file has to resolve.
        ASSERT_EQ(shape.recordedFillType(), FILL_TYPE_TEXTURE);
        const uint8_t emptyRecord[20] = {};
        CxMemFile file(emptyRecord, sizeof emptyRecord);
        shape.readWriteImageData(file, false);
        EXPECT_EQ(shape.getFillType(), FILL_TYPE_SOLID);
        EXPECT_EQ(shape.getShapeSolidColor(), background ? QColor(Qt::white) : kBlack);
        EXPECT_EQ(shape.getIntPropertyValue(PROP_ALPHA_OPACITY), 100);
        EXPECT_TRUE(shape.m_bValueChanged);
        EXPECT_FALSE(shape.m_pBmpImage);
    }
    EXPECT_EQ(m_context->getPrefrenceInfo("PrevFillModeForSHAPES"), QVariant(2));
    EXPECT_EQ(m_context->getPrefrenceInfo("PrevSoildColorForSHAPES"), QVariant(userColour));
}

TEST_F(PaintShape, CachedTextureBitmapStaysOnlyWhileTheTextureFileIsUnchanged)
{
    auto shape = texturedRoundRect();
    shape->setTextureModifiedDate(fs::last_write_time(m_texture));
    ASSERT_TRUE(shape->getBitmap(false, 8));
    // Raised by hand, so the next check has to clear it. With equal dates the bitmap is kept as
    // well.
    shape->m_bValueChanged = true;
    shape->checkForModifiedFlag();
    EXPECT_FALSE(shape->m_bValueChanged);
    EXPECT_TRUE(shape->m_pBmpImage);

    // Any difference from the stored date counts as a change, and then the flag is raised and the
    // bitmap dropped. Five seconds is enough to show on file systems with coarse time stamps.
    fs::last_write_time(m_texture, fs::last_write_time(m_texture) + std::chrono::seconds(5));
    shape->checkForModifiedFlag();
    EXPECT_TRUE(shape->m_bValueChanged);
    EXPECT_FALSE(shape->m_pBmpImage);

    // A texture that has gone is no match either.
    shape->setTextureModifiedDate(fs::last_write_time(m_texture));
    fs::remove(m_texture);
    shape->m_bValueChanged = false;
    shape->checkForModifiedFlag();
    EXPECT_TRUE(shape->m_bValueChanged);
}

// --- undo copies and archive --------------------------------------------------------------------------

namespace {

// A shape with every value of its own set away from the starting ones.
std::unique_ptr<CPaintShape> fullyDressedShape()
{
    auto shape = std::make_unique<CPaintShape>(FOLMakeRect(-40, 10, 120, 70), false);
    shape->setEnumShape(SHAPE_ROUND_RECTANGLE);
    shape->setRoundness(QPointF(36, 22));
    shape->setTransparency(35);
    shape->setBlHalf(true);
    shape->m_bLock = true;
    shape->m_iFlipH = true;
    shape->setFlipObjectFlag(true);
    shape->setTextureModifiedDate(FOLFileTime(FOLFileTime::duration(123456789)));
    shape->setPatternTypeForFill(FILL_TYPE_GRADIENT);
    // The half-transparent end colour makes sure that alpha survives copying and archiving too,
    // since the colours are compared exactly.
    shape->setPatternArgumentForFill(GRADIENT_FORWARD_DIAGONAL, kRed, QColor::fromRgbF(0, 0, 1, 0.5f),
                                     BRUSH_MODE_TILED, 40, 30);
    // Called once the fill is in place, because expectSameShape also compares a flip flag that is
    // kept in the pattern.
    shape->updateFlipShapeFlag();
    shape->setProperty(PROP_ALPHA_OPACITY, 55);
    shape->setProperty(PROP_SHADOW_DEPTH, 7);
    return shape;
}

// Compares through accessors and public members and labels each failure with the way the copy was
// made. The texture file name is left to the archive test.
void expectSameShape(const CPaintShape& a, const CPaintShape& b, const char* how)
{
    EXPECT_EQ(a.m_rcPosition, b.m_rcPosition) << how;
    EXPECT_EQ(a.m_rcBaseRect, b.m_rcBaseRect) << how;
    EXPECT_EQ(a.m_bLock, b.m_bLock) << how;
    EXPECT_EQ(a.m_iFlipH, b.m_iFlipH) << how;
    EXPECT_EQ(a.getFlipObjectFlag(), b.getFlipObjectFlag()) << how;
    EXPECT_EQ(a.getEnumShape(), b.getEnumShape()) << how;
    EXPECT_EQ(a.getRoundness(), b.getRoundness()) << how;
    EXPECT_EQ(a.getTransparency(), b.getTransparency()) << how;
    EXPECT_EQ(a.getBlHalf(), b.getBlHalf()) << how;
    EXPECT_EQ(a.getTextureModifiedDate(), b.getTextureModifiedDate()) << how;
    EXPECT_EQ(a.recordedFillType(), b.recordedFillType()) << how;
    EXPECT_EQ(a.getFillType(), b.getFillType()) << how;
    EXPECT_EQ(a.getShapeGradientStartColor(), b.getShapeGradientStartColor()) << how;
    EXPECT_EQ(a.getShapeGradientEndColor(), b.getShapeGradientEndColor()) << how;
    EXPECT_EQ(a.getShapeGradientFillMode(), b.getShapeGradientFillMode()) << how;
    // Fatal because the lines below dereference both patterns. It ends only this helper, and the
    // calling test goes on.
    ASSERT_TRUE(a.getFillPattern() && b.getFillPattern()) << how;
    EXPECT_EQ(a.getFillPattern()->m_bFlipFillingFlag, b.getFillPattern()->m_bFlipFillingFlag) << how;
    EXPECT_EQ(a.getFillPattern()->m_iBrushMode, b.getFillPattern()->m_iBrushMode) << how;
    EXPECT_EQ(a.getFillPattern()->m_iTiledWidth, b.getFillPattern()->m_iTiledWidth) << how;
    EXPECT_EQ(a.getFillPattern()->m_iTiledHeight, b.getFillPattern()->m_iTiledHeight) << how;
    EXPECT_EQ(a.getIntPropertyValue(PROP_ALPHA_OPACITY), b.getIntPropertyValue(PROP_ALPHA_OPACITY)) << how;
    EXPECT_EQ(a.getIntPropertyValue(PROP_SHADOW_DEPTH), b.getIntPropertyValue(PROP_SHADOW_DEPTH)) << how;
    EXPECT_EQ(a.getIntPropertyValue(PROP_OUTER_OUTLINE_SIZE), b.getIntPropertyValue(PROP_OUTER_OUTLINE_SIZE)) << how;
}

} // namespace

TEST_F(PaintShape, UndoCopiesKeepEveryValue)
{
    auto shape = fullyDressedShape();
    auto copy = shape->Clone1();
    auto* clone = dynamic_cast<CPaintShape*>(copy.get());
    ASSERT_TRUE(clone);
    expectSameShape(*shape, *clone, "Clone1");
    // The clone must own a pattern of its own. With a shared one, a later change to the live shape
    // would alter the snapshot as well.
    EXPECT_NE(clone->getFillPattern(), shape->getFillPattern());
    EXPECT_TRUE(clone->isForCanvas() == shape->isForCanvas());

    // Restoring a plain shape from the snapshot gives every value back, records included.
    CPaintShape live(FOLMakeRect(0, 0, 10, 10), false);
    // A record the snapshot does not have. Restoring must replace the property map and not merge
    // into it, or the rotation would survive the undo.
    live.setProperty(PROP_ROTATION_ANGLE, 45);
    live.retrieveData1(*clone);
    live.m_bLock = clone->m_bLock;  // the lock is the page editor's, not the snapshot's
    expectSameShape(*shape, live, "retrieveData1");
    EXPECT_FALSE(live.rotationData());
    EXPECT_EQ(live.getObjectProperties().count(PROP_ROTATION), 0u);
}

TEST_F(PaintShape, ArchiveKeepsEveryValueWithTheFillLast)
{
    for (int fill : {FILL_TYPE_SOLID, FILL_TYPE_GRADIENT, FILL_TYPE_TEXTURE}) {
        auto shape = fullyDressedShape();
        // The gradient comes ready from fullyDressedShape. For the other two types both argument
        // calls are made, and the test compares only the shape with its copy, so it does not
        // depend on which of them takes effect.
        if (fill != FILL_TYPE_GRADIENT) {
            shape->setPatternTypeForFill(fill);
            shape->setPatternArgumentForFill(kBlue);
            shape->setPatternArgumentForFill("/textures/oak.png", BRUSH_MODE_TILED, 12, 8);
            shape->updateFlipShapeFlag();
        }
        const std::vector<uint8_t> bytes = archiveOf(*shape);
        ASSERT_FALSE(bytes.empty());
        FOLArchiveReader reader;
        ASSERT_TRUE(reader.fromBytes(bytes));
        CPaintShape back(false);
        ASSERT_TRUE(back.initWithCoder(reader)) << reader.error();
        // Nothing may be left over: the reader has to consume exactly what encodeWithCoder wrote,
        // or data following a shape would be read from the wrong place.
        EXPECT_TRUE(reader.atEnd());
        expectSameShape(*shape, back, "archive");
        EXPECT_EQ(back.getShapeStringPropertyValue(PROP_TEXTURE_FILE),
                  shape->getShapeStringPropertyValue(PROP_TEXTURE_FILE));
    }

    // A shape whose recorded type and pattern differ, and one without pattern.
    CPaintShape odd(FOLMakeRect(0, 0, 10, 10), true);
    // Changes the recorded type alone and leaves the solid pattern, so the archive has to carry
    // the two separately.
    odd.setFillType(FILL_TYPE_GRADIENT);
    CPaintShape none(FOLMakeRect(0, 0, 10, 10), false);
    none.setPatternTypeForFill(7);
    for (CPaintShape* s : {&odd, &none}) {
        FOLArchiveReader reader;
        ASSERT_TRUE(reader.fromBytes(archiveOf(*s)));
        // Built as an ordinary shape although the first one is a background, so isForCanvas can
        // only come out right if it is read from the archive.
        CPaintShape back(false);
        ASSERT_TRUE(back.initWithCoder(reader));
        EXPECT_EQ(back.recordedFillType(), s->recordedFillType());
        EXPECT_EQ(back.getFillType(), s->getFillType());
        EXPECT_EQ(back.isForCanvas(), s->isForCanvas());
    }
}

TEST_F(PaintShape, DamagedArchiveIsRefused)
{
    const std::vector<uint8_t> bytes = archiveOf(*fullyDressedShape());
    // The first cut takes only the tail, where the fill is stored, so everything before it decodes
    // normally and the failure has to be noticed at the very end. The archive must be longer than
    // 40 bytes for all three to be real cuts.
    for (size_t cut : {bytes.size() - 20, bytes.size() / 2, size_t(40)}) {
        FOLArchiveReader reader;
        // A reader that turns the bytes down at once is a refusal too, so there is nothing more to
        // check for that length.
        if (!reader.fromBytes(bytes.data(), cut))
            continue;
        CPaintShape back(false);
        EXPECT_FALSE(back.initWithCoder(reader)) << cut;
    }
}
