#pragma once
#include "FOLDiscTool.h"
#include "FOLExportLog.h"
#include "FOLExportRequester.h"
#include "FOLOrderFolders.h"
#include "FOLOrderSideRole.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class FOLController;
class FOLDiscProgressPanel;
class FOLResolutionControls;
class FOLThumbListCtrl;
class FOLuBitmapButton;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QStackedWidget;
class TextField;

// The export and order dialog: its window with the twelve views, the export side (the
// basket's albums saved into a dated order folder and rendered there by the controller's
// order export), the delivery to a folder, and the disc side (a disc image or a burn of the
// order folder). The order side (sign-in, basket, payment, upload) attaches through its role;
// without one the dialog orders the open album alone. Modal.
class FOLMacDlgExportController : public QDialog, public FOLOrderExportRequester, public FOLOrderExportSide {
    Q_OBJECT
public:
    enum View { view01, view02, view03, view04, view05, view06, view07, view08, view09, view10, view11, view12 };

    FOLMacDlgExportController(FOLController& controller, FOLOrderSideRole* orderSide, QWidget* parent = nullptr);
    ~FOLMacDlgExportController() override;

    // --- what tests and the program set -------------------------------------------------------
    void setClock(std::function<QDateTime()> clock) { m_clock = FOLOrderClock(std::move(clock)); }
    // The save panel of the disc image: starts in the folder with the name; "" for Cancel.
    using SavePanel = std::function<QString(const QString& folder, const QString& name)>;
    void setSavePanel(SavePanel panel) { m_savePanel = std::move(panel); }
    // The folder chooser of the export path and the save-to-folder view; "" for Cancel.
    using FolderPanel = std::function<QString(const QString& title, const QString& start)>;
    void setFolderPanel(FolderPanel panel) { m_folderPanel = std::move(panel); }
    // Opens a folder in the desktop's file manager (when the viewer program is missing).
    void setFolderOpener(std::function<void(const QString&)> opener) { m_folderOpener = std::move(opener); }
    void setDiscTool(FOLDiscTool tool) { m_discTool = std::move(tool); }

    // --- views --------------------------------------------------------------------------------
    void hideViews() override;
    void showView(View view);
    View currentView() const;
    bool isViewShown(View view) const;

    // --- export settings ----------------------------------------------------------------------
    void onCenterFoldMarkButtonClick();
    // The stepper's and the field's actions: the value into m_nFoldSize and the other one.
    void onCenterFoldMarkStepperClick();
    void onCenterFoldMarkTextFieldClick();
    void onSplitButtonClick();
    void onSetPathButtonClick();
    void setControls(bool enabled);

    // --- running the order export -------------------------------------------------------------
    void onStartStopExportButtonClick();
    void exportPages();
    void onCancelButtonClick();

    // --- order folders ------------------------------------------------------------------------
    // The order root, the folder "Order" of the application folder, made when missing; ""
    // when it cannot be made.
    QString getDefaultOrderPath() const;
    QString createOrderFolderName();
    QString createMacOrderFolderName();
    // Saves the order: the dated folders, the previews, then the order export. The order
    // side sends it when the user accepts the order; without one, the summary's delivery
    // buttons do (mode 2 folder, mode 0 disc).
    void savingExportFiles();
    void onDeliveryClick(int mode);
    void orderProcessForMode();
    void onExportClick();
    // The Back buttons of the folder and disc views: the order summary again (the album
    // view without an order side, the pending orders for a pending order), nothing lost.
    void onBackFrmExportClick();
    void onBackFrmCDClick();
    void CloseWindowMessage();
    void ExportPagePath(int line);
    // The size of the line's rendered page at that position of ExportPagePath's list, links
    // followed, as decimal text; "" when the folder, the page or its size is missing.
    QString CalcutateFileSize(int entry, int line) override;
    QStringList exportPagePaths(int line) override;
    // --- what the order side hosts (FOLOrderExportSide) ---------------------------------------
    QWidget* dialogWindow() override { return this; }
    FOLLogger& orderLog() override { return m_OrderLog; }
    QWidget* orderView(int n) override;
    void showOrderView(int n) override;
    void addToAlbumView(QWidget* control) override;
    void saveOrder(int mode) override { onDeliveryClick(mode); }
    void deliver(int mode) override;
    void closeDialog() override { close(); }
    void deliverPendingOrder(int mode, const QString& orderFolderName, const QString& orderName) override;
    void orderBusyChanged(bool busy) override;
    void orderUnsaved() override;
    void PagePath();
    QString getFilePath() const;  // "MyBasket.xml" of the application folder

