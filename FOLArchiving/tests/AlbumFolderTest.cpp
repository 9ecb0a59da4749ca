/*
 * Checks that album operations keep the album in memory and the files in its folder in step:
 * paths, deleting, inserting and saving pages, dropping pages whose files are gone, and repairing
 * image paths inside page files. The tests build an album in the fixture's temporary folder, write
 * page files by hand with pageXml and previewBlock, call the operation, then compare the album and
 * the bytes on disk. FakeDoc plays an open page and records what is asked of it. Missing images
 * are looked up in the fixture's context, whose found map has to be filled before validation runs.
 */
#include "AlbumFixture.h"
#include "../../platform/tests/FOLHostileXml.h"
#include "CAlbumConfigData.h"
#include "CAlbumManagerFiles.h"
#include "CxImageBMP.h"
#include "FOLPagePreviewBlocks.h"
#include "FOLXmlArchiver.h"
#include "FOLXmlUnarchiver.h"

#include <QFileInfo>

namespace {

// An open page whose answers the test sets through public fields. It starts edited and with saves
// that succeed, so a test that needs a clean page or a failing save has to change m_edited or
// m_saves first.
class FakeDoc : public CAlbumPageDoc {
public:
    explicit FakeDoc(int photos = 0) : m_photos(photos) {}
    int getNoOfPhotos() const override { return m_photos; }
    void setFileTitle(const QString&) override {}
    void clearDocData() override {}
    bool isDocumentEdited() const override { return m_edited; }
    // The path is recorded whatever the result, so saved counts attempts, failed ones included.
    // m_edited is left alone here: clearChangeCount resets it, which lets a test see whether the
    // caller marked the page clean after a failed save.
    bool onSaveDocument(const QString& path, bool second) override
    {
        saved << path;
        return m_saves;
    }
    void clearChangeCount() override { m_edited = false; }
    // Counted rather than flagged, so closing the same page twice would show as 2.
    void closeForDeletedPage() override { ++m_closed; }

    int m_photos;
    bool m_edited = true;
    bool m_saves = true;
    int m_closed = 0;
    QStringList saved;
};

// A preview block as the page writer appends it after start bytes of XML.
QByteArray previewBlock(uint64_t start)
{
    // The block is a 40-byte bitmap header, 30000 pixel bytes, a second 40-byte header without
    // pixels, the 8-byte start offset, a 10-character tag and a zero byte: 30099 bytes. Because
    // start is stored inside, a block fits only the position it was built for.
    QByteArray block;
    // Puts the lowest byte first whatever the machine's byte order: 40 becomes the hex bytes 28 00
    // 00 00.
    const auto u32 = [&block](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            block.append(char((v >> (8 * i)) & 0xFF));
    };
    // Ten 32-bit values make up the 40 bytes announced by the first. The fourth packs two 16-bit
    // fields: 1 plane in the low half, 24 bits per pixel in the high half.
    const auto header = [&](uint32_t w, uint32_t h, uint32_t size) {
        u32(40), u32(w), u32(h), u32(1 | (24u << 16)), u32(0), u32(size), u32(0), u32(0), u32(0), u32(0);
    };
    // 100 pixels of 3 bytes make a row of 300, already a multiple of four, so 100 rows take 30000
    // bytes without padding.
    header(100, 100, 30000);
    block.append(30000, char(0x5A));
    // 850 * 3 = 2550 is padded to 2552 bytes a row, as bitmap rows end on a four-byte boundary.
    header(850, 600, 2552 * 600);
    for (int i = 0; i < 8; ++i)
        block.append(char((start >> (8 * i)) & 0xFF));
    block.append("TAL_PRJ_13", 10);
    block.append('\0');
    return block;
}

bool previewReadable(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    CxMemFile memory(reinterpret_cast<const uint8_t*>(bytes.constData()), bytes.size());
    CxImageBMP bmp;
    // Width 100 tells the preview from the 850-pixel header that follows it in the same block.
    return bmp.DecodeUnknownFormat(&memory) && bmp.GetWidth() == 100;
}

// A page file naming a background texture and two photos with masks and frames.
QByteArray pageXml(const QString& texture, const QStringList& photos)
{
    QString objects;
    for (const QString& photo : photos) {
        // Empty parts are kept: "a.jpg||" gives a photo and two empty names, and value() returns
        // an empty string for a part that is absent.
        const QStringList parts = photo.split('|');  // photo|mask|frame
        // One arg call fills in all three names, so a percent sequence inside a path is not taken
        // for a placeholder. Names are not escaped and must be free of & and <. Mask and frame
        // stand before the photo's own name, an order the expected log relies on.
        objects += QStringLiteral("<PaintPhoto><BaseObj><ObjectProperties><AlphaData><FileName>%2</FileName></AlphaData>"
                                  "<FrameData><FileName>%3</FileName></FrameData></ObjectProperties></BaseObj>"
                                  "<FileName>%1</FileName></PaintPhoto>")
                       .arg(parts.value(0), parts.value(1), parts.value(2));
    }
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<PageOrTemplate><Document><CanvasData><PaintShape>"
                          "<ShFillPattern><TextureFill><TextureFileName>%1</TextureFileName></TextureFill></ShFillPattern>"
                          "</PaintShape></CanvasData><Objects>%2<PaintText><Text>  two  spaces </Text></PaintText>"
                          "</Objects></Document></PageOrTemplate>\n")
        .arg(texture, objects)
        .toUtf8();
}

} // namespace

