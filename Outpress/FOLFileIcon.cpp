/*
 * Stores a picture of a file as two PNG thumbnails in the cache where file managers look for them.
 * The file's absolute path becomes a URI, whose MD5 names the thumbnail and which is also written
 * inside it, so both uses must go through the same helper to agree. The file has to be complete
 * beforehand, because its change time and size are recorded too.
 */
#include "FOLFileIcon.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QUrl>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

fs::path thumbnailRoot()
{
    // The cache folder the desktop's thumbnailers use, whatever the program's own name.
    const QByteArray cache = qgetenv("XDG_CACHE_HOME");
    // A relative XDG_CACHE_HOME is ignored like an empty one.
    if (!cache.isEmpty() && fs::path(cache.toStdString()).is_absolute())
        return fs::path(cache.toStdString()) / "thumbnails";
    return fs::path(QDir::homePath().toStdString()) / ".cache" / "thumbnails";
}

QString fileUri(const fs::path& file)
{
    return QString::fromUtf8(QUrl::fromLocalFile(QString::fromStdString(fs::absolute(file).lexically_normal().string()))
                                 .toEncoded(QUrl::FullyEncoded));
}

} // namespace

fs::path FOLThumbnailPathFor(const fs::path& file, const std::string& size)
{
    const QByteArray md5 = QCryptographicHash::hash(fileUri(file).toUtf8(), QCryptographicHash::Md5).toHex();
    return thumbnailRoot() / size / (md5.toStdString() + ".png");
}

bool FOLSetFileIconFromPicture(const QImage& picture, const fs::path& file, bool upsideDown)
{
    struct stat info {};
    if (picture.isNull() || ::stat(file.c_str(), &info) != 0)
        return false;
    bool all = true;
    for (const auto& [folder, side] : {std::pair<const char*, int>{"normal", 128}, {"large", 256}}) {
        // Fits the picture inside the square: 1200 × 900 becomes 128 × 96 and 256 × 192.
        QImage thumb = picture.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                           .convertToFormat(QImage::Format_RGB888);
        if (upsideDown)
            thumb.mirror(false, true);
        thumb.setText("Thumb::URI", fileUri(file));
        thumb.setText("Thumb::MTime", QString::number(static_cast<qlonglong>(info.st_mtime)));
        thumb.setText("Thumb::Size", QString::number(static_cast<qlonglong>(info.st_size)));
        thumb.setText("Software", "Outpress");
        const fs::path target = FOLThumbnailPathFor(file, folder);
        // The cache is the user's own: what it makes there is readable by nobody else.
        std::error_code ec;
        // The root comes first so that it gets its own owner-only permissions; creating the size
        // folder alone would make the root with default ones. Existing folders keep theirs.
        for (const fs::path& folderPath : {thumbnailRoot(), target.parent_path()})
            if (!fs::exists(folderPath, ec) && fs::create_directories(folderPath, ec))
                fs::permissions(folderPath, fs::perms::owner_all, ec);
        const QString name = QString::fromStdString(target.string());
        QSaveFile out(name);
        // QSaveFile puts the PNG in place only on commit, so the permissions can be set only after
        // it.
        const bool written = out.open(QIODevice::WriteOnly) && thumb.save(&out, "PNG") && out.commit() &&
                             QFile::setPermissions(name, QFile::ReadOwner | QFile::WriteOwner);
        // One size failing does not stop the other, but it makes the result false.
        all = all && written;
    }
    return all;
}
