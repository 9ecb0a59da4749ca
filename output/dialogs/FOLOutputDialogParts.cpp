/*
 * Supplies the pieces the output dialogs share: looked-up texts, the grey palette, strip-drawn
 * buttons, the page list and access to a page's present content. The page list is filled from
 * files on disk, while FOLOutputPageNow prefers the open document, so a thumbnail can show an
 * older state than the page handed out. No function here keeps state of its own.
 */
#include "FOLOutputDialogParts.h"

#include "CAlbumManager.h"
#include "CCanvasData.h"
#include "FOLDocument.h"
#include "FOLXmlUnarchiver.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLThumbListCtrl.h"
#include "FOLThumbTypes.h"
#include "FOLuBitmapButton.h"

#include <QFileInfo>
#include <QVBoxLayout>

QString FOLOutputText(const char* key) { return FOLMac_Edtr_Alert::text(QString::fromLatin1(key)); }

void FOLOutputGreyBackground(QWidget* window)
{
    window->setAutoFillBackground(true);
    QPalette grey = window->palette();
    grey.setColor(QPalette::Window, QColor::fromRgbF(0.74f, 0.74f, 0.74f));
    grey.setColor(QPalette::Disabled, QPalette::WindowText, QColor(100, 100, 100));
    grey.setColor(QPalette::Disabled, QPalette::Text, QColor(100, 100, 100));
    window->setPalette(grey);
}

FOLuBitmapButton* FOLOutputTextButton(const QString& name, const QString& label, QWidget* parent, int width)
{
    FOLuBitmapButton::registerTextStrip(name, label, 26);
    auto* b = new FOLuBitmapButton(name, parent);
    b->setFixedSize(width, 26);
    return b;
}

FOLThumbListCtrl* FOLOutputPageList(QWidget* box, unsigned style, const CAlbumManager* album)
{
    auto* layout = new QVBoxLayout(box);
    auto* host = new QWidget(box);
    // The box's minimum size must be set before this call: a box of at least 300 by 200 gives the
    // host 276 by 170.
    host->setMinimumSize(box->minimumWidth() - 24, box->minimumHeight() - 30);
    layout->addWidget(host);
    auto* list = new FOLThumbListCtrl;
    _tThumbinfo info;
    info.nThumbWidth = 100;
    info.nThumbHeight = 100;
    info.dwStyle = style;
    // The pages' previews; a page never saved since it was made shows its page file.
    info.szExtensions = QStringLiteral("jpg xpg");
    list->createThumbsCtrl(host, &info, QStringLiteral("_thumbs"), 0);
    list->setBorderColor(QColor(96, 96, 96), 1);
    if (!album)
        return list;
    for (int i = 0; i < album->getNoOfAlbumPages(); ++i) {
        const QString preview = album->getPagePath(i, QStringLiteral(".jpg"));
        list->addFromDir(QFileInfo::exists(preview) ? preview : album->getAbsolutePathOfPage(i), -1, false, true, 0);
    }
    list->selectAllCells();
    return list;
}

const FOLPageModel* FOLOutputPageNow(CAlbumManager& album, int index, FOLPageModel& fromFile)
{
    // A page without an open document gives null here and falls through to its file; with one
    // open, fromFile stays untouched.
    if (const auto* open = dynamic_cast<const FOLDocument*>(album.getDocPtr(index)))
        return open;
    // The fresh canvas goes in before the read, so a failed read still leaves fromFile changed:
    // use the returned pointer, not fromFile.
    fromFile.setCanvasData(std::make_unique<CCanvasData>());
    std::string error;
    if (FOLUnarchiver().unarchivePage(album.getAbsolutePathOfPage(index).toStdString().c_str(), &fromFile, &error))
        return &fromFile;
    return nullptr;
}
