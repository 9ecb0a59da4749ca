// Writing a composed page: the fold marks, the split halves, the resolution and protected
// format of the file, and the small pictures (thumbnail, preview file).
#include "support/OutputFixtures.h"

#include "FOLMacCMBitmap.h"
#include "FOLThreadPool.h"

#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Drives CExportManager from its single steps up to whole exports and checks what comes out. The
// fold marks are drawn on bitmaps in memory and measured by the pixels that changed. The other
// tests mostly build a page, have it written under the fixture's own path, read the file back and
// compare its size, resolution and colours with values worked out by hand. Failing saves are
// provoked with folders that do not exist, and the error text must then name the file. The small
// pictures share the manager's running count of numbered objects, so the order of calls on one
// manager matters there.
std::unique_ptr<FOLMacCMBitmap> plain(int w, int h, const QColor& colour, QImage::Format format = QImage::Format_RGB888)
{
    QImage image(w, h, format);
    image.fill(colour);
    return FOLBitmapFromImage(image);
}

// The columns and rows the marks changed.
QRect changedArea(const QImage& image, const QColor& background, int fromY, int toY)
{
    // Uniting a null rectangle with another gives the other, so this grows from the first changed
    // pixel and stays null if none differs, as the size 0 check needs.
    QRect area;
    for (int y = fromY; y < toY; ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!nearColour(image.pixel(x, y), background, 2))
                area |= QRect(x, y, 1, 1);
    return area;
}

TEST(FoldMarks, StripsAtTheMiddleOfTheBottomAndTheTop)
{
    struct Case {
        int dpi, size;
        // One column per 100 DPI, but at least one: 3 at 300, 6 at 600.
        int width;   // whole columns covered
        // The size counts as millimetres, 25.4 to the inch: 2 at 600 DPI is 47.24 rows, of which
        // 47 are whole.
        int length;  // whole rows covered
    } cases[] = {
        {300, 5, 3, 59},  // 5 × 300 / 25.4 = 59.05 long, max(1, 3) wide
        {50, 5, 1, 9},    // 9.84 long, 0.5 raised to 1
        {600, 2, 6, 47},
    };
    for (const Case& c : cases) {
        // With 201 columns the middle one is 100. The strips start there rather than being centred
        // on it, so the left edge is 100 at each width.
        auto bitmap = plain(201, 300, Qt::red);
        CExportManager::drawFoldMarks(bitmap, c.dpi, c.size);
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(bitmap->getBitsPerPixel(), 24) << "keeps its depth";
        const QImage image = FOLImageFromBitmap(*bitmap);
        // Rows 0 to 149 and 150 to 299 are measured apart; over the whole image the two strips
        // would merge into one box.
        const QRect first = changedArea(image, Qt::red, 0, 150), second = changedArea(image, Qt::red, 150, 300);
        EXPECT_EQ(first.left(), 100) << c.dpi;
        EXPECT_EQ(first.width(), c.width) << c.dpi;
        EXPECT_EQ(first.top(), 0) << c.dpi;
        EXPECT_NEAR(first.height(), c.length, 1) << c.dpi;
        EXPECT_EQ(second.left(), 100) << c.dpi;
        EXPECT_EQ(second.width(), c.width) << c.dpi;
        EXPECT_EQ(second.bottom(), 299) << c.dpi;
        EXPECT_NEAR(second.height(), c.length, 1) << c.dpi;
        // Black at the start of the shading, white at its end.
        EXPECT_LT(qGray(image.pixel(100, 1)), 40) << c.dpi;
        // One row short of the end, as the last may be only partly covered. Plain red has a grey
        // of 87, so a value above 150 is the mark and not the background.
        EXPECT_GT(qGray(image.pixel(100, first.bottom() - 1)), 150) << c.dpi;
    }
    auto unmarked = plain(50, 50, Qt::red);
    CExportManager::drawFoldMarks(unmarked, 300, 0);
    EXPECT_TRUE(changedArea(FOLImageFromBitmap(*unmarked), Qt::red, 0, 50).isNull()) << "size 0 draws nothing";
    auto deep = plain(50, 50, Qt::red, QImage::Format_RGBA8888);
    CExportManager::drawFoldMarks(deep, 300, 5);
    EXPECT_EQ(deep->getBitsPerPixel(), 32);
}

