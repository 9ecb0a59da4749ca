// Packages extracted into an application folder: every entry type lands where it belongs,
// and a damaged or hostile package is refused, naming the file, with nothing written.
#include "CEncryptDecryptKey.h"
#include "FOLPackageExtractor.h"
#include "FOLPackageWriter.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

namespace {

// Content repeats seven consecutive characters from the seed, so bytesOf(10, 'a') is "abcdefgabc".
// Different seeds tell the files apart, and a length of 0 gives an empty array.
QByteArray bytesOf(int n, char seed)
{
    QByteArray b;
    for (int i = 0; i < n; ++i)
        b.append(char(seed + i % 7));
    return b;
}

// A file that cannot be opened gives a marker instead of an empty array, so a missing file cannot
// pass for an empty one in a comparison.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Lists files and folders alike, as sorted paths relative to the folder. The hidden flag matters:
// without it a leftover staging folder whose name starts with a dot would go unseen. The folder
// must come without a trailing slash, because one character after it is cut off as the separator.
QStringList everything(const QString& folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next().mid(folder.size() + 1);
    found.sort();
    return found;
}

// Overwrites width bytes in place, lowest byte first: 1023 over four bytes becomes ff 03 00 00.
// The caller must make sure that at + width stays inside the array, which does not grow here.
void patch(QByteArray& bytes, qint64 at, uint64_t value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes[at + i] = char(value >> (8 * i) & 0xff);
}

// Each test gets two fresh temporary folders. Packages are kept apart from the application folder
// so that everything(app.path()) shows just what an extraction left there.
class PackageExtract : public ::testing::Test {
protected:
    QTemporaryDir app;
    QTemporaryDir packages;

