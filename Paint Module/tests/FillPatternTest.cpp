/*
 * Checks that fill patterns turn into the right brushes and keep their settings through copies and
 * archives. The tests set up a pattern, call PrepareBrush on it directly or through
 * CPatternManager, and inspect the brush's class, drawing mode, colours, rectangle or bitmap. A
 * second strand encodes patterns to bytes and compares or decodes them, with the flip flag as the
 * value followed most closely. The texture tests load real files from a temporary directory, so
 * their fixture installs a shared application context first and removes it afterwards.
 */
#include "CFillPattern.h"
#include "CHeadlessApplicationContext.h"
#include "support/TestContext.h"
#include "COutLineData.h"
#include "CxImage.h"
#include "CPatternManager.h"
#include "FOLArchiver.h"
#include "FOLMacCMBitmap.h"
#include "FOLQImageBridge.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

const QColor kColour1 = QColor::fromRgbF(1, 0, 0, 1);
const QColor kColour2 = QColor::fromRgbF(0, 0, 1, 0.5f);
// The origin is off zero and the size differs from the 40 by 30 tile used below, so a brush that
// took the wrong rectangle can't pass by coincidence.
const FOLRect kRect = FOLMakeRect(5, 6, 70, 50);

bool sameRect(const FOLRect& a, const FOLRect& b)
{
    return a == b;
}

// Writes the flag directly instead of toggling it, so the result doesn't depend on how a new
// pattern starts.
CGradientFillPattern gradient(int32_t mode, bool flipped)
{
    CGradientFillPattern p;
    p.m_iFillMode = mode;
    p.setGradientColors({kColour1, kColour2});
    p.m_bFlipFillingFlag = flipped;
    return p;
}

// A picture with its top-left quarter red and the rest green, as the page view shows it.
QImage markedPicture(int w, int h)
{
    // One marked quarter tells the orientations apart: mirrored, the red lies top right; upside
    // down, bottom left; turned by half, bottom right. For 30 by 24 it covers x 0 to 14 and y 0 to
    // 11.
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(Qt::green);
    for (int y = 0; y < h / 2; ++y)
        for (int x = 0; x < w / 2; ++x)
            image.setPixelColor(x, y, Qt::red);
    return image;
}

// Tolerant: protected files hold the picture as a JPEG stream.
bool redAt(const FOLMacCMBitmap& bitmap, int x, int y)
{
    const QColor c = FOLImageFromBitmap(bitmap).pixelColor(x, y);
    return c.red() > 200 && c.green() < 60 && c.blue() < 60;
}

// Byte comparison covers whatever encodeWithCoder writes, so tests using it needn't list fields.
// State that isn't encoded goes unnoticed and needs a check of its own.
std::vector<uint8_t> archiveOf(const CFillPattern& pattern)
{
    FOLArchiveWriter writer;
    pattern.encodeWithCoder(writer);
    return writer.toBytes();
}

} // namespace

// --- gradient brushes ---------------------------------------------------------------------

