/*
 * Exercises the album's data model: the dense-map operations, photo and favourite lists, page
 * entries, labels, cover geometry, settings limits, template lists and the archived form. The map
 * cases run on plain values, while the model tests build a CAlbumManager on the stack, change it
 * through its setters and read the result back through its getters. Those tests share a fixture
 * that publishes a headless application context for the whole process before the test body and
 * withdraws it afterwards, so a test decides what the album learns about the running application.
 * Page documents are replaced by a small fake that records what the album does to it.
 */
#include "CAlbumManager.h"
#include "CHeadlessApplicationContext.h"
#include "FOLApplicationFolder.h"
#include "FOLArchiver.h"
#include "FOLStringTable.h"
#include "insertOperations.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>
#include <map>
#include <string>

namespace {

// Keys count up from 0 in the order of the values, so dense({"a", "b"}) gives 0 = a and 1 = b, and
// no values give an empty map.
std::map<int, std::string> dense(std::initializer_list<const char*> values)
{
    std::map<int, std::string> map;
    int key = 0;
    for (const char* v : values)
        map[key++] = v;
    return map;
}

// A page document that reports a fixed photo count and records the calls it receives. The tests
// pass the addresses of stack objects, so the album must not delete the documents it is given.
class FakeDoc : public CAlbumPageDoc {
public:
    explicit FakeDoc(int photos) : m_photos(photos) {}
    int getNoOfPhotos() const override { return m_photos; }
    void setFileTitle(const QString& title) override { m_title = title; }
    void clearDocData() override { ++m_cleared; }
    int m_photos;
    QString m_title;
    // A counter rather than a flag, so that a test can tell one call from two and add up the calls
    // over several documents.
    int m_cleared = 0;
};

class AlbumModelTest : public ::testing::Test {
protected:
    // Runs before the body of each fixture test. The application folder is set and the string
    // table reset before the context is published, so a test does not depend on what an earlier
    // one left in that shared state.
    void SetUp() override
    {
        FOLSetApplicationFolder(FOL_TEST_APP_DIR);
        FOLStringTable::resetShared();
        CApplicationContext::setShared(&m_context);
    }
    // The published context is a member of the fixture, so the shared pointer is cleared before
    // the fixture is destroyed. Otherwise later code in the same process would reach a dead
    // object.
    void TearDown() override { CApplicationContext::setShared(nullptr); }

    // Must stay declared before m_context: members are initialised in order of declaration, and
    // the context's profile folder is taken from this directory's path. The directory and its
    // content go when the fixture is destroyed.
    QTemporaryDir m_dir;
    CHeadlessApplicationContext m_context{{.applicationFolder = FOL_TEST_APP_DIR,
                                           .profileFolder = m_dir.path().toStdString()}};
};

} // namespace

