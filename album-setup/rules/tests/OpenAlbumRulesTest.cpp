/*
 * Checks the rules behind opening an album and behind the size panel: which files count as albums,
 * what the summary shows, and how typed sizes are limited and kept in proportion. The folder tests
 * build small temporary folders, while the others compare plain numbers and texts. The last test
 * saves an album and reads its lists back, so writer and reader are checked together.
 */
#include "CAlbumManager.h"
#include "CAlbumManagerFiles.h"
#include "FOLOpenAlbumRules.h"
#include "FOLXmlUnarchiver.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Creates the file or empties an existing one, then writes the given number of bytes. A failed
// assertion leaves only this helper; the calling test goes on.
void touch(const QString& path, int bytes = 0)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(bytes, 'x'));
}

} // namespace

TEST(OpenAlbumRules, AlbumListTakesOnlyAlbumFiles)
{
    QTemporaryDir dir;
    for (const char* name : {"$Untitled_Album.xlb", "a.XLB", "b.xlb", "notes.txt"})
        touch(dir.path() + "/" + name);
    // A folder with the album extension must not be listed, and neither are the untitled album nor
    // the name in capitals, which leaves "b".
    QDir(dir.path()).mkpath("c.xlb");
    QDir(dir.path()).mkpath("$Untitled_Album");
    EXPECT_EQ(FOLAlbumNamesInFolder(dir.path()), QStringList({"b"}));
    EXPECT_TRUE(FOLAlbumNamesInFolder(dir.path() + "/missing").isEmpty());
    EXPECT_TRUE(FOLAlbumNamesInFolder(QString()).isEmpty());
}

TEST(OpenAlbumRules, RowsAfterADeleteAndImportOrder)
{
    // The second number is the count before the deletion, so row 4 of 5 is the last.
    EXPECT_EQ(FOLRowAfterDelete(4, 5), 0);  // the last row: back to the first
    EXPECT_EQ(FOLRowAfterDelete(2, 5), 2);  // the same row, now the next album
    // The flag alone sets the order: true gives the highest row first, false the lowest, however
    // the rows came in.
    EXPECT_EQ(FOLImportOrder({4, 2}, true), (std::vector<int>{4, 2}));
    EXPECT_EQ(FOLImportOrder({2, 4}, true), (std::vector<int>{4, 2}));
    EXPECT_EQ(FOLImportOrder({4, 2}, false), (std::vector<int>{2, 4}));
}

TEST(OpenAlbumRules, SummarySizes)
{
    struct Case {
        int unit, dpi, pages;
        const char* text;  // empty: the description is shown
    };
    // 2000 pixels / 300 DPI = 6.67 inches, or 16.93 cm. Pixels need no resolution, so that row
    // works with 0 DPI.
    const Case cases[] = {
        {3, 300, 20, "16.93 X 8.47 Cms"},
        {2, 300, 20, "169.33 X 84.67 MM"},
        {1, 300, 20, "6.67 X 3.33 Inches"},
        {0, 0, 20, "2000.00 X 1000.00 Pixels"},
        {3, 0, 20, ""},   // no DPI: no size to show
        {3, 300, 0, ""},  // no page count
        {7, 300, 20, ""},
    };
    for (const Case& c : cases) {
        const auto size = FOLSummarySize(c.unit, 2000, 1000, c.dpi, c.pages);
        // No size becomes an empty text, which matches the empty rows of the table.
        EXPECT_EQ(size ? FOLSummarySizeText(*size, size->labelKey) : QString(), QString(c.text)) << c.unit;
    }
}

TEST(OpenAlbumRules, FolderSizeIsSixtyFourBitAndFlat)
{
    QTemporaryDir dir;
    touch(dir.path() + "/Page001.xpg", 1500);
    touch(dir.path() + "/Page002.xpg", 500);
    QDir(dir.path()).mkpath("sub");
    touch(dir.path() + "/sub/big", 9000);
    // 1500 + 500; the 9000 bytes in the subfolder do not count.
    EXPECT_EQ(FOLFolderFileBytes(dir.path()), 2000u);
    // A megabyte is 1,000,000 bytes here, so 2000 bytes show as 0.00.
    EXPECT_EQ(FOLSummaryFileSize(2000), "0.00Mb");
    EXPECT_EQ(FOLSummaryFileSize(5'000'000'000ull), "5000.00Mb");  // past 32 bits
}

TEST(SizePanelRules, UnitsRangesAndProportions)
{
    // The panel lists inches, centimetres and millimetres, while the unit numbers run 1, 3, 2. A
    // fourth entry has no unit.
    EXPECT_EQ(FOLPanelUnit(0), 1);
    EXPECT_EQ(FOLPanelUnit(1), 3);
    EXPECT_EQ(FOLPanelUnit(2), 2);
    EXPECT_FALSE(FOLPanelUnit(3));
    EXPECT_FLOAT_EQ(FOLValidateForRange(1234, -999.99f, 999.99f), 999.99f);
    EXPECT_FLOAT_EQ(FOLValidateForRange(-2000, -1000.99f, 1000.99f), -1000.99f);
    // Values inside the range are rounded to two decimals as well.
    EXPECT_FLOAT_EQ(FOLValidateForRange(5.086f, -999.99f, 999.99f), 5.09f);
    // 5.08 x 2.54 cm: a width of 10.16 gives a height of 5.08.
    ASSERT_TRUE(FOLProportionalSide(10.16f, 5.08f, 2.54f));
    EXPECT_FLOAT_EQ(*FOLProportionalSide(10.16f, 5.08f, 2.54f), 5.08f);
    // The result is 10.16 x 2.54 / 5.08, so a zero side gives no proportion and no value.
    EXPECT_FALSE(FOLProportionalSide(10.16f, 0, 2.54f));
    EXPECT_FALSE(FOLProportionalSide(10.16f, 5.08f, 0));
    EXPECT_FALSE(FOLPanelSizeMoved(5.28f, 5.08f));  // 0.2 keeps the shown size
    EXPECT_TRUE(FOLPanelSizeMoved(5.48f, 5.08f));
}

// The summary's lists (used files, unique photos, pages) keep names with characters beyond
// ASCII through a save and the summary's read.
TEST(OpenAlbumRules, SummaryListsKeepNonAsciiNames)
{
    QTemporaryDir dir;
    CAlbumManager album;
    album.setProjPath(dir.path());
    album.setProjName(QStringLiteral("Größe Reise"));
    const QString photo = dir.path() + QStringLiteral("/Fotos/Café Ünter 日本.jpg");
    album.addToFileList(photo, true);  // a photo: also a unique photo
    album.addTailForTemplateIndication(false, QStringLiteral("Seite ñ 1"));
    ASSERT_TRUE(saveProject(album)) << album.lastSaveError().toStdString();
    FOLUnarchiver reader;
    const auto read = reader.unarchiveAlbumForLists(album.get_LBM_FilePath());
    ASSERT_TRUE(read) << reader.lastError();
    EXPECT_EQ(read->getProjectName(), QStringLiteral("Größe Reise"));
    ASSERT_EQ(read->getFileList().size(), 1);
    // Both sides are put in capitals, so the test does not depend on the case in which the list
    // keeps a path.
    EXPECT_EQ(read->getFileList().front().toUpper(), photo.toUpper());
    ASSERT_EQ(read->getUniquePhotoList().size(), 1);
    EXPECT_EQ(read->getUniquePhotoList().front().toUpper(), photo.toUpper());
    EXPECT_EQ(read->getAtForTemplateIndication(false, 0), QStringLiteral("Seite ñ 1"));
}
