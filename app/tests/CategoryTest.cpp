/*
 * Checks how a CCategoryInfoGrp keeps its list of named folders: what it accepts, how it renames,
 * finds and removes, and how it is archived. Names are compared ignoring case and paths exactly,
 * and most of the expectations follow from that. The fixture supplies folders that exist and paths
 * that do not, because inserting by name looks at the disk, while inserting a ready-made
 * CCategoryInfo is used to set up a group without that check. Each case builds its own group, so
 * no order between tests is needed.
 */
#include "CCategoryInfo.h"
#include "FOLArchiver.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class CategoryTest : public ::testing::Test {
protected:
    // A folder that exists, under the test's own temporary folder.
    QString folder(const QString& name)
    {
        const QString path = m_dir.path() + QLatin1Char('/') + name;
        QDir().mkpath(path);
        return path;
    }
    // Nothing creates the "missing" folder, so a path below it does not exist.
    QString missing(const QString& name) { return m_dir.path() + QStringLiteral("/missing/") + name; }

    // Names in the order of the group's list, so a comparison checks the order as well.
    static QStringList names(const CCategoryInfoGrp& group)
    {
        QStringList out;
        for (const auto& info : group.list())
            out << info->m_szName;
        return out;
    }

    QTemporaryDir m_dir;
};

TEST_F(CategoryTest, InsertionValidatesDuplicateNameBeforeFolder)
{
    struct Case {
        const char* what;
        QString name;
        QString path;
        bool allowDuplicate;
        bool slideShow;
        // The returned code and whether the category was added are separate facts: a slide show
        // gets the code of the problem and is added all the same.
        int result;
        bool appended;
    };
    // The third case has both problems at once, a taken name and a missing folder. It must report
    // the duplicate, which shows that the name is looked at first.
    const Case cases[] = {
        {"same name in other case", "travel", folder("B"), false, false, CCategoryInfoGrp::kDuplicate, false},
        {"new name, folder missing", "Beach", missing("Beach"), false, false, CCategoryInfoGrp::kFolderMissing, false},
        {"duplicate name, folder missing", "TRAVEL", missing("x"), false, false, CCategoryInfoGrp::kDuplicate, false},
        {"new name, folder there", "Beach", folder("Beach"), false, false, CCategoryInfoGrp::kValid, true},
        {"slide show appends a duplicate", "Travel", folder("A"), true, true, CCategoryInfoGrp::kDuplicate, true},
        {"slide show appends a missing folder", "Show", missing("s"), true, true, CCategoryInfoGrp::kFolderMissing,
         true},
    };
    for (const Case& c : cases) {
        CCategoryInfoGrp group;
        group.insertCatInfo(std::make_shared<CCategoryInfo>("Travel", folder("A"), "*.*"));
        EXPECT_EQ(group.insertCatInfo(c.name, c.path, "*.*", c.allowDuplicate, c.slideShow), c.result) << c.what;
        EXPECT_EQ(group.count(), c.appended ? 2 : 1) << c.what;
    }
}

TEST_F(CategoryTest, DuplicateTestSkipsItselfOnlyWithoutIsSelf)
{
    CCategoryInfoGrp group;
    auto travel = std::make_shared<CCategoryInfo>("Travel", folder("A"), "*.*");
    group.insertCatInfo(travel);
    // With the second argument true, the category already in the group counts as its own
    // duplicate; with false it is passed over. The third argument marks a slide show, for which
    // nothing is a duplicate.
    EXPECT_TRUE(group.isDuplicateCatInfo(*travel, true, false));
    EXPECT_FALSE(group.isDuplicateCatInfo(*travel, false, false));
    EXPECT_FALSE(group.isDuplicateCatInfo(CCategoryInfo("TRAVEL", "", ""), true, true)) << "slide shows";
    // The path is different, so the name alone decides here.
    EXPECT_TRUE(group.isDuplicateCatInfo(CCategoryInfo("TRAVEL", "/elsewhere", ""), true, false));
}

TEST_F(CategoryTest, RenamingReplacesOnlyItsOwnSuffix)
{
    const QString a = folder("A"), b = folder("B"), c = folder("C");
    struct Case {
        const char* what;
        std::vector<CCategoryInfo> group;
        CCategoryInfo category;
        bool duplicate;
        QString name;
    };
    // Worked through: with Travel in A and Travel_1 in C, a Travel from B finds both names taken
    // by other folders and becomes Travel_2. In the last case Travel_1 already stands for B, so
    // the search stops there and reports a duplicate under that name.
    const Case cases[] = {
        {"a second folder of the name", {{"Travel", a, ""}}, {"Travel", b, ""}, false, "Travel_1"},
        {"the next free number", {{"Travel", a, ""}, {"Travel_1", c, ""}}, {"Travel", b, ""}, false, "Travel_2"},
        {"a name with underscores keeps them", {{"My_Pics", a, ""}, {"My_Pics_1", c, ""}}, {"My_Pics", b, ""}, false,
         "My_Pics_2"},
        {"a numbered name gets a suffix of its own", {{"My_Pics_1", a, ""}}, {"My_Pics_1", b, ""}, false, "My_Pics_1_1"},
        {"the same folder is a duplicate", {{"Travel", a, ""}}, {"travel", a, ""}, true, "travel"},
        {"the renamed name's folder is a duplicate", {{"Travel", a, ""}, {"Travel_1", b, ""}}, {"Travel", b, ""}, true,
         "Travel_1"},
    };
    for (const Case& c : cases) {
        CCategoryInfoGrp group;
        for (const CCategoryInfo& info : c.group)
            group.insertCatInfo(std::make_shared<CCategoryInfo>(info));
        // The call writes the new name into its argument, so it is given a copy and the case stays
        // as it was.
        CCategoryInfo category = c.category;
        EXPECT_EQ(group.allowDuplicateCatName(category, true), c.duplicate) << c.what;
        EXPECT_EQ(category.m_szName, c.name) << c.what;
    }
}

