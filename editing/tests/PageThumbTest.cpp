#include "../../output/tests/support/OutputFixtures.h"

#include "CAlbumManager.h"
#include "FOLDocument.h"
#include "FOLFilesList.h"
#include "FOLMacCMBitmap.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

class PageThumb : public OutputTest {
protected:
    // A 300 x 200 page at 100 DPI, entry index of an album of `entries` page entries.
    std::unique_ptr<FOLDocument> pageIn(CAlbumManager& album, int index, int entries)
    {
        auto doc = std::make_unique<FOLDocument>();
        doc->setCanvasData(OutputTest::page(300, 200, 100, Qt::white));
        album.setProjPath(m_dir.path());
        album.setProjName(QStringLiteral("Trip"));
        for (int i = 0; i < entries; ++i)
            album.addActiveDoc(i == index ? doc.get() : nullptr, i);
        doc->setAlbum(&album);
        return doc;
    }

    // A 100 x 100 thumbnail whose top-left pixel is (10, 20, 30).
    static std::unique_ptr<FOLMacCMBitmap> thumbnail()
    {
        QImage image(100, 100, QImage::Format_RGB888);
        image.fill(QColor(200, 100, 50));
        image.setPixelColor(0, 0, QColor(10, 20, 30));
        return FOLBitmapFromImage(image);
    }

    std::vector<catalogdata_type> handedOver() const { return m_context->updatedCatalogs(); }
};

TEST_F(PageThumb, DescribesThePageAndItsAlbumToThePageStrip)
{
    // TOTALPAGES counts the strip's items; the first and last page of a spread album that
    // starts on the right stand alone on a spread, so the strip gets them twice as wide.
    struct Case {
        bool panoramic, cover, firstRight;
        int pages, index;
        int totalPages, width;
    };
    const Case cases[] = {
        {false, false, false, 10, 0, 10, 300},
        {false, false, true, 10, 9, 10, 300},  // the first-page side means nothing without spreads
        {false, true, false, 10, 1, 11, 300},
        {true, false, false, 10, 0, 5, 300},
        {true, false, false, 10, 4, 5, 300},
        {true, false, true, 10, 0, 6, 600},
        {true, false, true, 10, 3, 6, 300},
        {true, false, true, 10, 5, 6, 600},
        {true, true, true, 10, 1, 7, 600},
        {true, true, true, 10, 6, 7, 600},
        {true, true, true, 10, 0, 7, 640},  // the cover: its own size, never doubled
        {true, true, false, 11, 1, 6, 300},
        {true, false, true, 1, 0, 1, 600},  // first and last at once: still one page
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "panoramic " << c.panoramic << " cover " << c.cover << " first right "
                                        << c.firstRight << " pages " << c.pages << " index " << c.index);
        m_context->setCoverPage(c.cover);
        m_context->setCoverPageSize(640, 220);
        CAlbumManager album;
        album.setIsPanaromic(c.panoramic);
        album.setHasCoverPage(c.cover);
        album.setAlbumFirstPgPosition(c.firstRight);
        album.setNoOfPages(c.pages);
        auto doc = pageIn(album, c.index, std::max(c.totalPages, c.index + 1));
        const size_t before = handedOver().size();
        auto thumb = thumbnail();
        doc->updatePageThumb(QStringLiteral("/nowhere/Page001.xpg"), thumb.get());

        const std::vector<catalogdata_type> records = handedOver();
        ASSERT_EQ(records.size(), before + 1);
        const catalogdata_type& record = records.back();
        EXPECT_EQ(record.list, CPageThumbList::AlbumPages);
        EXPECT_EQ(record.nPageIndex, c.index);
        EXPECT_EQ(record.albDict.value("TOTALPAGES").toInt(), c.totalPages);
        EXPECT_EQ(record.albDict.value("ISPANAROMIC").toBool(), c.panoramic);
        EXPECT_EQ(record.albDict.value("HASCOVERPAGE").toBool(), c.cover);
        EXPECT_EQ(record.albDict.value("FIRSTPAGEPOSITION").toBool(), c.firstRight);
        EXPECT_FALSE(record.albDict.value("ISTEMPLATE").toBool());
        ASSERT_TRUE(record.pFileList);
        EXPECT_EQ(record.pFileList->szPath, "/nowhere/Page001.xpg");
        EXPECT_EQ(record.pFileList->nImageWidth, c.width);
        EXPECT_EQ(record.pFileList->nImageHeight, c.index == 0 && c.cover ? 220 : 200);
        EXPECT_EQ(record.pFileList->dwBpp, 24u);
        EXPECT_EQ(record.pFileList->dwModTime, 0u);  // no such file
    }
}

