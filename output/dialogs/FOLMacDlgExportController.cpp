/*
 * Runs the modal dialog that saves an album or basket as an order and then delivers it to a
 * folder, a disc or an ISO image. onDeliveryClick() notes the delivery mode, savingExportFiles()
 * makes the order folders, and exportPages() hands the dialog to the controller's export worker.
 * Once the pages are saved, orderProcess() leads to deliver(), which shows the folder or the burn
 * view. An optional order side can step in with its own basket, views and payment, so m_orderSide
 * may be null. While an order is under way the "ExportPath" preference points into it, and
 * m_pathBeforeOrder keeps the customer's path until it is given back.
 */
#include "FOLMacDlgExportController.h"

#include "CAlbumConfigData.h"
#include "CAlbumManager.h"
#include "CAlbumSetupState.h"
#include "CCanvasData.h"
#include "CExportManager.h"
#include "CxDefs.h"
#include "FOLController.h"
#include "FOLDiscJob.h"
#include "FOLDiscProgressPanel.h"
#include "FOLDocument.h"
#include "FOLMacCMBitmap.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLPageModel.h"
#include "FOLProductRules.h"
#include "FOLOutputDialogParts.h"
#include "FOLResolutionControls.h"
#include "FOLSmallControls.h"
#include "FOLSteppedFields.h"
#include "FOLThumbListCtrl.h"
#include "FOLuBitmapButton.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDebug>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QStackedWidget>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The order and export views, one shown at a time, in a stack as high as the view shown
// (a plain stack is as high as its tallest view, also for the height its wrapped lines take
// at a width): the views scroll with the settings below them, and each view opens with its
// buttons in sight.
class FOLViewStack : public QStackedWidget {
public:
    using QStackedWidget::QStackedWidget;
    // The stack's own layout would answer for its tallest view; the hints below answer for
    // the view shown, at the width it has.
    bool hasHeightForWidth() const override { return false; }
    QSize sizeHint() const override { return fitted(false); }
    QSize minimumSizeHint() const override { return fitted(true); }

protected:
    // The base class lays out the page first. Only a change of width asks for a new layout:
    // reacting to height as well would answer each height this class itself asked for with another
    // round.
    void resizeEvent(QResizeEvent* event) override
    {
        QStackedWidget::resizeEvent(event);
        // Wrapped lines take another height at another width.
        if (event->oldSize().width() != event->size().width())
            updateGeometry();
    }

private:
    // Gives the size of the current page alone. The page's hint is raised to its set minimum and
    // to 200 pixels of height, then to the height its wrapped lines need, and the margins are
    // added. A hint of 400 x 150 becomes 400 x 200; if the lines need 260 at the present width, it
    // becomes 400 x 260.
    QSize fitted(bool least) const
    {
        const QWidget* shown = currentWidget();
        // A stack without pages has no current widget.
        if (!shown)
            return {0, 0};
        const QMargins m = contentsMargins();
        // expandedTo() takes the larger value of each dimension, so {0, 200} sets a floor for the
        // height and leaves the width alone.
        QSize own = (least ? shown->minimumSizeHint() : shown->sizeHint()).expandedTo(shown->minimumSize()).expandedTo({0, 200});
        // The page gets the stack's width less the margins, so the height is asked for that width.
        // The larger value wins: wrapped lines can raise the height but not lower it.
        if (shown->hasHeightForWidth())
            own.setHeight(std::max(own.height(), shown->heightForWidth(width() - m.left() - m.right())));
        return own + QSize(m.left() + m.right(), m.top() + m.bottom());
    }
};

QString localized(const char* key) { return FOLOutputText(key); }

// Starts from the label's own font, so only the weight differs from the labels around it. The
// parent owns the label.
QLabel* caption(const char* key, QWidget* parent)
{
    auto* label = new QLabel(localized(key), parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

// The position in this table is the value of m_nFilters and the number stored as "ExportFileType",
// so a changed order would give saved settings another meaning.
constexpr const char* kFileTypeKeys[] = {"Norvane Soft Image Format-JPEG (*.NVX)",
                                         "Norvane Soft Image Format-TIFF (*.NVX)"};

} // namespace

// The steps depend on each other: buildWindow() makes the widgets that readSettings() and
// fillPageList() write into, and the order side is told of the dialog only after that, since it
// may call back at once. A null orderSide is allowed and makes the dialog deliver the open album
// by itself.
FOLMacDlgExportController::FOLMacDlgExportController(FOLController& controller, FOLOrderSideRole* orderSide,
                                                     QWidget* parent)
    : QDialog(parent), m_OrderLog(FOLOrderLogPath(controller.getApplicationPath())), m_controller(controller),
      m_orderSide(orderSide)
{
    m_OrderLog.setLogMessage(QStringLiteral("Inside FOLMacDlgExportController init Method"));
    setObjectName(QStringLiteral("FOLMacDlgExport"));
    setModal(true);
    setWindowTitle(localized("IDS_EXPORT_TITLE"));
    // Asks for the ISO file to write. An empty result means the customer cancelled, which
    // selectISOPath() passes on.
    m_savePanel = [this](const QString& folder, const QString& name) {
        // Adds the ending where it is missing: "Trip" becomes "Trip.iso", while "Trip.iso" stays
        // as it is.
        const auto written = [](const QString& chosen) {
            return chosen.endsWith(QLatin1String(".iso")) ? chosen : chosen + QStringLiteral(".iso");
        };
        FOL_Mac_AskingSavePanel panel(this, localized("IDS_SAVE_ISO"), folder);
        panel.setNameFilter(QStringLiteral("ISO (*.iso)"));
        panel.selectFile(name);
        // The panel gets the same rule that shapes the return value, so both speak of the same
        // file name.
        panel.setWritten(written);
        if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
            return QString();
        return written(panel.selectedFiles().constFirst());
    };
    // getExistingDirectory() returns an empty string on cancel; both callers then keep the path
    // they had.
    m_folderPanel = [this](const QString& title, const QString& start) {
        return QFileDialog::getExistingDirectory(this, title, start);
    };
    m_folderOpener = [](const QString& folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); };
    m_discTool = FOLDiscTool(QString::fromStdString(controller.getProfileString("Preferences", "DiscTool", "xorriso")));

    // With no album open the basket stays empty, and savingExportFiles() stops there with an
    // alert. The order folder is left blank here because basket() fills it in later.
    if (!m_orderSide) {
        // Without the order side the basket is the open album.
        if (const CAlbumManager* album = m_controller.albumData())
            m_ownBasket.push_back({album->get_LBM_FilePath(), album->getProjectName(), QString()});
    }
    // The resolution control is made in here, before the stored DPI is known. That is why its
    // selection is set again after readSettings().
    buildWindow();
    readSettings();
    m_resolution->selectForValue();
    // Checking a button from code sends no clicked() in Qt, so the custom button's click handler
    // is run by hand.
    if (m_resolution->customButton()->isChecked())
        m_resolution->onCustomDPIButtonClick();
    m_pViewerButton->setEnabled(false);
    m_pStopExportButton->setHidden(true);
    // The open page is written before the page list is built. A failed save does not keep the
    // dialog from opening.
    if (FOLDocument* page = m_controller.getActiveDoc()) {
        std::string error;
        page->onFileSave(error);
    }
    fillPageList();
    m_pPrefixTextField->setFocus();
    showView(view01);
    // The order side fills its views once the window stands; it may show another view.
    if (m_orderSide) {
        // Its own order button leads through the basket and the payment: the start button
        // would save the order past them.
        m_pStartExportButton->setHidden(true);
        // The destructor takes this back with a null pointer, so the order side is not left
        // pointing at a deleted dialog.
        m_orderSide->setExportSide(this);
    }
    // Starts the preview at the first page; without an album only the index is set.
    clickedOnThumbCntl(0);
}

// Undoes what the dialog changed outside itself: the order side's pointer, the export path
// preference and the controller's preview flag. If settingsBeforeOrder() has already run,
// m_pathBeforeOrder is empty and the preference is left alone.
FOLMacDlgExportController::~FOLMacDlgExportController()
{
    if (m_orderSide)
        m_orderSide->setExportSide(nullptr);
    // The order folder was the export folder only for the order's pages: the next dialog
    // shows the customer's own again.
    if (m_pathBeforeOrder)
        m_controller.writeProfileString("Preferences", "ExportPath", m_pathBeforeOrder->toStdString());
    m_controller.m_bISThumbPreview = false;
}

// --- window ----------------------------------------------------------------------------------------

