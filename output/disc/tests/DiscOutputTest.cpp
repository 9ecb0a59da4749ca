// The readers of xorriso's answers, and the folder sizes the space check adds up.
#include "FOLDiscOutput.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(DiscOutput, DevicesListEveryDriveOnce)
{
    // Only the two numbered rows name a drive. The banner, the scan messages and the dashed rulers
    // around them must add nothing to the list.
    const QString output = QStringLiteral(
        "xorriso 1.5.4 : RockRidge filesystem manipulator, libburnia project.\n\n"
        "Beginning to scan for devices ...\n"
        "Full drive scan done.\n"
        "-----------------------------------------------------------------------------\n"
        "0  -dev '/dev/sr0' rwrw-- :  'HL-DT-ST' 'DVDRAM GH24NSB0' \n"
        "1  -dev '/dev/sr1' rwrw-- :  'TSSTcorp' 'CDDVDW SH-S223C' \n"
        "-----------------------------------------------------------------------------\n");
    const std::vector<FOLDiscDevice> devices = FOLParseDiscDevices(output);
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].address, "/dev/sr0");
    // The two quoted strings after the colon are joined by one space, without their quotes and
    // without the blanks around them.
    EXPECT_EQ(devices[0].displayName, "HL-DT-ST DVDRAM GH24NSB0");
    EXPECT_EQ(devices[1].address, "/dev/sr1");
    // A report without a drive row gives an empty list, and so does a row whose quoted address is
    // empty, since there would be nothing to pass on as a drive.
    EXPECT_TRUE(FOLParseDiscDevices("xorriso : SORRY : No drives found\n").empty());
    EXPECT_TRUE(FOLParseDiscDevices("0  -dev '' rwrw-- : 'a' 'b'\n").empty());
}

TEST(DiscOutput, ProfilesTellWhatADriveWrites)
{
    // The third flag is compared with canWrite(), which is wider than CD or DVD: the BD-RE row
    // writes, yet both narrower flags stay false. CD-ROM and DVD-ROM are profiles for reading, so
    // they set nothing, not even next to writable ones in the same list.
    const struct {
        const char* profiles;
        bool cd, dvd, any;
    } cases[] = {
        {"Profile      : 0x0008 (CD-ROM)\nProfile      : 0x0010 (DVD-ROM)\n", false, false, false},
        {"Profile      : 0x0009 (CD-R)\nProfile      : 0x000A (CD-RW) (current)\n", true, false, true},
        {"Profile      : 0x0009 (CD-R)\nProfile      : 0x001A (DVD+RW)\nProfile      : 0x0010 (DVD-ROM)\n", true, true,
         true},
        {"Profile      : 0x0043 (BD-RE)\n", false, false, true},
        {"", false, false, false},
    };
    for (const auto& c : cases) {
        const FOLDiscDriveCaps caps = FOLParseDiscProfiles(QString::fromLatin1(c.profiles));
        EXPECT_EQ(caps.canWriteCD, c.cd) << c.profiles;
        EXPECT_EQ(caps.canWriteDVD, c.dvd) << c.profiles;
        EXPECT_EQ(caps.canWrite(), c.any) << c.profiles;
    }
}

TEST(DiscOutput, TocTellsTheMedium)
{
    // The class is the family of the type, so DVD+R and DVD-RAM both give DVD, while a plain file
    // gives an empty class although it counts as present. Erasable depends on the medium and not
    // on its being written: a blank DVD-RAM is erasable, a blank CD-R is not. A failure message
    // reads like an empty drive.
    const struct {
        const char* toc;
        bool present;
        const char* type;
        const char* mediaClass;
        bool blank, erasable;
    } cases[] = {
        {"Media current: CD-R\nMedia status : is blank\n", true, "CD-R", "CD", true, false},
        {"Media current: CD-RW\nMedia status : is written , is appendable\n", true, "CD-RW", "CD", false, true},
        {"Media current: DVD+R\nMedia status : is written , is closed\n", true, "DVD+R", "DVD", false, false},
        {"Media current: DVD-RAM\nMedia status : is blank\n", true, "DVD-RAM", "DVD", true, true},
        {"Media current: BD-RE\nMedia status : is written , is appendable\n", true, "BD-RE", "BD", false, true},
        {"Media current: is not present\n", false, "", "", false, false},
        {"xorriso : FAILURE : Cannot acquire drive\n", false, "", "", false, false},
        // The drive report comes twice; the last one answers.
        {"Media current: CD-R\nMedia status : is blank\nMedia current: stdio file, overwriteable\nMedia status : is "
         "written , is appendable\n",
         true, "stdio file", "", false, true},
    };
    for (const auto& c : cases) {
        const FOLDiscMedium m = FOLParseDiscToc(QString::fromLatin1(c.toc));
        EXPECT_EQ(m.present, c.present) << c.toc;
        EXPECT_EQ(m.type, c.type) << c.toc;
        EXPECT_EQ(m.mediaClass, c.mediaClass) << c.toc;
        EXPECT_EQ(m.blank, c.blank) << c.toc;
        EXPECT_EQ(m.erasable, c.erasable) << c.toc;
    }
}

