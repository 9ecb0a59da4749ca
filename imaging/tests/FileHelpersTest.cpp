/*
 * Checks the path-string helpers with plain tests, and the stdio-style file helpers with a fixture
 * that gives each test its own folder below the system's temporary directory. The file tests
 * create, write, reread and resize real files there and compare return values, byte counts and
 * sizes. Null pointers, missing files and zero lengths are passed on purpose, so the results for
 * them are part of the contract.
 */
#include "FOLFileHelpers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class FileHelpers : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id plus test name keeps parallel test processes and neighbouring tests out of
        // each other's folders.
        dir = fs::temp_directory_path() / ("folfh-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids recur, so a leftover folder from an aborted run could hold the files a test
        // expects to be missing.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST(PathHelpers, TextResults)
{
    struct Case {
        const char* path;
        const char* ext;
        const char* folder;
        // False both for a path without a slash and for one that ends in a slash.
        bool hasName;
        const char* name;
    } cases[] = {
        {"/a/b/photo.jpg", "jpg", "/a/b", true, "photo.jpg"},
        {"photo.jpg", "jpg", "", false, ""},
        {"/a/b.d/file", "", "/a/b.d", true, "file"},
        {"/a/b/", "", "/a/b", false, ""},
        {"/x.tar.gz", "gz", "/", true, "x.tar.gz"},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(FindExtensionThm(c.path, out), c.ext) << c.path;
        EXPECT_EQ(out, c.ext);
        EXPECT_EQ(GetFilePathEx(c.path, out), c.folder) << c.path;
        // On false the helper must also empty out, which still holds text from the calls above,
        // such as "jpg" for the path photo.jpg.
        EXPECT_EQ(GetFileNameEx(c.path, out), c.hasName) << c.path;
        EXPECT_EQ(out, c.name) << c.path;
    }
    std::string out;
    // Only the last component of the second path is used, and a slash ending the folder is not
    // doubled.
    EXPECT_EQ(PathCombine(out, "/a/b", "/x/y/c.jpg"), "/a/b/c.jpg");
    EXPECT_EQ(out, "/a/b/c.jpg");
    EXPECT_EQ(PathCombine(out, "/a/b/", "c.jpg"), "/a/b/c.jpg");
    EXPECT_EQ(ConvertPath("/Volumes/Pics/2008"), "_Volumes_Pics_2008");
    // The array must be writable because the text is converted in place.
    char text[] = "ab\xe9z1.jpg";
    EXPECT_EQ(ConvertToUpperCase(text), 0);
    EXPECT_STREQ(text, "AB\xe9Z1.JPG"); // single bytes above 127 stay in the C locale
    EXPECT_EQ(ConvertToUpperCase(nullptr), 0);
}

TEST_F(FileHelpers, OpenCreatesOnlyMissingFilesInUpdateMode)
{
    const std::string missing = (dir / "new.bin").string();
    EXPECT_EQ(openfile(missing.c_str(), false), nullptr);
    EXPECT_FALSE(fs::exists(missing));
    FILE* f = openfile(missing.c_str(), true);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(writefile(f, "abc", 3));
    EXPECT_EQ(closefile(f), 0);
    EXPECT_EQ(GetFileSize(missing.c_str()), 3u);

    // An existing file that cannot be opened for update is left alone, not truncated.
    fs::permissions(missing, fs::perms::owner_read);
    // Root ignores permission bits, so the open would succeed there.
    if (::geteuid() != 0) {
        EXPECT_EQ(openfile(missing.c_str(), true), nullptr);
        EXPECT_EQ(GetFileSize(missing.c_str()), 3u);
    }
    fs::permissions(missing, fs::perms::owner_all);
    // A folder is no file to create.
    EXPECT_EQ(openfile(dir.string().c_str(), true), nullptr);
    EXPECT_EQ(openfile(nullptr, true), nullptr);
}

TEST_F(FileHelpers, ReadAndWriteContracts)
{
    const std::string path = (dir / "data.bin").string();
    FILE* f = openfile(path.c_str(), true);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(writefile(f, "hello", 5));
    EXPECT_TRUE(writefile(f, nullptr, 0));
    EXPECT_FALSE(writefile(nullptr, "x", 1));
    // Goes back to the start, and also meets the C rule that an update stream be repositioned
    // between writing and reading.
    std::rewind(f);
    char buf[16] = {};
    // A read into the 16-byte buffer cannot yield 99, so the value shows whether count was
    // written.
    size_t count = 99;
    EXPECT_EQ(readfile(f, buf, 0, &count), 0);
    EXPECT_EQ(count, 99u); // untouched for a zero length
    EXPECT_EQ(readfile(nullptr, buf, 4, &count), 0);
    EXPECT_EQ(count, 99u);
    EXPECT_EQ(readfile(f, buf, sizeof(buf), &count), 0);
    EXPECT_EQ(count, 5u);
    EXPECT_STREQ(buf, "hello");
    EXPECT_EQ(readfile(f, buf, sizeof(buf), &count), 0); // end of file: no error
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(closefile(f), 0);
    EXPECT_EQ(closefile(nullptr), 0);
}

TEST_F(FileHelpers, SizeIsSixtyFourBit)
{
    const std::string path = (dir / "sparse.bin").string();
    { std::ofstream(path) << 'x'; }
    // A size cut to 32 bits would come back as 7.
    fs::resize_file(path, (uint64_t(1) << 32) + 7); // sparse: no disk used
    EXPECT_EQ(GetFileSize(path.c_str()), (uint64_t(1) << 32) + 7);
    EXPECT_EQ(GetFileSize((dir / "none").string().c_str()), 0u);
    EXPECT_EQ(GetFileSize(nullptr), 0u);
}

TEST_F(FileHelpers, LocalPathsAreNotNetworkPaths)
{
    EXPECT_FALSE(PathIsUNC(dir.string()));
    EXPECT_FALSE(PathIsUNC((dir / "does/not/exist").string()));
    EXPECT_FALSE(PathIsUNC(""));
}

} // namespace
