// The package layout, the header scrambler and the description, written and read back.
#include "CEncryptDecryptKey.h"
#include "FOLPackageSizes.h"
#include "FOLPackageWriter.h"
#include "exePackage.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The scrambler takes bare pointers without a length, so the NUL added here is what ends its text.
// An empty string becomes that NUL alone.
std::vector<unsigned short> units(const QString& s)
{
    std::vector<unsigned short> v;
    for (QChar c : s)
        v.push_back(c.unicode());
    v.push_back(0);
    return v;
}

// Reads up to the first NUL, not to the vector's size, so a NUL produced inside the text would
// show up as a shortened name.
QString str(const std::vector<unsigned short>& v)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(v.data()));
}

// The positions are read first, and if that fails the info is not attempted. The buffer is opened
// for reading only, and package.error() tells the caller which step went wrong.
bool readAll(const QByteArray& bytes, exePackage& package)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return package.readPackagePositions(buffer) && package.readPackageInfo(buffer);
}

} // namespace

TEST(PackageScrambler, NamesAreRearrangedByLengthModuloThree)
{
    // Without a key only the rearranging step acts.
    const struct {
        const char* stored;
        const char* plain;
    } cases[] = {
        {"abc", "cab"},       // 0: rotated two places towards the start
        {"abcdef", "cdefab"},
        {"abcd", "cdab"},     // 1: rotated two places towards the end
        {"a", "a"},
        {"abcde", "badce"},   // 2: pairs exchanged, the odd last unit stays
        {"ab", "ba"},
        {"", ""},
    };
    const CEncryptDecryptKey scrambler;
    // Each case is decrypted and then encrypted again in the same array, so the two directions are
    // checked as inverses. A null key and an empty key both mean that nothing is added to the
    // units.
    for (const auto& c : cases) {
        auto text = units(QString::fromLatin1(c.stored));
        scrambler.DecryptUsingKey(text.data(), nullptr);
        EXPECT_EQ(str(text), QString::fromLatin1(c.plain)) << c.stored;
        scrambler.EncryptNameUsingKey(text.data(), units(QString()).data());
        EXPECT_EQ(str(text), QString::fromLatin1(c.stored)) << c.stored;
    }
}

TEST(PackageScrambler, NamesRoundTripWithEveryKeyAndLength)
{
    const CEncryptDecryptKey scrambler;
    // The keys cover empty, a single unit, a character outside ASCII, and 40 large units, more
    // than any name tried here. Lengths 0 to 11 meet each remainder modulo three four times.
    const QString keys[] = {QString(), QStringLiteral("K"), QStringLiteral("Schlüssel-7"), QString(40, QChar(0x4e2d))};
    for (const QString& key : keys) {
        const auto k = units(key);
        for (int n = 0; n < 12; ++n) {
            QString name;
            for (int i = 0; i < n; ++i)
                name += QChar(u"Borders\\x.png"[i % 13]);
            auto text = units(name);
            scrambler.EncryptNameUsingKey(text.data(), k.data());
            // Names are ended by their NUL, so a unit scrambled to 0 would cut the name short and
            // decrypting could not bring back the rest.
            for (int i = 0; i < n; ++i)
                ASSERT_NE(text[size_t(i)], 0) << "a NUL arose at " << i;
            // Very short names are exempt, since an empty one has nothing that could change.
            if (!key.isEmpty() && n > 2)
                EXPECT_NE(str(text), name);
            scrambler.DecryptUsingKey(text.data(), k.data());
            EXPECT_EQ(str(text), name) << key.toStdString() << " " << n;
        }
    }
}

// Decrypting subtracts the key's sum and encrypting adds it, and the result is cut to the width of
// the field. 5 - 131 is -126, which is 130 in one byte and 0xFFFFFF82 in four; 200 + 131 is 331,
// which leaves 75 in a byte.
TEST(PackageScrambler, NumbersMoveByTheKeySumAndWrapAtTheirField)
{
    const CEncryptDecryptKey scrambler;
    const auto key = units(QStringLiteral("AB")); // 65 + 66 = 131
    EXPECT_EQ(CEncryptDecryptKey::numberOffset(key.data()), 131u);
    EXPECT_EQ(uint8_t(scrambler.DecryptNumberUsingKey(5, key.data())), 130);
    EXPECT_EQ(uint32_t(scrambler.DecryptNumberUsingKey(5, key.data())), 0xFFFFFF82u);
    EXPECT_EQ(uint8_t(scrambler.EncryptNumberUsingKey(200, key.data())), 75);
    // The sum keeps its low byte only: three times 511 is 1533, which leaves 253.
    EXPECT_EQ(CEncryptDecryptKey::numberOffset(units(QString(3, QChar(0x1FF))).data()), (3 * 0x1FF) % 256u);
    EXPECT_EQ(scrambler.DecryptNumberUsingKey(7, nullptr), 7u);
}