void FOLMacDlgExportController::buildWindow()
{
    FOLOutputGreyBackground(this);

    // The left column holds the pages and their preview, the right one the scrolling views, the
    // progress and the buttons. Layouts and widgets made here without a parent get their owner
    // when they are added, so nothing is deleted by hand.
    auto* main = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* box = new QGroupBox(localized("IDS_EXPORT_PAGES"), this);
    box->setFixedWidth(250);
    box->setMinimumHeight(300);
    // Kept for fillPageList(), which puts the page list into this box once the settings are read.
    m_pThumbnailBox = box;
    left->addWidget(box);
    m_pImagePreview = new QLabel(this);
    m_pImagePreview->setFixedSize(250, 130);
    m_pImagePreview->setAlignment(Qt::AlignCenter);
    m_pImagePreview->setFrameShape(QFrame::StyledPanel);
    left->addWidget(m_pImagePreview);
    auto* nav = new QHBoxLayout;
    auto* prev = new QPushButton(QStringLiteral("<"), this);
    auto* next = new QPushButton(QStringLiteral(">"), this);
    nav->addWidget(prev);
    nav->addStretch(1);
    nav->addWidget(next);
    left->addLayout(nav);
    main->addLayout(left);
    connect(prev, &QPushButton::clicked, this, [this] { navigateLeftClicked(); });
    connect(next, &QPushButton::clicked, this, [this] { navigateRightClicked(); });

    auto* right = new QVBoxLayout;
    // The views and the settings scroll: the dialog fits a low screen with the progress and
    // the buttons below them always in sight.
    auto* scrolled = new QWidget;
    auto* upper = new QVBoxLayout(scrolled);
    upper->setContentsMargins(0, 0, 0, 0);
    m_views = new FOLViewStack(scrolled);
    // Only a least width is set: a least height set on the stack would stand for the view's
    // own in its layout, which then squeezed a taller view instead of scrolling it.
    m_views->setMinimumWidth(520);
    // A View value is the index both in m_viewWidgets and in the stack, and showView() relies on
    // that, so pages must be added in this order. Only three views are built here; the others
    // start as empty widgets that the order side reaches through orderView().
    for (int v = 0; v < 12; ++v) {
        QWidget* w = v == view01 ? buildSummaryView() : v == view03 ? buildFolderView()
                                                       : v == view04 ? buildBurnView()
                                                                     : new QWidget(m_views);
        // The name counts from one, with two digits: v = 3 gives "view04".
        w->setObjectName(QStringLiteral("view%1").arg(v + 1, 2, 10, QLatin1Char('0')));
        m_viewWidgets[size_t(v)] = w;
        m_views->addWidget(w);
    }
    upper->addWidget(m_views, 1);
    upper->addWidget(buildSettings());
    auto* scroll = m_viewsScroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("ExportViews"));
    // Lets the inner widget follow the width of the viewport. Without it, the widget would keep
    // its own size and leave the room beside it unused.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area becomes the owner of the widget, which was made without a parent.
    scroll->setWidget(scrolled);
    // The dialog's grey shows through.
    scroll->viewport()->setAutoFillBackground(false);
    // setWidget() switches this on for its widget, so it can only be switched off after that call.
    scrolled->setAutoFillBackground(false);
    // As wide as the settings and views need: only the height scrolls.
    scroll->setMinimumWidth(scrolled->minimumSizeHint().width() + scroll->verticalScrollBar()->sizeHint().width());
    right->addWidget(scroll, 1);

    otlOrderPageDisplay = new QLabel(this);
    otlUploadSaveOrderText = new QLabel(this);
    m_pUploadSaveOrderProgressBar = new QProgressBar(this);
    m_pPageProgressText = new QLabel(this);
    m_pPageProgressBar = new QProgressBar(this);
    m_pTotalProgressText = new QLabel(this);
    m_pTotalProgressBar = new QProgressBar(this);
    for (QProgressBar* bar : {m_pUploadSaveOrderProgressBar, m_pPageProgressBar, m_pTotalProgressBar}) {
        bar->setTextVisible(false);
        bar->setValue(0);
    }
    // A hidden bar takes no room in the layout. The upload bar appears with savingExportFiles() or
    // startProgress().
    m_pUploadSaveOrderProgressBar->setHidden(true);
    m_pPageProgressBar->setHidden(true);
    m_pTotalProgressBar->setHidden(true);
    right->addWidget(otlUploadSaveOrderText);
    right->addWidget(otlOrderPageDisplay);
    right->addWidget(m_pUploadSaveOrderProgressBar);
    right->addWidget(m_pPageProgressText);
    right->addWidget(m_pPageProgressBar);
    right->addWidget(m_pTotalProgressText);
    right->addWidget(m_pTotalProgressBar);

    auto* buttons = new QHBoxLayout;
    m_pViewerButton = FOLOutputTextButton(QStringLiteral("ExportViewer"), localized("IDS_EXPORT_VIEWER"), this, 104);
    m_pStartExportButton = FOLOutputTextButton(QStringLiteral("ExportStart"), localized("IDS_EXPORT_START"), this, 104);
    m_pStopExportButton = FOLOutputTextButton(QStringLiteral("ExportStop"), localized("IDS_EXPORT_STOP"), this, 104);
    m_pCancelButton = FOLOutputTextButton(QStringLiteral("ExportCancel"), localized("IDS_EXPORT_CLOSE"), this, 104);
    buttons->addWidget(m_pViewerButton);
    buttons->addStretch(1);
    buttons->addWidget(m_pStartExportButton);
    buttons->addWidget(m_pStopExportButton);
    buttons->addWidget(m_pCancelButton);
    right->addLayout(buttons);
    main->addLayout(right, 1);
    connect(m_pViewerButton, &QAbstractButton::clicked, this, [this] { onViewerButtonClick(); });
    // The start button saves the order as the summary's folder delivery does.
    connect(m_pStartExportButton, &QAbstractButton::clicked, this, [this] { onDeliveryClick(m_mode); });
    // The stop button shares its handler with the start of an export: while a run is under way,
    // the handler cancels it.
    connect(m_pStopExportButton, &QAbstractButton::clicked, this, [this] { onStartStopExportButtonClick(); });
    connect(m_pCancelButton, &QAbstractButton::clicked, this, [this] { onCancelButtonClick(); });
    resize(900, 700);
}

// The labels are filled once, from the album open at this moment, and stay blank if there is none.
// The order side can add controls of its own to the button row through addToAlbumView().
QWidget* FOLMacDlgExportController::buildSummaryView()
{
    auto* w = new QWidget(m_views);
    auto* form = new QFormLayout(w);
    otltxtProjName = new QLabel(w);
    otltxtProduct = new QLabel(w);
    otltxtDesc = new QLabel(w);
    otltxtCoverType = new QLabel(w);
    otltxtPages = new QLabel(w);
    form->addRow(caption("IDS_LBL_PROJECT", w), otltxtProjName);
    form->addRow(caption("IDS_LBL_PRODUCT", w), otltxtProduct);
    form->addRow(caption("IDS_LBL_DESCRIPTION", w), otltxtDesc);
    form->addRow(caption("IDS_LBL_COVER_EXPORTTYPE", w), otltxtCoverType);
    form->addRow(caption("IDS_EXPORT_LBL_PAGES", w), otltxtPages);
    form->addRow(new QLabel(localized("IDS_STR_PAGE_VERIFICATION_INFO"), w));
    if (const CAlbumManager* album = m_controller.albumData()) {
        const CAlbumConfigData& chosen = CAlbumConfigData::sharedInstance();
        otltxtProjName->setText(album->getProjectName());
        otltxtProduct->setText(chosen.GetProduct());
        otltxtDesc->setText(album->getAlbumDimension());
        // A page size of the user's own has no catalogue cover, and its pages are the
        // album's entries; a catalogue product counts the pages the project was made with.
        if (CAlbumSetupState::sharedInstance().m_blUserDefined) {
            otltxtPages->setText(QString::number(album->getNoOfAlbumPages()));
        } else {
            // A cover type of zero or less is passed on as empty text: 2 becomes "2", 0 becomes
            // "".
            const int coverType = chosen.GetCoverType();
            otltxtCoverType->setText(FOLCoverTypeText(coverType > 0 ? QString::number(coverType) : QString()));
            otltxtPages->setText(QString::number(album->noOfPages()));
        }
    }
    // The order side has its own order button; without it the album is delivered here.
    auto* row = new QHBoxLayout;
    m_albumViewRow = row;
    otlSaveToFolder = new QPushButton(localized("IDS_STR_SAVE_ORDER"), w);
    otlBurnToDisc = new QPushButton(localized("IDS_STR_CD_BURN"), w);
    row->addWidget(otlSaveToFolder);
    row->addWidget(otlBurnToDisc);
    // The stretch must stay the last item of the row, because addToAlbumView() inserts just before
    // the last item.
    row->addStretch(1);
    form->addRow(row);
    // The two buttons are hidden rather than left out, since setControls() enables and disables
    // them without a check.
    otlSaveToFolder->setHidden(m_orderSide != nullptr);
    otlBurnToDisc->setHidden(m_orderSide != nullptr);
    // The numbers are the modes deliver() knows: 2 leads to the folder view, 0 to the burn view.
    connect(otlSaveToFolder, &QPushButton::clicked, this, [this] { onDeliveryClick(2); });
    connect(otlBurnToDisc, &QPushButton::clicked, this, [this] { onDeliveryClick(0); });
    return w;
}

// Only makes the button. The view owns it, and the caller places it and connects it to its own way
// back.
QPushButton* FOLMacDlgExportController::backButton(QWidget* view)
{
    auto* back = new QPushButton(localized("IDS_DLG_ORDER_BACK"), view);
    back->setToolTip(localized("IDS_DLG_ORDER_BACK"));
    return back;
}

// deliver() fills the path field with the default order folder each time it opens this view. The
// field can also be edited by hand, so onExportClick() may get a typed path as well as a browsed
// one.
QWidget* FOLMacDlgExportController::buildFolderView()
{
    auto* w = new QWidget(m_views);
    auto* layout = new QVBoxLayout(w);
    layout->addWidget(caption("IDS_STR_SAVE_ORDER", w));
    layout->addWidget(new QLabel(localized("IDS_STR_OO_SAVEORDER1"), w));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(localized("IDS_STR_DESTINATION_PATH"), w));
    otlFilePathField = new QLineEdit(w);
    row->addWidget(otlFilePathField, 1);
    auto* browse = new QPushButton(localized("IDS_TOOLTIP_BROWSE"), w);
    row->addWidget(browse);
    layout->addLayout(row);
    layout->addWidget(new QLabel(localized("IDS_STR_OO_SAVEORDER2"), w));
    auto* buttons = new QHBoxLayout;
    otlBackFromFolder = backButton(w);
    buttons->addWidget(otlBackFromFolder);
    buttons->addStretch(1);
    otlExportButton = new QPushButton(localized("IDS_DLG_ORDER_EXPORT"), w);
    otlExportButton->setToolTip(localized("IDS_DLG_ORDER_EXPORT"));
    buttons->addWidget(otlExportButton);
    layout->addLayout(buttons);
    layout->addStretch(1);
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString chosen = m_folderPanel(localized("Select Export Path"), otlFilePathField->text());
        // An empty answer is a cancelled panel: the path stays.
        if (!chosen.isEmpty())
            otlFilePathField->setText(chosen);
    });
    connect(otlExportButton, &QPushButton::clicked, this, [this] { onExportClick(); });
    connect(otlBackFromFolder, &QPushButton::clicked, this, [this] { onBackFrmExportClick(); });
    return w;
}