    QString save(const QByteArray& bytes, const QString& name = QStringLiteral("pack.exe"))
    {
        // Saving again under the same name replaces the earlier package, since opening for writing
        // truncates it. The file is closed when f goes out of scope, so the bytes are written out
        // before an extractor opens the path.
        const QString path = packages.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Uses a new extractor with its default limits and callbacks. Tests that change those build
    // their own extractor instead.
    FOLPackageExtractor::Result extract(const QString& path) const
    {
        return FOLPackageExtractor(app.path()).extract(path);
    }
};

} // namespace

TEST_F(PackageExtract, EveryEntryTypeLandsInItsFolder)
{
    // The three keys cover no key, a key length of 7 bytes that splits a two-byte unit, and a
    // longer key. The same files must come out whichever is used.
    const struct {
        QString key;
        int keyBytes;
    } keys[] = {{QString(), 0}, {QStringLiteral("odd"), 7}, {QStringLiteral("Vistara-Key"), -1}};
    for (const auto& k : keys) {
        // The package lies in a folder of its own, while the application folder is shared by the
        // three rounds. Later rounds write over the files of the first, so the counts below are
        // the same in each round.
        QTemporaryDir folder;
        FOLPackageWriter writer;
        writer.setKey(k.key, k.keyBytes);
        writer.setVolume(QStringLiteral("Gold"));
        // The order of the entries counts. Type 99 has no folder of its own and follows the entry
        // before it, here the texture, which is why a package that begins with one is refused in a
        // later test.
        writer.addEntry(16, QStringLiteral("frames\\gold\\border.png"), bytesOf(5000, 'b'));
        writer.addEntry(17, QStringLiteral("brush.png"), bytesOf(17, 'r'));
        writer.addEntry(18, QStringLiteral("bg/back.jpg"), bytesOf(1, 'g'));
        writer.addEntry(19, QStringLiteral("mask1.png"), bytesOf(300, 'm'));      // 9 units: rotated
        writer.addEntry(20, QStringLiteral("tex.png"), bytesOf(64, 't'));         // 7 units: rotated the other way
        writer.addEntry(99, QStringLiteral("texture-notes.txt"), bytesOf(3, 'n')); // into the texture folder
        writer.addEntry(21, QStringLiteral("Gold"), QByteArray());
        writer.addEntry(80, QStringLiteral("page.xtp"), bytesOf(900, 'p'));
        writer.addEntry(81, QStringLiteral("page.xtp.jpg"), bytesOf(40, 'j'));
        const QString path = folder.filePath(QStringLiteral("gold.exe"));
        ASSERT_TRUE(writer.write(path, nullptr));

        const auto result = FOLPackageExtractor(app.path()).extract(path);
        ASSERT_TRUE(result.complete()) << result.refusal.toStdString() << result.failures.join(';').toStdString();
        const struct {
            const char* file;
            QByteArray content;
        } expected[] = {
            {"Borders/Gold/border.png", bytesOf(5000, 'b')}, {"Brushes/Gold/brush.png", bytesOf(17, 'r')},
            {"Backgrounds/Gold/back.jpg", bytesOf(1, 'g')},  {"Masks/Gold/mask1.png", bytesOf(300, 'm')},
            {"Texture/Gold/tex.png", bytesOf(64, 't')},      {"Texture/Gold/texture-notes.txt", bytesOf(3, 'n')},
            {"Templates/LUMIO Vistara/Gold/page.xtp", bytesOf(900, 'p')},
            {"Templates/LUMIO Vistara/Gold/page.xtp.jpg", bytesOf(40, 'j')},
        };
        for (const auto& e : expected)
            EXPECT_EQ(readFile(app.filePath(QLatin1String(e.file))), e.content) << e.file << " key " << k.keyBytes;
        // Nine entries give eight files because type 21 brings just a folder. The thirteen folders
        // counted next are the five picture libraries with a Gold in each, which makes ten, and
        // then Templates, LUMIO Vistara and its Gold.
        EXPECT_EQ(result.written.size(), 8);
        // The parts before a name's last one are not made into folders; only the eight files
        // and their folders exist, no staging folder is left.
        EXPECT_EQ(everything(app.path()).size(), 8 + 13) << everything(app.path()).join(' ').toStdString();
        // Categories are compared in the order in which their entries came. The template entries
        // report none, and type 99 adds no second one for the texture folder it went into.
        const std::vector<FOLPackageExtractor::Category> categories = {
            {8, app.filePath(QStringLiteral("Borders/Gold")), QStringLiteral("Gold")},
            {4, app.filePath(QStringLiteral("Brushes/Gold")), QStringLiteral("Gold")},
            {2, app.filePath(QStringLiteral("Backgrounds/Gold")), QStringLiteral("Gold")},
            {7, app.filePath(QStringLiteral("Masks/Gold")), QStringLiteral("Gold")},
            {6, app.filePath(QStringLiteral("Texture/Gold")), QStringLiteral("Gold")},
        };
        EXPECT_EQ(result.categories, categories);
    }
}

// An extraction can be complete without a single file: the folder is made, and no category is
// reported for it.
TEST_F(PackageExtract, FolderOnlyTemplateEntryMakesItsFolderAndWritesNothing)
{
    FOLPackageWriter writer;
    writer.setVolume(QStringLiteral("Blue"));
    writer.addEntry(21, QStringLiteral("Blue"), QByteArray());
    const auto result = extract(save(writer.build()));
    ASSERT_TRUE(result.complete()) << result.refusal.toStdString();
    EXPECT_EQ(everything(app.path()),
              QStringList({"Templates", "Templates/LUMIO Vistara", "Templates/LUMIO Vistara/Blue"}));
    EXPECT_TRUE(result.categories.empty());
}

TEST_F(PackageExtract, SecondImportReplacesFilesAndKeepsOneCategoryPerVolumeAndKind)
{
    FOLPackageWriter writer;
    writer.setVolume(QStringLiteral("Gold"));
    writer.addEntry(16, QStringLiteral("a.png"), bytesOf(10, 'a'));
    writer.addEntry(16, QStringLiteral("b.png"), bytesOf(10, 'b'));
    writer.addEntry(19, QStringLiteral("m.png"), bytesOf(10, 'm'));
    const QString path = save(writer.build());
    ASSERT_TRUE(extract(path).complete());
    // The first import's file gets other content, so the final comparison can succeed only if the
    // second import really replaced it.
    QFile stale(app.filePath(QStringLiteral("Borders/Gold/a.png")));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("changed");
    // Closing flushes the buffered text, so that the changed file is on disk before the second
    // extraction runs.
    stale.close();
    const auto again = extract(path);
    ASSERT_TRUE(again.complete());
    EXPECT_EQ(readFile(app.filePath(QStringLiteral("Borders/Gold/a.png"))), bytesOf(10, 'a'));
    // Two border entries and one mask entry give two categories, in order of first appearance:
    // kind 8 for type 16, then kind 7 for type 19.
    ASSERT_EQ(again.categories.size(), 2u);
    EXPECT_EQ(again.categories[0].kind, 8);
    EXPECT_EQ(again.categories[1].kind, 7);
}

// An entry that is held back does not refuse the package: the remaining files still go in, and the
// result is neither refused nor complete.
TEST_F(PackageExtract, FilesTheOpenAlbumUsesAreNotReplaced)
{
    FOLPackageWriter writer;
    writer.setVolume(QStringLiteral("Gold"));
    writer.addEntry(16, QStringLiteral("used.png"), bytesOf(10, 'u'));
    writer.addEntry(16, QStringLiteral("free.png"), bytesOf(10, 'f'));
    FOLPackageExtractor extractor(app.path());
    const QString used = app.filePath(QStringLiteral("Borders/Gold/used.png"));
    // No file exists at this path yet, so the callback alone decides that the entry is skipped. It
    // compares whole path strings, so the extractor must ask with the same spelling that filePath
    // gives.
    extractor.setFileInUse([&](const QString& file) { return file == used; });
    const auto result = extractor.extract(save(writer.build()));
    EXPECT_FALSE(result.refused());
    EXPECT_FALSE(result.complete());
    ASSERT_EQ(result.failures.size(), 1);
    // A failure text begins with the path of the file it concerns, so the user can tell which one
    // was held back.
    EXPECT_TRUE(result.failures[0].startsWith(used));
    EXPECT_FALSE(QFile::exists(used));
    EXPECT_TRUE(QFile::exists(app.filePath(QStringLiteral("Borders/Gold/free.png"))));
    // A partly successful extraction must clear its staging folder too.
    EXPECT_EQ(everything(app.path()).filter(QStringLiteral(".TempPackageStaging")), QStringList());
}

// The package does hold a valid entry, but the stored count overrules it. That is a success with
// nothing to do, not a refusal, and not even the volume's folder is made.
TEST_F(PackageExtract, EntryCountOfZeroOrLessExtractsNothing)
{
    for (int count : {0, -3}) {
        FOLPackageWriter writer;
        writer.setVolume(QStringLiteral("Gold"));
        writer.addEntry(16, QStringLiteral("a.png"), bytesOf(10, 'a'));
        writer.setEntryCount(count);
        const auto result = extract(save(writer.build()));
        EXPECT_TRUE(result.complete());
        EXPECT_EQ(everything(app.path()).join(' ').toStdString(), "");
    }
}

// Each case builds a sound package, applies one kind of damage and expects a refusal whose text
// starts with the package path. The application folder is shared by the cases, so something left
// behind by one would also fail those after it.
TEST_F(PackageExtract, HostilePackagesAreRefusedAndWriteNothing)
{
    // Without a key the stored numbers are the plain ones, so the cases patch them directly.
    auto package = [](const std::function<void(FOLPackageWriter&)>& setUp, FOLPackageWriter::Layout* layout) {
        FOLPackageWriter writer;
        // Volume and preview are set before setUp runs, so that a case can override them. The
        // layout is filled in by build and tells the damage step where each part starts.
        writer.setVolume(QStringLiteral("Gold"));
        writer.setPreview(QByteArray("preview"));
        setUp(writer);
        return writer.build(layout);
    };
    // The size of 1024 matters to the cases below that declare 1023 bytes and 1 GB for this same
    // stream.
    auto oneBorder = [](FOLPackageWriter& w) { w.addEntry(16, QStringLiteral("b.png"), bytesOf(1024, 'b')); };
    using Damage = std::function<void(QByteArray&, const FOLPackageWriter::Layout&)>;
    // The inner function is called after this one has returned, so it captures the name by value.
    auto named = [](const QString& name) {
        return [name](FOLPackageWriter& w) { w.addEntry(16, name, bytesOf(10, 'x')); };
    };
    auto volume = [](const QString& name) {
        return [name](FOLPackageWriter& w) {
            w.setVolume(name);
            w.addEntry(16, QStringLiteral("b.png"), bytesOf(10, 'x'));
        };
    };
    // For cases whose fault is already put in by setUp and which need no patching afterwards.
    const Damage none = [](QByteArray&, const FOLPackageWriter::Layout&) {};
    // Where the first record's unpacked size lies: after type, lengths and the name field.
    auto unpackedAt = [](const QByteArray& b, const FOLPackageWriter::Layout& l) {
        // A record starts with a type byte, a byte for the name's length and four bytes of data
        // length, so the name begins at 6. "b.png" takes 12 bytes with its NUL, which puts the
        // unpacked size at 18. The cast keeps a length above 127 from turning negative where char
        // is signed.
        return l.entryPos[0] + 6 + uint8_t(b[l.entryPos[0] + 1]);
    };
    // The file ends with an 8-byte position of the position block and the 11-byte tag, NUL
    // included, hence size - 19. The position block holds the preview position and, 8 bytes on,
    // the description position. The preview's length is in the first four bytes of the file, since
    // these packages have nothing in front of it.
    const struct {
        const char* name;
        std::function<void(FOLPackageWriter&)> setUp;
        // In a record the data length lies at offset 2 and includes the 4-byte unpacked size, so 3
        // is too small for it. The compressed stream starts right after that size; the
        // damaged-stream case leaves its first two bytes alone and overwrites the four that
        // follow. In a description field the length comes one byte after the field's start.
        Damage damage;
    } cases[] = {
        {"trailer cut", oneBorder, [](QByteArray& b, const auto&) { b.chop(5); }},
        {"tag without its zero", oneBorder, [](QByteArray& b, const auto&) { b.chop(1); }},
        {"tiny file", oneBorder, [](QByteArray& b, const auto&) { b = b.right(12); }},
        {"position block past the end", oneBorder,
         [](QByteArray& b, const auto&) { patch(b, b.size() - 19, uint64_t(b.size()) + 100, 8); }},
        {"position block negative", oneBorder, [](QByteArray& b, const auto&) { patch(b, b.size() - 19, uint64_t(-40), 8); }},
        {"preview position negative", oneBorder,
         [](QByteArray& b, const auto& l) { patch(b, l.positionBlockPos, uint64_t(-1), 8); }},
        {"description position past the end", oneBorder,
         [](QByteArray& b, const auto& l) { patch(b, l.positionBlockPos + 8, uint64_t(b.size()), 8); }},
        {"preview length negative", oneBorder, [](QByteArray& b, const auto&) { patch(b, 0, uint64_t(-8), 4); }},
        {"preview length past the end", oneBorder, [](QByteArray& b, const auto&) { patch(b, 0, 0x7ffffff0, 4); }},
        {"description field past the end", oneBorder,
         [](QByteArray& b, const auto& l) { patch(b, l.fieldPos[9] + 1, 0x7fffffff, 4); }},
        {"data length below 4", oneBorder, [](QByteArray& b, const auto& l) { patch(b, l.entryPos[0] + 2, 3, 4); }},
        {"data length past the end", oneBorder,
         [](QByteArray& b, const auto& l) { patch(b, l.entryPos[0] + 2, 0xfffffff0, 4); }},
        {"unpacked size 0", oneBorder, [&](QByteArray& b, const auto& l) { patch(b, unpackedAt(b, l), 0, 4); }},
        {"unpacked size below what the stream gives", oneBorder,
         [&](QByteArray& b, const auto& l) { patch(b, unpackedAt(b, l), 1023, 4); }},
        {"a 1 KB stream declared as 1 GB", oneBorder,
         [&](QByteArray& b, const auto& l) { patch(b, unpackedAt(b, l), 1u << 30, 4); }},
        {"stream damaged", oneBorder, [&](QByteArray& b, const auto& l) { patch(b, unpackedAt(b, l) + 4 + 2, 0xffffffff, 4); }},
        {"more entries than records", [](FOLPackageWriter& w) { w.addEntry(16, QStringLiteral("b.png"), bytesOf(10, 'b')); w.setEntryCount(2); }, none},
        {"entry count beyond the file", [](FOLPackageWriter& w) { w.setEntryCount(0x7fffffff); }, none},
        {"name ending in a separator", named(QStringLiteral("dir\\")), none},
        {"name \".\"", named(QStringLiteral("a\\.")), none},
        {"name \"..\"", named(QStringLiteral("..")), none},
        {"name with a control character", named(QStringLiteral("a\x01" "b.png")), none},
        {"name unterminated", oneBorder,
         [](QByteArray& b, const auto& l) {
             // The name field's last two bytes are its NUL unit. Writing 'x' over both gives 78
             // 00, an ordinary character, and leaves the name without an end inside its field.
             const qint64 nameEnd = l.entryPos[0] + 6 + uint8_t(b[l.entryPos[0] + 1]);
             patch(b, nameEnd - 2, 'x', 2);
         }},
        {"volume \"../x\"", volume(QStringLiteral("../x")), none},
        {"volume \"\"", volume(QString()), none},
        {"volume \".\"", volume(QStringLiteral(".")), none},
        {"entry before any folder",
         [](FOLPackageWriter& w) {
             // Type 99 goes where the entry before it went, and here there is none.
             w.addEntry(99, QStringLiteral("stray.txt"), bytesOf(10, 's'));
             w.addEntry(16, QStringLiteral("b.png"), bytesOf(10, 'b'));
         },
         none},
        {"a good entry, then a bad one",
         [](FOLPackageWriter& w) {
             // The first entry is sound, so this case shows that a fault found later also keeps
             // the earlier file out of the libraries.
             w.addEntry(16, QStringLiteral("b.png"), bytesOf(10, 'b'));
             w.addEntry(19, QStringLiteral(".."), bytesOf(10, 'm'));
         },
         none},
    };
    for (const auto& c : cases) {
        FOLPackageWriter::Layout layout;
        QByteArray bytes = package(c.setUp, &layout);
        c.damage(bytes, layout);
        const QString path = save(bytes, QStringLiteral("hostile.exe"));
        const auto result = extract(path);
        EXPECT_TRUE(result.refused()) << c.name;
        // The case name is added to the message because the loop goes on after a failed
        // expectation.
        EXPECT_TRUE(result.refusal.startsWith(path + QStringLiteral(": "))) << c.name << ": " << result.refusal.toStdString();
        EXPECT_EQ(everything(app.path()).join(' ').toStdString(), "") << c.name;
    }
    // The same package undamaged goes in.
    FOLPackageWriter::Layout layout;
    // This shows that the refusals above came from the damage and not from the package itself. It
    // has to come last, as its files would break the check for an empty folder.
    EXPECT_TRUE(extract(save(package(oneBorder, &layout))).complete());
}

namespace {

// Bytes this process has handed to write(2) so far, and its resident memory's peak since
// the last reset: what an extraction wrote and took.
qint64 bytesWritten()
{
    // Lines have the form "name: number", so one key and one value are taken per line until wchar
    // turns up. The counter does not fall when a file is deleted, so staging files that were
    // removed again still count. -1 means it could not be read.
    std::ifstream io("/proc/self/io");
    std::string key;
    qint64 value = 0;
    while (io >> key >> value)
        if (key == "wchar:")
            return value;
    return -1;
}

// Bytes that deflate cannot shrink.
QByteArray noise(qint64 n, uint32_t seed)
{
    QByteArray b(n, Qt::Uninitialized);
    // The three shift-and-xor steps below would keep a state of zero at zero for good. Adding 1
    // prevents that for seed 0, which the first picture of a case below uses. The arithmetic is
    // unsigned, so overflow simply wraps.
    uint32_t x = seed * 2654435761u + 1;
    for (char& c : b) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x);
    }
    return b;
}

