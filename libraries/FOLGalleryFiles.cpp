#include "FOLGalleryFiles.h"

#include "CxImage.h"
#include "FOLMacCMBitmap.h"
#include "FOLMac_Edtr_Alert.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace FOLGalleryFiles {

const char* const kAllImageExtensions = "jpg jpeg bmp tif tiff tga tlb gif png qvz";

QString extensionFilter(const QString& categoryFilter)
{
    if (categoryFilter == QLatin1String("All format") || categoryFilter == QLatin1String("*.*"))
        return QStringLiteral("*.*");
    if (categoryFilter.isEmpty())
        return QString();
    return categoryFilter.mid(2);
}

QString listExtensions(const QString& filter)
{
    return filter == QLatin1String("*.*") ? QString::fromLatin1(kAllImageExtensions) : filter;
}

QString copyName(const QString& name, int n)
{
    if (n <= 0)
        return name;
    if (n == 1)
        return FOLMac_Edtr_Alert::text(QStringLiteral("COPY_OF")) + name;
    return FOLMac_Edtr_Alert::text(QStringLiteral("COPY_OF_1")) + QStringLiteral(" %1 ").arg(n) +
           FOLMac_Edtr_Alert::text(QStringLiteral("COPY_OF_2")) + name;
}

Classified classify(const QStringList& paths, const UsedInAlbum& used)
{
    Classified c;
    for (const QString& path : paths) {
        if (used && used(path))
            c.used << path;
        else if (QFileInfo(path).isWritable())
            c.writable << path;
        else
            c.readOnly << path;
    }
    return c;
}

QStringList deleteFiles(const QStringList& paths)
{
    QStringList left;
    for (const QString& path : paths)
        if (!QFile::remove(path))
            left << path;
    return left;
}

TurnResult turnFile(const QString& path, bool clockwise)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isWritable())
        return TurnResult::NotWritable;
    const uint32_t format = FOLMacCMBitmap::getImageFormat(path.toStdString(), false);
    // QVZ files are enciphered lab pictures: turning them would mean writing them anew
    // under the application's key, so they are left alone like unknown formats.
    if (format == CXIMAGE_FORMAT_UNKNOWN || format == CXIMAGE_FORMAT_QVZ)
        return TurnResult::NoFormat;
    CxImage image;
    if (!image.Load(path.toLocal8Bit().constData(), format, false))
        return TurnResult::NotRead;
    // The kit turns counter-clockwise for positive angles, as the picture is seen.
    if (!image.Rotate(clockwise ? 270.f : 90.f))
        return TurnResult::NotSaved;
    image.SetJpegQuality(100);
    // Save writes a temporary file and renames it over the original only when it is whole.
    if (!image.Save(path.toLocal8Bit().constData(), format))
        return TurnResult::NotSaved;
    return TurnResult::Turned;
}

bool copyWhole(const QString& source, const QString& target)
{
    if (QFileInfo::exists(target) || !QFileInfo(source).isFile())
        return false;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QTemporaryFile out(QFileInfo(target).absolutePath() + QStringLiteral("/.pasting-XXXXXX"));
    if (!out.open())
        return false;
    char buffer[1 << 16];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (out.write(buffer, n) != n)
            return false;
    }
    if (!out.flush() || out.size() != in.size())
        return false;
    out.setPermissions(in.permissions());
    out.close();
    // A hard link refuses a taken name, so a file that appeared meanwhile is not overwritten.
    const QByteArray from = QFile::encodeName(out.fileName()), to = QFile::encodeName(target);
    if (::link(from.constData(), to.constData()) == 0)
        return true; // the temporary name goes with `out`
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS && errno != EMLINK)
        return false;
    // Volumes without hard links (FAT and exFAT cards, some shares): a rename that refuses a
    // taken name, else one right after the name was found free.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) != 0) {
        if ((errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) || QFileInfo::exists(target) ||
            ::rename(from.constData(), to.constData()) != 0)
            return false;
    }
    out.setAutoRemove(false);
    return true;
}

void Clipboard::copy(const QStringList& selected)
{
    iCutCopy = Copy;
    lstFiles2Copy = selected;
}

int Clipboard::cut(const QStringList& selected, const UsedInAlbum& used)
{
    iCutCopy = Cut;
    lstFiles2Copy.clear();
    int leftOut = 0;
    for (const QString& path : selected) {
        if (used && used(path))
            ++leftOut;
        else
            lstFiles2Copy << path;
    }
    return leftOut;
}

namespace {
bool samePlace(const QString& a, const QString& b)
{
    const QString ca = QFileInfo(a).canonicalFilePath(), cb = QFileInfo(b).canonicalFilePath();
    return ca.isEmpty() ? QDir::cleanPath(a) == QDir::cleanPath(b) : ca == cb;
}
} // namespace

Clipboard::Pasted Clipboard::paste(const QString& destination, const UsedInAlbum& used)
{
    Pasted result;
    if (lstFiles2Copy.isEmpty())
        return result;
    if (iCutCopy == Cut && samePlace(QFileInfo(lstFiles2Copy.first()).absolutePath(), destination)) {
        result.samePlace = true;
        lstFiles2Copy.clear();
        return result;
    }
    QStringList moved;
    for (const QString& source : lstFiles2Copy) {
        const QString name = QFileInfo(source).fileName();
        const QString own = destination + QLatin1Char('/') + name;
        if (!QFileInfo::exists(own)) {
            if (copyWhole(source, own)) {
                result.copied << own;
                if (iCutCopy == Cut)
                    moved << source;
            } else {
                result.failed << source;
            }
            continue;
        }
        // The name is taken: the first free "copy of" name. A copy under a new name leaves
        // a cut source where it was.
        QString target;
        for (int n = 1; target.isEmpty(); ++n) {
            const QString candidate = destination + QLatin1Char('/') + copyName(name, n);
            if (!QFileInfo::exists(candidate))
                target = candidate;
        }
        if (copyWhole(source, target))
            result.copied << target;
        else
            result.failed << source;
    }
    result.reload = !result.copied.isEmpty();
    if (iCutCopy == Cut) {
        lstReadOnlyFiles.clear();
        if (moved.isEmpty())
            return result;
        for (const QString& source : moved) {
            // The album may have taken the file up since the cut.
            if ((used && used(source)) || !QFileInfo(source).isWritable() || !QFile::remove(source))
                lstReadOnlyFiles << source;
        }
        result.notDeleted = lstReadOnlyFiles;
        lstReadOnlyFiles.clear();
        lstFiles2Copy.clear();
    }
    return result;
}

} // namespace FOLGalleryFiles
