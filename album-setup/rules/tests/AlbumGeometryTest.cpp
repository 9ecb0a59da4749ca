/*
 * Checks the arithmetic behind album sizes: lengths to whole pixels, pages to documents and strip
 * items, and the size of each document. Further tests cover the choice of source pages for a
 * parent album, presets, album names and the page properties. Most are tables of inputs and
 * expected results, so a changed rule shows up as the row that no longer fits. The unit numbers
 * used throughout are 0 for pixels, 1 for inches, 2 for millimetres and 3 for centimetres.
 */
#include "CAlbumManager.h"
#include "CAlbumPgInfo.h"
#include "FOLAlbumGeometry.h"
#include "FOLPageProperties.h"
#include "FOLUnits.h"

#include <gtest/gtest.h>

#include <memory>

TEST(AlbumGeometry, WholePixelRounding)
{
    struct Case {
        float value;
        int unit;
        float dpi;
        int pixels;
    };
    // Values above a half go up, and the two exact halves listed, 2.5 and 2480.5, end at the lower
    // number. Lengths are converted first: 21 cm / 2.54 x 300 = 2480.31, which gives 2480.
    const Case cases[] = {
        {2.6f, PAGE_UNIT_PIXELS, 300, 3},
        {2.5f, PAGE_UNIT_PIXELS, 300, 2},
        {2.4f, PAGE_UNIT_PIXELS, 300, 2},
        {2480.5f, PAGE_UNIT_PIXELS, 300, 2480},
        {2480.6f, PAGE_UNIT_PIXELS, 300, 2481},
        {21.0f, PAGE_UNIT_CENTIMETRES, 300, 2480},     // 2480.31
        {300.0f, PAGE_UNIT_MILLIMETRES, 300, 3543},    // 3543.31
        {8.0f, PAGE_UNIT_INCHES, 300, 2400},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FOLWholePixels(c.value, c.unit, c.dpi), c.pixels) << c.value << " unit " << c.unit;
}

TEST(AlbumGeometry, RepresentationThreeWithTwentyPagesAndACover)
{
    // The cover adds one document to the eleven that hold the pages: two single pages and nine
    // spreads, 2 + 18 = 20.
    const int count = FOLPageDocumentCount(20, 3, 1);
    EXPECT_EQ(count, 12);
    const FOLPixelSize base{4000, 2000};
    std::vector<int> widths;
    // The margin of 50 must not show in the widths; it concerns the height of single pages.
    for (int i = 0; i < count; ++i)
        widths.push_back(FOLPageSizeWithMargin(FOLPageSizeMode(i, count, true, true, true), base, 50).width);
    // The cover (as a spread here; its own size comes from the cover), a single right
    // page, nine spreads and a single last page.
    const std::vector<int> expected{4000, 2000, 4000, 4000, 4000, 4000, 4000, 4000, 4000, 4000, 4000, 2000};
    EXPECT_EQ(widths, expected);
}

TEST(AlbumGeometry, DocumentCounts)
{
    struct Case {
        int n, representation, coverType, count;
    };
    // Representations 1 to 4 pair the pages and the others count them singly. 20 pages give 10
    // spreads, one document more for a cover, and one more where the first and last pages stand
    // alone (20, 4, 0 gives 11). An odd page is dropped by the division: 21 gives 10. No pages
    // with a cover still give 1.
    const Case cases[] = {{20, 1, 2, 10}, {20, 2, 1, 11}, {20, 4, 0, 11}, {20, 5, 5, 20},
                          {20, 6, 3, 21}, {20, 9, 4, 21}, {0, 5, 1, 1},   {21, 1, 2, 10}};
    for (const Case& c : cases)
        EXPECT_EQ(FOLPageDocumentCount(c.n, c.representation, c.coverType), c.count)
            << c.n << "/" << c.representation << "/" << c.coverType;
    // These types are the ones that add the cover document in the table above.
    for (int type : {1, 3, 4})
        EXPECT_TRUE(FOLHasCoverPage(type));
    for (int type : {0, 2, 5})
        EXPECT_FALSE(FOLHasCoverPage(type));
}