TEST(InsertOperations, InsertRemoveAndMoveKeepKeysDense)
{
    struct Case {
        const char* name;
        std::map<int, std::string> before;
        std::function<bool(std::map<int, std::string>&)> op;
        std::map<int, std::string> after;
    };
    // The two long moves cover both shift directions. Moving 4 to 1 puts e at key 1 and shifts
    // keys 1..3 up, so b, c, d land on 2, 3, 4. Moving 1 to 4 puts b at key 4 and shifts keys 2..4
    // down, so c, d, e land on 1, 2, 3.
    const Case cases[] = {
        {"insert into empty", {}, [](auto& m) { return insertAt(m, 0, std::string("x")); }, dense({"x"})},
        {"insert in the middle", dense({"a", "b", "c"}), [](auto& m) { return insertAt(m, 1, std::string("x")); },
         dense({"a", "x", "b", "c"})},
        {"append", dense({"a", "b"}), [](auto& m) { return insertAt(m, 2, std::string("x")); }, dense({"a", "b", "x"})},
        {"remove first", dense({"a", "b", "c"}), [](auto& m) { return removeAt(m, 0); }, dense({"b", "c"})},
        {"remove last", dense({"a", "b", "c"}), [](auto& m) { return removeAt(m, 2); }, dense({"a", "b"})},
        {"move 4 to 1", dense({"a", "b", "c", "d", "e"}), [](auto& m) { return insertAtChangeKeyTillIndex(m, 1, 4); },
         dense({"a", "e", "b", "c", "d"})},
        {"move 1 to 4", dense({"a", "b", "c", "d", "e"}), [](auto& m) { return insertAtChangeKeyTillIndex(m, 4, 1); },
         dense({"a", "c", "d", "e", "b"})},
        {"move onto itself", dense({"a", "b"}), [](auto& m) { return insertAtChangeKeyTillIndex(m, 1, 1); },
         dense({"a", "b"})},
    };
    for (const auto& c : cases) {
        // The operations change their map in place and the cases are const, so each one works on a
        // copy.
        auto map = c.before;
        EXPECT_TRUE(c.op(map)) << c.name;
        EXPECT_EQ(map, c.after) << c.name;
    }
    // Indices outside the list change nothing.
    auto map = dense({"a", "b"});
    // With two entries, 2 is still a valid insert position because it appends, so 3 is the first
    // one refused. Removing needs an existing entry and therefore refuses 2 already.
    EXPECT_FALSE(insertAt(map, 3, std::string("x")));
    EXPECT_FALSE(removeAt(map, 2));
    EXPECT_FALSE(removeAt(map, -1));
    // The target 0 is valid here; the source 2 alone makes the call fail.
    EXPECT_FALSE(insertAtChangeKeyTillIndex(map, 0, 2));
    // Checked once after all four refused calls, so a partial change by one of them would show
    // here.
    EXPECT_EQ(map, dense({"a", "b"}));
}

TEST_F(AlbumModelTest, FileListsKeepAPhotoUniqueUntilItsLastUseGoes)
{
    CAlbumManager album;
    // The two spellings differ only in case and count as two uses of one photo. The file list
    // holds an entry for each use, the unique list one for each photo, and both give the path in
    // upper case.
    album.addToFileList("/photos/beach.jpg", true);
    album.addToFileList("/Photos/Beach.JPG", true);
    EXPECT_EQ(album.getFileList(), QStringList({"/PHOTOS/BEACH.JPG", "/PHOTOS/BEACH.JPG"}));
    EXPECT_EQ(album.getUniquePhotoList(), QStringList({"/PHOTOS/BEACH.JPG"}));

    // A third spelling still finds the photo, and one call takes off one use only: two uses become
    // one.
    album.removeFromFileList("/photos/BEACH.jpg", true);
    EXPECT_EQ(album.getNoOfFilesUsedInAlbum(), 1);
    // One use remains, so the photo is still one of the album's photos.
    EXPECT_EQ(album.getNoOfUniquePhotosUsedInAlbum(), 1);
    EXPECT_TRUE(album.isFileUsedInAlbum("/photos/beach.jpg"));

    // Taking off the last use empties both lists, so the unique list has to be updated together
    // with the file list.
    album.removeFromFileList("/photos/beach.jpg", true);
    EXPECT_EQ(album.getNoOfFilesUsedInAlbum(), 0);
    EXPECT_EQ(album.getNoOfUniquePhotosUsedInAlbum(), 0);
}