TEST(FillPattern, GradientModeAndFlipGiveTheBrushOfTheTable)
{
    enum Cls { Linear, Path };
    struct Case {
        int32_t mode;
        bool flipped;
        Cls cls;
        int32_t drawing;
        bool swapped;  // colours handed over as colour 2, colour 1
    };
    // Flipping acts in one of three ways. 9003 and 9004 trade drawing modes 2 and 3; 9002, 9007
    // and 9008 exchange the two colours; 9001, 9005 and 9006 stay as they are. 9008 starts out
    // swapped, so flipped 9007 gives the same brush as unflipped 9008.
    const Case cases[] = {
        {9001, false, Linear, 1, false}, {9001, true, Linear, 1, false},
        {9002, false, Linear, 0, false}, {9002, true, Linear, 0, true},
        {9003, false, Linear, 2, false}, {9003, true, Linear, 3, false},
        {9004, false, Linear, 3, false}, {9004, true, Linear, 2, false},
        {9005, false, Path, 4, false},   {9005, true, Path, 4, false},
        {9006, false, Path, 5, false},   {9006, true, Path, 5, false},
        {9007, false, Path, 5, false},   {9007, true, Path, 5, true},
        {9008, false, Path, 5, true},    {9008, true, Path, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << (c.flipped ? " flipped" : ""));
        CGradientFillPattern p = gradient(c.mode, c.flipped);
        // Taken before the first preparation, to show afterwards that the flip was worked out for
        // the brush and not stored back into the pattern.
        const auto before = archiveOf(p);
        // If the swap were done on the pattern's own colours, flipped 9002 would give blue, red in
        // the first round and red, blue in the second.
        for (int round = 0; round < 2; ++round) {  // a second preparation gives the same brush
            auto brush = p.PrepareBrush(kRect, false, 8);
            auto* g = dynamic_cast<GradientBrush*>(brush.get());
            ASSERT_TRUE(g);
            // Both casts are checked, so a Linear case needs the first to succeed and the second
            // to fail, and a Path case the reverse.
            EXPECT_EQ(dynamic_cast<LinearGradientBrush*>(g) != nullptr, c.cls == Linear);
            EXPECT_EQ(dynamic_cast<PathGradientBrush*>(g) != nullptr, c.cls == Path);
            EXPECT_EQ(g->modeOfDrawing(), c.drawing);
            EXPECT_EQ(g->gradientColor1(), c.swapped ? kColour2 : kColour1);
            EXPECT_EQ(g->gradientColor2(), c.swapped ? kColour1 : kColour2);
            EXPECT_TRUE(sameRect(g->m_rcDrawRect, kRect));
        }
        EXPECT_EQ(p.m_iFillMode, c.mode);
        EXPECT_EQ(archiveOf(p), before) << "preparing a brush changed the pattern";
    }
    // The values just outside 9001 to 9008, zero and a negated mode give no brush at all, so
    // callers have to test the result before using it.
    for (int32_t mode : {0, 9000, 9009, -9001})
        EXPECT_FALSE(gradient(mode, false).PrepareBrush(kRect, false, 8)) << mode;
}

TEST(FillPattern, NewPatternsPrepareTheirStartingBrushes)
{
    // No setter is called here: the expected values are the constructor's defaults, a path brush
    // from opaque white to fully transparent black.
    CGradientFillPattern g;
    auto brush = g.PrepareBrush(kRect, false, 8);
    auto* path = dynamic_cast<PathGradientBrush*>(brush.get());
    ASSERT_TRUE(path);
    EXPECT_EQ(path->modeOfDrawing(), 5);
    EXPECT_EQ(path->gradientColor1(), QColor::fromRgbF(1, 1, 1, 1));
    EXPECT_EQ(path->gradientColor2(), QColor::fromRgbF(0, 0, 0, 0));

    CSolidFillPattern s;
    s.setSolidColor(kColour2);
    auto solid = s.PrepareBrush(kRect, false, 8);
    // The cast is asserted first because the static_cast on the next line checks nothing at run
    // time.
    ASSERT_TRUE(dynamic_cast<SolidBrush*>(solid.get()));
    EXPECT_EQ(static_cast<SolidBrush&>(*solid).solidColor(), kColour2);
    EXPECT_EQ(solid->modeOfDrawing(), 0);

    // The base class has no fill of its own and answers with a null brush.
    EXPECT_FALSE(CFillPattern().PrepareBrush(kRect, false, 8));
}

// --- pattern manager ------------------------------------------------------------------------

