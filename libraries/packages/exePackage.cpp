/*
 * Reads a content package from its end: the trailer gives the position block, which gives the
 * preview and the description, and the key and first entry record are found by stepping over the
 * preview. The positions are kept in members, so readPackagePositions must succeed before
 * readPackageInfo or readImage is called. The path overloads open the file for one step and close
 * it again, while the device overloads work on a file the caller holds open. Failures go through
 * fail(), which stores the reason and returns false.
 */
#include "exePackage.h"

#include "PackageIO.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cstring>

using namespace PackageFormat;

namespace {

using PackageIO::readBytes;
using PackageIO::readUInt32;

bool readInt64(QIODevice& file, qint64& value)
{
    unsigned char b[8];
    if (!readBytes(file, b, 8))
        return false;
    uint64_t v = 0;
    // Starts from the last byte so that b[0] ends up lowest. A set top bit gives a negative
    // position, which the callers' range checks refuse.
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | b[i];
    value = static_cast<qint64>(v);
    return true;
}

// The bytes from..from + count lie inside the file.
bool inside(const QIODevice& file, qint64 from, qint64 count)
{
    // The count is compared with what is left after from, since from + count could overflow on a
    // damaged position.
    return from >= 0 && count >= 0 && from <= file.size() && count <= file.size() - from;
}

} // namespace

bool exePackage::fail(const QString& why)
{
    // The result is false in both cases, so callers can return it directly. A later success does
    // not clear the text, so error() is meaningful only after a call returned false.
    m_error = m_path.isEmpty() ? why : QStringLiteral("%1: %2").arg(m_path, why);
    return false;
}

bool exePackage::withFile(const char* path, bool (exePackage::*step)(QIODevice&))
{
    // A null path becomes an empty one, which fails to open and is reported like any other file
    // that cannot be opened.
    m_path = QString::fromLocal8Bit(path ? path : "");
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot be opened (%1)").arg(file.errorString()));
    return (this->*step)(file);
}

bool exePackage::hasPackageTag(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && hasPackageTag(file);
}

bool exePackage::hasPackageTag(QIODevice& file)
{
    char tag[kTagSize];
    // The whole 19-byte trailer must be there, not just the 11-byte tag, because the position is
    // read from the bytes before the tag.
    if (file.size() < kTrailerSize || !file.seek(file.size() - kTagSize) || !readBytes(file, tag, kTagSize))
        return false;
    return !std::memcmp(tag, kTag69, kTagSize) || !std::memcmp(tag, kTag70, kTagSize);
}

bool exePackage::readPackagePositions(const char* path)
{
    return withFile(path, &exePackage::readPackagePositions);
}

bool exePackage::readPackagePositions(QIODevice& file)
{
    if (!hasPackageTag(file))
        return fail(QStringLiteral("is not a content package (no known version tag)"));
    const qint64 size = file.size();
    qint64 p = 0;
    if (!file.seek(size - kTrailerSize) || !readInt64(file, p))
        return fail(QStringLiteral("the trailer cannot be read"));
    if (p < kPositionBlockSize || p > size)
        return fail(QStringLiteral("the position block lies outside the file"));
    // P is the end of the position block, not its start: with P = 1000 the block begins at 975,
    // the preview position is read there and the description position at 983.
    if (!file.seek(p - kPositionBlockSize) || !readInt64(file, m_imagePos) || !readInt64(file, m_infoPos))
        return fail(QStringLiteral("the position block cannot be read"));
    if (!inside(file, m_imagePos, 4) || !inside(file, m_infoPos, kTaggedHeader))
        return fail(QStringLiteral("the preview or description position lies outside the file"));

    int32_t previewLength = 0;
    uint32_t raw = 0;
    if (!file.seek(m_imagePos) || !readUInt32(file, raw))
        return fail(QStringLiteral("the preview length cannot be read"));
    // Stored lengths of 0x80000000 and more turn negative here and are refused below, before they
    // enter the position sum.
    previewLength = static_cast<int32_t>(raw);
    if (previewLength < 0)
        return fail(QStringLiteral("the preview length is negative"));
    // With the preview at 0 and 100 bytes long, the key length byte is at 0 + 4 + 100 + 5 = 109.
    const qint64 keyLengthPos = m_imagePos + 4 + previewLength + kPreviewSkip;
    unsigned char keyBytes = 0;
    if (!inside(file, keyLengthPos, 1) || !file.seek(keyLengthPos) || !readBytes(file, &keyBytes, 1))
        return fail(QStringLiteral("the preview runs past the end of the file"));
    // An odd length byte is rounded down: 7 means three units, and the entries start after those 6
    // bytes.
    const int keyUnits = keyBytes / 2;
    if (!inside(file, keyLengthPos + 1, qint64(keyUnits) * 2))
        return fail(QStringLiteral("the key runs past the end of the file"));
    // Clears what an earlier package left, so a shorter key is not followed by old units.
    std::fill(std::begin(m_key), std::end(m_key), 0);
    bool ended = false;
    // Units after the first NUL or beyond the 36th are read but not kept. They must still be read,
    // because the file position after the loop becomes the start of the entries. The array has one
    // slot more than it can fill, so the key always ends in a zero.
    for (int i = 0; i < keyUnits; ++i) {
        unsigned char b[2];
        if (!readBytes(file, b, 2))
            return fail(QStringLiteral("the key cannot be read"));
        const unsigned short unit = static_cast<unsigned short>(b[0] | b[1] << 8);
        ended = ended || unit == 0;
        if (!ended && i < kMaxKeyUnits)
            m_key[i] = unit;
    }
    m_entriesPos = file.pos();
    return true;
}

