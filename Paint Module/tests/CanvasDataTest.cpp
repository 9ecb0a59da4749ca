#include "CCanvasData.h"

#include "CCommonInterfacePage.h"
#include "CFillPattern.h"
#include "CHeadlessApplicationContext.h"
#include "support/TestContext.h"
#include "CxFile.h"
#include "FOLArchiver.h"
#include "FOLMacCMBitmap.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const QColor kRed = QColor::fromRgbF(1, 0, 0, 1);
const QColor kBlue = QColor::fromRgbF(0, 0, 1, 1);
const QColor kGreen = QColor::fromRgbF(0, 1, 0, 1);

// A picture whose four quadrants differ, so that a mirrored or upside-down texture shows.
QImage markedTexture()
{
    QImage image(40, 20, QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const bool left = x < 20, top = y < 10;
            image.setPixelColor(x, y, top ? (left ? QColor(0, 160, 0) : QColor(230, 200, 0))
                                          : (left ? QColor(200, 0, 200) : QColor(0, 200, 220)));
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
        int index;
        bool exportOn;
        FOLSize expected;
    } cases[] = {
        {true, 0, false, {1200, 900}},
        {true, 0, true, {1000, 800}},
        {true, 1, false, {1000, 800}},
        {false, 0, false, {1000, 800}},
    };
    for (const Case& c : cases) {
        m_context->setCoverPage(c.hasCover);
        m_context->setCurrentAlbumIndex(c.index);
        m_context->setPageSizeExport(c.exportOn);
        FOLSize size;
        canvas.getCanvasSize(size);
        EXPECT_EQ(size, c.expected) << c.hasCover << " " << c.index << " " << c.exportOn;
    }
    // Without an application there is no cover.
    m_context->setPageSizeExport(false);
    CApplicationContext::setShared(nullptr);
    FOLSize size;
    canvas.getCanvasSize(size);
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
        auto& settings = *canvas->getPageSettings();
        settings.setOriginalWidth(11.5f);
        settings.setOriginalHeight(8.25f);
        settings.setCoverPageWidth(1300);
        settings.setCoverPageHeight(950);
        settings.setIsCoverPage(true);
        settings.setCoverPageStyle(QStringLiteral("Leather"));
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

TEST_F(CanvasData, ABackgroundWithoutAPaintableFillPaintsWhite)
{
    CCanvasData canvas;
    canvas.setCanvasSize(FOLSize{80, 40});
    canvas.setPatternTypeForFill(7);  // no pattern at all
    QImage page(80, 40, QImage::Format_RGBA8888_Premultiplied);
    page.fill(Qt::transparent);
    QPainter painter(&page);
    painter.translate(40, 20);
    canvas.PaintCanvas(painter, 8);
    painter.end();
    EXPECT_EQ(canvas.getCanvasFillType(), FILL_TYPE_SOLID);
    EXPECT_EQ(canvas.getCanvasSolidColor().toRgb(), QColor(Qt::white));
    EXPECT_EQ(page.pixelColor(40, 20), QColor(Qt::white));
}

// Renders the spread as the page view shows it: page coordinates, origin at the centre,
// y growing downward.
QImage renderSpread(CCanvasData& canvas, bool bExport)
{
    QImage page(400, 200, QImage::Format_RGBA8888_Premultiplied);
    page.fill(Qt::transparent);
    QPainter painter(&page);
    painter.translate(200, 100);
    canvas.PaintCanvas(painter, 8, bExport);
    painter.end();
    return page.convertToFormat(QImage::Format_RGBA8888);
}

int maxDifference(const QImage& a, const QImage& b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* ra = a.constScanLine(y);
        const uchar* rb = b.constScanLine(y);
        for (int x = 0; x < a.width() * 4; ++x)
            worst = std::max(worst, std::abs(int(ra[x]) - int(rb[x])));
    }
    return worst;
}

void expectGolden(const QImage& image, const char* name)
{
    const QString path = QStringLiteral(FOL_TEST_SOURCE_DIR "/data/") + QString::fromUtf8(name);
    if (std::getenv("FOL_UPDATE_GOLDEN"))
        ASSERT_TRUE(image.save(path));
    QImage golden(path);
    ASSERT_FALSE(golden.isNull()) << name;
    golden = golden.convertToFormat(QImage::Format_RGBA8888);
    ASSERT_EQ(golden.size(), image.size());
    EXPECT_LE(maxDifference(golden, image), 3) << name;
}

// The right half shows the texture upright: its green quadrant top left, its cyan one
// bottom right; the left half is the gradient from its start colour (red) at the top of
// the page to its end colour (blue) at the bottom.
void expectUprightSpread(const QImage& page)
{
    auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 && std::abs(a.blue() - b.blue()) < 40;
    };
    EXPECT_TRUE(near(page.pixelColor(230, 20), QColor(0, 160, 0))) << page.pixelColor(230, 20).name().toStdString();
    EXPECT_TRUE(near(page.pixelColor(370, 20), QColor(230, 200, 0)));
    EXPECT_TRUE(near(page.pixelColor(230, 180), QColor(200, 0, 200)));
    EXPECT_TRUE(near(page.pixelColor(370, 180), QColor(0, 200, 220)));
    const QColor top = page.pixelColor(100, 2), bottom = page.pixelColor(100, 197);
    EXPECT_GT(top.red(), 200) << top.name().toStdString();
    EXPECT_LT(top.blue(), 60);
    EXPECT_GT(bottom.blue(), 200) << bottom.name().toStdString();
    EXPECT_LT(bottom.red(), 60);
    EXPECT_EQ(top.alpha(), 255);
}

TEST_F(CanvasData, SplitSpreadPaintsUprightOnScreenAndForExport)
{
    auto canvas = splitSpread();
    const QImage screen = renderSpread(*canvas, false);
    expectUprightSpread(screen);
    expectGolden(screen, "canvas_split_spread_screen.png");

    const QImage exported = renderSpread(*canvas, true);
    expectUprightSpread(exported);
    expectGolden(exported, "canvas_split_spread_export.png");
    // The export drew from full-size bitmaps of its own; the page view keeps its
    // quarter-size ones.
    EXPECT_EQ(canvas->getShapeObjRight()->m_pBmpImage->pixelsWide(), 50);
}

} // namespace
