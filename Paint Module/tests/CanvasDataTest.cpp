#include "CCanvasData.h"

#include "CCommonInterface.h"
#include "CEffectRenderers.h"
#include "CCommonInterfacePage.h"
#include "CFillPattern.h"
#include "CHeadlessApplicationContext.h"
#include "support/Golden.h"
#include "support/TestContext.h"
#include "CxFile.h"
#include "FOLArchiver.h"
#include "FOLMacCMBitmap.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

const QColor kRed = QColor::fromRgbF(1, 0, 0, 1);
const QColor kBlue = QColor::fromRgbF(0, 0, 1, 1);
const QColor kGreen = QColor::fromRgbF(0, 1, 0, 1);

const QColor kTopLeft(0, 160, 0), kTopRight(230, 200, 0), kBottomLeft(200, 0, 200), kBottomRight(0, 200, 220);

bool near(QColor a, QColor b, int tolerance = 40)
{
    return std::abs(a.red() - b.red()) < tolerance && std::abs(a.green() - b.green()) < tolerance
        && std::abs(a.blue() - b.blue()) < tolerance;
}

// A picture whose four quadrants differ, so that a mirrored or upside-down texture shows.
// Large enough that the screen's reduced copy (a third, picked by nearest neighbour) still
// has its quadrants meet in the middle of the page.
QImage markedTexture()
{
    QImage image(600, 300, QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const bool left = x < 300, top = y < 150;
            image.setPixelColor(x, y, top ? (left ? kTopLeft : kTopRight) : (left ? kBottomLeft : kBottomRight));
        }
    return image;
}

class CanvasData : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const fs::path root = m_dir.path().toStdString();
        CHeadlessApplicationContext::Options options = TestContextOptions(m_dir);
        m_context = std::make_unique<CHeadlessApplicationContext>(options);
        CApplicationContext::setShared(m_context.get());
        m_texture = (root / "marked.png").string();
        ASSERT_TRUE(markedTexture().save(QString::fromStdString(m_texture)));
    }
    void TearDown() override { CApplicationContext::setShared(nullptr); }

    // A 400 × 200 spread split into a gradient left half and a texture right half.
    std::unique_ptr<CCanvasData> splitSpread()
    {
        auto canvas = std::make_unique<CCanvasData>();
        canvas->setCanvasSize(FOLSize{400, 200});
        canvas->setPatternTypeForFill(FILL_TYPE_GRADIENT);
        canvas->setPatternArgumentForFill(GRADIENT_HORIZONTAL, kRed, kBlue, BRUSH_MODE_NORMAL, 0, 0);
        canvas->initializeRightRectForPage(PAGE_POSITION_RIGHT);
        canvas->setPatternTypeForFill(FILL_TYPE_TEXTURE);
        canvas->setPatternArgumentForFill(m_texture, BRUSH_MODE_NORMAL, 0, 0);
        return canvas;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<CHeadlessApplicationContext> m_context;
    std::string m_texture;
};

void expectRect(const FOLRect& r, float x, float y, float w, float h)
{
    EXPECT_FLOAT_EQ(r.origin.x, x);
    EXPECT_FLOAT_EQ(r.origin.y, y);
    EXPECT_FLOAT_EQ(r.size.width, w);
    EXPECT_FLOAT_EQ(r.size.height, h);
}

// --- size, halves and the cover rule -------------------------------------------------------------