class AlbumFolder : public AlbumFixture {
protected:
    QString page(const CAlbumManager& album, int i) const { return album.getAbsolutePathOfPage(i); }
    // A subfolder in name has to exist already. The assertion in writeFile leaves only writeFile,
    // so the path is returned even after a failed write.
    QString image(const QString& name)
    {
        const QString path = folder() + '/' + name;
        writeFile(path, "image");
        return path;
    }
};

TEST_F(AlbumFolder, PathsOfTheAlbumAndItsPages)
{
    CAlbumManager album;
    makeAlbum(album);
    EXPECT_EQ(album.get_LBM_FilePath(), folder() + "/Trip.xlb");
    // Indexes count from 0 and file names from 001, so index 1 is Page002.
    EXPECT_EQ(album.getPagePath(1, ".xtp"), folder() + "/Trip/Page002.xtp");
    EXPECT_EQ(album.getAbsolutePathOfPage(2), folder() + "/Trip/Page003.xpg");
    // Three pages have the indexes 0 to 2; the first index past the end gives a null string.
    EXPECT_TRUE(album.getPagePath(3, ".xpg").isNull());
}

// Pages behind the deleted one move down one index but keep their file names, so the page at index
// 1 is still called Page003. From then on the name has to come from the album; it can't be
// computed from the index.
TEST_F(AlbumFolder, DeletingTheMiddleOfThreePagesRekeysBothMaps)
{
    CAlbumManager album;
    makeAlbum(album);
    FakeDoc open;
    album.setActiveAlbumPage(&open, 1);
    album.setNoOfPhotosAt(0, 3);
    album.setNoOfPhotosAt(2, 5);
    for (int i = 0; i < 3; ++i) {
        writeFile(page(album, i), "page");
        writeFile(album.getPagePath(i, ".jpg"), "preview");
    }
    deletePage(album, 1);
    EXPECT_EQ(open.m_closed, 1);
    EXPECT_EQ(QDir(folder() + "/Trip").entryList(QDir::Files),
              (QStringList{"Page001.jpg", "Page001.xpg", "Page003.jpg", "Page003.xpg"}));
    ASSERT_EQ(album.getNoOfAlbumPages(), 2);
    EXPECT_EQ(album.getPageNameFromLst(1), "Page003");
    // The count 5 moves with its page from key 2 to key 1; key 0 lies before the gap and keeps its
    // 3.
    EXPECT_EQ(album.getNoOfPhotos(), (std::map<int, int>{{0, 3}, {1, 5}}));
}

