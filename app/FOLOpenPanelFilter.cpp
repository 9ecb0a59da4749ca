/*
 * Ties the format pop-up of a Qt file dialog to a proxy over its file model. Choosing an item
 * turns its title into a list of extensions, the proxy stores that list and filters again, and
 * each row is then judged by its path and by whether it is a folder. An empty first extension
 * switches the filtering off.
 */
#include "FOLOpenPanelFilter.h"

#include "FOLMac_Edtr_Alert.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QSortFilterProxyModel>

#include <memory>

QStringList FOLAllowedFileTypes(int itemIndex, const QString& itemTitle)
{
    if (itemIndex != 0)
        return {QString()};
    // "(*.jpg)": from the fourth character on, without the last one.
    const QString ext = itemTitle.mid(3).chopped(itemTitle.size() > 3 ? 1 : 0);
    // For "(*.jpg)", mid(3) leaves "jpg)" and chopped(1) leaves "jpg". A title of three characters
    // or fewer gives an empty ext, which lets every file through.
    if (ext.compare(QLatin1String("jpg"), Qt::CaseInsensitive) == 0 ||
        ext.compare(QLatin1String("jpeg"), Qt::CaseInsensitive) == 0)
        return {QStringLiteral("jpg"), QStringLiteral("JPG"), QStringLiteral("jpeg"), QStringLiteral("JPEG")};
    if (ext.compare(QLatin1String("tif"), Qt::CaseInsensitive) == 0 ||
        ext.compare(QLatin1String("tiff"), Qt::CaseInsensitive) == 0)
        return {QStringLiteral("tif"), QStringLiteral("tiff")};
    return {ext};
}

bool FOLPanelShouldShowFilename(const QString& path, bool isFolder, const QStringList& allowed)
{
    if (isFolder || allowed.isEmpty() || allowed.front().isEmpty())
        return true;
    // suffix() is the part after the last dot, so "a.tar.gz" is judged as "gz".
    return allowed.contains(QFileInfo(path).suffix(), Qt::CaseInsensitive);
}

namespace {

// Shows the rows of the panel's file model that the filter lets through.
class FOLOpenPanelProxy : public QSortFilterProxyModel {
public:
    explicit FOLOpenPanelProxy(QObject* parent) : QSortFilterProxyModel(parent) {}
    void setAllowed(QStringList allowed)
    {
        m_allowed = std::move(allowed);
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        const QModelIndex index = sourceModel()->index(row, 0, parent);
        if (!files)
            return true;
        return FOLPanelShouldShowFilename(files->filePath(index), files->isDir(index), m_allowed);
    }

private:
    QStringList m_allowed;
};

} // namespace

void FOLSetupFormatAccessory(QFileDialog& panel, const QString& ext)
{
    // Qt's native dialogs do not use a proxy model, so the filter works only in Qt's own dialog.
    panel.setOption(QFileDialog::DontUseNativeDialog, true);
    const QStringList items = {QStringLiteral("(*.%1)").arg(ext), FOLMac_Edtr_Alert::text(QStringLiteral("All Files (*.*)"))};
    panel.setNameFilters(items);
    auto* proxy = new FOLOpenPanelProxy(&panel);
    panel.setProxyModel(proxy);
    auto apply = [proxy, items](const QString& filter) {
        const int index = int(items.indexOf(filter));
        proxy->setAllowed(FOLAllowedFileTypes(index, filter));
    };
    QObject::connect(&panel, &QFileDialog::filterSelected, proxy, apply);
    panel.selectNameFilter(items.front());
    // filterSelected reports the user's choices, so the first item has to be applied by hand.
    apply(items.front());
}
