/*
 * Tests text lookup, error reporting, file replacement, log trimming and the adoption of pixel
 * memory. The shared string table and the error sink outlive a single test, so the tests that use
 * them reset the table before and after, and take the sink out before reading what it recorded.
 * The file tests work in a temporary folder that is set up and removed around each of them, and
 * judge the result by the contents and the number of files on disk.
 */
#include "BitmapImageRep.h"
#include "FOLApplicationFolder.h"
#include "FOLErrorSink.h"
#include "FOLLogger.h"
#include "FOLSafeFile.h"
#include "FOLStringTable.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(StringTable, ParsesEntriesCommentsAndEscapes)
{
    FOLStringTable table;
    EXPECT_TRUE(table.loadText(R"(/* block
        comment */
        "IDS_A" = "Plain";   // line comment
        "IDS_B"="Quote \" and\nnewline";
        "ID_MENU_Quit" = "Quit Folianto";
    )"));
    EXPECT_EQ(table.lookup("IDS_A", "?"), "Plain");
    EXPECT_EQ(table.lookup("IDS_B", "?"), "Quote \" and\nnewline");
    EXPECT_EQ(table.lookup("ID_MENU_Quit", "?"), "Quit Folianto");
    EXPECT_EQ(table.lookup("IDS_MISSING", "fallback"), "fallback");
}

TEST(StringTable, MalformedTextKeepsWhatCameBefore)
{
    FOLStringTable table;
    // The broken second entry makes the load fail, but the first is already stored and stays. The
    // third is well formed and still not taken.
    EXPECT_FALSE(table.loadText("\"IDS_A\" = \"a\";\n\"IDS_B\" = oops;\n\"IDS_C\" = \"c\";"));
    EXPECT_TRUE(table.contains("IDS_A"));
    EXPECT_FALSE(table.contains("IDS_C"));
}

TEST(StringTable, SharedTableReadsTheApplicationFolder)
{
    FOLSetApplicationFolder(FOL_TEST_APP_DIR);
    FOLStringTable::resetShared();
    EXPECT_EQ(FOLLocalizedString("Error"), "Error");
    EXPECT_EQ(FOLLocalizedString("IDS_NO_SUCH_KEY"), "IDS_NO_SUCH_KEY");
    FOLStringTable::resetShared();
}

TEST(StringTable, AProgramsOwnTableWinsWhereTheProgramsShareAKey)
{
    FOLSetApplicationFolder(FOL_TEST_APP_DIR);
    FOLStringTable::resetShared();
    // The shared text is fetched before a program table is set, so that later lookups can be
    // compared with it: an unknown program name and an empty one must both bring it back.
    const std::string zOrder = FOLLocalizedString("IDS_BACK_MSG");
    FOLStringTable::setProgramTable("Deduzizivuz");
    const std::string saveQuestion = FOLLocalizedString("IDS_BACK_MSG");
    // Keys the program does not give again keep the shared text.
    EXPECT_EQ(FOLLocalizedString("IDS_FRONT_MSG"), "The object is already in front of all others.");
    FOLStringTable::setProgramTable("NoSuchProgram");
    EXPECT_EQ(FOLLocalizedString("IDS_BACK_MSG"), zOrder);
    FOLStringTable::setProgramTable({});
    EXPECT_EQ(FOLLocalizedString("IDS_BACK_MSG"), zOrder);

    EXPECT_NE(zOrder.find("behind"), std::string::npos) << zOrder;
    EXPECT_NE(saveQuestion.find("Save"), std::string::npos) << saveQuestion;
    FOLStringTable::resetShared();
}

// Keeps alerts instead of showing them, so a test can count them and read their fields.
class RecordingSink : public FOLErrorSink {
public:
    void showAlert(const FOLAlert& alert) override { alerts.push_back(alert); }
    std::vector<FOLAlert> alerts;
};

TEST(ErrorSink, ErrorsReachTheInstalledSink)
{
    FOLSetApplicationFolder(FOL_TEST_APP_DIR);
    // The test holds a shared pointer of its own, so the recorded alerts are still there after the
    // sink has been taken out.
    auto sink = std::make_shared<RecordingSink>();
    FOLSetErrorSink(sink);
    FOLReportError("The disk is full.");
    FOLSetErrorSink(nullptr);
    ASSERT_EQ(sink->alerts.size(), 1u);
    EXPECT_EQ(sink->alerts[0].messageText, "Error");
    EXPECT_EQ(sink->alerts[0].defaultButton, "OK");
    EXPECT_EQ(sink->alerts[0].informativeText, "The disk is full.");
    EXPECT_EQ(sink->alerts[0].style, FOLAlertStyle::Critical);
}

class SafeFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The process number in the name keeps two runs at the same time out of each other's
        // folder.
        dir = fs::temp_directory_path() / ("fol-safefile-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        target = dir / "page.xpg";
        std::ofstream(target) << "old content";
    }
    void TearDown() override { fs::remove_all(dir); }
    // A count of 1 means that only the target is there and no temporary file stayed behind.
    size_t filesInDir() const { return static_cast<size_t>(std::distance(fs::directory_iterator(dir), {})); }

    fs::path dir, target;
};

