/*
 * Checks how a page turns the chosen cover's settings into display rectangles, side copies and
 * photo placeholders, and how transparent windows are found in a cameo picture. The fixture makes
 * an application context and an album current, then choose() puts a cover into the shared
 * CAlbumConfigData, from which SetCoverDisplayConfig_ForAll() fills the page. Settings therefore
 * have to be chosen before that call, and the results are read from the page afterwards.
 * Rectangles are measured from the middle of the canvas, so a 3000 x 2400 page runs from -1500 to
 * 1500 and from -1200 to 1200.
 */
#include "CAlbumConfigData.h"
#include "CAlbumManager.h"
#include "CHeadlessApplicationContext.h"
#include "CPaintPhoto.h"
#include "FOLCoverDisplay.h"
#include "FOLDocument.h"
#include "FOLErrorSink.h"
#include "FOLUnits.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Fill type 1 and outline type 2 are given to each side on purpose: a rectangle that shows another
// fill type or no outline got that from the page's own rules, not from its side.
std::shared_ptr<CDisplaySides> side(int alignment, QColor color = Qt::red)
{
    auto s = std::make_shared<CDisplaySides>();
    s->setDispSidesAlignment(QString::number(alignment));
    CConfigFillPattern fill;
    fill.setFillPatternType("1");
    fill.setFillPattGradFirst(color);
    s->setfillPattern(&fill);
    COutline outline;
    outline.setOutlineType("2");
    s->setOutline(&outline);
    return s;
}

// A cover in centimetres at 300 DPI, spine 1 cm for 20 pages and 0.01 cm per page more.
class CoverDisplay : public ::testing::Test {
protected:
    void choose(int coverType, CDisplaySidesList sides, QString thickness = "1", QString perPage = "0.01")
    {
        auto cover = std::make_shared<CCover>();
        cover->setUnit(QString::number(PAGE_UNIT_CENTIMETRES));
        cover->setDPI("300");
        cover->setPageWidth("10");
        cover->setPageHeight("8");
        cover->setCoverType(QString::number(coverType));
        cover->setPageQty({"20"});
        cover->setThickness({thickness});
        cover->setPageThickness({perPage});
        cover->setCameoImage("cameo.png");
        cover->setDisplaySides(sides);
        // The cover's own rectangle comes out as entry 0 of the page's list, so the expected sizes
        // below are one more than what the sides produce.
        auto rect = std::make_shared<CDisplayRect>();
        rect->SetRect(FOLMakeRect(1, 2, 3, 4));
        cover->setDisplayRects({rect});
        auto page = std::make_shared<CPage>();
        page->setDPI("300");
        CConfig config;
        config.setListCover({cover});
        config.setListPage({page});
        // This object is shared by the whole process and outlives a test, so each test has to call
        // choose() before it fills the page, or it would see the previous cover.
        CAlbumConfigData& chosen = CAlbumConfigData::sharedInstance();
        chosen.SetConfigObj(&config);
        chosen.SetIndexOfCoverType(0);
        chosen.setSelectedCover();
        chosen.setSelectedPage();
        chosen.setSelectedCoverObj(cover.get());
        chosen.SetIndexOfPageQty(0);
        chosen.SetNoOfPages(20);
    }
    void SetUp() override
    {
        CApplicationContext::setShared(&m_context);
        // Ten pages more than the 20 the cover is priced for in thickness: 1 + 10 x 0.01 = 1.1 cm.
        // The 20 set in choose() would give 1 cm, or 118 pixels, so the expected 130 also shows
        // that the album's count is the one used.
        m_album.setNoOfPages(30);
        m_page.setAlbum(&m_album);
        m_page.setCanvasData(std::make_unique<CCanvasData>());
        m_page.getCanvasData()->setCanvasSize({3000, 2400});
    }
    // The context is a member of the fixture and dies with it, so the shared pointer to it is
    // cleared first.
    void TearDown() override { CApplicationContext::setShared(nullptr); }

    // Declared before the context, whose initializer reads its path; members are built in this
    // order.
    QTemporaryDir m_dir;
    CHeadlessApplicationContext m_context{{.applicationFolder = m_dir.path().toStdString(), .profileFolder = m_dir.path().toStdString()}};
    CAlbumManager m_album;
    // Declared after the album it points to, so it is destroyed before it.
    FOLDocument m_page;
};

