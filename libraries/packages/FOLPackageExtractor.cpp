/*
 * Unpacks a content package into the library folders in two phases. First the entries are read,
 * unscrambled, checked and inflated into a staging folder, and a problem there refuses the whole
 * package before a library file is touched. Then the folders are made and the staged files renamed
 * into place, where a problem is listed in failures and does not stop the rest. The order of
 * entries matters, since a file goes to the folder named by the latest entry of a known type.
 */
#include "FOLPackageExtractor.h"

#include "CFileData.h"
#include "FOLTemplateFolders.h"
#include "exePackage.h"

#include <QDir>
#include <QFile>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

using namespace PackageFormat;

namespace {

struct TypeInfo {
    int type;
    const char* folder;
    int kind;
};

// Kind 0 keeps a type out of the result's categories. Types missing from this table name no folder
// of their own, so their files go into the current one.
constexpr TypeInfo kTypes[] = {
    {kTypeBorder, "Borders", 8},   {kTypeBrush, "Brushes", 4}, {kTypeBackground, "Backgrounds", 2},
    {kTypeMask, "Masks", 7},       {kTypeTexture, "Texture", 6}, {kTypeTemplateFolder, FOLTemplateFolders::kTemplatesFolder, 0},
    {kTypeTemplate, FOLTemplateFolders::kTemplatesFolder, 0},
};

constexpr qint64 kDiskBlock = 4096;

const TypeInfo* typeInfo(int type)
{
    for (const TypeInfo& info : kTypes)
        if (info.type == type)
            return &info;
    return nullptr;
}

} // namespace

const char* FOLPackageExtractor::kindFolder(int type)
{
    const TypeInfo* info = typeInfo(type);
    return info ? info->folder : nullptr;
}

int FOLPackageExtractor::libraryKind(int type)
{
    const TypeInfo* info = typeInfo(type);
    return info ? info->kind : 0;
}