QWidget* FOLMacDlgExportController::buildBurnView()
{
    auto* w = new QWidget(m_views);
    auto* layout = new QVBoxLayout(w);
    layout->addWidget(caption("IDS_STR_CD_BURN", w));
    layout->addWidget(new QLabel(localized("IDS_STR_CDDVD_INFO1"), w));
    layout->addWidget(new QLabel(localized("IDS_LBL_SELECT_BURN_PARAMETERS"), w));
    auto* form = new QFormLayout;
    m_pDeviceName = new QComboBox(w);
    m_pBurnSpeed = new QComboBox(w);
    form->addRow(localized("IDS_LBL_DEVICE"), m_pDeviceName);
    form->addRow(localized("IDS_LBL_SPEED"), m_pBurnSpeed);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    otlBackFromDisc = backButton(w);
    buttons->addWidget(otlBackFromDisc);
    buttons->addStretch(1);
    otlRefreshDevices = new QPushButton(localized("IDS_TOOLTIP_REFRESH"), w);
    otlRefreshDevices->setToolTip(localized("IDS_TOOLTIP_REFRESH"));
    m_pBurnbtn = new QPushButton(localized("IDS_STR_BURN"), w);
    m_pBurnbtn->setToolTip(localized("IDS_STR_BURN"));
    buttons->addWidget(otlRefreshDevices);
    buttons->addWidget(m_pBurnbtn);
    layout->addLayout(buttons);
    layout->addStretch(1);
    // activated() comes only when the user picks an entry, not from setCurrentIndex(). Code that
    // changes the entry must therefore call onBurnDeviceClk() itself, as showBurnView() and
    // backToImageEntry() do.
    connect(m_pDeviceName, &QComboBox::activated, this, [this] { onBurnDeviceClk(); });
    // Refreshing opens the view anew, which looks for devices again and returns the choice to the
    // ISO entry.
    connect(otlRefreshDevices, &QPushButton::clicked, this, [this] { showBurnView(); });
    connect(m_pBurnbtn, &QPushButton::clicked, this, [this] { onBurnDiskClk(); });
    connect(otlBackFromDisc, &QPushButton::clicked, this, [this] { onBackFrmCDClick(); });
    // Belongs to the dialog, not to this view; runWithPanel() shows the erase and burn runs in it.
    m_discPanel = new FOLDiscProgressPanel(this);
    return w;
}

QWidget* FOLMacDlgExportController::buildSettings()
{
    auto* group = new QGroupBox(localized("IDS_EXPORT_SETTINGS"), this);
    auto* layout = new QVBoxLayout(group);
    m_resolution = new FOLResolutionControls(m_nDPI, FOLResolutionControls::OffValue::KeepButtons, group);
    layout->addWidget(m_resolution);
    auto* row = new QHBoxLayout;
    m_pCenterFoldMarkButton = new QCheckBox(localized("IDS_EXPORT_FOLDMARK"), group);
    // The field shows the size in millimetres (0 to 5) and is stepped by the wheel, also
    // while it cannot be edited; the stepper beside it shows arrows only.
    m_pCenterFoldMarkTextField = new TextField(group);
    m_pCenterFoldMarkTextField->setObjectName(QStringLiteral("m_pCenterFoldMarkTextField"));
    m_pCenterFoldMarkTextField->setMaxMinVal(5, 0);
    m_pCenterFoldMarkTextField->shouldRespondIfNotEditable(true);
    m_pCenterFoldMarkTextField->setNeedsToSendAction(true);
    m_pCenterFoldMarkTextField->setReadOnly(true);
    m_pCenterFoldMarkTextField->setFixedWidth(32);
    m_pCenterFoldMarkTextField->setAlignment(Qt::AlignRight);
    m_pCenterFoldMarkStepper = new QSpinBox(group);
    m_pCenterFoldMarkStepper->setObjectName(QStringLiteral("m_pCenterFoldMarkStepper"));
    m_pCenterFoldMarkStepper->setRange(0, 5);
    m_pCenterFoldMarkStepper->setFixedWidth(20);
    // A widget draws from the colour group of its present state. Changing all three groups keeps
    // the number invisible when the stepper is disabled or the window is inactive; otherwise it
    // would show beside the text field.
    QPalette arrowsOnly = m_pCenterFoldMarkStepper->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        arrowsOnly.setColor(group, QPalette::Text, Qt::transparent);
    m_pCenterFoldMarkStepper->setPalette(arrowsOnly);
    m_pSplitButton = new QCheckBox(localized("IDS_EXPORT_SPLIT"), group);
    m_pExportFileTypeButton = new QComboBox(group);
    // The rows follow kFileTypeKeys, so the row index can serve as m_nFilters without a
    // conversion.
    for (const char* key : kFileTypeKeys)
        m_pExportFileTypeButton->addItem(localized(key));
    row->addWidget(m_pCenterFoldMarkButton);
    row->addWidget(m_pCenterFoldMarkTextField);
    row->addWidget(m_pCenterFoldMarkStepper);
    row->addWidget(m_pSplitButton);
    row->addStretch(1);
    row->addWidget(m_pExportFileTypeButton);
    layout->addLayout(row);
    auto* paths = new QFormLayout;
    m_pPrefixTextField = new QLineEdit(group);
    paths->addRow(localized("IDS_EXPORT_PREFIX"), m_pPrefixTextField);
    auto* pathRow = new QHBoxLayout;
    m_pExportPathTextField = new QLineEdit(group);
    m_pExportPathTextField->setReadOnly(true);
    m_pSetPathButton = new QPushButton(localized("IDS_TOOLTIP_BROWSE"), group);
    pathRow->addWidget(m_pExportPathTextField, 1);
    pathRow->addWidget(m_pSetPathButton);
    paths->addRow(localized("IDS_EXPORT_PATH"), pathRow);
    layout->addLayout(paths);
    // clicked() is sent only for clicks, so the setChecked() inside the handlers does not call
    // them again.
    connect(m_pCenterFoldMarkButton, &QCheckBox::clicked, this, [this] { onCenterFoldMarkButtonClick(); });
    // valueChanged() is also sent when code sets the value. readSettings() gains from that, and
    // onCenterFoldMarkTextFieldClick() blocks it.
    connect(m_pCenterFoldMarkStepper, &QSpinBox::valueChanged, this, [this] { onCenterFoldMarkStepperClick(); });
    connect(m_pCenterFoldMarkTextField, &TextField::action, this, [this] { onCenterFoldMarkTextFieldClick(); });
    connect(m_pSplitButton, &QCheckBox::clicked, this, [this] { onSplitButtonClick(); });
    connect(m_pExportFileTypeButton, &QComboBox::currentIndexChanged, this, [this](int i) { m_nFilters = i; });
    connect(m_pSetPathButton, &QPushButton::clicked, this, [this] { onSetPathButtonClick(); });
    return group;
}

void FOLMacDlgExportController::readSettings()
{
    // A missing DPI is set to 300 and stored at once, so that other readers of the preference find
    // the same number.
    const QVariant dpi = m_controller.getPrefrenceInfo("DPI");
    if (dpi.isValid()) {
        m_nDPI = dpi.toInt();
    } else {
        m_nDPI = 300;
        m_controller.setPrefrenceInfo("DPI", 300);
    }
    m_nFoldSize = m_controller.getProfileInt("Preferences", "FoldMarkSize", 5);
    // The stepper keeps to 0 to 5 and reports its change, which brings m_nFoldSize into line: a
    // stored 9 becomes 5 in the stepper, in the member and in the text field.
    m_pCenterFoldMarkStepper->setValue(m_nFoldSize);
    m_pCenterFoldMarkTextField->setText(QString::number(m_nFoldSize));
    // Both stay disabled until onCenterFoldMarkButtonClick() turns the mark on.
    m_pCenterFoldMarkStepper->setEnabled(false);
    m_pCenterFoldMarkTextField->setEnabled(false);
    m_szFilePath = QString::fromStdString(
        m_controller.getProfileString("Preferences", "ExportPath", m_controller.getApplicationPath().string()));
    m_pExportPathTextField->setText(m_szFilePath);
    m_nFilters = m_controller.getPrefrenceInfo("ExportFileType").toInt();
    // The stored number becomes an index into the two file type keys, so anything but 0 or 1 falls
    // back to 0: a stored 4 selects the first entry.
    if (m_nFilters < 0 || m_nFilters >= int(std::size(kFileTypeKeys)))
        m_nFilters = 0;
    m_pExportFileTypeButton->setCurrentIndex(m_nFilters);
}

