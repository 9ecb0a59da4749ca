/*
 * Checks how a scan of an application folder turns content folders into categories, and how the
 * standard page presets are added. Each test builds a small folder tree in a temporary directory,
 * runs the scan into a fresh CAppInfo and compares the resulting groups, order included. The
 * groups keep their contents between scans of one test, which is what the tests for repeated runs
 * rely on. The preset test needs no folders and works on the settings alone.
 */
#include "CAppInfo.h"
#include "FOLContentCategories.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class ContentFoldersTest : public ::testing::Test {
protected:
    QString path(const QString& relative) const { return m_app.path() + QLatin1Char('/') + relative; }
    void mkdir(const QString& relative) { ASSERT_TRUE(QDir().mkpath(path(relative))); }
    void touch(const QString& relative)
    {
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    void scan() { FOLContentCategories::updateAllCategoriesForPath(m_settings, m_app.path()); }

    // Each category becomes "name|path|filter". The path is made relative to the temporary folder,
    // so the expected texts do not depend on where that folder lies.
    QStringList categories(int kind)
    {
        QStringList out;
        for (const auto& info : m_settings.getCategoryGrp(kind)->list())
            out << info->m_szName + QLatin1Char('|') + QDir(m_app.path()).relativeFilePath(info->m_szPath)
                    + QLatin1Char('|') + info->m_szFilter;
        return out;
    }

    QTemporaryDir m_app;
    CAppInfo m_settings;
};

TEST_F(ContentFoldersTest, ContentFoldersBecomeCategoriesDepthFirst)
{
    // Folder names match whatever their case: "photos" is listed under the name "Photos" but keeps
    // its path as on disk. Group 3 lists the top folder itself, while group 2 lists only what lies
    // below "Backgrounds".
    mkdir("photos/Holiday/Beach");
    touch("photos/Holiday/Beach/a.jpg");
    mkdir("Photos2/Other");  // not a content folder name
    mkdir("Backgrounds/Empty");
    mkdir("Backgrounds/Wood/Dark");
    mkdir("Texture");  // empty: adds nothing
    mkdir("Projects/Album/Pages");
    mkdir("SlideShow/Player.app");
    mkdir("BRUSHES/Stars");
    touch("Masks");  // a file, not a folder
    scan();
    EXPECT_EQ(categories(3), (QStringList{"Photos|photos|*.*", "Holiday|photos/Holiday|*.*",
                                          "Beach|photos/Holiday/Beach|*.*"}));
    EXPECT_EQ(categories(2), (QStringList{"Empty|Backgrounds/Empty|*.*", "Wood|Backgrounds/Wood|*.*",
                                          "Dark|Backgrounds/Wood/Dark|*.*"}));
    EXPECT_TRUE(categories(6).isEmpty());
    // Projects adds only itself; "Album" and "Pages" below it are not walked.
    EXPECT_EQ(categories(11), QStringList{"Projects|Projects|.xlb"});
    EXPECT_EQ(categories(12), QStringList{"SlideShow|SlideShow|*.app"});
    EXPECT_EQ(categories(4), QStringList{"Stars|BRUSHES/Stars|*.*"});
    EXPECT_TRUE(categories(7).isEmpty());
}

TEST_F(ContentFoldersTest, SecondScanAddsNothingAndSameNamesAreNumbered)
{
    mkdir("Backgrounds/Summer/Beach");
    mkdir("Backgrounds/Winter/Beach");
    mkdir("SlideShow/a");
    scan();
    const QStringList first = categories(2);
    // The second "Beach" has another path but the same name, so it becomes "Beach_1".
    EXPECT_EQ(first, (QStringList{"Summer|Backgrounds/Summer|*.*", "Beach|Backgrounds/Summer/Beach|*.*",
                                  "Winter|Backgrounds/Winter|*.*", "Beach_1|Backgrounds/Winter/Beach|*.*"}));
    scan();
    // A scan that did not recognise its own entries by path would add numbered copies here.
    EXPECT_EQ(categories(2), first);
    EXPECT_EQ(categories(12).size(), 1);
}

TEST_F(ContentFoldersTest, LinkLoopsAreNotFollowed)
{
    mkdir("Borders/Gold/Inner");
    std::filesystem::create_directory_symlink(path("Borders").toStdString(), path("Borders/Gold/Inner/up").toStdString());
    std::filesystem::create_directory_symlink(path("Borders/Gold").toStdString(), path("Borders/Again").toStdString());
    // "elsewhere" is not reached on any other way, so its subfolder is listed below the link
    // "Shared".
    mkdir("elsewhere/Linked");
    std::filesystem::create_directory_symlink(path("elsewhere").toStdString(), path("Borders/Shared").toStdString());
    scan();
    // "Again" is a second way into "Gold", already walked: its name is a category, its
    // content is not walked twice; "up" leads back to the start and is not entered.
    EXPECT_EQ(categories(8), (QStringList{"Again|Borders/Again|*.*", "Inner|Borders/Again/Inner|*.*",
                                          "up|Borders/Again/Inner/up|*.*", "Gold|Borders/Gold|*.*",
                                          "Shared|Borders/Shared|*.*", "Linked|Borders/Shared/Linked|*.*"}));
}

TEST_F(ContentFoldersTest, MissingFoldersAddNothing)
{
    // A folder that does not exist and an empty path must both leave the eight groups empty.
    FOLContentCategories::updateAllCategoriesForPath(m_settings, path("absent"));
    FOLContentCategories::updateAllCategoriesForPath(m_settings, QString());
    for (int kind : {2, 3, 4, 6, 7, 8, 11, 12})
        EXPECT_EQ(m_settings.getCategoryGrp(kind)->count(), 0);
}

TEST_F(ContentFoldersTest, StandardPresetsAreAddedOnce)
{
    // This preset differs from a standard one only in the case of "x" and "inches". It counts as
    // the same, so three presets are added instead of four.
    m_settings.albumPgsGrp().insertPgInfo(
        std::make_shared<CAlbumPgInfo>("10.00 x 10.00 (300) - inches", 1, 1, 72, 0, 0, 0));
    FOLContentCategories::updatePresets(m_settings, 0);
    // With 0 as the second argument nothing is added.
    EXPECT_EQ(m_settings.albumPgsGrp().count(), 1);
    FOLContentCategories::updatePresets(m_settings, 1);
    FOLContentCategories::updatePresets(m_settings, 1);
    const auto& list = m_settings.albumPgsGrp().list();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0]->m_nDpi, 72) << "the user's preset stays";
    EXPECT_EQ(list[1]->m_szDescription, "10.00 X 12.00 (300) - Inches");
    EXPECT_EQ(list[3]->m_szDescription, "18.00 X 12.00 (300) - Inches");
    // 18 inches at 300 dpi are 5400 pixels, and 12 inches are 3600.
    EXPECT_EQ(list[3]->m_nWidth, 5400);
    EXPECT_EQ(list[3]->m_nHeight, 3600);
    EXPECT_EQ(list[3]->m_nDpi, 300);
    EXPECT_EQ(list[3]->m_nUnits, 1);
    EXPECT_EQ(list[3]->m_nTopMargin, 90);
    EXPECT_EQ(list[3]->m_nLeftMargin, 90);
}

} // namespace
