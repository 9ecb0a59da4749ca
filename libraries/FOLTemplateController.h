#pragma once
#include "FOLDragSources.h"
#include "FOLGeometry.h"
#include "FOLTemplateFolders.h"
#include "FOLWindowRoles.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <optional>

class CActiveAlbumPage;
class FOLBigTemplateController;
class FOLController;
class FOLDocument;
class FOLMainWindows;
class FOLThumbListCtrl;
class FOLuBitmapButton;
class QComboBox;
class QLabel;
class QMenu;
class QAction;

// Where the two template windows differ when they apply templates.
struct FOLTemplateWindowOptions {
    // A double click loads the template into an album's only, empty page (else appends a
    // page); otherwise it replaces the active page's layout.
    bool doubleClickLoadsOnlyPage = false;
    // A template dropped on the page appends a page; otherwise it replaces the page (or the
    // half of the spread it was dropped on).
    bool dropAppends = false;
    // The fill dialog opens on the page's own fill; otherwise on a solid fill of the
    // preferred background colour.
    bool fillOpensOnPageFill = true;
    // The width of the new page's mark in the page strip.
    unsigned storyBoardBorder = 1;

    static FOLTemplateWindowOptions small() { return {}; }
    static FOLTemplateWindowOptions big() { return {true, true, false, 3}; }
};

// The page background fill the fill dialog exchanges: brush type 1 solid, 3 centred
// gradient, 4 linear gradient; the linear mode 0 to 3 (4 and 5 the two centred modes when
// opening); toCenter picks the centred gradient's direction.
struct FOLBackgroundFill {
    int brushType = 1;
    QColor start = QColor::fromRgbF(1, 1, 1, 1);
    QColor end = QColor::fromRgbF(1, 0, 0, 1);
    int linearMode = 0;
    bool toCenter = false;
    bool setBrushType = true;  // false: the dialog keeps its own brush type

    // The dialog opened on a gradient fill mode (9001 to 9006), and the mode a result gives.
    static FOLBackgroundFill forGradientMode(int mode);
    static int gradientModeOf(const FOLBackgroundFill& fill);
};

// The template browser: the small template panel beside the page window, the big template
// window it switches to, and the page commands that use templates (blank page, append,
// replace, import, mirror, background fill, favourites). One instance for the program.
class FOLTemplateController : public QWidget, public FOLTemplatePanelRole, public FOLThumbListRole {
    Q_OBJECT
public:
    static FOLTemplateController* sharedTemplateController();
    // Makes the panel and its big window, registers them with the windows and the menus.
    static void install(FOLMainWindows& windows);
    ~FOLTemplateController() override;

    // The fill dialog (the palettes register theirs); false when it was not applied.
    using FillDialog = std::function<bool(FOLBackgroundFill& fill)>;
    static void setFillDialog(FillDialog dialog);
    // The name dialog (FOLSaveTemplateController) unless a test answers it: the typed name,
    // or nothing for Cancel.
    using NameAsker = std::function<std::optional<QString>(const QString& windowTitle)>;
    static void setNameAsker(NameAsker asker);

    // --- folders and lists ------------------------------------------------------------------
    void initializeDialog();
    FOLTemplateFolders folders() const;
    int mode() const { return m_nMode; }
    // The lists again from the folders: titles (templates mode) or favourite categories.
    void fillFolderData();
    void onSelchangeCatTitle();
    void onSelchangeCat();
    void onTemplatesClk();
    void onFavouritesClk();
    QString getSelCatTitleName() const;
    QString getSelCatName() const;
    // The folder of the category shown.
    QString categoryFolder() const;
    QComboBox* titleList() const { return m_titles; }
    QComboBox* categoryList() const { return m_categories; }
    FOLThumbListCtrl* thumbListControl() const { return m_ctrl1; }

    // --- the list's notifications -----------------------------------------------------------
    void onClickTemplate(int index, const QString& path, int state);
    void onTemplateOpenDblClk(const QString& path);
    void onRightClicked(int index, const QString& path);
    // A template dropped on the page: the page point (page coordinates) sets the page
    // position first when it lies on one page of the spread.
    void onDroppedImage(int index, std::optional<FOLPoint> pagePoint);
    const QString& fileName() const { return m_szFileName; }
    void setFileName(const QString& path) { m_szFileName = path; }

    // --- page position ---------------------------------------------------------------------
    void onPagePositionClk(int position);  // -1 left page, 0 both, 1 right page
    int getPagePosition() const { return m_iPagePosition; }

    // --- page commands (the window in use decides the options) ------------------------------
    void onBlankPgClk();
    // Shift: the active page is not saved first; Control: the new page goes right after
    // the active one instead of at the end.
    void addBlankPage(bool shift, bool control);
    // At the product's page limit: the notice is shown and true answered (no page may be
    // added, whichever way it would come).
    bool refusesMorePages();
    void onAppendPgClk();
    void appendPage(bool shift);
    void onReplacePgClk();
    void onImportPgClk();
    void onFlipPageCompostion();
    void LaunchColorPicker();
    // The options of the window in use.
    FOLTemplateWindowOptions options() const;
    // The list of the window in use.
    FOLThumbListCtrl* currentList() const;
    static QString getItemTextOf(const FOLThumbListCtrl* list, int index);
    // A list of template thumbnails (100 x 100, "xtp" files) filling the box.
    static FOLThumbListCtrl* createTemplateList(QWidget* box, unsigned style);