// Favourites are paths to place: kept as given and compared as the file system does.
TEST_F(AlbumModelTest, FavouritesGoToTheFrontOnceWithTheirCase)
{
    CAlbumManager album;
    album.addFileToFavPhotoList("/Trip/a.jpg");
    album.addFileToFavPhotoList("/Trip/b.jpg");
    // A path that is already a favourite keeps its place: the list stays b, a. Had it moved to the
    // front, the checks below would find a.jpg before b.jpg.
    album.addFileToFavPhotoList("/Trip/a.jpg");
    // Differs from the first path in case only and still becomes an entry of its own, which makes
    // the count 3. The expectation relies on a file system that distinguishes case.
    album.addFileToFavPhotoList("/TRIP/A.JPG");
    EXPECT_EQ(album.getNoFavPhotosInAlbum(), 3);
    EXPECT_EQ(album.getAtOfFavFileName(0), "/TRIP/A.JPG");
    EXPECT_EQ(album.getAtOfFavFileName(1), "/Trip/b.jpg");
    EXPECT_EQ(album.getAtOfFavFileName(2), "/Trip/a.jpg");
    // An index past the end gives a null string, which a caller can tell from a stored path.
    EXPECT_TRUE(album.getAtOfFavFileName(3).isNull());
    // Removal respects case as well, so this call finds nothing and b.jpg stays until the exact
    // spelling is given.
    album.removeFileFromFavPhotoList("/Trip/B.jpg");
    EXPECT_TRUE(album.isFileUsedInFavorites("/Trip/b.jpg"));
    album.removeFileFromFavPhotoList("/Trip/b.jpg");
    EXPECT_FALSE(album.isFileUsedInFavorites("/Trip/b.jpg"));
    EXPECT_FALSE(album.isFileUsedInFavorites("/trip/a.jpg"));
}

// A favourite follows its file, an upper-cased one (as older albums stored them) too; one
// that would stand twice goes; every change of the favourites is one to save.
TEST_F(AlbumModelTest, AFavouriteFollowsItsFileAndIsAChangeToSave)
{
    CAlbumManager album;
    album.addFileToFavPhotoList("/TRIP/A.JPG");
    album.addFileToFavPhotoList("/Trip/b.jpg");
    album.addFileToFavPhotoList("/Found/b.jpg");
    EXPECT_TRUE(album.albumFileBehind());
    // Resets the mark left by the three additions, so that the next checks see only what
    // replaceFavourite does.
    album.setAlbumFileBehind(false);
    // The old path is no favourite, so the call answers false and leaves nothing to save.
    EXPECT_FALSE(album.replaceFavourite("/Trip/c.jpg", "/Found/c.jpg"));
    EXPECT_FALSE(album.albumFileBehind());
    // The list holds /TRIP/A.JPG, not this spelling. The fully upper-cased form of the old path is
    // accepted as a match too, and the entry then takes the new path as given.
    EXPECT_TRUE(album.replaceFavourite("/Trip/a.jpg", "/Found/a.jpg"));
    EXPECT_TRUE(album.isFileUsedInFavorites("/Found/a.jpg"));
    EXPECT_FALSE(album.isFileUsedInFavorites("/TRIP/A.JPG"));
    EXPECT_TRUE(album.albumFileBehind());
    // The new path is in the list already, so renaming the entry would give it twice. One of the
    // two goes and three favourites become two, yet the call still counts as a replacement.
    EXPECT_TRUE(album.replaceFavourite("/Trip/b.jpg", "/Found/b.jpg"));
    EXPECT_EQ(album.getNoFavPhotosInAlbum(), 2);

    album.setAlbumFileBehind(false);
    // Adding a path that is present and removing one that is absent are both without effect, so
    // neither may mark the album as changed.
    album.addFileToFavPhotoList("/Found/b.jpg");
    album.removeFileFromFavPhotoList("/Nothing.jpg");
    EXPECT_FALSE(album.albumFileBehind()) << "nothing changed";
    album.removeFileFromFavPhotoList("/Found/b.jpg");
    EXPECT_TRUE(album.albumFileBehind());
}

TEST_F(AlbumModelTest, PageIndexAndNames)
{
    // The index counts from 0 and the text from 1, padded to three digits: 122 gives 123. From 999
    // on the text grows to four digits instead of being cut.
    const std::pair<int, const char*> indexes[] = {{0, "001"}, {122, "123"}, {998, "999"}, {999, "1000"}};
    for (const auto& [k, text] : indexes)
        EXPECT_EQ(CAlbumManager::getPageIndex(k), text) << k;
    EXPECT_EQ(CAlbumManager::getPageName(4), "Page005");
}