void FOLMacDlgExportController::fillPageList()
{
    // The flag is up only while the list is being built. setControls(), exportPages() and the two
    // arrow buttons use m_ctrl without a check, so this has to run before any of them can be
    // reached.
    m_controller.m_bISThumbPreview = true;
    m_ctrl = FOLOutputPageList(m_pThumbnailBox, 0x210, m_controller.albumData());
    m_controller.m_bISThumbPreview = false;
}

QString FOLMacDlgExportController::applicationFolder() const
{
    return QString::fromStdString(m_controller.getApplicationPath().string());
}

QString FOLMacDlgExportController::projectName() const
{
    const CAlbumManager* album = m_controller.albumData();
    return album ? album->getProjectName() : QString();
}

// Picks a name without an ending for the ISO image: first the open project, then the pending
// order's name, and last the order folder's name. selectISOPath() offers it as a suggestion, but
// checkForExportSize() puts it straight into a path, which is why the pending name is tested.
QString FOLMacDlgExportController::discImageName() const
{
    if (const QString project = projectName(); !project.isEmpty())
        return project;
    // The pending orders' file names the album; a name that is no plain file name is not
    // put into a path.
    if (!m_pendingOrderName.isEmpty() && CAlbumManager::isSafeFileName(m_pendingOrderName))
        return m_pendingOrderName;
    return m_strOrderFolderName;
}

// Returns a copy of the basket with its order folders filled in. m_orderFolders was made in basket
// order, so line i takes folder i, unless the line already has one. With three lines and two
// folders the third line stays without.
std::vector<FOLOrderAlbum> FOLMacDlgExportController::basket() const
{
    std::vector<FOLOrderAlbum> lines = m_orderSide ? m_orderSide->basketLines() : m_ownBasket;
    for (size_t i = 0; i < lines.size() && i < size_t(m_orderFolders.size()); ++i)
        if (lines[i].orderFolder.isEmpty())
            lines[i].orderFolder = m_orderFolders[qsizetype(i)];
    return lines;
}

int FOLMacDlgExportController::alert(const QString& key, const QStringList& buttons)
{
    return FOLMac_Edtr_Alert::runError(this, key, buttons);
}

// Takes finished text, for messages built around a path or a device name; alert() takes a key.
int FOLMacDlgExportController::alertText(const QString& text, const QStringList& buttons)
{
    return FOLMac_Edtr_Alert::run(this, text, buttons, QStringLiteral("Error"));
}

// --- views -----------------------------------------------------------------------------------------

void FOLMacDlgExportController::hideViews()
{
    // The stack shows one view at a time; hidden, it shows none.
    m_views->setHidden(true);
}

// Brings a view to the front and shows the stack again after hideViews(). The scroll test has to
// run before setCurrentIndex(), after which the new view would look like the one already shown.
// Showing the visible view again keeps its scroll position.
void FOLMacDlgExportController::showView(View view)
{
    // Another view begins at its top: scrolled as the one before it was, its first row (the
    // folder view's Back and Export) was cut off.
    if (m_views->isHidden() || m_views->currentIndex() != int(view))
        m_viewsScroll->verticalScrollBar()->setValue(0);
    m_views->setCurrentIndex(int(view));
    m_views->setHidden(false);
    // The stack is as high as the view it shows: a short view does not stand at the foot of
    // the tallest one, its buttons under the fold.
    m_views->updateGeometry();
    // Only the height scrolls: the dialog is as wide as the widest view the order side put
    // in since it was made, its buttons on the right included.
    const int wide = m_viewsScroll->widget()->minimumSizeHint().width() +
                     m_viewsScroll->verticalScrollBar()->sizeHint().width();
    // The least width only grows. A narrower view shown later leaves it alone, so the dialog does
    // not change its least width back and forth between views.
    if (wide > m_viewsScroll->minimumWidth())
        m_viewsScroll->setMinimumWidth(wide);
}

// Counts the views from one: 4 gives the widget at index 3. Numbers outside 1 to 12 give null.
QWidget* FOLMacDlgExportController::orderView(int n)
{
    return n >= 1 && n <= 12 ? m_viewWidgets[size_t(n - 1)] : nullptr;
}

// Counts from one like orderView(). Number 7 first gives the customer's path and settings back
// through settingsBeforeOrder(); numbers outside 1 to 12 show nothing.
void FOLMacDlgExportController::showOrderView(int n)
{
    // The order side shows its basket when the order is made again: the order saved before
    // does not go on (its pages are saved anew), and the settings are the customer's again.
    if (n - 1 == view07)
        settingsBeforeOrder();
    if (n >= 1 && n <= 12)
        showView(View(n - 1));
}

// Inserts before the stretch that ends the row. With two buttons and the stretch the count is 3,
// so the control goes to index 2; the next one goes to index 3, after it.
void FOLMacDlgExportController::addToAlbumView(QWidget* control)
{
    control->setParent(m_viewWidgets[view01]);
    m_albumViewRow->insertWidget(m_albumViewRow->count() - 1, control);
}

FOLMacDlgExportController::View FOLMacDlgExportController::currentView() const
{
    return View(m_views->currentIndex());
}

// Unlike currentView(), which names a view even while the stack is hidden, this is true only if
// the stack is not hidden.
bool FOLMacDlgExportController::isViewShown(View view) const
{
    return !m_views->isHidden() && m_views->currentIndex() == int(view);
}

// --- settings --------------------------------------------------------------------------------------

void FOLMacDlgExportController::onCenterFoldMarkButtonClick()
{
    // The flag leads and the box is set to follow it, so both agree whether the call came from a
    // click or from code.
    m_blCenterLine = !m_blCenterLine;
    m_pCenterFoldMarkButton->setChecked(m_blCenterLine);
    m_pCenterFoldMarkStepper->setEnabled(m_blCenterLine);
    m_pCenterFoldMarkTextField->setEnabled(m_blCenterLine);
}

void FOLMacDlgExportController::onCenterFoldMarkStepperClick()
{
    // The stepper's range already holds the value to 0 to 5, so no bound is needed here.
    m_nFoldSize = m_pCenterFoldMarkStepper->value();
    m_pCenterFoldMarkTextField->setText(QString::number(m_nFoldSize));
}

void FOLMacDlgExportController::onCenterFoldMarkTextFieldClick()
{
    // Brings the text into range: "7" becomes 5, and text that is no number counts as 0. The
    // corrected value is written back into the field.
    m_nFoldSize = qBound(0, m_pCenterFoldMarkTextField->text().toInt(), 5);
    m_pCenterFoldMarkTextField->setText(QString::number(m_nFoldSize));
    // Without the blocker the stepper's valueChanged() would run onCenterFoldMarkStepperClick()
    // and write the text field a second time.
    const QSignalBlocker quiet(m_pCenterFoldMarkStepper);
    m_pCenterFoldMarkStepper->setValue(m_nFoldSize);
}

void FOLMacDlgExportController::onSplitButtonClick()
{
    m_blSplit = !m_blSplit;
    m_pSplitButton->setChecked(m_blSplit);
}

void FOLMacDlgExportController::onSetPathButtonClick()
{
    const QString chosen = m_folderPanel(localized("Select Export Path"), m_szFilePath);
    if (chosen.isEmpty())
        return;
    // Only the member and the two fields change here, not the preference. savingExportFiles()
    // later takes the customer's path from the export path field when it keeps it for the time of
    // the order.
    m_szFilePath = chosen;
    m_pExportPathTextField->setText(chosen);
    otlFilePathField->setText(chosen);
}

// Locks or frees the dialog's settings and buttons together, around an export. The progress texts
// are cleared both ways, so a caller that wants to show a text must set it afterwards.
void FOLMacDlgExportController::setControls(bool enabled)
{
    m_pPrefixTextField->setEnabled(enabled);
    m_ctrl->setViewEnabled(enabled);
    m_pCenterFoldMarkButton->setEnabled(enabled);
    // Freeing the dialog must not free the fold size while the mark is off.
    m_pCenterFoldMarkStepper->setEnabled(enabled && m_blCenterLine);
    m_pCenterFoldMarkTextField->setEnabled(enabled && m_blCenterLine);
    m_pSplitButton->setEnabled(enabled);
    m_resolution->setGroupEnabled(enabled);
    m_pExportPathTextField->setEnabled(enabled);
    m_pSetPathButton->setEnabled(enabled);
    m_pExportFileTypeButton->setEnabled(enabled);
    // Goes through the setter rather than to the button, so that a busy order side still keeps the
    // button disabled.
    setCloseButtonEnabled(enabled);
    m_pViewerButton->setEnabled(enabled);
    m_pStartExportButton->setEnabled(enabled);
    otlSaveToFolder->setEnabled(enabled);
    otlBurnToDisc->setEnabled(enabled);
    m_pPageProgressText->clear();
    m_pTotalProgressText->clear();
}

// --- the order export --------------------------------------------------------------------------------

void FOLMacDlgExportController::onStartStopExportButtonClick()
{
    // One handler starts and stops: during a run the call is a request to cancel, and nothing
    // below is reached.
    if (m_controller.isExportProcessRunning()) {
        m_controller.cancelExport();
        return;
    }
    // A resolution that cannot be accepted stops the export before any setting is stored.
    if (!m_resolution->clampValue()) {
        alert(QStringLiteral("IDS_DLGEXPORT_MSG1"));
        return;
    }
    // The path is read back from the preference, where savingExportFiles() has just put the new
    // order folder. Setting m_szFilePath alone would therefore have no effect on the export.
    m_szFilePath = QString::fromStdString(m_controller.getProfileString("Preferences", "ExportPath", ""));
    if (QFileInfo(m_szFilePath).isDir()) {
        m_pViewerButton->setEnabled(false);
        exportPages();
        return;
    }
    // The folder is not created here. The customer is told which path is missing and may choose
    // another, but the export has to be started again.
    alertText(FOLMac_Edtr_Alert::text(QStringLiteral("IDS_INVALIDPATH"), m_szFilePath));
    onSetPathButtonClick();
}

