/*
 * Checks a line object that is stored as a rectangle plus flags choosing which diagonal is drawn.
 * The tests cover stroking, hit testing, dragging the ends, copying and archiving. Colour and zoom
 * can come from the fixture's m_context, so tests set them there before using the line, and the
 * context also records the handover made on selection. Flip and mirror each switch the diagonal,
 * and many expected corner numbers follow from that.
 */
#include "CPaintLine.h"
#include "FOLArchiver.h"
#include "support/RecordingContext.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

namespace {

class PaintLine : public HeadlessTestWith<RecordingContext> {};

// Dark pixels along one image column.
int darkRun(const QImage& image, int x)
{
    int n = 0;
    // Adds one for each pixel darker than mid grey, so faint antialiased edges are left out. It is
    // a total for the column, and a gap would go unnoticed.
    for (int y = 0; y < image.height(); ++y)
        n += qGray(image.pixel(x, y)) < 128;
    return n;
}

} // namespace

TEST_F(PaintLine, NewLineIsOpaqueBlackTwoWideAndStrokedSixWide)
{
    // With height 0 the line is horizontal at y 50 from x 10 to 90, so column 50 crosses it far
    // from both ends.
    CPaintLine line(FOLMakeRect(10, 50, 80, 0));
    EXPECT_EQ(line.getLineProperty(PROP_LINE_SIZE), 2);
    EXPECT_EQ(line.getIntPropertyValue(PROP_LINE_OPACITY), 100);
    EXPECT_EQ(line.getFillType(), FILL_TYPE_SOLID);
    EXPECT_EQ(line.getLineColor(), QColor::fromRgbF(0, 0, 0, 1));
    EXPECT_FALSE(line.getFlip());
    EXPECT_EQ(line.getHandleCount(), 2);

    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The block ends the painter before the image is read and before a second painter is
        // opened on it, as an image takes one painter at a time.
        QPainter painter(&image);
        EXPECT_TRUE(line.Burn(painter, 8));
    }
    EXPECT_EQ(darkRun(image, 50), 6);

    line.setProperty(PROP_LINE_OPACITY, 50);
    QPainter painter(&image);
    line.Burn(painter, 8);
    // The tolerance allows for rounding of the stored alpha, such as 128 of 255, which is 0.502.
    EXPECT_NEAR(line.getLineColor().alphaF(), 0.5, 0.01);
}

TEST_F(PaintLine, NewLineTakesTheLastOutlineColour)
{
    // Stored before the line is built, which has to start out with this colour. The key must keep
    // exactly this spelling.
    m_context->setPrefrenceInfo("PrevOuterOutLineColor", QColor::fromRgbF(0, 1, 0, 1));
    CPaintLine line(FOLMakeRect(0, 0, 1, 1));
    EXPECT_EQ(line.getLineColor(), QColor::fromRgbF(0, 1, 0, 1));
}

TEST_F(PaintLine, PointTestFollowsTheDiagonalWithAZoomTolerance)
{
    CPaintLine line(FOLMakeRect(0, 0, 100, 50));
    // The plain diagonal is y = x / 2, so it passes (50, 25). At zoom 1 an offset of 6 in y still
    // hits and 6.5 misses; at zoom 2 the limits are 3 and 3.5, so the tolerance shrinks as the
    // zoom grows. Past the end, at x 101, there is no hit.
    const struct {
        // Either flag alone selects the diagonal through (0, 50), and both together cancel out, so
        // (0, 0) is on the line again.
        bool flip, mirror;
        float zoom;
        FOLPoint p;
        bool on;
    } cases[] = {
        {false, false, 1, {50, 25}, true},  {false, false, 1, {50, 31}, true},  {false, false, 1, {50, 31.5f}, false},
        {false, false, 2, {50, 28}, true},  {false, false, 2, {50, 28.5f}, false},
        {true, false, 1, {50, 25}, true},   {true, false, 1, {0, 50}, true},    {true, false, 1, {0, 0}, false},
        {false, true, 1, {0, 50}, true},    {true, true, 1, {0, 0}, true},      {false, false, 1, {101, 50}, false},
        // Without a page view the tolerance is finite.
        {false, false, 0, {50, 31}, true},  {false, false, 0, {50, 40}, false},
    };
    for (const auto& c : cases) {
        line.setFlip(c.flip);
        line.setFlipObjectFlag(c.mirror);
        EXPECT_EQ(line.containsPoint(c.p, c.zoom), c.on)
            << c.p.x << "," << c.p.y << " flip " << c.flip << " mirror " << c.mirror << " zoom " << c.zoom;
    }
    // Intersects is given no zoom and has to cope with a zero scale in the context. The empty
    // rectangle lies right on the diagonal.
    m_context->setZoomScale(0);
    line.setFlip(false);
    line.setFlipObjectFlag(false);
    EXPECT_TRUE(line.Intersects(FOLMakeRect(50, 25, 0, 0)));
}