TEST_F(CanvasData, SetCanvasSizeCentresTheBackgroundAndPlacesTheRightHalf)
{
    struct Case {
        FOLSize size;
        int width, height;
        float x, y;
    } cases[] = {
        {{1000, 800}, 1000, 800, -500, -400},
        {{999.9f, 501.7f}, 999, 501, -499.5f, -250.5f},  // truncated to whole pixels
        {{0, 0}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        CCanvasData canvas;
        canvas.setShapeObjRight(std::make_unique<CPaintShape>(true));
        canvas.setCanvasSize(c.size);
        EXPECT_EQ(canvas.getWidth(), c.width);
        EXPECT_EQ(canvas.getHeight(), c.height);
        expectRect(canvas.getCanvasRect(), c.x, c.y, float(c.width), float(c.height));
        expectRect(canvas.getShapeObj()->getBaseRect(), c.x, c.y, float(c.width), float(c.height));
        expectRect(canvas.getShapeObjRight()->getPosition(), c.x + 0.5f * c.width, c.y, 0.5f * c.width,
                   float(c.height));
        expectRect(canvas.getShapeObjRight()->getBaseRect(), c.x + 0.5f * c.width, c.y, 0.5f * c.width,
                   float(c.height));
        expectRect(canvas.getLeftPage(), c.x, c.y, 0.5f * c.width, float(c.height));
    }
}

TEST_F(CanvasData, GetCanvasSizeGivesTheCoverSizeOnlyOnTheCoverOutsideAnExport)
{
    m_context->setCoverPageSize(1200, 900);
    CCanvasData canvas;
    canvas.setCanvasSize(FOLSize{1000, 800});
    struct Case {
        bool hasCover;
        int shownIndex;  // the page the application shows
        int askedIndex;  // the page the canvas is asked about
        bool exportOn;
        FOLSize expected;
    } cases[] = {
        {true, 0, 0, false, {1200, 900}},
        {true, 0, 0, true, {1000, 800}},
        {true, 1, 1, false, {1000, 800}},
        {false, 0, 0, false, {1000, 800}},
        // An export renders page 3 while the view shows the cover, and the other way round.
        {true, 0, 3, false, {1000, 800}},
        {true, 5, 0, false, {1200, 900}},
    };
    for (const Case& c : cases) {
        m_context->setCoverPage(c.hasCover);
        m_context->setCurrentAlbumIndex(c.shownIndex);
        m_context->setPageSizeExport(c.exportOn);
        FOLSize size;
        canvas.getCanvasSize(size, c.askedIndex);
        EXPECT_EQ(size, c.expected) << c.hasCover << " " << c.shownIndex << " " << c.askedIndex << " " << c.exportOn;
    }
    // Without an application there is no cover.
    m_context->setPageSizeExport(false);
    CApplicationContext::setShared(nullptr);
    FOLSize size;
    canvas.getCanvasSize(size, 0);
    EXPECT_EQ(size, (FOLSize{1000, 800}));
}

TEST_F(CanvasData, DocumentSizeIsTheCurrentCanvasSize)
{
    EXPECT_EQ(CCommonInterfacePage::GetDocumentSize(), (FOLSize{0, 0}));
    CCanvasData canvas;
    canvas.setCanvasSize(FOLSize{640, 480});
    m_context->setCurrentCanvas(&canvas);
    EXPECT_EQ(CCommonInterfacePage::GetDocumentSize(), (FOLSize{640, 480}));
    m_context->setCoverPageSize(700, 500);
    m_context->setCoverPage(true);
    EXPECT_EQ(CCommonInterfacePage::GetDocumentSize(), (FOLSize{700, 500}));
    CApplicationContext::setShared(nullptr);
    EXPECT_EQ(CCommonInterfacePage::GetDocumentSize(), (FOLSize{0, 0}));
}

TEST_F(CanvasData, NewCanvasTakesTheAlbumBorderWidth)
{
    m_context->setAlbumOutlineWidth(7);
    CCanvasData canvas;
    EXPECT_EQ(canvas.getShapeObj()->getIntPropertyValue(PROP_INNER_OUTLINE_SIZE), 7);
    EXPECT_TRUE(canvas.getShapeObj()->isForCanvas());
    EXPECT_EQ(canvas.getShapeObj()->getEnumShape(), SHAPE_RECTANGLE);
    EXPECT_EQ(canvas.getShapeObjRight(), nullptr);

    canvas.setCanvasOutlineWidth(3);
    EXPECT_EQ(canvas.getCanvasOutlineWidth(), 3);
    EXPECT_EQ(canvas.getShapeObj()->getIntPropertyValue(PROP_INNER_OUTLINE_SIZE), 3);
    canvas.setCanvasOutlineColor(kGreen);
    EXPECT_EQ(canvas.getCanvasOutlineColor(), kGreen);
    ASSERT_TRUE(canvas.getShapeObj()->innerOutlineData());
    EXPECT_EQ(canvas.getShapeObj()->getColorPropertyValue(PROP_INNER_OUTLINE_COLOR), kGreen);
}

TEST_F(CanvasData, ValidityFollowsThePageLimits)
{
    struct Case {
        const char* what;
        int descLength, width, height, dpi, margin;
        bool valid;
    } cases[] = {
        {"upper bounds", 50, 30000, 30000, 600, 10000, true},
        {"ordinary", 5, 800, 600, 300, 0, true},
        {"empty description", 0, 800, 600, 300, 0, false},
        {"long description", 51, 800, 600, 300, 0, false},
        {"dpi 601", 5, 800, 600, 601, 0, false},
        {"width 30001", 5, 30001, 600, 300, 0, false},
        {"margin 10001", 5, 800, 600, 300, 10001, false},
        {"negative margin", 5, 800, 600, 300, -1, false},
    };
    for (const Case& c : cases) {
        CCanvasData canvas;
        canvas.setDescription(QString(c.descLength, QChar('a')));
        canvas.setWidth(c.width);
        canvas.setHeight(c.height);
        canvas.setDPI(c.dpi);
        canvas.setCanvasTopMargin(c.margin);
        canvas.setCanvasLeftMargin(c.margin);
        canvas.setCanvasOutlineWidth(c.margin);
        EXPECT_EQ(canvas.isValidPageSettings(), c.valid) << c.what;
    }
}

// --- spreads ------------------------------------------------------------------------------------------

TEST_F(CanvasData, PreparingTheLeftPageSplitsAndKeepsTheOldFillOnTheRight)
{
    CCanvasData canvas;
    canvas.setCanvasSize(FOLSize{400, 200});
    canvas.setPatternTypeForFill(FILL_TYPE_TEXTURE);
    canvas.setPatternArgumentForFill(m_texture, BRUSH_MODE_NORMAL, 0, 0);
    canvas.initializeRightRectForPage(PAGE_POSITION_LEFT);
    ASSERT_TRUE(canvas.getShapeObjRight());
    EXPECT_TRUE(canvas.getShapeObj()->getBlHalf());
    EXPECT_FALSE(canvas.isRightPos());
    EXPECT_TRUE(canvas.getShapeObjRight()->isForCanvas());
    expectRect(canvas.getShapeObjRight()->getPosition(), 0, -100, 200, 200);
    EXPECT_EQ(canvas.getFillTypeOf(1), FILL_TYPE_TEXTURE);
    EXPECT_EQ(canvas.getShapeObjRight()->getStringPropertyValue(PROP_TEXTURE_FILE), m_texture);
    EXPECT_EQ(canvas.getShapeObjRight()->getFillPattern()->m_iBrushMode, BRUSH_MODE_9021);

    // The caller's new fill then goes to the left half only.
    canvas.setPatternTypeForFill(FILL_TYPE_SOLID);
    canvas.setPatternArgumentForFill(kRed);
    EXPECT_EQ(canvas.getFillTypeOf(0), FILL_TYPE_SOLID);
    EXPECT_EQ(canvas.getFillTypeOf(1), FILL_TYPE_TEXTURE);

    // A second call on the split canvas changes no fill.
    canvas.setIsRightPos(true);
    canvas.initializeRightRectForPage(PAGE_POSITION_LEFT);
    EXPECT_FALSE(canvas.isRightPos());
    EXPECT_EQ(canvas.getFillTypeOf(1), FILL_TYPE_TEXTURE);

    canvas.initializeRightRectForPage(PAGE_POSITION_BOTH);
    EXPECT_EQ(canvas.getShapeObjRight(), nullptr);
    EXPECT_FALSE(canvas.getShapeObj()->getBlHalf());
}

TEST_F(CanvasData, TheTemplatePagePositionChoosesTheRightHalf)
{
    m_context->setTemplatePagePosition(PAGE_POSITION_RIGHT);
    CCanvasData canvas;
    canvas.setCanvasSize(FOLSize{400, 200});
    canvas.initializeRightRectForPage(PAGE_POSITION_BOTH);
    ASSERT_TRUE(canvas.getShapeObjRight());
    EXPECT_TRUE(canvas.isRightPos());
    EXPECT_TRUE(canvas.getShapeObj()->getBlHalf());
    canvas.setPatternTypeForFill(FILL_TYPE_SOLID);
    canvas.setPatternArgumentForFill(kGreen);
    EXPECT_EQ(canvas.getShapeObjRight()->getShapeSolidColor(), kGreen);
    EXPECT_NE(canvas.getShapeObj()->getShapeSolidColor(), kGreen);
}

TEST_F(CanvasData, AnAbsentCurrentRightHalfTakesNoFill)
{
    CCanvasData canvas;
    canvas.setPatternTypeForFill(FILL_TYPE_TEXTURE);
    canvas.setPatternArgumentForFill(m_texture);
    canvas.setIsRightPos(true);
    canvas.setPatternTypeForFill(FILL_TYPE_SOLID);
    canvas.setPatternArgumentForFill(kRed);
    canvas.setCanvasOutlineColor(kRed);
    EXPECT_EQ(canvas.getFillType(), 0);
    EXPECT_EQ(canvas.getTextureFillFileName(), "");
    EXPECT_EQ(canvas.getCanvasFillType(), FILL_TYPE_TEXTURE);
    canvas.setIsRightPos(false);
    EXPECT_EQ(canvas.getTextureFillFileName(), m_texture);
}

TEST_F(CanvasData, FlipCanvasSwapsTheFillsOfASplitSpread)
{
    CCanvasData unsplit;
    unsplit.setPatternTypeForFill(FILL_TYPE_SOLID);
    unsplit.setPatternArgumentForFill(kRed);
    EXPECT_FALSE(unsplit.flipCanvas());
    EXPECT_EQ(unsplit.getCanvasSolidColor(), kRed);

    CCanvasData canvas;
    canvas.setCanvasSize(FOLSize{400, 200});
    canvas.setPatternTypeForFill(FILL_TYPE_SOLID);
    canvas.setPatternArgumentForFill(kRed);
    canvas.initializeRightRectForPage(PAGE_POSITION_RIGHT);
    canvas.setPatternTypeForFill(FILL_TYPE_TEXTURE);
    canvas.setPatternArgumentForFill(m_texture, BRUSH_MODE_NORMAL, 0, 0);
    canvas.getShapeObjRight()->getFillPattern()->m_bFlipFillingFlag = true;
    canvas.getShapeObj()->m_bValueChanged = false;

    ASSERT_TRUE(canvas.flipCanvas());
    CPaintShape& left = *canvas.getShapeObj();
    CPaintShape& right = *canvas.getShapeObjRight();
    EXPECT_EQ(left.getFillType(), FILL_TYPE_TEXTURE);
    EXPECT_EQ(left.getStringPropertyValue(PROP_TEXTURE_FILE), m_texture);
    EXPECT_EQ(left.getFillPattern()->m_iBrushMode, BRUSH_MODE_NORMAL);
    EXPECT_TRUE(left.getFillPattern()->m_bFlipFillingFlag);  // the mirror state moved with the fill
    EXPECT_EQ(right.getFillType(), FILL_TYPE_SOLID);
    EXPECT_EQ(right.getShapeSolidColor(), kRed);
    EXPECT_FALSE(right.getFillPattern()->m_bFlipFillingFlag);
    EXPECT_TRUE(left.m_bValueChanged && right.m_bValueChanged);
    // Only the fills move.
    EXPECT_TRUE(left.getBlHalf());
    expectRect(right.getPosition(), 0, -100, 200, 200);
}

TEST_F(CanvasData, InstallingBackgrounds)
{
    CCanvasData canvas;
    canvas.setCanvasSize(FOLSize{400, 200});
    canvas.setShapeObjRight(std::make_unique<CPaintShape>(true));
    EXPECT_TRUE(canvas.getShapeObj()->getBlHalf());

    // A new first background keeps the half-size state of the one it replaces.
    auto first = std::make_unique<CPaintShape>(true);
    CPaintShape* firstPtr = first.get();
    canvas.setShapeObj(std::move(first));
    EXPECT_EQ(canvas.getShapeObj(), firstPtr);
    EXPECT_TRUE(firstPtr->getBlHalf());

    // With the right half current the shape becomes the right background, placed there.
    firstPtr->setPosition(FOLMakeRect(-200, -100, 400, 200));
    canvas.setIsRightPos(true);
    auto right = std::make_unique<CPaintShape>(FOLMakeRect(5, 5, 5, 5), false);
    CPaintShape* rightPtr = right.get();
    canvas.setShapeObj(std::move(right));
    EXPECT_EQ(canvas.getShapeObjRight(), rightPtr);
    EXPECT_EQ(canvas.getShapeObj(), firstPtr);
    expectRect(rightPtr->getPosition(), 0, -100, 200, 200);
    expectRect(rightPtr->getBaseRect(), 0, -100, 200, 200);
    EXPECT_TRUE(rightPtr->isForCanvas());

    canvas.releaseRightRect();
    EXPECT_EQ(canvas.getShapeObjRight(), nullptr);
    EXPECT_EQ(canvas.getFillTypeOf(1), -1);
}

// --- undo copies and archive ---------------------------------------------------------------------

// Everything an undo or a copy must keep of a split spread.
void expectSameSpread(const CCanvasData& a, const CCanvasData& b)
{
    EXPECT_EQ(a.getCanvasDocVersion(), b.getCanvasDocVersion());
    EXPECT_EQ(*a.getPageSettings(), *b.getPageSettings());
    EXPECT_EQ(a.isRightPos(), b.isRightPos());
    ASSERT_TRUE(b.getShapeObjRight());
    for (auto [x, y] : {std::pair{a.getShapeObj(), b.getShapeObj()}, std::pair{a.getShapeObjRight(), b.getShapeObjRight()}}) {
        EXPECT_EQ(x->getPosition(), y->getPosition());
        EXPECT_EQ(x->getFillType(), y->getFillType());
        EXPECT_EQ(x->getShapeGradientStartColor(), y->getShapeGradientStartColor());
        EXPECT_EQ(x->getStringPropertyValue(PROP_TEXTURE_FILE), y->getStringPropertyValue(PROP_TEXTURE_FILE));
        EXPECT_EQ(x->getBlHalf(), y->getBlHalf());
        EXPECT_EQ(x->getTransparency(), y->getTransparency());
        EXPECT_EQ(x->getFillPattern()->m_bFlipFillingFlag, y->getFillPattern()->m_bFlipFillingFlag);
        EXPECT_EQ(x->getIntPropertyValue(PROP_INNER_OUTLINE_SIZE), y->getIntPropertyValue(PROP_INNER_OUTLINE_SIZE));
    }
}

class CanvasCopies : public CanvasData {
protected:
    std::unique_ptr<CCanvasData> richSpread()
    {
        auto canvas = splitSpread();
        canvas->setCanvasDocVersion(2);
        canvas->setDescription(QStringLiteral("Spread"));
        canvas->setCanvasOutlineWidth(4);
        CPageSettings settings = *canvas->getPageSettings();
        settings.setOriginalWidth(11.5f);
        settings.setOriginalHeight(8.25f);
        settings.setCoverPageWidth(1300);
        settings.setCoverPageHeight(950);
        settings.setIsCoverPage(true);
        settings.setCoverPageStyle(QStringLiteral("Leather"));
        canvas->setPageSettings(settings);
        canvas->getShapeObj()->setTransparency(30);
        canvas->getShapeObjRight()->setTransparency(60);
        canvas->updateFlipShapeFlag();
        return canvas;
    }
};

TEST_F(CanvasCopies, CloneAndRetrieveKeepASplitSpread)
{
    auto live = richSpread();
    auto snapshot = live->clone1();
    expectSameSpread(*live, *snapshot);
    EXPECT_NE(snapshot->getShapeObjRight(), live->getShapeObjRight());

    // Undo onto a canvas that has since been unsplit and resized.
    live->initializeRightRectForPage(PAGE_POSITION_BOTH);
    live->setCanvasSize(FOLSize{100, 100});
    live->retrieveData(*snapshot);
    expectSameSpread(*snapshot, *live);
    EXPECT_EQ(live->getPageSettings(), snapshot->getPageSettings());

    // A later change of the live page leaves the snapshot (kept for redo) as it was.
    live->setWidth(123);
    live->setCanvasSize(FOLSize{300, 300});
    EXPECT_EQ(snapshot->getWidth(), 400);
    EXPECT_EQ(live->getWidth(), 300);

    // A snapshot of an unsplit canvas unsplits on undo.
    CCanvasData plain;
    live->retrieveData(plain);
    EXPECT_EQ(live->getShapeObjRight(), nullptr);
}

// The page settings can only be read through the canvas; every change lands on a record
// of the canvas's own, so neither an undo snapshot nor a view already handed out changes.
TEST_F(CanvasCopies, PageSettingsChangesNeverReachASnapshotOrAView)
{
    static_assert(std::is_same_v<decltype(std::declval<CCanvasData&>().getPageSettings()),
                                 std::shared_ptr<const CPageSettings>>);
    auto live = richSpread();
    auto snapshot = live->clone1();
    live->retrieveData(*snapshot);
    const std::shared_ptr<const CPageSettings> view = live->getPageSettings();

    CPageSettings changed = *live->getPageSettings();
    changed.setWidth(77);
    changed.setCoverPageStyle(QStringLiteral("Linen"));
    live->setPageSettings(changed);
    changed.setWidth(78);  // the canvas took a copy
    EXPECT_EQ(live->getWidth(), 77);
    EXPECT_EQ(live->getPageSettings()->getCoverPageStyle(), QStringLiteral("Linen"));
    EXPECT_EQ(snapshot->getWidth(), 400);
    EXPECT_EQ(snapshot->getPageSettings()->getCoverPageStyle(), QStringLiteral("Leather"));
    EXPECT_EQ(view->getWidth(), 400);

    // The same through the forwarders, without a snapshot: the view keeps what it showed.
    CCanvasData plain;
    plain.setCanvasSize(FOLSize{10, 20});
    const auto before = plain.getPageSettings();
    plain.setDPI(300);
    plain.setCanvasSize(FOLSize{30, 40});
    EXPECT_EQ(before->getDPI(), 0);
    EXPECT_EQ(before->getWidth(), 10);
    EXPECT_EQ(plain.getPageSettings()->getDPI(), 300);
    EXPECT_EQ(plain.getWidth(), 30);
}

TEST_F(CanvasCopies, ArchiveKeepsASplitSpread)
{
    auto source = richSpread();
    FOLArchiveWriter writer;
    source->encodeWithCoder(writer);
    const std::vector<uint8_t> bytes = writer.toBytes();
    ASSERT_FALSE(bytes.empty());

    FOLArchiveReader reader;
    ASSERT_TRUE(reader.fromBytes(bytes));
    CCanvasData decoded;
    ASSERT_TRUE(decoded.initWithCoder(reader));
    expectSameSpread(*source, decoded);
    EXPECT_TRUE(decoded.getShapeObj()->isForCanvas());
    EXPECT_TRUE(decoded.getShapeObjRight()->isForCanvas());
}

TEST_F(CanvasCopies, AnArchiveWithoutTheRightHalfReadsUnsplit)
{
    auto source = richSpread();
    FOLArchiveWriter writer;
    writer.beginObject();
    writer.encodeInt32(2);
    source->getPageSettings()->encodeWithCoder(writer);
    writer.beginObject();
    source->getShapeObj()->encodeWithCoder(writer);
    writer.endObject();
    writer.endObject();

    FOLArchiveReader reader;
    ASSERT_TRUE(reader.fromBytes(writer.toBytes()));
    CCanvasData decoded;
    ASSERT_TRUE(decoded.initWithCoder(reader));
    EXPECT_EQ(decoded.getShapeObjRight(), nullptr);
    EXPECT_FALSE(decoded.isRightPos());
    EXPECT_EQ(decoded.getCanvasDocVersion(), 2);
    EXPECT_EQ(decoded.getFillTypeOf(0), FILL_TYPE_GRADIENT);
}

TEST_F(CanvasCopies, ADamagedArchiveLeavesTheCanvasAsItWas)
{
    auto source = richSpread();
    FOLArchiveWriter writer;
    source->encodeWithCoder(writer);
    std::vector<uint8_t> bytes = writer.toBytes();
    CCanvasData target;
    target.setCanvasSize(FOLSize{50, 60});
    for (size_t cut : {bytes.size() - 1, bytes.size() / 2, size_t(12)}) {
        std::vector<uint8_t> damaged(bytes.begin(), bytes.begin() + cut);
        FOLArchiveReader reader;
        if (reader.fromBytes(damaged))
            EXPECT_FALSE(target.initWithCoder(reader)) << cut;
        EXPECT_EQ(target.getWidth(), 50);
        EXPECT_EQ(target.getShapeObjRight(), nullptr);
    }
}

// --- the side file ------------------------------------------------------------------------------------

TEST_F(CanvasData, SideFileRecordsOfBothHalvesRoundTrip)
{
    auto canvas = splitSpread();
    // A texture background keeps its cached bitmap in the side file.
    canvas->flipCanvas();
    QImage page(400, 200, QImage::Format_RGBA8888_Premultiplied);
    QPainter painter(&page);
    painter.translate(200, 100);
    canvas->PaintCanvas(painter, 8);
    painter.end();
    ASSERT_TRUE(canvas->getShapeObj()->m_pBmpImage);

    CxMemFile file;
    ASSERT_TRUE(canvas->readWritePageImageData(file, true));
    ASSERT_TRUE(file.Seek(0, SEEK_SET));

    auto loaded = splitSpread();
    loaded->flipCanvas();
    // The cache stays valid only while the texture is the file it was drawn from.
    loaded->getShapeObj()->setTextureModifiedDate(fs::last_write_time(m_texture));
    ASSERT_TRUE(loaded->readWritePageImageData(file, false));
    ASSERT_TRUE(loaded->getShapeObj()->m_pBmpImage);
    EXPECT_EQ(loaded->getShapeObj()->m_pBmpImage->pixelsWide(), canvas->getShapeObj()->m_pBmpImage->pixelsWide());
    EXPECT_EQ(loaded->getShapeObj()->m_pBmpImage->pixelsHigh(), canvas->getShapeObj()->m_pBmpImage->pixelsHigh());
    EXPECT_EQ(file.Tell(), file.Size());  // the right half's record was read as well
}

TEST_F(CanvasData, DamagedSideFileRecordsAreRefusedBeforeAnythingIsAllocated)
{
    auto header = [](int32_t w, int32_t h, int32_t bpr, int32_t bpp) {
        std::vector<uint8_t> bytes(20, 0);
        const int32_t fields[] = {w, h, bpr, bpp};
        for (int i = 0; i < 4; ++i)
            for (int b = 0; b < 4; ++b)
                bytes[size_t(i * 4 + b)] = uint8_t(uint32_t(fields[i]) >> (8 * b));
        bytes[16] = bpp > 24 ? 1 : 0;
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"rows missing", header(100, 100, 400, 32)},
        {"huge size", header(1 << 30, 1 << 30, 1 << 30, 32)},
        {"negative height", header(10, -10, 40, 32)},
        {"row too short", header(100, 2, 40, 32)},
        {"odd depth", header(2, 2, 8, 7)},
        {"header cut", std::vector<uint8_t>(7, 1)},
    };
    for (Case& c : cases) {
        c.bytes.resize(c.bytes.size() + 64, 0x55);
        CCanvasData canvas;
        CxMemFile file(c.bytes.data(), c.bytes.size());
        EXPECT_FALSE(canvas.readWritePageImageData(file, false)) << c.what;
        EXPECT_FALSE(canvas.getShapeObj()->m_pBmpImage) << c.what;
    }
}