// Writing 5 there sets the recorded peak back to the present resident size. The temporary stream
// is destroyed at the end of the statement, which flushes the write before the caller goes on.
void resetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The kernel reports this line in kB. The number is read after the six characters of the label,
// leading blanks are skipped and the unit is ignored, so "VmHWM: 2048 kB" gives 2097152. -1 means
// that the line was not found.
qint64 peakMemory()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoll(line.substr(6)) * 1024;
    return -1;
}

} // namespace

// Packages that would fill the disk: each is refused before it writes past its bound, with a
// message that says why, and nothing reaches the libraries.
TEST_F(PackageExtract, PackagesBeyondTheLimitsOrTheFreeSpaceAreRefusedEarly)
{
    constexpr qint64 MB = 1 << 20;
    // Small limits let a few megabytes reach each bound. The cases are sized so that the expected
    // message names the particular bound that stopped them.
    FOLPackageExtractor::Limits limits;
    limits.entryBytes = 8 * MB;
    limits.packageBytes = 16 * MB;
    limits.ratio = 100;
    limits.ratioFloor = 2 * MB;
    limits.reserveBytes = 1 * MB;
    const struct {
        const char* name;
        std::function<void(FOLPackageWriter&)> setUp;
        // A value of 1 << 40 is a terabyte, so in those cases the disk cannot be the reason for
        // the refusal.
        qint64 freeBytes;
        const char* says;
    } cases[] = {
        {"declares 1 MB, one entry inflates to 24 MB",
         [](FOLPackageWriter& w) {
             // The package understates its need, so the real size shows only while inflating. The
             // 8388608 in the expected message is the 8 MB entry limit.
             w.setSpaceNeeded(QStringLiteral("1 MB"));
             w.addEntry(16, QStringLiteral("huge.png"), QByteArray(24 * MB, '\0'));
         },
         qint64(1) << 40, "more than the 8388608 bytes allowed"},
        {"many entries, 20 MB together",
         [](FOLPackageWriter& w) {
             // Forty pictures of 512 KB make 20 MB, above the 16 MB package limit, while each one
             // is far below the entry limit. Noise hardly compresses, so the ratio limit stays out
             // of play.
             for (int i = 0; i < 40; ++i)
                 w.addEntry(18, QStringLiteral("bg%1.jpg").arg(i), noise(MB / 2, uint32_t(i)));
         },
         qint64(1) << 40, "far more than a content package holds"},
        {"small package, a hundred times its size",
         [](FOLPackageWriter& w) {
             // Eight times 1 MB stays under the entry and the package limit. One repeated letter
             // shrinks to almost nothing, so it is the ratio that refuses this package.
             for (int i = 0; i < 8; ++i)
                 w.addEntry(20, QStringLiteral("t%1.png").arg(i), QByteArray(MB, 'z'));
         },
         qint64(1) << 40, "far more than a content package holds"},
        {"fits the limits, not the disk",
         [](FOLPackageWriter& w) {
             // Six megabytes of noise pass the size limits, but only 4 MB are free and 1 MB of
             // that is reserve. The declared 1 MB would have fitted, so the declaration alone must
             // not decide.
             w.setSpaceNeeded(QStringLiteral("1 MB"));
             for (int i = 0; i < 6; ++i)
                 w.addEntry(19, QStringLiteral("m%1.png").arg(i), noise(MB, uint32_t(100 + i)));
         },
         4 * MB, "the disk has not the room"},
    };
    for (const auto& c : cases) {
        FOLPackageWriter writer;
        writer.setVolume(QStringLiteral("Gold"));
        c.setUp(writer);
        const QString path = save(writer.build(), QStringLiteral("hostile.exe"));
        FOLPackageExtractor extractor(app.path());
        extractor.setLimits(limits);
        // Replaces the real disk's free space with the case's figure, which makes the result
        // independent of the machine.
        extractor.setFreeSpaceSource([&](const QString&) { return c.freeBytes; });
        // Taken after the package has been saved, so that writing the package itself is not
        // counted as the extractor's work.
        const qint64 before = bytesWritten();
        const auto result = extractor.extract(path);
        const qint64 written = bytesWritten() - before;
        EXPECT_TRUE(result.refused()) << c.name;
        EXPECT_TRUE(result.refusal.contains(QLatin1String(c.says))) << c.name << ": " << result.refusal.toStdString();
        EXPECT_TRUE(result.categories.empty()) << c.name;
        // The bound is 16 MB in the first three cases and 4 MB in the last. An extractor that
        // unpacked everything first and checked afterwards would exceed it in the first, second
        // and last case.
        EXPECT_LE(written, std::min(c.freeBytes, limits.packageBytes)) << c.name;
        EXPECT_EQ(everything(app.path()).join(' ').toStdString(), "") << c.name;
    }
}