FOLPackageExtractor::Result FOLPackageExtractor::extract(const QString& packagePath) const
{
    Result result;
    auto refuse = [&](const QString& why) {
        // The path is put in front only when the message does not start with it already.
        result.refusal = why.startsWith(packagePath) ? why : QStringLiteral("%1: %2").arg(packagePath, why);
        result.categories.clear(); // nothing was put in place to list
        return result;
    };

    exePackage package;
    const QByteArray path = QFile::encodeName(packagePath);
    // These reads come first because the volume name, the entry count, their position and the key
    // used below are all taken from package.
    if (!package.readPackagePositions(path.constData()) || !package.readPackageInfo(path.constData()))
        return refuse(package.error());
    const QString volume = package.volume();
    if (!CFileData::isSafeName(volume))
        return refuse(QStringLiteral("the volume name \"%1\" is not a plain folder name").arg(volume));

    QFile file(packagePath);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(package.m_entriesPos))
        return refuse(QStringLiteral("cannot be read (%1)").arg(file.errorString()));
    const int entries = std::max(package.nEntries, 0);
    // This bounds the loop by the real file size. A position past the end makes the right side
    // negative, so even a count of 0 is refused.
    if (qint64(entries) * kMinEntryRecord > file.size() - package.m_entriesPos)
        return refuse(QStringLiteral("declares more entries (%1) than the file can hold").arg(entries));

    // Staging inside the application folder lets the final step be a rename, which does not work
    // across file systems. QTemporaryDir removes the folder with its remaining files on every
    // return.
    QTemporaryDir staging(QDir(m_appFolder).filePath(QStringLiteral(".TempPackageStaging-XXXXXX")));
    if (!staging.isValid())
        return refuse(QStringLiteral("no staging folder can be made (%1)").arg(staging.errorString()));

    // What all entries may unpack to: the limits, a multiple of the package's own size, and
    // the disk's free space less a reserve.
    const qint64 ratio = std::max<qint64>(m_limits.ratio, 1);
    // Dividing the cap avoids an overflow in size times ratio. With a ratio of 10 and a cap of
    // 1000, a file of 60 bytes gets 600 and one of 101 gets 1000; ratioFloor raises small results.
    const qint64 bySize = std::max(m_limits.ratioFloor, file.size() > m_limits.packageBytes / ratio
                                                            ? m_limits.packageBytes
                                                            : file.size() * ratio);
    const qint64 freeBytes = m_freeSpace ? m_freeSpace(staging.path()) : QStorageInfo(staging.path()).bytesAvailable();
    const qint64 room = freeBytes - m_limits.reserveBytes;
    // The budget turns negative when less than the reserve is free, and then the check in the loop
    // refuses even the smallest entry.
    const qint64 budget = std::min({m_limits.packageBytes, bySize, room});
    qint64 unpacked = 0;

    std::set<QString> folders;              // relative to the application folder, in order made
    std::map<QString, QString> files;       // relative destination -> staged file
    QString folder;                         // the folder the last folder-naming entry made
    for (int i = 0; i < entries; ++i) {
        CFileData record;
        QString why;
        if (!record.ReadFileData(file, &why) || !record.unscramble(package.m_key, &why))
            return refuse(QStringLiteral("entry %1: %2").arg(i + 1).arg(why));
        const int type = record.nType;
        if (const char* kind = kindFolder(type)) {
            // Template types get a title level between the kind's folder and the volume; the
            // others go straight into the volume's folder.
            folder = type == kTypeTemplateFolder || type == kTypeTemplate
                         ? QStringLiteral("%1/%2/%3").arg(QLatin1String(kind), QLatin1String(kTemplatesTitle), volume)
                         : QStringLiteral("%1/%2").arg(QLatin1String(kind), volume);
            folders.insert(folder);
            if (const int library = libraryKind(type)) {
                const Category category{library, QDir(m_appFolder).filePath(folder), volume};
                // Several entries can name the same folder, so a category is added only once.
                if (std::find(result.categories.begin(), result.categories.end(), category) == result.categories.end())
                    result.categories.push_back(category);
            }
        } else if (folder.isEmpty()) {
            return refuse(QStringLiteral("entry %1 (\"%2\") comes before any folder").arg(i + 1).arg(record.m_strName));
        }
        // This type only names a folder and its data are not unpacked, whereas a kTypeTemplate
        // entry names the folder and is also a file.
        if (type == kTypeTemplateFolder)
            continue;
        const qint64 declared = qint64(record.nUnpackedSize);
        // An entry above entryBytes skips this test on purpose: inflate refuses it below, with a
        // message about that entry instead of the package's total.
        if (declared <= m_limits.entryBytes && declared > budget - unpacked)
            return refuse(budget == room
                              ? QStringLiteral("entry %1 (\"%2\"): the disk has not the room to unpack the package "
                                               "(%3 bytes free)")
                                    .arg(i + 1)
                                    .arg(record.m_strName)
                                    .arg(std::max<qint64>(freeBytes, 0))
                              : QStringLiteral("entry %1 (\"%2\"): the package would unpack to more than %3 bytes, "
                                               "far more than a content package holds")
                                    .arg(i + 1)
                                    .arg(record.m_strName)
                                    .arg(budget));
        const QString relative = folder + QLatin1Char('/') + record.m_strName;
        // Staged files are named by entry index, so entries with equal names do not collide here.
        const QString staged = staging.filePath(QString::number(i));
        QFile out(staged);
        if (!out.open(QIODevice::WriteOnly))
            return refuse(QStringLiteral("entry %1 cannot be unpacked (%2)").arg(i + 1).arg(out.errorString()));
        if (!record.inflate(out, m_limits.entryBytes, &why))
            return refuse(QStringLiteral("entry %1: %2").arg(i + 1).arg(why));
        // QFile buffers its writes, so a full disk may show only at the flush.
        if (!out.flush())
            return refuse(QStringLiteral("entry %1 cannot be unpacked (%2)").arg(i + 1).arg(out.errorString()));
        // Every file takes whole blocks of the disk, however small.
        unpacked += (declared + kDiskBlock - 1) / kDiskBlock * kDiskBlock;
        // When two entries have the same destination, the later one wins and the earlier staged
        // file is dropped with the staging folder.
        files[relative] = staged;
    }

    // Every entry is good: the folders are made and the files replace theirs by rename.
    const QDir app(m_appFolder);
    // mkpath also makes missing parents, so the order of the set does not matter. After a failure
    // here the renames are still tried and report their own errors.
    for (const QString& relative : folders)
        if (!app.mkpath(relative))
            result.failures << QStringLiteral("%1: the folder cannot be made").arg(app.filePath(relative));
    for (const auto& [relative, staged] : files) {
        const QString target = app.filePath(relative);
        // A file in use keeps its old content, while the rest of the package still goes in.
        if (m_inUse && m_inUse(target)) {
            result.failures << QStringLiteral("%1: the open album uses it").arg(target);
            continue;
        }
        std::error_code error;
        // The rename replaces an existing target, and the error_code form reports a failure
        // without throwing, so the loop goes on to the next file.
        std::filesystem::rename(QFile::encodeName(staged).toStdString(), QFile::encodeName(target).toStdString(), error);
        if (error)
            result.failures << QStringLiteral("%1: %2").arg(target, QString::fromStdString(error.message()));
        else
            result.written << target;
    }
    return result;
}
