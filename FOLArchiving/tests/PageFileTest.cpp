/*
 * Tests the reading and writing of page files: text made by FOLArchiver goes through FOLUnarchiver
 * into a fresh page model, and the result is compared as file text, as archived bytes or value by
 * value. The fixture supplies pictures in a temporary folder, a headless application context and
 * one full page whose object order the tests rely on. Other cases feed in hand-written XML to pin
 * down how missing, surplus or out-of-range content is read. Template mode is a switch of the
 * shared context that affects writing and reading, so it has to be set before the call it is meant
 * for.
 */
#include "CCanvasData.h"
#include "CCommonInterface.h"
#include "CDisplaySides.h"
#include "CHeadlessApplicationContext.h"
#include "CPaintLine.h"
#include "CPaintMultiLineText.h"
#include "CPaintPhoto.h"
#include "CPaintShape.h"
#include "CPaintText.h"
#include "FOLApplicationFolder.h"
#include "FOLArchiver.h"
#include "FOLPageModel.h"
#include "FOLPageFileParts.h"
#include "FOLStringTable.h"
#include "FOLXmlArchiver.h"
#include "FOLXmlFile.h"
#include "FOLXmlUnarchiver.h"
#include "../../platform/tests/FOLHostileXml.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainterPath>
#include <QTemporaryDir>

#include <tinyxml.h>

#include <sys/resource.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// Binary mode keeps the bytes as they are on disk, line ends included, so two files can be
// compared exactly. A file that cannot be opened gives an empty string.
std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    // The stream is a temporary that closes at the end of this statement, so the bytes are in the
    // file before the caller opens it. Old contents are replaced.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Empty when the texts are equal, else the lines around the first difference.
std::string firstDifference(const std::string& a, const std::string& b)
{
    if (a == b)
        return std::string();
    // When one text is the beginning of the other, the loop stops at the length of the shorter
    // one, so the position is valid for substr in both.
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    // Starts 200 characters before the difference, or at the beginning if there are fewer. With a
    // difference at 1000 both excerpts show 800 to 1099, so about 100 characters after it are
    // visible too.
    const size_t from = at > 200 ? at - 200 : 0;
    return "first:\n" + a.substr(from, 300) + "\nsecond:\n" + b.substr(from, 300);
}

// Turns an object into the bytes of its own archive format. Comparing these bytes compares
// whatever encodeWithCoder stores in one step, without a getter for each field.
std::vector<uint8_t> archived(const CPaintObj& object)
{
    FOLArchiveWriter coder;
    object.encodeWithCoder(coder);
    return coder.toBytes();
}

std::vector<uint8_t> archived(const CCanvasData& canvas)
{
    FOLArchiveWriter coder;
    canvas.encodeWithCoder(coder);
    return coder.toBytes();
}

// A file time as the page file keeps it (whole seconds).
std::optional<FOLFileTime> seconds(const std::optional<FOLFileTime>& time)
{
    // Goes to a date and back, which drops the part below a second. Applied to both sides of a
    // comparison, it makes a fresh file time equal to the one read from a page.
    return FOLFileTimeFromDate(FOLDateFromFileTime(time));
}

// A page file around the given Document content.
std::string page(const std::string& documentContent, const char* root = "PageOrTemplate")
{
    return std::string("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<") + root + "><Document>" + documentContent
        + "</Document></" + root + ">";
}

std::string objects(const std::string& content)
{
    return page("<Objects>" + content + "</Objects>");
}

class PageFileTest : public ::testing::Test {
protected:
    // googletest builds a new fixture for each test, so the pictures and the context start afresh
    // every time. The context is registered through a plain pointer to a member of this fixture.
    void SetUp() override
    {
        FOLSetApplicationFolder(FOL_TEST_APP_DIR);
        FOLStringTable::resetShared();
        CApplicationContext::setShared(&m_context);
        m_folder = m_dir.path().toStdString();
        m_photo = picture("photo.png", 40, 20, 72);
        m_mask = picture("mask.png", 8, 8, 72);
        m_frame = picture("frame.png", 8, 8, 72);
        m_texture = picture("texture.png", 4, 4, 72);
    }
    // Takes the pointer out of the shared slot before the fixture, and the context inside it, is
    // destroyed.
    void TearDown() override { CApplicationContext::setShared(nullptr); }

    // Saves a picture of one colour and returns its full path. Qt keeps the resolution in dots per
    // metre, so the value is converted and rounded: 72 dpi / 0.0254 = 2834.6, stored as 2835.
    std::string picture(const char* name, int width, int height, int dpi)
    {
        QImage image(width, height, QImage::Format_RGB888);
        image.fill(Qt::darkCyan);
        image.setDotsPerMeterX(static_cast<int>(dpi / 0.0254 + 0.5));
        image.setDotsPerMeterY(static_cast<int>(dpi / 0.0254 + 0.5));
        const std::string path = (m_folder / name).string();
        EXPECT_TRUE(image.save(QString::fromStdString(path)));
        return path;
    }

    // A page model together with canvas data, which the tests here give to every document before
    // reading into it or writing it.
    static std::unique_ptr<FOLPageModel> newDocument()
    {
        auto doc = std::make_unique<FOLPageModel>();
        doc->setCanvasData(std::make_unique<CCanvasData>());
        return doc;
    }

    // A failed read is recorded as a test failure, but the document is still returned. Callers
    // therefore go on with whatever it holds, and at(0) on an empty object list throws instead of
    // reading past the end.
    std::unique_ptr<FOLPageModel> read(const std::string& text, std::string* error = nullptr)
    {
        auto doc = newDocument();
        std::string why;
        EXPECT_TRUE(FOLUnarchiver().unarchivePageText(text, "test.xpg", doc.get(), &why)) << why;
        if (error)
            *error = why;
        return doc;
    }

    std::string write(const FOLPageModel& doc) { return FOLArchiver().archivePageText(doc); }

    // Every effect record an object can carry, with values that are none of the defaults.
    void giveEveryRecord(CPaintObj& object) const
    {
        auto shadow = std::make_shared<CShadowData>();
        shadow->setProperty(PROP_SHADOW_DIRECTION, 5);
        shadow->setProperty(PROP_SHADOW_DEPTH, 12);
        shadow->setProperty(PROP_SHADOW_OPACITY, 60);
        shadow->setProperty(PROP_SHADOW_SOFTNESS, 30);
        shadow->setProperty(PROP_SHADOW_COLOR, QColor::fromRgbF(0.25, 0.5, 0.75, 1));
        object.setShadowData(shadow);
        auto rotation = std::make_shared<CRotationData>();
        rotation->setProperty(PROP_ROTATION_ANGLE, 15);
        object.setRotationData(rotation);
        // The flag is set along with the record, because the round trip test expects it on the
        // objects it reads back.
        object.m_bRotation = true;
        auto color = std::make_shared<CColorData>();
        int v = 1;
        for (PaintPropertyId id : {PROP_COLOR_RED, PROP_COLOR_GREEN, PROP_COLOR_BLUE, PROP_COLOR_BRIGHTNESS,
                                   PROP_COLOR_CONTRAST, PROP_COLOR_GAMMA}) {
            // The sign alternates and the size grows, giving -3, 6, -9, 12, -15 and 18. No two
            // properties share a value, so two that were swapped in the file would be noticed.
            color->SetProperty(id, v % 2 ? -3 * v : 3 * v);
            ++v;
        }
        color->SetProperty(PROP_COLOR_GRAYSCALE, 1);
        object.setColorData(color);
        auto alpha = std::make_shared<CAlphaData>();
        alpha->setProperty(PROP_ALPHA_MASK_FILE, m_mask);
        alpha->setProperty(PROP_ALPHA_OPACITY, 80);
        alpha->setProperty(PROP_ALPHA_SOFTNESS, 5);
        alpha->setProperty(PROP_ALPHA_FEATHER, 3);
        object.setAlphaData(alpha);
        auto skew = std::make_shared<CSkewPerspective>();
        skew->setDeltaX(10);
        skew->setDeltaY(-4);
        object.setSkewPerspective(skew);
        auto frame = std::make_shared<CPaintFrameData>();
        frame->setProperty(PROP_FRAME_FILE, m_frame);
        frame->setProperty(PROP_FRAME_ROTATE, 90);
        object.setPaintFrameData(frame);
        auto glow = std::make_shared<CGlowData>();
        glow->setProperty(PROP_INNER_GLOW_COLOR, QColor::fromRgbF(1, 0.5, 0, 1));
        glow->setProperty(PROP_INNER_GLOW_OPACITY, 70);
        glow->setProperty(PROP_INNER_GLOW_SIZE, 8);
        glow->setProperty(PROP_INNER_GLOW_SPREAD, 40);
        glow->setProperty(PROP_OUTER_GLOW_COLOR, QColor::fromRgbF(0, 0.5, 1, 0.5));
        // 255 here and 300 below lie above the limits of 100 and 250 that the glow range test
        // expects from the reader. The round trip compares equal only if the record in memory is
        // held to the same limits.
        glow->setProperty(PROP_OUTER_GLOW_OPACITY, 255);
        glow->setProperty(PROP_OUTER_GLOW_SIZE, 300);
        glow->setProperty(PROP_OUTER_GLOW_SPREAD, 20);
        object.setGlowData(glow);
        // One outline of each type, each with another kind of fill.
        for (int type = 1; type <= 3; ++type) {
            // The type decides the values as well as the slot. Type 1 gets size 2, opacity 51 and
            // a solid fill; type 2 gets size 4, opacity 52 and a gradient; type 3 gets size 6,
            // opacity 53 and a texture. An outline landing in the wrong slot therefore differs in
            // each of them.
            auto outline = std::make_shared<COutLineData>(type);
            outline->m_iOutline = 2 * type;
            outline->m_iOutlineOpacity = 50 + type;
            outline->m_enumFillType = type - 1;
            outline->setFillPattern(fill(type - 1));
            if (type == 1)
                object.setCenterOutLineData(outline);
            else if (type == 2)
                object.setInnerOutLineData(outline);
            else
                object.setOuterOutLineData(outline);
        }
        // A negative amount, so the sign has to survive as well; the shape test looks for it in
        // the text as -5.
        auto blur = std::make_shared<CBlurSharpData>();
        blur->setProperty(PROP_BLUR_SHARP_AMOUNT, -5);
        object.setBlurSharpData(blur);
    }

