/*
 * Covers the guide lines an album or a page lays over the canvas, and the list of named page size
 * presets. For guide lines, drawing is also what computes geometry: Draw stretches a line over the
 * canvas and sets the band used for hit tests, so the tests draw first and ask afterwards, often
 * without a painter. The preset tests look entries up by name or position. Both parts end with an
 * archive round trip that shows what is stored.
 */
#include "CAlbumManager.h"
#include "CAlbumPgInfo.h"
#include "FOLArchiver.h"
#include "GridLine.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Direction 0 is horizontal and 1 vertical. Start and end are the same point at first, so the line
// has no length until Draw lays it across a canvas.
std::shared_ptr<GridLine> line(int direction, FOLPoint at)
{
    auto l = std::make_shared<GridLine>();
    l->setGirddLine_Direction(direction);
    l->setGirddLine_Start_Point(at);
    l->setGirddLine_End_Point(at);
    return l;
}

const FOLRect kCanvas = FOLMakeRect(0, 0, 800, 600);

} // namespace

TEST(GuideLine, DrawingLaysTheLineAndItsBandAcrossTheCanvas)
{
    auto horizontal = line(0, {30, 100});
    // A null painter is enough, because only the geometry matters here. With the grid hidden even
    // that stays untouched.
    horizontal->Draw(nullptr, kCanvas, 1, false, false, false);
    EXPECT_EQ(horizontal->getGirddLine_End_Point(), (FOLPoint{30, 100}));  // grid hidden: unchanged
    EXPECT_EQ(horizontal->getGirddLineRect(), FOLRect());

    // Only the y of {30, 100} counts for a horizontal line; x is stretched to 0..800. The band is
    // 10 high around the line, so it starts at 100 - 5 = 95.
    horizontal->Draw(nullptr, kCanvas, 1, true, false, false);
    EXPECT_EQ(horizontal->getGirddLine_Start_Point(), (FOLPoint{0, 100}));
    EXPECT_EQ(horizontal->getGirddLine_End_Point(), (FOLPoint{800, 100}));
    EXPECT_EQ(horizontal->getGirddLineRect(), FOLMakeRect(0, 95, 800, 10));
    EXPECT_TRUE(horizontal->hits({400, 95}));
    // The band includes its first row, 95, but not 105, the first row after it.
    EXPECT_FALSE(horizontal->hits({400, 105}));

    auto vertical = line(1, {50, 7});
    // The same with the axes exchanged: x = 50 gives a band from 45 to 55 and the y of 7 is
    // dropped.
    vertical->Draw(nullptr, kCanvas, 1, true, false, false);
    EXPECT_EQ(vertical->getGirddLineRect(), FOLMakeRect(45, 0, 10, 600));
}

TEST(GuideLine, ColoursAndStroke)
{
    // The first flag wins over the second: red with both set, green with the second alone, blue
    // with neither.
    EXPECT_EQ(GridLine::drawColor(true, true), QColor(Qt::red));
    EXPECT_EQ(GridLine::drawColor(false, true), QColor(Qt::green));
    EXPECT_EQ(GridLine::drawColor(false, false), QColor(Qt::blue));

    // A current page line is drawn red, another page line blue, along the line only.
    QImage image(80, 60, QImage::Format_ARGB32);
    image.fill(Qt::white);
    CActiveAlbumPage page;
    auto picked = line(0, {0, 10});
    auto other = line(1, {40, 0});
    page.addActivePageGridLine(picked);
    page.addActivePageGridLine(other);
    page.setCurrentActiveGridLine(picked.get());
    {
        // The inner block ends the painter before the pixels are read, so the drawing on the image
        // is finished.
        QPainter painter(&image);
        page.drawPageGridLines(&painter, FOLMakeRect(0, 0, 80, 60), 1, true);
    }
    EXPECT_EQ(image.pixelColor(1, 10).red(), 255);
    // A bound instead of 0 leaves room for some white background mixed into the stroke.
    EXPECT_LT(image.pixelColor(1, 10).blue(), 100);
    EXPECT_GT(image.pixelColor(40, 51).blue(), 200);
    EXPECT_EQ(image.pixelColor(20, 30), QColor(Qt::white));
}