void FOLMacDlgExportController::exportPages()
{
    // An order takes all the pages in the list, so a selection made by hand is replaced.
    m_ctrl->selectAllCells();
    m_controller.setPrefrenceInfo("DPI", m_nDPI);
    m_controller.setPrefrenceInfo("ExportFileType", m_nFilters);
    m_controller.writeProfileInt("Preferences", "ExportDPI", m_nDPI);
    m_controller.writeProfileInt("Preferences", "FoldMarkSize", m_nFoldSize);
    m_controller.writeProfileString("Preferences", "ExportPath", m_szFilePath.toStdString());
    // An empty field leaves the prefix as it was.
    if (!m_pPrefixTextField->text().isEmpty())
        m_szPrefix = m_pPrefixTextField->text();
    // Type and extension are the same for both menu entries; the entry itself was stored above as
    // "ExportFileType".
    m_szFileType = QStringLiteral("image/qvz");
    szExt = QStringLiteral("qvz");
    // Locked before the worker starts, so that no setting can change under a running export.
    setControls(false);
    m_controller.m_nDlgForExport = 0;
    // The worker gets this dialog to ask and to report to, so path, type and extension have to be
    // set before the call.
    m_controller.BeginExport(this);
}

void FOLMacDlgExportController::onCancelButtonClick()
{
    m_controller.m_bISThumbPreview = false;
    // During a run the button only cancels, and the dialog stays. A further click after the run
    // has ended closes it.
    if (m_controller.isExportProcessRunning()) {
        m_controller.cancelExport();
        return;
    }
    close();
}

void FOLMacDlgExportController::reject()
{
    // QDialog calls this for Escape. Unlike closeEvent(), a running export is not cancelled here:
    // the key simply does nothing.
    if (m_controller.isOrderExportRunning() || m_controller.isExportProcessRunning())
        return;
    // A cut upload would leave the order half on the lab's server; an exchange with the
    // lab's service is waited for.
    if (m_orderSide && (m_orderSide->isUploading() ? !m_orderSide->stopUpload() : m_orderSide->isBusy()))
        return;
    QDialog::reject();
}

void FOLMacDlgExportController::closeEvent(QCloseEvent* event)
{
    // The order export renders into this dialog's folders and reports to it.
    if (m_controller.isOrderExportRunning() || m_controller.isExportProcessRunning()) {
        // The close is refused even though the export is asked to stop, because the worker may
        // still be using the dialog. It has to be closed again after the run.
        m_controller.cancelExport();
        event->ignore();
        return;
    }
    // During an upload the answer of stopUpload() decides: true lets the dialog close, false keeps
    // it. isBusy() is asked only when no upload runs.
    if (m_orderSide && (m_orderSide->isUploading() ? !m_orderSide->stopUpload() : m_orderSide->isBusy())) {
        event->ignore();
        return;
    }
    // QDialog's handler calls reject() in its turn, so the checks there run as well before the
    // dialog goes.
    QDialog::closeEvent(event);
}

// This list, arrAddPath() and arrAddOrderPath() all follow the order of basket(), so entry i
// belongs to the same album in each. Blank values are kept in place, since leaving one out would
// shift the entries after it.
QStringList FOLMacDlgExportController::arrAddName() const
{
    QStringList out;
    for (const FOLOrderAlbum& l : basket())
        out << l.name;
    return out;
}

QStringList FOLMacDlgExportController::arrAddPath() const
{
    QStringList out;
    for (const FOLOrderAlbum& l : basket())
        out << l.albumFile;
    return out;
}

// An entry is blank as long as its album has no order folder.
QStringList FOLMacDlgExportController::arrAddOrderPath() const
{
    QStringList out;
    for (const FOLOrderAlbum& l : basket())
        out << l.orderFolder;
    return out;
}

void FOLMacDlgExportController::startProgress(int minimum, int maximum)
{
    // The range comes first, because a progress bar ignores a value outside its range.
    m_pUploadSaveOrderProgressBar->setRange(minimum, maximum);
    m_pUploadSaveOrderProgressBar->setValue(minimum);
    m_pUploadSaveOrderProgressBar->setHidden(false);
}

void FOLMacDlgExportController::advanceProgress(double step)
{
    // The fraction of the step is cut off: 2.7 moves the bar by 2. A sum past the maximum is
    // ignored by the bar, so at 98 of 100 a step of 5 leaves it at 98.
    m_pUploadSaveOrderProgressBar->setValue(m_pUploadSaveOrderProgressBar->value() + int(step));
}

void FOLMacDlgExportController::hideProgress() { m_pUploadSaveOrderProgressBar->setHidden(true); }

void FOLMacDlgExportController::setPageDisplay(const QString& text)
{
    otlOrderPageDisplay->setHidden(false);
    otlOrderPageDisplay->setText(text);
}

void FOLMacDlgExportController::hidePageDisplay() { otlOrderPageDisplay->setHidden(true); }

void FOLMacDlgExportController::setStatusText(const QString& text) { otlUploadSaveOrderText->setText(text); }

void FOLMacDlgExportController::enableCloseButton()
{
    // The order stopped: the basket stays as it was and the dialog can try again or close.
    setControls(true);
    // setControls() does not touch the bars, so the upload bar is hidden separately.
    m_pUploadSaveOrderProgressBar->setHidden(true);
}

// Without an order side there is no order description to write, and true lets the caller go on.
bool FOLMacDlgExportController::createOrderXml() { return m_orderSide ? m_orderSide->createOrderXml() : true; }

void FOLMacDlgExportController::orderProcess() { orderProcessForMode(); }

// --- order folders -------------------------------------------------------------------------------------

QString FOLMacDlgExportController::getDefaultOrderPath() const
{
    // The leading :: picks the free function; without it the name would mean this member. An empty
    // result means there is no order folder to use, and savingExportFiles() and orderFolder() both
    // test for it.
    return QString::fromStdString(::getDefaultOrderPath(m_controller.getApplicationPath()).string());
}

QString FOLMacDlgExportController::createOrderFolderName()
{
    // The name is kept because orderFolder() builds the path of the order from it long after the
    // folder was made.
    m_strOrderFolderName = QStringLiteral("Order_") + FOLOrderStamp(m_clock.next());
    return m_strOrderFolderName;
}

QString FOLMacDlgExportController::createMacOrderFolderName()
{
    // Called once for each album of an order. The member keeps only the latest name; the full
    // paths are in m_orderFolders.
    strMacOrderFolder = QStringLiteral("Mac_") + FOLOrderStamp(m_clock.next());
    m_OrderLog.setLogMessage(QStringLiteral("Inside createMacOrderFolderName: "), strMacOrderFolder);
    return strMacOrderFolder;
}

void FOLMacDlgExportController::onDeliveryClick(int mode)
{
    // Kept for later, since the pages are exported first and the delivery is chosen only when
    // orderProcessForMode() is reached.
    m_mode = mode;
    savingExportFiles();
}

void FOLMacDlgExportController::savingExportFiles()
{
    // Takes the lines as they are and not through basket(), which would fill in the folders of an
    // order saved before.
    const std::vector<FOLOrderAlbum> lines = m_orderSide ? m_orderSide->basketLines() : m_ownBasket;
    if (lines.empty()) {
        alert(QStringLiteral("IDS_EXPORT_EMPTY_BASKET"));
        return;
    }
    m_orderCompleted = false;
    m_pUploadSaveOrderProgressBar->setHidden(false);
    const QString root = getDefaultOrderPath();
    // Without a root nothing has been created yet, so the alert names the place where the order
    // folder was expected.
    if (root.isEmpty()) {
        alertText(localized("IDS_EXPORT_FAILED") + QLatin1Char('\n') + applicationFolder() + QStringLiteral("/Order"));
        return;
    }
    // One order is one folder "Order_" plus a stamp, with a folder "Mac_" plus a stamp inside it
    // for each album. Delivery moves, burns or images the outer folder as a whole.
    const QString order = root + QLatin1Char('/') + createOrderFolderName();
    if (!QDir().mkpath(order)) {
        alertText(localized("IDS_EXPORT_FAILED") + QLatin1Char('\n') + order);
        return;
    }
    // Emptied only after the new order folder exists, then filled in the order of the lines, which
    // is what basket() needs to match them by index.
    m_orderFolders.clear();
    for (size_t i = 0; i < lines.size(); ++i) {
        const QString album = order + QLatin1Char('/') + createMacOrderFolderName();
        if (!QDir().mkpath(album)) {
            alertText(localized("IDS_EXPORT_FAILED") + QLatin1Char('\n') + album);
            return;
        }
        m_orderFolders << album;
        // The order side keeps its own lines, so it is told the folder of each.
        if (m_orderSide)
            m_orderSide->setOrderFolder(int(i), album);
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        // The previews lie beside the album file, in a folder with the album's name: an album
        // "Trip" whose file is in /albums has them in /albums/Trip.
        const QString pageFolder = QFileInfo(lines[i].albumFile).path() + QLatin1Char('/') + lines[i].name;
        FOLCopyPagePreviews(pageFolder, m_orderFolders[qsizetype(i)]);
    }
    // Kept only once. When an order is saved again without going back, the field already shows the
    // former order's folder, which must not replace the customer's own path.
    if (!m_pathBeforeOrder)
        m_pathBeforeOrder = m_pExportPathTextField->text();
    m_szFilePath = order;
    m_pExportPathTextField->setText(order);
    // This is how the path reaches onStartStopExportButtonClick(), which reads the preference
    // again; it must be written before that call.
    m_controller.writeProfileString("Preferences", "ExportPath", order.toStdString());
    setStatusText(localized("IDS_STR_SAVEORDER"));
    onStartStopExportButtonClick();
}

