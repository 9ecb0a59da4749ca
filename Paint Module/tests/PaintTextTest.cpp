/*
 * Exercises a text object from its defaults through layout, bitmap and archive. The usual path is
 * to set string, font, size and DPI, let calculatePathForText or getBitmap lay the glyphs out, and
 * then read glyphPath, textRect and usedFont, which describe that last layout. The fixture
 * supplies a Qt application and a context whose preferences and current canvas new texts read, so
 * a test has to set those before it builds or lays out the text. Several expectations depend on
 * real glyph shapes and therefore on the Liberation and DejaVu fonts being installed.
 */
#include "CCanvasData.h"
#include "CPaintText.h"
#include "FOLArchiver.h"
#include "FOLFontLookup.h"
#include "FOLQImageBridge.h"
#include "support/GuiApplication.h"
#include "support/Pictures.h"
#include "support/RecordingContext.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetricsF>
#include <QRawFont>
#include <QTemporaryDir>

namespace {

class PaintText : public HeadlessTestWith<RecordingContext> {
protected:
    void SetUp() override
    {
        // Qt's font classes need a GUI application object, so it has to exist before the base
        // fixture or a test touches a font.
        EnsureGuiApplication();
        HeadlessTestWith::SetUp();
    }

    // With the defaults the font comes out 300 pixels high, because 72 points at 300 DPI is 72 *
    // 300 / 72. The 10 by 10 rectangle is only a starting value that getBitmap replaces with the
    // measured size.
    static std::unique_ptr<CPaintText> text(const std::string& s, float points = 72, int dpi = 300)
    {
        auto t = std::make_unique<CPaintText>(FOLMakeRect(0, 0, 10, 10));
        t->setTextString(s);
        t->setFontSize(points);
        t->setPageDPI(dpi);
        return t;
    }
};

} // namespace

TEST_F(PaintText, NewTextIsSeventyTwoPointArialInSolidRed)
{
    CPaintText t;
    EXPECT_EQ(t.getFontName(), "Arial");
    EXPECT_EQ(t.getFontStyle(), "Regular");
    EXPECT_FLOAT_EQ(t.getFontSize(), 72);
    EXPECT_FALSE(t.getTextString());
    EXPECT_EQ(t.getFillType(), FILL_TYPE_SOLID);
    EXPECT_EQ(dynamic_cast<CSolidFillPattern*>(t.getFillPattern())->m_clSolidColor, QColor::fromRgbF(1, 0, 0, 1));

    // Stored fill mode 2 still ends in solid red here, where the test sets no other fill
    // preference. A new object is built after each change because the preference shows in freshly
    // constructed texts.
    m_context->setPrefrenceInfo("PrevFillModeForTEXT", 2);
    CPaintText noTexture;
    EXPECT_EQ(noTexture.getFillType(), FILL_TYPE_SOLID);
    EXPECT_EQ(dynamic_cast<CSolidFillPattern*>(noTexture.getFillPattern())->m_clSolidColor,
              QColor::fromRgbF(1, 0, 0, 1));

    // Mode 1 gives a gradient. Only the end colour is supplied, so the horizontal direction and
    // the normal brush have to come from the defaults.
    m_context->setPrefrenceInfo("PrevFillModeForTEXT", 1);
    m_context->setPrefrenceInfo("PrevEndColorForTEXT", QColor::fromRgbF(0, 1, 0, 1));
    CPaintText gradient;
    auto* g = dynamic_cast<CGradientFillPattern*>(gradient.getFillPattern());
    ASSERT_TRUE(g);
    EXPECT_EQ(g->m_iFillMode, GRADIENT_HORIZONTAL);
    EXPECT_EQ(g->m_nscGradient2, QColor::fromRgbF(0, 1, 0, 1));
    EXPECT_EQ(g->m_iBrushMode, BRUSH_MODE_NORMAL);

    // A mode outside the known ones leaves the text with no fill pattern type at all, reported as
    // -1, and does not fall back to red.
    m_context->setPrefrenceInfo("PrevFillModeForTEXT", 7);
    CPaintText none;
    EXPECT_EQ(none.getFillType(), -1);
}

