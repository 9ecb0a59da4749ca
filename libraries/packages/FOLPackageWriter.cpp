/*
 * Assembles a content package in memory and saves it. The setters just store the description
 * fields, key, preview and entries; build() then lays them out front to back, compressing each
 * entry and scrambling its name and numbers with the key, and notes the positions it passes. The
 * position block and trailer come last because they hold offsets known only by then. Entries are
 * written in the order they were added, and for a field set twice the later value counts.
 */
#include "FOLPackageWriter.h"

#include "CEncryptDecryptKey.h"
#include "CFileData.h"
#include "exePackage.h"

#include <QBuffer>
#include <QSaveFile>

#include <zlib.h>

namespace {

void appendInt(QByteArray& out, uint64_t value, int width)
{
    // Low byte first: 0x0102 at width 2 gives 02 01. The width must not exceed 8, the bytes of
    // value.
    for (int i = 0; i < width; ++i)
        out.append(char(value >> (8 * i) & 0xff));
}

QByteArray utf16(const QString& text)
{
    QByteArray out;
    for (QChar c : text)
        appendInt(out, c.unicode(), 2);
    appendInt(out, 0, 2);
    return out;
}

QByteArray compress(const QByteArray& content)
{
    // The worst-case size is reserved so that content which does not shrink still fits; compress2
    // then sets length to the bytes really used.
    uLongf length = compressBound(static_cast<uLong>(content.size()));
    QByteArray out(static_cast<qsizetype>(length), '\0');
    if (::compress2(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(content.constData()),
                    static_cast<uLong>(content.size()), Z_BEST_COMPRESSION) != Z_OK)
        return {};
    out.resize(static_cast<qsizetype>(length));
    return out;
}

} // namespace

FOLPackageWriter::FOLPackageWriter()
{
    // Each of the 13 fields starts with a well-formed value, so a package built without setting
    // them still has the full description that the reader walks through in order.
    for (int field : {1, 2, 3, 4, 5, 7, 13})
        setNumber(field, 0);
    setRaw(6, QByteArray(4, '\0'));
    for (int field = 8; field <= 12; ++field)
        setText(field, QString());
}

void FOLPackageWriter::setNumber(int field, int value)
{
    QByteArray raw;
    // A negative number keeps its 32-bit pattern: -1 becomes ff ff ff ff, which the reader's int
    // overload turns back into -1.
    appendInt(raw, static_cast<uint32_t>(value), 4);
    setRaw(field, raw);
}

void FOLPackageWriter::setText(int field, const QString& text)
{
    setRaw(field, utf16(text));
}

void FOLPackageWriter::setRaw(int field, const QByteArray& value)
{
    // Fields count from 1, the array from 0; other numbers are ignored. A value for field 7 is
    // stored, but build() writes the entry count in its place.
    if (field >= 1 && field <= 13)
        m_fields[static_cast<size_t>(field - 1)] = value;
}

void FOLPackageWriter::setCounts(int borders, int brushes, int backgrounds, int masks, int textures)
{
    // The counts are taken as given; build() does not derive them from the entries.
    setNumber(1, borders);
    setNumber(2, brushes);
    setNumber(3, backgrounds);
    setNumber(4, masks);
    setNumber(5, textures);
}

void FOLPackageWriter::setKey(const QString& key, int keyBytes)
{
    m_key = key;
    m_keyBytes = keyBytes;
}

void FOLPackageWriter::addEntry(int type, const QString& name, const QByteArray& content)
{
    m_entries.push_back({type, name, content});
}