TEST(PatternManager, TiledBrushModeReplacesTheRectangleForGradientsOnly)
{
    CPatternManager manager;
    CGradientFillPattern g = gradient(9001, false);
    // Width and height differ so that exchanging them would show in the expected 0, 0, 40, 30.
    g.m_iTiledWidth = 40;
    g.m_iTiledHeight = 30;
    struct Case {
        int32_t brushMode;
        FOLRect expected;
    };
    // 9023 swaps the requested rectangle for one tile at the origin; 9022 and 9021 keep kRect
    // although the tile size is still set.
    for (const Case& c : {Case{9023, FOLMakeRect(0, 0, 40, 30)}, Case{9022, kRect}, Case{9021, kRect}}) {
        g.m_iBrushMode = c.brushMode;
        auto brush = manager.GetPatternBrush(kRect, &g, FILL_TYPE_GRADIENT, false, 8);
        ASSERT_TRUE(brush) << c.brushMode;
        EXPECT_TRUE(sameRect(brush->m_rcDrawRect, c.expected)) << c.brushMode;
    }
    // A solid fill is prepared over the rectangle asked for, whatever its brush mode.
    CSolidFillPattern s;
    s.m_iBrushMode = 9023;
    EXPECT_TRUE(manager.GetPatternBrush(kRect, &s, FILL_TYPE_SOLID, false, 8));

    // An unknown fill type gives null even with a usable pattern, and so does a missing pattern
    // with a known type.
    EXPECT_FALSE(manager.GetPatternBrush(kRect, &g, 3, false, 8));
    EXPECT_FALSE(manager.GetPatternBrush(kRect, &g, -1, false, 8));
    EXPECT_FALSE(manager.GetPatternBrush(kRect, nullptr, FILL_TYPE_SOLID, false, 8));
}

TEST(PatternManager, CreatesPatternsOfItsFillType)
{
    // A new manager starts with the solid type, which is what CreatePattern puts into the empty
    // slot.
    CPatternManager manager;
    std::unique_ptr<CFillPattern> slot;
    manager.CreatePattern(slot);
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->fillType(), FILL_TYPE_SOLID);

    // Changes the manager's own type as well as the slot, replacing the solid pattern already
    // there.
    manager.setFillPattern(slot, FILL_TYPE_TEXTURE);
    EXPECT_EQ(manager.m_enumFillType, FILL_TYPE_TEXTURE);
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->fillType(), FILL_TYPE_TEXTURE);

    manager.m_enumFillType = 7;  // CreatePattern leaves the slot alone for an unknown type
    manager.CreatePattern(slot);
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->fillType(), FILL_TYPE_TEXTURE);
    manager.setFillPattern(slot, 7);  // setFillPattern empties it first
    EXPECT_FALSE(slot);
}

// --- copies and archives ----------------------------------------------------------------------

std::vector<std::unique_ptr<CFillPattern>> flippedSamples()
{
    // One pattern of each fill type, with values set away from the defaults where a lost field
    // should show. Each starts unflipped and is toggled once, so all come back with the flag set.
    std::vector<std::unique_ptr<CFillPattern>> samples;
    auto s = std::make_unique<CSolidFillPattern>();
    s->setSolidColor(kColour2);
    samples.push_back(std::move(s));
    auto g = std::make_unique<CGradientFillPattern>(gradient(9003, false));
    g->m_iBrushMode = 9023;
    g->m_iTiledWidth = 40;
    g->m_iTiledHeight = 30;
    samples.push_back(std::move(g));
    auto t = std::make_unique<CTextureFillPattern>();
    // The non-ASCII letters take several bytes in UTF-8, so a length counted in characters would
    // cut the name. The file needn't exist, as no brush is prepared from these samples.
    t->setTextureFileName("/textures/Ünïcode oak.png");
    samples.push_back(std::move(t));
    for (auto& p : samples)
        p->UpdateFlipShapeFillingFlag();
    return samples;
}

TEST(FillPattern, CloneAndArchiveKeepTheFlipFlag)
{
    for (auto& original : flippedSamples()) {
        SCOPED_TRACE(original->fillType());
        ASSERT_TRUE(original->m_bFlipFillingFlag);
        auto copy = original->Clone();
        EXPECT_TRUE(copy->m_bFlipFillingFlag);
        EXPECT_EQ(archiveOf(*copy), archiveOf(*original));

        const auto data = archiveOf(*original);
        FOLArchiveReader reader;
        ASSERT_TRUE(reader.fromBytes(data));
        // The concrete class is chosen from the fill type before decoding; initWithCoder then
        // fills in the values of that object.
        auto decoded = CFillPattern::makePatternForFillType(original->fillType());
        ASSERT_TRUE(decoded->initWithCoder(reader));
        EXPECT_TRUE(decoded->m_bFlipFillingFlag);
        // Encoding the decoded pattern again must give the same bytes, which compares the encoded
        // fields of each class without naming them.
        EXPECT_EQ(archiveOf(*decoded), data);

        // And the other way: an unflipped pattern stays unflipped.
        original->UpdateFlipShapeFillingFlag();
        ASSERT_TRUE(reader.fromBytes(archiveOf(*original)));
        decoded->UpdateFlipShapeFillingFlag();
        ASSERT_TRUE(decoded->initWithCoder(reader));
        EXPECT_FALSE(decoded->m_bFlipFillingFlag);
        EXPECT_FALSE(original->Clone()->m_bFlipFillingFlag);
    }
}

