/*
 * Builds a zip archive in memory: the local header, name and data of an entry go to the output,
 * while its central directory record is collected separately and appended after the last entry,
 * followed by the end record. Names are written as given, without checks.
 */
#include "ZipWriter.h"

#include <QFile>

#include <zlib.h>

namespace {
// Low byte first, as zip wants it: 0x0403 is appended as 03 04.
void put16(QByteArray& b, unsigned v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}
void put32(QByteArray& b, quint32 v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
} // namespace

QByteArray MakeZip(const std::vector<ZipEntry>& entries)
{
    QByteArray out, directory;
    for (const ZipEntry& e : entries) {
        const quint32 crc = crc32(0, reinterpret_cast<const Bytef*>(e.data.constData()), uInt(e.data.size()));
        // Taken before the local header is written, because the directory record must point at
        // that header's first byte.
        const quint32 offset = quint32(out.size());
        put32(out, 0x04034b50);
        put16(out, 10);
        put16(out, 0);
        put16(out, 0);  // stored
        put16(out, 0);
        put16(out, 0x21);
        put32(out, crc);
        put32(out, quint32(e.data.size()));
        put32(out, quint32(e.data.size()));
        put16(out, unsigned(e.name.size()));
        put16(out, 0);
        out += e.name;
        out += e.data;

        put32(directory, 0x02014b50);
        put16(directory, (3 << 8) | 30);  // made on Unix
        put16(directory, 10);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0x21);
        put32(directory, crc);
        put32(directory, quint32(e.data.size()));
        put32(directory, quint32(e.data.size()));
        put16(directory, unsigned(e.name.size()));
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        // The mode belongs in the upper half of this field: 0100644 is 0x81A4 and is stored as
        // 0x81A40000.
        put32(directory, quint32(e.unixMode) << 16);
        put32(directory, offset);
        directory += e.name;
    }
    const quint32 cdOffset = quint32(out.size());
    out += directory;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, unsigned(entries.size()));
    put16(out, unsigned(entries.size()));
    put32(out, quint32(directory.size()));
    put32(out, cdOffset);
    put16(out, 0);
    return out;
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}
