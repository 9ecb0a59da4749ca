// The template windows' folder model on a folder made by the test.
#include "FOLTemplateFolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs the template folder model against real files and checks both what it returns and what is
// then on disk. Each test gets its own fixture, and so a temporary application folder that starts
// empty and is removed afterwards. A test first builds its tree with the two helpers or with
// ensureFolders, then calls the model. The file helper writes each file's own relative path into
// it, so a later read shows which file the bytes came from.
class TemplateFolders : public ::testing::Test {
protected:
    QTemporaryDir app;
    // Must stay declared after app: members are initialised in declaration order, and this one
    // takes app's path.
    FOLTemplateFolders folders{app.path()};

    // Must return void because ASSERT_TRUE leaves by a plain return. That return ends only this
    // helper: the test is marked failed but carries on. The file is closed when f goes out of
    // scope, so its bytes are written before the caller goes on.
    void touch(const QString& relative)
    {
        QDir(app.path()).mkpath(QFileInfo(relative).path());
        QFile f(app.filePath(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(relative.toUtf8());
    }
    void mkdir(const QString& relative) { ASSERT_TRUE(QDir(app.path()).mkpath(relative)); }
};

} // namespace

TEST_F(TemplateFolders, PathsAndTheFavouritesFolders)
{
    EXPECT_EQ(folders.templatesPath(), app.filePath(QStringLiteral("Templates")));
    EXPECT_EQ(folders.favouritesPath(), app.filePath(QStringLiteral("Templates/Favorites")));
    EXPECT_EQ(FOLTemplateFolders::catTypeFolder(FOLTemplateFolders::Templates), QStringLiteral("Templates"));
    EXPECT_EQ(FOLTemplateFolders::catTypeFolder(FOLTemplateFolders::Favourites), QStringLiteral("Templates/Favorites"));
    // The four path checks above need no folder on disk; the listings below read the disk, so the
    // folders are made first.
    ASSERT_TRUE(folders.ensureFolders());
    EXPECT_TRUE(QFileInfo(app.filePath(QStringLiteral("Templates/Favorites/My Favorites"))).isDir());
    EXPECT_EQ(folders.titles(), QStringList{"Favorites"});
    EXPECT_EQ(folders.categories(QStringLiteral("Favorites")), QStringList{"My Favorites"});

    // A file where the templates folder should be: reported.
    QTemporaryDir other;
    // A plain file holding the name "Templates" keeps a directory of that name from being made.
    QFile blocker(other.filePath(QStringLiteral("Templates")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString error;
    EXPECT_FALSE(FOLTemplateFolders(other.path()).ensureFolders(&error));
    // Only the start of the message, the path concerned, is fixed; the wording after it may
    // change.
    EXPECT_TRUE(error.startsWith(other.filePath(QStringLiteral("Templates"))));
}

TEST_F(TemplateFolders, AtFoldersAreListedWithoutTheirAtAndFoundAgain)
{
    mkdir(QStringLiteral("Templates/Wedding/Classic"));
    mkdir(QStringLiteral("Templates/Wedding/@Hidden"));
    mkdir(QStringLiteral("Templates/@Secret/Inside"));
    mkdir(QStringLiteral("Templates/LUMIO Vistara/Demo Gold"));
    // A plain file among the category folders, which must not be listed as a category.
    touch(QStringLiteral("Templates/Wedding/notes.txt"));
    // Made before a.XTP, so the order expected below comes from sorting by name and not from
    // creation. The file a.xtp.jpg ends in "jpg" and is left out.
    touch(QStringLiteral("Templates/Wedding/@Hidden/b.xtp"));
    touch(QStringLiteral("Templates/Wedding/@Hidden/a.XTP"));
    touch(QStringLiteral("Templates/Wedding/@Hidden/a.xtp.jpg"));
    // "@Secret" sorts as "Secret", between L and W; sorted with its "@" it would come first, since
    // that character precedes the letters.
    EXPECT_EQ(folders.titles(), QStringList({"LUMIO Vistara", "Secret", "Wedding"}));
    EXPECT_EQ(folders.categories(QStringLiteral("Wedding")), QStringList({"Classic", "Hidden"}));
    // A title listed without its "@" is looked up under the listed name: no categories.
    EXPECT_EQ(folders.categories(QStringLiteral("Secret")), QStringList());
    // "Missing" exists in neither form and still yields the "@" path, so a returned path does not
    // prove that the folder exists. The empty category becomes kDefaultCategory, which has no
    // folder under this title and so gets the "@" too.
    const struct {
        const char* title;
        const char* category;
        const char* folder;
    } cases[] = {
        {"Wedding", "Classic", "Templates/Wedding/Classic"},
        {"Wedding", "Hidden", "Templates/Wedding/@Hidden"},
        {"Wedding", "Missing", "Templates/Wedding/@Missing"},
        {"LUMIO Vistara", "", "Templates/LUMIO Vistara/@LUMIO Vistara"},
        {"LUMIO Vistara", "Demo Gold", "Templates/LUMIO Vistara/Demo Gold"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(folders.categoryFolder(QLatin1String(c.title), QLatin1String(c.category)), app.filePath(QLatin1String(c.folder)))
            << c.title << "/" << c.category;
    const QString hidden = app.filePath(QStringLiteral("Templates/Wedding/@Hidden"));
    EXPECT_EQ(FOLTemplateFolders::templateFiles(hidden), QStringList({hidden + "/a.XTP", hidden + "/b.xtp"}));
}

TEST_F(TemplateFolders, TypedNamesAreOneSafeFileName)
{
    // An unusable name gives an empty file name, not a bare ".xtp". The tab sits inside its name,
    // where trimming cannot remove it, so it is refused as a control character.
    const struct {
        const char* typed;
        const char* safe;
        const char* file;
    } cases[] = {
        {"Summer", "Summer", "Summer.xtp"},
        {"  Summer 2026 ", "Summer 2026", "Summer 2026.xtp"},
        {"page.XTP", "page.XTP", "page.XTP"},
        {"page.xtp.bak", "page.xtp.bak", "page.xtp.bak.xtp"},
        {"../evil", "", ""},
        {"a/b", "", ""},
        {"a\\b", "", ""},
        {"..", "", ""},
        {".", "", ""},
        {"   ", "", ""},
        {"tab\there", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FOLTemplateFolders::safeName(QString::fromUtf8(c.typed)), QString::fromUtf8(c.safe)) << c.typed;
        EXPECT_EQ(FOLTemplateFolders::chkFile(QString::fromUtf8(c.typed)), QString::fromUtf8(c.file)) << c.typed;
    }
}

TEST_F(TemplateFolders, NewFavouriteCategories)
{
    ASSERT_TRUE(folders.ensureFolders());
    using O = FOLTemplateFolders::Outcome;
    EXPECT_EQ(folders.newFavouriteCategory(QStringLiteral("Trips")), O::Done);
    EXPECT_TRUE(QFileInfo(app.filePath(QStringLiteral("Templates/Favorites/Trips"))).isDir());
    // Trimming comes before the look at the disk, so " Trips " meets the folder just made.
    EXPECT_EQ(folders.newFavouriteCategory(QStringLiteral(" Trips ")), O::Exists);
    EXPECT_EQ(folders.newFavouriteCategory(QStringLiteral("My Favorites")), O::Exists);
    QString error;
    EXPECT_EQ(folders.newFavouriteCategory(QStringLiteral("../Outside"), &error), O::Invalid);
    EXPECT_FALSE(error.isEmpty());
    // From the favourites folder, "../Outside" would land here, one level up.
    EXPECT_FALSE(QFileInfo::exists(app.filePath(QStringLiteral("Templates/Outside"))));
    EXPECT_EQ(folders.categories(QStringLiteral("Favorites")), QStringList({"My Favorites", "Trips"}));
}

TEST_F(TemplateFolders, PastingIntoItsOwnCategoryMakesOneCopy)
{
    touch(QStringLiteral("Templates/Favorites/My Favorites/page.xtp"));
    mkdir(QStringLiteral("Templates/Favorites/Trips"));
    const QString mine = app.filePath(QStringLiteral("Templates/Favorites/My Favorites"));
    const QString source = mine + QStringLiteral("/page.xtp");
    using O = FOLTemplateFolders::Outcome;
    QString target;
    EXPECT_EQ(FOLTemplateFolders::pasteTemplate(source, mine, &target), O::Done);
    EXPECT_EQ(target, mine + QStringLiteral("/Copy of page.xtp"));
    // The same paste again leaves the folder as it is.
    EXPECT_EQ(FOLTemplateFolders::pasteTemplate(source, mine, &target), O::Exists);
    // The source and its single copy; a second, differently named copy would make three.
    EXPECT_EQ(QDir(mine).entryList(QDir::Files).size(), 2);
    // Into another category: the same name.
    const QString trips = app.filePath(QStringLiteral("Templates/Favorites/Trips"));
    EXPECT_EQ(FOLTemplateFolders::pasteTemplate(source, trips, &target), O::Done);
    EXPECT_EQ(target, trips + QStringLiteral("/page.xtp"));
    QFile copied(target);
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), QByteArray("Templates/Favorites/My Favorites/page.xtp"));
    // A source that is gone is reported.
    QString error;
    // No gone.xtp exists in the target folder either, so the answer is Failed because of the
    // source and not Exists.
    EXPECT_EQ(FOLTemplateFolders::pasteTemplate(mine + QStringLiteral("/gone.xtp"), trips, &target, &error), O::Failed);
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(TemplateFolders, ReplacingAnExistingFileIsAllOrNothing)
{
    // Both files have the same name but different contents, so the read below tells the new bytes
    // from the old.
    touch(QStringLiteral("a/new.xtp"));
    touch(QStringLiteral("b/new.xtp"));
    const QString source = app.filePath(QStringLiteral("a/new.xtp"));
    const QString target = app.filePath(QStringLiteral("b/new.xtp"));
    using O = FOLTemplateFolders::Outcome;
    ASSERT_EQ(FOLTemplateFolders::replaceWithCopy(source, target), O::Done);
    QFile replaced(target);
    ASSERT_TRUE(replaced.open(QIODevice::ReadOnly));
    EXPECT_EQ(replaced.readAll(), QByteArray("a/new.xtp"));
    // The copy is first made beside the target, so a leftover from that step would show up in this
    // list.
    EXPECT_EQ(QDir(app.filePath(QStringLiteral("b"))).entryList(QDir::Files), QStringList{"new.xtp"});
    // A copy onto itself changes nothing; a source that is gone leaves the target.
    EXPECT_EQ(FOLTemplateFolders::replaceWithCopy(target, target), O::Done);
    QString error;
    EXPECT_EQ(FOLTemplateFolders::replaceWithCopy(app.filePath(QStringLiteral("a/gone.xtp")), target, &error), O::Failed);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(target));
    // The failed attempt must leave no partial file behind either.
    EXPECT_EQ(QDir(app.filePath(QStringLiteral("b"))).entryList(QDir::Files), QStringList{"new.xtp"});
}