// Here the pattern is nested in an outline record, so the flag has to pass through the record's
// archive and through its clone, not just the pattern's own.
TEST(FillPattern, FlippedOutlineRecordSurvivesItsArchive)
{
    COutLineData outline(1);
    outline.m_enumFillType = FILL_TYPE_GRADIENT;
    auto g = std::make_unique<CGradientFillPattern>(gradient(9002, true));
    outline.setFillPattern(std::move(g));
    // The property id tells unarchive which record to build, and the static_cast below relies on
    // that being a COutLineData.
    auto decoded = CEffectRecord::unarchive(PROP_CENTER_OUTLINE, outline.archivedData());
    ASSERT_TRUE(decoded);
    auto& pattern = *static_cast<COutLineData&>(*decoded).m_pFillPattern;
    EXPECT_TRUE(pattern.m_bFlipFillingFlag);
    EXPECT_TRUE(outline.clone()->m_pFillPattern->m_bFlipFillingFlag);
}

TEST(FillPattern, ArchivesWithoutTheFlipFlagStillRead)
{
    // The layout written before the flag was kept: base values, then the class values,
    // here followed by the owner's next value, which must stay unread.
    FOLArchiveWriter writer;
    // The order is brush mode, tile height, tile width, fill mode, colour 1, colour 2. Height
    // comes before width, as the checks for 30 and 40 below confirm.
    writer.encodeInt32(9023);
    writer.encodeInt32(30);
    writer.encodeInt32(40);
    writer.encodeInt32(9004);
    writer.encodeColor(FOLArchiveColorF{1, 0, 0, 1});
    writer.encodeColor(FOLArchiveColorF{0, 0, 1, 0.5f});
    writer.encodeInt32(77);
    FOLArchiveReader reader;
    ASSERT_TRUE(reader.fromBytes(writer.toBytes()));
    CGradientFillPattern p;
    // Set beforehand so that the false expected later must come from initWithCoder and not from
    // the constructor.
    p.m_bFlipFillingFlag = true;
    ASSERT_TRUE(p.initWithCoder(reader));
    EXPECT_FALSE(p.m_bFlipFillingFlag);
    EXPECT_EQ(p.m_iBrushMode, 9023);
    EXPECT_EQ(p.m_iTiledHeight, 30);
    EXPECT_EQ(p.m_iTiledWidth, 40);
    EXPECT_EQ(p.m_iFillMode, 9004);
    EXPECT_EQ(p.m_nscGradient2, kColour2);
    // Reading 77 shows that the search for the flag consumed nothing. Had it taken bytes from the
    // owner's value, whatever the owner decodes next would be out of step.
    int32_t next = 0;
    EXPECT_TRUE(reader.decodeInt32(next));
    EXPECT_EQ(next, 77);
}

TEST(FillPattern, DamagedArchiveLeavesThePatternAsItWas)
{
    CSolidFillPattern written;
    written.UpdateFlipShapeFillingFlag();
    auto data = archiveOf(written);
    // The cut has to reach into the colour, because a missing flag alone is accepted as the older
    // layout, as the test above shows for a gradient.
    data.resize(data.size() - 3);  // the flag (2 bytes) and the colour's last byte
    FOLArchiveReader reader;
    CSolidFillPattern p;
    p.setSolidColor(kColour1);
    // The damage may be noticed by the reader or by the pattern. Either is accepted, provided the
    // pattern keeps its colour and flag: decoding must not leave it half changed.
    if (reader.fromBytes(data)) {
        EXPECT_FALSE(p.initWithCoder(reader));
    }
    EXPECT_EQ(p.m_clSolidColor, kColour1);
    EXPECT_FALSE(p.m_bFlipFillingFlag);
}

