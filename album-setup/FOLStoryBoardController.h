#pragma once
#include "FOLWindowRoles.h"

#include <QWidget>

#include <memory>

class CAlbumManager;
class FOLController;
class FOLThumbListCtrl;
class QMenu;
class QPushButton;
class QStackedWidget;

// The storyboard: the open album's pages as a strip of thumbnails and, on a second tab,
// the album's favourite photos. A double click opens a page; pages are re-ordered by
// dragging (Command exchanges) or by cut and paste, and deleted after a question.
class FOLStoryBoardController : public QWidget, public FOLStoryBoardRole {
    Q_OBJECT
public:
    static FOLStoryBoardController* sharedStoryBoardController();
    void setController(FOLController* controller) { m_controller = controller; }

    void showStoryBoard() { show(); }
    // The page strip shows the album's pages (the album facts, then page i at index i).
    void fillFromAlbum(const CAlbumManager& album);
    void onAlbumThmClk();
    void onFavouriteThmClk();
    // Opens page i in its page window.
    void onAlbumPagesDblClk(int index);
    // A drag in the page strip was dropped on the strip and moved its items.
    void onDraggingImage(int index);
    void onMenuDelClk();
    void onMenuCutClk();
    void onMenuPasteClk();
    void onRightClicked(int index);
    void onRightClickedForFav(int index);
    // A favourite photo goes on the page in front (a double click in the favourites strip).
    void OnFavListDblClk(const QString& path);
    // The gallery's page number: "n / count", then its spread-aware label of page n.
    void displayPageIndex(int n);
    // The favourites strip as the page canvas reaches it when a favourite is dragged onto
    // the page.
    FOLThumbListRole* favouritesDragSource() const { return m_favouritesSource.get(); }

    // FOLStoryBoardRole
    bool performKeyEquivalent(int macKeyCode, unsigned long flags) override { return false; }
    void refreshStoryBoardPage(const QString& path, int index, bool bMakeNewThumb) override;
    void refreshPages() override;
    void albumFolderChanged() override;
    void albumOpened() override;
    void albumClosed() override;
    void setPageBorder(int index, const QColor& colour, unsigned size) override;
    void pageInFront(int index) override;
    void addFavourite(const QString& path) override;
    void refreshFavourites() override;
    void clearFavourites() override;
    void onUpdateprjCatalog(const catalogdata_type& record, bool templateMode) override;
    void setFavouritesBorder(bool border) override;
    void albumFactsChanged() override { updateAlbumFacts(); }
    void showUnsavedPage(const FOLDocument& page) override;
    void unsavedPageChanged(const FOLDocument& page) override;

    FOLThumbListCtrl* m_LstCtrlAlbumPages = nullptr;
    FOLThumbListCtrl* m_LstCtrlFavPhotos = nullptr;
    QPushButton* m_THUMB_BTN_ALBUM = nullptr;
    QPushButton* m_THUMB_BTN_FAVORITE = nullptr;
    QMenu* contextMenu = nullptr;
    QMenu* contextMenuforFavo = nullptr;
    QAction* otlmenu1delete = nullptr;
    QAction* otlmenudelete = nullptr;
    QAction* otlmenucut = nullptr;
    QAction* otlmenupaste = nullptr;
    bool m_blPageCut = false;
    int m_nPageCutIndex = -1;
    bool bISAlbumDlbClicked = false;
    int m_nSelIdx = -1;
    int m_nMode = 1;

private:
    FOLStoryBoardController();
    FOLController* controller() const;
    CAlbumManager* album() const;
    void markOpenPage(int index);
    // The strip's cells for the album's page files, the open page marked.
    void addPages(const CAlbumManager& album);
    void updateAlbumFacts();
    void validateMenu();

    FOLController* m_controller = nullptr;
    std::unique_ptr<FOLThumbListRole> m_favouritesSource;
    QStackedWidget* m_boxes = nullptr;
};
