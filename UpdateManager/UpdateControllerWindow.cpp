// The updater's window: a fixed-size panel with the check page and the download page
// above a common row of progress, support link and buttons.
#include "UpdateController.h"

#include "FOLLinkTextField.h"
#include "FOLStringTable.h"

#include <QApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QVBoxLayout>

namespace {

// Builds a new QString from the table's UTF-8 text at the moment of the call, so a label keeps the
// wording it got when the panel was built.
QString text(const char* key)
{
    return QString::fromStdString(FOLLocalizedString(key));
}

// The size is worked out from the font the label takes over, not from a fixed number: a 10 point
// font gives an 11.5 point bold heading. The text is left empty for the caller to set.
QLabel* heading(QWidget* parent)
{
    auto* label = new QLabel(parent);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.15);
    label->setFont(font);
    return label;
}

// A plain child widget lets its parent's background show through, so the palette colour has an
// effect only together with setAutoFillBackground.
QWidget* page(QWidget* parent, const QColor& background)
{
    auto* w = new QWidget(parent);
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, background);
    w->setPalette(p);
    return w;
}

} // namespace

// The setting is read again on each call. The default stands in only when the key is absent; a
// value stored as an empty text gives an empty address.
QUrl UpdateWebAddress()
{
    // The maker's web site: a setting of the user's, with this default.
    const QSettings settings(QSettings::IniFormat, QSettings::UserScope, "Folianto", "Updater");
    return QUrl(settings.value("WebAddress", "https://example.org").toString());
}