TEST_F(PaintText, TextIsLaidOutAtThePagesResolution)
{
    // Pixel size is points * DPI / 72, so the same 72 points give 300 pixels here and 150 below.
    // Path and rectangle have to scale along with it; the tolerance of 2 pixels leaves room for
    // rounding at either size.
    auto at300 = text("H", 72, 300);
    at300->calculatePathForText();
    EXPECT_EQ(at300->usedFont().pixelSize(), 300);
    auto at150 = text("H", 72, 150);
    at150->calculatePathForText();
    EXPECT_EQ(at150->usedFont().pixelSize(), 150);
    ASSERT_TRUE(at300->glyphPath() && at150->glyphPath());
    EXPECT_NEAR(at300->glyphPath()->boundingRect().height(), 2 * at150->glyphPath()->boundingRect().height(), 2);
    EXPECT_NEAR(at300->textRect().size.height, 2 * at150->textRect().size.height, 2);

    // Without a page of its own the text takes the page view's current document's.
    CCanvasData canvas;
    canvas.setDPI(100);
    m_context->setCurrentCanvas(&canvas);
    // A page DPI of 0 means none was set, so the canvas's 100 DPI applies and 72 points become 100
    // pixels.
    auto onScreen = text("H", 72, 0);
    onScreen->calculatePathForText();
    EXPECT_EQ(onScreen->usedFont().pixelSize(), 100);
    // The canvas is a local that dies before the fixture's context does, so the context must let
    // go of the pointer first.
    m_context->setCurrentCanvas(nullptr);
}

TEST_F(PaintText, StyleNamesMatchExactlyElseTheFamilyIsUsed)
{
    bool exact = false;
    // The third argument is a size in pixels, not points, and the flag reports whether the style
    // name was found. The comparison is case sensitive: "bold" below finds no style, yet still
    // yields the right family at 40 pixels, only without the weight.
    const QFont bold = FOLFontForFamilyAndStyle("Liberation Sans", "Bold", 40, &exact);
    EXPECT_TRUE(exact);
    EXPECT_EQ(QFontInfo(bold).weight(), QFont::Bold);
    const QFont lower = FOLFontForFamilyAndStyle("Liberation Sans", "bold", 40, &exact);
    EXPECT_FALSE(exact);
    EXPECT_NE(QFontInfo(lower).weight(), QFont::Bold);
    EXPECT_EQ(QFontInfo(lower).family(), "Liberation Sans");
    EXPECT_EQ(lower.pixelSize(), 40);
}

// A text whose family the system lacks is drawn in the stand-in family, in its own style.
TEST_F(PaintText, TheStandInFamilyKeepsTheStyle)
{
    auto t = text("Hello", 40);
    t->setFontName("No Such Family \u2400");
    t->setFontStyle("Bold");
    const auto glyphs = t->layoutGlyphs();
    ASSERT_TRUE(glyphs.font.has_value());
    EXPECT_EQ(QFontInfo(*glyphs.font).weight(), QFont::Bold);
    // Changing the style after a layout has to show in the next layoutGlyphs call, with no
    // explicit reset in between.
    t->setFontStyle("Regular");
    EXPECT_NE(QFontInfo(*t->layoutGlyphs().font).weight(), QFont::Bold);
}

TEST_F(PaintText, CharactersTheFontLacksComeFromAnotherFont)
{
    // Liberation Sans has no braille; DejaVu Sans has.
    auto latin = text("A", 24);
    latin->setFontName("Liberation Sans");
    latin->calculatePathForText();
    // At 24 points and 300 DPI the font is 100 pixels high, so a braille cell laid out after the
    // "A" adds clearly more than the 10 pixels asked for below. U+283F has six raised dots: with
    // the outline and counter of the "A" that makes 8 contours, against a bound of 2 + 3.
    auto mixed = text("A\u283F", 24);
    mixed->setFontName("Liberation Sans");
    mixed->calculatePathForText();
    ASSERT_TRUE(latin->glyphPath() && mixed->glyphPath());
    const QRectF a = latin->glyphPath()->boundingRect();
    const QRectF both = mixed->glyphPath()->boundingRect();
    EXPECT_GT(both.width(), a.width() + 10);
    // The braille cell is made of dots: more separate contours than an "A" could have.
    EXPECT_GT(mixed->glyphPath()->toSubpathPolygons().size(), latin->glyphPath()->toSubpathPolygons().size() + 3);
}