// --- painting ---------------------------------------------------------------------------------------------

// Paints the canvas onto a transparent page of the given size whose centre is the origin.
QImage paintPage(CCanvasData& canvas, int width, int height, bool bExport = false)
{
    QImage page(width, height, QImage::Format_RGBA8888_Premultiplied);
    page.fill(Qt::transparent);
    QPainter painter(&page);
    painter.translate(width / 2, height / 2);
    canvas.PaintCanvas(painter, 8, bExport);
    painter.end();
    return page;
}

// Where a background cannot be painted the page shows white paper, on both paths, while the
// background keeps the fill the user gave it.
TEST_F(CanvasData, ABackgroundThatCannotBePaintedShowsWhiteAndKeepsItsFill)
{
    const std::string gone = (fs::path(m_dir.path().toStdString()) / "gone.png").string();
    struct Case {
        const char* what;
        int fillType;
        std::string texture;
        FOLSize size;
    } cases[] = {
        {"no pattern at all", 7, "", {80, 40}},
        {"texture file missing", FILL_TYPE_TEXTURE, gone, {80, 40}},
        {"bitmap too large to build", FILL_TYPE_TEXTURE, m_texture, {80, 200000}},
    };
    for (const Case& c : cases) {
        for (bool bExport : {false, true}) {
            CCanvasData canvas;
            canvas.setCanvasSize(c.size);
            canvas.setPatternTypeForFill(c.fillType);
            canvas.setPatternArgumentForFill(c.texture, BRUSH_MODE_NORMAL, 0, 0);
            const int expectedType = canvas.getCanvasFillType();
            const QImage page = paintPage(canvas, 80, 40, bExport);
            EXPECT_EQ(page.pixelColor(40, 20), QColor(Qt::white)) << c.what << bExport;
            EXPECT_EQ(page.pixelColor(0, 0), QColor(Qt::white)) << c.what << bExport;
            EXPECT_EQ(canvas.getCanvasFillType(), expectedType) << c.what;
            EXPECT_EQ(canvas.getShapeObj()->recordedFillType(), c.fillType) << c.what;
            EXPECT_EQ(canvas.getTextureFillFileName(), c.texture) << c.what;
        }
    }

    // The texture that comes back shows again.
    CCanvasData canvas;
    canvas.setCanvasSize(FOLSize{80, 40});
    canvas.setPatternTypeForFill(FILL_TYPE_TEXTURE);
    canvas.setPatternArgumentForFill(gone, BRUSH_MODE_NORMAL, 0, 0);
    EXPECT_EQ(paintPage(canvas, 80, 40, true).pixelColor(10, 5), QColor(Qt::white));
    ASSERT_TRUE(fs::copy_file(m_texture, gone));
    canvas.setShapeModifiedFlag(true);
    const QColor green = paintPage(canvas, 80, 40, true).pixelColor(10, 5);
    EXPECT_LT(green.red(), 40) << green.name().toStdString();
    EXPECT_GT(green.green(), 120);
}