class ExportFile : public OutputTest {};

TEST_F(ExportFile, SplitWritesTwoHalvesAndDropsAnOddLastColumn)
{
    // Columns 0 to 1999 are red, 2000 to 3999 blue and 4000 green, so a half cut in the wrong
    // place shows a foreign colour at its first or last column.
    QImage image(4001, 10, QImage::Format_RGB888);
    image.fill(Qt::red);
    for (int y = 0; y < 10; ++y)
        for (int x = 2000; x < 4001; ++x)
            image.setPixelColor(x, y, x == 4000 ? Qt::green : Qt::blue);
    auto bitmap = FOLBitmapFromImage(image);
    bitmap->setXDpi(300);
    bitmap->setYDpi(300);
    std::string error;
    ASSERT_TRUE(CExportManager::splitFinalImage(*bitmap, path("page.png"), "image/png", {}, error)) << error;
    EXPECT_FALSE(fs::exists(path("page.png")));
    const struct {
        const char* name;
        QColor colour;
    } halves[] = {{"page_A.png", Qt::red}, {"page_B.png", Qt::blue}};
    for (const auto& h : halves) {
        auto half = FOLMacCMBitmap::fromFile(path(h.name), "");
        ASSERT_TRUE(half) << h.name;
        EXPECT_EQ(half->pixelsWide(), 2000) << h.name;
        EXPECT_EQ(half->pixelsHigh(), 10) << h.name;
        EXPECT_EQ(half->getXDpi(), 300) << h.name;
        const QImage read = FOLImageFromBitmap(*half);
        EXPECT_TRUE(nearColour(read.pixel(0, 0), h.colour, 0)) << h.name;
        // Pixel 1999 of the second half is column 3999 of the whole. PNG loses nothing, so the
        // colour must match exactly.
        EXPECT_TRUE(nearColour(read.pixel(1999, 9), h.colour, 0)) << h.name << ": the odd column is dropped";
    }
    EXPECT_FALSE(CExportManager::splitFinalImage(*bitmap, path("missing/page.png"), "image/png", {}, error));
    EXPECT_NE(error.find("missing/page_A.png"), std::string::npos) << error;
}

TEST_F(ExportFile, WritesThePageAtTheResolutionItWasComposedAt)
{
    auto canvas = page(200, 100, 100, Qt::red);
    CExportManager manager;
    CExportJob job;
    job.iExportDPI = 150;
    std::string error;
    // Of the four flags, the second asks for the fold marks, the third for the split and the
    // fourth for printing.
    ASSERT_TRUE(manager.exportPage({}, *canvas, path("p.png"), "image/png", false, false, false, false, job, error))
        << error;
    auto read = FOLMacCMBitmap::fromFile(path("p.png"), "");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->pixelsWide(), 300);
    EXPECT_EQ(read->pixelsHigh(), 150);
    EXPECT_EQ(read->getXDpi(), 150);
    EXPECT_EQ(read->getYDpi(), 150);
    // Printing composes at the page's own resolution and says so.
    ASSERT_TRUE(manager.exportPage({}, *canvas, path("q.png"), "image/png", false, false, false, true, job, error));
    read = FOLMacCMBitmap::fromFile(path("q.png"), "");
    ASSERT_TRUE(read);
    // The job still says 150; with the printing flag the page's own 100 DPI is used instead.
    EXPECT_EQ(read->pixelsWide(), 200);
    EXPECT_EQ(read->getXDpi(), 100);
}

