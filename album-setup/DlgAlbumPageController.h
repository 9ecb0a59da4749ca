#pragma once
#include "FOLAlbumGeometry.h"

#include <QColor>
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

class FOLController;
class FoliantoAlbmButton;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSlider;
class QWidget;

// The new-album wizard: the product view (category, configuration, cover type, page
// count, picture, sizes and price) and the view of a page size the user defines. One
// window for the program's whole run; File > New runs it modally, and Next makes the
// album the controller opens.
class DlgAlbumPageController : public QDialog {
    Q_OBJECT
public:
    static DlgAlbumPageController* sharedInstance();
    // Tests and the program give the controller that owns the album.
    void setController(FOLController* controller) { m_controller = controller; }

    void intialDisplayedView();
    // Runs the wizard modally; true when an album was set up.
    bool runModal();
    void initializeDialog();
    void settingButtonCaption();
    void selProductCat(const QString& title);
    void onFirstButtonClick(int tag);
    void ViewImage(int position);
    void displayAlbumInformation();
    void onNoOfPageChange();
    void onSecondNextClick();
    void onBtnCancelClicked();
    void onBtnOpenAlbumClk();
    void isPagetoBeAdd();

    // The user-defined size view.
    void readLastSettings();
    void setInitialStatus();
    void fillSizeCombo();
    void onSelectnchangeSizeCombo();
    void onBtnNewCancelPageSizeClicked();
    void onBtnEditPageSizeClicked();
    void onBtnSavePageSizeClicked();
    void onBtnDeletePageSizeClicked();
    void onSelchangeUnitsCombo();
    void onBtnSwapWtHtClicked();
    void onBtnOkClicked();
    bool setAlbumSettings();
    bool validateDPI();
    bool isOutofMemory(QLineEdit* field);
    bool isNull();

    // The page-properties mode (the controller's m_blModifyPageInfo): the view shows the
    // open album and OK changes it, or only the border of the page in front.
    void setControlForPageModify();
    void fillInfoForPageModify();
    void showHideControls(bool show);
    void onRdoSinglePage();
    void onRdoAllPage();
    void applyPageChanges();
    // The border colour: kept, and shown on the colour button.
    void setTheBorderColor(const QColor& colour);
    void onClrPageBorder();
    // The colour dialog the border colour button runs (the program's plain-colour dialog):
    // the chosen colour, or none when it was not accepted. Without one the button keeps
    // the colour.
    using BorderColorChooser = std::function<std::optional<QColor>(const QColor& start)>;
    static void setBorderColorChooser(BorderColorChooser chooser);

    // The open-album button's command (the controller's open-album command).
    void setOpenAlbumCommand(std::function<void()> command) { m_openAlbum = std::move(command); }

    // Controls the tests reach.
    QComboBox* otlPopCategory = nullptr;
    QWidget* centerView = nullptr;
    QWidget* otlFirstPageView = nullptr;
    QWidget* m_userDefinedView = nullptr;
    QComboBox* otlType = nullptr;
    QComboBox* otlNoOfPages = nullptr;
    QLabel* otlwCtypenoofpage = nullptr;  // the page-count pop-up's label
    QLabel* otlFirstImageView = nullptr;
    QLabel* otlTxtNoofpages = nullptr;
    QLabel* otlTxtPrice = nullptr;
    QLabel* otltxtCoverType = nullptr;
    QLabel* otltxtStartPage = nullptr;
    QLabel* otltxtPageWidth = nullptr;
    QLabel* otltxtPageHeight = nullptr;
    QPushButton* otlNext = nullptr;
    QPushButton* otlOpenAlbum = nullptr;
    QComboBox* m_popSize = nullptr;
    QLineEdit* m_txtDesc = nullptr;
    QLineEdit* m_txtWidth = nullptr;
    QLineEdit* m_txtHeight = nullptr;
    QComboBox* m_popUnits = nullptr;
    QLineEdit* m_txtDPI = nullptr;
    QLineEdit* m_txtLeftMargin = nullptr;
    QLineEdit* m_txtTopMargin = nullptr;
    QPushButton* m_btnNew = nullptr;
    QPushButton* m_btnEdit = nullptr;
    QPushButton* m_btnUpdate = nullptr;
    QPushButton* m_btnDelete = nullptr;
    QPushButton* m_btnSwapWtHt = nullptr;
    QLineEdit* m_txtName = nullptr;
    QLineEdit* m_txtPath = nullptr;
    QRadioButton* m_firstLeft = nullptr;
    QRadioButton* m_firstRight = nullptr;
    QRadioButton* m_rdoAllPages = nullptr;
    QRadioButton* m_rdoSinglePage = nullptr;
    QPushButton* m_clwColor = nullptr;
    QSlider* m_slrThick = nullptr;
    QLineEdit* m_txtThick = nullptr;
    QPushButton* m_btnOK = nullptr;

    // Fields other parts read.
    QStringList SelectedConfigs;
    int butstate = 0;
    bool m_blUserDefined = false;
    bool hasParentAlbums = false;
    int m_iMaxNoofPages = 0;
    bool m_blResponse = false;
    bool m_blNewPage = false;
    // The product shown (Next hands these to album creation).
    bool firstPage = false;
    bool isPanaromic = false;
    QString coverWidth, coverHeight, pageWidth, pageHeight, DPI, strUnit;
    float m_pageLeftMargin = 0, m_pageTopMargin = 0, m_pageCenterMargin = 0;
    std::optional<double> priceOfAlbum;
    double tax = 0;
    QString m_taxName, m_strCoverType;
    QString m_strCurrency = QStringLiteral(" ");
    QString Productcat, ProductAlbumType, noOfAlbumPages, AlbumPageheight, AlbumPageWidth, AlbumPrice;
    QColor color = Qt::black;
    int m_nUnitsID = 1;
    bool m_blNew = true;
    bool m_blUpdate = true;
    // Why the last creation failed (shown to the user); empty after a good one.
    QString lastError() const { return m_lastError; }

private:
    // The dialog as tall as the view shown now needs, no taller.
    void fitToShownView();
    DlgAlbumPageController();
    void buildProductView();
    void buildUserDefinedView();
    QVariantMap categoryConfigs() const;
    QVariantMap chosenConfig(int position) const;
    void showCover(const QVariantMap& cover, bool fillCounts);
    void showPage(const QVariantMap& page);
    void setPriceFromCover(const QVariantMap& cover);
    void showPriceText();
    void loadPicture(const QVariantMap& cover);
    void recordChoice();
    bool createAlbum();
    // Whether the untitled album in `folder`, left by an earlier new album, may be replaced
    // by a new one (asking when the user has not let it go); false keeps it.
    bool mayReplaceUntitled(const QString& folder);
    void refreshDescription();
    void setEnableState(int state);
    void setLengthFieldsEnabled(bool enabled);
    void showPagePropertiesMode(bool on);
    QString applicationFolder() const;
    FOLController* controller() const;

    FOLController* m_controller = nullptr;
    std::vector<FoliantoAlbmButton*> m_configButtons;
    QWidget* m_categoryRow = nullptr;
    QWidget* m_modifyRow = nullptr;
    QScrollArea* m_configScroll = nullptr;
    std::function<void()> m_openAlbum;
    QString m_lastError;
};