    // A fill of each kind (0 solid, 1 gradient, 2 texture), mirrored for the texture.
    std::unique_ptr<CFillPattern> fill(int kind) const
    {
        // The kinds match the fill types tested elsewhere. Any value other than 0 or 1 ends in the
        // texture branch, so the function does not return null.
        switch (kind) {
        case 0: {
            auto solid = std::make_unique<CSolidFillPattern>();
            solid->setSolidColor(QColor::fromRgbF(0.125, 0.25, 0.5, 1));
            solid->m_iBrushMode = BRUSH_MODE_9021;
            return solid;
        }
        case 1: {
            auto gradient = std::make_unique<CGradientFillPattern>();
            gradient->setGradientColors({QColor::fromRgbF(1, 0, 0, 1), QColor::fromRgbF(0, 0, 1, 0.5)});
            gradient->m_iFillMode = GRADIENT_INSIDE_RADIAL;
            return gradient;
        }
        default: {
            auto texture = std::make_unique<CTextureFillPattern>();
            texture->setTextureFileName(m_texture);
            texture->m_iBrushMode = BRUSH_MODE_TILED;
            texture->m_iTiledWidth = 16;
            texture->m_iTiledHeight = 8;
            // Set for the texture alone, so the written page holds mirrored and unmirrored fills
            // side by side.
            texture->m_bFlipFillingFlag = true;
            return texture;
        }
        }
    }

    void placeObject(CPaintObj& object, float x) const
    {
        // The fractions .5 and .25 are exact in binary floating point, so writing them as decimals
        // and reading them again brings back the same value. A fraction such as .1 would leave the
        // comparison to rounding.
        object.m_rcPosition = FOLMakeRect(x, -40.5f, 120, 80.25f);
        object.setBaseRect(FOLMakeRect(x + 10, -30, 100, 60));
        object.m_iFlipH = true;
        object.setBmpHtB4Rotation(61);
        object.setBmpWdB4Rotation(101);
        object.setFlipObjectFlag(true);
        giveEveryRecord(object);
    }

    // One page holding every object kind, every effect record and every kind of fill.
    std::unique_ptr<FOLPageModel> everything() const
    {
        // The tests address these objects by position: 0 is the text, 1 the text block, 2 the
        // line, 3 to 5 the shapes with solid, gradient and texture fill, 6 the photo and 7 the
        // clip art. Add new objects at the end, or adjust the indices in the tests.
        auto doc = newDocument();
        doc->setDocVersion(2);
        doc->setCurrentPage(3);
        doc->setPaperColor(QColor::fromRgbF(1, 1, 0.5, 0.25));
        CCanvasData& canvas = *doc->getCanvasData();
        canvas.setCanvasDocVersion(2);
        auto left = std::make_unique<CPaintShape>(FOLMakeRect(-600, -400, 1200, 800), true);
        left->setFillPattern(fill(0));
        left->setFillType(FILL_TYPE_SOLID);
        auto right = std::make_unique<CPaintShape>(FOLMakeRect(0, -400, 600, 800), true);
        right->setFillPattern(fill(1));
        right->setFillType(FILL_TYPE_GRADIENT);
        canvas.setShapeObj(std::move(left));
        canvas.setShapeObjRight(std::move(right));
        canvas.setDPI(300);
        canvas.setCanvasUnit(2);
        canvas.setHeight(200);
        canvas.setWidth(300);
        canvas.setCanvasLeftMargin(5);
        canvas.setCanvasTopMargin(6);
        canvas.setCanvasOutlineWidth(3);
        // The double blank, the line break and the blank at the end would be lost if the reader
        // condensed white space, and the umlaut checks the encoding.
        canvas.setDescription(QString::fromUtf8("Übersicht  Seite\n2 "));
        canvas.setCanvasOutlineColor(QColor::fromRgbF(0, 0.5, 0, 1));

        auto text = std::make_shared<CPaintText>();
        placeObject(*text, -500);
        text->setTextString(" Grüße,  Æsir\nzweite Zeile ");
        text->setFontName("DejaVu Sans");
        text->m_fFontSize = 36.5f;
        text->setFontStyle("Bold");
        text->setFillPattern(fill(2));
        text->m_enumFillType = FILL_TYPE_TEXTURE;
        doc->Add(text, false);

        auto block = std::make_shared<CPaintMultiLineText>();
        placeObject(*block, -300);
        // The references are meant as literal characters of the text. The writer has to escape
        // their ampersands, or the reader would turn them into "A" and "&".
        block->setTextString("\n  Zeile eins\n\nZeile  drei &#x41; &amp; ");
        block->setFontSize(14.25f);
        block->setFontName("Liberation Serif");
        block->setFontStyle("Italic");
        block->setTextAllignment(CPaintMultiLineText::kAlignRight);
        block->setTextColor(QColor::fromRgbF(0.5, 0, 0.25, 1));
        doc->Add(block, false);

        auto line = std::make_shared<CPaintLine>();
        placeObject(*line, -100);
        line->setFillPattern(fill(1));
        line->setFillType(FILL_TYPE_GRADIENT);
        line->setLineProperty(PROP_LINE_SIZE, 7);
        line->setLineProperty(PROP_LINE_OPACITY, 45);
        line->setFlip(true);
        doc->Add(line, false);

        // One shape per fill kind, at x = 100, 150 and 200. The empty rectangle given to the
        // constructor is replaced by placeObject at once.
        for (int kind = 0; kind < 3; ++kind) {
            auto shape = std::make_shared<CPaintShape>(FOLRect{}, false);
            placeObject(*shape, 100.0f + 50 * kind);
            shape->setRoundness(QPointF(30, 20));
            shape->setFillPattern(fill(kind));
            shape->setFillType(kind);
            shape->setTransparency(25);
            shape->setEnumShape(kind);
            doc->Add(shape, false);
        }

        auto photo = std::make_shared<CPaintPhoto>();
        placeObject(*photo, 300);
        photo->setPhotoFileName(m_photo);
        photo->m_bIsClipArt = false;
        photo->m_bSetAsBG = true;
        // The two middle numbers differ on purpose of the comparison: with equal ones, swapping
        // them in the file would go unnoticed.
        photo->m_structImgInfo = {FOLSize{40, 20}, 72, 96, 24};
        photo->m_iShape = 1;
        photo->m_rcShapeRect = FOLMakeRect(2, 1, 36, 18);
        photo->m_iRotateAngelB4Crop = 90;
        photo->m_rcBaseRectB4Crop = FOLMakeRect(1, 2, 3, 4);
        photo->m_rcBackupBaseRect = FOLMakeRect(5, 6, 7, 8);
        // A path as a page file gives it, closed by its own verb.
        photo->extractPathComponents({std::string("MoveTo"), 0.0f, 0.0f, std::string("LineTo"), 10.0f, 0.0f,
                                      std::string("CurveTo"), 12.0f, 4.0f, 8.0f, 10.0f, 0.0f, 0.0f,
                                      std::string("ClosePath")});
        doc->Add(photo, false);

        auto clipArt = std::make_shared<CPaintPhoto>();
        placeObject(*clipArt, 400);
        clipArt->m_nPaintImg = 1;
        clipArt->m_bIsClipArt = true;
        clipArt->setPhotoFileName(m_photo);
        // An empty path is not the same as no path. The round trip test expects this object to
        // come back with a path that has no elements.
        clipArt->setPath(QPainterPath());
        doc->Add(clipArt, false);

        auto side = std::make_shared<CDisplaySides>();
        side->setDispSidesTooltip(QStringLiteral("fold"));
        doc->displaySides().push_back(side);
        auto rect = std::make_shared<CDisplayRect>();
        rect->SetRect(FOLMakeRect(1, 2, 30, 40));
        doc->displayRects().push_back(rect);
        return doc;
    }