TEST_F(PageThumb, TemplateModeGoesToTheTemplateListWithThePageAsItIs)
{
    CAlbumManager album;
    album.setIsPanaromic(true);
    album.setAlbumFirstPgPosition(true);
    album.setNoOfPages(10);
    auto doc = pageIn(album, 0, 6);
    doc->m_blTemplateFlag = true;
    m_context->setTemplateMode(true);
    auto thumb = thumbnail();
    doc->updatePageThumb(QStringLiteral("/templates/T1.xtp"), thumb.get());

    ASSERT_EQ(handedOver().size(), 1u);
    const catalogdata_type record = handedOver().back();
    EXPECT_EQ(record.list, CPageThumbList::Templates);
    EXPECT_TRUE(record.albDict.value("ISTEMPLATE").toBool());
    EXPECT_EQ(record.pFileList->nImageWidth, 300);  // no spread halves while templates are edited

    // A template edited with no album open still reaches its list; a page saved alone is on
    // no page strip, and the strip's album facts must not be replaced by an empty album's.
    auto alone = std::make_unique<FOLDocument>();
    alone->setCanvasData(OutputTest::page(300, 200, 100, Qt::white));
    alone->updatePageThumb(QStringLiteral("/templates/T2.xtp"), thumb.get());
    ASSERT_EQ(handedOver().size(), 2u);
    EXPECT_EQ(handedOver().back().list, CPageThumbList::Templates);
    EXPECT_EQ(handedOver().back().nPageIndex, -1);
    m_context->setTemplateMode(false);
    alone->updatePageThumb(QStringLiteral("/pages/Page001.xpg"), thumb.get());
    EXPECT_EQ(handedOver().size(), 2u);
}

TEST_F(PageThumb, HandsACopyAndTheFileTimeAndNothingWithoutAThumbnail)
{
    CAlbumManager album;
    album.setNoOfPages(3);
    auto doc = pageIn(album, 2, 3);

    doc->updatePageThumb(QString::fromStdString(path("Page003.xpg")), nullptr);
    EXPECT_TRUE(handedOver().empty());

    const std::string file = path("Page003.xpg");
    {
        QFile f(QString::fromStdString(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("page");
    }
    const timespec times[2] = {{1500000000, 0}, {1500000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    auto thumb = thumbnail();
    const FOLMacCMBitmap original(*thumb);
    doc->updatePageThumb(QString::fromStdString(file), thumb.get());
    ASSERT_EQ(handedOver().size(), 1u);
    const catalogdata_type record = handedOver().back();
    EXPECT_EQ(record.pFileList->dwModTime, 1500000000u);
    EXPECT_EQ(record.nPageIndex, 2);

    // The list keeps a copy: the caller's thumbnail is neither changed nor shared.
    ASSERT_TRUE(record.pThmBmp);
    EXPECT_NE(record.pThmBmp->bitmapData(), thumb->bitmapData());
    EXPECT_EQ(std::memcmp(thumb->bitmapData(), original.bitmapData(), size_t(original.bytesPerRow()) * 100), 0);
    EXPECT_EQ(std::memcmp(record.pThmBmp->bitmapData(), original.bitmapData(), size_t(original.bytesPerRow()) * 100),
              0);
}

} // namespace