TEST_F(AlbumModelTest, PageLabelsFollowTheAlbumLayout)
{
    struct Case {
        bool panoramic, cover, right;
        int pages;
        std::vector<const char*> labels;  // entries 0.. ; nullptr = no label
    };
    // In a panoramic album two pages share an entry. With the first page on the right it stands
    // alone and the pairs start at page 2, so 10 pages end with page 10 alone. With it on the left
    // the pairs start at page 1. A cover takes entry 0 and moves the rest by one. Without panorama
    // each page has its own entry.
    const Case cases[] = {
        {true, true, true, 10,
         {"Cover", "Page001", "Page002 - Page003", "Page004 - Page005", "Page006 - Page007", "Page008 - Page009",
          "Page010", nullptr}},
        {true, true, false, 4, {"Cover", "Page001 - Page002", "Page003 - Page004", nullptr}},
        {true, false, false, 6, {"Page001", "Page002 - Page003", "Page004", nullptr}},
        {false, true, false, 3, {"Cover", "Page001", "Page002", "Page003"}},
        {false, false, true, 2, {"Page001", "Page002"}},
    };
    for (const auto& c : cases) {
        // A new album for each case, so no layout setting carries over from the one before.
        CAlbumManager album;
        album.setIsPanaromic(c.panoramic);
        album.setHasCoverPage(c.cover);
        album.setAlbumFirstPgPosition(c.right);
        album.setNoOfPages(c.pages);
        for (size_t n = 0; n < c.labels.size(); ++n) {
            const QString label = album.getPageNameForDisplay(static_cast<int>(n));
            // A nullptr in the table marks an entry behind the last one, for which the label must
            // be null and not merely blank.
            if (c.labels[n])
                EXPECT_EQ(label, c.labels[n]) << c.pages << " pages, entry " << n;
            else
                EXPECT_TRUE(label.isNull()) << c.pages << " pages, entry " << n;
        }
        EXPECT_TRUE(album.getPageNameForDisplay(-1).isNull());
    }
}

TEST_F(AlbumModelTest, PageEntriesNameAttachAndMove)
{
    CAlbumManager album;
    FakeDoc first(3), second(5), third(0);
    album.addActiveDoc(&first, 0);
    album.addActiveDoc(&second, 1);
    // Inserting at 1 again pushes the second document to index 2. The order is now first, third,
    // second, which is why the photo counts below read 3, 0, 5.
    album.addActiveDoc(&third, 1);
    EXPECT_EQ(album.getNoOfAlbumPages(), 3);
    EXPECT_EQ(album.getLastPageNo(), 3);
    // Names come from the running number, so they are never reused.
    EXPECT_EQ(album.getPageNameFromLst(1), "Page003");
    // The name also reaches the document as its title, so both have to agree after an insertion.
    EXPECT_EQ(third.m_title, "Page003");
    EXPECT_EQ(album.getNoOfPhotos(), (std::map<int, int>{{0, 3}, {1, 0}, {2, 5}}));
    EXPECT_EQ(album.getIndex(&second), 2);
    EXPECT_EQ(album.getOpenDocumentCount(), 3);

    // The order before is Page001, Page003, Page002. Index 2 is moved to the front and the others
    // shift, giving Page002, Page001, Page003. A plain exchange would leave Page003 at index 1,
    // and the next call could not bring Page001 to the front.
    album.swapDocument(2, 0, false);
    EXPECT_EQ(album.getPageNameFromLst(0), "Page002");
    album.swapDocument(0, 1, true);
    EXPECT_EQ(album.getPageNameFromLst(0), "Page001");

    album.removeDocument(2);
    // The sum shows that exactly one document was cleared, whichever page stood at index 2 after
    // the moves.
    EXPECT_EQ(third.m_cleared + first.m_cleared + second.m_cleared, 1);
    EXPECT_EQ(album.getOpenDocumentCount(), 2);

    FakeDoc reopened(7);
    // Index 2 takes a document again after its removal. The page then no longer counts as new and
    // its photo count comes from the attached document, here 7.
    album.setActiveAlbumPage(&reopened, 2);
    EXPECT_FALSE(album.getActiveAlbumPage(2)->isNew());
    EXPECT_EQ(album.getNoOfPhotos().at(2), 7);
    // An index without an entry, past the end or negative, gives nullptr instead of creating a
    // page.
    EXPECT_EQ(album.getActiveAlbumPage(5), nullptr);
    EXPECT_EQ(album.getDocPtr(-1), nullptr);
}

