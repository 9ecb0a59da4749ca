/*
 * Reads, writes, unscrambles and inflates one package entry. The calls build on each other:
 * ReadFileData takes the stored fields, unscramble turns them in place into real values and sets
 * m_strName, and inflate relies on those real lengths. The stored lengths describe the record's
 * layout in the file, while the unscrambled nDataLen tells how much of pData counts.
 */
#include "CFileData.h"

#include "CEncryptDecryptKey.h"
#include "PackageIO.h"

#include <QBuffer>
#include <QIODevice>

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace {

using PackageIO::readBytes;
using PackageIO::readUInt32;

// Deflate cannot pack more than about 1032 bytes into one; a declared size beyond that
// ratio is a lie, refused before any memory is taken for it.
constexpr uint64_t kMaxInflateRatio = 1032;
constexpr qint64 kInflateChunk = 64 * 1024;

bool writeUInt32(QIODevice& file, uint32_t value)
{
    const char b[4] = {char(value & 0xff), char(value >> 8 & 0xff), char(value >> 16 & 0xff), char(value >> 24 & 0xff)};
    return file.write(b, 4) == 4;
}

bool remains(const QIODevice& file, qint64 count)
{
    // Comparing count with what is left, instead of adding it to the position, cannot overflow.
    return count >= 0 && file.pos() <= file.size() && count <= file.size() - file.pos();
}

bool fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

bool CFileData::ReadFileData(QIODevice& file, QString* error)
{
    // The six bytes are the type, the name length and the four-byte data length. The lengths are
    // still scrambled, and the record is walked by these stored values.
    if (!remains(file, 6) || !readBytes(file, &nType, 1) || !readBytes(file, &nNameLen, 1)
        || !readUInt32(file, nDataLen))
        return fail(error, QStringLiteral("an entry record runs past the end of the file"));
    // A one-byte length is at most 255, so the name fits here, and its 127 units at most leave
    // wszName with zeros behind them.
    unsigned char name[256] = {};
    if (!remains(file, qint64(nNameLen) + 4) || !readBytes(file, name, nNameLen) || !readUInt32(file, nUnpackedSize))
        return fail(error, QStringLiteral("an entry name runs past the end of the file"));
    std::fill(std::begin(wszName), std::end(wszName), 0);
    m_nameTerminated = false;
    for (int i = 0; i < nNameLen / 2; ++i) {
        wszName[i] = static_cast<unsigned short>(name[2 * i] | name[2 * i + 1] << 8);
        // Units after the first NUL are dropped. A name without one is still read, but unscramble
        // refuses it.
        if (!wszName[i]) {
            m_nameTerminated = true;
            break;
        }
    }
    // This comes before the resize, so a false length, which can reach 4 GB, takes no memory.
    if (!remains(file, nDataLen))
        return fail(error, QStringLiteral("an entry's data run past the end of the file"));
    pData.resize(nDataLen);
    if (!readBytes(file, pData.data(), nDataLen))
        return fail(error, QStringLiteral("an entry's data cannot be read"));
    return true;
}

bool CFileData::WriteFileData(QIODevice& file) const
{
    char name[256] = {};
    for (int i = 0; i < nNameLen / 2 && i < kNameUnits; ++i) {
        name[2 * i] = char(wszName[i] & 0xff);
        name[2 * i + 1] = char(wszName[i] >> 8);
    }
    // The data field must be nDataLen bytes wide, because ReadFileData steps by that length. With
    // 10 bytes in pData and nDataLen 12, two zeros are added.
    const uint64_t dataWritten = std::min<uint64_t>(nDataLen, pData.size());
    const QByteArray padding(static_cast<qsizetype>(nDataLen - dataWritten), '\0');
    return file.write(reinterpret_cast<const char*>(&nType), 1) == 1
           && file.write(reinterpret_cast<const char*>(&nNameLen), 1) == 1 && writeUInt32(file, nDataLen)
           && file.write(name, nNameLen) == nNameLen && writeUInt32(file, nUnpackedSize)
           && file.write(reinterpret_cast<const char*>(pData.data()), qint64(dataWritten)) == qint64(dataWritten)
           && file.write(padding) == padding.size();
}

bool CFileData::unscramble(const unsigned short* key, QString* error)
{
    const CEncryptDecryptKey scrambler;
    // The fields change in place, so this may run only once per read: a second call would subtract
    // the key's offset again.
    nType = static_cast<uint8_t>(scrambler.DecryptNumberUsingKey(nType, key));
    nUnpackedSize = static_cast<uint32_t>(scrambler.DecryptNumberUsingKey(nUnpackedSize, key));
    nDataLen = static_cast<uint32_t>(scrambler.DecryptNumberUsingKey(nDataLen, key));
    nNameLen = static_cast<uint8_t>(scrambler.DecryptNumberUsingKey(nNameLen, key));
    if (!m_nameTerminated)
        return fail(error, QStringLiteral("an entry name is not terminated"));
    scrambler.DecryptUsingKey(wszName, key);
    QString path = QString::fromUtf16(reinterpret_cast<const char16_t*>(wszName),
                                      static_cast<qsizetype>(CEncryptDecryptKey::StringLength(wszName)));
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Without a separator lastIndexOf gives -1 and the whole text is kept. "a\b\c.png" gives
    // "c.png"; a trailing separator gives an empty name, which is refused below.
    m_strName = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    if (!isSafeName(m_strName))
        return fail(error, QStringLiteral("the entry name \"%1\" is not a plain file name").arg(path));
    return true;
}

bool CFileData::inflate(QByteArray& out, QString* error) const
{
    out.clear();
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    return inflate(buffer, std::numeric_limits<qint64>::max(), error);
}

bool CFileData::inflate(QIODevice& out, qint64 limit, QString* error) const
{
    // Testing for 4 first keeps the subtraction from wrapping. pData has the stored width, so it
    // can be longer than the stream: a stored length of 1100 with a key offset of 100 gives
    // nDataLen 1000 and a stream of 996 bytes.
    if (nDataLen < 4 || nDataLen - 4 > pData.size())
        return fail(error, QStringLiteral("the entry \"%1\" has a data length that does not fit its record").arg(m_strName));
    const uint64_t streamLength = nDataLen - 4;
    // A stream of 100 bytes may declare at most 103200. A declared size of 0 is refused too.
    if (nUnpackedSize == 0 || nUnpackedSize > streamLength * kMaxInflateRatio)
        return fail(error, QStringLiteral("the entry \"%1\" declares an unpacked size its data cannot have").arg(m_strName));
    if (qint64(nUnpackedSize) > limit)
        return fail(error, QStringLiteral("the entry \"%1\" would unpack to %2 bytes, more than the %3 bytes allowed")
                               .arg(m_strName)
                               .arg(nUnpackedSize)
                               .arg(std::max<qint64>(limit, 0)));

    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return fail(error, QStringLiteral("the decompressor cannot start"));
    z.next_in = const_cast<Bytef*>(pData.data());
    z.avail_in = static_cast<uInt>(streamLength);
    std::vector<unsigned char> chunk(kInflateChunk);
    qint64 written = 0;
    int result = Z_OK;
    bool writeFailed = false;
    while (result == Z_OK) {
        // Output space is capped by what is left of the declared size, so out gets no more than
        // that. For 70000 bytes, a full first round of 65536 leaves room for 4464.
        const qint64 room = std::min<qint64>(kInflateChunk, qint64(nUnpackedSize) - written);
        if (room == 0) {
            // The declared size is full: the stream must end here, with no byte left over.
            unsigned char probe = 0;
            z.next_out = &probe;
            z.avail_out = 1;
            result = ::inflate(&z, Z_FINISH);
            // Success here means the stream ended with the probe byte unused. Other outcomes
            // become Z_BUF_ERROR, which the check after the loop reports as too much data.
            if (result != Z_STREAM_END || z.avail_out == 0)
                result = Z_BUF_ERROR;
            break;
        }
        z.next_out = chunk.data();
        z.avail_out = static_cast<uInt>(room);
        result = ::inflate(&z, Z_NO_FLUSH);
        const qint64 made = room - z.avail_out;
        if (made > 0 && out.write(reinterpret_cast<const char*>(chunk.data()), made) != made) {
            writeFailed = true;
            break;
        }
        written += made;
        // Spent input alone is no error, since zlib may hold more output when the buffer is full.
        // Only spent input with output space left shows a cut stream.
        if (result == Z_OK && z.avail_in == 0 && z.avail_out != 0)
            result = Z_DATA_ERROR; // the stream stops before its end
    }
    // Both breaks and the normal end of the loop pass here, so the zlib state is freed before an
    // error is returned.
    inflateEnd(&z);
    if (writeFailed)
        return fail(error, QStringLiteral("the entry \"%1\" cannot be written (%2)").arg(m_strName, out.errorString()));
    if (result == Z_BUF_ERROR && written == qint64(nUnpackedSize))
        return fail(error, QStringLiteral("the entry \"%1\" inflates to more than its declared size").arg(m_strName));
    // The declared size is an upper bound: a stream that ends properly with fewer bytes is
    // accepted.
    if (result != Z_STREAM_END)
        return fail(error, QStringLiteral("the entry \"%1\" does not inflate").arg(m_strName));
    return true;
}

bool CFileData::isSafeName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    return std::none_of(name.begin(), name.end(), [](QChar c) {
        return c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f;
    });
}
