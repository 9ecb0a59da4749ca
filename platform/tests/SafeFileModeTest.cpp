/*
 * Tests which permissions a saved file ends up with, and that saving leaves the process-wide file
 * mask alone. The program defines umask itself, counts each call that arrives and passes it on to
 * the real function; the tests expect the count to stay zero across their saves.
 */
#include "FOLSafeFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

// Every umask() call of this program passes through here, so a test can tell whether the
// code under test touched the process-wide mask (which races with every other thread
// that creates a file).
static std::atomic<int> g_umaskCalls{0};

extern "C" mode_t umask(mode_t mask)
{
    using Fn = mode_t (*)(mode_t);
    // RTLD_NEXT looks for the next definition after this one; calling umask by name here would
    // only call this function again.
    static const Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "umask"));
    ++g_umaskCalls;
    return real(mask);
}

namespace {

class SafeFileMode : public testing::Test {
protected:
    void SetUp() override
    {
        // Mask 027 turns the usual 0666 of a new file into the 0640 expected below.
        m_oldMask = ::umask(027);
        char pattern[] = "fol-safemode-XXXXXX";
        std::string path = (fs::temp_directory_path() / pattern).string();
        ASSERT_NE(mkdtemp(path.data()), nullptr);
        m_dir = path;
        // Cleared last, because the umask call above was counted too.
        g_umaskCalls = 0;
    }
    void TearDown() override
    {
        ::umask(m_oldMask);
        fs::remove_all(m_dir);
    }
    static mode_t modeOf(const fs::path& p)
    {
        struct stat info {};
        ::stat(p.c_str(), &info);
        return info.st_mode & 07777;
    }
    bool save(const fs::path& target)
    {
        FOLSafeFile file(target);
        FILE* fp = file.open();
        if (!fp)
            return false;
        std::fputs("content", fp);
        return file.commit();
    }

    mode_t m_oldMask = 022;
    fs::path m_dir;
};

TEST_F(SafeFileMode, NewFileFollowsTheMaskWithoutChangingIt)
{
    const fs::path target = m_dir / "new.xpg";
    ASSERT_TRUE(save(target));
    EXPECT_EQ(modeOf(target), 0640u);
    EXPECT_EQ(g_umaskCalls.load(), 0);
}

TEST_F(SafeFileMode, ReplacedFileKeepsItsPermissions)
{
    const fs::path target = m_dir / "private.xpg";
    ASSERT_TRUE(save(target));
    ::chmod(target.c_str(), 0600);
    // 0600 differs from the 0640 the mask would give, so a replacement that got a new file's
    // permissions would be noticed.
    ASSERT_TRUE(save(target));
    EXPECT_EQ(modeOf(target), 0600u);
    EXPECT_EQ(g_umaskCalls.load(), 0);
}

} // namespace