// A big entry is inflated into its file piece by piece, never whole in memory.
TEST_F(PackageExtract, BigEntryIsInflatedWithoutHoldingIt)
{
    constexpr qint64 MB = 1 << 20;
    FOLPackageWriter writer;
    writer.setVolume(QStringLiteral("Gold"));
    writer.addEntry(18, QStringLiteral("plain.jpg"), QByteArray(96 * MB, '\x55'));
    const QString path = save(writer.build());
    // Plain bytes shrink far more than pictures do: the size bound is raised for them.
    FOLPackageExtractor extractor(app.path());
    FOLPackageExtractor::Limits limits;
    // Only the floor of the ratio check is raised, to 128 MB, which leaves room for the 96 MB
    // entry. The other limits keep their defaults.
    limits.ratioFloor = 128 * MB;
    extractor.setLimits(limits);
    // The reset has to follow the building of the package, which held the 96 MB itself and would
    // otherwise hide the growth during extraction.
    resetPeakMemory();
    const qint64 before = peakMemory();
    const auto result = extractor.extract(path);
    const qint64 grown = peakMemory() - before;
    ASSERT_TRUE(result.complete()) << result.refusal.toStdString();
    EXPECT_EQ(QFileInfo(app.filePath(QStringLiteral("Backgrounds/Gold/plain.jpg"))).size(), 96 * MB);
    // 32 MB is a third of the entry, so a version that held the entry whole in memory would fail
    // here.
    EXPECT_LT(grown, 32 * MB);
}