TEST_F(AlbumModelTest, CoverGeometryIsTheReceiversOwn)
{
    CAlbumManager album;
    // Page and cover get different numbers for each property, so a getter that picks the wrong set
    // shows up at once.
    album.setHasCoverPage(true);
    album.setAlbumWidth(1000);
    album.setAlbumHeight(800);
    album.setAlbumLeftMargin(10);
    album.setAlbumTopMargin(20);
    album.setCoverPageWidth(2100);
    album.setCoverPageHeight(900);
    album.setCoverPageLeftMargin(30);
    album.setCoverPageTopMargin(40);

    m_context.setCurrentAlbumIndex(0);
    // The application's own album (here: none) does not decide; this album's cover does.
    m_context.setCoverPage(false);
    EXPECT_EQ(album.getAlbumSize(), (FOLSize{2100, 900}));
    EXPECT_EQ(album.getAlbumLeftMargin(), 30);
    EXPECT_EQ(album.getAlbumTopMargin(), 40);

    // Index 0 is the cover's position; from index 1 on the same getters answer with the page
    // values.
    m_context.setCurrentAlbumIndex(1);
    EXPECT_EQ(album.getAlbumSize(), (FOLSize{1000, 800}));
    EXPECT_EQ(album.getAlbumLeftMargin(), 10);

    // The opposite case: the context reports a cover but this album has none, so even at index 0
    // its own page width counts.
    CAlbumManager noCover;
    noCover.setAlbumWidth(500);
    m_context.setCurrentAlbumIndex(0);
    m_context.setCoverPage(true);
    EXPECT_EQ(noCover.getAlbumSize().width, 500);
}

TEST_F(AlbumModelTest, PageSettingsBounds)
{
    struct Case {
        const char* name;
        std::function<void(CAlbumManager&)> change;
        bool valid;
    };
    // The limits are inclusive, which the pairs on both sides show: 50 characters and a width of
    // 30000 pass, 51 characters and 30001 do not.
    const Case cases[] = {
        {"defaults", [](CAlbumManager&) {}, true},
        {"empty description", [](CAlbumManager& a) { a.setDescription(""); }, false},
        {"51 characters", [](CAlbumManager& a) { a.setDescription(QString(51, u'x')); }, false},
        {"50 characters", [](CAlbumManager& a) { a.setDescription(QString(50, u'x')); }, true},
        {"width 30001", [](CAlbumManager& a) { a.setAlbumWidth(30001); }, false},
        {"width 30000", [](CAlbumManager& a) { a.setAlbumWidth(30000); }, true},
        {"DPI 601", [](CAlbumManager& a) { a.setDPI(601); }, false},
        {"unit 4", [](CAlbumManager& a) { a.setAlbumUnit(4); }, false},
        {"margin 10001", [](CAlbumManager& a) { a.setAlbumTopMargin(10001); }, false},
        {"outline 10000", [](CAlbumManager& a) { a.setAlbumOutlineWidth(10000); }, true},
    };
    for (const auto& c : cases) {
        CAlbumManager album;
        album.setDescription("Square");
        album.setAlbumWidth(3000);
        album.setAlbumHeight(3000);
        album.setDPI(300);
        album.setAlbumUnit(2);
        // Applied after the valid base values, so a refusal can come only from the one property
        // the case changes.
        c.change(album);
        EXPECT_EQ(album.isValidPageSettings(), c.valid) << c.name;
    }
}