bool exePackage::readField(QIODevice& file, char* buffer, std::size_t capacity, std::size_t& kept)
{
    const qint64 at = file.pos();
    unsigned char tag = 0;
    uint32_t length = 0;
    // The tag is read but not compared; fields are told apart by their order alone.
    if (!inside(file, at, kTaggedHeader) || !readBytes(file, &tag, 1) || !readUInt32(file, length))
        return fail(QStringLiteral("the description is cut short"));
    if (!inside(file, at + kTaggedHeader, length))
        return fail(QStringLiteral("a description field runs past the end of the file"));
    len = length;
    // A field longer than the buffer is cut, and the seek below still goes past all of it so that
    // the next field is read from its own header. A 300-byte text keeps 260 bytes and moves on by
    // 305. Bytes of the buffer beyond kept are left untouched.
    kept = std::min<std::size_t>(length, capacity);
    if (!readBytes(file, buffer, static_cast<qint64>(kept)) || !file.seek(at + kTaggedHeader + length))
        return fail(QStringLiteral("a description field cannot be read"));
    return true;
}

bool exePackage::read(QIODevice& file, char* buffer, std::size_t capacity)
{
    std::size_t kept = 0;
    return readField(file, buffer, capacity, kept);
}

bool exePackage::read(QIODevice& file, unsigned long& value)
{
    // Zeroed first because a short field fills only part of it: the single byte 05 reads as 5, an
    // empty field as 0.
    unsigned char b[4] = {};
    std::size_t kept = 0;
    if (!readField(file, reinterpret_cast<char*>(b), sizeof b, kept))
        return false;
    value = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return true;
}

bool exePackage::read(QIODevice& file, int& value)
{
    unsigned long v = 0;
    if (!read(file, v))
        return false;
    // Narrowed to 32 bits before the sign is applied, since unsigned long may be wider: ff ff ff
    // ff becomes -1, not 4294967295.
    value = static_cast<int32_t>(static_cast<uint32_t>(v));
    return true;
}

bool exePackage::readText(QIODevice& file, unsigned short* units)
{
    unsigned char bytes[kTextSize];
    std::size_t kept = 0;
    if (!readField(file, reinterpret_cast<char*>(bytes), sizeof bytes, kept))
        return false;
    // Clears one unit more than a field can fill, so even a text of 130 units ends in a zero. An
    // odd last byte is dropped by kept / 2.
    std::fill(units, units + kTextUnits + 1, 0);
    for (std::size_t i = 0; i < kept / 2; ++i)
        units[i] = static_cast<unsigned short>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return true;
}

bool exePackage::readPackageInfo(const char* path)
{
    return withFile(path, &exePackage::readPackageInfo);
}

bool exePackage::readPackageInfo(QIODevice& file)
{
    if (!inside(file, m_infoPos, kTaggedHeader) || !file.seek(m_infoPos))
        return fail(QStringLiteral("the description position lies outside the file"));
    // The buffer overload of read leaves the bytes after a short field alone, so old text has to
    // be cleared here.
    std::memset(szShortText, 0, sizeof szShortText);
    // The order of the calls is the order of the 13 fields in the file and must not change. The
    // chain stops at the first failure, with the fields before it already holding their new
    // values.
    return read(file, nBorders) && read(file, nBrushes) && read(file, nBackgrounds) && read(file, nMasks)
           && read(file, nTextures) && read(file, szShortText, sizeof szShortText) && read(file, nEntries)
           && readText(file, wszSpaceNeeded) && readText(file, wszText2) && readText(file, wszVolume)
           && readText(file, wszCategory) && readText(file, wszDimension) && read(file, nDPI);
}

bool exePackage::readImage(QIODevice& file, QByteArray& image)
{
    uint32_t raw = 0;
    if (!inside(file, m_imagePos, 4) || !file.seek(m_imagePos) || !readUInt32(file, raw))
        return fail(QStringLiteral("the preview position lies outside the file"));
    const int32_t length = static_cast<int32_t>(raw);
    // Checked before the read, so a damaged length cannot ask for more bytes than the file holds.
    // A length of 0 is accepted and gives an empty image.
    if (length < 0 || !inside(file, m_imagePos + 4, length))
        return fail(QStringLiteral("the preview runs past the end of the file"));
    image = file.read(length);
    if (image.size() != length)
        return fail(QStringLiteral("the preview cannot be read"));
    return true;
}

bool exePackage::extractImageFile(const char* path, const char* outPath)
{
    m_path = QString::fromLocal8Bit(path ? path : "");
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot be opened (%1)").arg(file.errorString()));
    QByteArray image;
    // The positions must come first, as readImage seeks to the one found there.
    if (!readPackagePositions(file) || !readImage(file, image))
        return false;
    QSaveFile out(QString::fromLocal8Bit(outPath ? outPath : ""));
    // The output appears under its name only once commit() succeeds, so a failed write leaves no
    // half-written picture there.
    if (!out.open(QIODevice::WriteOnly) || out.write(image) != image.size() || !out.commit())
        return fail(QStringLiteral("the preview cannot be written to %1 (%2)")
                        .arg(QString::fromLocal8Bit(outPath ? outPath : ""), out.errorString()));
    return true;
}

QString exePackage::text(const unsigned short* units)
{
    int n = 0;
    // Stops at the first zero or after 130 units, so the text need not be terminated within its
    // field.
    while (n < kTextUnits && units[n])
        ++n;
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(units), n);
}