TEST_F(AlbumFolder, SaveProjectRecountsOpenPagesAndReportsAFailedWrite)
{
    CAlbumManager album;
    makeAlbum(album);
    FakeDoc open(4);
    album.setActiveAlbumPage(&open, 0);
    album.setNoOfPhotosAt(0, 1);
    album.setNoOfPhotosAt(1, 2);
    ASSERT_TRUE(saveProject(album)) << album.lastSaveError().toStdString();
    // The open page's count comes from its document, the closed page's from the stored map: the
    // stored 1 gives way to 4, and 4 + 2 = 6.
    EXPECT_EQ(album.getNoOfPhotosUsedInAlbum(), 6);
    EXPECT_EQ(album.getNoOfPhotos().at(0), 4);
    const auto read = FOLUnarchiver().unarchiveAlbumForLists(album.get_LBM_FilePath());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->getNoOfPhotosUsedInAlbum(), 6);

    const QByteArray before = readFile(album.get_LBM_FilePath());
    // With a new count the next save would write different content, so the byte comparison at the
    // end would reveal a write that got through.
    open.m_photos = 9;
    {
        // The 200-byte limit lasts to the end of this block, where the destructor restores the old
        // one for later writes of the process.
        FullDisk full;
        EXPECT_FALSE(saveProject(album));
    }
    EXPECT_TRUE(album.lastSaveError().contains("Trip.xlb"));
    EXPECT_EQ(readFile(album.get_LBM_FilePath()), before);
}

TEST_F(AlbumFolder, InsertingANewPageSavesTheAlbum)
{
    CAlbumManager album;
    makeAlbum(album, 1);
    FakeDoc doc(2);
    // No saveProject call follows, so the album file found below was written by insertDocument
    // itself.
    EXPECT_TRUE(insertDocument(album, 0, &doc, true));
    EXPECT_EQ(album.getNoOfAlbumPages(), 2);
    EXPECT_EQ(album.getDocPtr(0), &doc);
    EXPECT_TRUE(QFile::exists(album.get_LBM_FilePath()));
}

// Pages without a page file are dropped, here indexes 1 and 2 of 4, and the album file is
// rewritten. A page folder that is away as a whole has to be told apart from this, or the album
// would lose all its pages.
TEST_F(AlbumFolder, DroppingDeletedPagesKeepsPagesOfAMissingFolderAndTheFilesOwnProduct)
{
    CAlbumManager album;
    makeAlbum(album, 4);
    CAlbumConfigData own;
    CConfig config;
    config.SetDescription("Own product");
    own.SetConfigObj(&config);
    ASSERT_TRUE(FOLArchiver().archiveAlbum(album, own, album.get_LBM_FilePath()));
    // The shared configuration differs from the archived one on purpose: had the rewrite taken its
    // product from there, the reread description would be this text.
    CConfig other;
    other.SetDescription("Open album's product");
    CAlbumConfigData::sharedInstance().SetConfigObj(&other);
    writeFile(page(album, 0), "page");
    writeFile(page(album, 3), "page");

    // First with the page folder away: nothing is dropped.
    ASSERT_TRUE(QDir(folder() + "/Trip").rename(folder() + "/Trip", folder() + "/Away"));
    EXPECT_EQ(validatePageFileList(album).size(), 4);
    EXPECT_EQ(album.getNoOfAlbumPages(), 4);
    ASSERT_TRUE(QDir(folder()).rename("Away", "Trip"));

    EXPECT_EQ(validatePageFileList(album).size(), 2);
    ASSERT_EQ(album.getNoOfAlbumPages(), 2);
    EXPECT_EQ(album.getPageNameFromLst(0), "Page001");
    EXPECT_EQ(album.getPageNameFromLst(1), "Page004");
    EXPECT_EQ(album.getNoOfPhotos().size(), 2u);
    CAlbumConfigData reread;
    const auto saved = FOLUnarchiver().unarchiveAlbum(album.get_LBM_FilePath(), &reread);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->getNoOfAlbumPages(), 2);
    EXPECT_EQ(reread.GetProduct(), "Own product");
    // The shared instance outlives the test, so the configuration local to this one is taken out
    // again.
    CAlbumConfigData::sharedInstance().SetConfigObj(nullptr);
}

