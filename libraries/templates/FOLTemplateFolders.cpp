/*
 * Manages template folders on disk below an application folder: it makes the basic folders, lists
 * titles, categories and template files, adds favourite categories and pastes templates. A folder
 * can be hidden by a prefix on its name; listings drop the prefix, and categoryFolder leads from
 * the listed name back to the real folder. Typed names pass through safeName before they become
 * part of a path. Pasting over an existing file takes two calls: pasteTemplate reports Exists
 * along with the target, and replaceWithCopy then overwrites it. Listings are read from disk at
 * each call, so nothing needs refreshing.
 */
#include "FOLTemplateFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <filesystem>

namespace {

// Returns false so that bool methods can return the call directly; the others discard it with a
// comma and give their own Outcome. The error pointer may be null.
bool fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

QString FOLTemplateFolders::templatesPath() const { return QDir(m_app).filePath(QLatin1String(kTemplatesFolder)); }

QString FOLTemplateFolders::favouritesPath() const
{
    return QDir(templatesPath()).filePath(QLatin1String(kFavoritesTitle));
}

QString FOLTemplateFolders::catTypeFolder(Mode mode)
{
    return mode == Favourites ? QStringLiteral("%1/%2").arg(QLatin1String(kTemplatesFolder), QLatin1String(kFavoritesTitle))
                              : QLatin1String(kTemplatesFolder);
}

bool FOLTemplateFolders::ensureFolders(QString* error) const
{
    // mkpath also makes missing parents and accepts folders that exist, so this can be called
    // repeatedly. It stops at the first folder that fails.
    for (const QString& folder : {templatesPath(), favouritesPath(), QDir(favouritesPath()).filePath(QLatin1String(kMyFavorites))})
        if (!QDir().mkpath(folder))
            return fail(error, QStringLiteral("%1: the folder cannot be made").arg(folder));
    return true;
}

QString FOLTemplateFolders::listedName(const QString& folderName)
{
    return folderName.startsWith(QLatin1Char(kHiddenPrefix)) ? folderName.mid(1) : folderName;
}

QStringList FOLTemplateFolders::listedSubFolders(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // The prefix has to go before duplicates are removed, or a folder and its hidden twin would
    // still differ. Sorting comes last because the order from disk was by the prefixed names.
    for (QString& name : names)
        name = listedName(name);
    // A folder and its "@" twin are one entry.
    names.removeDuplicates();
    names.sort(Qt::CaseInsensitive);
    return names;
}

QStringList FOLTemplateFolders::titles() const { return listedSubFolders(templatesPath()); }

QStringList FOLTemplateFolders::categories(const QString& title) const
{
    // An empty title would lead to the templates folder itself, and the titles would be listed as
    // categories.
    if (title.isEmpty())
        return {};
    return listedSubFolders(QDir(templatesPath()).filePath(title));
}

// The visible folder wins if both exist. If neither does, the hidden path is returned, so a result
// is no proof that the folder is there.
QString FOLTemplateFolders::existingOrHidden(const QString& path)
{
    if (QFileInfo(path).isDir())
        return path;
    const QFileInfo info(path);
    return QDir(info.path()).filePath(QLatin1Char(kHiddenPrefix) + info.fileName());
}

QString FOLTemplateFolders::categoryFolder(const QString& title, const QString& category) const
{
    const QString name = category.isEmpty() ? QLatin1String(kDefaultCategory) : category;
    return existingOrHidden(QDir(QDir(templatesPath()).filePath(title)).filePath(name));
}

QStringList FOLTemplateFolders::templateFiles(const QString& folder)
{
    QStringList files;
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files, QDir::Name))
        if (info.suffix().compare(QLatin1String(kExtension), Qt::CaseInsensitive) == 0)
            files << info.filePath();
    return files;
}

// Gives the trimmed name, or an empty string if it cannot be used: " Blue " becomes "Blue", while
// "a/b" and ".." are turned down because they could lead out of the intended folder.
QString FOLTemplateFolders::safeName(const QString& typed)
{
    const QString name = typed.trimmed();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    const bool bad = std::any_of(name.begin(), name.end(), [](QChar c) {
        return c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f;
    });
    return bad ? QString() : name;
}

QString FOLTemplateFolders::chkFile(const QString& typed)
{
    const QString name = safeName(typed);
    if (name.isEmpty())
        return {};
    // An extension typed in any letter case is kept as it is, so it is not added twice.
    if (QFileInfo(name).suffix().compare(QLatin1String(kExtension), Qt::CaseInsensitive) == 0)
        return name;
    return name + QLatin1Char('.') + QLatin1String(kExtension);
}

FOLTemplateFolders::Outcome FOLTemplateFolders::newFavouriteCategory(const QString& typed, QString* error) const
{
    const QString name = safeName(typed);
    if (name.isEmpty())
        return fail(error, QStringLiteral("\"%1\" is not a folder name").arg(typed)), Outcome::Invalid;
    const QString folder = QDir(favouritesPath()).filePath(name);
    // Must come before mkpath, which also succeeds for an existing folder and would report Done.
    if (QFileInfo::exists(folder))
        return Outcome::Exists;
    if (!QDir().mkpath(folder))
        return fail(error, QStringLiteral("%1: the folder cannot be made").arg(folder)), Outcome::Failed;
    return Outcome::Done;
}

QString FOLTemplateFolders::pasteTarget(const QString& source, const QString& categoryFolder)
{
    const QString name = QFileInfo(source).fileName();
    const QString target = QDir(categoryFolder).filePath(name);
    // Pasting into the source's own folder would aim at the source itself, so the copy gets
    // another name. Pasting there again yields that same name, which pasteTemplate then reports as
    // Exists.
    if (target.compare(source, Qt::CaseInsensitive) == 0)
        return QDir(categoryFolder).filePath(QString::fromLatin1(kCopyOf).arg(name));
    return target;
}

FOLTemplateFolders::Outcome FOLTemplateFolders::pasteTemplate(const QString& source, const QString& categoryFolder,
                                                              QString* target, QString* error)
{
    const QString to = pasteTarget(source, categoryFolder);
    // Set before the checks, so the caller knows the path on Exists as well and can hand it to
    // replaceWithCopy.
    if (target)
        *target = to;
    if (QFileInfo::exists(to))
        return Outcome::Exists;
    QFile file(source);
    if (!file.copy(to))
        return fail(error, QStringLiteral("%1: %2").arg(to, file.errorString())), Outcome::Failed;
    return Outcome::Done;
}

FOLTemplateFolders::Outcome FOLTemplateFolders::replaceWithCopy(const QString& source, const QString& target,
                                                                QString* error)
{
    if (QFileInfo(source).absoluteFilePath() == QFileInfo(target).absoluteFilePath())
        return Outcome::Done;
    // The copy is made beside the target and renamed over it once it is whole, so a failed copy
    // leaves the old template intact. Being in the same folder, the rename has no need to move
    // data.
    const QString partial = target + QStringLiteral(".copying");
    // QFile::copy refuses an existing destination, so a remnant of an interrupted run would block
    // this one.
    QFile::remove(partial);
    QFile file(source);
    if (!file.copy(partial))
        return fail(error, QStringLiteral("%1: %2").arg(target, file.errorString())), Outcome::Failed;
    std::error_code ec;
    // Unlike QFile::rename, this replaces a target that exists.
    std::filesystem::rename(partial.toStdString(), target.toStdString(), ec);
    if (ec) {
        QFile::remove(partial);
        return fail(error, QStringLiteral("%1: %2").arg(target, QString::fromStdString(ec.message()))), Outcome::Failed;
    }
    return Outcome::Done;
}
