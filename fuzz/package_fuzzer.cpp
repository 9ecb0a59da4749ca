// Content packages: positions, preview, description, and every entry read, unscrambled
// and inflated as the extraction does, piece by piece into a device, within a limit.
#include "CFileData.h"
#include "exePackage.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);
    exePackage package;
    if (!package.readPackagePositions(file))
        return 0;
    QByteArray preview;
    package.readImage(file, preview);
    if (!package.readPackageInfo(file) || !file.seek(package.m_entriesPos))
        return 0;
    for (int i = 0; i < package.nEntries; ++i) {
        CFileData record;
        QString error;
        if (!record.ReadFileData(file, &error))
            break;
        record.unscramble(package.m_key, &error);
        QByteArray content;
        QBuffer out(&content);
        out.open(QIODevice::WriteOnly);
        record.inflate(out, qint64(1) << 24, &error);
    }
    return 0;
}
