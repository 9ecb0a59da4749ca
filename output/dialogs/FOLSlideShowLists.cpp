/*
 * Builds a list control on the heap from one settings struct, leaving callers to choose just the
 * host, style bits and extensions.
 */
#include "FOLSlideShowLists.h"

#include "FOLThumbListCtrl.h"

FOLThumbListCtrl* FOLCreateSlideShowList(QWidget* host, unsigned style, const QString& extensions)
{
    auto* list = new FOLThumbListCtrl(host);
    _tThumbinfo info;
    info.nThumbWidth = 100;
    info.nThumbHeight = 100;
    info.dwStyle = style;
    info.szExtensions = extensions;
    // Channels are fractions of full intensity: 0.745 x 255 is about 190.
    info.clrBack = QColor::fromRgbF(0.745f, 0.745f, 0.745f);
    info.clrImageBack = Qt::darkGray;
    info.clrText = Qt::white;
    info.clrSelection = QColor::fromRgbF(0.22f, 0.46f, 0.84f);
    info.bAppIcon = ~0u;
    info.nBmpId = ~0u;
    // info is a local, so its address is valid only until this function returns.
    list->createThumbsCtrl(host, &info, QStringLiteral("_thumbs"), 0);
    list->setBorderColor(Qt::gray, 1);
    return list;
}
