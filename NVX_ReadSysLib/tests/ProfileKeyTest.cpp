/*
 * Checks the profile key, which joins the lab id and the lab name, against lab files that appear,
 * change and vanish. One plain test loads the built demo file by path and compares its values. The
 * fixture tests point the application folder at a folder of their own, write Magnata.sys there and
 * ask NVXProfileKey for the key. A recording sink gathers the alerts, and NVXLabFileReadCount
 * tells a real read from an answer given without one.
 */
#include "NVXProfileKey.h"
#include "NVX_ReadSysLib.h"

#include "FOLApplicationFolder.h"
#include "FOLErrorSink.h"
#include "support/MagnataWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class RecordingSink : public FOLErrorSink {
public:
    void showAlert(const FOLAlert& alert) override { alerts.push_back(alert); }
    std::vector<FOLAlert> alerts;
};

std::u16string text(const std::u16string& value) { return value; }
std::u16string text(const std::optional<std::u16string>& value) { return value ? *value : u"<null>"; }

TEST(DemoLabTest, BuildWritesTheDemoLabFile)
{
    fs::path file = fs::path(FOL_TEST_APP_DIR) / "Magnata.sys";
    ASSERT_TRUE(fs::exists(file));
    RSYS999(file);
    EXPECT_EQ(text(G590099()), u"Folianto Demo Lab");
    EXPECT_EQ(text(G590199()), u"1001");
    EXPECT_EQ(text(G590299()), u"https://example.org");
    EXPECT_EQ(text(G590399()), u"support@example.org");
    EXPECT_EQ(text(G590499()), u"sales@example.org");
    EXPECT_EQ(text(G550699()), u"ftp.example.org");
    EXPECT_EQ(text(G540699()), u"https://example.org/order");
    EXPECT_EQ(text(G520699(2)), u"https://example.org/updates/folianto");
    EXPECT_EQ(text(G499999(2)), u"FOLDEMO-2");
    EXPECT_EQ(text(G479999(2)), u"1.0");
    EXPECT_EQ(text(G480699(2)), u"https://example.org/addbar/folianto");
    EXPECT_EQ(text(G49FMAC()), u"FOLDEMO-LINUX");
    EXPECT_EQ(G550899(), 21);
    for (auto on : {I590599, I586699, I530958, I576699, I530957, I556699, I546699, I566699, I530956})
        EXPECT_EQ(on(), 0);
}

// Each test gets its own application folder with a lab file it can change.
class ProfileKeyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = fs::path(FOL_TEST_APP_DIR) / "Temp" / ("profilekey-" + std::string(
            ::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        FOLSetApplicationFolder(m_folder);
        m_sink = std::make_shared<RecordingSink>();
        FOLSetErrorSink(m_sink);
    }
    void TearDown() override
    {
        FOLSetErrorSink(nullptr);
        // The application folder is process-wide state, so it goes back to the common one before
        // the test's own folder is deleted.
        FOLSetApplicationFolder(FOL_TEST_APP_DIR);
        fs::remove_all(m_folder);
    }
    void writeLab(const std::string& id, const std::string& name)
    {
        // The parameters come in key order, id first, but the name belongs in slot 0 and the id in
        // slot 1.
        ASSERT_TRUE(WriteMagnataFile(m_folder / "Magnata.sys", MagnataRecordsFor({{0, name}, {1, id}})));
    }

    fs::path m_folder;
    std::shared_ptr<RecordingSink> m_sink;
};

TEST_F(ProfileKeyTest, DemoLabKey)
{
    // SetUp chose an empty folder; the demo file lies in the common one.
    FOLSetApplicationFolder(FOL_TEST_APP_DIR);
    EXPECT_EQ(NVXProfileKey(), "1001Folianto Demo Lab");
    EXPECT_TRUE(m_sink->alerts.empty());
}

TEST_F(ProfileKeyTest, AChangedLabFileGivesTheNewKey)
{
    writeLab("7", "Lab A");
    EXPECT_EQ(NVXProfileKey(), "7Lab A");
    // Taken after the first key, so the read which that key needed is already counted.
    const std::uint64_t reads = NVXLabFileReadCount();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(NVXProfileKey(), "7Lab A");
    EXPECT_EQ(NVXLabFileReadCount(), reads);  // unchanged: not read again
    writeLab("8", "Labo Z\xC3\xBCrich \xE2\x82\xAC");
    EXPECT_EQ(NVXProfileKey(), "8Labo Z\xC3\xBCrich \xE2\x82\xAC");
}

TEST_F(ProfileKeyTest, MissingFileKeepsTheLastKeyAndAlertsOncePerAbsence)
{
    writeLab("7", "Lab A");
    EXPECT_EQ(NVXProfileKey(), "7Lab A");
    fs::remove(m_folder / "Magnata.sys");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(NVXProfileKey(), "7Lab A");
    // Three calls during one absence add up to a single alert.
    EXPECT_EQ(m_sink->alerts.size(), 1u);

    writeLab("9", "Lab B");
    EXPECT_EQ(NVXProfileKey(), "9Lab B");
    fs::remove(m_folder / "Magnata.sys");
    EXPECT_EQ(NVXProfileKey(), "9Lab B");
    // The file came back and was read in between, so its second absence counts anew: one alert
    // more makes two.
    EXPECT_EQ(m_sink->alerts.size(), 2u);
}

} // namespace