    // This folder is declared before the context because members are initialised in the order of
    // declaration, and the context takes its profile folder from it. QTemporaryDir removes the
    // folder when the fixture ends.
    QTemporaryDir m_dir;
    std::filesystem::path m_folder;
    std::string m_photo, m_mask, m_frame, m_texture;
    CHeadlessApplicationContext m_context{{.applicationFolder = FOL_TEST_APP_DIR,
                                           .profileFolder = (m_dir.path() + "/profile").toStdString()}};
};

} // namespace

TEST_F(PageFileTest, EveryObjectEffectAndFillSurvivesAWriteAndARead)
{
    const auto original = everything();
    const std::filesystem::path file = m_folder / "page.xpg";
    std::string error;
    ASSERT_TRUE(FOLArchiver().archivePage(file, original.get(), &error)) << error;

    // The page is written, read into a fresh document and written again. Equal files show that the
    // reader lost nothing the writer puts down; a value that the writer leaves out altogether
    // would slip through, which is why the objects are compared in memory further on.
    auto read = newDocument();
    ASSERT_TRUE(FOLUnarchiver().unarchivePage(file.c_str(), read.get(), &error)) << error;
    const std::filesystem::path again = m_folder / "again.xpg";
    ASSERT_TRUE(FOLArchiver().archivePage(again, read.get(), &error)) << error;
    EXPECT_EQ(firstDifference(readFile(file), readFile(again)), "");

    EXPECT_EQ(read->getDocVersion(), 2);
    EXPECT_EQ(read->getCurrentPage(), 3);
    EXPECT_EQ(read->getPaperColor(), original->getPaperColor());
    EXPECT_EQ(archived(*read->getCanvasData()), archived(*original->getCanvasData()));
    EXPECT_EQ(read->getCanvasData()->getDescription(), QString::fromUtf8("Übersicht  Seite\n2 "));
    ASSERT_EQ(read->displaySides().size(), 1u);
    EXPECT_EQ(read->displaySides()[0]->getDispSidesTooltip(), QStringLiteral("fold"));
    ASSERT_EQ(read->displayRects().size(), 1u);
    EXPECT_EQ(read->displayRects()[0]->getRect(), FOLMakeRect(1, 2, 30, 40));

    // The page keeps times in whole seconds; everything else comes back as it was.
    ASSERT_EQ(read->getObjects().size(), original->getObjects().size());
    for (size_t i = 0; i < read->getObjects().size(); ++i) {
        CPaintObj& before = *original->getObjects()[i];
        CPaintObj& after = *read->getObjects()[i];
        SCOPED_TRACE(i);
        // This has to stop the test on a mismatch: the static casts below rely on both objects
        // being of the same kind.
        ASSERT_EQ(after.objectKind(), before.objectKind());
        // The mask file exists, so its time must have been taken. Without this check two absent
        // times would compare equal and prove nothing.
        EXPECT_TRUE(after.m_tmAlphaModifiedTimeFlag.has_value());
        EXPECT_EQ(seconds(after.m_tmAlphaModifiedTimeFlag), seconds(before.m_tmAlphaModifiedTimeFlag));
        EXPECT_EQ(seconds(after.m_tmFrameModifiedTimeFlag), seconds(before.m_tmFrameModifiedTimeFlag));
        if (auto* photo = dynamic_cast<CPaintPhoto*>(&before)) {
            auto& readPhoto = static_cast<CPaintPhoto&>(after);
            EXPECT_TRUE(photo->getPhotoModifiedDate().has_value());
            // The archived bytes compared below include the photo's date. It is cut to whole
            // seconds on both sides first, since the original still holds the finer time of the
            // file.
            photo->setPhotoModifiedDate(seconds(photo->getPhotoModifiedDate()));
            readPhoto.setPhotoModifiedDate(seconds(readPhoto.getPhotoModifiedDate()));
        }
        if (auto* shape = dynamic_cast<CPaintShape*>(&before))
            EXPECT_EQ(seconds(static_cast<const CPaintShape&>(after).getTextureModifiedDate()),
                      seconds(shape->getTextureModifiedDate()));
        EXPECT_EQ(archived(after), archived(before));
        // Eleven records: shadow, rotation, colour, alpha, skew, frame, glow, three outlines and
        // blur. A new effect in giveEveryRecord raises this number.
        EXPECT_EQ(after.getObjectProperties().size(), 11u);
        EXPECT_TRUE(after.m_bRotation);
    }
    const auto& text = static_cast<const CPaintText&>(*read->getObjects()[0]);
    EXPECT_EQ(text.getTextString(), std::optional<std::string>(" Grüße,  Æsir\nzweite Zeile "));
    EXPECT_TRUE(text.getFillPattern()->m_bFlipFillingFlag);  // a mirrored fill stays mirrored
    EXPECT_EQ(static_cast<const CPaintText&>(*original->getObjects()[0]).m_tmModifiedTimeFlagForTextureFile
                  .has_value(),
              true);
    EXPECT_EQ(static_cast<const CPaintMultiLineText&>(*read->getObjects()[1]).getTextString(),
              "\n  Zeile eins\n\nZeile  drei &#x41; &amp; ");
    const auto& photo = static_cast<const CPaintPhoto&>(*read->getObjects()[6]);
    // MoveTo and LineTo give one element each and CurveTo three, so 5 in all. ClosePath adds none,
    // because the curve already ends at the starting point 0, 0.
    EXPECT_EQ(photo.getPath()->elementCount(), 5);
    EXPECT_TRUE(read->getObjects()[7]->getPath().has_value());  // an empty path stays a path
}

TEST_F(PageFileTest, TheFileHasTheDocumentedShape)
{
    const std::string text = write(*everything());
    // rfind with position 0 can match only at the very start, so this tests how the text begins.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<PageOrTemplate xmlns:xsi=", 0), 0u);
    // A path node carries its verb on the node's own line, then the coordinates.
    EXPECT_NE(text.find("<Count>4</Count>"), std::string::npos);
    // The first three verbs are followed by a line break and their coordinates. ClosePath has
    // none, so its end tag follows directly.
    for (const char* node : {"<Node:0>MoveTo\n", "<Node:1>LineTo\n", "<Node:2>CurveTo\n", "<Node:3>ClosePath</Node:3>"})
        EXPECT_NE(text.find(node), std::string::npos) << node;
    EXPECT_NE(text.find("<BlurType>9991</BlurType>"), std::string::npos);
    EXPECT_NE(text.find("<BlurSharp>-5</BlurSharp>"), std::string::npos);
    EXPECT_NE(text.find("<FontSize>36.500000</FontSize>"), std::string::npos);
    EXPECT_NE(text.find("<NoOfColors>2</NoOfColors>"), std::string::npos);
    // The mirror flag appears only for the mirrored texture fills.
    size_t flips = 0;
    for (size_t at = text.find(kFOLFlipFillingElement); at != std::string::npos;
         at = text.find(kFOLFlipFillingElement, at + 1))
        ++flips;
    EXPECT_GT(flips, 0u);
    // An unmirrored fill is written without the element, not with the value false.
    EXPECT_EQ(text.find("<FlipFilling>false"), std::string::npos);
}