TEST_F(AlbumFolder, ValidationLogsEachMissingFileOncePerPageInOrder)
{
    CAlbumManager album;
    makeAlbum(album);
    // This photo exists and is used by two pages, so it may appear neither in the log nor among
    // the searches.
    const QString photo = image("photo.jpg");
    const QString gone = folder() + "/gone.jpg";
    writeFile(page(album, 0), pageXml(image("texture.jpg"), {photo + "||"}));
    writeFile(page(album, 1), pageXml(folder() + "/tex.jpg", {gone + '|' + folder() + "/m.png|" + folder() + "/f.png",
                                                              gone + "||", photo + "||"}));
    writeFile(page(album, 2), pageXml("", {folder() + "/other.jpg||"}));
    const QString log = folder() + "/Trip/ MissingFilesLog.txt";
    writeFile(log, "old log");
    const QByteArray first = readFile(page(album, 0));

    EXPECT_FALSE(ValidateAlbumData(album));
    const QString bar(63, '_');
    // Pages with missing files get a section, in album order; names inside follow the page file:
    // texture, mask, frame, photo. Page002 uses gone.jpg twice but lists it once. The old log's
    // text must be gone.
    EXPECT_EQ(QString::fromUtf8(readFile(log)),
              "\n" + bar + " \nAlbum page : Page002 \nFile Name:\n" + folder() + "/tex.jpg\n" + folder() + "/m.png\n" +
                  folder() + "/f.png\n" + gone + "\n" + bar + " \nAlbum page : Page003 \nFile Name:\n" + folder() +
                  "/other.jpg");
    // The search was asked once per reference, with the kind of file.
    EXPECT_EQ(m_context.searches.size(), 6u);
    EXPECT_EQ(m_context.searches[0], (std::pair<std::string, int>{(folder() + "/tex.jpg").toStdString(), 1}));
    EXPECT_EQ(m_context.searches[1].second, 4);
    EXPECT_EQ(m_context.searches[2].second, 5);
    EXPECT_EQ(m_context.searches[3].second, 2);
    // Nothing found, nothing rewritten.
    EXPECT_EQ(readFile(page(album, 0)), first);

    // Every file there: no log, the pages untouched.
    for (const char* name : {"tex.jpg", "m.png", "f.png", "gone.jpg", "other.jpg"})
        image(name);
    EXPECT_TRUE(ValidateAlbumData(album));
    // A check that finds everything also removes the log left by the earlier one.
    EXPECT_FALSE(QFile::exists(log));
    EXPECT_EQ(readFile(page(album, 0)), first);
}

