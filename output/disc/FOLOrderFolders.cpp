/*
 * Names, fills and moves the folders of an order on disk. The copying and moving functions report
 * the first failure in error and stop there; FOLMoveFolderInto builds on FOLCopyFolderInto and
 * takes back a copy that did not succeed.
 */
#include "FOLOrderFolders.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

// The day comes first, so sorting these names does not sort the orders by date.
QString FOLOrderStamp(const QDateTime& when)
{
    return when.toString(QStringLiteral("ddMMyyyy_HHmmss"));
}

QDateTime FOLOrderClock::next()
{
    QDateTime now = m_now();
    // Milliseconds are cut off because the stamp shows whole seconds. Calls at 14:05:09.2 and
    // 14:05:09.8 give :09 and :10. A clock set back also goes on from the last time handed out.
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    if (m_last.isValid() && now <= m_last)
        now = m_last.addSecs(1);
    m_last = now;
    return now;
}

int FOLCopyPagePreviews(const QString& pageFolder, const QString& albumOrderFolder)
{
    const QDir pages(pageFolder);
    if (!pages.exists())
        return 0;
    int copied = 0;
    // The name filter ignores case, so the suffix test keeps "JPG" files out. QFile::copy does not
    // overwrite, and a file already there is not counted.
    for (const QFileInfo& f : pages.entryInfoList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name))
        if (f.suffix() == QLatin1String("jpg") &&
            QFile::copy(f.filePath(), albumOrderFolder + QLatin1Char('/') + f.fileName()))
            ++copied;
    return copied;
}

bool FOLCopyFolderInto(const QString& folder, const QString& parent, QString& error)
{
    const QFileInfo source(folder);
    if (!source.isDir()) {
        error = QStringLiteral("%1 is not a folder.").arg(folder);
        return false;
    }
    const QString target = parent + QLatin1Char('/') + source.fileName();
    // An existing target folder is accepted and filled up, but a file already in it makes the copy
    // fail.
    if (!QDir().mkpath(target)) {
        error = QStringLiteral("%1 could not be made.").arg(target);
        return false;
    }
    const QDir root(folder);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo entry = it.fileInfo();
        // The path below the source is kept: p/1.jpg in /a/Order goes to /b/Order/p/1.jpg.
        const QString to = target + QLatin1Char('/') + root.relativeFilePath(entry.filePath());
        const bool ok = entry.isDir() && !entry.isSymLink() ? QDir().mkpath(to) : QFile::copy(entry.filePath(), to);
        if (!ok) {
            error = QStringLiteral("%1 could not be copied to %2.").arg(entry.filePath(), to);
            return false;
        }
    }
    return true;
}

bool FOLMoveFolderInto(const QString& folder, const QString& parent, QString& error)
{
    const QString target = parent + QLatin1Char('/') + QFileInfo(folder).fileName();
    // This test also protects the clean-up below, which deletes the target after a failed copy and
    // may only ever remove what this call made.
    if (QFileInfo::exists(target)) {
        error = QStringLiteral("%1 exists already.").arg(target);
        return false;
    }
    if (!QFileInfo(parent).isDir()) {
        error = QStringLiteral("%1 is not a folder.").arg(parent);
        return false;
    }
    if (QDir().rename(folder, target))
        return true;
    // Another volume: copied whole first, and only then removed.
    if (!FOLCopyFolderInto(folder, parent, error)) {
        QDir(target).removeRecursively();
        return false;
    }
    // The copy is complete at this point and stays, so after this failure the target exists
    // although the answer is false.
    if (!QDir(folder).removeRecursively()) {
        error = QStringLiteral("%1 was copied but could not be removed.").arg(folder);
        return false;
    }
    return true;
}

QStringList FOLRenderedPages(const QString& folder, int* entryCount)
{
    const QDir dir(folder);
    if (!dir.exists())
        return {};
    // The count is set only when the folder exists, so the caller has to initialise it. Hidden
    // entries and subfolders count too.
    if (entryCount)
        *entryCount = int(dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size());
    QStringList pages;
    for (const QFileInfo& f : dir.entryInfoList({QStringLiteral("*.qvz")}, QDir::Files, QDir::Name))
        if (f.suffix() == QLatin1String("qvz"))
            pages << f.filePath();
    return pages;
}