TEST(PackageFormat, DescriptionRoundTripsAndStaysInStepAfterLongFields)
{
    FOLPackageWriter writer;
    writer.setCounts(1, 2, 3, 4, 5);
    // The reader keeps twelve bytes of this text but must skip all of it, or the fields after it
    // would be read from the wrong place.
    writer.setRaw(6, QByteArray("a short text longer than twelve bytes"));
    writer.setSpaceNeeded(QStringLiteral("12 MB"));
    writer.setText(9, QString(300, QLatin1Char('t')));         // far longer than 260 bytes
    writer.setVolume(QStringLiteral("Gold"));
    writer.setCategory(QString(129, QLatin1Char('c')));        // 129 units and the NUL: fits
    writer.setDimension(QString(131, QLatin1Char('d')));       // cut to 130 units
    // The first four bytes, lowest first, are 0x12c, which is the 300 expected for nDPI. The two
    // 0x7f bytes must not enter the number.
    writer.setRaw(13, QByteArray("\x2c\x01\0\0\x7f\x7f", 6));  // 6 bytes: the first 4 count
    writer.setPreview(QByteArray("JPEGDATA"));
    writer.setKey(QStringLiteral("key"));
    exePackage package;
    ASSERT_TRUE(readAll(writer.build(), package)) << package.error().toStdString();
    EXPECT_EQ(package.nBorders, 1);
    EXPECT_EQ(package.nBrushes, 2);
    EXPECT_EQ(package.nBackgrounds, 3);
    EXPECT_EQ(package.nMasks, 4);
    EXPECT_EQ(package.nTextures, 5);
    EXPECT_EQ(QByteArray(package.szShortText, 12), QByteArray("a short text"));
    EXPECT_EQ(package.nEntries, 0);
    EXPECT_EQ(package.spaceNeeded(), QStringLiteral("12 MB"));
    EXPECT_EQ(package.volume(), QStringLiteral("Gold"));
    EXPECT_EQ(package.category(), QString(129, QLatin1Char('c')));
    EXPECT_EQ(package.dimension(), QString(130, QLatin1Char('d')));
    EXPECT_EQ(package.nDPI, 300);
    EXPECT_EQ(package.len, 6u);
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(package.m_key)), QStringLiteral("key"));

    // A number field of two bytes reads zero extended, and the reader stays in step.
    writer.setRaw(1, QByteArray("\x07\x01", 2));
    ASSERT_TRUE(readAll(writer.build(), package));
    // The bytes 07 01 give 0x107 with the upper bytes zero. nBrushes is the field right after it,
    // so its unchanged 2 shows that the reader moved on by the stored length and not by four.
    EXPECT_EQ(package.nBorders, 0x107);
    EXPECT_EQ(package.nBrushes, 2);
}

TEST(PackageFormat, KeyLengthsAndVersions)
{
    // In the last case 80 key bytes are stored but 36 units are kept, and the records still have
    // to be found after all 80.
    const struct {
        QString key;
        int keyBytes;
        int version;
        QString kept;
    } cases[] = {
        {QString(), 0, 70, QString()},
        {QStringLiteral("abc"), 7, 69, QStringLiteral("abc")},   // odd: 3 units, the 7th byte starts the records
        {QString(40, QLatin1Char('k')), 80, 70, QString(36, QLatin1Char('k'))},
    };
    for (const auto& c : cases) {
        FOLPackageWriter writer;
        writer.setKey(c.key, c.keyBytes);
        writer.setVersion(c.version);
        FOLPackageWriter::Layout layout;
        const QByteArray bytes = writer.build(&layout);
        exePackage package;
        ASSERT_TRUE(readAll(bytes, package)) << package.error().toStdString();
        EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(package.m_key)), c.kept);
        // One byte holds the key length, and the key takes whole units only: 7 / 2 * 2 is 6, so
        // the records start 7 bytes after the length's position. The next check confirms that the
        // writer placed them there.
        EXPECT_EQ(package.m_entriesPos, layout.keyLengthPos + 1 + c.keyBytes / 2 * 2);
        EXPECT_EQ(package.m_entriesPos, layout.entriesPos);
    }
}

