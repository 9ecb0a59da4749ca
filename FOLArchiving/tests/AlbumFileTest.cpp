/*
 * Tests that an album file survives writing and reading, and how the reader treats odd, damaged or
 * hostile input. The tests share the AlbumFixture folder and a single file name, Trip.xlb: some
 * let FOLArchiver write it from a filled album, others put hand-written XML there through
 * readText(). FOLUnarchiver then reads it back, and the checks look at the album, at problems()
 * for what was repaired or refused, and at lastError() when no album came back. The application
 * context is a further input, since the setup page size and the parent-album mode live there and
 * not in the album.
 */
#include "AlbumFixture.h"
#include "../../platform/tests/FOLHostileXml.h"
#include "CAlbumConfigData.h"
#include "FOLXmlArchiver.h"
#include "FOLXmlUnarchiver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

namespace {

std::shared_ptr<GridLine> line(float at, int direction, bool locked)
{
    auto l = std::make_shared<GridLine>();
    l->setGirddLine_Direction(direction);
    l->setGirddLine_Start_Point({at, -100.25f});
    l->setGirddLine_End_Point({at, 100.5f});
    // The rectangle surrounds the segment: five units to either side of it, and 200.75 high, the
    // distance from -100.25 to 100.5. These fractions are exact in a float, so a point can be
    // compared with == after the round trip.
    l->setGirddLineRect(FOLMakeRect(at - 5, -100.25f, 10, 200.75f));
    l->setGridLineLock(locked);
    return l;
}

void chooseProduct(CAlbumConfigData& chosen, const QString& description)
{
    CConfig config;
    // The description is what the tests recognise a product by, through GetProduct(); index and
    // page count are the same for each product made here.
    config.SetIndexConfig("2");
    config.SetDescription(description);
    chosen.SetConfigObj(&config);
    chosen.SetNoOfPages(24);
}

// An album with a value in every field the album file stores.
void fill(CAlbumManager& album)
{
    album.setDPI(300);
    album.setAlbumUnit(2);
    album.setAlbumWidth(2480);
    album.setAlbumHeight(1754);
    // The fraction matters: the file keeps 210, so a writer that rounded would give 211 and be
    // noticed.
    album.setOriginalAlbumWidth(210.75f);
    album.setOriginalAlbumHeight(148.5f);
    album.setAlbumLeftMargin(35);
    album.setAlbumTopMargin(40);
    // Cover margins differ from the page margins 35 and 40, so that a mix-up of the two shows in
    // the written file.
    album.setCoverPageLeftMargin(90);
    album.setCoverPageTopMargin(95);
    album.setAlbumOutlineWidth(3);
    album.setDescription(QStringLiteral("A5 quer – Größe"));
    album.setAlbumOutlineColor(QColor::fromRgbF(0.5f, 0.25f, 1, 1));
    album.setAlbumFirstPgPosition(true);
    album.setIsPanaromic(true);
    album.setNoOfPages(24);
    album.setNoOfCopies(2);
    // Has one decimal more than the file keeps, to show that the spine is rounded to 3.46.
    album.setSpineWidth(3.456f);
    album.setBindWidth(1.5f);
    album.setHasCoverPage(true);
    album.setHasParentAlbums(true);
    album.setCoverPageWidth(5000);
    album.setCoverPageHeight(1800);
    // Pages 1 and 2 must exist already, so the album has to go through makeAlbum() before it is
    // filled.
    album.getActiveAlbumPage(1)->addActivePageGridLine(line(12.5f, 1, true));
    album.getActiveAlbumPage(1)->addActivePageGridLine(line(-40, 0, false));
    album.getActiveAlbumPage(2)->setApplyAlbumManagerSettings(false);
    album.setNoOfPhotosAt(0, 1);
    album.setNoOfPhotosAt(1, 4);
    album.setNoOfPhotosAt(2, 2);
    // The same photo is added twice on purpose, so that the full file list and the list of unique
    // photos are both compared with a repeated path in play.
    album.addToFileList(QStringLiteral("/photos/a.jpg"), true);
    album.addToFileList(QStringLiteral("/photos/a.jpg"), true);
    album.addToFileList(QStringLiteral("/masks/m.png"), false);
    // Added in the order old, new. The list puts the newest first, and the round trip must not
    // turn that order round.
    album.addFileToFavPhotoList(QStringLiteral("/photos/old.jpg"));
    album.addFileToFavPhotoList(QStringLiteral("/photos/new.jpg"));
    album.addAlbumGridLine(line(300, 1, false));
    album.appendOrReplaceTemplate(QStringLiteral("Tpl/Two.xtp"), QStringLiteral("/x/Trip/Page002.xpg"), 0);
    album.setNoOfPhotos(7);
}

} // namespace

