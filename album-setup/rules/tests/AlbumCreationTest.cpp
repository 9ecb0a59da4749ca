/*
 * Runs FOLCreateNewAlbum on the demo catalogue in a temporary folder and checks what it returns,
 * what it leaves on disk and what it reports to its host. The fixture installs the shared context
 * and loads the catalogue; chooseDemoBook then fills the shared CAlbumConfigData and returns the
 * matching spec, so it has to run before an album is created. Host records the callbacks, which
 * lets the tests count pages and questions. The files are then read back from disk to compare them
 * with the album in memory.
 */
#include "CAlbumConfigData.h"
#include "CAlbumCreator.h"
#include "CAlbumManager.h"
#include "CHeadlessApplicationContext.h"
#include "CatalogueRecordBuilder.h"
#include "ConfigAlbumData.h"
#include "CxImage.h"
#include "FOLApplicationFolder.h"
#include "FOLDocument.h"
#include "FOLStringTable.h"
#include "FOLXmlUnarchiver.h"
#include "UnarchiveXmlFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Stands in for the user interface during creation. It passes the current page on to the headless
// context, notes each page reported as created and answers the question about an existing folder
// from allowReplace.
class Host : public FOLAlbumCreationHost {
public:
    explicit Host(CHeadlessApplicationContext& context) : m_context(context) {}
    void setCurrentPage(int index, bool isNew) override
    {
        // Index and new-page flag go to the same context that SetUp makes the shared one, so code
        // asking the shared context sees the page being made.
        m_context.setCurrentAlbumIndex(index);
        m_context.setNewPage(isNew);
    }
    void pageCreated(int index, const QString& path) override { created.push_back({index, path}); }
    bool mayReplaceFolder(const QString&) override
    {
        ++asked;
        return allowReplace;
    }
    // Page index and file path in the order of the calls; its size is the number of pages that
    // were reported as created.
    std::vector<std::pair<int, QString>> created;
    int asked = 0;
    // Refusal is the default, so a test has to opt in before an existing folder may be replaced.
    bool allowReplace = false;

private:
    CHeadlessApplicationContext& m_context;
};

// Googletest builds a new fixture for each test, so the folder, the context and the catalogue
// start afresh, while the shared objects are process-wide and need the reset in TearDown.
class AlbumCreation : public ::testing::Test {
protected:
    void SetUp() override
    {
        FOLSetApplicationFolder(FOL_TEST_APP_DIR);
        FOLStringTable::resetShared();
        // The shared pointer refers to a member of this fixture and must not outlive it.
        CApplicationContext::setShared(&m_context);
        // Without the catalogue chooseDemoBook would find no configuration, so a failed load ends
        // the test here.
        ASSERT_TRUE(UnarchiveXmlFile().unarchiveSoftwareConfigFile(
            std::filesystem::path(FOL_TEST_APP_DIR) / "Config" / "software_config.xml", m_catalogue));
    }
    void TearDown() override
    {
        // Both shared objects live on after the fixture. Clearing them keeps the next test from
        // seeing this one's context or configuration.
        CApplicationContext::setShared(nullptr);
        CAlbumConfigData::sharedInstance().SetConfigObj(nullptr);
    }

    // The wizard's choice of the demo photo book: configuration 0 of category 0, the
    // first cover, the first page count.
    FOLNewAlbumSpec chooseDemoBook(int pageCount)
    {
        const QVariantMap config = m_catalogue.getConfigDictionary()
                                       .value("Product_Category0").toMap().value("Config0").toMap();
        auto record = getConfigObjectFromDic(config);
        CAlbumConfigData& chosen = CAlbumConfigData::sharedInstance();
        chosen.SetConfigObj(record.get());
        chosen.SetIndexOfCoverType(0);
        chosen.setSelectedCover();
        chosen.setSelectedPage();
        auto category = getProductCategoryFromDic(m_catalogue.getProductCatDictionary().value("Product_Category0").toMap());
        chosen.setSelectedProductCat(category.get());
        chosen.SetNoOfPages(pageCount);
        const CPage& page = *record->getListPage().front();
        FOLNewAlbumSpec spec;
        // The spec carries sizes, resolution and unit as text, so the numbers of the
        // configuration's first page are converted here.
        spec.pageWidth = QString::number(page.getPageWidth());
        spec.pageHeight = QString::number(page.getPageHeight());
        spec.dpi = QString::number(page.getDPI());
        spec.unit = QString::number(page.getUnit());
        spec.panoramic = true;
        spec.pageCount = pageCount;
        return spec;
    }

    // Removed with its contents when the fixture is destroyed, so albums of the same name in
    // different tests do not meet.
    QTemporaryDir m_dir;
    CHeadlessApplicationContext m_context;
    ConfigAlbumData m_catalogue;
};

} // namespace