// Stands in for the outline tracer: one path given by the test, in bitmap pixels.
class FixedOutline : public COutlineRenderer {
public:
    explicit FixedOutline(QPainterPath path) : m_path(std::move(path)) {}
    std::optional<QPainterPath> prepareOutlinePath(const FOLMacCMBitmap&, const CPaintObj&, int, int) const override
    {
        return m_path;
    }

private:
    QPainterPath m_path;
};

// The page border is stroked as the platform stroked paths by default: mitred corners and
// ends cut flat at the end points.
TEST_F(CanvasData, PageBorderHasMitredCornersAndFlatEnds)
{
    // A 200 × 100 page on screen: a 50 × 25 background bitmap; a border of 10 is stroked
    // 15 wide along the path mapped to (x + 5, y + 5, 190 × 90), that is 3.8 and 3.6 page
    // pixels per bitmap pixel.
    QPainterPath corner;
    corner.addRect(0, 0, 50, 25);
    QPainterPath line;
    line.moveTo(10, 12);
    line.lineTo(40, 12);  // on the page picture: x 43 to 157 at y 48.2
    struct Case {
        const char* what;
        QPainterPath path;
        QPoint border, paper;
    } cases[] = {
        {"mitred corner", corner, QPoint(0, 0), QPoint(20, 20)},
        {"flat end", line, QPoint(154, 48), QPoint(161, 48)},
        {"flat start", line, QPoint(46, 48), QPoint(39, 48)},
    };
    for (const Case& c : cases) {
        CEffectRenderers renderers;
        renderers.outline = std::make_shared<FixedOutline>(c.path);
        CEffectRenderers::install(renderers);
        CCanvasData canvas;
        canvas.setCanvasSize(FOLSize{200, 100});
        canvas.setPatternTypeForFill(FILL_TYPE_SOLID);
        canvas.setPatternArgumentForFill(QColor(Qt::white));
        canvas.setCanvasOutlineWidth(10);
        canvas.setCanvasOutlineColor(kRed);
        const QImage page = paintPage(canvas, 200, 100);
        CEffectRenderers::install({});
        EXPECT_TRUE(near(page.pixelColor(c.border), kRed)) << c.what << " " << page.pixelColor(c.border).name().toStdString();
        EXPECT_TRUE(near(page.pixelColor(c.paper), Qt::white)) << c.what << " " << page.pixelColor(c.paper).name().toStdString();
    }
}