// --- texture brushes --------------------------------------------------------------------------

class TextureFill : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const fs::path root = m_dir.path().toStdString();
        CHeadlessApplicationContext::Options options = TestContextOptions(m_dir);
        options.imagePassword = "Fill-Key42";
        m_context = std::make_unique<CHeadlessApplicationContext>(options);
        // The shared pointer doesn't own the context, the fixture does. It has to be set before a
        // test prepares a texture brush.
        CApplicationContext::setShared(m_context.get());
        m_png = (root / "marked.png").string();
        m_qvz = (root / "marked.qvz").string();
        auto bitmap = FOLBitmapFromImage(markedPicture(30, 24));
        ASSERT_TRUE(bitmap);
        ASSERT_TRUE(bitmap->saveImageToFile(m_png, 4, 100));
        writeProtected(markedPicture(30, 24), "Fill-Key42");
    }

    // A QVZ file enciphered with the password (key version 2, JPEG stream), which only the
    // right password reads back.
    void writeProtected(const QImage& picture, const char* password)
    {
        CxImage kit;
        ASSERT_TRUE(kit.Create(picture.width(), picture.height(), 24));
        // Row 0 of the kit takes the picture's last row: with 24 rows, picture row 23 goes to kit
        // row 0 and picture row 0 to kit row 23. Copied straight across, the red quarter would end
        // up at the bottom left.
        for (int row = 0; row < picture.height(); ++row)  // the kit's rows run bottom up
            for (int x = 0; x < picture.width(); ++x) {
                const QColor c = picture.pixelColor(x, picture.height() - 1 - row);
                RGBQUAD q;
                q.rgbRed = static_cast<uint8_t>(c.red());
                q.rgbGreen = static_cast<uint8_t>(c.green());
                q.rgbBlue = static_cast<uint8_t>(c.blue());
                kit.SetPixelColor(x, row, q);
            }
        // Both options are stored on the image and have to be set before Save.
        kit.SetNvxSaveOption(1);
        kit.SetEncryptOnSave(1);
        ASSERT_TRUE(kit.Save(m_qvz.c_str(), password, 2, CXIMAGE_FORMAT_QVZ));
    }
    // Runs before the fixture's members are destroyed, so the shared pointer is cleared while the
    // context still exists.
    void TearDown() override { CApplicationContext::setShared(nullptr); }

    // Declared before the context, so it is destroyed after it and the directory outlives whatever
    // the context still does there.
    QTemporaryDir m_dir;
    std::unique_ptr<CHeadlessApplicationContext> m_context;
    std::string m_png, m_qvz;
};

TEST_F(TextureFill, ExportLoadsTheFullFileAndTheScreenTheWorkingCopy)
{
    CTextureFillPattern p;
    p.setTextureFileName(m_png);
    auto brush = p.PrepareBrush(kRect, true, 8);
    auto* texture = dynamic_cast<TextureBrush*>(brush.get());
    ASSERT_TRUE(texture);
    ASSERT_TRUE(texture->getTextureImageRep());
    // The brush and the pattern hold the same bitmap, not two copies.
    EXPECT_EQ(texture->getTextureImageRep(), p.imageRep);
    EXPECT_EQ(p.imageRep->pixelsWide(), 30);
    EXPECT_EQ(p.imageRep->pixelsHigh(), 24);
    EXPECT_TRUE(redAt(*p.imageRep, 2, 2));
    EXPECT_FALSE(redAt(*p.imageRep, 27, 2));

    auto screen = p.PrepareBrush(kRect, false, 8);
    const auto& working = static_cast<TextureBrush&>(*screen).getTextureImageRep();
    ASSERT_TRUE(working);
    // 30 / 3 = 10 and 24 / 3 = 8, so the red quarter shrinks to x 0 to 4 and y 0 to 3. That is why
    // the sample points move to 1 and 8.
    EXPECT_EQ(working->pixelsWide(), 10);  // a third, the working size by default
    EXPECT_EQ(working->pixelsHigh(), 8);
    EXPECT_TRUE(redAt(*working, 1, 1));
    EXPECT_FALSE(redAt(*working, 8, 1));
    EXPECT_EQ(p.imageRep, working) << "the pattern keeps the last bitmap loaded";
}