TEST(AlbumGeometry, SizeModes)
{
    // Single pages: full width, the top margin added above and below.
    EXPECT_EQ(FOLPageSizeMode(3, 10, false, true, true), 2);
    // The margin counts twice: 1181 + 2 x 40 = 1261. Mode 7, which FOLPageSizeMode does not return
    // here, gets the same size as mode 2.
    EXPECT_EQ(FOLPageSizeWithMargin(2, {2362, 1181}, 40), (FOLPixelSize{2362, 1261}));
    EXPECT_EQ(FOLPageSizeWithMargin(7, {2362, 1181}, 40), (FOLPixelSize{2362, 1261}));
    // Spreads without a cover, first page right: the first and last are half spreads.
    EXPECT_EQ(FOLPageSizeMode(0, 11, true, false, true), 0);
    EXPECT_EQ(FOLPageSizeMode(10, 11, true, false, true), 0);
    EXPECT_EQ(FOLPageSizeMode(5, 11, true, false, true), 1);
    // Without a single first page even the first document is a full spread.
    EXPECT_EQ(FOLPageSizeMode(0, 10, true, false, false), 1);
    // Half of an odd width is cut, 4001 / 2 = 2000, and the height takes no margin.
    EXPECT_EQ(FOLPageSizeWithMargin(0, {4001, 2000}, 40), (FOLPixelSize{2000, 2000}));
}

TEST(AlbumGeometry, StripItemCount)
{
    // For spreads the first number decides: 20 pages give 12 items and 18 give 11, although the
    // second is 0.
    EXPECT_EQ(FOLStripItemCount(20, 0, true, true, true), 12);
    EXPECT_EQ(FOLStripItemCount(18, 0, true, true, true), 11);
    EXPECT_EQ(FOLStripItemCount(20, 0, true, false, false), 10);
    // For single pages the second number counts, with one more for the cover: 21 + 1 = 22.
    EXPECT_EQ(FOLStripItemCount(20, 21, false, true, false), 22);
    EXPECT_EQ(FOLStripItemCount(20, 20, false, false, false), 20);
}