TEST_F(AlbumFolder, AFoundPathIsWrittenIntoThePageWhichKeepsItsPreview)
{
    CAlbumManager album;
    makeAlbum(album, 1);
    const QString lost = folder() + "/lost.jpg";
    const QByteArray xml = pageXml("", {lost + "||"});
    // Each block's start is the length of what precedes it: the XML for the first, the XML plus
    // 30099 bytes for the second.
    QByteArray file = xml + previewBlock(xml.size());
    file += previewBlock(file.size());  // a page whose block was appended twice
    writeFile(page(album, 0), file);
    ASSERT_TRUE(previewReadable(page(album, 0)));
    QDir(folder()).mkpath("moved");
    // The key is the path exactly as the page spells it.
    m_context.found[lost.toStdString()] = image("moved/found.jpg").toStdString();

    EXPECT_TRUE(ValidateAlbumData(album));
    const QByteArray repaired = readFile(page(album, 0));
    EXPECT_TRUE(repaired.contains("<FileName>" + folder().toUtf8() + "/moved/found.jpg</FileName>"));
    // Leading, doubled and trailing spaces are content of the page, so the rewrite may not
    // normalise them.
    EXPECT_TRUE(repaired.contains("<Text>  two  spaces </Text>"));
    const std::string bytes = repaired.toStdString();
    const size_t start = FOLPagePreviewBlocksStart(bytes);
    // Both blocks follow the new XML, their offsets moved with it.
    EXPECT_EQ(bytes.size() - start, size_t(file.size() - xml.size()));
    // A plain copy of the old blocks would fail here, since each holds its own start, which has to
    // shift by as much as the XML changed in length. FOLPagePreviewBlocksAt supplies the old
    // blocks adjusted to the new start.
    EXPECT_EQ(bytes.substr(start), FOLPagePreviewBlocksAt(file.toStdString(), start));
    EXPECT_NE(start, size_t(xml.size()));
    EXPECT_TRUE(previewReadable(page(album, 0)));

    // The next check finds the file where the page now says.
    m_context.searches.clear();
    EXPECT_TRUE(ValidateAlbumData(album));
    EXPECT_TRUE(m_context.searches.empty());
}