TEST_F(TextureFill, ExportOpensProtectedFilesWithTheImagePassword)
{
    CTextureFillPattern p;
    p.setTextureFileName(m_qvz);
    auto brush = p.PrepareBrush(kRect, true, 8);
    const auto& bitmap = static_cast<TextureBrush&>(*brush).getTextureImageRep();
    ASSERT_TRUE(bitmap);
    EXPECT_TRUE(redAt(*bitmap, 2, 2));
    EXPECT_FALSE(redAt(*bitmap, 27, 21));

    // The pattern is reused with its loaded bitmap still in place. A null result therefore shows
    // that the password is looked up again for each export and that the earlier bitmap isn't
    // handed out.
    m_context->setImagePassword("Wrong-Key0");
    auto wrong = p.PrepareBrush(kRect, true, 8);
    EXPECT_FALSE(static_cast<TextureBrush&>(*wrong).getTextureImageRep());
}

TEST_F(TextureFill, FlippedPatternMirrorsEveryFreshLoad)
{
    CTextureFillPattern p;
    p.setTextureFileName(m_png);
    p.UpdateFlipShapeFillingFlag();
    for (int round = 0; round < 2; ++round) {  // mirrored once per load, not once more per call
        auto brush = p.PrepareBrush(kRect, true, 8);
        const auto& bitmap = static_cast<TextureBrush&>(*brush).getTextureImageRep();
        ASSERT_TRUE(bitmap);
        // Mirroring sends x to 29 - x, so red moves to x 15 to 29 in the upper rows. A second
        // mirroring of the same bitmap would bring it back to 2, 2.
        EXPECT_TRUE(redAt(*bitmap, 27, 2)) << round;
        EXPECT_FALSE(redAt(*bitmap, 2, 2)) << round;
        EXPECT_FALSE(redAt(*bitmap, 27, 21)) << "turned upside down instead of mirrored";
    }
    // A copy carries the flag but no bitmap until its own preparation.
    auto copy = p.Clone();
    EXPECT_FALSE(static_cast<CTextureFillPattern&>(*copy).imageRep);
    auto again = copy->PrepareBrush(kRect, true, 8);
    // The clone loads the file for itself and applies the copied flag, giving the same mirrored
    // picture.
    EXPECT_TRUE(redAt(*static_cast<TextureBrush&>(*again).getTextureImageRep(), 27, 2));
}

TEST_F(TextureFill, UnreadableTextureGivesABrushWithoutBitmap)
{
    CTextureFillPattern p;
    p.setTextureFileName(m_png);
    // A good load comes first so that there is an old bitmap for the failed load to clear.
    ASSERT_TRUE(p.PrepareBrush(kRect, true, 8));
    ASSERT_TRUE(p.imageRep);
    // An empty name and a missing file in an existing directory are treated alike, for export and
    // for the screen.
    for (const std::string& path : {std::string(), (fs::path(m_png).parent_path() / "missing.png").string()}) {
        p.setTextureFileName(path);
        for (bool bExport : {true, false}) {
            auto brush = p.PrepareBrush(kRect, bExport, 8);
            // A failed load still returns a texture brush, unlike an unknown gradient mode, which
            // returns null. Users of the brush have to check its bitmap too.
            ASSERT_TRUE(dynamic_cast<TextureBrush*>(brush.get()));
            EXPECT_FALSE(static_cast<TextureBrush&>(*brush).getTextureImageRep());
            EXPECT_FALSE(p.imageRep) << "the old bitmap outlived a failed load";
        }
    }
}