// Renders the spread as the page view shows it: page coordinates, origin at the centre,
// y growing downward.
QImage renderSpread(CCanvasData& canvas, bool bExport)
{
    return paintPage(canvas, 400, 200, bExport).convertToFormat(QImage::Format_RGBA8888);
}

// The right half shows the texture upright: its green quadrant top left, its cyan one
// bottom right; the left half is the gradient from its start colour (red) at the top of
// the page to its end colour (blue) at the bottom.
void expectUprightSpread(const QImage& page)
{
    EXPECT_TRUE(near(page.pixelColor(230, 20), kTopLeft)) << page.pixelColor(230, 20).name().toStdString();
    EXPECT_TRUE(near(page.pixelColor(370, 20), kTopRight));
    EXPECT_TRUE(near(page.pixelColor(230, 180), kBottomLeft));
    EXPECT_TRUE(near(page.pixelColor(370, 180), kBottomRight));
    const QColor top = page.pixelColor(100, 2), bottom = page.pixelColor(100, 197);
    EXPECT_GT(top.red(), 200) << top.name().toStdString();
    EXPECT_LT(top.blue(), 60);
    EXPECT_GT(bottom.blue(), 200) << bottom.name().toStdString();
    EXPECT_LT(bottom.red(), 60);
}

// The first position along a row (or column) from `from` towards `to` whose colour is
// nearer `after` than `before`; -1 when there is none.
int edgeBetween(const QImage& page, bool alongRow, int line, int from, int to, QColor before, QColor after)
{
    auto distance = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    for (int i = from; i <= to; ++i) {
        const QColor c = alongRow ? page.pixelColor(i, line) : page.pixelColor(line, i);
        if (distance(c, after) < distance(c, before))
            return i;
    }
    return -1;
}