TEST_F(AlbumCreation, MakesFolderPagesPreviewsAndAlbumFile)
{
    const FOLNewAlbumSpec spec = chooseDemoBook(20);
    Host host(m_context);
    const FOLNewAlbumResult result =
        FOLCreateNewAlbum(spec, CAlbumConfigData::sharedInstance(), m_dir.path(), "$Untitled_Album", false, host);
    // The album is dereferenced from here on, so a failed creation has to end the test, with the
    // reported error as the message.
    ASSERT_TRUE(result.album) << result.error.toStdString();
    // Spreads of 300 x 300 mm at 300 DPI: 3543 pixels high, the base page is the spread.
    EXPECT_EQ(result.basePage, (FOLPixelSize{3543, 3543}));
    // The expected count comes from the same rule and configuration that the creation uses. For
    // this book it is 11 documents for 20 pages.
    const int documents = FOLPageDocumentCount(20, CAlbumConfigData::sharedInstance().GetAlbumReprestation(),
                                               CAlbumConfigData::sharedInstance().GetCoverType());
    ASSERT_EQ(int(host.created.size()), documents);
    ASSERT_EQ(result.album->getNoOfAlbumPages(), documents);

    for (const auto& [index, path] : host.created) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_TRUE(path.startsWith(m_dir.path() + "/$Untitled_Album/"));
        // The image layer reads the preview trailer of every page file.
        CxImage preview(path.toLocal8Bit().constData(), CXIMAGE_FORMAT_UNKNOWN, true, false);
        EXPECT_TRUE(preview.IsValid());
        FOLDocument page;
        page.setCanvasData(std::make_unique<CCanvasData>());
        ASSERT_TRUE(FOLUnarchiver().unarchivePage(path.toLocal8Bit().constData(), &page));
        const CCanvasData& canvas = *page.getCanvasData();
        // The cover is checked by its width, since its size is its own. The other documents share
        // the height of the base page: 300 mm / 25.4 x 300 DPI = 3543.3, cut to 3543.
        if (index == 0)
            EXPECT_EQ(canvas.getWidth(), result.album->coverPageWidth());  // the cover, spine included
        else
            EXPECT_EQ(canvas.getHeight(), 3543);
        EXPECT_FALSE(result.album->getActiveAlbumPage(index)->isNew());
        EXPECT_EQ(result.album->getDocPtr(index), nullptr);  // no page stays loaded
    }

    // The full reader reads the album file back with every page.
    const QString albumFile = m_dir.path() + "/$Untitled_Album.xlb";
    ASSERT_TRUE(QFileInfo::exists(albumFile));
    FOLUnarchiver reader;
    // Reading into a new album object shows that the values are in the file and not just in the
    // album that was returned.
    const auto read = reader.unarchiveAlbum(albumFile);
    ASSERT_TRUE(read) << reader.lastError();
    EXPECT_EQ(read->getNoOfAlbumPages(), documents);
    EXPECT_EQ(read->noOfPages(), 20);
    EXPECT_EQ(read->getDPI(), 300);
    EXPECT_TRUE(read->hasCoverPage());
    EXPECT_EQ(read->getDescription(), "300.00 X 300.00 ( 300 ) - MM");
}

TEST_F(AlbumCreation, ExistingFolderIsReplacedOnlyWhenAllowed)
{
    const FOLNewAlbumSpec spec = chooseDemoBook(20);
    // A folder of the album's name with a file in it stands for an earlier album; the file shows
    // later whether the folder was touched.
    QDir(m_dir.path()).mkpath("$Untitled_Album");
    QFile old(m_dir.path() + "/$Untitled_Album/keep.txt");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();

    Host host(m_context);
    FOLNewAlbumResult refused =
        FOLCreateNewAlbum(spec, CAlbumConfigData::sharedInstance(), m_dir.path(), "$Untitled_Album", false, host);
    EXPECT_FALSE(refused.album);
    EXPECT_FALSE(refused.error.isEmpty());
    // The host was asked once, and its refusal ended the creation with an error and no album.
    EXPECT_EQ(host.asked, 1);
    EXPECT_TRUE(QFileInfo::exists(m_dir.path() + "/$Untitled_Album/keep.txt"));  // nothing lost

    // The same host and folder again, with the answer alone changed, so the different outcome can
    // only come from the permission.
    host.allowReplace = true;
    FOLNewAlbumResult replaced =
        FOLCreateNewAlbum(spec, CAlbumConfigData::sharedInstance(), m_dir.path(), "$Untitled_Album", false, host);
    ASSERT_TRUE(replaced.album) << replaced.error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(m_dir.path() + "/$Untitled_Album/keep.txt"));
}