void FOLMacDlgExportController::orderProcessForMode()
{
    // The pages are saved: the dialog can be closed again whatever comes next.
    setCloseButtonEnabled(true);
    // The order side goes on with payment, declaration and upload where they are due.
    if (m_orderSide && m_orderSide->orderProcess())
        return;
    // Reached without an order side, or when it answered false and so left the delivery to this
    // dialog.
    deliver(m_mode);
}

void FOLMacDlgExportController::deliver(int mode)
{
    // Other modes show no delivery view.
    if (mode == 0) {
        showBurnView();
    } else if (mode == 2) {
        // The folder offered is the one the order already lies in. If the customer leaves it
        // unchanged, onExportClick() moves nothing.
        otlFilePathField->setText(getDefaultOrderPath());
        showView(view03);
    }
}

void FOLMacDlgExportController::onBackFrmCDClick() { backFromDelivery(); }

void FOLMacDlgExportController::onBackFrmExportClick() { backFromDelivery(); }

void FOLMacDlgExportController::backFromDelivery()
{
    m_OrderLog.setLogMessage(QStringLiteral("Inside backFromDelivery the customer went back from the delivery view"));
    // Hidden first, so that the order side can choose what to show. If backToSummary() answers
    // true, nothing more is done here.
    hideViews();
    // A pending order goes back to the list it was chosen from.
    if (m_orderSide && m_orderSide->isPendingOrder()) {
        // deliverPendingOrder() sets no export path, so none is given back on this way out.
        showView(view12);
        return;
    }
    // The order side shows its summary again, the basket kept.
    if (m_orderSide && m_orderSide->backToSummary())
        return;
    // Without an order side, or when it showed no summary, the dialog returns to its state before
    // the order.
    settingsBeforeOrder();
    showView(view01);
}

void FOLMacDlgExportController::orderUnsaved() { settingsBeforeOrder(); }

// Sets the two names the delivery steps need: orderFolder() finds the saved pages by the first,
// and discImageName() may name the image after the second. The first must be a bare folder name,
// as it is joined to the default order path.
void FOLMacDlgExportController::deliverPendingOrder(int mode, const QString& orderFolderName, const QString& orderName)
{
    // Its pages were exported when it was ordered: nothing is exported again.
    m_strOrderFolderName = orderFolderName;
    m_pendingOrderName = orderName;
    deliver(mode);
}

void FOLMacDlgExportController::orderBusyChanged(bool busy)
{
    // The close button depends on two things, so the last wish is applied again: if
    // setControls(true) came while the order side was busy, the button is enabled only now.
    m_orderBusy = busy;
    setCloseButtonEnabled(m_closeWanted);
}

void FOLMacDlgExportController::settingsBeforeOrder()
{
    // Without a kept path no order is under way and nothing is touched. The reset at the end makes
    // a second call do nothing.
    if (!m_pathBeforeOrder)
        return;
    // Has to come before the viewer button is disabled below, since it enables that button too.
    setControls(true);
    // The pages saved for the order no longer stand: the status line says nothing of them.
    setStatusText(QString());
    // Nothing of a new export is there to view yet, as when the dialog opened.
    m_pViewerButton->setEnabled(false);
    m_szFilePath = *m_pathBeforeOrder;
    m_pExportPathTextField->setText(m_szFilePath);
    m_controller.writeProfileString("Preferences", "ExportPath", m_szFilePath.toStdString());
    // Lets the next order keep the path afresh, and tells the destructor that nothing is left to
    // give back.
    m_pathBeforeOrder.reset();
}

void FOLMacDlgExportController::setCloseButtonEnabled(bool enabled)
{
    // The wish is remembered even when the order side is busy and the button stays disabled;
    // orderBusyChanged() uses it later.
    m_closeWanted = enabled;
    m_pCancelButton->setEnabled(enabled && !m_orderBusy);
}

// The common end of a failed delivery: it is logged, shown and left in the status line. Then the
// controls that the export or burn click disabled are enabled, so that the customer can try again.
void FOLMacDlgExportController::reportDeliveryFailure(const QString& what)
{
    qWarning().noquote() << "Folianto: the order was not delivered:" << what;
    alertText(localized("IDS_ORDER_NOT_DELIVERED") + QLatin1Char('\n') + what);
    setStatusText(localized("IDS_ORDER_NOT_DELIVERED"));
    m_pDeviceName->setEnabled(true);
    m_pBurnSpeed->setEnabled(true);
    m_pBurnbtn->setEnabled(true);
    otlExportButton->setEnabled(true);
}

void FOLMacDlgExportController::onExportClick()
{
    const QString defaultPath = getDefaultOrderPath();
    const QString chosen = otlFilePathField->text();
    // The default folder is where the order was saved, so only another path needs a move. The two
    // are compared as text.
    if (chosen != defaultPath) {
        QString error;
        // Keeps a second click out during the move. After a failure reportDeliveryFailure()
        // enables the button; after a success the dialog closes.
        otlExportButton->setEnabled(false);
        if (!FOLMoveFolderInto(orderFolder(), chosen, error)) {
            m_OrderLog.setLogMessage(QStringLiteral("Inside onExportClick the order was not moved: "), error);
            reportDeliveryFailure(error);
            return;
        }
        m_OrderLog.setLogMessage(QStringLiteral("Inside onExportClick the order was moved to: "), chosen);
    }
    // A pending order, or a declared one waiting for this delivery, leaves the pending orders.
    if (m_orderSide)
        m_orderSide->DeletePendingOrder();
    // Reached after a move and also when the order stays where it is: both count as delivered.
    CloseWindowMessage();
}

void FOLMacDlgExportController::deleteBasketFile()
{
    const QString basketFile = getFilePath();
    // An image delivery comes here twice, from createISOFile() and from CloseWindowMessage(); the
    // second time there is no file left to remove.
    if (QFileInfo::exists(basketFile))
        QFile::remove(basketFile);
}

void FOLMacDlgExportController::CloseWindowMessage()
{
    // Set before the message, which waits for the customer. The basket file goes after it, and
    // accept() comes last because it ends the dialog.
    m_orderCompleted = true;
    FOLMac_Edtr_Alert::inform(this, localized("MSG_ORDER_COMPLETED"), {QStringLiteral("OK")}, QStringLiteral("OSDLX"));
    deleteBasketFile();
    accept();
}

QString FOLMacDlgExportController::getFilePath() const { return applicationFolder() + QStringLiteral("/MyBasket.xml"); }

void FOLMacDlgExportController::ExportPagePath(int line)
{
    // Cleared before the check, so a line outside the basket leaves an empty list and not the
    // pages of an earlier call.
    arrExportFiles.clear();
    const std::vector<FOLOrderAlbum> lines = basket();
    if (line < 0 || line >= int(lines.size()))
        return;
    // A lasting side effect: m_szFilePath now points to this album's order folder, and
    // onViewerButtonClick() opens whatever path is in it.
    m_szFilePath = lines[size_t(line)].orderFolder;
    int count = iExportFileCount;
    arrExportFiles = FOLRenderedPages(m_szFilePath, &count);
    iExportFileCount = count;
}

QStringList FOLMacDlgExportController::exportPagePaths(int line)
{
    ExportPagePath(line);
    return arrExportFiles;
}

// Gives the size in bytes as plain digits, so a page of 2048 bytes gives "2048". A line or entry
// out of range, or a page that is not there, gives an empty string. Like ExportPagePath(), it
// leaves m_szFilePath at the album's order folder.
QString FOLMacDlgExportController::CalcutateFileSize(int entry, int line)
{
    const std::vector<FOLOrderAlbum> lines = basket();
    if (line < 0 || line >= int(lines.size()))
        return {};
    m_szFilePath = lines[size_t(line)].orderFolder;
    // The entry of the rendered pages, so that the size belongs to the page the order
    // description names at the same position.
    const QStringList pages = FOLRenderedPages(m_szFilePath);
    if (entry < 0 || entry >= pages.size())
        return {};
    const QFileInfo page(pages[entry]);
    if (!page.exists())
        return {};
    const QString size = QString::number(page.size());
    m_OrderLog.setLogMessage(QStringLiteral("Inside CalcutateFileSize FileSize:: "), size);
    return size;
}

void FOLMacDlgExportController::PagePath()
{
    // Emptied first, so that without an album or page folder the list is empty rather than out of
    // date.
    arrFiles.clear();
    const CAlbumManager* album = m_controller.albumData();
    if (!album)
        return;
    const QDir folder(album->getPageFolder());
    if (!folder.exists())
        return;
    // The files come sorted by name, not by their place in the album.
    for (const QFileInfo& f : folder.entryInfoList({QStringLiteral("*.xpg")}, QDir::Files, QDir::Name)) {
        arrFiles << f.filePath();
        m_OrderLog.setLogMessage(QStringLiteral("Inside PagePath: "), f.filePath());
    }
}

// --- previews and the viewer ----------------------------------------------------------------------------

void FOLMacDlgExportController::clickedOnThumbCntl(int index)
{
    // The arrow buttons count on from this index.
    m_previewIndex = index;
    if (CAlbumManager* album = m_controller.albumData())
        if (auto* page = dynamic_cast<FOLDocument*>(album->getDocPtr(index))) {
            // Only a page open as a document is saved. It is done before the preview is shown,
            // because displayPreviewImage() reads the picture from a file.
            std::string error;
            page->onFileSave(error);
        }
    displayPreviewImage(index);
}