// The texture's quadrants meet in the middle of the right half (page x 300, y 100), within
// `slack` pixels, on every row and column that crosses an edge.
void expectQuadrantsMeetInTheMiddle(const QImage& page, int slack)
{
    for (int y : {30, 70, 130, 170}) {
        const bool top = y < 100;
        const int x = edgeBetween(page, true, y, 210, 390, top ? kTopLeft : kBottomLeft, top ? kTopRight : kBottomRight);
        EXPECT_LE(std::abs(x - 300), slack) << "row " << y << " changes at x " << x;
    }
    for (int x : {220, 280, 320, 380}) {
        const bool left = x < 300;
        const int y = edgeBetween(page, false, x, 10, 190, left ? kTopLeft : kTopRight, left ? kBottomLeft : kBottomRight);
        EXPECT_LE(std::abs(y - 100), slack) << "column " << x << " changes at y " << y;
    }
}

// Paper never shows through: every pixel of the spread, the join of its halves included,
// is opaque.
void expectOpaque(const QImage& page)
{
    int holes = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (page.pixelColor(x, y).alpha() != 255 && holes++ == 0) {
                firstX = x;
                firstY = y;
            }
    EXPECT_EQ(holes, 0) << "first see-through pixel at (" << firstX << ", " << firstY << ")";
}

TEST_F(CanvasData, SplitSpreadShowsTheSamePictureOnScreenAndForExport)
{
    auto canvas = splitSpread();
    const QImage screen = renderSpread(*canvas, false);
    const QImage exported = renderSpread(*canvas, true);
    for (const auto& [page, slack] : {std::pair{&screen, 4}, std::pair{&exported, 1}}) {
        SCOPED_TRACE(page == &screen ? "screen" : "export");
        expectUprightSpread(*page);
        expectQuadrantsMeetInTheMiddle(*page, slack);
        expectOpaque(*page);
    }
    EXPECT_TRUE(compareWithGolden(screen, exported, 40).pixels < screen.width() * screen.height() / 25)
        << compareWithGolden(screen, exported, 40).describe();
    expectGolden(screen, "canvas_split_spread_screen.png");
    expectGolden(exported, "canvas_split_spread_export.png");
    // The export drew from full-size bitmaps of its own; the page view keeps its
    // quarter-size ones, and the screen form is built from them and the texture's reduced
    // copy: the same picture, with edges a few pixels softer.
    EXPECT_EQ(canvas->getShapeObjRight()->m_pBmpImage->pixelsWide(), 50);
}

} // namespace
