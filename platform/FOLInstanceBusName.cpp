/*
 * Derives a stable bus name from a folder path and a program name.
 */
#include "FOLInstanceBusName.h"

#include <QCryptographicHash>
#include <QFileInfo>

QString FOLInstanceBusName(const QString& appFolder, const QString& program)
{
    const QFileInfo folder(appFolder);
    const QString path = folder.canonicalFilePath().isEmpty() ? folder.absoluteFilePath() : folder.canonicalFilePath();
    const QByteArray digest = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    // The 'f' keeps the last element from starting with a digit, which D-Bus forbids.
    return QStringLiteral("org.folianto.") + program + QStringLiteral(".f") + QString::fromLatin1(digest);
}