// With one thread the page is drawn on a thread of Qt's own pool: the same file as with
// every core, the progress told on the caller's thread, a cancel still heard.
TEST_F(ExportFile, OneThreadWritesTheSameFileAndTellsProgressOnTheCallersThread)
{
    auto canvas = page(300, 200, 100, QColor(240, 230, 200));
    std::vector<std::unique_ptr<CPaintObj>> objects;
    objects.push_back(photo(FOLMakeRect(-140, -90, 120, 90), solidPicture(Qt::red, "a.png", 300, 200)));
    objects.push_back(photo(FOLMakeRect(10, -20, 100, 100), solidPicture(Qt::blue, "b.png", 90, 120)));
    const std::thread::id caller = std::this_thread::get_id();
    auto exportWith = [&](unsigned threads, const std::string& file, int& steps, bool& elsewhere) {
        // In force until the lambda returns, so it covers the whole export. 0 is the run with
        // every core.
        FOLWorkScope scope(threads);
        CExportManager manager;
        CExportJob job;
        job.iExportDPI = 150;
        // The counter and the flag are plain variables without a lock, which holds only while the
        // calls come on the caller's thread, the very thing checked below.
        job.progress = [&] {
            ++steps;
            elsewhere = elsewhere || std::this_thread::get_id() != caller;
        };
        std::string error;
        EXPECT_TRUE(manager.exportPage(list(objects), *canvas, path(file), "image/png", false, false, false, false,
                                       job, error))
            << error;
    };
    int allSteps = 0, oneSteps = 0;
    bool allElsewhere = false, oneElsewhere = false;
    exportWith(0, "all.png", allSteps, allElsewhere);
    exportWith(1, "one.png", oneSteps, oneElsewhere);
    auto all = FOLMacCMBitmap::fromFile(path("all.png"), "");
    auto one = FOLMacCMBitmap::fromFile(path("one.png"), "");
    ASSERT_TRUE(all && one);
    EXPECT_EQ(FOLImageFromBitmap(*one), FOLImageFromBitmap(*all));
    EXPECT_GT(oneSteps, 0);
    // Progress is told in steps of the work, not per thread, so both runs must count the same
    // number.
    EXPECT_EQ(oneSteps, allSteps);
    EXPECT_FALSE(oneElsewhere);
    EXPECT_FALSE(allElsewhere);

    FOLWorkScope scope(1);
    CExportManager manager;
    CExportJob job;
    // Says yes from the first time it is asked; the export must then fail and leave no file.
    job.isCancelled = [] { return true; };
    std::string error;
    EXPECT_FALSE(manager.exportPage(list(objects), *canvas, path("cancelled.png"), "image/png", false, false, false,
                                    false, job, error));
    EXPECT_FALSE(fs::exists(path("cancelled.png")));
}

TEST_F(ExportFile, SplitWinsOverFoldMarksAndFailedSavesAreReported)
{
    // exportPage takes no size for the marks, so it has to be set as a preference first.
    m_context->writeProfileInt("Preferences", "FoldMarkSize", 5);
    auto canvas = page(200, 100, 100, Qt::red);
    CExportManager manager;
    CExportJob job;
    job.iExportDPI = 300;
    std::string error;
    // The type given is PNG although the name ends in .jpg, and the halves keep that ending.
    ASSERT_TRUE(manager.exportPage({}, *canvas, path("s.jpg"), "image/png", false, true, true, false, job, error))
        << error;
    EXPECT_FALSE(fs::exists(path("s.jpg")));
    auto left = FOLMacCMBitmap::fromFile(path("s_A.jpg"), "");
    ASSERT_TRUE(left);
    EXPECT_TRUE(nearColour(FOLImageFromBitmap(*left).pixel(299, 5), Qt::red, 0)) << "no fold mark";
    EXPECT_TRUE(fs::exists(path("s_B.jpg")));
    // Marks without the split.
    ASSERT_TRUE(manager.exportPage({}, *canvas, path("m.png"), "image/png", false, true, false, false, job, error));
    auto marked = FOLMacCMBitmap::fromFile(path("m.png"), "");
    ASSERT_TRUE(marked);
    EXPECT_LT(qGray(FOLImageFromBitmap(*marked).pixel(300, 1)), 40);

    EXPECT_FALSE(manager.exportPage({}, *canvas, path("nowhere/p.png"), "image/png", false, false, false, false, job,
                                    error));
    EXPECT_NE(error.find("nowhere/p.png"), std::string::npos) << error;
}