TEST_F(PaintLine, NarrowLineUsesTheVerticalTest)
{
    CPaintLine line(FOLMakeRect(10, 10, 4, 60));
    // At y 40 the diagonal is at x 12, only 1 away. Measured along y the same point would be 15
    // off, since the line reaches x 13 at y 55, so a steep line has to be measured across. The
    // second point lies below the end at y 70.
    EXPECT_TRUE(line.containsPoint({13, 40}, 2));
    EXPECT_FALSE(line.containsPoint({13, 71}, 2));
}

TEST_F(PaintLine, EndsAreTheOnlyHandlesAndAnswerAsCorners)
{
    CPaintLine line(FOLMakeRect(0, 0, 100, 50));
    // Corners are numbered 7 at (0, 0), 3 at (100, 50), 1 at (0, 50) and 5 at (100, 0). The points
    // tested lie 4 outside them, and 0 means no handle.
    EXPECT_EQ(line.hitTest({-4, -4}, 1, false, false, 0, 300), 7);
    EXPECT_EQ(line.hitTest({104, 54}, 1, false, true, 0, 300), 3);
    EXPECT_EQ(line.hitTest({50, 25}, 1, false, false, 0, 300), 0);
    EXPECT_EQ(line.hitTest({-4, 54}, 1, false, true, 0, 300), 0);
    // The ends move to the other two corners, so (-4, 54), which gave 0 just before, now answers
    // 1.
    line.setFlip(true);
    EXPECT_EQ(line.hitTest({-4, 54}, 1, false, true, 0, 300), 1);
    EXPECT_EQ(line.hitTest({104, -4}, 1, false, true, 0, 300), 5);
    EXPECT_EQ(line.getHandleCursor(2), line.getHandleCursor(5));
    // A mirrored line has its base handles on the far side.
    line.setFlipObjectFlag(true);
    EXPECT_FLOAT_EQ(line.getHandle(1).x, 100);
    EXPECT_FLOAT_EQ(line.getHandle(1).y, 54);
    EXPECT_FLOAT_EQ(CPaintLine(FOLMakeRect(0, 0, 100, 50)).getHandle(1).x, -4);
}

TEST_F(PaintLine, DraggingAnEndPastTheOtherTurnsTheLine)
{
    CPaintLine line(FOLMakeRect(0, 0, 100, 100));
    // The end at (0, 0) stays fixed, so the rectangle spans x -50 to 0 and y 0 to 50. The dragged
    // end is now corner 1 of it, and a drag has to go on with that returned number.
    EXPECT_EQ(line.moveHandleTo(3, {-50, 50}, 1), 1);
    EXPECT_EQ(line.getPosition(), FOLMakeRect(-50, 0, 50, 50));
    EXPECT_TRUE(line.getFlip());
    EXPECT_FLOAT_EQ(line.startPoint().x, -50);
    EXPECT_FLOAT_EQ(line.startPoint().y, 50);
    EXPECT_FLOAT_EQ(line.endPoint().x, 0);
    EXPECT_FLOAT_EQ(line.endPoint().y, 0);
    // The base rectangle stays where it was.
    EXPECT_EQ(line.getBaseRect(), FOLMakeRect(0, 0, 100, 100));

    CPaintLine mirrored(FOLMakeRect(0, 0, 100, 100));
    mirrored.setFlipObjectFlag(true);
    // On a mirrored line number 1 holds the side at x 100, so (0, 0) stays fixed and the rectangle
    // grows to 150 by 120.
    mirrored.moveHandleTo(1, {150, 120}, 1);
    EXPECT_EQ(mirrored.getPosition(), FOLMakeRect(0, 0, 150, 120));

    CPaintLine locked(FOLMakeRect(0, 0, 100, 100));
    locked.m_bLock = true;
    // A locked line returns the number it was given and does not move.
    EXPECT_EQ(locked.moveHandleTo(3, {-50, 50}, 1), 3);
    EXPECT_EQ(locked.getPosition(), FOLMakeRect(0, 0, 100, 100));
}