TEST_F(PageFileTest, ReaderAcceptsWhatThePageFileMayHold)
{
    // Supplies one display side and one rectangle that every target below starts with. The texts
    // contain no display lists, so the lists being empty afterwards shows that reading clears what
    // was there.
    auto doc = newDocument();
    doc->displaySides().push_back(std::make_shared<CDisplaySides>());
    doc->displayRects().push_back(std::make_shared<CDisplayRect>());
    const std::string shape = "<PaintShape><BaseObj/></PaintShape>";

    struct Case {
        const char* name;
        std::string text;
        size_t objects;
    };
    // The length is passed because the bytes contain zeros; built from the bare literal, the
    // string would end after its first byte. The 16 counts the literal's closing zero as well.
    std::string trailer("\x28\0\0\0\x64\0\0\0<\xff\xfe</x>", 16);
    // The third case writes the element names in lower and in upper case and puts an unknown
    // element between them: text, photo and shape count, the unknown one does not, which makes 3.
    const Case cases[] = {
        {"foreign root", page("<Objects>" + shape + "</Objects>", "SomethingElse"), 1},
        {"binary trailer", objects(shape) + trailer, 1},
        {"names in any case, unknown elements skipped",
         objects("<painttext><Text>a</Text></painttext><Unknown/><PAINTPHOTO/>" + shape), 3},
        {"no display lists", objects(""), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto target = newDocument();
        target->displaySides() = doc->displaySides();
        target->displayRects() = doc->displayRects();
        std::string error;
        ASSERT_TRUE(FOLUnarchiver().unarchivePageText(c.text, "p.xpg", target.get(), &error)) << error;
        EXPECT_EQ(target->getObjects().size(), c.objects);
        EXPECT_TRUE(target->displaySides().empty());
        EXPECT_TRUE(target->displayRects().empty());
    }

    // Through a real file too: the trailer after a written page does not stop it.
    const std::filesystem::path file = m_folder / "trailer.xpg";
    // Uses the full page, so the end of the XML lies far into the file and the reader has to find
    // it with binary data behind it.
    writeFile(file, write(*everything()) + trailer);
    auto read = newDocument();
    std::string error;
    ASSERT_TRUE(FOLUnarchiver().unarchivePage(file.c_str(), read.get(), &error)) << error;
    EXPECT_EQ(read->getObjects().size(), everything()->getObjects().size());
}

// Pages written by other tools: line ends of other systems, a byte order mark, a comment
// before the root that names page elements. Each reads field by field as its original,
// and is written again as the original is.
TEST_F(PageFileTest, PagesFromOtherWritersReadLikeTheirOriginals)
{
    const std::string original = write(*everything());
    // The expected text has itself gone through one read and one write, as each case below does.
    // Whatever differs then comes from the changed source text and not from the extra pass.
    const std::string expected = write(*read(original));
    const auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        // The search goes on behind the inserted text. When "\n" becomes "\r\n", starting at the
        // same place again would find the new "\n" and go on for ever.
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
        return text;
    };
    const size_t root = original.find("<PageOrTemplate");
    const std::string comment = "<!-- <Objects><Document><PaintPhoto> written by hand </PaintPhoto></Objects> -->\n";
    // This trailer contains a closing tag that also occurs in the page, so the end of the page
    // cannot be found by looking for the last such tag in the file.
    const std::string trailer("\x28\0\0\0\x64\0\0\0<\xff\xfe</Objects>", 22);
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"CR LF line ends", replaced(original, "\n", "\r\n")},
        {"CR line ends", replaced(original, "\n", "\r")},
        {"a comment before the root", original.substr(0, root) + comment + original.substr(root)},
        {"a byte order mark", "\xEF\xBB\xBF" + original},
        {"all of them", "\xEF\xBB\xBF" + replaced(original.substr(0, root) + comment + original.substr(root), "\n", "\r\n")},
    };
    for (const Case& c : cases) {
        // Names the case in a failure message, since the checks are the same for all of them.
        SCOPED_TRACE(c.name);
        const auto doc = read(c.text);
        EXPECT_EQ(firstDifference(write(*doc), expected), "");
        ASSERT_EQ(doc->getObjects().size(), everything()->getObjects().size());
        // The path is checked on its own because a node's verb stands on a line of its own, which
        // other line ends could spoil.
        const auto& photo = static_cast<const CPaintPhoto&>(*doc->getObjects()[6]);
        ASSERT_TRUE(photo.getPath().has_value());
        EXPECT_EQ(photo.getPath()->elementCount(), 5);
        EXPECT_EQ(static_cast<const CPaintText&>(*doc->getObjects()[0]).getTextString(),
                  std::optional<std::string>(" Grüße,  Æsir\nzweite Zeile "));
        EXPECT_EQ(doc->getCanvasData()->getDescription(), QString::fromUtf8("Übersicht  Seite\n2 "));

        // The same from a saved file, its preview trailer after it.
        const std::filesystem::path file = m_folder / "other.xpg";
        // Goes through unarchivePage as well, because reading a file with bytes after the page is
        // a different way in from reading a text in memory.
        writeFile(file, c.text + trailer);
        auto fromFile = newDocument();
        std::string error;
        ASSERT_TRUE(FOLUnarchiver().unarchivePage(file.c_str(), fromFile.get(), &error)) << error;
        EXPECT_EQ(firstDifference(write(*fromFile), expected), "");
    }
}