TEST(DiscOutput, SpeedsAndTheirMenuEntries)
{
    // The L and H lines repeat the lowest and highest speed, so 1764 and 7056 each come twice but
    // may appear only once in the result. The last line's number is too large for a 32-bit
    // unsigned and must be dropped, not wrapped into some other speed.
    const QString output = QStringLiteral(
        "Write speed L:  1764k ,  10.0xC\n"
        "Write speed  :  1764k ,  10.0xC\n"
        "Write speed  :  3528k ,  20.0xC\n"
        "Write speed  :  7056k ,  40.0xC\n"
        "Write speed H:  7056k ,  40.0xC\n"
        "Write speed  :  99999999999k ,  too much\n");
    const std::vector<unsigned> speeds = FOLParseDiscSpeeds(output);
    EXPECT_EQ(speeds, (std::vector<unsigned>{1764, 3528, 7056}));
    QStringList cd;
    for (unsigned s : speeds)
        cd << FOLDiscSpeedLabel(s, false);
    // The expected labels follow from 176.4k for single CD speed: 1764 / 176.4 = 10 and 7056 /
    // 176.4 = 40.
    EXPECT_EQ(cd, (QStringList{"10x", "20x", "40x"}));
    // With the DVD flag set the unit is 1385k: 11080 / 1385 = 8 and 2770 / 1385 = 2. A speed of
    // zero still gives a label.
    EXPECT_EQ(FOLDiscSpeedLabel(11080, true), "8x");
    EXPECT_EQ(FOLDiscSpeedLabel(2770, true), "2x");
    EXPECT_EQ(FOLDiscSpeedLabel(0, false), "0x");
}

TEST(DiscOutput, MediaSpaceInBlocks)
{
    // The answer counts blocks of 2048 bytes, marked by the trailing s, and is not converted to
    // bytes. Text without a number gives no value, which differs from a medium with zero blocks
    // free.
    EXPECT_EQ(FOLParseDiscMediaSpace("Media space  : 332800s\nAfter commit : 332800s\n"), std::uint64_t(332800));
    EXPECT_FALSE(FOLParseDiscMediaSpace("Media space  : lots\n"));
    EXPECT_FALSE(FOLParseDiscMediaSpace("nothing here"));
    // 650 MB free does not take 700 MB; the same size minus a block does.
    const std::uint64_t free650 = 650ull * 1024 * 1024 / 2048;
    // 650 MB is 332800 blocks. An order of exactly that size is refused, so the order has to be
    // smaller than the free space; one block less, 332799, passes.
    EXPECT_FALSE(FOLOrderFitsOnMedium(700.0 * 1024 * 1024, free650));
    EXPECT_FALSE(FOLOrderFitsOnMedium(650.0 * 1024 * 1024, free650));
    EXPECT_TRUE(FOLOrderFitsOnMedium(650.0 * 1024 * 1024 - 2048, free650));
}

TEST(DiscOutput, SizeOnDiskLeavesOutFinderFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A failed ASSERT in here leaves only the lambda, not the test. The file is closed when f goes
    // out of scope, so its full size is on disk before anything is measured.
    auto write = [&](const QString& name, int bytes) {
        QDir().mkpath(QFileInfo(dir.filePath(name)).path());
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(bytes, 'x'));
    };
    write("Order_1/Mac_1/Page001.qvz", 1000);
    write("Order_1/Mac_1/.DS_Store", 77);
    write("Order_1/Mac_2/Page001.jpg", 24);
    // 1000 + 24 = 1024; the 77 bytes of .DS_Store are left out, and the pages are found one folder
    // below the order.
    EXPECT_EQ(FOLSizeOnDisk(dir.filePath("Order_1")), 1024.0);
    // A path to a single file gives that file's size. A path that does not exist gives zero, the
    // same as an empty folder, so zero alone does not tell the two apart.
    EXPECT_EQ(FOLSizeOnDisk(dir.filePath("Order_1/Mac_1/Page001.qvz")), 1000.0);
    EXPECT_EQ(FOLSizeOnDisk(dir.filePath("missing")), 0.0);
    QDir().mkpath(dir.filePath("empty"));
    EXPECT_EQ(FOLSizeOnDisk(dir.filePath("empty")), 0.0);
}

} // namespace
