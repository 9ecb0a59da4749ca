#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

// The folders of a saved order: dated names, the previews copied in, the staging copy for a
// disc, and the move to the folder the user chose.

// "%d%m%Y_%H%M%S": 25 December 2009 at 14:05:09 gives 25122009_140509.
QString FOLOrderStamp(const QDateTime& when);

// Hands out order-folder times that are at least a second apart, so that each album of a
// basket gets a folder of its own, without waiting: when the clock has not moved on by a
// second, the next second after the last one is used.
class FOLOrderClock {
public:
    explicit FOLOrderClock(std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); })
        : m_now(std::move(now))
    {
    }
    QDateTime next();

private:
    std::function<QDateTime()> m_now;
    QDateTime m_last;
};

// Copies every "jpg" file of the album's page folder into the album order folder; answers
// how many were copied (a missing page folder copies none).
int FOLCopyPagePreviews(const QString& pageFolder, const QString& albumOrderFolder);

// Copies the folder, with everything in it, into the parent under its own name; false with
// the reason when something could not be copied.
bool FOLCopyFolderInto(const QString& folder, const QString& parent, QString& error);

// Moves the folder into the parent under its own name (a rename, or a copy and a removal
// across volumes); false with the reason when it could not be moved whole. A folder of that
// name in the parent is never overwritten.
bool FOLMoveFolderInto(const QString& folder, const QString& parent, QString& error);

// The full paths of the "qvz" files of a folder, sorted, and the number of all its entries.
QStringList FOLRenderedPages(const QString& folder, int* entryCount = nullptr);