// Found files written into the page files: the album's lists in memory follow the pages
// not open, and the album file on disk follows every page file, at once.
TEST_F(AlbumFolder, TheAlbumFileFollowsTheFilesWrittenIntoThePages)
{
    CAlbumManager album;
    makeAlbum(album, 2);
    const QString lost = folder() + "/Lost.jpg", found = image("Found.jpg");
    const QString kept = QStringLiteral("Pictures/Kept.jpg");  // named relative to the application
    FakeDoc open;
    open.m_edited = false;
    album.setActiveAlbumPage(&open, 0);
    writeFile(page(album, 0), pageXml("", {lost + "||"}));
    writeFile(page(album, 1), pageXml("", {lost + "||", lost + "||"}));
    // Three uses of one file, as the XML says: one on page 0, which is open, and two on page 1,
    // which is not.
    for (int i = 0; i < 3; ++i)
        album.addToFileList(lost, true);
    album.addToFileList(kept, true);
    album.addFileToFavPhotoList(found);
    album.addFileToFavPhotoList(lost);
    const QString older = folder() + "/Old/c.jpg", newer = folder() + "/New/c.jpg";
    album.addFileToFavPhotoList(older.toUpper());  // as older albums stored favourites
    // The album file has to hold the old names before the check, which changes the entries stored
    // there.
    ASSERT_TRUE(saveProject(album));
    m_context.found[lost.toStdString()] = found.toStdString();

    EXPECT_TRUE(ValidateAlbumData(album));
    // In memory the open page keeps its use: it moves when that page takes the file.
    EXPECT_EQ(album.getFileList().count(lost.toUpper()), 1);
    // The file list holds names in upper case, hence the conversion. The two uses of the closed
    // page have moved.
    EXPECT_EQ(album.getFileList().count(found.toUpper()), 2);
    const QByteArray stored = readFile(album.get_LBM_FilePath());
    // On disk all 1 + 2 = 3 uses have moved, the open page's too, because its page file was
    // rewritten as well.
    EXPECT_EQ(stored.count("<FileName>" + found.toUpper().toUtf8() + "</FileName>"), 3);
    EXPECT_FALSE(stored.contains(lost.toUpper().toUtf8()));
    EXPECT_EQ(stored.count("<UnqPhFileName>" + found.toUpper().toUtf8() + "</UnqPhFileName>"), 1);
    EXPECT_TRUE(stored.contains("<FileName>" + kept.toUpper().toUtf8() + "</FileName>")) << "an entry not moved changed";
    // Favourites keep their letter case. Both found and lost were favourites and now name the same
    // file, so a single entry must remain.
    EXPECT_EQ(stored.count("<FavPhFileName>" + found.toUtf8() + "</FavPhFileName>"), 1);
    EXPECT_FALSE(stored.contains("<FavPhFileName>" + lost.toUtf8()));
    // The stored favourite is all upper case and older is not, so the match has to ignore case;
    // the new entry is spelled like newer.
    EXPECT_TRUE(FOLMoveFileUsesInAlbumFile(album.get_LBM_FilePath(), {{older, newer, 2}}));
    EXPECT_TRUE(readFile(album.get_LBM_FilePath()).contains("<FavPhFileName>" + newer.toUtf8() + "</FavPhFileName>"));

    // An album file that cannot be read is left as it is, and says why.
    const QByteArray truncated = readFile(album.get_LBM_FilePath()).left(stored.size() / 2);
    writeFile(album.get_LBM_FilePath(), truncated);
    QString error;
    EXPECT_FALSE(FOLMoveFileUsesInAlbumFile(album.get_LBM_FilePath(), {{found, lost, 2}}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readFile(album.get_LBM_FilePath()), truncated);
}

TEST_F(AlbumFolder, AnUnreadablePageIsNeverValid)
{
    CAlbumManager album;
    makeAlbum(album, 3);
    writeFile(page(album, 0), pageXml("", {}));
    writeFile(page(album, 1), "<PageOrTemplate><Document><Objects>");  // cut short
    // Page003 has no file at all.
    EXPECT_FALSE(ValidateAlbumData(album));
    // A page that can't be parsed or opened is logged with its own page file as the missing name.
    // Page001 refers to no image and gets no section.
    const QString log = QString::fromUtf8(readFile(folder() + "/Trip/ MissingFilesLog.txt"));
    EXPECT_TRUE(log.contains("Album page : Page002 \nFile Name:\n" + folder() + "/Trip/Page002.xpg")) << log.toStdString();
    EXPECT_TRUE(log.contains("Album page : Page003 \nFile Name:\n" + folder() + "/Trip/Page003.xpg"));
    EXPECT_FALSE(log.contains("Page001"));
    EXPECT_EQ(readFile(page(album, 1)), "<PageOrTemplate><Document><Objects>");
}

TEST_F(AlbumFolder, APageIsMarkedCleanOnlyAfterItWasSaved)
{
    CAlbumManager album;
    makeAlbum(album, 1);
    FakeDoc doc;
    album.setActiveAlbumPage(&doc, 0);
    doc.m_saves = false;
    EXPECT_FALSE(saveAlbumPage2(*album.getActiveAlbumPage(0), album));
    // A failed save must leave the page edited; a page taken for clean is skipped by
    // saveAlbumPage, as the last call below shows.
    EXPECT_TRUE(doc.m_edited);
    doc.m_saves = true;
    EXPECT_TRUE(saveAlbumPage2(*album.getActiveAlbumPage(0), album));
    EXPECT_FALSE(doc.m_edited);
    EXPECT_EQ(doc.saved.last(), folder() + "/Trip/Page001.xpg");
    // Nothing to save.
    EXPECT_TRUE(saveAlbumPage(*album.getActiveAlbumPage(0), album));
    // The two attempts are the failed and the successful save above; the clean page added none and
    // still counts as success.
    EXPECT_EQ(doc.saved.size(), 2);
}

// The album check refuses a page whose nesting is hidden from a plain scan, without a crash.
TEST_F(AlbumFolder, HiddenDeepNestingIsRefused)
{
    CAlbumManager album;
    makeAlbum(album, 1);
    for (const std::string& text : FOLHostileXmlTexts()) {
        writeFile(page(album, 0), QByteArray::fromStdString(text));
        QString error;
        EXPECT_FALSE(readxmlforvalidation(album, page(album, 0), &error).has_value());
        // The reason is checked as well, because an ordinary parse error would also give an empty
        // result without showing that the depth limit worked.
        EXPECT_TRUE(error.contains("nested deeper")) << error.toStdString();
    }
}