TEST_F(PaintText, NegativeLeftBearingMovesThePathRightAndWidensTheRectangle)
{
    QFont font("DejaVu Sans");
    font.setPixelSize(300);
    font.setItalic(true);
    auto t = text("j", 72);
    t->setFontName("DejaVu Sans");
    t->setFontStyle("Oblique");
    t->calculatePathForText();
    ASSERT_TRUE(t->glyphPath());
    const QRectF bounds = t->glyphPath()->boundingRect();
    // Nothing may stick out of the text rectangle on either side: the path starts at 0 or later
    // and its right end stays within the width. The 0.01 absorbs float rounding.
    EXPECT_GE(bounds.x(), -0.01);
    EXPECT_GE(t->textRect().size.width + 0.01, bounds.x() + bounds.width());
    // The raw glyph does reach left of its origin, so the move above happened.
    const QRawFont raw = QRawFont::fromFont(t->usedFont());
    const QList<quint32> glyphs = raw.glyphIndexesForString("j");
    ASSERT_EQ(glyphs.size(), 1);
    EXPECT_LT(raw.pathForGlyph(glyphs[0]).boundingRect().x(), 0);
}

TEST_F(PaintText, FlipsMirrorThePathWithinTheTextRectangle)
{
    auto t = text("F", 72);
    t->calculatePathForText();
    ASSERT_TRUE(t->glyphPath());
    const QRectF before = t->glyphPath()->boundingRect();
    // The size is taken before the flips because both mirror about the rectangle, not about the
    // ink. With a width of 200 and ink from 20 to 150, the mirrored ink runs from 50 to 180.
    const float w = t->textRect().size.width, h = t->textRect().size.height;
    t->flipGraphicsHorizontalPath();
    const QRectF mirrored = t->glyphPath()->boundingRect();
    EXPECT_NEAR(mirrored.left(), w - before.right(), 0.01);
    EXPECT_NEAR(mirrored.top(), before.top(), 0.01);
    // This acts on the path that is already mirrored sideways. The horizontal flip left top and
    // bottom alone, so the old vertical bounds still serve as reference.
    t->flipGraphicsPath();
    const QRectF flipped = t->glyphPath()->boundingRect();
    EXPECT_NEAR(flipped.top(), h - before.bottom(), 0.01);
}

TEST_F(PaintText, BitmapSizesTheObjectAndShowsTheLettersUpright)
{
    auto t = text("F", 72);
    t->setPatternTypeForFill(FILL_TYPE_SOLID);
    t->setPatternArgumentForFill(QColor(Qt::blue));
    // getBitmap lays the text out by itself, so no calculatePathForText is needed first. It also
    // writes the measured size into both the position and the base rectangle.
    ASSERT_TRUE(t->getBitmap(true, 8));
    const QImage picture = pictureOf(*t);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.width(), static_cast<int>(t->textRect().size.width));
    EXPECT_EQ(t->getPosition().size.width, t->textRect().size.width);
    EXPECT_EQ(t->getBaseRect().size.height, t->textRect().size.height);
    const QRectF ink = t->glyphPath()->boundingRect();
    // The F's bar runs along its top; its lower right is empty.
    const QPoint topRight(static_cast<int>(ink.right() - 10), static_cast<int>(ink.top() + 8));
    const QPoint bottomRight(static_cast<int>(ink.right() - 10), static_cast<int>(ink.bottom() - 8));
    const QPoint stem(static_cast<int>(ink.left() + 8), static_cast<int>(ink.bottom() - 8));
    EXPECT_EQ(picture.pixelColor(topRight), QColor(Qt::blue));
    EXPECT_EQ(picture.pixelColor(stem), QColor(Qt::blue));
    EXPECT_EQ(picture.pixelColor(bottomRight).alpha(), 0);

    // An empty string counts as success without a bitmap, so a caller has to test m_pBmpImage and
    // not just the return value. The line height stays at 1 instead of dropping to 0.
    auto empty = text("");
    EXPECT_TRUE(empty->getBitmap(true, 8));
    EXPECT_FALSE(empty->m_pBmpImage);
    EXPECT_FLOAT_EQ(empty->maxHeight(), 1);
}