QByteArray FOLPackageWriter::build(Layout* layout) const
{
    Layout at;
    QByteArray out;
    at.imagePos = 0;
    appendInt(out, static_cast<uint32_t>(m_preview.size()), 4);
    out.append(m_preview);
    out.append(QByteArray(PackageFormat::kPreviewSkip, '\0'));

    // The length byte holds at most 255; the default stops at 254 to stay even. A three-unit key
    // gives 6; with 7 asked for, the byte says 7 and three units still follow.
    const int keyBytes = m_keyBytes >= 0 ? std::min(m_keyBytes, 255) : std::min<int>(int(m_key.size()) * 2, 254);
    at.keyLengthPos = out.size();
    out.append(char(keyBytes));
    QByteArray keyUnits = utf16(m_key);
    // Drops the NUL added by utf16 when the byte count is twice the key's length, and pads with
    // zeros when more units are asked for.
    keyUnits.resize(keyBytes / 2 * 2, '\0');
    out.append(keyUnits);
    at.entriesPos = out.size();

    // The key as the reader keeps it: at most 36 units, up to the first NUL.
    unsigned short key[PackageFormat::kMaxKeyUnits + 1] = {};
    for (int i = 0; i < std::min<int>(keyBytes / 2, PackageFormat::kMaxKeyUnits) && i < m_key.size(); ++i)
        key[i] = m_key.at(i).unicode();

    const CEncryptDecryptKey scrambler;
    QBuffer records(&out);
    records.open(QIODevice::WriteOnly | QIODevice::Append);
    for (const Entry& entry : m_entries) {
        // The buffer appends to out itself, so out.size() is the start of the record about to be
        // written.
        at.entryPos.push_back(out.size());
        CFileData record;
        // The name field's width is one byte: at most 126 units and the NUL.
        const QString name = entry.name.left(126);
        for (int i = 0; i < name.size(); ++i)
            record.wszName[i] = name.at(i).unicode();
        scrambler.EncryptNameUsingKey(record.wszName, key);
        const QByteArray stream = compress(entry.content);
        const uint32_t dataLength = static_cast<uint32_t>(stream.size() + 4);
        // The stored lengths are the widths of the fields: the name field holds the name and
        // its NUL, the data field the stream and whatever the offset adds.
        record.nNameLen = static_cast<uint8_t>((name.size() + 1) * 2);
        // The casts cut each scrambled number to its field's width, one byte for the type and four
        // for the lengths. The name length above is stored unscrambled.
        record.nType = static_cast<uint8_t>(scrambler.EncryptNumberUsingKey(static_cast<uint8_t>(entry.type), key));
        record.nDataLen = static_cast<uint32_t>(scrambler.EncryptNumberUsingKey(dataLength, key));
        record.nUnpackedSize =
            static_cast<uint32_t>(scrambler.EncryptNumberUsingKey(static_cast<uint32_t>(entry.content.size()), key));
        record.pData.assign(stream.begin(), stream.end());
        record.WriteFileData(records);
    }
    records.close();

    QByteArray count;
    appendInt(count, static_cast<uint32_t>(m_entryCount.value_or(int(m_entries.size()))), 4);
    at.infoPos = out.size();
    for (int i = 0; i < PackageFormat::kDescriptionFields; ++i) {
        const QByteArray& value = i == 6 ? count : m_fields[static_cast<size_t>(i)];
        at.fieldPos.push_back(out.size());
        out.append(char(i + 1));
        appendInt(out, static_cast<uint32_t>(value.size()), 4);
        out.append(value);
    }

    at.positionBlockPos = out.size();
    appendInt(out, static_cast<uint64_t>(at.imagePos), 8);
    appendInt(out, static_cast<uint64_t>(at.infoPos), 8);
    out.append(QByteArray(9, '\0'));
    // The size is taken before these 8 bytes are added, so it marks the end of the 25-byte
    // position block, from which the reader steps back.
    appendInt(out, static_cast<uint64_t>(out.size()), 8);
    out.append(m_version == 69 ? PackageFormat::kTag69 : PackageFormat::kTag70, PackageFormat::kTagSize);
    if (layout)
        *layout = at;
    return out;
}

bool FOLPackageWriter::write(const QString& path, QString* error) const
{
    QSaveFile file(path);
    const QByteArray bytes = build();
    // QSaveFile replaces the target only in commit(), so after a failed open or a short write an
    // existing file stays as it was.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    if (error)
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
    return false;
}