TEST_F(SafeFileTest, CommitReplacesTheTarget)
{
    FOLSafeFile file(target);
    FILE* fp = file.open();
    ASSERT_NE(fp, nullptr);
    std::fputs("new content", fp);
    // Until the commit the target must hold its old text, whatever has gone into the stream.
    EXPECT_EQ(readAll(target), "old content");
    ASSERT_TRUE(file.commit()) << file.error();
    EXPECT_EQ(readAll(target), "new content");
    EXPECT_EQ(filesInDir(), 1u);
}

TEST_F(SafeFileTest, AbortAndDestructionKeepTheOldFile)
{
    {
        // Leaving the block destroys the object without a commit, which must drop the half-written
        // data and leave no extra file.
        FOLSafeFile file(target);
        FILE* fp = file.open();
        ASSERT_NE(fp, nullptr);
        std::fputs("half written", fp);
    }
    EXPECT_EQ(readAll(target), "old content");
    EXPECT_EQ(filesInDir(), 1u);
}

TEST_F(SafeFileTest, UnwritableFolderIsReported)
{
    // The parent folder does not exist, so opening fails; a commit after a failed open must fail
    // as well.
    FOLSafeFile file(dir / "missing-folder" / "x.bmp");
    EXPECT_EQ(file.open(), nullptr);
    EXPECT_FALSE(file.error().empty());
    EXPECT_FALSE(file.commit());
}


// "Order.log" is written by every order of every session: it keeps the newest records, whole,
// and stays within a few megabytes, whether it grows while written or was left too big.
TEST_F(SafeFileTest, TheOrderLogKeepsItsNewestRecordsWithinItsLimit)
{
    const fs::path log = dir / "Order.log";
    const std::string filler(1000, 'x');
    {
        std::ofstream old(log, std::ios::binary);
        // 6000 records of a little over 1000 bytes make about 6 MB, above the 5 MB checked below.
        for (int i = 0; i < 6000; ++i)
            old << "\nold record " << i << ' ' << filler;
    }
    ASSERT_GT(fs::file_size(log), 5'000'000u);
    FOLLogger logger(log);
    ASSERT_TRUE(logger.hasFile());
    EXPECT_LT(fs::file_size(log), 2'200'000u) << "a log left too big is cut down when opened";
    EXPECT_NE(readAll(log).find("old record 5999 "), std::string::npos);

    // These records add about 4 MB, nearly twice the bound, so the log has to be cut again while
    // it is being written. By the end the old records must all have been pushed out.
    for (int i = 0; i < 4000; ++i) {
        logger.setLogMessage(QString("Inside step %1 ").arg(i), QString::fromStdString(filler));
        ASSERT_LT(fs::file_size(log), 2'200'000u) << i;
    }
    const std::string kept = readAll(log);
    EXPECT_GT(kept.size(), 500'000u) << "the last orders stay";
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept.front(), '\n') << "the first record kept is whole";
    EXPECT_EQ(kept.find("old record"), std::string::npos);
    const std::string last = "\nInside step 3999 " + filler;
    // The comparison runs to the very end of the file, so nothing may follow the last record, not
    // even a line end.
    EXPECT_EQ(kept.substr(kept.size() - last.size()), last);
}

TEST(BitmapImageRep, AdoptedBlockIsUsedInPlaceFromItsOffset)
{
    // 40 bytes of lead and two rows of 8 bytes, 56 in all. Each byte holds its own index, so the
    // first byte of the rows reads 40 and byte 15 reads 40 + 15 = 55.
    BitmapImageRep::PixelBlock block(40 + 2 * 8);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<uint8_t>(i);
    const uint8_t* rows = block.data() + 40;
    BitmapImageRep bitmap;
    ASSERT_TRUE(bitmap.adoptBitmapData(std::move(block), 40, 2, 2, 8, 3, false, 8, 24));
    EXPECT_EQ(bitmap.bitmapData(), rows); // taken over, not copied
    EXPECT_EQ(bitmap.bitmapData()[0], 40);
    EXPECT_EQ(bitmap.dataSize(), 16u);
    const BitmapImageRep copy = bitmap;
    EXPECT_EQ(copy.bitmapData()[15], 55);

    // A block too short for the rows, or a geometry that would be refused, is not taken.
    BitmapImageRep::PixelBlock shortBlock(40 + 15);
    BitmapImageRep refused;
    EXPECT_FALSE(refused.adoptBitmapData(std::move(shortBlock), 40, 2, 2, 8, 3, false, 8, 24));
    EXPECT_TRUE(refused.isEmpty());
    // A refused block stays with the caller: its size is still 40 + 15 = 55 although it was passed
    // with std::move.
    EXPECT_EQ(shortBlock.size(), 55u);
    // Three pixels of 24 bits need 9 bytes, more than the 8 given for a row, so this is refused
    // even though the block has the full 2 * 8 = 16 bytes.
    BitmapImageRep::PixelBlock narrow(16);
    EXPECT_FALSE(refused.adoptBitmapData(std::move(narrow), 0, 3, 2, 8, 3, false, 8, 24));
}

} // namespace
