/*
 * Checks the gallery's file work on real files: pasting copied or cut files, deleting, and turning
 * pictures in place, along with the mapping from a category filter to the extensions it lists. The
 * tests that touch the disk share a fixture that gives them folders, short writes and reads, and
 * sorted listings in a temporary directory. A clipboard test fills a Clipboard by copy or cut,
 * pastes it, then compares both the returned lists and what lies on disk. The paste without hard
 * links runs in a forked child, since a seccomp filter cannot be taken off a process again.
 */
#include "CxImage.h"
#include "FOLGalleryFiles.h"
#include "FOLMacCMBitmap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <cstddef>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace FOLGalleryFiles;

namespace {

class GalleryFiles : public ::testing::Test {
protected:
    // An existing folder is accepted too, as mkpath succeeds on it, so a loop may ask for the same
    // name again.
    QString folder(const QString& name)
    {
        const QString path = m_dir.path() + "/" + name;
        QDir().mkpath(path);
        return path;
    }
    // Replaces a file already there. The QFile closes on return, so the bytes are on disk before
    // the caller reads them, and the returned path is what tests later compare with the
    // clipboard's lists.
    static QString write(const QString& folder, const QString& name, const QByteArray& data)
    {
        const QString path = folder + "/" + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return path;
    }
    // A file that cannot be opened reads as empty, so a comparison with non-empty content fails
    // for a missing file as well.
    static QByteArray read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Hidden files are included so that a leftover temporary file with a leading dot is counted
    // too. Sorting by name makes the list comparable with a fixed one.
    static QStringList names(const QString& folder)
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // Deletes itself with its contents when the fixture ends; each test has its own.
    QTemporaryDir m_dir;
};

TEST(GalleryFilters, CategoryFilterToListExtensions)
{
    // The filter is what extensionFilter makes of the category; the list is what listExtensions
    // then makes of that filter.
    struct Case {
        const char* category;
        const char* filter;
        const char* list;
    };
    // "*.JPG" loses its "*." and keeps its capitals, "All format" becomes "*.*" and so the full
    // extension list, and an empty category stays empty in both steps.
    const Case cases[] = {
        {"All format", "*.*", kAllImageExtensions},
        {"*.*", "*.*", kAllImageExtensions},
        {"*.JPG", "JPG", "JPG"},
        {"*.png", "png", "png"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(extensionFilter(c.category), QString::fromLatin1(c.filter)) << c.category;
        EXPECT_EQ(listExtensions(extensionFilter(c.category)), QString::fromLatin1(c.list)) << c.category;
    }
    // Every extension of "*.*" is one the image layer knows.
    for (const QString& ext : QString::fromLatin1(kAllImageExtensions).split(' '))
        EXPECT_NE(FOLMacCMBitmap::getImageFormatForExt(ext.toStdString()), uint32_t(CXIMAGE_FORMAT_UNKNOWN))
            << ext.toStdString();
}

TEST_F(GalleryFiles, CopyPastesIntoEveryCategoryAndKeepsTheList)
{
    const QString a = folder("a"), b = folder("b"), c = folder("c");
    const QStringList files{write(a, "1.jpg", "one"), write(a, "2.jpg", "two"), write(a, "3.jpg", "three")};
    Clipboard clip;
    clip.copy(files);
    // The same clipboard is pasted twice without a new copy, so the first paste must leave its
    // list alone.
    for (const QString& dest : {b, c}) {
        const Clipboard::Pasted p = clip.paste(dest, {});
        EXPECT_TRUE(p.reload);
        EXPECT_TRUE(p.failed.isEmpty());
        EXPECT_EQ(names(dest), (QStringList{"1.jpg", "2.jpg", "3.jpg"}));
        EXPECT_EQ(read(dest + "/2.jpg"), "two");
    }
    EXPECT_EQ(clip.lstFiles2Copy, files);
    EXPECT_EQ(names(a).size(), 3);
}

// A system call the child below refuses: always, or when a flag bit of one argument is set.
struct Refused {
    // Compared with the nr field of the filter's input.
    long call;
    // The errno value the caller sees; the call itself does not run.
    int error;
    // Counted from 0: the flags are argument 2 of openat but argument 1 of open. A negative index
    // means the arguments are not looked at.
    int argument = -1;
    // One set bit out of these is enough to refuse. That is why the unnamed-file rules pass
    // __O_TMPFILE: O_TMPFILE also contains the O_DIRECTORY bit and would refuse ordinary opens of
    // folders.
    uint32_t flags = 0;
};

// Runs the work in a child process whose listed system calls fail with their error, as on a
// volume that lacks them; the child's answer (0 to 255), or -1 when it did not end.
int withRefusedCalls(const std::vector<Refused>& refused, const std::function<int()>& work)
{
    // The child works on a copy of the parent's memory, so only its exit code and its changes on
    // disk come back.
    const pid_t child = ::fork();
    if (child == 0) {
        std::vector<sock_filter> program;
        // The rules stand one after another. A rule that does not match jumps just past its own
        // return, to the start of the next.
        for (const Refused& r : refused) {
            // Loaded again for each rule, because the rule before may have left an argument in the
            // accumulator.
            program.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
            if (r.argument < 0) {
                // The last two numbers are instructions to skip on a match and on a mismatch: 0
                // falls into the error return, 1 steps over it.
                program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, uint32_t(r.call), 0, 1));
            } else {
                // A mismatch skips 3 instructions: the argument load, the flag test and the error
                // return. This count must follow any change to the rule's length.
                program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, uint32_t(r.call), 0, 3));
                // Arguments are 8 bytes wide and the load takes 4, which on a little-endian
                // machine are the low half, where the flags are. Argument 2 starts 16 bytes into
                // args.
                program.push_back(
                    BPF_STMT(BPF_LD | BPF_W | BPF_ABS, uint32_t(offsetof(seccomp_data, args) + 8 * r.argument)));
                program.push_back(BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, r.flags, 0, 1));
            }
            program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | uint32_t(r.error)));
        }
        // Has to come last: it is reached only by calls that no rule refused.
        program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
        const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
        // Without PR_SET_NO_NEW_PRIVS an ordinary user may not install a filter. Exit code 254
        // marks a failed setup, and _exit skips the exit handlers and output buffers inherited
        // from the parent.
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0)
            ::_exit(254);
        ::_exit(work());
    }
    int status = 0;
    // A failed fork, a failed wait and a child ended by a signal all give -1, which no exit code
    // can equal.
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Volumes without hard links (FAT, exFAT) take pasted files too, never over a taken name.
TEST_F(GalleryFiles, PasteWorksWhereHardLinksCannotBeMade)
{
    // Such volumes make no unnamed files either.
    const std::vector<Refused> noLinks{{SYS_link, EPERM},
                                       {SYS_linkat, EPERM},
                                       {SYS_openat, EOPNOTSUPP, 2, uint32_t(__O_TMPFILE)},
                                       {SYS_open, EOPNOTSUPP, 1, uint32_t(__O_TMPFILE)}};
    // Adds the rename that can refuse to replace its target; EINVAL is the answer of a file system
    // that does not support the flag. Paste then has neither a link nor such a rename to claim a
    // name with.
    std::vector<Refused> noExclusiveRename = noLinks;
    noExclusiveRename.push_back({SYS_renameat2, EINVAL});
    const struct {
        const char* name;
        const std::vector<Refused>& refused;
    } volumes[] = {{"no hard links", noLinks}, {"no hard links, no exclusive rename", noExclusiveRename}};
    for (const auto& volume : volumes) {
        // The source folder serves both rounds, while the target is named after the volume and so
        // starts empty each time.
        const QString from = folder(QStringLiteral("from")), to = folder(QString::fromLatin1(volume.name));
        const QString file = write(from, "p.jpg", "pic");
        // The verdict travels as the exit code, since a failed expectation inside the child would
        // not be counted in the parent.
        const int answer = withRefusedCalls(volume.refused, [&] {
            Clipboard clip;
            clip.copy({file});
            // The second paste finds p.jpg taken by the first and has to settle on a numbered
            // copy.
            const Clipboard::Pasted first = clip.paste(to, {}), second = clip.paste(to, {});
            return first.copied.size() == 1 && second.copied.size() == 1 && first.failed.isEmpty() &&
                           second.failed.isEmpty()
                       ? 0
                       : 1;
        });
        EXPECT_EQ(answer, 0) << volume.name;
        EXPECT_EQ(names(to), (QStringList{copyName("p.jpg", 1), "p.jpg"})) << volume.name;
        EXPECT_EQ(read(to + "/p.jpg"), "pic") << volume.name;
        EXPECT_EQ(read(to + "/" + copyName("p.jpg", 1)), "pic") << volume.name;
    }
}