TEST_F(PaintLine, UndoCopyAndArchiveKeepEveryValueWithThePatternNested)
{
    CPaintLine line(FOLMakeRect(1, 2, 30, 40));
    line.setProperty(PROP_LINE_SIZE, 7);
    line.setProperty(PROP_LINE_OPACITY, 40);
    line.setFlip(true);
    line.setFlipObjectFlag(true);
    line.setPatternArgumentForFill(QColor::fromRgbF(0, 0, 1, 1));
    // The flag belongs to the pattern, so finding it after decoding shows that the pattern itself
    // was archived and not just its colour.
    line.getFillPattern()->UpdateFlipShapeFillingFlag();
    line.setProperty(PROP_SHADOW_DEPTH, 5);

    auto copy = line.Clone1();
    auto* clone = dynamic_cast<CPaintLine*>(copy.get());
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->lineSize(), 7);
    EXPECT_EQ(clone->getLineProperty(PROP_LINE_OPACITY), 40);
    EXPECT_TRUE(clone->getFlip());
    // The mirror flag is not carried into the copy, unlike the flip.
    EXPECT_FALSE(clone->getFlipObjectFlag());
    // The colour stays opaque although the opacity is 40, as the two are kept as separate values.
    EXPECT_EQ(clone->getLineColor(), QColor::fromRgbF(0, 0, 1, 1));
    EXPECT_EQ(clone->getIntPropertyValue(PROP_SHADOW_DEPTH), 5);

    CPaintLine restored(FOLMakeRect(0, 0, 1, 1));
    restored.retrieveData1(*clone);
    EXPECT_EQ(restored.lineSize(), 7);
    EXPECT_EQ(restored.getPosition(), FOLMakeRect(1, 2, 30, 40));

    FOLArchiveWriter writer;
    line.encodeWithCoder(writer);
    FOLArchiveReader reader;
    ASSERT_TRUE(reader.fromBytes(writer.toBytes()));
    CPaintLine read;
    ASSERT_TRUE(read.initWithCoder(reader));
    EXPECT_EQ(read.lineSize(), 7);
    EXPECT_EQ(read.getLineProperty(PROP_LINE_OPACITY), 40);
    EXPECT_TRUE(read.getFlip());
    EXPECT_EQ(read.getLineColor(), QColor::fromRgbF(0, 0, 1, 1));
    ASSERT_TRUE(read.getFillPattern());
    EXPECT_TRUE(read.getFillPattern()->m_bFlipFillingFlag);

    // Cut short anywhere, the archive is refused.
    const std::vector<uint8_t> bytes = writer.toBytes();
    // Drops 12, 9, 6 and 3 bytes and stops before the full length. The result of fromBytes is
    // ignored, because initWithCoder has to fail even if the reader has already refused the bytes.
    for (size_t cut = bytes.size() - 12; cut < bytes.size(); cut += 3) {
        FOLArchiveReader shortReader;
        shortReader.fromBytes(std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut));
        CPaintLine damaged;
        EXPECT_FALSE(damaged.initWithCoder(shortReader)) << cut;
    }
}

TEST_F(PaintLine, SelectingALineHandsItToThePanels)
{
    CPaintLine line(FOLMakeRect(0, 0, 10, 10));
    line.Select(true);
    // Stops the test if nothing was recorded, as the next line reads the first entry. That entry
    // must point to this very line and not to a copy.
    ASSERT_EQ(m_context->handovers.size(), 1u);
    EXPECT_EQ(m_context->handovers[0].object, &line);
}