TEST_F(AlbumModelTest, TemplateListsAppendReplaceRemove)
{
    CAlbumManager album;
    album.appendOrReplaceTemplate("", "/p/Page001.xpg", 0);
    EXPECT_EQ(album.getSizeForTemplateIndication(true), 0);
    album.appendOrReplaceTemplate("Wedding", "/p/Page001.xpg", 0);
    album.appendOrReplaceTemplate("Travel", "/p/Page002.xpg", 0);
    // The path decides, not the index 1: it matches the first entry without regard to case, so
    // Wedding becomes Beach at position 0 and no entry is added.
    album.appendOrReplaceTemplate("Beach", "/P/PAGE001.XPG", 1);
    EXPECT_EQ(album.getAtForTemplateIndication(true, 0), "Beach");
    album.appendOrReplaceTemplate("Snow", "/p/Page003.xpg", 1);
    EXPECT_EQ(album.getSizeForTemplateIndication(false), 3);
    // The path is matched without regard to case again. Travel leaves both lists, three entries
    // become two, and Page003 moves down to position 1. Names and paths are parallel lists and
    // must shrink together.
    album.appendOrReplaceTemplate("", "/p/page002.xpg", 2);
    EXPECT_EQ(album.getSizeForTemplateIndication(true), 2);
    EXPECT_EQ(album.getAtForTemplateIndication(false, 1), "/p/Page003.xpg");
    EXPECT_EQ(album.getAtForTemplateIndication(true, 9), "");
}

TEST_F(AlbumModelTest, CodedFormRoundTrips)
{
    CAlbumManager album;
    album.setVersion("3.1");
    album.setAlbumWidth(1200);
    album.setProjPath("/home/u/Albums");
    album.setProjName("Summer");
    album.setAlbumFirstPgPosition(true);
    album.setLastPageNo(17);
    album.setNoOfPhotos(42);
    FOLArchiveWriter writer;
    album.encodeWithCoder(writer);
    FOLArchiveReader reader;
    ASSERT_TRUE(reader.fromBytes(writer.toBytes()));
    // Read into a new album, so the values checked below can only come from the archive.
    CAlbumManager read;
    ASSERT_TRUE(read.initWithCoder(reader));
    EXPECT_EQ(read.getPrevoiusProjVersion(), "3.1");
    EXPECT_EQ(read.getAlbumWidth(), 1200);
    EXPECT_EQ(read.get_LBM_ParentPath(), "/home/u/Albums");
    EXPECT_EQ(read.getProjectName(), "Summer");
    EXPECT_TRUE(read.isFirstPagePosInRight());
    EXPECT_EQ(read.getLastPageNo(), 17);
    EXPECT_EQ(read.getNoOfPhotosUsedInAlbum(), 42);

    // A damaged archive leaves the album as it was.
    std::vector<uint8_t> bytes = writer.toBytes();
    bytes.resize(bytes.size() - 3);
    FOLArchiveReader damaged;
    // The shortened bytes may be refused here or only while the album is decoded. Both are
    // accepted, but if decoding is reached it has to fail and keep the earlier values, such as 17.
    if (damaged.fromBytes(bytes)) {
        EXPECT_FALSE(read.initWithCoder(damaged));
        EXPECT_EQ(read.getLastPageNo(), 17);
    }
}

TEST_F(AlbumModelTest, VersionComesFromTheRunningProgram)
{
    // Inherits the constructors and replaces only the version, so the album sees a running program
    // with a known number.
    struct VersionedContext : CHeadlessApplicationContext {
        using CHeadlessApplicationContext::CHeadlessApplicationContext;
        std::string applicationVersion() const override { return "4.0.2"; }
    } context(CHeadlessApplicationContext::Options{.applicationFolder = FOL_TEST_APP_DIR,
                                                   .profileFolder = m_dir.path().toStdString()});
    CApplicationContext::setShared(&context);
    CAlbumManager album;
    album.setVersion("1.0");
    EXPECT_EQ(album.getPrevoiusProjVersion(), "1.0");
    // The order of these checks matters. getVersion answers with the program's version and also
    // stores it, so the previous version reads 1.0 before this call and 4.0.2 after it.
    EXPECT_EQ(album.getVersion(), "4.0.2");
    EXPECT_EQ(album.getPrevoiusProjVersion(), "4.0.2");
    // The local context dies at the end of this body, before TearDown runs, so the fixture's own
    // context is published again first.
    CApplicationContext::setShared(&m_context);
}