TEST_F(ExportFile, ProtectedFormatSettingsGoWithEachSave)
{
    m_context->setImagePassword("page-secret");
    auto canvas = page(100, 60, 100, Qt::blue);
    CExportManager manager;
    CExportJob job;
    job.iExportDPI = 100;
    std::string error;
    for (const char* type : {"image/qvz", "IMAGE/QVZ"}) {
        // A file for each spelling of the type, so the second pass cannot read what the first
        // wrote.
        const std::string out = path(std::string("p") + (type[0] == 'I' ? "1" : "2") + ".qvz");
        ASSERT_TRUE(manager.exportPage({}, *canvas, out, type, false, false, false, false, job, error)) << error;
        auto read = FOLMacCMBitmap::fromFile(out, "page-secret", false);
        ASSERT_TRUE(read) << type;
        EXPECT_EQ(read->pixelsWide(), 100) << type;
        // Asked of the class and not of the bitmap, so it has to come right after the read it is
        // about.
        EXPECT_EQ(FOLMacCMBitmap::getCompressionType(), 1) << type << ": stored as an embedded JPEG stream";
        EXPECT_EQ(read->getXDpi(), 100) << type;
    }
    EXPECT_EQ(CExportManager::saveOptionsFor("image/png").nEncodeOption, 0);
}

class SmallPictures : public OutputTest {};

TEST_F(SmallPictures, ThumbnailFitsThePageAndKeepsTheRestBlack)
{
    // 3000 x 2000 into 100 x 100 is a thirtieth: 100 x 66.67, cut to 66 rows, which leaves (100 -
    // 66) / 2 = 17 black rows above. The page then fills rows 17 to 82.
    auto canvas = page(3000, 2000, 300, Qt::blue);
    CExportManager manager;
    auto thumb = manager.createThumbnailImage({100, 100}, {}, *canvas, false, false);
    ASSERT_TRUE(thumb);
    EXPECT_FALSE(manager.m_bExportFlag);
    EXPECT_EQ(thumb->getBitsPerPixel(), 24);
    const QImage image = FOLImageFromBitmap(*thumb);
    ASSERT_EQ(image.size(), QSize(100, 100));
    // D = (0, 17, 100, 66).
    for (int x : {0, 50, 99}) {
        EXPECT_TRUE(nearColour(image.pixel(x, 16), Qt::black, 0)) << x;
        EXPECT_TRUE(nearColour(image.pixel(x, 17), Qt::blue, 20)) << x;
        EXPECT_TRUE(nearColour(image.pixel(x, 82), Qt::blue, 20)) << x;
        EXPECT_TRUE(nearColour(image.pixel(x, 83), Qt::black, 0)) << x;
    }
    // Portrait: the sides stay black.
    auto tall = page(1000, 2000, 300, Qt::blue);
    const QImage side = FOLImageFromBitmap(*manager.createThumbnailImage({100, 100}, {}, *tall, true, false));
    EXPECT_TRUE(nearColour(side.pixel(24, 50), Qt::black, 0));
    // Half as wide as it is tall, the page gets 50 columns with 25 black ones on either side: 25
    // to 74.
    EXPECT_TRUE(nearColour(side.pixel(25, 50), Qt::blue, 20));
    EXPECT_TRUE(nearColour(side.pixel(74, 50), Qt::blue, 20));
    EXPECT_TRUE(nearColour(side.pixel(75, 50), Qt::black, 0));
}

TEST_F(SmallPictures, NumbersAreFixedSizeAndThePreviewResetsTheCount)
{
    auto canvas = page(400, 400, 100, Qt::white);
    std::vector<std::unique_ptr<CPaintObj>> objects;
    objects.push_back(photo(FOLMakeRect(-150, -150, 300, 300), solidPicture(Qt::red, "red.png")));
    CExportManager manager;
    const QImage image = FOLImageFromBitmap(*manager.createThumbnailImage({400, 400}, list(objects), *canvas, false, true));
    EXPECT_EQ(manager.count(), 1);
    QRect white;
    // The photo covers 50 to 349 and the scan stays 10 pixels inside it, so the white page is not
    // counted and the white found is the number's.
    for (int y = 60; y < 340; ++y)
        for (int x = 60; x < 340; ++x)
            if (nearColour(image.pixel(x, y), Qt::white, 60))
                white |= QRect(x, y, 1, 1);
    EXPECT_NEAR(white.width(), 30, 1) << "30 output pixels whatever the page size";
    EXPECT_NEAR(white.height(), 30, 1);
    std::string error;
    // The same manager, its count still 1 from the thumbnail; unlike that call, this one sets the
    // count back when it is done.
    ASSERT_TRUE(manager.createJPGImage({400, 400}, list(objects), *canvas, false, true, false, {.noOfPages = 4},
                                       path("numbered.xpg"), error))
        << error;
    EXPECT_EQ(manager.count(), 0) << "a numbered preview starts the count again";
}