TEST_F(GalleryFiles, PastingOverATakenNameMakesNumberedCopies)
{
    const QString a = folder("a");
    const QString file = write(a, "p.jpg", "pic");
    Clipboard clip;
    clip.copy({file});
    const QString first = copyName("p.jpg", 1), second = copyName("p.jpg", 2), third = copyName("p.jpg", 3);
    EXPECT_TRUE(first.endsWith("p.jpg") && first != "p.jpg");
    EXPECT_TRUE(second.contains(" 2 "));
    EXPECT_NE(second, third);
    // Each paste meets one more taken name: p.jpg alone gives number 1, then p.jpg and copy 1 give
    // number 2, and so on.
    for (const QString& expected : {first, second, third}) {
        const Clipboard::Pasted p = clip.paste(a, {});
        // Stops here on a wrong size, as the next lines index the list.
        ASSERT_EQ(p.copied.size(), 1);
        EXPECT_EQ(QFileInfo(p.copied[0]).fileName(), expected);
        EXPECT_EQ(read(p.copied[0]), "pic");
    }
    EXPECT_EQ(read(file), "pic");  // the original is never overwritten
}

TEST_F(GalleryFiles, CutLeavesUsedFilesAndMovesTheRest)
{
    const QString a = folder("a"), b = folder("b");
    const QString used = write(a, "used.jpg", "u"), free = write(a, "free.jpg", "f");
    Clipboard clip;
    const auto isUsed = [&](const QString& p) { return p == used; };
    EXPECT_EQ(clip.cut({used, free}, isUsed), 1);
    EXPECT_EQ(clip.lstFiles2Copy, QStringList{free});
    // Paste asks the predicate again, because use may have changed since the cut.
    const Clipboard::Pasted p = clip.paste(b, isUsed);
    EXPECT_EQ(names(b), QStringList{"free.jpg"});
    EXPECT_FALSE(QFileInfo::exists(free));
    EXPECT_TRUE(QFileInfo::exists(used));
    EXPECT_TRUE(p.notDeleted.isEmpty());
    // A cut list is spent by its paste, whereas a copied one stays.
    EXPECT_TRUE(clip.lstFiles2Copy.isEmpty());
}