TEST(PackageFormat, OnlyTheTwoTagsWithTheirNulAreKnown)
{
    const QByteArray good = FOLPackageWriter().build();
    QByteArray noNul = good;
    noNul.chop(1);
    QByteArray otherTag = good;
    // The last byte is the NUL, so the one before it is the final digit of the tag.
    otherTag[otherTag.size() - 2] = '1';
    QByteArray spaceForNul = good;
    spaceForNul[spaceForNul.size() - 1] = ' ';
    FOLPackageWriter old;
    old.setVersion(69);
    const std::pair<QByteArray, bool> cases[] = {
        {good, true}, {old.build(), true}, {noNul, false}, {otherTag, false}, {spaceForNul, false},
        {QByteArray("TAL_PRJ_70", 11), false}, // the tag alone, without a trailer
    };
    for (const auto& [bytes, known] : cases) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        EXPECT_EQ(exePackage::hasPackageTag(buffer), known) << bytes.right(11).toStdString();
        exePackage package;
        // The quick tag check and the full reader must agree on what counts as a package.
        EXPECT_EQ(package.readPackagePositions(buffer), known);
    }
}

TEST(PackageFormat, PreviewIsWrittenToItsFile)
{
    QTemporaryDir dir;
    FOLPackageWriter writer;
    writer.setPreview(QByteArray("\xff\xd8 preview \xff\xd9"));
    const QString path = dir.filePath(QStringLiteral("p.exe"));
    ASSERT_TRUE(writer.write(path, nullptr));
    exePackage package;
    const QString out = dir.filePath(QStringLiteral("KSVPackage.jpg"));
    // The method takes plain char paths, so the names are encoded for the file system. The
    // temporary arrays live until the call has returned.
    ASSERT_TRUE(package.extractImageFile(QFile::encodeName(path).constData(), QFile::encodeName(out).constData()));
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("\xff\xd8 preview \xff\xd9"));

    // A folder that does not exist cannot take it.
    EXPECT_FALSE(package.extractImageFile(QFile::encodeName(path).constData(), "/nonexistent/x/KSVPackage.jpg"));
    EXPECT_FALSE(package.error().isEmpty());
}

TEST(PackageSizes, ImportSums)
{
    using namespace FOLPackageSizes;
    // Values are in MB, and blanks around the text or a missing one before the unit do no harm: 12
    // + 1.5 + 0.5 is 14.
    const double three = spaceValue(QStringLiteral("12 MB")) + spaceValue(QStringLiteral(" 1.5MB ")) + spaceValue(QStringLiteral("0.5 MB"));
    EXPECT_EQ(spaceText(three, false), QStringLiteral("14.00 MB"));
    // The flag permits GB, which starts at 1024 MB; 1023 stays in MB even with it.
    EXPECT_EQ(spaceText(2048, true), QStringLiteral("2.00 GB"));
    EXPECT_EQ(spaceText(2048, false), QStringLiteral("2048.00 MB"));
    EXPECT_EQ(spaceText(1023, true), QStringLiteral("1023.00 MB"));
    // This one takes bytes: 1100 KB divided by 1024 is 1.07 MB, while 300 KB stays below the step
    // to MB.
    EXPECT_EQ(fileSizeText((600 + 500) * 1024), QStringLiteral("1.07 MB"));
    EXPECT_EQ(fileSizeText(300 * 1024), QStringLiteral("300.00 KB"));
    // Text without a number counts as 0, so it adds nothing to a sum.
    EXPECT_EQ(spaceValue(QStringLiteral("lots")), 0.0);
    // The comparison is strict: 100 MB needed with exactly 100 MB free does not fit, but 99.5
    // does.
    EXPECT_FALSE(fits(100, 100 * 1048576LL)); // exactly as much free as required
    EXPECT_TRUE(fits(99.5, 100 * 1048576LL));
    EXPECT_FALSE(fits(1, 0));
}