TEST_F(SmallPictures, PreviewFileBelongsToThePageAndTakesItsPlaceInTheAlbum)
{
    auto canvas = page(700, 444, 100, Qt::blue);
    CExportManager manager;
    struct Case {
        const char* what;
        CPreviewPlacement placement;
        bool align;
        int width;         // 0: no file
        // A page without a partner takes one half of a picture twice as wide, 1400 for 700, and
        // the other half is grey; this tells which half.
        int greyFrom = -1; // first dark grey column, -1 none
    } cases[] = {
        {"plain page", {.noOfPages = 10, .pageIndex = 3}, false, 700},
        {"cover of a spread album", {.noOfPages = 10, .hasCoverPage = true, .pageIndex = 0}, true, 0},
        {"spread with its middle line", {.noOfPages = 10, .pageIndex = 3}, true, 700},
        {"lone first page on the right",
         {.noOfPages = 10, .hasCoverPage = true, .isFirstPagePosInRight = true, .pageIndex = 1},
         true,
         1400,
         0},
        {"lone last page, sheets", {.noOfPages = 10, .isFirstPagePosInRight = true, .pageIndex = 9,
                                    .albumRepresentation = 2},
         false, 1400, 700},
    };
    for (const Case& c : cases) {
        const std::string pagePath = path(std::string(c.what) + ".xpg");
        // The call is given the page file's name and writes the picture beside it, with .jpg in
        // place of .xpg.
        const std::string jpg = path(std::string(c.what) + ".jpg");
        std::string error;
        ASSERT_TRUE(manager.createJPGImage({700, 444}, {}, *canvas, false, false, c.align, c.placement, pagePath,
                                           error))
            << c.what << ": " << error;
        if (c.width == 0) {
            // Leaving the cover out counts as success: the call returned true and wrote nothing.
            EXPECT_FALSE(fs::exists(jpg)) << c.what;
            continue;
        }
        auto read = FOLMacCMBitmap::fromFile(jpg, "");
        ASSERT_TRUE(read) << c.what;
        EXPECT_EQ(read->pixelsWide(), c.width) << c.what;
        EXPECT_EQ(read->pixelsHigh(), 444) << c.what;
        const QImage image = FOLImageFromBitmap(*read);
        if (c.greyFrom == 0) {
            // Column 300 lies in the left half and 1000 in the right. The file is a JPEG, which
            // shifts colours a little, hence the tolerances.
            EXPECT_TRUE(nearColour(image.pixel(300, 200), QColor(85, 85, 85), 12)) << c.what;
            EXPECT_TRUE(nearColour(image.pixel(1000, 200), Qt::blue, 30)) << c.what;
        } else if (c.greyFrom > 0) {
            EXPECT_TRUE(nearColour(image.pixel(300, 200), Qt::blue, 30)) << c.what;
            EXPECT_TRUE(nearColour(image.pixel(1000, 200), QColor(85, 85, 85), 12)) << c.what;
        }
    }
    // The plain picture is captured from x = 5: its last columns are cleared, not stray memory.
    const QImage plainPicture = FOLImageFromBitmap(
        *manager.previewPicture({700, 444}, {}, *canvas, false, false, false, {.noOfPages = 4, .pageIndex = 2}));
    // 700 - 5 = 695 columns are captured, 0 to 694; 695 to 699 hold nothing of the page and must
    // be black.
    EXPECT_TRUE(nearColour(plainPicture.pixel(699, 200), Qt::black, 0));
    EXPECT_TRUE(nearColour(plainPicture.pixel(694, 200), Qt::blue, 20));
    std::string error;
    EXPECT_FALSE(manager.createJPGImage({700, 444}, {}, *canvas, false, false, false, {.noOfPages = 4},
                                        path("gone/page.xpg"), error));
    // The message names the .jpg that could not be written, not the .xpg passed in.
    EXPECT_NE(error.find("gone/page.jpg"), std::string::npos) << error;
}

} // namespace