TEST_F(CategoryTest, PathsCompareExactlyAndNamesIgnoringCase)
{
    const QString lower = folder("photos"), upper = folder("Photos");
    CCategoryInfoGrp group;
    // Two folders whose names differ only in case are two categories.
    EXPECT_EQ(group.insertCatInfo("Holiday", lower, "*.*", true, false), CCategoryInfoGrp::kValid);
    // Duplicates are allowed here, so the second Holiday is accepted under a changed name and the
    // result is still kValid.
    EXPECT_EQ(group.insertCatInfo("Holiday", upper, "*.*", true, false), CCategoryInfoGrp::kValid);
    EXPECT_EQ(names(group), (QStringList{"Holiday", "Holiday_1"}));
    EXPECT_EQ(group.getCatInfoFromPath(upper)->m_szName, "Holiday_1");
    EXPECT_EQ(group.getCatInfoFromPath(upper.toUpper()), nullptr);
    EXPECT_EQ(group.getCatInfoFromName("HOLIDAY_1")->m_szPath, upper);
    // Removing by a path in another case changes nothing, whereas the removal by name below does
    // work in another case.
    group.delCatInfoFromPath(lower.toUpper());
    EXPECT_EQ(group.count(), 2) << "no category has that path";
    group.delCatInfoFromName("holiday");
    EXPECT_EQ(names(group), (QStringList{"Holiday_1"}));
    // One category is left, so index 1 is just past the end. That gives null, as index 0 does in
    // an empty group.
    EXPECT_EQ(group.getCatInfoFromIdx(1), nullptr);
    EXPECT_EQ(CCategoryInfoGrp().getCatInfoFromIdx(0), nullptr);
}

// A folder that is gone for now, as on an unplugged disk, keeps its category; validation drops
// only the one with no path at all.
TEST_F(CategoryTest, MissingFolderIsKeptAndShownUnavailable)
{
    CCategoryInfoGrp group;
    group.insertCatInfo(std::make_shared<CCategoryInfo>("Here", folder("here"), "*.*"));
    group.insertCatInfo(std::make_shared<CCategoryInfo>("Unplugged", missing("disk"), "*.*"));
    group.insertCatInfo(std::make_shared<CCategoryInfo>("Nowhere", "", "*.*"));
    group.validateCategory();
    EXPECT_EQ(names(group), (QStringList{"Here", "Unplugged"}));
    EXPECT_TRUE(CCategoryInfoGrp::isValidPath(group.getCatInfoFromIdx(0)->m_szPath));
    EXPECT_FALSE(CCategoryInfoGrp::isValidPath(group.getCatInfoFromIdx(1)->m_szPath));
}

TEST_F(CategoryTest, GroupArchiveRoundTripsWithAndWithoutLastFile)
{
    // The last file is optional. Its absence must come back as absence, and since an empty
    // optional equals no string, reading it back as "" would fail the comparison.
    for (const std::optional<QString>& lastFile : {std::optional<QString>{}, std::optional<QString>{"/p/a.jpg"}}) {
        CCategoryInfoGrp group;
        group.insertCatInfo(std::make_shared<CCategoryInfo>("A", "/a", "*.*"));
        group.insertCatInfo(std::make_shared<CCategoryInfo>("B", "/b", ".xlb"));
        group.setLastSelIdx(1);
        group.setLastSelFile(lastFile);
        FOLArchiveWriter writer;
        group.encodeWithCoder(writer);
        FOLArchiveReader reader;
        // The reader gets nothing but the written bytes, so each value checked below has been
        // through the archive.
        ASSERT_TRUE(reader.fromBytes(writer.toBytes()));
        CCategoryInfoGrp read;
        ASSERT_TRUE(read.initWithCoder(reader));
        EXPECT_EQ(names(read), (QStringList{"A", "B"}));
        EXPECT_EQ(read.getCatInfoFromIdx(1)->m_szFilter, ".xlb");
        EXPECT_EQ(read.getLastSelIdx(), 1);
        EXPECT_EQ(read.getLastSelFile(), lastFile);
    }
}

TEST_F(CategoryTest, ObjectOfAnotherShapeLeavesGroupUnchanged)
{
    FOLArchiveWriter writer;
    // Built by hand as a group's object that goes wrong at its second value, so reading has
    // already begun when the mismatch is met.
    writer.beginObject();
    writer.encodeInt32(0);
    writer.encodeInt32(7);  // a number where the last file belongs
    writer.endObject();
    // Written after the object, as a mark that can be read only if the reader steps over the whole
    // refused object.
    writer.encodeString("after");
    FOLArchiveReader reader;
    ASSERT_TRUE(reader.fromBytes(writer.toBytes()));
    CCategoryInfoGrp group;
    // With a category already in the group, a read that cleared the list before failing would be
    // noticed.
    group.insertCatInfo(std::make_shared<CCategoryInfo>("Kept", "/k", "*.*"));
    EXPECT_FALSE(group.initWithCoder(reader));
    EXPECT_EQ(names(group), QStringList{"Kept"});
    std::string after;
    EXPECT_TRUE(reader.decodeString(after)) << "the reader goes on after the refused object";
    EXPECT_EQ(after, "after");
}

} // namespace
