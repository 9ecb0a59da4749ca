/*
 * Checks the multi-line text block through its public calls: defaults, size and wrapping when
 * drawn, moving, selecting, and round trips through a copy and an archive. Drawing tests burn the
 * block into a fresh white image and judge only the bounds of the ink, so they don't depend on
 * exact glyph shapes. The resolution comes either as an argument or from the context's current
 * canvas, which is shared state that a test has to clear again.
 */
#include "CCanvasData.h"
#include "CPaintMultiLineText.h"
#include "FOLArchiver.h"
#include "support/GuiApplication.h"
#include "support/RecordingContext.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

namespace {

class MultiLineText : public HeadlessTestWith<RecordingContext> {
protected:
    void SetUp() override
    {
        // Qt needs a GUI application before fonts can be used, so it is ensured before the base
        // class builds the context.
        EnsureGuiApplication();
        HeadlessTestWith::SetUp();
    }

    // A new white image per call keeps the ink of one drawing out of the bounds measured for the
    // next.
    QImage drawn(CPaintMultiLineText& block, int dpi)
    {
        QImage image(400, 200, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        block.Burn(painter, 8, dpi);
        return image;
    }
};

} // namespace

TEST_F(MultiLineText, NewBlockIsEmptyCentredTwentyFourPointBlackArial)
{
    CPaintMultiLineText block(FOLMakeRect(0, 0, 300, 100));
    EXPECT_EQ(block.getTextAlignment(), 2u);
    EXPECT_FLOAT_EQ(block.getFontSize(), 24);
    EXPECT_EQ(block.getTextString(), "");
    EXPECT_EQ(block.getFontName(), "Arial");
    EXPECT_EQ(block.getFontStyle(), "Regular");
    EXPECT_EQ(block.getTextColor(), QColor::fromRgbF(0, 0, 0, 1));
    // With no colour held, the getter must still answer opaque black.
    block.m_TextColor.reset();
    EXPECT_EQ(block.getTextColor(), QColor::fromRgbF(0, 0, 0, 1));
    block.setTextColor(QColor::fromRgbF(1, 0, 0, 1));
    EXPECT_EQ(block.getTextColor(), QColor::fromRgbF(1, 0, 0, 1));
    // Empty text draws nothing.
    EXPECT_TRUE(InkBounds(drawn(block, 300)).isNull());
}

TEST_F(MultiLineText, TwelvePointsAtThreeHundredDpiAreFiftyPixels)
{
    CPaintMultiLineText block(FOLMakeRect(0, 0, 300, 100));
    block.setFontSize(12);
    // Points are 1/72 inch: 12 / 72 * 300 = 50 pixels, and 25 at 150 dpi.
    EXPECT_EQ(block.fontForResolution(300).pixelSize(), 50);
    EXPECT_EQ(block.fontForResolution(150).pixelSize(), 25);
}

TEST_F(MultiLineText, DrawsAtTheResolutionItIsGivenAndWrapsToItsWidth)
{
    CPaintMultiLineText block(FOLMakeRect(10, 10, 380, 180));
    block.setFontSize(12);
    block.setTextString("HH");
    block.setTextAllignment(CPaintMultiLineText::kAlignLeft);
    const QRect at300 = InkBounds(drawn(block, 300));
    const QRect at150 = InkBounds(drawn(block, 150));
    ASSERT_FALSE(at300.isNull());
    ASSERT_FALSE(at150.isNull());
    // Fonts of 50 and 25 pixels give ink about twice as high; the 2 pixels allow for rounding at
    // the glyph edges.
    EXPECT_NEAR(at300.height(), 2 * at150.height(), 2);
    EXPECT_GE(at300.left(), 10);
    // The block starts at x = 10; up to 6 pixels are left for the blank space before the H.
    EXPECT_LE(at300.left(), 16);

    // The page view's current document gives the resolution on screen.
    CCanvasData canvas;
    canvas.setDPI(150);
    m_context->setCurrentCanvas(&canvas);
    QImage image(400, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        block.Burn(painter, 8);
    }
    EXPECT_EQ(InkBounds(image).height(), at150.height());
    // The canvas is a local of this test, so the context must let go of it before it is destroyed.
    m_context->setCurrentCanvas(nullptr);

    // Right alignment ends at the right edge; long text wraps onto a second line.
    block.setTextAllignment(CPaintMultiLineText::kAlignRight);
    // The block's right edge is 10 + 380 = 390, so the ink may stop up to 10 pixels short of it.
    EXPECT_GE(InkBounds(drawn(block, 300)).right(), 380);
    block.setTextString("HH HH HH HH HH HH HH HH");
    // Two lines of ink span one line spacing plus one letter height, which is more than two letter
    // heights.
    EXPECT_GT(InkBounds(drawn(block, 300)).height(), 2 * at300.height());
}

TEST_F(MultiLineText, MovesWithoutBitmapUnlessLocked)
{
    CPaintMultiLineText block(FOLMakeRect(0, 0, 100, 50));
    block.moveTo(FOLMakeRect(10, 20, 100, 50));
    EXPECT_EQ(block.getPosition(), FOLMakeRect(10, 20, 100, 50));
    EXPECT_TRUE(block.m_bValueChanged);
    block.m_bLock = true;
    // A locked block ignores the move altogether, size included.
    block.moveTo(FOLMakeRect(0, 0, 5, 5));
    EXPECT_EQ(block.getPosition(), FOLMakeRect(10, 20, 100, 50));
}

TEST_F(MultiLineText, SelectingShowsNoEffectsAndResetsTheEffectsBox)
{
    CPaintMultiLineText block(FOLMakeRect(0, 0, 100, 50));
    // A shadow is set on purpose: the flags handed over must be off even though the block has an
    // effect.
    block.setProperty(PROP_SHADOW_DEPTH, 4);
    block.m_bPropertyApplied = true;
    block.Select(true);
    ASSERT_EQ(m_context->handovers.size(), 1u);
    const auto& flags = m_context->handovers[0].flags;
    EXPECT_FALSE(flags.m_bShadow || flags.m_bOutline || flags.m_bGlow || flags.m_bRotate || flags.m_bMaskOrFrame);
    EXPECT_FALSE(block.m_bPropertyApplied);
    EXPECT_EQ(m_context->effectsBoxResets, 1);
}

// The values differ from a new block's defaults, so a field dropped on either route shows up.
TEST_F(MultiLineText, UndoCopyAndArchiveKeepEveryValue)
{
    CPaintMultiLineText block(FOLMakeRect(1, 2, 300, 120));
    block.setTextString("Two\nlines");
    block.setFontName("DejaVu Sans");
    block.setFontStyle("Bold");
    block.setFontSize(18.5f);
    block.setTextAllignment(1);
    block.setTextColor(QColor::fromRgbF(0, 0.5, 1, 1));
    auto copy = block.Clone1();
    CPaintMultiLineText restored;
    restored.retrieveData1(*copy);
    FOLArchiveWriter writer;
    block.encodeWithCoder(writer);
    FOLArchiveReader reader;
    ASSERT_TRUE(reader.fromBytes(writer.toBytes()));
    CPaintMultiLineText read;
    ASSERT_TRUE(read.initWithCoder(reader));
    for (const CPaintMultiLineText* b : {&restored, &read}) {
        EXPECT_EQ(b->getTextString(), "Two\nlines");
        EXPECT_EQ(b->getFontName(), "DejaVu Sans");
        EXPECT_EQ(b->getFontStyle(), "Bold");
        EXPECT_FLOAT_EQ(b->getFontSize(), 18.5f);
        EXPECT_EQ(b->getTextAlignment(), 1u);
        // Compared as 8 bits per channel, so finer rounding of the 0.5 does not matter.
        EXPECT_EQ(b->getTextColor().rgba(), QColor::fromRgbF(0, 0.5, 1, 1).rgba());
        EXPECT_EQ(b->getPosition(), FOLMakeRect(1, 2, 300, 120));
    }
}