TEST_F(GalleryFiles, CutSourcesStayWhenTheirCopyIsNotWholeOrNamedAnew)
{
    const QString a = folder("a"), b = folder("b");
    // Three sources for three outcomes: a name taken in the target, a file that comes into use
    // after the cut, and below a path that does not exist.
    const QString taken = write(a, "same.jpg", "new"), gone = write(a, "gone.jpg", "g");
    write(b, "same.jpg", "old");
    const QString missing = a + "/missing.jpg";
    bool albumTookIt = false;
    Clipboard clip;
    clip.cut({taken, gone, missing}, {});
    // The album starts to use one of the files between cut and paste.
    const Clipboard::Pasted p = clip.paste(b, [&](const QString& path) { return albumTookIt = path == gone; });
    EXPECT_EQ(p.failed, QStringList{missing});          // reported, no "copy of" made for it
    EXPECT_EQ(read(b + "/same.jpg"), "old");             // never overwritten
    EXPECT_EQ(read(b + "/" + copyName("same.jpg", 1)), "new");
    EXPECT_TRUE(QFileInfo::exists(taken));               // copied under a new name: stays
    EXPECT_TRUE(QFileInfo::exists(gone));                // used by the album now: stays
    EXPECT_EQ(p.notDeleted, QStringList{gone});
    // The three are the old same.jpg, its numbered copy and gone.jpg.
    EXPECT_EQ(names(b).size(), 3);                       // no temporary file left behind
}

TEST_F(GalleryFiles, CutIntoItsOwnFolderTouchesNothing)
{
    const QString a = folder("a");
    const QString f = write(a, "x.jpg", "x");
    Clipboard clip;
    clip.cut({f}, {});
    // "/." spells the same folder differently, so comparing the path strings alone would not
    // recognise it.
    const Clipboard::Pasted p = clip.paste(a + "/.", {});
    EXPECT_TRUE(p.samePlace);
    EXPECT_TRUE(clip.lstFiles2Copy.isEmpty());
    EXPECT_EQ(names(a), QStringList{"x.jpg"});
}