TEST_F(CoverDisplay, SpineEdgesCentreMarkAndWholePageFromTheSides)
{
    choose(1, {side(7), side(12), side(13), side(14), side(15), side(1)});
    m_page.displayRects().push_back(std::make_shared<CDisplayRect>());  // rebuilt from scratch
    m_page.SetCoverDisplayConfig_ForAll();

    ASSERT_EQ(m_page.displaySides().size(), 6u);
    EXPECT_NE(m_page.displaySides()[0].get(), CAlbumConfigData::sharedInstance().getSelectedCoverObject()->getDisplaySides()[0].get())
        << "the page keeps copies";
    // The cover's own rectangle, then the rectangles of the sides in order.
    struct Expected {
        FOLRect rect;
        // The spine edges and the centre mark come out with type 4 in place of the side's 1, while
        // alignments 12, 13 and 15 keep the side's fill.
        int fillType;
        // Of the two edges made from one side of alignment 7, just the first carries the outline.
        bool outline;
    };
    // 1.1 cm at 300 DPI is 129.92 pixels, 130 after rounding: the spine edges at -65 and 65.
    const Expected expected[] = {
        {FOLMakeRect(1, 2, 3, 4), 0, false},
        {FOLMakeRect(-65, -1200, 0, 2400), 4, true},
        {FOLMakeRect(65, -1200, 0, 2400), 4, false},
        {FOLMakeRect(-65, -1200, 0, 2400), 1, false},
        {FOLMakeRect(-65, 1200, 0, 2400), 1, false},
        {FOLMakeRect(0, -1200, 0, 30), 4, false},
        {FOLMakeRect(0, 0, 3000, 2400), 1, false},
    };
    // Six sides give six rectangles plus the cover's own: alignment 7 yields two, and alignment 1
    // yields none. The loop indexes both lists, so a different size has to end the test here.
    ASSERT_EQ(m_page.displayRects().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const CDisplayRect& r = *m_page.displayRects()[i];
        EXPECT_EQ(r.getRect(), expected[i].rect) << i;
        EXPECT_EQ(r.getfillPattern()->getFillPatternType(), expected[i].fillType) << i;
        EXPECT_EQ(r.getetPrint(), 0) << i;
        if (i == 0)
            continue;  // the cover's own rectangle, copied as it is
        EXPECT_EQ(r.getOutlin() != nullptr, expected[i].outline) << i;
        if (r.getOutlin())
            EXPECT_EQ(r.getOutlin()->getOutlineType(), 2) << i;
    }
    EXPECT_EQ(m_page.displayRects()[5]->getfillPattern()->getFillPattGradFirst(), QColor::fromRgbF(0, 0, 0, 1))
        << "the centre mark: a new default fill, opaque black";
}

// The product gives its spine at 300 DPI; a page at another resolution marks it where it prints.
TEST_F(CoverDisplay, SpineEdgesStandWhereTheyPrintAtThePagesResolution)
{
    struct Row {
        int dpi;
        float edge;  // pixels from the middle
    };
    // 130 pixels at 300 DPI, as the product rounds them.
    const Row rows[] = {{300, 65}, {150, 32.5f}, {600, 130}};
    // The 130 pixels are scaled by dpi / 300 and halved: at 150 DPI 65 / 2 = 32.5, at 600 DPI 260
    // / 2 = 130. The same page is filled again in each round, so a size of 3 also proves that the
    // previous round's rectangles are gone.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.dpi);
        choose(1, {side(7)});
        m_page.getCanvasData()->setDPI(row.dpi);
        // The canvas grows with the resolution, which keeps the page's physical size equal in all
        // rows.
        m_page.getCanvasData()->setCanvasSize({30.0f * row.dpi, 24.0f * row.dpi});
        m_page.SetCoverDisplayConfig_ForAll();
        ASSERT_EQ(m_page.displayRects().size(), 3u);
        EXPECT_FLOAT_EQ(m_page.displayRects()[1]->getRect().origin.x, -row.edge);
        EXPECT_FLOAT_EQ(m_page.displayRects()[2]->getRect().origin.x, row.edge);
    }
}

TEST_F(CoverDisplay, NoSpineGivesNoSpineEdgesAndZeroWidthMarksOnTheCentreLine)
{
    // With both values at zero the ten extra pages add nothing. Alignment 7 then yields no
    // rectangle, while 12 and 13 stay, moved from -65 to 0.
    choose(1, {side(7), side(12), side(13)}, "0", "0");
    m_page.SetCoverDisplayConfig_ForAll();
    ASSERT_EQ(m_page.displayRects().size(), 3u);
    EXPECT_EQ(m_page.displayRects()[1]->getRect(), FOLMakeRect(0, -1200, 0, 2400));
    EXPECT_EQ(m_page.displayRects()[2]->getRect(), FOLMakeRect(0, 1200, 0, 2400));
}

// A cameo picture of 1000 x 800: an opaque frame around one window over the middle half.
QImage cameoPicture()
{
    // The format needs an alpha channel, since a window is recognised by its transparency. The
    // hole spans x 250 to 749 and y 200 to 599, which is 500 x 400.
    QImage picture(1000, 800, QImage::Format_ARGB32);
    picture.fill(QColor(120, 60, 30));
    for (int y = 200; y < 600; ++y)
        for (int x = 250; x < 750; ++x)
            picture.setPixelColor(x, y, QColor(0, 0, 0, 0));
    return picture;
}