    // --- favourites ----------------------------------------------------------------------------
    void onAddToCatClk();
    void deleteTemplateFile();
    void copyTemplateFile();
    void pasteTemplateFile();
    bool hasCopiedTemplate() const { return !m_copySource.isEmpty(); }
    QMenu* favouritesMenu() const { return m_mnFavContext; }
    QAction* deleteAction() const { return m_deleteAction; }

    // --- windows ------------------------------------------------------------------------------
    void onShowBigTemplate();
    void onShowSmallTemplate();
    int iTemplateType() const { return m_iTmpGallery; }
    FOLBigTemplateController* bigController() const { return m_big; }
    QWidget* otlBigTemplateWin() const;
    FOLuBitmapButton* button(int tag) const { return m_buttons.count(tag) ? m_buttons.at(tag) : nullptr; }
    void enableControls(bool enable);
    // Mirror the page's composition follows a page: lit when it has objects or a gradient or
    // texture background to mirror, grey without a page.
    void enableFlipForPage(FOLDocument* page);
    // The album stays open with no page window left: what works on the page in front (its
    // colour, its position, making it a favourite, mirroring it) waits for a page to open;
    // importing pages and adding a blank one still work on the album.
    void noPageInFront();

    // FOLTemplatePanelRole
    void setFlipTemplatesEnabled(bool enabled) override;
    int pagePosition() const override { return m_iPagePosition; }
    void pageOpened(FOLDocument& page) override;
    void albumClosed() override;
    void showQualityLevel(int level) override;
    // The big window shows the tab the panel has chosen.
    int templateMode() const override { return m_nMode; }
    int bigTemplateMode() const override { return m_nMode; }
    int templateItemCount() const override;
    bool bigTemplateListInUse() const override { return m_iTmpGallery != 0; }
    bool hasBigTemplateList() const override { return m_big != nullptr; }
    QString templateItemText(bool big, int index) const override;
    void setTemplateBorderColor(bool big, int index, const QColor& colour, unsigned size) override;
    // The indicator's six states (no selection, levels 1 to 5): exactly one is visible.
    QLabel* qualityIndicator(int level) const { return m_qualityIndicator.at(size_t(std::clamp(level, 0, 5))); }
    // FOLThumbListRole (the small list)
    const QObject* thumbnailMatrix() const override;
    QString getItemText(int index) const override;
    void appendPageFromItem(int index, const FOLPoint& pagePoint) override;

    enum Tag { kBlank, kAppend, kReplace, kAddToFav, kBackground, kImport, kFlip, kTemplates, kFavourites, kBig,
               kLeft, kBoth, kRight };

    bool m_BlCenterlineS = false;
    bool m_bBlankPageAdded = false;
    bool m_bIsFavorites = false;

protected:
    void showEvent(QShowEvent* event) override;

private:
    FOLTemplateController();
    void buildWindow();
    FOLuBitmapButton* makeButton(QWidget* parent, int tag, const char* label, const char* tooltip);
    FOLController* controller() const;
    FOLDocument* activeDoc() const;
    // An album is open, whether or not any of its pages has a window.
    bool albumOpen() const;
    bool ask(const char* key) const;
    void notice(const char* key) const;
    void report(const QString& failure) const;
    // The chosen template, the list's selection and the append and replace buttons reset.
    void resetChoice();
    // Append and Replace follow whether a template is chosen, the album and the page in front.
    void setAppendReplaceEnabled(bool chosen);
    void saveCurrent();
    bool shiftHeld() const;
    bool controlHeld() const;
    // A page just added to the album takes its cell in the page strip.
    void enterStrip(FOLDocument& page);
    // A new page document at the index; null when it was not made.
    FOLDocument* newPage(int index, bool blank);
    void offerGuideLines(const std::shared_ptr<CActiveAlbumPage>& previous, FOLDocument& page);
    // The page strip shows the page with the template just laid out, before it is saved.
    void showUnsavedInStrip(const FOLDocument& page);
    void markPageInStoryBoard(unsigned width);
    // The double click of the big window: the only, empty page takes the template.
    bool loadIntoOnlyPage(const QString& path);
    // The big window's double click with no page open: a new album, whose page takes it.
    void loadIntoNewAlbum(const QString& path);
    void refreshAfterFavourites();
    QString favouriteCategoryFolder() const;

    // The templates the album's pages were made from get their red mark.
    void markUsedTemplates();
    FOLThumbListCtrl* m_ctrl1 = nullptr;
    FOLBigTemplateController* m_big = nullptr;
    QComboBox* m_titles = nullptr;
    QComboBox* m_categories = nullptr;
    QLabel* m_quality = nullptr;
    std::array<QLabel*, 6> m_qualityIndicator{};
    QMenu* m_mnFavContext = nullptr;
    QAction* m_deleteAction = nullptr;
    std::map<int, FOLuBitmapButton*> m_buttons;
    QPointer<FOLMainWindows> m_windows;
    int m_nMode = FOLTemplateFolders::Templates;
    int m_iPagePosition = 0;
    int m_iTmpGallery = 0;
    QString m_szFileName;
    QString m_copySource;
    bool m_filling = false;
    bool m_initialized = false;
};
