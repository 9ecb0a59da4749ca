/*
 * Tests a settings store kept in an INI file, through its own calls and by reading or editing the
 * file with QSettings. Under the current profile key the file holds a size and groups numbered
 * from 1, each with its section name in "_name" and its entries beside it. The fixture gives the
 * store a function that returns the key, so a test can switch the profile of a store it has
 * already made. Several tests write through one store and read through another, as the stores must
 * agree on what the file holds.
 */
#include "FOLProfileStore.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each test gets its own folder and a profile key it can switch, as a build for
// another lab would.
class ProfileStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test name in the path keeps the tests apart. The folder is removed and not made
        // again, so the first write has to create it.
        m_folder = fs::path(FOL_TEST_APP_DIR) / "Temp" / ("profile-" + std::string(
            ::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    // The function returns the value m_key has when it is called, not when the store was made. It
    // holds this, so a store must not outlive the fixture.
    FOLProfileStore store() { return FOLProfileStore([this] { return m_key; }, m_folder); }

    // The file as the settings layer sees it, under the current key (plain letters only).
    std::unique_ptr<QSettings> raw()
    {
        // QSettings writes pending changes when it is destroyed, so tests that edit the file this
        // way let the object go out of scope before the store reads.
        auto settings = std::make_unique<QSettings>(QString::fromStdString(store().filePath().string()),
                                                    QSettings::IniFormat);
        settings->beginGroup(QString::fromStdString(m_key));
        return settings;
    }
    std::vector<std::string> sectionNames()
    {
        auto settings = raw();
        std::vector<std::string> names;
        int size = settings->value("size").toInt();
        // The groups count from 1, so the loop includes size itself. A number without a name would
        // add an empty string and show up in the comparisons.
        for (int i = 1; i <= size; ++i)
            names.push_back(settings->value(QString("%1/_name").arg(i)).toString().toStdString());
        return names;
    }

    fs::path m_folder;
    std::string m_key = "1001DemoLab";
};

TEST_F(ProfileStoreTest, EmptyStoreAnswersDefaultsAndFirstWriteCreatesOneSection)
{
    FOLProfileStore profile = store();
    EXPECT_EQ(profile.getProfileInt("Preferences", "UndoLevel", 10), 10);
    EXPECT_EQ(profile.getProfileString("Talbrook", "PrintLeftMargin", "0.25"), "0.25");
    EXPECT_EQ(profile.getProfileString("Talbrook", "ConfigPath", ""), "");
    // Reading alone must not create the file.
    EXPECT_FALSE(fs::exists(profile.filePath()));

    ASSERT_TRUE(profile.writeProfileInt("Preferences", "UndoLevel", 4));
    ASSERT_TRUE(fs::exists(profile.filePath()));
    EXPECT_EQ(profile.filePath().filename(), "ruv.Folianto.ini");
    auto settings = raw();
    EXPECT_EQ(settings->value("size").toInt(), 1);
    EXPECT_EQ(settings->value("1/_name").toString(), "Preferences");
    EXPECT_EQ(settings->value("1/UndoLevel").toInt(), 4);
    settings->beginGroup("1");
    // The two keys are the section's name and the one entry; nothing else may be written beside
    // them.
    EXPECT_EQ(settings->childKeys().size(), 2);
}

TEST_F(ProfileStoreTest, SectionsIgnoreCaseEntriesDoNot)
{
    FOLProfileStore profile = store();
    ASSERT_TRUE(profile.writeProfileInt("Preferences", "UndoLevel", 4));
    // Finds the section made by the first write in spite of the case, so 4 becomes 6 and the first
    // spelling of the name stays.
    ASSERT_TRUE(profile.writeProfileInt("preferences", "UndoLevel", 6));
    EXPECT_EQ(profile.getProfileInt("PREFERENCES", "UndoLevel", 10), 6);
    EXPECT_EQ(profile.getProfileInt("Preferences", "undolevel", 10), 10);
    // An entry that differs only in case is a second entry, so UndoLevel still reads 6 afterwards.
    ASSERT_TRUE(profile.writeProfileInt("Preferences", "undolevel", 2));
    EXPECT_EQ(profile.getProfileInt("Preferences", "UndoLevel", 10), 6);
    EXPECT_EQ(sectionNames(), std::vector<std::string>{"Preferences"});
}

TEST_F(ProfileStoreTest, NewSectionsAreAppendedAtTheEnd)
{
    FOLProfileStore profile = store();
    ASSERT_TRUE(profile.writeProfileInt("Preferences", "UndoLevel", 4));
    ASSERT_TRUE(profile.writeProfileString("Talbrook", "PrintTopMargin", "0.5"));
    // Goes into the first section, so it neither adds a section nor changes the order, which is
    // that of first use.
    ASSERT_TRUE(profile.writeProfileInt("PREFERENCES", "Showinfobar", 0));
    ASSERT_TRUE(profile.writeProfileInt("WorkingBitmapFileName", "LastWorkingBitmapNo", 3));
    EXPECT_EQ(sectionNames(), (std::vector<std::string>{"Preferences", "Talbrook", "WorkingBitmapFileName"}));
    EXPECT_EQ(profile.getProfileInt("Preferences", "Showinfobar", 1), 0);
    EXPECT_EQ(profile.getProfileString("talbrook", "PrintTopMargin", "0.25"), "0.5");
}

TEST_F(ProfileStoreTest, DuplicateSectionsReadTheLastHolderAndWriteEveryOne)
{
    {
        auto settings = raw();
        settings->setValue("size", 4);
        settings->setValue("1/_name", "Preferences");
        settings->setValue("1/UndoLevel", 4);
        settings->setValue("2/_name", "Talbrook");
        settings->setValue("3/_name", "preferences");
        settings->setValue("3/UndoLevel", 7);
        settings->setValue("4/_name", "PREFERENCES");  // later, but without the entry
    }
    FOLProfileStore profile = store();
    // Sections 1, 3 and 4 have the same name when case is ignored. Section 4 lacks the entry, so
    // the answer comes from 3, the last one that has it: 7, not 4 and not the default 10.
    EXPECT_EQ(profile.getProfileInt("Preferences", "UndoLevel", 10), 7);

    // Sets 5 in all three sections of that name, adding the entry to section 4. A copy left at its
    // old value could become the answer if a later holder were removed. Section 2 and the size
    // stay as they were.
    ASSERT_TRUE(profile.writeProfileInt("Preferences", "UndoLevel", 5));
    auto settings = raw();
    EXPECT_EQ(settings->value("size").toInt(), 4);
    EXPECT_EQ(settings->value("1/UndoLevel").toInt(), 5);
    EXPECT_FALSE(settings->contains("2/UndoLevel"));
    EXPECT_EQ(settings->value("3/UndoLevel").toInt(), 5);
    EXPECT_EQ(settings->value("4/UndoLevel").toInt(), 5);
}

TEST_F(ProfileStoreTest, HandEditedSizeIsBoundedByTheSectionsPresent)
{
    {
        auto settings = raw();
        // The size claims two billion sections where one is present. The next new section must
        // become number 2, not 2000000001, and the size must come down to match, or the names read
        // back below would not be just two.
        settings->setValue("size", 2000000000);
        settings->setValue("1/_name", "Preferences");
        settings->setValue("1/UndoLevel", 3);
    }
    FOLProfileStore profile = store();
    EXPECT_EQ(profile.getProfileInt("Preferences", "UndoLevel", 10), 3);
    ASSERT_TRUE(profile.writeProfileInt("Talbrook", "AlbumCount", 1));
    EXPECT_EQ(sectionNames(), (std::vector<std::string>{"Preferences", "Talbrook"}));
}

TEST_F(ProfileStoreTest, EachLabKeepsItsOwnProfile)
{
    FOLProfileStore profile = store();
    ASSERT_TRUE(profile.writeProfileInt("Preferences", "UndoLevel", 4));
    // The store was made under the old key and must follow the change; otherwise the next read
    // would give 4 instead of the default 10.
    m_key = "1002DemoLab";
    EXPECT_EQ(profile.getProfileInt("Preferences", "UndoLevel", 10), 10);
    ASSERT_TRUE(profile.writeProfileInt("Preferences", "UndoLevel", 8));
    m_key = "";  // no lab file was ever read
    EXPECT_EQ(profile.getProfileInt("Preferences", "UndoLevel", 10), 10);
    ASSERT_TRUE(profile.writeProfileInt("Preferences", "UndoLevel", 9));
    // Going through the keys again shows that the three writes went to three separate places: 4, 8
    // and 9.
    m_key = "1001DemoLab";
    EXPECT_EQ(profile.getProfileInt("Preferences", "UndoLevel", 10), 4);
    m_key = "1002DemoLab";
    EXPECT_EQ(profile.getProfileInt("Preferences", "UndoLevel", 10), 8);
    m_key = "";
    EXPECT_EQ(profile.getProfileInt("Preferences", "UndoLevel", 10), 9);
}

TEST_F(ProfileStoreTest, NamesAndTextsRoundTripThroughTheFile)
{
    struct Case {
        std::string section, entry, value;
    };
    // These names and values clash with the file format unless they are escaped. QSettings takes a
    // slash as a group separator and folds repeated, leading and trailing ones, so "Grid On/Off",
    // "Grid On//Off" and "Grid On/Off/" could fall together, as could the two photo paths that
    // differ in the first slash. "C:/Photos" is an entry and also the beginning of another. A
    // value that starts with @ or holds a line break has to come back as plain text.
    const Case cases[] = {
        {"Preferences", "Grid On/Off", "1"},
        {"Preferences", "Snap To Grid", "0"},
        {"Preferences", "Grid On//Off", "2"},
        {"Preferences", "Grid On/Off/", "3"},
        {"WorkingBitmapFileName", "/home/ann/My Photos/IMG 1.jpg", "/work/Temp/WB 12.bmp"},
        {"WorkingBitmapFileName", "home/ann/My Photos/IMG 1.jpg", "relative"},
        {"WorkingBitmapFileName", "C:\\Photos\\a b.jpg", "x"},
        {"WorkingBitmapFileName", "C:/Photos/a b.jpg", "y"},
        {"WorkingBitmapFileName", "C:/Photos", "z"},
        {"Contact", "Name", "Ann, Bo  & \"Co\""},
        {"Contact", "Address", "  leading and trailing  "},
        {"Contact", "City", "Z\xC3\xBCrich \xE2\x82\xAC"},
        {"Contact", "Tel", "@String(x)"},
        {"Contact", "Zip", "line\nbreak;#=[x]"},
        {"Contact", "Email", ""},
        {"Section/With Slash", "100%", "%2F"},
        {"General", "", "empty name"},
    };
    // The profile key holds spaces, a slash and a letter outside ASCII, so it has to survive the
    // file just as the names do.
    m_key = "1001Folianto Demo Lab/\xC3\xA9";
    {
        FOLProfileStore profile = store();
        // Everything is written before anything is read back, so two names that fell together
        // would show up as a wrong value.
        for (const Case& c : cases)
            ASSERT_TRUE(profile.writeProfileString(c.section, c.entry, c.value)) << c.entry;
    }
    FOLProfileStore reopened = store();
    for (const Case& c : cases)
        EXPECT_EQ(reopened.getProfileString(c.section, c.entry, "<default>"), c.value) << c.entry;
    // This entry was never written. It is only the beginning of "Grid On/Off", which must not make
    // it exist.
    EXPECT_EQ(reopened.getProfileString("Preferences", "Grid On", "<default>"), "<default>");
}

TEST_F(ProfileStoreTest, IntegersAndTextsAcrossTypes)
{
    FOLProfileStore profile = store();
    ASSERT_TRUE(profile.writeProfileInt("Talbrook", "AlbumCount", -12));
    ASSERT_TRUE(profile.writeProfileString("Talbrook", "PrintLeftMargin", "0.5"));
    ASSERT_TRUE(profile.writeProfileString("Talbrook", "Count", "42"));
    ASSERT_TRUE(profile.writeProfileInt("Talbrook", "Max", 2147483647));
    FOLProfileStore reopened = store();
    EXPECT_EQ(reopened.getProfileInt("Talbrook", "AlbumCount", 0), -12);
    // Numbers and texts can be read as each other: -12 comes back as its decimal text, and the
    // text 42 as a number. "0.5" is not an integer, so the default 7 is returned rather than 0.
    EXPECT_EQ(reopened.getProfileString("Talbrook", "AlbumCount", ""), "-12");
    EXPECT_EQ(reopened.getProfileInt("Talbrook", "PrintLeftMargin", 7), 7);
    EXPECT_EQ(reopened.getProfileInt("Talbrook", "Count", 7), 42);
    EXPECT_EQ(reopened.getProfileInt("Talbrook", "Max", 0), 2147483647);
}

TEST_F(ProfileStoreTest, WritesReachTheDiskAtOnce)
{
    FOLProfileStore first = store();
    FOLProfileStore second = store();
    ASSERT_TRUE(first.writeProfileInt("Preferences", "UndoLevel", 3));
    EXPECT_EQ(second.getProfileInt("Preferences", "UndoLevel", 10), 3);
    // Both stores are still alive here, so the text found in the file cannot come from a flush at
    // destruction.
    std::ifstream file(first.filePath());
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("UndoLevel=3"), std::string::npos) << text;
}