void FOLMacDlgExportController::displayPreviewImage(int index)
{
    const CAlbumManager* album = m_controller.albumData();
    // An invalid index leaves the picture that is shown; a file that cannot be read clears it, as
    // its pixmap is null.
    if (!album || !album->isValidIdx(index))
        return;
    const QPixmap picture(album->getPagePath(index, QStringLiteral(".jpg")));
    // The picture has to fit into 246 x 126, the label's 250 x 130 less 4 each way. One of 806 x
    // 306 is shrunk to 246 x 93, keeping its shape.
    m_pImagePreview->setPixmap(picture.isNull() ? QPixmap()
                                                : picture.scaled(m_pImagePreview->size() - QSize(4, 4),
                                                                 Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// Writes a picture of each page into the folder and returns how many were written. It stops at the
// first page that fails or has no objects, so a result of 3 means the first three pages are there
// and a caller can compare it with the page count.
int FOLMacDlgExportController::PreviewThumbCntl(const QString& folder)
{
    CAlbumManager* album = m_controller.albumData();
    if (!album)
        return 0;
    CExportManager compositor;
    // The smaller of the two counts keeps the index valid for both the list and the album.
    const int count = std::min(m_ctrl->itemCount(), album->getNoOfAlbumPages());
    const bool rightFirst = album->isFirstPagePosInRight();
    int written = 0;
    for (int i = 0; i < count; ++i) {
        // The page returned may be held in this object, so it has to live until the preview is
        // made.
        FOLPageModel fromFile;
        const FOLPageModel* page = FOLOutputPageNow(*album, i, fromFile);
        if (!page || !page->getCanvasData())
            return written;
        if (auto* open = dynamic_cast<FOLDocument*>(album->getDocPtr(i))) {
            std::string error;
            open->onFileSave(error);
        }
        const CPageObjects objects = CExportManager::pageObjectsOf(*page);
        if (page->getObjects().empty())
            return written;
        // When the album begins with a right-hand page, the first and the last entry are single
        // pages. With ten entries, 0 and 9 are 403 wide and the others 806.
        const bool half = rightFirst && (i == 0 || i == count - 1);
        const FOLSize size{half ? 403.0f : 806.0f, 306.0f};
        std::unique_ptr<FOLMacCMBitmap> preview =
            compositor.createThumbnailImage(size, objects, *page->getCanvasData(), true, false);
        // Numbers count from one with three digits: the first page is "Page001". The name has no
        // ending; the format comes from the constant passed when saving.
        const QString file = folder + QStringLiteral("/Page%1").arg(i + 1, 3, 10, QLatin1Char('0'));
        if (!preview || !preview->saveImageToFile(file.toStdString(), CXIMAGE_FORMAT_TIF, 100)) {
            qWarning().noquote() << "Folianto: no page preview" << file;
            return written;
        }
        ++written;
    }
    return written;
}

void FOLMacDlgExportController::navigateRightClicked()
{
    // Stops at the last entry: with five pages, index 4 goes no further. An empty list stops here
    // too.
    if (m_previewIndex >= m_ctrl->itemCount() - 1)
        return;
    displayPreviewImage(m_previewIndex + 1);
    // The new page is selected before the old one is deselected, so the list is not left without a
    // selection in between. m_previewIndex changes last because the calls above still need its old
    // value.
    m_ctrl->selectItem(m_previewIndex + 1, m_previewIndex + 1, true);
    m_ctrl->deSelectSingleItem(m_previewIndex);
    ++m_previewIndex;
}

void FOLMacDlgExportController::navigateLeftClicked()
{
    // Stops at the first entry. The rest mirrors navigateRightClicked().
    if (m_previewIndex <= 0)
        return;
    displayPreviewImage(m_previewIndex - 1);
    m_ctrl->selectItem(m_previewIndex - 1, m_previewIndex - 1, true);
    m_ctrl->deSelectSingleItem(m_previewIndex);
    --m_previewIndex;
}

void FOLMacDlgExportController::onViewerButtonClick()
{
    // The viewer finds the folder in its preferences; the path is handed over as it is.
    const QString folder = QString::fromStdString(m_controller.reporterPreferencesFile().parent_path().string());
    QSettings viewer(folder + QStringLiteral("/ruv.Norvane.ini"), QSettings::IniFormat);
    viewer.beginGroup(QStringLiteral("NVX Viewer"));
    viewer.setValue(QStringLiteral("LastSelectedPath"), m_szFilePath);
    viewer.endGroup();
    // Writes the file out now; otherwise the viewer could start and read the former path.
    viewer.sync();
    const QString program = applicationFolder() + QStringLiteral("/NVX Viewer");
    if (QFileInfo(program).isExecutable() && QProcess::startDetached(program, {}, applicationFolder()))
        return;
    // Where the viewer is not installed or does not start, the folder itself is opened.
    m_folderOpener(m_szFilePath);
}

// --- disc side -------------------------------------------------------------------------------------------

void FOLMacDlgExportController::showBurnView()
{
    // The view is shown before the search for devices, which can take a while.
    showView(view04);
    m_devices.clear();
    // The list is the result here, so the step returns an empty run that nobody reads.
    runTool([this] {
        m_devices = m_discTool.devices();
        return FOLDiscRun();
    });
    // A name listed again replaces its former entry: each writer once, in the tool's order.
    std::vector<FOLDiscDevice> unique;
    // An entry keeps the place of its first mention and takes the data of its last: X, Y, X again
    // gives the newer X, then Y.
    for (const FOLDiscDevice& d : m_devices) {
        auto same = std::find_if(unique.begin(), unique.end(),
                                 [&](const FOLDiscDevice& u) { return u.displayName == d.displayName; });
        if (same != unique.end())
            *same = d;
        else
            unique.push_back(d);
    }
    // Has to match the combo box filled below, because chosenDevice() turns a row into an index of
    // this list.
    m_devices = unique;
    m_pDeviceName->clear();
    // Row 0 is always the image, so an order can be delivered without a disc writer; devices start
    // at row 1.
    m_pDeviceName->addItem(localized("Build ISO Image"));
    for (const FOLDiscDevice& d : m_devices)
        m_pDeviceName->addItem(d.displayName);
    m_pDeviceName->setEnabled(true);
    m_pDeviceName->setCurrentIndex(0);
    onBurnDeviceClk();
}

// Row 0 is the ISO image and gives null; row 2 gives m_devices[1]. The pointer goes stale when
// showBurnView() fills the list again, so callers copy what they need before they start the disc
// tool.
const FOLDiscDevice* FOLMacDlgExportController::chosenDevice() const
{
    const int entry = m_pDeviceName->currentIndex();
    return entry >= 1 && entry <= int(m_devices.size()) ? &m_devices[size_t(entry - 1)] : nullptr;
}

void FOLMacDlgExportController::backToImageEntry()
{
    // Going back to the image entry also enables the burn button that CanWriteToDisk() had
    // disabled.
    m_pDeviceName->setCurrentIndex(0);
    onBurnDeviceClk();
}

void FOLMacDlgExportController::onBurnDeviceClk()
{
    const int entry = m_pDeviceName->currentIndex();
    // The index is -1 while the box is empty.
    if (entry < 0)
        return;
    // An image has no speed and nothing to erase. Clearing m_blEraseDisk also drops a consent
    // given for a disc chosen before.
    if (entry == 0) {
        m_pBurnSpeed->clear();
        m_pBurnSpeed->setEnabled(false);
        m_pBurnbtn->setEnabled(true);
        m_blEraseDisk = false;
        return;
    }
    CanWriteToDisk();
}

bool FOLMacDlgExportController::CanWriteToDisk()
{
    using V = FOLDeviceCheck::Verdict;
    const FOLDiscDevice* device = chosenDevice();
    if (!device)
        return false;
    // Both stay disabled while the medium is looked at, so that nothing can be burnt before the
    // verdict.
    m_pBurnbtn->setEnabled(false);
    m_pBurnSpeed->setEnabled(false);
    m_blEraseDisk = false;
    // Copied because runTool() keeps an event loop going, during which the device list could
    // change.
    const QString address = device->address;
    const QString name = device->displayName;
    FOLDeviceCheck check;
    runTool([&] {
        check = FOLCheckDevice(m_discTool, address);
        return FOLDiscRun();
    });
    // The common end of a device that cannot be used: tell the customer, eject if the check asks
    // for it, and return to the image entry. It always answers false, so the cases can return it
    // directly.
    const auto fail = [&](const char* key) {
        alertText(FOLMac_Edtr_Alert::text(QString::fromLatin1(key), name));
        if (check.ejects())
            m_discTool.eject(address);
        backToImageEntry();
        return false;
    };
    switch (check.verdict) {
    case V::CantWrite:
        return fail("Device_Cant_Write");
    case V::NoMedium:
        return fail("Disk_is_absent");
    case V::CantWriteDVD:
        return fail("Cant_Write_DVD");
    case V::CantWriteCD:
        return fail("Cant_Write_CD");
    case V::NotEmpty:
        alert(QStringLiteral("Disk_not_empty"), {QStringLiteral("Yes"), QStringLiteral("No")});
        m_discTool.eject(address);
        backToImageEntry();
        return false;
    case V::AskErase:
        // The answer is the index of the button: 0 is Yes. Anything else leaves the disc as it is.
        if (FOLMac_Edtr_Alert::ask(this, FOLMac_Edtr_Alert::text(QStringLiteral("Erase_disk")),
                                   {QStringLiteral("Yes"), QStringLiteral("No")}) != 0) {
            backToImageEntry();
            return false;
        }
        // Only the consent is noted here. writeFilesToDisk() erases the disc when the customer
        // starts the burning.
        m_blEraseDisk = true;
        break;
    case V::Ready:
        break;
    }
    m_pBurnbtn->setEnabled(true);
    m_pBurnSpeed->setEnabled(true);
    m_pBurnSpeed->clear();
    // The first row has no entry in m_speeds; the rows after it match m_speeds from index 0.
    // speedLabels and speeds must therefore have the same order.
    m_pBurnSpeed->addItem(localized("Maximum Possible"));
    m_pBurnSpeed->addItems(check.speedLabels);
    m_speeds = check.speeds;
    return true;
}

void FOLMacDlgExportController::onBurnDiskClk()
{
    // Locked for the time of the run. Each way that ends without a delivery has to enable the
    // device box again.
    m_pDeviceName->setEnabled(false);
    m_pBurnSpeed->setEnabled(false);
    startBurningInDisk();
}

void FOLMacDlgExportController::startBurningInDisk()
{
    // Row 0, or no row at all, means an image. Only then is a file name asked for.
    const bool image = m_pDeviceName->currentIndex() <= 0;
    if (image && !selectISOPath()) {
        // No file chosen: nothing is made, and the order waits for another try.
        m_pDeviceName->setEnabled(true);
        onBurnDeviceClk();
        return;
    }
    m_pPageProgressBar->setHidden(true);
    m_pPageProgressText->setText(localized("IDS_STR_WAIT_FOR_BURN"));
    const bool done = image ? createISOFile() : writeFilesToDisk();
    // The steps below have already told the customer what went wrong or was cancelled.
    if (!done)
        return;
    // A pending order, or a declared one waiting for this delivery, leaves the pending orders.
    if (m_orderSide && !m_pendingDeleted) {
        // Set before the call, so the order is taken off the pending ones only once.
        m_pendingDeleted = true;
        m_orderSide->DeletePendingOrder();
    }
    CloseWindowMessage();
}

bool FOLMacDlgExportController::selectISOPath()
{
    const QString folder = QString::fromStdString(m_controller.getProfileString(
        "Preferences", "ISODirPath", (m_controller.getApplicationPath() / "Export").string()));
    const QString chosen = m_savePanel(folder, discImageName());
    if (chosen.isEmpty())
        return false;
    // checkForExportSize() sets the same member when it makes an image instead of a disc, and
    // createISOFile() writes to whatever path is in it.
    m_szISOPath = chosen;
    // Only the folder is remembered, as the start for the next image; the name is suggested anew
    // each time.
    m_controller.writeProfileString("Preferences", "ISODirPath", QFileInfo(chosen).path().toStdString());
    return true;
}

// Runs a blocking step on a thread of its own and returns when it is done. Meanwhile a local event
// loop keeps the window drawn but holds back mouse and keys. Since the call waits, a step may
// capture the caller's locals by reference, but it must not touch widgets, as it runs outside the
// GUI thread.
FOLDiscRun FOLMacDlgExportController::runTool(std::function<FOLDiscRun()> step)
{
    FOLDiscRun result;
    QEventLoop loop;
    QThread* thread = QThread::create([&] { result = step(); });
    // Connected before the start, so the end cannot be missed. The signal comes from the other
    // thread and is queued for the loop, so a step that ends early still stops the loop once it
    // runs.
    connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    // A step that is already over needs no loop.
    if (!thread->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // finished() is sent shortly before the thread has really ended, and a QThread must not be
    // deleted while it still runs.
    thread->wait();
    delete thread;
    return result;
}

// Runs a tool call that the customer can cancel from the progress panel. The caller has to look at
// cancelled before the result, since a cancelled run is not to be reported as a failure.
FOLDiscRun FOLMacDlgExportController::runWithPanel(const char* titleKey, const QStringList& arguments,
                                                  bool& cancelled)
{
    FOLDiscJob job(m_discTool, arguments);
    m_OrderLog.setLogMessage(QStringLiteral("Inside the disc tool: "), arguments.join(QLatin1Char(' ')));
    const FOLDiscRun run = m_discPanel->run(localized(titleKey), job, cancelled);
    m_OrderLog.setLogMessage(QStringLiteral("The disc tool ended: "),
                             cancelled ? QStringLiteral("cancelled") : QString::number(run.exitCode));
    return run;
}

void FOLMacDlgExportController::discCancelled()
{
    setStatusText(localized("IDS_DISC_CANCELLED"));
    m_pPageProgressText->setText(localized("IDS_DISC_CANCELLED"));
    // Only the device box is enabled here; the check that follows decides about the speed box and
    // the burn button.
    m_pDeviceName->setEnabled(true);
    // The medium may be half erased or half written now: it is looked at again.
    CanWriteToDisk();
}

QString FOLMacDlgExportController::orderFolder() const
{
    const QString root = getDefaultOrderPath();
    // Both parts must be known. With an empty order name the path would be the root that holds
    // every order, and onExportClick() would move all of them.
    return root.isEmpty() || m_strOrderFolderName.isEmpty() ? QString() : root + QLatin1Char('/') + m_strOrderFolderName;
}

bool FOLMacDlgExportController::createISOFile()
{
    // xorriso reads the order folder where it is: no staging copy is needed.
    const QString folder = orderFolder();
    // An order that is not on disk is reported instead of being turned into an image without
    // pages.
    if (m_strOrderFolderName.isEmpty() || !QFileInfo(folder).isDir()) {
        reportDeliveryFailure(folder);
        return false;
    }
    // The chosen folder may not exist yet.
    QDir().mkpath(QFileInfo(m_szISOPath).path());
    // The worker thread gets a copy of the path rather than reading the member.
    const QString iso = m_szISOPath;
    const FOLDiscRun run = runTool([&] { return m_discTool.makeImage(iso, folder); });
    if (!run.ok()) {
        reportDeliveryFailure(run.failureText());
        return false;
    }
    m_pPageProgressBar->setHidden(true);
    m_pPageProgressText->setText(localized("MSG_ORDER_COMPLETED"));
    deleteBasketFile();
    return true;
}

bool FOLMacDlgExportController::writeFilesToDisk()
{
    const FOLDiscDevice* device = chosenDevice();
    if (!device)
        return false;
    // Copied before the runs below, as the device pointer may not outlast them.
    const QString address = device->address;
    bool cancelled = false;
    if (m_blEraseDisk) {
        // A consent counts for one attempt. If the erasing fails or is cancelled, a later try does
        // not erase without asking again.
        m_blEraseDisk = false;
        const FOLDiscRun erased = runWithPanel("IDS_DISC_ERASING", FOLDiscTool::blankArguments(address), cancelled);
        // Tested before the exit code, so that the customer's own cancel does not show up as an
        // error.
        if (cancelled) {
            discCancelled();
            return false;
        }
        if (!erased.ok()) {
            reportDeliveryFailure(erased.failureText());
            return false;
        }
    }
    const int speedEntry = m_pBurnSpeed->currentIndex();
    // The first row passes 0 and leaves the speed to the tool's arguments; row 2 passes
    // m_speeds[1].
    const unsigned speed = speedEntry >= 1 && speedEntry <= int(m_speeds.size()) ? m_speeds[size_t(speedEntry - 1)] : 0;
    const QString folder = orderFolder();
    if (m_strOrderFolderName.isEmpty() || !QFileInfo(folder).isDir()) {
        reportDeliveryFailure(folder);
        return false;
    }
    // Cleared for this attempt, because the value of an earlier one would otherwise be returned if
    // the space check stops early.
    m_imageInstead = false;
    if (!checkForExportSize())
        return m_imageInstead;  // delivered all the same, as an image in "Export"
    const FOLDiscRun burnt =
        runWithPanel("IDS_DISC_BURNING", FOLDiscTool::burnArguments(address, folder, speed), cancelled);
    if (cancelled) {
        discCancelled();
        return false;
    }
    if (!burnt.ok()) {
        reportDeliveryFailure(burnt.failureText());
        return false;
    }
    m_pPageProgressText->setText(localized("Order Completed Successfully."));
    return true;
}

// True means the order fits on the disc and can be burnt. False means it must not be burnt, but
// the order may still have been delivered as an image; m_imageInstead tells the two apart, so the
// caller returns that flag.
bool FOLMacDlgExportController::checkForExportSize()
{
    const FOLDiscDevice* device = chosenDevice();
    if (!device)
        return false;
    const QString address = device->address;
    const QString order = orderFolder();
    FOLSpaceCheck space = FOLSpaceCheck::NoMedium;
    runTool([&] {
        space = FOLCheckSpace(m_discTool, address, order);
        return FOLDiscRun();
    });
    if (space == FOLSpaceCheck::Fits)
        return true;
    // Either the order is too large for the medium or no usable medium was found; both lead to an
    // image.
    const char* key = space == FOLSpaceCheck::NoSpace ? "No_enough_space" : "Disk_is_absent_afterExport";
    // No save panel is shown on this way. The image goes into "Export" in the application folder,
    // named by discImageName().
    m_szISOPath = applicationFolder() + QStringLiteral("/Export/") + discImageName() + QStringLiteral(".iso");
    QDir().mkpath(applicationFolder() + QStringLiteral("/Export"));
    const QFileInfo iso(m_szISOPath);
    // The message names the file and its folder before the image is made, so the customer knows
    // where to look.
    alertText(FOLMac_Edtr_Alert::text(QString::fromLatin1(key), device->displayName, iso.fileName()) +
              QLatin1Char(' ') + iso.path());
    m_imageInstead = createISOFile();
    if (m_imageInstead)
        m_orderCompleted = true;
    return false;
}