TEST_F(AlbumCreation, FailureIsReportedAndTheHalfMadeFolderRemoved)
{
    const FOLNewAlbumSpec spec = chooseDemoBook(20);
    Host host(m_context);
    // A folder that cannot hold the album.
    QFile blocker(m_dir.path() + "/file");
    // A plain file cannot contain a folder, so creating "file/Trip" has to fail on the first step.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    FOLNewAlbumResult noFolder =
        FOLCreateNewAlbum(spec, CAlbumConfigData::sharedInstance(), m_dir.path() + "/file", "Trip", false, host);
    EXPECT_FALSE(noFolder.album);
    EXPECT_FALSE(noFolder.error.isEmpty());

    // A folder stands where the second page file goes: that page fails, and neither the
    // album folder nor the album file stays behind.
    struct BlockSecondPage : Host {
        using Host::Host;
        void pageCreated(int index, const QString& path) override
        {
            Host::pageCreated(index, path);
            // The call comes after page 001 was written and before page 002 is. A folder of that
            // name cannot be opened as a file for writing. The copy is needed because replace
            // changes the string it is called on.
            QDir().mkpath(QString(path).replace("001.xpg", "002.xpg"));
        }
    } readOnly(m_context);
    FOLNewAlbumResult failed =
        FOLCreateNewAlbum(spec, CAlbumConfigData::sharedInstance(), m_dir.path(), "Trip", false, readOnly);
    EXPECT_FALSE(failed.album);
    EXPECT_FALSE(failed.error.isEmpty());
    // Only the first page was reported; the second failed before its callback.
    EXPECT_EQ(readOnly.created.size(), 1u);
    // The whole folder is gone, including page 001 and the blocking folder inside it.
    EXPECT_FALSE(QFileInfo::exists(m_dir.path() + "/Trip"));
    EXPECT_FALSE(QFileInfo::exists(m_dir.path() + "/Trip.xlb"));
}

TEST_F(AlbumCreation, PageDimensionsFollowTheIndex)
{
    // Settings alone are enough here; no page entries are added. Cover, single first page, nine
    // spreads and single last page give the indices 0 to 11, and 1 + 9 x 2 + 1 = 20 pages.
    CAlbumManager album;
    album.setIsPanaromic(true);
    album.setHasCoverPage(true);
    album.setAlbumFirstPgPosition(true);
    album.setNoOfPages(20);
    album.setCoverPageWidth(7000);
    const FOLPixelSize base{4000, 2000};
    FOLCalculatePageDimensions(album, 0, base);
    EXPECT_TRUE(album.isCoverPage());
    FOLCalculatePageDimensions(album, 1, base);
    EXPECT_FALSE(album.isCoverPage());
    // The single first page is half a spread: 4000 / 2 = 2000. Index 5 has the full spread width,
    // and the last index, 11, is a half again.
    EXPECT_EQ(album.getAlbumWidth(), 2000);
    FOLCalculatePageDimensions(album, 5, base);
    EXPECT_EQ(album.getAlbumWidth(), 4000);
    FOLCalculatePageDimensions(album, 11, base);
    EXPECT_EQ(album.getAlbumWidth(), 2000);
    EXPECT_EQ(album.coverPageWidth(), 7000);  // the cover keeps the size it was made with
}

TEST_F(AlbumCreation, ParentAlbumLeavesMissingAndUnreadableSourcePagesBlankAndNamesThem)
{
    FOLNewAlbumSpec spec = chooseDemoBook(20);
    Host host(m_context);
    const FOLNewAlbumResult source =
        FOLCreateNewAlbum(spec, CAlbumConfigData::sharedInstance(), m_dir.path(), "Source", false, host);
    ASSERT_TRUE(source.album) << source.error.toStdString();
    ASSERT_EQ(source.album->getNoOfAlbumPages(), 11);
    // Source page 5 is damaged; pages 10 and 11 are gone.
    {
        // Paths are indexed from 0 and reported page numbers from 1, so index 4 is page "5". The
        // file exists but its XML breaks off inside a tag, which tests the unreadable case apart
        // from the missing one.
        QFile damaged(source.album->getAbsolutePathOfPage(4));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write("<?xml version=\"1.0\"?><Page><Canvas");
    }
    ASSERT_TRUE(QFile::remove(source.album->getAbsolutePathOfPage(9)));
    ASSERT_TRUE(QFile::remove(source.album->getAbsolutePathOfPage(10)));

    // The same product again as the parent (same cover type: the cover is taken too).
    FOLParentSource parent;
    // A borrowed pointer: source has to stay alive until the new album has been made.
    parent.album = source.album.get();
    parent.coverType = CAlbumConfigData::sharedInstance().GetCoverType();
    Host parentHost(m_context);
    const FOLNewAlbumResult made =
        FOLCreateNewAlbum(spec, CAlbumConfigData::sharedInstance(), m_dir.path(), "Parent", false, parentHost, &parent);
    ASSERT_TRUE(made.album) << made.error.toStdString();
    // Source pages that could not be used do not fail the creation. They are named by their number
    // in the source, in page order.
    EXPECT_EQ(made.missingSourcePages, QStringList({"5", "10", "11"}));
    EXPECT_EQ(made.album->getNoOfAlbumPages(), 11);
    // The three pages without a usable source still get a file of their own, so the new album is
    // complete.
    for (int i = 0; i < 11; ++i)
        EXPECT_TRUE(QFileInfo::exists(made.album->getAbsolutePathOfPage(i))) << i;
    // The source album is left as it was.
    EXPECT_FALSE(QFileInfo::exists(source.album->getAbsolutePathOfPage(9)));
}