    // --- previews and the viewer ----------------------------------------------------------------
    void clickedOnThumbCntl(int index);
    void navigateRightClicked();
    void navigateLeftClicked();
    void displayPreviewImage(int index);
    // A preview of every page of the list, drawn as it is now, into the folder as "Page001",
    // "Page002" … (TIFF, no extension); stops at a page that cannot be read or has nothing
    // on it, the previews made so far kept. Answers how many were written.
    int PreviewThumbCntl(const QString& folder);
    void onViewerButtonClick();

    // --- disc side ----------------------------------------------------------------------------
    void showBurnView();
    void onBurnDeviceClk();
    bool CanWriteToDisk();
    void onBurnDiskClk();
    void startBurningInDisk();
    bool selectISOPath();
    bool createISOFile();
    bool writeFilesToDisk();
    bool checkForExportSize();

    // --- FOLOrderExportRequester (the controller's order export) ---------------------------------
    QStringList arrAddName() const override;
    QStringList arrAddPath() const override;
    QStringList arrAddOrderPath() const override;
    int deliveryMode() const override { return m_mode; }
    void startProgress(int minimum, int maximum) override;
    void advanceProgress(double step) override;
    void hideProgress() override;
    void setPageDisplay(const QString& text) override;
    void hidePageDisplay() override;
    void setStatusText(const QString& text) override;
    void enableCloseButton() override;
    bool createOrderXml() override;
    void orderProcess() override;

    // --- fields -------------------------------------------------------------------------------
    int m_nDPI = 50;
    int m_nFoldSize = 5;
    int m_nFilters = 0;
    bool m_blCenterLine = false;
    bool m_blSplit = false;
    int m_mode = 2;
    bool m_blEraseDisk = false;
    QString m_szFileType;
    QString szExt;
    QString m_szPrefix;
    QString m_szFilePath;
    // The export folder shown before an order was saved; it is shown again when the
    // customer goes back to the basket.
    std::optional<QString> m_pathBeforeOrder;
    QString m_szISOPath;
    QString m_strOrderFolderName;
    QString strMacOrderFolder;
    QStringList arrFiles;
    QStringList arrExportFiles;
    int iExportFileCount = 0;
    int m_previewIndex = 0;
    bool m_orderCompleted = false;
    // "Order.log" in the order root, opened when the dialog is made; the order side writes
    // its requests and replies here too.
    FOLLogger m_OrderLog;