// Creates the widgets, lays them out and connects them, but shows nothing. Everything made here
// ends up below otlPanel and is deleted with it, while otlPanel itself has no parent to delete it.
// Meant to run once: a second call would point the members at a new panel and leave the first one
// without a reference.
void UpdateController::buildPanel()
{
    otlPanel = new QWidget(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    otlPanel->setFixedSize(480, 330);
    // Events of the panel, among them the close events caused by the two menu actions below, pass
    // through this controller's eventFilter before the panel handles them.
    otlPanel->installEventFilter(this);
    auto* outer = new QVBoxLayout(otlPanel);
    // No margins at the sides or the top, so the white pages reach the panel's edges; the pages
    // and the common row set their own insets.
    outer->setContentsMargins(0, 0, 0, 12);

    auto* menuBar = new QMenuBar(otlPanel);
    outer->setMenuBar(menuBar);
    // Only mode 1 gives the first title; any other value takes the second.
    QMenu* appMenu = menuBar->addMenu(mode == 1 ? "Nuvello" : "Nuvaro");
    otlTabout = appMenu->addAction(text("IDS_TITLEMENU_ABOUT"));
    otlTpreference = appMenu->addAction(text("IDS_TITLEMENU_PREFERENCE"));
    appMenu->addSeparator();
    otlThide = appMenu->addAction(text("IDS_TITLEMENU_HIDE"));
    otlThideother = appMenu->addAction(text("IDS_TITLEMENU_HIDEOTHER"));
    otlTshowall = appMenu->addAction(text("IDS_TITLEMENU_SHOWALL"));
    appMenu->addSeparator();
    otlTquit = appMenu->addAction(text("IDS_TITLEMENU_QUIT"));
    otlTquit->setShortcut(QKeySequence::Quit);
    otlTmenufile = menuBar->addMenu(text("IDS_TITLEMENU_FILE"));
    otlTSave = otlTmenufile->addAction(text("IDS_TITLEMENU_SAVE"));
    otlTsaveas = otlTmenufile->addAction(text("IDS_TITLEMENU_SAVEAS"));
    otlTclose = otlTmenufile->addAction(text("IDS_TITLEMENU_CLOSE"));
    otlTclose->setShortcut(QKeySequence::Close);
    otlTreverttosave = otlTmenufile->addAction(text("IDS_TITLEMENU_REVERT"));
    otlTupdateapp = otlTmenufile->addAction(text("IDS_TITLEMENU_UPDATEAPP"));
    // The updater has no documents: only closing and quitting act.
    for (QAction* a : {otlTabout, otlTpreference, otlThide, otlThideother, otlTshowall, otlTSave, otlTsaveas,
                       otlTreverttosave, otlTupdateapp})
        a->setEnabled(false);
    // Closing and quitting share one path, the panel's close event. main() turns off quitting on
    // the last closed window, so closing the panel does not by itself end the event loop.
    connect(otlTclose, &QAction::triggered, otlPanel, &QWidget::close);
    connect(otlTquit, &QAction::triggered, otlPanel, &QWidget::close);

    // Check page, on white.
    otlChkUpdateView = page(otlPanel, Qt::white);
    auto* check = new QVBoxLayout(otlChkUpdateView);
    check->setContentsMargins(20, 16, 20, 8);
    otlCdownload = heading(otlChkUpdateView);
    otlCdownload->setText(text("IDS_MSG_TEXTPROCESSING"));
    progressField = new QLabel(otlChkUpdateView);
    // The panel is 480 wide and the page takes 20 on each side, so a message has 440 to fit in and
    // has to wrap to stay readable.
    progressField->setWordWrap(true);
    errorField = new QLabel(otlChkUpdateView);
    errorField->setWordWrap(true);
    errorField->setStyleSheet("color: #b00000;");
    check->addWidget(otlCdownload);
    check->addSpacing(8);
    check->addWidget(progressField);
    check->addWidget(errorField);
    check->addStretch(1);
    // Both pages stand in the same column with stretch 1. The layout gives a hidden widget no
    // room, so when one page is hidden the other fills the space above the common row.
    outer->addWidget(otlChkUpdateView, 1);

    // Download page.
    otlDownloadView = page(otlPanel, Qt::white);
    auto* download = new QVBoxLayout(otlDownloadView);
    download->setContentsMargins(20, 16, 20, 8);
    otlCdownloadPross = heading(otlDownloadView);
    otlCdownloadPross->setText(text("IDS_TEXTMSG_PROCESS"));
    otldownloadingText = new QLabel(otlDownloadView);
    otlDownloadImgView = new QScrollArea(otlDownloadView);
    // Lets the label grow with the viewport, so its grey covers the whole area even when the text
    // is short.
    otlDownloadImgView->setWidgetResizable(true);
    otlRetrieveFile = new QLabel(text("IDS_MSG_TEXTRETRIVE"));
    otlRetrieveFile->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    otlRetrieveFile->setMargin(6);
    // The label was made without a parent; the scroll area takes ownership of it here.
    otlDownloadImgView->setWidget(otlRetrieveFile);
    QPalette grey = otlDownloadImgView->palette();
    grey.setColor(QPalette::Window, QColor::fromRgbF(0.91f, 0.91f, 0.91f, 1.0f));
    otlDownloadImgView->setPalette(grey);
    otlDownloadImgView->widget()->setAutoFillBackground(true);
    // The label covers the viewport, so it needs the grey palette itself and must fill its own
    // background.
    otlDownloadImgView->widget()->setPalette(grey);
    otlPercentofDownload = new QLabel(otlDownloadView);
    otlEstimateTime = new QLabel(otlDownloadView);
    otlEstimateTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* amounts = new QHBoxLayout;
    amounts->addWidget(otlPercentofDownload);
    amounts->addWidget(otlEstimateTime);
    download->addWidget(otlCdownloadPross);
    download->addWidget(otldownloadingText);
    download->addWidget(otlDownloadImgView, 1);
    // Adding the row gives it an owner; until here it belonged to no layout. Its two labels
    // already have the page as their parent.
    download->addLayout(amounts);
    outer->addWidget(otlDownloadView, 1);

    // Common row: progress, unpacking progress, support link and buttons.
    auto* common = new QVBoxLayout;
    common->setContentsMargins(20, 8, 20, 0);
    // Neither bar is given a range here, so both begin with Qt's default of 0 to 100.
    progressIndicator = new QProgressBar(otlPanel);
    progressIndicator->setTextVisible(false);
    otlFileTrsfrInficatorr = new QProgressBar(otlPanel);
    otlFileTrsfrInficatorr->setTextVisible(false);
    common->addWidget(progressIndicator);
    common->addWidget(otlFileTrsfrInficatorr);
    auto* buttons = new QHBoxLayout;
    otlCNorvaneonline = new FOLLinkTextField(text("ISD_SUPPORT"), otlPanel);
    // The address is read once, while the panel is built; a setting changed later does not reach
    // this link by itself.
    otlCNorvaneonline->setLinkAddress(UpdateWebAddress());
    otlCNorvaneonline->adjustSize();
    buttons->addWidget(otlCNorvaneonline);
    buttons->addStretch(1);
    otlButton = new QPushButton(text("Cancel"), otlPanel);
    // A second name for the same button, not another widget: a change made through either pointer
    // shows in both.
    otlTCancel = otlButton;
    otlNextButton = new QPushButton(text("Next"), otlPanel);
    otlFinishBtn = new QPushButton(text("Finish"), otlPanel);
    otlNextButton->setDefault(true);
    buttons->addWidget(otlButton);
    buttons->addWidget(otlNextButton);
    buttons->addWidget(otlFinishBtn);
    common->addLayout(buttons);
    outer->addLayout(common);
    // The handlers belong to the controller, so Qt drops these connections when either the button
    // or the controller is destroyed.
    connect(otlButton, &QPushButton::clicked, this, &UpdateController::onCancelButtonClk);
    connect(otlNextButton, &QPushButton::clicked, this, &UpdateController::onNextButtonClk);
    connect(otlFinishBtn, &QPushButton::clicked, this, &UpdateController::onFinishBtnClk);

    // Ordered out whenever a transfer ends; never shown on its own.
    progressPanel = new QWidget(otlPanel);
    // Without an explicit hide() a child made before its parent is shown would appear together
    // with it.
    progressPanel->hide();

    // The outlets by name, for style sheets and the tests.
    const std::pair<QObject*, const char*> outlets[] = {
        {otlPanel, "otlPanel"}, {progressPanel, "progressPanel"}, {progressIndicator, "progressIndicator"},
        {progressField, "progressField"}, {errorField, "errorField"}, {otlButton, "otlButton"},
        {otlNextButton, "otlNextButton"}, {otlDownloadView, "otlDownloadView"},
        {otlChkUpdateView, "otlChkUpdateView"}, {otlDownloadImgView, "otlDownloadImgView"},
        {otldownloadingText, "otldownloadingText"}, {otlPercentofDownload, "otlPercentofDownload"},
        {otlEstimateTime, "otlEstimateTime"}, {otlRetrieveFile, "otlRetrieveFile"}, {otlFinishBtn, "otlFinishBtn"},
        {otlFileTrsfrInficatorr, "otlFileTrsfrInficatorr"}, {otlCdownload, "otlCdownload"},
        {otlCdownloadPross, "otlCdownloadPross"}, {otlCNorvaneonline, "otlCNorvaneonline"},
    };
    // Has to stay at the end, because the array copies the pointers as they are when it is built.
    // An object holds one name, so otlTCancel, the same button as otlButton, has no entry of its
    // own.
    for (const auto& [object, name] : outlets)
        object->setObjectName(name);
}
