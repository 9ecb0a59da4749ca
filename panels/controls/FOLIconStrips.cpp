/*
 * Turns a list of names and labels into registered button strips, trying a picture for each name
 * first and falling back to the label's text.
 */
#include "FOLIconStrips.h"

#include "FOLuBitmapButton.h"

#include <QPixmap>

QStringList FOLRegisterIconStrips(const QString& folder, std::span<const FOLIconStrip> strips, QSize iconSize,
                                  int textHeight)
{
    QStringList missing;
    for (const FOLIconStrip& s : strips) {
        const QString name = QString::fromLatin1(s.name);
        const QPixmap icon(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
        if (icon.isNull()) {
            FOLuBitmapButton::registerTextStrip(name, QString::fromLatin1(s.label), textHeight);
            // Keeps the order of strips; an empty answer means that every picture loaded.
            missing << name;
        } else {
            FOLuBitmapButton::registerIconStrip(name, icon, iconSize);
        }
    }
    return missing;
}