TEST_F(PaintText, FeatherKeepsTheFillUnderTheWholeBitmap)
{
    auto t = text("F", 72);
    t->setPatternArgumentForFill(QColor(Qt::green));
    t->setProperty(PROP_ALPHA_FEATHER, 3);
    ASSERT_TRUE(t->getBitmap(true, 8));
    const QImage picture = pictureOf(*t);
    const QRectF ink = t->glyphPath()->boundingRect();
    // The same empty spot at the lower right of the F as in the bitmap test: no ink, but inside
    // the bitmap.
    const QPoint outside(static_cast<int>(ink.right() - 10), static_cast<int>(ink.bottom() - 8));
    const QColor c = picture.pixelColor(outside);
    EXPECT_EQ(c.alpha(), 0);
    // An opaque colour is rebuilt from the three channels because QColor's comparison includes
    // alpha. Green at alpha 0 can exist only in straight pixels; premultiplied ones would have
    // turned black.
    EXPECT_EQ(QColor(c.red(), c.green(), c.blue()), QColor(Qt::green));
}

TEST_F(PaintText, DefaultPositionGrowsDownByOneLine)
{
    auto t = text("Hello", 30);
    t->setPosition(FOLMakeRect(0, 100, 10, 10));
    t->defaultPosition();
    // The line is measured with the 30 points taken directly as pixels, although the text's 300
    // DPI would give 125. The origin drops by one line and the height gains one, so the edge at
    // 100 + 10 = 110 stays where it was.
    QFont font = FOLFontForFamilyAndStyle("Arial", "Regular", 30);
    const float line = static_cast<float>(QFontMetricsF(font).lineSpacing());
    EXPECT_NEAR(t->getPosition().origin.y, 100 - line, 0.01);
    EXPECT_NEAR(t->getPosition().size.height, 10 + line, 0.01);
}

TEST_F(PaintText, UndoCopyAndArchiveKeepTextFontAndNestedFill)
{
    auto t = text("Ab", 40);
    t->setFontName("DejaVu Sans");
    t->setFontStyle("Bold");
    t->setPatternTypeForFill(FILL_TYPE_GRADIENT);
    t->setPatternArgumentForFill(GRADIENT_VERTICAL, QColor(Qt::red), QColor(Qt::yellow), BRUSH_MODE_NORMAL, 0, 0);
    t->setProperty(PROP_OUTER_OUTLINE_SIZE, 2);
    auto copy = t->Clone1();
    auto* clone = dynamic_cast<CPaintText*>(copy.get());
    ASSERT_TRUE(clone);
    FOLArchiveWriter writer;
    t->encodeWithCoder(writer);
    FOLArchiveReader reader;
    ASSERT_TRUE(reader.fromBytes(writer.toBytes()));
    // Starts out as red 72-point Arial, so each value checked below must really have come from the
    // archive.
    CPaintText read;
    ASSERT_TRUE(read.initWithCoder(reader));
    // The clone and the archived copy have to pass the same checks, down to the gradient nested
    // inside the fill and the outline size held in a property.
    for (const CPaintText* c : {clone, &read}) {
        ASSERT_TRUE(c->getTextString());
        EXPECT_EQ(*c->getTextString(), "Ab");
        EXPECT_EQ(c->getFontName(), "DejaVu Sans");
        EXPECT_EQ(c->getFontStyle(), "Bold");
        EXPECT_FLOAT_EQ(c->getFontSize(), 40);
        EXPECT_EQ(c->getFillType(), FILL_TYPE_GRADIENT);
        auto* g = dynamic_cast<CGradientFillPattern*>(c->getFillPattern());
        ASSERT_TRUE(g);
        EXPECT_EQ(g->m_iFillMode, GRADIENT_VERTICAL);
        EXPECT_EQ(c->getIntPropertyValue(PROP_OUTER_OUTLINE_SIZE), 2);
    }
    CPaintText restored;
    restored.retrieveData1(*clone);
    EXPECT_EQ(*restored.getTextString(), "Ab");
}