TEST(GuideLine, ListsAndHits)
{
    CAlbumManager album;
    auto a = line(0, {0, 100});
    auto b = line(0, {0, 104});
    album.addAlbumGridLine(a);
    // The album takes the same line only once, so three calls give two lines. The page below
    // accepts it twice.
    album.addAlbumGridLine(a);
    album.addAlbumGridLine(b);
    EXPECT_EQ(album.getAlbumGridLinesCount(), 2);
    // Needed before the hit tests, since the bands are set while drawing.
    album.drawAlbumGridLines(nullptr, kCanvas, 2, true);
    // Overlapping bands: the earlier line wins.
    EXPECT_EQ(album.getGridLineFromPoint({10, 101}), a);
    // Inside the band around 104 but already outside the one around 100.
    EXPECT_EQ(album.getGridLineFromPoint({10, 108}), b);
    EXPECT_EQ(album.getGridLineFromPoint({10, 300}), nullptr);
    album.removeAlbumGridLine(a.get());
    EXPECT_EQ(album.getGridLineObject(0), b);
    EXPECT_EQ(album.getGridLineObject(1), nullptr);

    CActiveAlbumPage page;
    page.addActivePageGridLine(a);
    page.addActivePageGridLine(a);
    EXPECT_EQ(page.getPageGridLinesCount(), 2);
    page.setCurrentActiveGridLine(a.get());
    // After both removals, by line and by position, no entry of the doubled line is left.
    page.removePageGridLine(a.get());
    page.removePageGridLineIndex(0);
    EXPECT_EQ(page.getPageGridLinesCount(), 0);
    EXPECT_EQ(page.currentActiveGridLine(), nullptr);  // no dangling pick

    GridLine copy;
    copy.initWithGridline(*b);
    EXPECT_EQ(copy.getGirddLineRect(), b->getGirddLineRect());
    FOLArchiveWriter writer;
    copy.encodeWithCoder(writer);
    FOLArchiveReader reader;
    ASSERT_TRUE(reader.fromBytes(writer.toBytes()));
    ASSERT_TRUE(copy.initWithCoder(reader));
    // The band was filled before coding and comes back as the default rectangle, and so does the
    // start point.
    EXPECT_EQ(copy.getGirddLineRect(), FOLRect());
    EXPECT_EQ(copy.getGirddLine_Start_Point(), FOLPoint());
}

TEST(PageSizePresets, LookupsIgnoreCaseAndStopAtTheFirst)
{
    CAlbumPgInfoGrp presets;
    // Two presets share a name on purpose, with different sizes, so the width tells which one a
    // lookup returned.
    presets.insertPgInfo(std::make_shared<CAlbumPgInfo>("Square 20", 2362, 2362, 300, 3, 59, 59));
    presets.insertPgInfo(std::make_shared<CAlbumPgInfo>("Square 20", 100, 100, 72, 0, 0, 0));
    presets.insertPgInfo(std::make_shared<CAlbumPgInfo>("A4 Portrait", 2480, 3508, 300, 2, 0, 0));

    EXPECT_EQ(presets.getPgInfoFromDesc("a4 PORTRAIT")->m_nHeight, 3508);
    const pginfo_lst_idx found = presets.getPgInfoAndIdxfromDesc("SQUARE 20");
    EXPECT_EQ(found.index, 0);
    EXPECT_EQ(found.pgInfo->m_nWidth, 2362);
    EXPECT_EQ(presets.getPgInfoAndIdxfromDesc("none").pgInfo, nullptr);
    // Index 3 equals the count and is the first one without a preset.
    EXPECT_EQ(presets.getPgInfoFromIdx(3), nullptr);

    // The second argument is the position left out of the comparison. Leaving out 0 still finds
    // the other Square 20 at 1, leaving out 2 skips the only A4 preset, and -1 leaves out none.
    EXPECT_TRUE(presets.isDuplicatePgInfo("square 20", 0));   // another one shares the name
    EXPECT_FALSE(presets.isDuplicatePgInfo("A4 portrait", 2)); // renaming to its own name
    EXPECT_TRUE(presets.isDuplicatePgInfo("A4 portrait", -1));

    // Deletes the first match only. The second Square 20 moves down to position 0, recognised by
    // its width of 100.
    presets.delPgInfoFromDesc("square 20");
    ASSERT_EQ(presets.count(), 2);
    EXPECT_EQ(presets.getPgInfoFromIdx(0)->m_nWidth, 100);

    // With false the given list takes the place of the old presets, so an empty list clears them.
    presets.copyPgInfo({}, false);
    EXPECT_EQ(presets.count(), 0);
}

TEST(PageSizePresets, ArchiveRoundTripKeepsOrderAndValues)
{
    CAlbumPgInfoGrp presets;
    // The name contains letters outside ASCII, which the archive has to bring back unchanged.
    presets.insertPgInfo(std::make_shared<CAlbumPgInfo>("Fotobuch Größe 1", 3000, 2000, 300, 2, 12, 34));
    presets.insertPgInfo(std::make_shared<CAlbumPgInfo>("Poster", 7087, 4724, 150, 3, 0, 0));
    FOLArchiveWriter writer;
    presets.encodeWithCoder(writer);
    FOLArchiveReader reader;
    ASSERT_TRUE(reader.fromBytes(writer.toBytes()));
    CAlbumPgInfoGrp read;
    ASSERT_TRUE(read.initWithCoder(reader));
    // Stops the test on a wrong count, because the loop dereferences the presets without a check.
    ASSERT_EQ(read.count(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(*read.getPgInfoFromIdx(i), *presets.getPgInfoFromIdx(i)) << i;

    std::vector<uint8_t> cut = writer.toBytes();
    cut.resize(cut.size() / 2);
    FOLArchiveReader damaged;
    if (damaged.fromBytes(cut))
        EXPECT_FALSE(read.initWithCoder(damaged));
    // Holds whether the halved bytes were refused at once or during decoding: the two presets read
    // before remain.
    EXPECT_EQ(read.count(), 2);
}