    // --- controls -----------------------------------------------------------------------------
    QStackedWidget* m_views = nullptr;
    QScrollArea* m_viewsScroll = nullptr;  // the views and the settings below them
    std::array<QWidget*, 12> m_viewWidgets{};
    QGroupBox* m_pThumbnailBox = nullptr;
    FOLThumbListCtrl* m_ctrl = nullptr;
    QLabel* m_pImagePreview = nullptr;
    FOLResolutionControls* m_resolution = nullptr;
    QLineEdit* m_pPrefixTextField = nullptr;
    QCheckBox* m_pCenterFoldMarkButton = nullptr;
    TextField* m_pCenterFoldMarkTextField = nullptr;
    QSpinBox* m_pCenterFoldMarkStepper = nullptr;
    QCheckBox* m_pSplitButton = nullptr;
    QComboBox* m_pExportFileTypeButton = nullptr;
    QLineEdit* m_pExportPathTextField = nullptr;
    QPushButton* m_pSetPathButton = nullptr;
    FOLuBitmapButton* m_pStartExportButton = nullptr;
    FOLuBitmapButton* m_pStopExportButton = nullptr;
    FOLuBitmapButton* m_pCancelButton = nullptr;
    FOLuBitmapButton* m_pViewerButton = nullptr;
    QProgressBar* m_pPageProgressBar = nullptr;
    QLabel* m_pPageProgressText = nullptr;
    QProgressBar* m_pTotalProgressBar = nullptr;
    QLabel* m_pTotalProgressText = nullptr;
    QProgressBar* m_pUploadSaveOrderProgressBar = nullptr;
    QLabel* otlUploadSaveOrderText = nullptr;
    QLabel* otlOrderPageDisplay = nullptr;
    QLabel* otltxtProjName = nullptr;
    QLabel* otltxtProduct = nullptr;
    QLabel* otltxtDesc = nullptr;
    QLabel* otltxtCoverType = nullptr;
    QLabel* otltxtPages = nullptr;
    QPushButton* otlSaveToFolder = nullptr;
    QPushButton* otlBurnToDisc = nullptr;
    QLineEdit* otlFilePathField = nullptr;
    QPushButton* otlExportButton = nullptr;
    QPushButton* otlBackFromFolder = nullptr;
    QPushButton* otlBackFromDisc = nullptr;
    QComboBox* m_pDeviceName = nullptr;
    QComboBox* m_pBurnSpeed = nullptr;
    QPushButton* m_pBurnbtn = nullptr;
    QPushButton* otlRefreshDevices = nullptr;
    FOLDiscProgressPanel* m_discPanel = nullptr;  // the erase and burn sheet

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildWindow();
    QWidget* buildSummaryView();
    QHBoxLayout* m_albumViewRow = nullptr;  // the album view's delivery or order buttons
    QWidget* buildFolderView();
    QWidget* buildBurnView();
    QPushButton* backButton(QWidget* view);
    void backFromDelivery();
    QWidget* buildSettings();
    void readSettings();
    void fillPageList();
    QString applicationFolder() const;
    QString projectName() const;
    // The disc image's name: the open album's; without one, the pending order's album or
    // else its order folder.
    QString discImageName() const;
    // The Close button as the dialog's own steps want it; it stays off while the order side
    // waits for the lab.
    void setCloseButtonEnabled(bool enabled);
    std::vector<FOLOrderAlbum> basket() const;
    // The device of menu entry n (n >= 1).
    const FOLDiscDevice* chosenDevice() const;
    void backToImageEntry();
    // The export settings and folder as they were before the order was saved.
    void settingsBeforeOrder();
    // The order folder in the order root.
    QString orderFolder() const;
    // Runs a disc-tool step off the main thread while the window stays drawn.
    FOLDiscRun runTool(std::function<FOLDiscRun()> step);
    // Runs an erase or a burn under the progress sheet.
    FOLDiscRun runWithPanel(const char* titleKey, const QStringList& arguments, bool& cancelled);
    // The user stopped the erase or the burn: nothing is reported as done, the disc is
    // checked again and the burn can be tried again.
    void discCancelled();
    // A failed delivery step: reported, the basket kept, the dialog usable again.
    void reportDeliveryFailure(const QString& what);
    void deleteBasketFile();
    int alert(const QString& key, const QStringList& buttons = {QStringLiteral("OK")});
    int alertText(const QString& text, const QStringList& buttons = {QStringLiteral("OK")});

    FOLController& m_controller;
    FOLOrderSideRole* m_orderSide = nullptr;
    std::vector<FOLOrderAlbum> m_ownBasket;  // the open album, without an order side
    QStringList m_orderFolders;              // arrAddOrderPath
    FOLOrderClock m_clock;
    SavePanel m_savePanel;
    FolderPanel m_folderPanel;
    std::function<void(const QString&)> m_folderOpener;
    FOLDiscTool m_discTool;
    std::vector<FOLDiscDevice> m_devices;
    std::vector<unsigned> m_speeds;
    bool m_pendingDeleted = false;
    // The order did not fit the disc and was written as a disc image instead.
    bool m_imageInstead = false;
    QString m_pendingOrderName;   // the album of the pending order delivered
    bool m_closeWanted = true;    // what the dialog's own steps set the Close button to
    bool m_orderBusy = false;     // the order side waits for the lab
};