class AlbumFile : public AlbumFixture {
protected:
    QString albumPath() const { return folder() + QStringLiteral("/Trip.xlb"); }

    // Writes the album text and reads it back.
    std::unique_ptr<CAlbumManager> readText(const QByteArray& xml, FOLUnarchiver& reader, CAlbumConfigData* chosen)
    {
        // The text goes through a real file because the reader takes a path and derives the
        // project folder from it. A null chosen is passed where the product does not matter.
        writeFile(albumPath(), xml);
        return reader.unarchiveAlbum(albumPath(), chosen);
    }
};

TEST_F(AlbumFile, ThreePagesWrittenReadAndWrittenAgainAreIdentical)
{
    m_context.setCurrentAlbumIndex(0);  // the cover is current: its margins must not leak
    // Kept in the context, not in the album, yet written to the file; the values are expected
    // again after reading.
    m_context.setAlbumSetupPageSize(827, 583);
    CAlbumManager album;
    makeAlbum(album);
    fill(album);
    CAlbumConfigData chosen;
    chooseProduct(chosen, QStringLiteral("Fotobuch"));
    FOLArchiver writer;
    ASSERT_TRUE(writer.archiveAlbum(album, chosen, albumPath())) << writer.lastError();
    const QByteArray first = readFile(albumPath());
    // Pins the first bytes of the file, including the blank before "?>" and the line break after
    // the declaration.
    EXPECT_TRUE(first.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<Album xmlns:xsi="));
    // Two kinds of loss are fixed by these checks: 3.456 is rounded to 3.46, while 210.75 is cut
    // to 210. The left margin must be the page's 35 and not the cover's 90, although the cover is
    // the current page.
    EXPECT_TRUE(first.contains("<SpineWidth>3.46</SpineWidth>"));
    EXPECT_TRUE(first.contains("<OriginalWidth>210</OriginalWidth>"));
    EXPECT_TRUE(first.contains("<LeftMargin>35</LeftMargin>"));

    // Cleared so that the 827 and 583 expected below can only have come from the file.
    m_context.setAlbumSetupPageSize(0, 0);
    CAlbumConfigData readProduct;
    FOLUnarchiver reader;
    auto read = reader.unarchiveAlbum(albumPath(), &readProduct);
    ASSERT_TRUE(read) << reader.lastError();
    EXPECT_TRUE(reader.problems().isEmpty()) << reader.problems().join('\n').toStdString();
    EXPECT_EQ(readProduct.GetProduct(), "Fotobuch");
    EXPECT_EQ(m_context.albumSetupPageWidth(), 827);
    EXPECT_EQ(m_context.albumSetupPageHeight(), 583);

    // Field by field, with the differences the format has.
    EXPECT_EQ(read->getPageSettings().getLeftMargin(), 35);
    EXPECT_EQ(read->getPageSettings().getTopMargin(), 40);
    // Compared with the cut value and not with the source album, which still holds 210.75.
    EXPECT_EQ(read->getOriginalAlbumWidth(), 210.0f);
    EXPECT_FLOAT_EQ(read->spineWidth(), 3.46f);
    EXPECT_EQ(read->getDescription(), album.getDescription());
    EXPECT_EQ(read->getDPI(), 300);
    EXPECT_EQ(read->getAlbumUnit(), 2);
    EXPECT_EQ(read->getAlbumWidth(), 2480);
    EXPECT_EQ(read->getAlbumOutlineWidth(), 3);
    // Compared as rgba() values, eight bits per channel, because the original float components
    // need not come back exactly.
    EXPECT_EQ(read->getAlbumOutlineColor().rgba(), album.getAlbumOutlineColor().rgba());
    EXPECT_TRUE(read->getAlbumFirstPgPosition() && read->isPanaromic() && read->hasCoverPage() && read->hasParentAlbum());
    EXPECT_EQ(read->noOfCopies(), 2);
    EXPECT_EQ(read->coverPageWidth(), 5000);
    EXPECT_EQ(read->get_LBM_ParentPath(), folder());
    EXPECT_EQ(read->getProjectName(), "Trip");
    // ASSERT and not EXPECT, since the page indexes used below would be out of range with fewer
    // pages. The grid line count is guarded in the same way.
    ASSERT_EQ(read->getNoOfAlbumPages(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(read->getPageNameFromLst(i), album.getPageNameFromLst(i));
    EXPECT_FALSE(read->getActiveAlbumPage(2)->applyAlbumManagerSettings());
    ASSERT_EQ(read->getActiveAlbumPage(1)->getPageGridLinesCount(), 2);
    EXPECT_EQ(read->getActiveAlbumPage(1)->getGridLineObject(0)->getGirddLine_Start_Point(), (FOLPoint{12.5f, -100.25f}));
    EXPECT_TRUE(read->getActiveAlbumPage(1)->getGridLineObject(0)->getGridLineLock());
    EXPECT_EQ(read->getNoOfPhotos(), album.getNoOfPhotos());
    EXPECT_EQ(read->getFileList(), album.getFileList());
    EXPECT_EQ(read->getUniquePhotoList(), album.getUniquePhotoList());
    // The favourites come back in their order, newest first, not reversed.
    EXPECT_EQ(read->getAtOfFavFileName(0), "/photos/new.jpg");
    EXPECT_EQ(read->getAtOfFavFileName(1), "/photos/old.jpg");
    EXPECT_EQ(read->getAlbumGridLinesCount(), 1);
    EXPECT_EQ(read->getAtForTemplateIndication(true, 0), "Tpl/Two.xtp");
    EXPECT_EQ(read->getAtForTemplateIndication(false, 0), "/x/Trip/Page002.xpg");
    EXPECT_EQ(read->getNoOfPhotosUsedInAlbum(), 7);
    EXPECT_EQ(read->getLastPageNo(), 3);

    // Writing the album that was read must give the same bytes. The losses happen in the first
    // write only: 3.46 and 210 are stable when written again.
    ASSERT_TRUE(writer.archiveAlbum(*read, readProduct, albumPath())) << writer.lastError();
    EXPECT_EQ(readFile(albumPath()), first);
}

TEST_F(AlbumFile, AFailedWriteIsReportedAndLeavesThePreviousFileWhole)
{
    CAlbumManager album;
    makeAlbum(album);
    CAlbumConfigData chosen;
    // Something recognisable is put in place first, so the test can tell an untouched file from a
    // truncated or half-written one.
    writeFile(albumPath(), "previous album");
    FOLArchiver writer;
    {
        // The inner block ends the FullDisk object before the folder is examined, so the checks
        // below do not run under it.
        FullDisk full;
        EXPECT_FALSE(writer.archiveAlbum(album, chosen, albumPath()));
    }
    EXPECT_NE(writer.lastError().find("Trip.xlb"), std::string::npos) << writer.lastError();
    EXPECT_EQ(readFile(albumPath()), "previous album");
    // Hidden files are listed too, so a temporary file left behind by the failed write would be
    // found.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList{"Trip.xlb"});
    // A folder that is not there.
    EXPECT_FALSE(writer.archiveAlbum(album, chosen, folder() + QStringLiteral("/gone/Trip.xlb")));
}

TEST_F(AlbumFile, ReaderRules)
{
    // Builds a whole album file around a body. The names of the root and the manager element are
    // parameters because one case shows that the reader does not depend on them. The product
    // description is the same each time and is checked for each case.
    const auto albumXml = [](const char* root, const char* manager, const char* body) {
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" ?><%1><%2>%3</%2><ConfigData>"
                              "<SelectedConfig><Description>From file</Description></SelectedConfig></ConfigData></%1>")
            .arg(QString::fromLatin1(root), QString::fromLatin1(manager), QString::fromUtf8(body))
            .toUtf8();
    };
    const char* page = "<AlbumPage><Index>%1</Index><PgDtls><AlbumPageName>%2</AlbumPageName>"
                       "<ApplyAlbumMngrStngs>false</ApplyAlbumMngrStngs></PgDtls></AlbumPage>";
    const auto entry = [page](int index, const char* name) {
        return QString::fromLatin1(page).arg(index).arg(QString::fromLatin1(name)).toStdString();
    };
    // The body is a std::string because several cases join it from entry() results; the other
    // texts are literals. Each check returns void, as the ASSERT macros require, and a failed
    // ASSERT in it leaves only that check.
    struct Case {
        const char* name;
        const char* root;
        const char* manager;
        std::string body;
        std::function<void(const CAlbumManager&, const QStringList& problems)> check;
    };
    const std::vector<Case> cases = {
        {"foreign root and manager names", "Book", "Model",
         "<PageSetting><DPI>150</DPI><Width>800</Width></PageSetting>"
         "<ActiveAlbumPages>" + entry(0, "Page001") + "</ActiveAlbumPages>",
         [](const CAlbumManager& a, const QStringList&) {
             EXPECT_EQ(a.getDPI(), 150);
             EXPECT_EQ(a.getAlbumWidth(), 800);
             EXPECT_EQ(a.getPageNameFromLst(0), "Page001");
         }},
        {"the first page setting is the DPI whatever its name", "Album", "AlbumManager",
         "<PageSetting><Unit>2</Unit><Height>700</Height></PageSetting>",
         [](const CAlbumManager& a, const QStringList&) {
             // Unit comes first in the page setting, so its 2 is taken as the DPI and the unit
             // itself stays at 0. The Height after it is still read by name.
             EXPECT_EQ(a.getDPI(), 2);
             EXPECT_EQ(a.getAlbumUnit(), 0);
             EXPECT_EQ(a.getAlbumHeight(), 700);
         }},
        {"an entry without index is skipped", "Album", "AlbumManager",
         "<ActiveAlbumPages>" + entry(0, "Page001") +
             "<AlbumPage><PgDtls><AlbumPageName>Lost</AlbumPageName></PgDtls></AlbumPage>" + entry(1, "Page003") +
             "</ActiveAlbumPages>",
         [](const CAlbumManager& a, const QStringList& problems) {
             // The nameless position does not count: "Lost" is dropped, and Page003 with index 1
             // directly follows Page001. Skipping it is not reported as a problem.
             ASSERT_EQ(a.getNoOfAlbumPages(), 2);
             EXPECT_EQ(a.getPageNameFromLst(1), "Page003");
             EXPECT_FALSE(a.getActiveAlbumPage(1)->applyAlbumManagerSettings());
             EXPECT_TRUE(problems.isEmpty());
         }},
        {"a taken index is reported and its page kept last", "Album", "AlbumManager",
         "<ActiveAlbumPages>" + entry(0, "Page001") + entry(1, "Page002") + entry(1, "Page009") + entry(2, "Page003") +
             "</ActiveAlbumPages><NoOfPhotoList><NoOfPhotos><Index>2</Index><Count>5</Count></NoOfPhotos>"
             "<NoOfPhotos><Index>1</Index></NoOfPhotos></NoOfPhotoList>",
         [](const CAlbumManager& a, const QStringList& problems) {
             // The indexes in the file are 0, 1, 1 and 2. Page002 came first and keeps 1, Page003
             // keeps 2, and Page009 moves behind them to 3 instead of being lost.
             ASSERT_EQ(a.getNoOfAlbumPages(), 4);
             EXPECT_EQ(a.getPageNameFromLst(1), "Page002");
             EXPECT_EQ(a.getPageNameFromLst(2), "Page003");
             EXPECT_EQ(a.getPageNameFromLst(3), "Page009");
             // Each of the four pages has a photo count. Page 2 gets its 5, page 1 has an entry
             // without a Count and gets 0, and pages 0 and 3 have no entry and get 0 as well.
             EXPECT_EQ(a.getNoOfPhotos(), (std::map<int, int>{{0, 0}, {1, 0}, {2, 5}, {3, 0}}));
             ASSERT_EQ(problems.size(), 1);
             EXPECT_TRUE(problems[0].contains("Page009"));
         }},
        {"page names that leave the album's folder are refused", "Album", "AlbumManager",
         "<ActiveAlbumPages>" + entry(0, "../../etc/passwd") + entry(1, "Page002") + entry(2, "..") +
             entry(3, "a\\b") + "</ActiveAlbumPages>",
         [](const CAlbumManager& a, const QStringList& problems) {
             // Refused are a path leading upwards, the bare ".." and a name with a backslash.
             // Page002 had index 1 and becomes page 0, which accounts for the fourth problem.
             ASSERT_EQ(a.getNoOfAlbumPages(), 1);
             EXPECT_EQ(a.getPageNameFromLst(0), "Page002");
             EXPECT_EQ(problems.size(), 4);  // three refused, and the renumbering
         }},
        {"a favourite listed twice is listed once, in file order", "Album", "AlbumManager",
         "<FavoritePhotoList><FavPhFileName>/b.jpg</FavPhFileName><FavPhFileName>/a.jpg</FavPhFileName>"
         "<FavPhFileName>/b.jpg</FavPhFileName><FavPhFileName></FavPhFileName></FavoritePhotoList>",
         [](const CAlbumManager& a, const QStringList&) {
             // Four entries shrink to two: the second "/b.jpg" is a repeat and the last one is
             // empty. The first occurrence decides the place.
             EXPECT_EQ(a.getNoFavPhotosInAlbum(), 2);
             EXPECT_EQ(a.getAtOfFavFileName(0), "/b.jpg");
             EXPECT_EQ(a.getAtOfFavFileName(1), "/a.jpg");
         }},
        {"an empty list and a missing one are both empty", "Album", "AlbumManager", "<FileList/>",
         [](const CAlbumManager& a, const QStringList&) { EXPECT_TRUE(a.getFileList().isEmpty()); }},
    };
    for (const Case& c : cases) {
        // Names the case in the output of a failure, since all cases run through the same lines.
        SCOPED_TRACE(c.name);
        // A new reader and product per case, so that neither problems nor a product from an
        // earlier case can satisfy a check.
        FOLUnarchiver reader;
        CAlbumConfigData chosen;
        const auto album = readText(albumXml(c.root, c.manager, c.body.c_str()), reader, &chosen);
        // Without an album the check would dereference null, so a failure here ends the test and
        // the remaining cases do not run.
        ASSERT_TRUE(album) << reader.lastError();
        EXPECT_EQ(chosen.GetProduct(), "From file");
        c.check(*album, reader.problems());
    }
}

// Favourites are paths to place: they keep their case; one an older file stored upper-cased
// is found where a file of that name lies, and one whose file is nowhere keeps its path.
TEST_F(AlbumFile, FavouritesKeepTheirCaseAndUpperCasedOnesFindTheirFile)
{
    const QString beach = folder() + QStringLiteral("/Trip Photos/Beach.jpg");
    QDir().mkpath(folder() + QStringLiteral("/Trip Photos"));
    // Creates an empty file; only its presence under this name matters to the lookup, not its
    // content. The temporary QFile closes it at the end of the statement.
    QFile(beach).open(QIODevice::WriteOnly);
    struct Case {
        QString stored;
        QString read;
    };
    // A favourite of mixed case whose file is gone is not another file that differs in case.
    const QString gone = folder() + QStringLiteral("/Trip Photos/beach.jpg");
    // Stored form and expected form side by side: a path that is right already, the same path in
    // upper case throughout, which must lead back to the real file, and a mixed-case path with no
    // file behind it, which must stay as it is although Beach.jpg lies in the same folder.
    for (const Case& c : {Case{beach, beach}, Case{beach.toUpper(), beach}, Case{gone, gone},
                          Case{QStringLiteral("/media/Not Mounted/Sea.JPG"), QStringLiteral("/media/Not Mounted/Sea.JPG")},
                          // A relative path names a file of the application folder.
                          Case{QStringLiteral("Relative/Sea.jpg"),
                               QString::fromStdString((CApplicationContext::shared()->getApplicationPath() / "Relative/Sea.jpg").string())}}) {
        SCOPED_TRACE(c.stored.toStdString());
        FOLUnarchiver reader;
        // Each file lists the favourite twice, once as stored and once as expected. Only if the
        // reader resolves both to the same path does the count below come out as one.
        const auto album = readText(QStringLiteral("<Album><AlbumManager><FavoritePhotoList><FavPhFileName>%1</FavPhFileName>"
                                                   "<FavPhFileName>%2</FavPhFileName></FavoritePhotoList></AlbumManager></Album>")
                                        .arg(c.stored, c.read)
                                        .toUtf8(),
                                    reader, nullptr);
        ASSERT_TRUE(album) << reader.lastError();
        ASSERT_EQ(album->getNoFavPhotosInAlbum(), 1) << "the same file is one favourite";
        EXPECT_EQ(album->getAtOfFavFileName(0), c.read);
        // The lookup has to find the favourite under the resolved path, not only under the text
        // that stood in the file.
        EXPECT_TRUE(album->isFileUsedInFavorites(c.read));
    }
}

TEST_F(AlbumFile, ProjectFolderFollowsTheFile)
{
    // A spelling of the folder that differs in letter case alone. Lower case is used unless the
    // folder is already all lower case; then upper case is, so that the two differ.
    const QString lower = folder().toLower() == folder() ? folder().toUpper() : folder().toLower();
    struct Case {
        QString stored;
        QString expected;
    };
    // A stored path to another place gives way to the folder the file was read from, and so does
    // an empty one. A path that differs only in case counts as the same folder and is kept as
    // stored.
    for (const Case& c : {Case{"/somewhere/else", folder()}, Case{lower, lower}, Case{"", folder()}}) {
        SCOPED_TRACE(c.stored.toStdString());
        FOLUnarchiver reader;
        const auto album = readText(QStringLiteral("<Album><AlbumManager><ProjectSetting><Name>Trip</Name><Path>%1</Path>"
                                                   "</ProjectSetting></AlbumManager></Album>")
                                        .arg(c.stored)
                                        .toUtf8(),
                                    reader, nullptr);
        ASSERT_TRUE(album);
        EXPECT_EQ(album->get_LBM_ParentPath(), c.expected);
        // The file path is built on the folder that was chosen, so in the second case it keeps the
        // stored spelling too.
        EXPECT_EQ(album->get_LBM_FilePath(), c.expected + "/Trip.xlb");
    }
    FOLUnarchiver reader;
    const auto album = readText("<Album><AlbumManager><ProjectSetting><Name>../Trip</Name></ProjectSetting>"
                                "</AlbumManager></Album>",
                                reader, nullptr);
    ASSERT_TRUE(album);
    // A project name that contains a path is not shortened to "Trip" but dropped, and the refusal
    // is reported once. The album itself still opens.
    EXPECT_EQ(album->getProjectName(), "");
    EXPECT_EQ(reader.problems().size(), 1);
}

TEST_F(AlbumFile, TheChosenProductIsReplacedOnlyWhenAnAlbumIsOpened)
{
    CAlbumManager album;
    makeAlbum(album);
    CAlbumConfigData written;
    chooseProduct(written, QStringLiteral("In file"));
    // Replaces the 24 set by chooseProduct(), so that the written product and the open one differ
    // in page count as well as in name.
    written.SetNoOfPages(40);
    ASSERT_TRUE(FOLArchiver().archiveAlbum(album, written, albumPath()));

    CAlbumConfigData chosen;
    chooseProduct(chosen, QStringLiteral("Open album"));
    // The open-album dialog reads other albums for their lists.
    ASSERT_TRUE(FOLUnarchiver().unarchiveAlbumForLists(albumPath()));
    // The chosen product was not handed to this call, so these checks show that reading for lists
    // does not reach it some other way.
    EXPECT_EQ(chosen.GetProduct(), "Open album");
    EXPECT_EQ(chosen.GetNoOfPages(), 24);

    // In parent-album mode the product in the file goes to the backup configuration, and the
    // chosen product stays that of the open album.
    m_context.setParentAlbumMode(true);
    ASSERT_TRUE(FOLUnarchiver().unarchiveAlbum(albumPath(), &chosen));
    EXPECT_EQ(chosen.GetProduct(), "Open album");
    ASSERT_TRUE(chosen.getBackUpConfigObj());
    EXPECT_EQ(chosen.getBackUpConfigObj()->GetDescription(), "In file");

    // The same file and the same call, with only the mode changed: now the product in the file
    // replaces the chosen one.
    m_context.setParentAlbumMode(false);
    ASSERT_TRUE(FOLUnarchiver().unarchiveAlbum(albumPath(), &chosen));
    EXPECT_EQ(chosen.GetProduct(), "In file");

    // Not XML: nothing, and the product untouched.
    chooseProduct(chosen, QStringLiteral("Open album"));
    writeFile(albumPath(), "not an album");
    FOLUnarchiver reader;
    EXPECT_FALSE(reader.unarchiveAlbum(albumPath(), &chosen));
    // The message has to name the file, so that the user learns which album could not be opened.
    EXPECT_NE(reader.lastError().find("Trip.xlb"), std::string::npos);
    EXPECT_EQ(chosen.GetProduct(), "Open album");
}

// Nesting hidden from a plain scan is refused before parsing, without a crash.
TEST_F(AlbumFile, HiddenDeepNestingIsRefused)
{
    for (const std::string& text : FOLHostileXmlTexts()) {
        FOLUnarchiver reader;
        EXPECT_EQ(readText(QByteArray::fromStdString(text), reader, nullptr), nullptr);
        // The wording is checked so that a text refused for some other reason, such as an ordinary
        // syntax error, does not pass for one refused because of its depth.
        EXPECT_NE(reader.lastError().find("nested deeper"), std::string::npos) << reader.lastError();
    }
}