TEST_F(CoverDisplay, CameoCoverWithoutSidesGetsItsPlaceholderAndItsPicture)
{
    const QString images = m_dir.path() + "/Config/Photobook/images";
    ASSERT_TRUE(QDir().mkpath(images));
    ASSERT_TRUE(cameoPicture().save(images + "/cameo.png"));
    choose(5, {});
    m_page.SetCoverDisplayConfig_ForAll();

    ASSERT_EQ(m_page.getObjects().size(), 1u);
    const auto& photo = static_cast<const CPaintPhoto&>(*m_page.getObjects()[0]);
    // The picture is stretched by 3 to fill the page, so the window at (250, 200) sized 500 x 400
    // becomes (750, 600) sized 1500 x 1200; taking off half the page, 1500 and 1200, gives this
    // origin.
    EXPECT_EQ(photo.getPosition(), FOLMakeRect(-750, -600, 1500, 1200));
    EXPECT_TRUE(photo.m_bLock);
    EXPECT_EQ(photo.m_nPaintImg, 0);
    ASSERT_EQ(m_page.displaySides().size(), 1u);
    const CDisplaySides& cameo = *m_page.displaySides()[0];
    // Alignment 15 is the one that covers the whole page, hence the full-size rectangle checked
    // below.
    EXPECT_EQ(cameo.getDispSidesAlignment(), 15);
    EXPECT_EQ(cameo.getDispSidesflagPrint(), 0);
    EXPECT_EQ(cameo.getfillPattern()->getFillPatternType(), 3);
    EXPECT_EQ(cameo.getfillPattern()->getFillPattFileName(), "cameo.png");
    ASSERT_EQ(m_page.displayRects().size(), 2u);
    EXPECT_EQ(m_page.displayRects()[1]->getRect(), FOLMakeRect(0, 0, 3000, 2400));
    EXPECT_EQ(m_page.displayRects()[1]->getfillPattern()->getFillPattFileName(), "cameo.png");
}

TEST_F(CoverDisplay, AnUnreadableCameoPictureIsReportedAndItsSideStillAdded)
{
    struct Sink : FOLErrorSink {
        void showAlert(const FOLAlert& alert) override { texts.push_back(alert.informativeText); }
        bool needsMainThread() const override { return false; }
        std::vector<std::string> texts;
    };
    auto sink = std::make_shared<Sink>();
    FOLSetErrorSink(sink);
    const QString images = m_dir.path() + "/Config/Photobook/images";
    ASSERT_TRUE(QDir().mkpath(images));
    QFile damaged(images + "/cameo.png");
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // Begins like a PNG file but has no valid content after that, so the file exists and opens yet
    // cannot be decoded.
    damaged.write("\x89PNG not a picture");
    damaged.close();
    choose(5, {});
    m_page.SetCoverDisplayConfig_ForAll();
    // Removed before the results are checked, because a failing ASSERT leaves the test at once and
    // would keep this sink installed for later tests.
    FOLSetErrorSink(nullptr);
    ASSERT_EQ(sink->texts.size(), 1u);
    EXPECT_NE(sink->texts[0].find("cameo.png"), std::string::npos);
    // Without a decoded picture there are no windows to place photos in; the side needs just the
    // file name and is added anyway.
    EXPECT_TRUE(m_page.getObjects().empty());
    ASSERT_FALSE(m_page.displaySides().empty());
    EXPECT_EQ(m_page.displaySides().back()->getfillPattern()->getFillPattFileName(), "cameo.png");
}

TEST(CameoWindows, OnePlaceholderPerWindowOrientedByItsShape)
{
    EXPECT_TRUE(FOLCameoWindows(QImage()).empty());
    QImage none(100, 80, QImage::Format_ARGB32);
    none.fill(Qt::black);
    EXPECT_TRUE(FOLCameoWindows(none).empty()) << "a frame without a window";
    // Two windows: the upper left one wide, the lower right one tall; y runs downwards.
    QImage two(200, 160, QImage::Format_ARGB32);
    two.fill(Qt::black);
    QPainter p(&two);
    // The default mode blends, and blending a transparent colour would leave the black frame
    // unchanged; Source overwrites the alpha as well.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(10, 10, 60, 30, Qt::transparent);
    p.fillRect(120, 70, 40, 80, Qt::transparent);
    p.end();
    const std::vector<QRect> windows = FOLCameoWindows(two);
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[0], QRect(10, 10, 60, 30));
    EXPECT_EQ(windows[1], QRect(120, 70, 40, 80));
}

} // namespace
