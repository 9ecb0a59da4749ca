// The previews a page save leaves for a page document: the JPEG beside the page file, the
// preview block the thumbnail lists read, and the fold line of a spine page.
#include "../../output/tests/support/OutputFixtures.h"

#include "CxImage.h"
#include "FOLDocument.h"
#include "FOLDocumentPreview.h"
#include "FOLPagePreviewTrailer.h"

#include <QFile>

#include <filesystem>

namespace {

// Checks the pictures made from a page document by reading colours at known pixels. Every test
// starts with a fresh blue 300 x 200 page whose left half is a yellow photo. In the thumbnail
// tests pageFile makes a tiny page file, writeThumbImageInDocFile works on it and stored reads the
// picture back; the last test composes the same page for export.
class PageDocumentPreview : public OutputTest {
protected:
    void SetUp() override
    {
        OutputTest::SetUp();
        m_document = std::make_unique<FOLDocument>();
        m_document->setCanvasData(page(300, 200, 100, Qt::blue));
        // The page's origin is its centre, so x from -150 to 0 is exactly the left half.
        m_document->Add(photo(FOLMakeRect(-150, -100, 150, 200), solidPicture(Qt::yellow, "y.png")), false);
    }
    std::string pageFile(const std::string& name)
    {
        const std::string file = path(name);
        QFile f(QString::fromStdString(file));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // These seven bytes are the size an untouched file is checked against; they are flushed
        // when f is destroyed on return.
        f.write("<Page/>");
        return file;
    }
    void addSpineSide()
    {
        auto side = std::make_shared<CDisplaySides>();
        side->setDispSidesAlignment(QStringLiteral("5"));
        side->setDispSidesWidthF(10);
        m_document->displaySides().push_back(side);
    }
    static QImage stored(const std::string& file)
    {
        CxImage image(file.c_str(), CXIMAGE_FORMAT_UNKNOWN, true, false);
        std::unique_ptr<BitmapImageRep> rep = FOLMacCMBitmap::createBitmapImageRepFromCxImage(image);
        return rep ? FOLImageFromBitmap(*rep).convertToFormat(QImage::Format_RGB888) : QImage();
    }
    std::unique_ptr<FOLDocument> m_document;
};

TEST_F(PageDocumentPreview, SaveLeavesThePreviewBesideAndTheBlockInTheFile)
{
    const std::string file = pageFile("page004.xpg");
    std::unique_ptr<FOLMacCMBitmap> strip;
    std::string error;
    ASSERT_TRUE(writeThumbImageInDocFile(*m_document, file, 1, {.nPageIndex = 3}, &strip, error)) << error;
    const QImage shown = stored(file);
    ASSERT_EQ(shown.size(), QSize(100, 100));
    // 300 x 200 in 100 x 100: the page at (0, 17, 100, 66), the photo yellow on its left half.
    EXPECT_TRUE(nearColour(shown.pixel(20, 50), Qt::yellow, 30));
    EXPECT_TRUE(nearColour(shown.pixel(80, 50), Qt::blue, 30));
    // Row 5 lies above the page, which starts at row 17, so the band left by the fit must be
    // exactly black.
    EXPECT_TRUE(nearColour(shown.pixel(50, 5), Qt::black, 0));
    ASSERT_TRUE(strip);
    EXPECT_EQ(FOLImageFromBitmap(*strip).convertToFormat(QImage::Format_RGB888), shown)
        << "the page strip gets the stored thumbnail in its own colours";
    auto preview = FOLMacCMBitmap::fromFile(path("page004.jpg"), "");
    ASSERT_TRUE(preview);
    // Height is the tighter limit: 444 / 200 = 2.22 against 700 / 300 = 2.33, and 300 x 2.22 =
    // 666.
    EXPECT_EQ(preview->pixelsWide(), 666);  // 300 x 200 fitted to 700 x 444
    EXPECT_EQ(preview->pixelsHigh(), 444);

    const std::string untouched = pageFile("other.xpg");
    EXPECT_TRUE(writeThumbImageInDocFile(*m_document, untouched, 0, {}, nullptr, error));
    EXPECT_EQ(std::filesystem::file_size(untouched), 7u) << "another flag leaves the file alone";
    EXPECT_FALSE(writeThumbImageInDocFile(*m_document, path("gone/p.xpg"), 1, {}, nullptr, error));
}

TEST_F(PageDocumentPreview, SpinePagesInsideTheAlbumShowTheFold)
{
    addSpineSide();
    CAlbumManager album;  // ten pages, a cover, the first page on the right: 11 entries
    album.getProjectSettings().setNoOfPages(10);
    album.getProjectSettings().setHasCoverPage(true);
    album.getProjectSettings().setFirstPagePos(true);
    m_document->setAlbum(&album);
    // Entry 0 is the cover, 1 the first page and 10 the last, so of the indexes tried only 2 has a
    // fold.
    const struct {
        const char* what;
        CPagePreviewOptions options;
        bool fold;
    } cases[] = {
        {"inside page", {.nPageIndex = 2}, true},
        {"user-defined size folds the thumbnail still", {.nPageIndex = 2, .bUserDefinedPageSize = true}, true},
        {"cover", {.nPageIndex = 0}, false},
        {"first page on the right", {.nPageIndex = 1}, false},
        {"last page", {.nPageIndex = 10}, false},
    };
    for (const auto& c : cases) {
        const std::string file = pageFile(std::string(c.what) + ".xpg");
        std::string error;
        ASSERT_TRUE(writeThumbImageInDocFile(*m_document, file, 1, c.options, nullptr, error)) << c.what << error;
        const QImage shown = stored(file);
        // Yellow meets blue at the centre and both are far from this grey, so a match means the
        // fold was drawn.
        EXPECT_EQ(nearColour(shown.pixel(50, 50), QColor(85, 85, 85), 30), c.fold) << c.what;
    }
    // The document belongs to the fixture and outlives the local album, so it must let go of the
    // pointer first.
    m_document->setAlbum(nullptr);
}

TEST_F(PageDocumentPreview, DocumentComposesAsItsObjectList)
{
    CExportManager manager;
    CExportJob job;
    job.iExportDPI = 200;
    std::string error;
    auto bitmap = manager.composeFinalPage(*m_document, false, false, job, error);
    ASSERT_TRUE(bitmap) << error;
    // 200 DPI doubles the 100 DPI page to 600 pixels wide, so the photo ends at x = 300, between
    // the two samples.
    EXPECT_EQ(bitmap->pixelsWide(), 600);
    const QImage image = FOLImageFromBitmap(*bitmap);
    EXPECT_TRUE(nearColour(image.pixel(100, 200), Qt::yellow, 20));
    EXPECT_TRUE(nearColour(image.pixel(500, 200), Qt::blue, 20));
    EXPECT_TRUE(manager.exportPage(*m_document, path("doc.png"), "image/png", false, false, false, false, job, error))
        << error;
    // A new document has no canvas data, so there is no page to compose.
    FOLDocument empty;
    EXPECT_FALSE(manager.composeFinalPage(empty, false, false, job, error));
}

} // namespace