TEST_F(GalleryFiles, DeleteRemovesOnlyWritableUnusedFiles)
{
    const QString a = folder("a");
    const QString w1 = write(a, "w1.jpg", "1"), w2 = write(a, "w2.jpg", "2"), ro = write(a, "ro.jpg", "r"),
                  used = write(a, "used.jpg", "u");
    QFile(ro).setPermissions(QFile::ReadOwner);
    // The superuser may write everything: the file then counts as writable.
    const bool superuser = geteuid() == 0;
    // used.jpg is writable as well but lands only among the used ones; the other lists keep the
    // order of the input.
    const Classified c = classify({w1, ro, used, w2}, [&](const QString& p) { return p == used; });
    EXPECT_EQ(c.writable, superuser ? (QStringList{w1, ro, w2}) : (QStringList{w1, w2}));
    EXPECT_EQ(c.readOnly, superuser ? QStringList{} : QStringList{ro});
    EXPECT_EQ(c.used, QStringList{used});
    EXPECT_TRUE(deleteFiles(c.writable).isEmpty());
    // On Linux removing a file needs write access to its folder, not to the file, so it is the
    // sorting by classify that keeps ro.jpg here.
    EXPECT_EQ(names(a), superuser ? QStringList{"used.jpg"} : (QStringList{"ro.jpg", "used.jpg"}));
}

// A 48 x 32 picture whose top-left 16 x 16 block is red, the rest blue.
QImage marked()
{
    // Unequal sides make a quarter turn visible in the size, and a single marked corner tells the
    // two directions apart.
    QImage image(48, 32, QImage::Format_RGB888);
    image.fill(Qt::blue);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            image.setPixelColor(x, y, Qt::red);
    return image;
}
// Uses thresholds instead of exact colours, because JPEG does not give back pure red.
bool redAt(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y).red() > 200 && image.pixelColor(x, y).blue() < 60;
}

TEST_F(GalleryFiles, TurnsPicturesInPlaceAndBack)
{
    const QString a = folder("a");
    for (const char* name : {"t.png", "t.bmp", "t.jpg"}) {
        const QString path = a + "/" + name;
        ASSERT_TRUE(marked().save(path)) << name;
        ASSERT_EQ(turnFile(path, true), TurnResult::Turned) << name;
        // Read from disk again. The block at x 0 to 15, y 0 to 15 now covers x 16 to 31, y 0 to 15
        // of the 32 x 48 picture, so (24, 8) is inside it; a counter-clockwise turn would put it
        // at the bottom left.
        const QImage cw(path);
        ASSERT_EQ(cw.size(), QSize(32, 48)) << name;
        // A clockwise turn puts the top-left corner at the top right.
        EXPECT_TRUE(redAt(cw, 24, 8)) << name;
        EXPECT_FALSE(redAt(cw, 8, 8)) << name;
        EXPECT_FALSE(redAt(cw, 24, 40)) << name;
        ASSERT_EQ(turnFile(path, false), TurnResult::Turned) << name;
        const QImage back(path);
        ASSERT_EQ(back.size(), QSize(48, 32)) << name;
        EXPECT_TRUE(redAt(back, 8, 8)) << name;
        EXPECT_FALSE(redAt(back, 40, 8)) << name;
        EXPECT_FALSE(redAt(back, 8, 24)) << name;
        EXPECT_EQ(names(a).size(), 1u) << name;  // no temporary file left
        // Removed so that the count of one file holds for the next format too.
        QFile::remove(path);
    }
}

TEST_F(GalleryFiles, ATurnThatCannotBeDoneLeavesTheFileAsItWas)
{
    const QString a = folder("a");
    struct Case {
        const char* name;
        QByteArray data;
        bool readOnly;
        TurnResult result;
    };
    // The bytes of a real PNG, so that for locked.png only the missing write permission can stop
    // the turn.
    QByteArray png;
    {
        const QString tmp = a + "/tmp.png";
        marked().save(tmp);
        png = read(tmp);
        QFile::remove(tmp);
    }
    const Case cases[] = {
        {"notes.prf", "settings", false, TurnResult::NoFormat},
        {"lab.qvz", "QVZ", false, TurnResult::NoFormat},
        {"broken.jpg", QByteArray::fromHex("ffd8ffe0000b7472756e63"), false, TurnResult::NotRead},
        {"locked.png", png, true, TurnResult::NotWritable},
    };
    for (const Case& c : cases) {
        if (c.readOnly && geteuid() == 0)
            continue;  // the superuser may write everything
        // Written first and locked afterwards, since a read-only file could not be opened for
        // writing.
        const QString path = write(a, c.name, c.data);
        if (c.readOnly)
            QFile(path).setPermissions(QFile::ReadOwner);
        EXPECT_EQ(turnFile(path, true), c.result) << c.name;
        EXPECT_EQ(read(path), c.data) << c.name;
    }
    // A path without a file gives the same answer as a locked one, not NotRead.
    EXPECT_EQ(turnFile(a + "/none.png", true), TurnResult::NotWritable);
}

} // namespace