TEST(AlbumGeometry, ParentAlbumSourcePages)
{
    struct Case {
        bool newCover, sourceCover, sameType;
        std::vector<int> sources;  // k for the new pages 0, 1, 2
    };
    // k counts source pages from 1 and is 0 where the new page gets none. In the second row the
    // new cover stays empty, then page 1, the source's cover, is passed over, so the next pages
    // take 2 and 3.
    const Case cases[] = {
        {false, true, false, {2, 3, 4}},  // the source cover is passed over
        {true, true, false, {0, 2, 3}},   // a cover of another type stays empty
        {true, true, true, {1, 2, 3}},    // the same type goes onto the new cover
        {true, false, false, {0, 1, 2}},  // the new cover stays empty
        {false, false, false, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        std::vector<int> sources;
        // Each choice depends on the one before, so the pages have to be asked for in order,
        // starting from 0.
        int prev = 0;
        for (int i = 0; i < 3; ++i) {
            const FOLSourcePage choice = FOLParentSourcePage(i, prev, c.newCover, c.sourceCover, c.sameType);
            sources.push_back(choice.k);
            prev = choice.prev;
        }
        EXPECT_EQ(sources, c.sources) << c.newCover << c.sourceCover << c.sameType;
    }
}

TEST(AlbumGeometry, PresetValues)
{
    EXPECT_EQ(FOLPresetPixels(21.0f, PAGE_UNIT_CENTIMETRES, 300), 2480);
    // The way back does not restore 21: the pixels were rounded, and 2480 / 300 x 2.54 = 20.997.
    EXPECT_NEAR(FOLPresetShown(2480, PAGE_UNIT_CENTIMETRES, 300), 20.997, 0.0005);
    bool corrected = false;
    EXPECT_EQ(FOLClampDPI(49, &corrected), 50);
    EXPECT_TRUE(corrected);
    EXPECT_EQ(FOLClampDPI(601, &corrected), 600);
    EXPECT_TRUE(corrected);
    EXPECT_EQ(FOLClampDPI(300, &corrected), 300);
    // The flag was still true from the call before, so the function also has to clear it when
    // nothing is corrected.
    EXPECT_FALSE(corrected);
    EXPECT_TRUE(FOLIsLengthInRange(32767, PAGE_UNIT_PIXELS, 300));
    EXPECT_FALSE(FOLIsLengthInRange(32768, PAGE_UNIT_PIXELS, 300));
    EXPECT_FALSE(FOLIsLengthInRange(-1, PAGE_UNIT_PIXELS, 300));
    // The limit is in pixels whatever the unit: 109.22 in x 300 = 32766 fits within 32767, and
    // 109.23 in gives 32769.
    EXPECT_TRUE(FOLIsLengthInRange(109.22f, PAGE_UNIT_INCHES, 300));
    EXPECT_FALSE(FOLIsLengthInRange(109.23f, PAGE_UNIT_INCHES, 300));
    EXPECT_EQ(FOLPresetDescription("21.00", "29.70", "300", "Cms"), "21.00 X 29.70 (300) - Cms");
}

TEST(AlbumGeometry, PresetNamesAreUniqueIgnoringCase)
{
    CAlbumPgInfoGrp presets;
    presets.insertPgInfo(std::make_shared<CAlbumPgInfo>("A4", 2480, 3508, 300, 3, 0, 0));
    presets.insertPgInfo(std::make_shared<CAlbumPgInfo>("Square", 2400, 2400, 300, 1, 0, 0));
    EXPECT_TRUE(presets.isDuplicatePgInfo("a4"));
    EXPECT_FALSE(presets.isDuplicatePgInfo("A4", 0));   // an edit keeps its own name
    // Leaving out entry 0 does not hide the clash with entry 1.
    EXPECT_TRUE(presets.isDuplicatePgInfo("SQUARE", 0));
}

TEST(AlbumGeometry, AlbumNamesNameOneFile)
{
    EXPECT_EQ(FOLSafeAlbumName("  Holiday 2026 "), "Holiday 2026");
    // Empty names and those that are or contain path parts give an empty string, so a name cannot
    // lead to another folder.
    for (const char* bad : {"", "  ", ".", "..", "a/b", "..\\x", "../up"})
        EXPECT_EQ(FOLSafeAlbumName(bad), QString()) << bad;
}

TEST(AlbumGeometry, PagePropertiesShowAndTakeTheAlbumsValues)
{
    const struct {
        int unit;
        const char* name;
    } units[] = {{0, "Pixels"}, {1, "Inches"}, {2, "MM"}, {3, "Cms"}, {7, ""}};
    for (const auto& u : units)
        EXPECT_EQ(FOLPageModifyDescription("1.00", "2.00", "300", u.unit), QString("1.00 X 2.00 (300) - ") + u.name);

    CAlbumManager album;
    album.setAlbumUnit(PAGE_UNIT_CENTIMETRES);
    album.setDPI(300);
    album.setAlbumWidth(2362);
    album.setAlbumHeight(2362);
    album.setIsPanaromic(true);
    const FOLPageProperties shown = FOLPagePropertiesOfAlbum(album);
    EXPECT_NEAR(shown.width, 19.998, 0.001);  // unrounded
    EXPECT_EQ(shown.unit, PAGE_UNIT_CENTIMETRES);

    FOLPageProperties typed = shown;
    typed.width = 30;
    typed.unit = PAGE_UNIT_MILLIMETRES;  // the page's unit, never the album's
    typed.height = 200;
    typed.dpi = 150;
    // 30 cm / 2.54 x 300, kept as a fraction; whole pixels come only when the values are applied.
    EXPECT_NEAR(FOLPagePixels(30, PAGE_UNIT_CENTIMETRES, 300), 3543.307, 0.001);
    FOLApplyPagePropertiesToAlbum(album, typed);
    EXPECT_EQ(album.getAlbumWidth(), 177);  // 30 mm at 150 DPI is 177.2
    // 200 mm / 25.4 x 150 DPI = 1181.1. The new resolution and the typed unit are used, although
    // the album keeps its own unit.
    EXPECT_EQ(album.getAlbumHeight(), 1181);
    EXPECT_EQ(album.getDPI(), 150);
    EXPECT_EQ(album.getAlbumUnit(), PAGE_UNIT_CENTIMETRES);
    EXPECT_TRUE(album.isPanaromic());  // a spread album stays one
}
