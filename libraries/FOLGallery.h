#pragma once
#include "FOLDragSources.h"
#include "FOLGalleryFiles.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class CCategoryInfo;
class CCategoryInfoGrp;
class CuFolderListBox;
class FOLDrawView;
class FOLGalleryController;
class FOLThumbListCtrl;
class QMenu;

// One gallery: the category list of the library kind shown (nThumbOpenMode) over the
// thumbnails of the chosen category. It keeps the selected thumbnails in the order they were
// selected, places files on the current page by double click and Add, hands drags to the
// page, and offers the file commands in the photo library's context menu. The panel has one
// (the small pane), the big gallery window another; each keeps its own paste list.
class FOLGallery : public QWidget, public FOLThumbListRole {
    Q_OBJECT
public:
    FOLGallery(FOLGalleryController* panel, bool big, QWidget* parent = nullptr);
    ~FOLGallery() override;

    CuFolderListBox* categoryList() const { return m_CategoryList; }
    FOLThumbListCtrl* thumbList() const { return m_ctrl; }
    QMenu* photoContextMenu() const { return m_photoContextMenu; }
    bool isBig() const { return m_big; }

    // The chosen category is listed (the category list's selection notification; the panel
    // after a library switch).
    void onSelchangeLstcategory();
    // The thumbnail list shows the folder with the filter ("*.*" every picture format); no
    // scan when the kind has no categories.
    void populateThumbnails(const QString& folder, const QString& filter, int count);

    // The thumbnails' notifications.
    void onClick(int index, const QString& path);
    void onSelectnChange(int index, int state);
    void onRightClicked(int index, const QString& path);
    void onDoubleClicked(int index, const QString& path);
    // Whether the key is one of the pane's own; taken when Command is held with it.
    bool onKeyDown(unsigned short keyCode, unsigned long modifiers);
    void onDroppedImage(int index);

    // Lists the selected category's folder again, the selection emptied; false, with
    // nothing done, when the library kind has no category of the selected name.
    bool reloadCategory();

    // Add: the selected thumbnails go on the page in the order they were selected.
    void addSelected();
    // The last selected photo becomes the page's background photo.
    void setPhotoAsBackground();
    void enableControls(bool enable);
    // Selects these thumbnails (in this order) as if clicked; while the category is still
    // being listed, once it is. Add and set-as-background go off when none is selected then.
    void selectIndexes(const std::vector<int>& indexes);

    // The file commands of the context menu.
    QStringList getSelectedFiles() const;
    void onCopyPhotos();
    void onCutPhotos();
    void onPastePhotos();
    void deletePhoto();
    void rotateCW90() { rotate(true); }
    void rotateCCW90() { rotate(false); }
    void onOpenWithRetintor();
    // The big window's opener: each selected file, in list order, opened in the photo
    // adjustment editor by its own start, with no hand-over list.
    void onOpenWithNVXEditor();
    void onViewer();
    // The selected thumbnails, in the order they were selected, join the album's
    // favourite photos (the small pane only; the big window's item stays disabled).
    void addToFavourites();

    // FOLThumbListRole: drags onto the page.
    const QObject* thumbnailMatrix() const override;
    QString getItemText(int index) const override;
    void applyTextureItem(int index, int side) override;

    std::vector<int> nsMutArr_ListItem;  // selected thumbnails, oldest first
    QString m_szFileName;
    QString szPathName;
    CCategoryInfoGrp* l_ptrCatInfoGrp = nullptr;
    std::shared_ptr<CCategoryInfo> l_ptrCatInfo;
    FOLGalleryFiles::Clipboard m_clipboard;

private:
    void createContextMenu();
    void rotate(bool clockwise);
    // The selected thumbnails' files in index order.
    QStringList selectedInIndexOrder() const;
    FOLGalleryFiles::UsedInAlbum usedInAlbum() const;
    void refreshRedIndicators();
    void applySelection(const std::vector<int>& indexes);
    // The page of a spread that backgrounds go to, as the template panel chose it.
    static int pagePosition();
    FOLDrawView* view() const;

    FOLGalleryController* m_panel;
    bool m_big;
    CuFolderListBox* m_CategoryList = nullptr;
    QWidget* m_thumbnailBox = nullptr;
    FOLThumbListCtrl* m_ctrl = nullptr;
    QMenu* m_photoContextMenu = nullptr;
    QMenu* m_contextMenu = nullptr;
    std::optional<std::vector<int>> m_pendingSelection; // for the listing on its way
};