TEST_F(ProfileStoreTest, ConcurrentWritersLoseNothing)
{
    constexpr int kThreads = 8;
    constexpr int kWrites = 15;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The threads all read m_key through this, which holds only because nothing changes it
        // until they are joined.
        threads.emplace_back([this, t] {
            FOLProfileStore profile = store();
            for (int i = 0; i < kWrites; ++i) {
                std::string entry = "T" + std::to_string(t) + "-" + std::to_string(i);
                // Each write has a number of its own: thread 3, write 7 stores 307. All threads
                // add to the same section here, so a write based on a stale copy of the file would
                // lose another thread's entries.
                EXPECT_TRUE(profile.writeProfileInt("Preferences", entry, t * 100 + i));
                EXPECT_TRUE(profile.writeProfileString("Thread" + std::to_string(t), entry, entry));
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    FOLProfileStore profile = store();
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kWrites; ++i) {
            std::string entry = "T" + std::to_string(t) + "-" + std::to_string(i);
            EXPECT_EQ(profile.getProfileInt("Preferences", entry, -1), t * 100 + i);
            EXPECT_EQ(profile.getProfileString("Thread" + std::to_string(t), entry, ""), entry);
        }
    }
    // One common section and one for each thread make 9. A section created twice in a race would
    // raise the count.
    EXPECT_EQ(sectionNames().size(), 1u + kThreads);
}

// "_name" is also what a section dictionary calls its own name; an entry of that name
// must neither rename the section nor be confused with it.
TEST_F(ProfileStoreTest, AnEntryNamedNameLeavesItsSectionAlone)
{
    FOLProfileStore profile = store();
    ASSERT_TRUE(profile.writeProfileInt("Preferences", "UndoLevel", 4));
    // The section's own name is stored in the file, but it is not an entry, so the read must give
    // the default and not "Preferences".
    EXPECT_EQ(profile.getProfileString("Preferences", "_name", "<default>"), "<default>");
    ASSERT_TRUE(profile.writeProfileString("Preferences", "_name", "Talbrook"));
    // Must add a second section: the entry just written has "Talbrook" as its value, and that must
    // not pass for a section name.
    ASSERT_TRUE(profile.writeProfileInt("Talbrook", "_name", 7));
    EXPECT_EQ(sectionNames(), (std::vector<std::string>{"Preferences", "Talbrook"}));

    FOLProfileStore reopened = store();
    EXPECT_EQ(reopened.getProfileString("Preferences", "_name", ""), "Talbrook");
    EXPECT_EQ(reopened.getProfileInt("Talbrook", "_name", 0), 7);
    EXPECT_EQ(reopened.getProfileInt("Preferences", "UndoLevel", 10), 4);
    EXPECT_EQ(reopened.getProfileInt("Talbrook", "UndoLevel", 10), 10);
}

// Reads answer from what was read last while the file is unchanged: the drawing path asks
// for "WorkingBitmapSize" on every bitmap it builds.
TEST_F(ProfileStoreTest, TheFileIsReadAgainOnlyWhenItChanged)
{
    FOLProfileStore profile = store();
    ASSERT_TRUE(profile.writeProfileInt("Preferences", "WorkingBitmapSize", 2));
    // Taken after the first write, so it already includes whatever that write had to read. The
    // twenty reads below each use a new store and must not raise it, which means that the
    // remembered contents are shared between stores. The write after them must leave those
    // contents up to date as well.
    const std::uint64_t reads = FOLProfileStore::fileReadCount();
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(store().getProfileInt("Preferences", "WorkingBitmapSize", 3), 2);
    ASSERT_TRUE(profile.writeProfileInt("Preferences", "UndoLevel", 5));
    EXPECT_EQ(profile.getProfileInt("Preferences", "UndoLevel", 10), 5);
    EXPECT_EQ(FOLProfileStore::fileReadCount(), reads);

    // Changed by someone else (another program, a hand edit): read again.
    {
        auto settings = raw();
        settings->setValue("1/WorkingBitmapSize", 4);
    }
    EXPECT_EQ(profile.getProfileInt("Preferences", "WorkingBitmapSize", 3), 4);
    EXPECT_EQ(FOLProfileStore::fileReadCount(), reads + 1);
    // With the file gone, the remembered 4 must not be used any longer, so the default 3 comes
    // back.
    fs::remove(profile.filePath());
    EXPECT_EQ(profile.getProfileInt("Preferences", "WorkingBitmapSize", 3), 3);
}

TEST_F(ProfileStoreTest, UnwritableFolderFailsTheWrite)
{
    fs::create_directories(m_folder.parent_path());
    // A plain file takes the folder's path, so the folder cannot be made whatever rights the user
    // has. Removing write permission instead would not stop root.
    std::ofstream(m_folder) << "a file where the folder should be";
    FOLProfileStore profile = store();
    EXPECT_FALSE(profile.writeProfileInt("Preferences", "UndoLevel", 4));
    EXPECT_EQ(profile.getProfileInt("Preferences", "UndoLevel", 10), 10);
}

} // namespace