TEST_F(PageFileTest, AnUnreadablePageIsAnErrorNamingTheFileAndLeavesTheDocument)
{
    const std::filesystem::path bad = m_folder / "bad.xpg";
    struct Case {
        const char* name;
        // An optional keeps apart two cases that would otherwise look alike: no file at all, and a
        // file of length 0.
        std::optional<std::string> content;  // none: the file does not exist
    };
    // The cut-off page ends after 900 characters, in the middle of its elements. The last case
    // again gives its length, 10, because of the zero bytes in it.
    const Case cases[] = {
        {"missing", std::nullopt},
        {"empty", std::string()},
        {"cut off", write(*everything()).substr(0, 900)},
        {"no Document", "<?xml version=\"1.0\"?><PageOrTemplate><Doc/></PageOrTemplate>"},
        {"not XML", std::string("\x89PNG\r\n\x1a\n\0\0", 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears away the file of the case before. Nothing happens if there is none, so the first
        // case really meets a missing file.
        std::filesystem::remove(bad);
        if (c.content)
            writeFile(bad, *c.content);
        auto doc = newDocument();
        // The object and the page number are there to be found again. The checks below compare the
        // pointer itself, so a document that was emptied and refilled with a copy would fail.
        auto kept = std::make_shared<CPaintLine>();
        doc->Add(kept, false);
        doc->setCurrentPage(7);
        std::string error;
        EXPECT_FALSE(FOLUnarchiver().unarchivePage(bad.c_str(), doc.get(), &error));
        // The message has to contain the full path, because that is what tells a user which page
        // could not be read.
        EXPECT_NE(error.find(bad.string()), std::string::npos) << error;
        ASSERT_EQ(doc->getObjects().size(), 1u);
        EXPECT_EQ(doc->getObjects()[0], kept);
        EXPECT_EQ(doc->getCurrentPage(), 7);
    }
    std::string error;
    // With no document to fill, the reader answers with an error that names the file, even though
    // the text itself is a valid page.
    EXPECT_FALSE(FOLUnarchiver().unarchivePageText(objects(""), "x.xpg", nullptr, &error));
    EXPECT_NE(error.find("x.xpg"), std::string::npos);
}

TEST_F(PageFileTest, AFailedWriteIsReportedAndKeepsThePreviousFile)
{
    const std::filesystem::path file = m_folder / "kept.xpg";
    auto small = newDocument();
    std::string error;
    ASSERT_TRUE(FOLArchiver().archivePage(file, small.get(), &error)) << error;
    const std::string before = readFile(file);

    // The disk fills up part way through the bigger page.
    auto big = everything();
    // Makes sure that the page cannot fit below the limit of 4096 bytes set further down;
    // otherwise the write would succeed and test nothing.
    ASSERT_GT(write(*big).size(), 8192u);
    struct rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    // Exceeding the file size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored the write call fails instead, and the archiver can report that. The signal is
    // therefore turned off before the limit is lowered and restored after the limit is back.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    // Only the soft limit is lowered. A process may raise that again up to the hard limit, so the
    // old value can be restored below.
    limited.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &limited);
    const bool written = FOLArchiver().archivePage(file, big.get(), &error);
    // The limit applies to the whole process, including a test log that goes to a file. It is
    // lifted before the first check, so a failure message can still be written.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(written);
    EXPECT_NE(error.find(file.string()), std::string::npos) << error;
    // The earlier page is still there byte for byte, so a failed save does not cost the user the
    // last good version.
    EXPECT_EQ(readFile(file), before);
    // Nothing else is left in the folder but the pictures and the page.
    for (const auto& entry : std::filesystem::directory_iterator(m_folder))
        EXPECT_TRUE(entry.path().extension() == ".png" || entry.path() == file || entry.is_directory())
            << entry.path();

    // Two more failures: a folder that does not exist, and no document to write. The second names
    // the existing file, which must again stay as it was.
    EXPECT_FALSE(FOLArchiver().archivePage(m_folder / "no" / "folder.xpg", big.get(), &error));
    EXPECT_NE(error.find("folder.xpg"), std::string::npos);
    EXPECT_FALSE(FOLArchiver().archivePage(file, nullptr, &error));
    EXPECT_EQ(readFile(file), before);
}

TEST_F(PageFileTest, OutlinesLandByTheirTypeAndAFourthIsIgnored)
{
    const auto outline = [](int type, int size) {
        return "<OutlineData><Outline>" + std::to_string(size) + "</Outline><Type>" + std::to_string(type)
            + "</Type></OutlineData>";
    };
    // The outlines come in the order 3, 1, 2, so placing them by position would mix them up. The
    // fourth repeats type 1 with size 99; the 10 expected below shows that the first one stays.
    const auto doc = read(objects("<PaintLine><BaseObj><ObjectProperties>" + outline(3, 30) + outline(1, 10)
                                  + outline(2, 20) + outline(1, 99) + "</ObjectProperties></BaseObj></PaintLine>"));
    const CPaintObj& line = *doc->getObjects().at(0);
    ASSERT_TRUE(line.centerOutlineData() && line.innerOutlineData() && line.outerOutlineData());
    EXPECT_EQ(line.centerOutlineData()->m_iOutline, 10);
    EXPECT_EQ(line.innerOutlineData()->m_iOutline, 20);
    EXPECT_EQ(line.outerOutlineData()->m_iOutline, 30);
    // The slot and the dictionary must hold the same record, not two equal ones, or a change
    // through one would be missing in the other.
    EXPECT_EQ(line.getObjectProperties().at(PROP_CENTER_OUTLINE), line.centerOutlineData());

    // A record of an unknown type is dropped; the others still land.
    const auto other = read(objects("<PaintLine><BaseObj><ObjectProperties>" + outline(7, 1) + outline(2, 5)
                                    + "</ObjectProperties></BaseObj></PaintLine>"));
    // Of the types 7 and 2, one record is left in the dictionary.
    EXPECT_EQ(other->getObjects().at(0)->getObjectProperties().size(), 1u);
}

TEST_F(PageFileTest, EveryObjectReadHasADictionaryOfJustWhatTheFileHolds)
{
    // A shape starts with an outline and an opacity of its own; the file's empty list wins.
    const auto doc = read(objects("<PaintShape><BaseObj><ObjectProperties/></BaseObj></PaintShape>"
                                  "<PaintShape><BaseObj><ObjectProperties><RotationData/><ColorData/>"
                                  "</ObjectProperties></BaseObj></PaintShape>"));
    EXPECT_TRUE(doc->getObjects().at(0)->getObjectProperties().empty());
    // Records are kept even with neutral values.
    const CPaintObj& second = *doc->getObjects().at(1);
    // Both elements are empty, so their records hold default values. They count all the same, and
    // the rotation record alone is enough to set the rotation flag.
    EXPECT_EQ(second.getObjectProperties().size(), 2u);
    EXPECT_TRUE(second.m_bRotation);
}

// Opacity and spread are percentages, the size within the glow panel's range.
TEST_F(PageFileTest, GlowOpacitySpreadAndSizeAreHeldToTheirRanges)
{
    const auto doc = read(objects("<PaintLine><BaseObj><ObjectProperties><GlowData>"
                                  "<InnerOpacity>300</InnerOpacity><InnerSpread>256</InnerSpread>"
                                  "<OuterOpacity>-4</OuterOpacity><OuterSpread>90</OuterSpread>"
                                  "<OuterSize>1000</OuterSize></GlowData></ObjectProperties></BaseObj></PaintLine>"));
    // Opacity 300 and spread 256 come down to 100, opacity -4 goes up to 0, spread 90 is within
    // range and stays, and size 1000 comes down to 250.
    const CGlowData& glow = *doc->getObjects().at(0)->glowData();
    EXPECT_EQ(glow.getIntPropertyValue(PROP_INNER_GLOW_OPACITY), 100);
    EXPECT_EQ(glow.getIntPropertyValue(PROP_INNER_GLOW_SPREAD), 100);
    EXPECT_EQ(glow.getIntPropertyValue(PROP_OUTER_GLOW_OPACITY), 0);
    EXPECT_EQ(glow.getIntPropertyValue(PROP_OUTER_GLOW_SPREAD), 90);
    EXPECT_EQ(glow.getIntPropertyValue(PROP_OUTER_GLOW_SIZE), 250);
}

TEST_F(PageFileTest, FillPatternsReadAsTheirElementsSay)
{
    const std::string base = "<FillPatternBase><BrushMode>9023</BrushMode></FillPatternBase>";
    const auto color = [](const char* name, const char* red) {
        return std::string("<") + name + "><Alpha>1</Alpha><Red>" + red + "</Red><Green>0</Green><Blue>0</Blue></"
            + name + ">";
    };
    // The colours differ in red alone, 0.25, 0.5 and 0.75, so the red value tells which of them
    // was taken as start or end.
    const std::string three = color("GradientColor", "0.25") + color("GradientColor", "0.5") + color("GradientColor", "0.75");
    const std::string two = color("GradientColor", "0.25") + color("GradientColor", "0.5");
    struct Case {
        const char* name;
        std::string fill;
        int type;  // -1: no pattern
        float start, end;  // gradient colours' red
    };
    // With three announced and two present, the two are used; with two announced and three
    // present, the third is left aside. If one or none is announced, no colour is read and the
    // pattern keeps its own, with red 1 at the start and 0 at the end.
    const Case cases[] = {
        {"three announced, two present", "<GradientFill>" + base + "<NoOfColors>3</NoOfColors>" + two + "</GradientFill>",
         1, 0.25f, 0.5f},
        {"two announced, three present", "<GradientFill>" + base + "<NoOfColors>2</NoOfColors>" + three + "</GradientFill>",
         1, 0.25f, 0.5f},
        {"one announced keeps the pattern's own", "<GradientFill><NoOfColors>1</NoOfColors>" + two + "</GradientFill>",
         1, 1.0f, 0.0f},
        {"no count reads no colour", "<GradientFill>" + two + "</GradientFill>", 1, 1.0f, 0.0f},
        {"solid and texture read as texture",
         "<SolidFill>" + base + color("SolidColor", "1") + "</SolidFill><TextureFill>" + base
             + "<TextureFileName>" + m_texture + "</TextureFileName></TextureFill>",
         2, 0, 0},
        {"solid without base keeps its colour", "<SolidFill>" + color("SolidColor", "0.5") + "</SolidFill>", 0, 1, 0},
        {"empty", "", -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto doc = read(objects("<PaintLine><BaseObj/><LnFillPattern>" + c.fill + "</LnFillPattern></PaintLine>"));
        const CFillPattern* pattern = static_cast<const CPaintLine&>(*doc->getObjects().at(0)).getFillPattern();
        // An empty fill element leaves the line without a pattern, so there is nothing further to
        // check.
        if (c.type < 0) {
            EXPECT_EQ(pattern, nullptr);
            continue;
        }
        ASSERT_NE(pattern, nullptr);
        EXPECT_EQ(pattern->fillType(), c.type);
        // Of the three casts just the one for the pattern's kind succeeds, so the colour columns
        // of a texture case are not looked at.
        if (const auto* gradient = dynamic_cast<const CGradientFillPattern*>(pattern)) {
            // QColor stores its components as 16-bit integers, so 0.25 does not come back exactly
            // and is compared with a tolerance.
            EXPECT_NEAR(gradient->m_nscGradient1.redF(), c.start, 1e-4);
            EXPECT_NEAR(gradient->m_nscGradient2.redF(), c.end, 1e-4);
        }
        if (const auto* solid = dynamic_cast<const CSolidFillPattern*>(pattern))
            EXPECT_NEAR(solid->m_clSolidColor.redF(), c.start, 1e-4);
        if (const auto* texture = dynamic_cast<const CTextureFillPattern*>(pattern)) {
            EXPECT_EQ(texture->m_strTextureFileName, m_texture);
            EXPECT_EQ(texture->m_iBrushMode, BRUSH_MODE_TILED);
        }
    }
}

TEST_F(PageFileTest, PathsReadInBothForms)
{
    const std::string start = "<Node:0>StartPoint\n<X>1</X><Y>2</Y></Node:0>";
    const std::string line = "<Node:1>LineTo\n<X>3</X><Y>4</Y></Node:1>";
    struct Case {
        const char* name;
        std::string path;
        int elements;
    };
    // With WinPath, Count counts single items: a verb and its X and Y make 3, so 6 covers both
    // nodes and 5 ends within the second, which is dropped. Without WinPath, Count is the number
    // of nodes. A missing Node:1 is passed over, and a Count of two billion must neither run that
    // long nor change the two nodes found.
    const Case cases[] = {
        {"counted form, Count 6 reads both", "<WinPath>1</WinPath><Count>6</Count>" + start + line, 2},
        {"counted form, Count 3 reads the first", "<WinPath>1</WinPath><Count>3</Count>" + start + line, 1},
        {"counted form, Count 5 drops the half line", "<WinPath>1</WinPath><Count>5</Count>" + start + line, 1},
        {"counted form without Count", "<WinPath>1</WinPath>" + start + line, 0},
        {"node form does not know StartPoint", "<Count>1</Count>" + start, 0},
        {"node form, missing node skipped",
         "<Count>3</Count><Node:0>moveto\n<X>1</X><Y>2</Y></Node:0><Node:2>LINETO\n<X>3</X><Y>4</Y></Node:2>", 2},
        {"node form, incomplete curve dropped",
         "<Count>2</Count><Node:0>MoveTo\n<X>1</X><Y>2</Y></Node:0><Node:1>CurveTo\n<X1>3</X1><Y1>4</Y1></Node:1>", 1},
        {"node form, Count 0", "<Count>0</Count><Node:0>MoveTo\n<X>1</X><Y>2</Y></Node:0>", 0},
        {"node form, Count too large", "<Count>2000000000</Count><Node:0>MoveTo\n<X>1</X><Y>2</Y></Node:0>"
                                       "<Node:1>LineTo\n<X>5</X><Y>2</Y></Node:1>", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto doc = read(objects("<PaintLine><BaseObj><Path>" + c.path + "</Path></BaseObj></PaintLine>"));
        const auto path = doc->getObjects().at(0)->getPath();
        // An element that yields no node still gives the object a path, just one with 0 elements.
        ASSERT_TRUE(path.has_value());
        EXPECT_EQ(path->elementCount(), c.elements);
    }
}

// Closing belongs to the path: a closed path is written with its ClosePath whether or not
// it ends where it began, and an open path that ends there gains none.
TEST_F(PageFileTest, PathsAreWrittenWithTheirOwnClosing)
{
    // Writes one node as a page file has it: the verb, then the coordinates on the next line, if
    // there are any.
    const auto node = [](int i, const std::string& verb, const std::string& coordinates = "") {
        const std::string name = "Node:" + std::to_string(i);
        return "<" + name + ">" + verb + (coordinates.empty() ? "" : "\n" + coordinates) + "</" + name + ">";
    };
    const auto point = [](int x, int y) {
        return "<X>" + std::to_string(x) + "</X><Y>" + std::to_string(y) + "</Y>";
    };
    // This curve ends at 0, 0, where the paths below begin. The other one ends at 5, 5, so that
    // closing it means a way back to the start.
    const std::string curveHome = "<X1>12</X1><Y1>4</Y1><X2>8</X2><Y2>10</Y2><X3>0</X3><Y3>0</Y3>";
    const std::string curveAway = "<X1>12</X1><Y1>4</Y1><X2>8</X2><Y2>10</Y2><X3>5</X3><Y3>5</Y3>";
    struct Case {
        const char* name;
        std::vector<std::string> nodes;  // verb and coordinates per node
        std::vector<std::string> verbs;
    };
    // In the second case the verbs end with ClosePath and contain no LineTo for the way back from
    // 5, 5. In the third the path returns to its start without being closed and must not gain a
    // ClosePath. The last has both kinds in one path, so closing has to be known for each part and
    // not just for the whole.
    const Case cases[] = {
        {"closed, ending where it began",
         {node(0, "MoveTo", point(0, 0)), node(1, "LineTo", point(10, 0)), node(2, "CurveTo", curveHome),
          node(3, "ClosePath")},
         {"MoveTo", "LineTo", "CurveTo", "ClosePath"}},
        {"closed, ending elsewhere",
         {node(0, "MoveTo", point(0, 0)), node(1, "LineTo", point(10, 0)), node(2, "CurveTo", curveAway),
          node(3, "ClosePath")},
         {"MoveTo", "LineTo", "CurveTo", "ClosePath"}},
        {"open, ending where it began",
         {node(0, "MoveTo", point(0, 0)), node(1, "LineTo", point(10, 0)), node(2, "LineTo", point(0, 0))},
         {"MoveTo", "LineTo", "LineTo"}},
        {"a closed and an open subpath",
         {node(0, "MoveTo", point(0, 0)), node(1, "LineTo", point(10, 0)), node(2, "LineTo", point(0, 0)),
          node(3, "ClosePath"), node(4, "MoveTo", point(20, 20)), node(5, "LineTo", point(30, 20)),
          node(6, "LineTo", point(20, 20))},
         {"MoveTo", "LineTo", "LineTo", "ClosePath", "MoveTo", "LineTo", "LineTo"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string nodes;
        for (const std::string& n : c.nodes)
            nodes += n;
        const auto doc = read(objects("<PaintLine><BaseObj><Path><Count>" + std::to_string(c.nodes.size()) +
                                      "</Count>" + nodes + "</Path></BaseObj></PaintLine>"));
        const std::string text = write(*doc);
        EXPECT_NE(text.find("<Count>" + std::to_string(c.verbs.size()) + "</Count>"), std::string::npos) << text;
        size_t at = 0;
        for (size_t i = 0; i < c.verbs.size(); ++i) {
            // Each search begins at the node found before, so the order is checked too. Once a
            // node is missing, the later searches fail as well, and the first index reported is
            // the one to look at.
            at = text.find("<Node:" + std::to_string(i) + ">" + c.verbs[i], at);
            EXPECT_NE(at, std::string::npos) << i;
        }
        // There must be no node after the last expected one, which would be the place for a
        // surplus line or closing.
        EXPECT_EQ(text.find("<Node:" + std::to_string(c.verbs.size()) + ">"), std::string::npos);
        // Read again, the path and its element stay as they are.
        const auto pathElement = [](const std::string& page) {
            // Cuts the path element out of the page, up to its end tag but without it, so that the
            // comparison below shows nothing but the path.
            const size_t from = page.rfind("<Path>");
            return from == std::string::npos ? std::string() : page.substr(from, page.find("</Path>", from) - from);
        };
        const auto again = read(text);
        // Reading what was just written gives the same path again, so a page saved many times over
        // does not collect further nodes.
        EXPECT_EQ(again->getObjects().at(0)->getPath(), doc->getObjects().at(0)->getPath());
        EXPECT_EQ(pathElement(write(*again)), pathElement(text));
    }
}

TEST_F(PageFileTest, PersistRatioFitsTheDestinationToTheSource)
{
    struct Case {
        FOLSize src, dest, fitted;
        FOLPoint remainder;
    };
    // A 2:1 source in 400 x 400 keeps the width and gets 200 of the height, leaving 200 over. For
    // 3:2 in 100 x 100 the height would be 66.67; it is cut to 66, and the remainder is 34.
    const Case cases[] = {
        {{2, 1}, {400, 400}, {400, 200}, {0, 200}},
        {{1, 2}, {400, 400}, {200, 400}, {200, 0}},
        {{3, 2}, {100, 100}, {100, 66}, {0, 34}},
        {{5, 5}, {80, 80}, {80, 80}, {-1, -1}},  // equal ratios: remainder not written
        {{5, 0}, {80, 40}, {80, 40}, {-1, -1}},  // a zero height has no ratio
        {{5, 5}, {80, 0}, {80, 0}, {-1, -1}},
    };
    for (const Case& c : cases) {
        FOLSize dest = c.dest;
        // Starts with a value that no fitting produces, so the cases expecting -1 show that the
        // remainder was not touched.
        FOLPoint remainder{-1, -1};
        FOLUnarchiver::persistRatio(&c.src, &dest, &remainder);
        EXPECT_EQ(dest, c.fitted);
        EXPECT_EQ(remainder, c.remainder);
    }
}

TEST_F(PageFileTest, TemplateModeWritesPlaceholdersAndReadsLockedCroppedPhotos)
{
    auto doc = newDocument();
    // The photo and the clip art below get the same turn, crop rectangle and picture. They differ
    // in shape and in m_nPaintImg, and it is the clip art that keeps its values in a template.
    auto photo = std::make_shared<CPaintPhoto>(FOLMakeRect(0, 0, 50, 100));  // portrait
    photo->setPhotoFileName(m_photo);
    photo->m_iRotateAngelB4Crop = 90;
    photo->m_rcBaseRectB4Crop = FOLMakeRect(1, 1, 1, 1);
    photo->m_rcBackupBaseRect = FOLMakeRect(2, 2, 2, 2);
    auto alpha = std::make_shared<CAlphaData>();
    alpha->setProperty(PROP_ALPHA_MASK_FILE, m_mask);
    photo->setAlphaData(alpha);
    auto clipArt = std::make_shared<CPaintPhoto>(FOLMakeRect(0, 0, 100, 50));
    clipArt->m_nPaintImg = 1;
    clipArt->setPhotoFileName(m_photo);
    clipArt->m_iRotateAngelB4Crop = 90;
    clipArt->m_rcBaseRectB4Crop = FOLMakeRect(1, 1, 1, 1);
    doc->Add(photo, false);
    doc->Add(clipArt, false);

    // Switched on before the page is written, since the writer behaves differently in this mode;
    // the fixture's context starts afresh for the next test.
    m_context.setTemplateMode(true);
    const std::string text = write(*doc);
    // The photo does have a mask from a real file, yet a template carries no time for it.
    EXPECT_EQ(text.find("AlphaModifiedTime"), std::string::npos);
    TiXmlDocument xml;
    ASSERT_TRUE(FOLParseXmlText(xml, text, "t.xtp", false));
    const TiXmlElement* first = xml.RootElement()->FirstChildElement("Document")->FirstChildElement("Objects")
                                    ->FirstChildElement("PaintPhoto");
    const TiXmlElement* second = first->NextSiblingElement("PaintPhoto");
    // The photo's own file is replaced by the placeholder for upright pictures, since the frame is
    // 50 wide and 100 high. Its turn and both rectangles are written as zero, because they
    // belonged to the picture that was taken out.
    EXPECT_EQ(FOLUnarchiver::childText(first, "FileName").toStdString(), g_CommonInterface().Get_V_Dummy_Path());
    EXPECT_EQ(FOLUnarchiver::childText(first, "RotateAngleBeforeCrop"), QStringLiteral("0"));
    EXPECT_EQ(FOLUnarchiver::getRectFromElem(first->FirstChildElement("BaseRectB4Crop")), FOLRect{});
    EXPECT_EQ(FOLUnarchiver::getRectFromElem(first->FirstChildElement("BackUpBaseRect")), FOLRect{});
    // The clip art is part of the design, so its file name and its turn of 90 are written as they
    // are.
    EXPECT_EQ(FOLUnarchiver::childText(second, "FileName").toStdString(), m_photo);
    EXPECT_EQ(FOLUnarchiver::childText(second, "RotateAngleBeforeCrop"), QStringLiteral("90"));

    // Read back in template mode: locked, and the placeholder the writer named (missing
    // here, so the reader falls back to that same name).
    const auto back = read(text);
    // Neither object was locked when it was written. The lock comes from reading in template mode,
    // as the last check of this test confirms with the same text.
    EXPECT_TRUE(back->getObjects().at(0)->m_bLock);
    EXPECT_TRUE(back->getObjects().at(1)->m_bLock);
    EXPECT_EQ(static_cast<const CPaintPhoto&>(*back->getObjects().at(0)).getPhotoFileName(),
              g_CommonInterface().Get_V_Dummy_Path());
    EXPECT_EQ(static_cast<const CPaintPhoto&>(*back->getObjects().at(1)).getPhotoFileName(), m_photo);

    // Outside template mode the lock is what the file says.
    m_context.setTemplateMode(false);
    EXPECT_FALSE(read(text)->getObjects().at(0)->m_bLock);
}

TEST_F(PageFileTest, APhotoWithoutFileShowsThePlaceholderOfItsShape)
{
    struct Case {
        float width, height;
        int kind;
        const char* expected;  // null: empty
    };
    // A frame wider than high gets H.jpg, and so does a square one; V.jpg is for frames higher
    // than wide. With type 1 the name stays empty, whatever the shape.
    const Case cases[] = {{100, 50, 0, "H.jpg"}, {50, 50, 0, "H.jpg"}, {50, 100, 0, "V.jpg"}, {100, 50, 1, nullptr}};
    for (const Case& c : cases) {
        const std::string xml = "<PaintPhoto><BaseObj><Position><X>0</X><Y>0</Y><Width>" + std::to_string(c.width)
            + "</Width><Height>" + std::to_string(c.height) + "</Height></Position></BaseObj><PaintImgType>"
            + std::to_string(c.kind) + "</PaintImgType><FileName></FileName></PaintPhoto>";
        const auto doc = read(objects(xml));
        const std::string name = static_cast<const CPaintPhoto&>(*doc->getObjects().at(0)).getPhotoFileName();
        EXPECT_EQ(name, c.expected ? (std::filesystem::path(FOL_TEST_APP_DIR) / c.expected).string() : std::string());
    }
}

TEST_F(PageFileTest, TheTemplateCropIsTakenInPicturePixels)
{
    // 200 x 100 pixels at 144 dots per inch: 100 x 50 points.
    const std::string wide = picture("wide.png", 200, 100, 144);
    struct Case {
        const char* name;
        std::string rotation;
        FOLRect expected;
    };
    // The base rectangle is 100 x 100 in the first case and 50 x 100 in the second. The largest
    // crop of that shape, centred in 200 x 100 pixels, starts at (200 - 100) / 2 = 50 or at (200 -
    // 50) / 2 = 75. Measured in points, 100 x 50, the first would be half as large.
    const Case cases[] = {
        {"square frame", "", FOLMakeRect(50, 0, 100, 100)},
        {"turned frame uses its base rectangle",
         "<ObjectProperties><RotationData><RotationAngle>30</RotationAngle></RotationData></ObjectProperties>",
         FOLMakeRect(75, 0, 50, 100)},
    };
    m_context.setTemplateMode(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The position stays 80 x 80 in both cases, so the narrow crop of the second can come only
        // from the base rectangle. The ShapeRect in the text is a dummy that the computed crop has
        // to replace.
        const std::string xml = "<PaintPhoto><BaseObj><Position><X>0</X><Y>0</Y><Width>80</Width><Height>80</Height>"
                                "</Position><BaseRect><X>0</X><Y>0</Y><Width>c.w</Width><Height>100</Height></BaseRect>"
            + c.rotation + "</BaseObj><FileName>" + wide
            + "</FileName><ShapeRect><X>1</X><Y>1</Y><Width>1</Width><Height>1</Height></ShapeRect></PaintPhoto>";
        std::string text = objects(xml);
        // Puts the width for this case in place of the marker: 100 without a rotation, 50 with
        // one.
        text.replace(text.find("c.w"), 3, c.rotation.empty() ? "100" : "50");
        const auto doc = read(text);
        const auto& photo = static_cast<const CPaintPhoto&>(*doc->getObjects().at(0));
        EXPECT_EQ(photo.m_rcShapeRect, c.expected);
        EXPECT_EQ(photo.m_iShape, 1);
    }
    // A picture that cannot be read gives an empty crop.
    const auto doc = read(objects("<PaintPhoto><BaseObj/><FileName>" + m_folder.string()
                                  + "/gone.png</FileName><ShapeRect><X>1</X><Y>1</Y><Width>1</Width><Height>1</Height>"
                                    "</ShapeRect></PaintPhoto>"));
    // Neither the rectangle from the file nor a guess is used when the size of the picture is
    // unknown.
    EXPECT_EQ(static_cast<const CPaintPhoto&>(*doc->getObjects().at(0)).m_rcShapeRect, FOLRect{});
}

TEST_F(PageFileTest, ATemplateTakesTheOpenAlbumsBorder)
{
    const std::string canvas = page("<CanvasData><PaintShape><BaseObj/></PaintShape><PageSetting>"
                                    "<OutlineSize>2</OutlineSize></PageSetting></CanvasData>");
    // With an album open in template mode, its border width of 9 and its red colour take the place
    // of the 2 in the file.
    m_context.setTemplateMode(true);
    m_context.setAlbumOpen(true);
    m_context.setAlbumOutlineWidth(9);
    m_context.setAlbumOutlineColor(QColor::fromRgbF(1, 0, 0, 1));
    const auto doc = read(canvas);
    EXPECT_EQ(doc->getCanvasData()->getCanvasOutlineWidth(), 9);
    EXPECT_EQ(doc->getCanvasData()->getCanvasOutlineColor(), QColor::fromRgbF(1, 0, 0, 1));
    m_context.setTemplateMode(false);
    // The album is still open here, so the 2 shows that the album's border depends on template
    // mode as well.
    EXPECT_EQ(read(canvas)->getCanvasData()->getCanvasOutlineWidth(), 2);
}

TEST_F(PageFileTest, TextObjectsWithoutTextAndOtherWriterRules)
{
    auto doc = newDocument();
    // A text without a string and one with an empty string do not come back, while a multi-line
    // block without text does. That leaves one object of three.
    doc->Add(std::make_shared<CPaintText>(), false);
    auto empty = std::make_shared<CPaintText>();
    empty->setTextString("");
    doc->Add(empty, false);
    doc->Add(std::make_shared<CPaintMultiLineText>(), false);
    const auto back = read(write(*doc));
    ASSERT_EQ(back->getObjects().size(), 1u);
    EXPECT_EQ(back->getObjects()[0]->objectKind(), PaintObjectKind::MultiLineText);
}

TEST_F(PageFileTest, PagesReadOnSeveralThreadsKeepTheirWhiteSpace)
{
    const std::string text = write(*everything());
    // TinyXML keeps its white space setting in one static variable for the whole process. Readers
    // that want different settings at the same time must therefore not overlap, and the old value
    // has to be back afterwards.
    const bool condensedBefore = TiXmlBase::IsWhiteSpaceCondensed();
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&] {
            // The threads count failures in an atomic and the test checks the sum after joining
            // them. Several rounds per thread make it more likely that the two kinds of reader
            // meet.
            for (int i = 0; i < 15; ++i) {
                FOLPageModel doc;
                doc.setCanvasData(std::make_unique<CCanvasData>());
                if (!FOLUnarchiver().unarchivePageText(text, "t.xpg", &doc)
                    || static_cast<const CPaintText&>(*doc.getObjects().at(0)).getTextString()
                        != std::optional<std::string>(" Grüße,  Æsir\nzweite Zeile "))
                    ++failures;
            }
        });
    // Another reader of the suite condenses white space at the same time.
    threads.emplace_back([&] {
        // This thread needs the opposite setting: condensed, the text reads "x y". A result with
        // the blanks left in would mean that a page reader's setting was in force.
        for (int i = 0; i < 40; ++i) {
            TiXmlDocument xml;
            if (!FOLParseXmlText(xml, "<a><b>  x   y  </b></a>", "c.xml", true)
                || std::string(xml.RootElement()->FirstChildElement("b")->GetText()) != "x y")
                ++failures;
        }
    });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(failures, 0);
    // Compared with the value from before the threads, whatever that was, so the test does not
    // depend on what ran earlier.
    EXPECT_EQ(TiXmlBase::IsWhiteSpaceCondensed(), condensedBefore);
}

TEST_F(PageFileTest, DatesReadInWholeSecondsAndOnlyWhereAFileCanHaveThem)
{
    struct Case {
        const char* text;
        bool present;
    };
    // The first date has an offset of one hour, so 03:04:05 is expected as 02:04:05 UTC below. The
    // years 3836 and 1500 are well formed but are dropped, just like an empty or an unreadable
    // text.
    const Case cases[] = {{"2020-01-02 03:04:05 +0100", true}, {"3836-01-01 00:00:00 +0000", false},
                          {"1500-01-01 00:00:00 +0000", false}, {"", false}, {"yesterday", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto doc = read(objects(std::string("<PaintPhoto><BaseObj/><PaintImgType>1</PaintImgType><ModifiedTime>")
                                      + c.text + "</ModifiedTime></PaintPhoto>"));
        const auto date = static_cast<const CPaintPhoto&>(*doc->getObjects().at(0)).getPhotoModifiedDate();
        EXPECT_EQ(date.has_value(), c.present);
        if (date)
            EXPECT_EQ(FOLDateFromFileTime(date), QDateTime::fromString("2020-01-02T02:04:05Z", Qt::ISODate));
    }
}

// Nesting hidden from a plain scan is refused before parsing, without a crash.
TEST_F(PageFileTest, HiddenDeepNestingIsRefused)
{
    // The message must speak of nesting. A plain parse error would mean that the text had reached
    // the parser before it was refused.
    for (const std::string& text : FOLHostileXmlTexts()) {
        auto doc = newDocument();
        std::string error;
        EXPECT_FALSE(FOLUnarchiver().unarchivePageText(text, "deep.xpg", doc.get(), &error));
        EXPECT_NE(error.find("deep.xpg: elements nested deeper"), std::string::npos) << error;
    }
}

// A mask set after the object was flipped is shown unmirrored and reopens so; the frame set
// before the flip stays mirrored with the object. A file without the records' own flags
// (an older one) mirrors both with the object, as it always did.
TEST_F(PageFileTest, AMaskSetAfterAFlipReopensUnmirrored)
{
    auto doc = newDocument();
    auto shape = std::make_shared<CPaintShape>(FOLMakeRect(-50, -50, 100, 100), false);
    shape->setProperty(PROP_FRAME_FILE, m_frame);
    // The order matters: the frame is already there and is mirrored with the shape, while the mask
    // set on the next line starts out unmirrored. The checks that follow make sure of this before
    // anything is written.
    shape->updateFlipObjectFlag();
    shape->setProperty(PROP_ALPHA_MASK_FILE, m_mask);
    ASSERT_TRUE(shape->frameData() && shape->alphaData());
    ASSERT_TRUE(shape->frameData()->getFlipObjectFlag());
    ASSERT_FALSE(shape->alphaData()->getFlipObjectFlag());
    doc->Add(shape, false);

    const std::string text = write(*doc);
    const auto reopened = read(text);
    ASSERT_EQ(reopened->getObjects().size(), 1u);
    const CPaintObj& again = *reopened->getObjects()[0];
    EXPECT_TRUE(again.getFlipObjectFlag());
    EXPECT_TRUE(again.frameData()->getFlipObjectFlag());
    EXPECT_FALSE(again.alphaData()->getFlipObjectFlag());

    // The same page as a writer without the records' flags would have saved it.
    std::string older = text;
    for (const char* record : {"</AlphaData>", "</FrameData>"}) {
        const size_t end = older.find(record);
        ASSERT_NE(end, std::string::npos);
        // Searches backwards from the record's end tag for the nearest flag and cuts out the whole
        // element, from its start tag to the end of its end tag. The page holds a single object,
        // so the first record found is the right one.
        const size_t flag = older.rfind("<FlipObjectFlag>", end);
        const size_t flagEnd = older.find("</FlipObjectFlag>", flag);
        ASSERT_TRUE(flag != std::string::npos && flagEnd < end);
        older.erase(flag, flagEnd + std::strlen("</FlipObjectFlag>") - flag);
    }
    const auto old = read(older);
    ASSERT_EQ(old->getObjects().size(), 1u);
    // Without flags of their own both records follow the object, which is flipped. The mask thus
    // comes out mirrored here, unlike in the page read before.
    EXPECT_TRUE(old->getObjects()[0]->frameData()->getFlipObjectFlag());
    EXPECT_TRUE(old->getObjects()[0]->alphaData()->getFlipObjectFlag());
}
