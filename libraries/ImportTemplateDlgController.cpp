/*
 * Runs the dialog that installs template packages from a folder. Choosing a folder fills the
 * thumbnail list, whose listingDone signal drops files without the package tag and enables the
 * controls; clicks then show a package's details and the selection's totals. Start checks the disk
 * space, copies the selection and hands it to one worker, which extracts package after package and
 * reaches widgets and the album through the main thread bridge. The flag m_importOn links the two
 * sides: Start sets it, Stop clears it, the worker reads it between packages, and the dialog
 * refuses to close while it is set.
 */
#include "ImportTemplateDlgController.h"

#include "CAlbumManager.h"
#include "CAppInfo.h"
#include "CCategoryInfo.h"
#include "FOLApplicationFolder.h"
#include "FOLController.h"
#include "FOLFileHelpers.h"
#include "FOLLibraryKinds.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLMainThreadBridge.h"
#include "FOLMainWindows.h"
#include "FOLMenuBars.h"
#include "FOLMacThumbnailMatrix.h"
#include "FOLPackageExtractor.h"
#include "FOLPackageSizes.h"
#include "FOLSmallControls.h"
#include "FOLThumbListCtrl.h"
#include "exePackage.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QStorageInfo>

namespace {

QString text(const char* key) { return FOLMac_Edtr_Alert::text(QString::fromLatin1(key)); }

QString appFolder() { return QString::fromStdString(FOLApplicationFolder().string()); }

// A static inside a function, so the callback outlives any one dialog; it stays empty until
// setTemplatePanelRefresh is called, which is why importFinished tests it before the call.
std::function<void()>& templateRefresh()
{
    static std::function<void()> refresh;
    return refresh;
}

// Gives the free bytes for a folder. Both the check before the start and the extractor take their
// figure from here, so a replaced source governs the two alike.
std::function<qint64(const QString&)>& freeSpaceSource()
{
    static std::function<qint64(const QString&)> source = [](const QString& folder) {
        return QStorageInfo(folder).bytesAvailable();
    };
    return source;
}

// A package's description, or nothing for a file that is no readable package.
bool readDescription(const QString& path, exePackage& package)
{
    const QByteArray name = QFile::encodeName(path);
    return package.readPackagePositions(name.constData()) && package.readPackageInfo(name.constData());
}

// Goes into the duplicate check and the insertion in addToCategoryInfo alike; if the two differed,
// the check would compare another entry than the one stored.
constexpr const char* kCategoryFilter = "All format";

} // namespace

void ImportTemplateDlgController::setTemplatePanelRefresh(std::function<void()> refresh)
{
    templateRefresh() = std::move(refresh);
}

void ImportTemplateDlgController::setFreeSpaceSource(std::function<qint64(const QString&)> source)
{
    // An empty function puts the disk's own figure back, so the source can be called without a
    // test.
    freeSpaceSource() = source ? std::move(source)
                               : [](const QString& folder) { return QStorageInfo(folder).bytesAvailable(); };
}

void ImportTemplateDlgController::install(FOLMainWindows& windows)
{
    windows.menus().registerCommand("onImportTemplate:", [](QAction*) { runModal(); });
}

void ImportTemplateDlgController::runModal()
{
    // The dialog lives on the stack: when exec returns, its destructor waits for a worker and
    // clears the temporary folder before runModal ends.
    ImportTemplateDlgController dialog;
    dialog.exec();
}

ImportTemplateDlgController::ImportTemplateDlgController(QWidget* parent)
    : QDialog(parent)
    , m_bridge(std::make_unique<FOLMainThreadBridge>(this))
{
    setObjectName(QStringLiteral("ImportTemplateDlg"));
    setModal(true);
    buildWindow();
    setCaptionAll();
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor::fromRgbF(0.74f, 0.74f, 0.74f));
    setPalette(palette);
    setAutoFillBackground(true);

    // Made after buildWindow, because the list needs m_pThumbnailBox to fill, and before
    // setControls, which reads its count. It gets no parent here; the destructor deletes it.
    m_ctrl = new FOLThumbListCtrl;
    _tThumbinfo info;
    info.nThumbWidth = 100;
    info.nThumbHeight = 100;
    info.dwStyle = 0x0C18;
    info.szExtensions = QStringLiteral("exe");
    info.clrBack = QColor(Qt::gray);
    info.clrImageBack = QColor(Qt::gray);
    info.clrText = Qt::white;
    info.clrSelection = QColor::fromRgbF(0.22f, 0.46f, 0.84f);
    info.bAppIcon = 0xFFFFFFFF;
    info.nBmpId = 0xFFFFFFFF;
    m_ctrl->setBorderColor(QColor(Qt::darkGray), 1);
    m_ctrl->createThumbsCtrl(m_pThumbnailBox, &info, QStringLiteral("_thumbs"), 0);
    m_ctrl->setExtensions(QStringLiteral("exe"), false);
    connect(m_ctrl->getThumbnailMatrix(), &FOLMacThumbnailMatrix::ThumbClickedNotification, this,
            [this](int, const QString&, int) { onClick(); });
    // The foreign files go first, so a folder holding nothing but ordinary exe files counts as
    // empty and gets the message. Otherwise the first package is selected and described, which
    // leaves Start with a selection to work on.
    connect(m_ctrl, &FOLThumbListCtrl::listingDone, this, [this](int) {
        deleteIncompatiblePackagesThumb();
        if (m_ctrl->getTotalCount() == 0) {
            FOLMac_Edtr_Alert::runError(this, QStringLiteral("No_package_Msg"));
            return;
        }
        otlSelectAll->setEnabled(true);
        otlStartStopBtn->setEnabled(true);
        m_ctrl->selectItem(0, 0, true);
        displayFileInfo(0);
    });

    // This folder is not listed yet: until a folder is set, the path merely tells the chooser
    // where to start, and the list, Select All and Start stay without effect.
    m_pImportPath = QDir(appFolder()).filePath(QLatin1String(FOLPackageExtractor::kImportFolder));
    otlSelectAll->setEnabled(false);
    otlStartStopBtn->setEnabled(false);
    setControls();
}

ImportTemplateDlgController::~ImportTemplateDlgController()
{
    // A worker still running finishes its package and drops what it would show.
    m_closing = true;
    // The order matters. The flag above ends the worker's loop at its next package; the bridge is
    // given up before the wait, because a worker waiting for this thread's answer and this thread
    // waiting for the worker would block each other; the list goes once no worker is left to refer
    // to it.
    m_bridge->abandon();
    m_job.wait();
    delete m_ctrl;
    QDir(QDir(appFolder()).filePath(QLatin1String(FOLPackageExtractor::kTempPackageFolder))).removeRecursively();
}

QLabel* ImportTemplateDlgController::addField(QFormLayout* form, const char* labelKey, const char* name)
{
    // The object name set below is the key fieldText looks a value up by. The caption gets the
    // prefix caption_, so a search for a field never finds its caption instead.
    auto* value = new QLabel(QStringLiteral(" "), this);
    value->setObjectName(QString::fromLatin1(name));
    value->setMinimumWidth(120);
    auto* caption = new QLabel(text(labelKey), this);
    caption->setObjectName(QStringLiteral("caption_") + QLatin1String(labelKey));
    form->addRow(caption, value);
    return value;
}

void ImportTemplateDlgController::buildWindow()
{
    auto* grid = new QGridLayout(this);
    m_pImportPathText = new QLineEdit(this);
    m_pImportPathText->setReadOnly(true);
    m_pImportPathText->setObjectName(QStringLiteral("m_pImportPathText"));
    otlSetPathBtn = new QPushButton(QStringLiteral("…"), this);
    otlSetPathBtn->setObjectName(QStringLiteral("otlSetPathBtn"));
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(m_pImportPathText, 1);
    pathRow->addWidget(otlSetPathBtn);
    grid->addLayout(pathRow, 0, 0, 1, 2);

    m_pThumbnailBox = new QWidget(this);
    m_pThumbnailBox->setMinimumSize(460, 360);
    grid->addWidget(m_pThumbnailBox, 1, 0);

    otlTbox = new QGroupBox(this);
    auto* box = new QVBoxLayout(otlTbox);
    otlpreviewImage = new QLabel(otlTbox);
    otlpreviewImage->setObjectName(QStringLiteral("otlpreviewImage"));
    otlpreviewImage->setFixedSize(200, 150);
    otlpreviewImage->setAlignment(Qt::AlignCenter);
    otlpreviewImage->setFrameShape(QFrame::StyledPanel);
    box->addWidget(otlpreviewImage, 0, Qt::AlignHCenter);
    auto* form = new QFormLayout;
    box->addLayout(form);
    otlFileName = addField(form, "IDS_IG_Name", "otlFileName");
    otlFileSize = addField(form, "IDS_IG_Packgesize", "otlFileSize");
    otlItemselected = addField(form, "IDS_ImportGalryPackgeSelct", "otlItemselected");
    otlDiskSpace = addField(form, "IDS_IG_SpaceReq", "otlDiskSpace");
    otlVolume = addField(form, "IDS_IG_Volume", "otlVolume");
    otlCategory = addField(form, "IDS_IG_Category", "otlCategory");
    otlDimension = addField(form, "IDS_IG_Dimension", "otlDimension");
    otlDPI = addField(form, "IDS_IG_DPI", "otlDPI");
    otlBorder = addField(form, "IDS_IG_Borders", "otlBorder");
    otlBrushes = addField(form, "IDS_IG_Brushes", "otlBrushes");
    otlBkGround = addField(form, "IDS_IG_Background", "otlBkGround");
    otlMasks = addField(form, "IDS_IG_Masks", "otlMasks");
    otlTextures = addField(form, "IDS_IG_Textures", "otlTextures");
    box->addStretch(1);
    grid->addWidget(otlTbox, 1, 1);

    otlSelectAll = new QCheckBox(this);
    otlSelectAll->setObjectName(QStringLiteral("otlSelectAll"));
    grid->addWidget(otlSelectAll, 2, 0);

    m_pTotalProgressBar = new QProgressBar(this);
    m_pTotalProgressBar->setObjectName(QStringLiteral("m_pTotalProgressBar"));
    m_pTotalProgressBar->setTextVisible(false);
    m_pTotalProgressText = new QLabel(QStringLiteral(" "), this);
    m_pTotalProgressText->setObjectName(QStringLiteral("m_pTotalProgressText"));
    grid->addWidget(m_pTotalProgressText, 3, 0, 1, 2);
    grid->addWidget(m_pTotalProgressBar, 4, 0, 1, 2);

    otlStartStopBtn = new QPushButton(text("IDS_IG_Start"), this);
    otlStartStopBtn->setObjectName(QStringLiteral("otlStartStopBtn"));
    otlStopBtn = new QPushButton(text("IDS_IG_Stop"), this);
    otlStopBtn->setObjectName(QStringLiteral("otlStopBtn"));
    otlCloseBtn = new QPushButton(text("IDS_IG_Close"), this);
    otlCloseBtn->setObjectName(QStringLiteral("otlCloseBtn"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(otlStartStopBtn);
    buttons->addWidget(otlStopBtn);
    buttons->addWidget(otlCloseBtn);
    grid->addLayout(buttons, 5, 0, 1, 2);

    connect(otlSetPathBtn, &QPushButton::clicked, this, &ImportTemplateDlgController::onSetPathButtonClick);
    // Connected to clicked, not toggled: setChecked from code does not emit clicked. With toggled,
    // the setChecked(false) in onClick would run onSelectAll and deselect what the user had just
    // picked.
    connect(otlSelectAll, &QCheckBox::clicked, this, &ImportTemplateDlgController::onSelectAll);
    connect(otlStartStopBtn, &QPushButton::clicked, this, &ImportTemplateDlgController::onStartStopBtnClk);
    connect(otlStopBtn, &QPushButton::clicked, this, &ImportTemplateDlgController::onStopBtnClk);
    // Close goes through reject, which holds the dialog open during an import.
    connect(otlCloseBtn, &QPushButton::clicked, this, &ImportTemplateDlgController::reject);
}

void ImportTemplateDlgController::setCaptionAll()
{
    setWindowTitle(text("IDS_ImportGalry"));
    otlTbox->setTitle(text("IDS_ImportGalryPackgeInfo"));
    otlStopBtn->setToolTip(text("IDS_IG_StopExport"));
    otlStartStopBtn->setToolTip(text("IDS_IG_StratExport"));
    otlSetPathBtn->setToolTip(text("IDS_IG_TOLTIPS_SelectPath"));
    otlCloseBtn->setToolTip(text("IDS_IG_Close"));
    otlSelectAll->setText(text("IDS_IG_SelectAll"));
}

QString ImportTemplateDlgController::fieldText(const char* name) const
{
    // Searches the labels by object name; a name no label has gives an empty string, whereas a
    // field that was cleared gives a single blank.
    const auto* field = findChild<QLabel*>(QString::fromLatin1(name));
    return field ? field->text() : QString();
}

namespace {
// The folder last chosen in this dialog in this run: the chooser starts there the next time,
// whatever folder another dialog's chooser (which is the same shared panel) went to.
QString& lastChosenPackageFolder()
{
    static QString folder;
    return folder;
}
} // namespace

QString ImportTemplateDlgController::chooserStartFolder() const
{
    // The remembered folder counts only while it still exists; one deleted or unmounted since
    // falls through to the import path.
    if (const QString& last = lastChosenPackageFolder(); !last.isEmpty() && QFileInfo(last).isDir())
        return last;
    // The lab's package folder, made when missing: a chooser told to start in a folder that
    // is not there starts wherever it was last.
    if (QFileInfo(m_pImportPath).isDir() || QDir().mkpath(m_pImportPath))
        return m_pImportPath;
    // Reached when the import path neither exists nor can be made.
    return appFolder();
}

void ImportTemplateDlgController::onSetPathButtonClick()
{
    FOL_Mac_OpenPanel* panel = FOL_Mac_OpenPanel::sharedOpenPanel();
    // The panel is shared with other dialogs, so its modes and title are set anew before it is
    // shown rather than taken as they were left.
    panel->setCanChooseDirectories(true);
    panel->setCanChooseFiles(false);
    panel->setTitle(text("Select Path"));
    if (panel->runModalForDirectory(chooserStartFolder(), QString(), {}) == 1 && !panel->filename().isEmpty()) {
        // Remembered apart from m_pImportPath, which ends with this dialog, so that the next
        // dialog of the same run can start here.
        lastChosenPackageFolder() = panel->filename();
        setImportPathTo(panel->filename());
    }
}

void ImportTemplateDlgController::setImportPathTo(const QString& folder)
{
    m_pImportPath = folder;
    setImportPath();
}

void ImportTemplateDlgController::setImportPath()
{
    m_ctrl->clear();
    m_pImportPathText->setText(m_pImportPath);
    clearFileInfo();
    // Both stay off until listingDone finds a package, so nothing can be started from a list that
    // is still filling or turned out empty.
    otlSelectAll->setEnabled(false);
    otlStartStopBtn->setEnabled(false);
    // A negative result means that no listing was started, so the message is shown here; a listing
    // that ends without packages gets the same message in the listingDone handler.
    if (m_ctrl->setFolder(m_pImportPath, false, 0) < 0)
        FOLMac_Edtr_Alert::runError(this, QStringLiteral("No_package_Msg"));
}

void ImportTemplateDlgController::deleteIncompatiblePackagesThumb()
{
    // The index moves on only past an item that stays, since a deletion brings the next one to the
    // same place. With A, x, B, where x has no tag: A is kept at 0, x is deleted at 1, B is then
    // tested at 1, and the loop ends at 2, the new count.
    for (int i = 0; i < m_ctrl->getTotalCount();) {
        QString path;
        m_ctrl->getItemText(i, &path);
        if (exePackage::hasPackageTag(path))
            ++i;
        else
            m_ctrl->deleteItem(i);
    }
}

void ImportTemplateDlgController::clearFileInfo()
{
    // A blank, not an empty text, matches what addField starts the labels with.
    for (QLabel* field : {otlFileName, otlFileSize, otlItemselected, otlDiskSpace, otlCategory, otlDimension, otlVolume,
                          otlDPI, otlBorder, otlBkGround, otlMasks, otlBrushes, otlTextures})
        field->setText(QStringLiteral(" "));
    otlpreviewImage->clear();
}

// Name, file size and selection count are filled in before the package is opened, so they appear
// even for one that can't be read; the remaining fields then keep the blanks clearFileInfo left.
// Callers clear first, or the former package's values would remain.
void ImportTemplateDlgController::displayFileInfo(int index)
{
    QString path;
    m_ctrl->getItemText(index, &path);
    otlFileName->setText(QFileInfo(path).completeBaseName());
    otlFileSize->setText(FOLPackageSizes::fileSizeText(qint64(GetFileSize(QFile::encodeName(path).constData()))));
    otlItemselected->setText(QString::number(m_ctrl->getSelectedItemCount()));
    exePackage package;
    // One open file serves the positions, the description and the picture, in that order; the
    // first failure ends the reading.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !package.readPackagePositions(file) || !package.readPackageInfo(file))
        return;
    otlDiskSpace->setText(package.spaceNeeded());
    otlVolume->setText(package.volume());
    otlCategory->setText(package.category());
    otlDimension->setText(package.dimension());
    otlDPI->setText(QString::number(package.nDPI));
    otlBorder->setText(QString::number(package.nBorders));
    otlBrushes->setText(QString::number(package.nBrushes));
    otlBkGround->setText(QString::number(package.nBackgrounds));
    otlMasks->setText(QString::number(package.nMasks));
    otlTextures->setText(QString::number(package.nTextures));

    QByteArray image;
    if (!package.readImage(file, image))
        return;
    const QDir temp(QDir(appFolder()).filePath(QLatin1String(FOLPackageExtractor::kTempPackageFolder)));
    const QString preview = temp.filePath(QLatin1String(FOLPackageExtractor::kPreviewFile));
    // The picture passes through a file in the temporary folder, under the same name for whichever
    // package is shown. QSaveFile puts it in place at commit, so a failed write leaves no half
    // picture there. The folder has to be made before open, which the order of the tests below
    // ensures.
    QSaveFile out(preview);
    if (!temp.mkpath(QStringLiteral(".")) || !out.open(QIODevice::WriteOnly) || out.write(image) != image.size()
        || !out.commit()) {
        FOLMac_Edtr_Alert::runError(this, QStringLiteral("IDS_MSG_PACKAGE"));
        return;
    }
    const QPixmap pixmap(preview);
    // A picture Qt can't decode leaves the preview empty without a message, as the package itself
    // may still be good to import.
    if (!pixmap.isNull())
        otlpreviewImage->setPixmap(pixmap.scaled(otlpreviewImage->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// Replaces the size and space that displayFileInfo wrote for a single package with sums over the
// selection, so it has to run after it. A selected package whose description can't be read still
// adds its file size, but no space.
void ImportTemplateDlgController::showTotals(bool selectAll)
{
    qint64 bytes = 0;
    double space = 0;
    for (int i = 0; i < m_ctrl->getTotalCount(); ++i) {
        if (!m_ctrl->isItemSelected(i))
            continue;
        QString path;
        m_ctrl->getItemText(i, &path);
        bytes += qint64(GetFileSize(QFile::encodeName(path).constData()));
        exePackage package;
        if (readDescription(path, package))
            space += FOLPackageSizes::spaceValue(package.spaceNeeded());
    }
    otlFileSize->setText(FOLPackageSizes::fileSizeText(bytes));
    otlDiskSpace->setText(FOLPackageSizes::spaceText(space, selectAll));
}

// Works from the list's selection, not from the item clicked: a click may also deselect, and the
// details then belong to the first item still selected. When none is, first ends at the total
// count and the fields stay blank.
void ImportTemplateDlgController::onClick()
{
    clearFileInfo();
    int first = 0;
    while (first < m_ctrl->getTotalCount() && !m_ctrl->isItemSelected(first))
        ++first;
    if (first < m_ctrl->getTotalCount()) {
        displayFileInfo(first);
        showTotals(false);
    } else {
        otlFileSize->setText(QStringLiteral(" "));
        otlDiskSpace->setText(QStringLiteral(" "));
    }
    m_ctrl->setFocus();
    // A click on a single item ends the state in which everything was chosen by the box, whatever
    // is selected now.
    otlSelectAll->setChecked(false);
}

void ImportTemplateDlgController::onSelectAll(bool on)
{
    otlSelectAll->setChecked(on);
    clearFileInfo();
    if (!on) {
        m_ctrl->deSelectAll();
        return;
    }
    m_ctrl->selectAllCells();
    if (m_ctrl->getTotalCount() == 0)
        return;
    // The first package stands for the details; the totals that follow overwrite its size and
    // space.
    displayFileInfo(0);
    otlItemselected->setText(QString::number(m_ctrl->getSelectedItemCount()));
    showTotals(true);
}

bool ImportTemplateDlgController::isRequiredSpaceAvailable()
{
    // Counted in megabytes of 1048576 bytes. A package file of 52428800 bytes whose text says 30
    // counts as 50, the larger figure. One whose description can't be read adds nothing here.
    double required = 0;
    for (int i = 0; i < m_ctrl->getTotalCount(); ++i) {
        QString path;
        m_ctrl->getItemText(i, &path);
        exePackage package;
        // The package's own space text may understate: it needs at least its own size.
        if (m_ctrl->isItemSelected(i) && readDescription(path, package))
            required += std::max(FOLPackageSizes::spaceValue(package.spaceNeeded()),
                                 double(QFileInfo(path).size()) / 1048576.0);
    }
    // Measured where the files go: the application folder's libraries.
    if (FOLPackageSizes::fits(required, freeSpaceSource()(appFolder())))
        return true;
    FOLMac_Edtr_Alert::runError(this, QStringLiteral("IDS_DISKSPACE_FULL"));
    return false;
}

void ImportTemplateDlgController::onStartStopBtnClk()
{
    if (m_ctrl->getSelectedItemCount() == 0) {
        FOLMac_Edtr_Alert::runError(this, QStringLiteral("None_Selected_MSG"));
        return;
    }
    if (!isRequiredSpaceAvailable())
        return;
    // The list is disabled while the worker runs, so the selection it walks stays as it is.
    std::vector<Selected> selected;
    // Index and path are copied here on the main thread, so the worker never has to read the list
    // widget: the path is what it extracts, the index what it later asks to have deselected.
    for (int i = 0; i < m_ctrl->getTotalCount(); ++i) {
        if (!m_ctrl->isItemSelected(i))
            continue;
        QString path;
        m_ctrl->getItemText(i, &path);
        selected.push_back({i, path});
    }
    // A former run may have posted its end, which makes Start available again, while its task has
    // not quite returned; the wait lets it finish before m_job is replaced.
    m_job.wait();
    // Set before the task is submitted: a worker that found it cleared would take that for Stop
    // and ask about aborting before the first package. setControls reads it too, to swap Start for
    // Stop.
    m_importOn = true;
    setControls();
    m_progressMax = int(selected.size());
    m_pTotalProgressBar->setMaximum(m_progressMax);
    // The task gets its own copy of the selection, since the local vector is gone when this method
    // returns.
    m_job = FOLThreadPool::shared().submit(1, [this, selected](size_t) { extractProcess(selected); }, 1);
}

// Doesn't interrupt the package being extracted. The worker sees the cleared flag before the next
// one and asks then; if none is left, the run simply ends as complete.
void ImportTemplateDlgController::onStopBtnClk() { m_importOn = false; }

// Runs on the worker thread, so whatever touches widgets or the album goes over the bridge: ask
// where the loop needs the answer before going on, post where it doesn't.
void ImportTemplateDlgController::extractProcess(const std::vector<Selected>& selected)
{
    FOLPackageExtractor extractor(appFolder());
    extractor.setFreeSpaceSource(freeSpaceSource());
    // The open album is the main thread's: the worker asks there whether a file is in use.
    extractor.setFileInUse([this](const QString& file) {
        // Answers 1 for a file the open album uses; with no controller or no album, nothing can be
        // in use and the answer is 0.
        return m_bridge->ask(
                   [file] {
                       FOLController* c = FOLController::sharedController();
                       return c && c->albumData() && c->albumData()->isFileUsedInAlbum(file) ? 1 : 0;
                   },
                   1)
               != 0;
    });
    bool stopped = false;
    QStringList failures;
    int done = 0;
    for (const Selected& package : selected) {
        // Tested before the Stop flag, so a dialog being destroyed is not asked to show a question
        // first.
        if (m_closing) {
            stopped = true;
            break;
        }
        if (!m_importOn) {
            const int answer = m_bridge->ask(
                [this] { return FOLMac_Edtr_Alert::ask(this, FOLMac_Edtr_Alert::text(QStringLiteral("Import_Abort")), {"Yes", "No"}); }, 0);
            // Answer 0 ends the run before the package at hand is touched; another answer raises
            // the flag again, and the loop goes on with that same package.
            if (answer == 0) {
                stopped = true;
                break;
            }
            m_importOn = true;
        }
        // Posted with the count before the increment, and updateProgressStatus adds one, so the
        // display names the package now in work: of three packages, the first posts 0 and shows
        // 1/3, the last posts 2 and shows 3/3.
        m_bridge->post([this, done] { updateProgressStatus(done); });
        ++done;
        // A refusal or failure is collected for the final message and doesn't end the loop, so one
        // bad package doesn't keep the others from being imported.
        const FOLPackageExtractor::Result result = extractor.extract(package.path);
        if (result.refused())
            failures << result.refusal;
        failures << result.failures;
        // The result is captured by value because the loop moves on before the main thread gets to
        // it. The index still fits, as the list isn't refilled during the run. The package is
        // deselected whether or not it succeeded.
        m_bridge->post([this, result, index = package.index] {
            for (const FOLPackageExtractor::Category& category : result.categories)
                addToCategoryInfo(category.kind, category.folder, category.name);
            m_ctrl->deSelectSingleItem(index);
        });
    }
    m_bridge->post([this, stopped, failures] { importFinished(stopped, failures); });
}

void ImportTemplateDlgController::updateProgressStatus(int done)
{
    m_pTotalProgressBar->setValue(done + 1);
    m_pTotalProgressText->setText(QStringLiteral("%1%2/%3").arg(text("Importing templates")).arg(done + 1).arg(m_progressMax));
    // Paints at once instead of waiting for the next paint event, so the count shows before the
    // main thread takes up further work.
    m_pTotalProgressText->repaint();
}

void ImportTemplateDlgController::addToCategoryInfo(int kind, const QString& path, const QString& name)
{
    CCategoryInfoGrp* group = FOLLibraryKinds::categoryGroup(kind);
    // A kind without a category group has nowhere to be registered and is passed over silently.
    if (!group)
        return;
    const CCategoryInfo info(name, path, QLatin1String(kCategoryFilter));
    // Importing a package again, or two packages that share a category, thus leaves a single entry
    // and writes no settings.
    if (group->isDuplicateCatInfo(info, false, false))
        return;
    group->insertCatInfo(name, path, QLatin1String(kCategoryFilter), false, false);
    // Written at once, as a category made by hand is: a session ended before Quit keeps it.
    if (!FOLLibraryKinds::writeCategorySettings())
        FOLMac_Edtr_Alert::runError(this, QStringLiteral("The gallery's categories could not be written to the settings file."));
}

void ImportTemplateDlgController::importFinished(bool stopped, const QStringList& failures)
{
    // Failures are reported even when the run was stopped. A stop without failures shows nothing,
    // since the user has already answered the question about it; the success note is left for a
    // full run without failures.
    if (!failures.isEmpty())
        FOLMac_Edtr_Alert::run(this, text("IDS_IMPORT_FAILED") + QLatin1Char('\n') + failures.join(QLatin1Char('\n')),
                               {"OK"}, QStringLiteral("Error"));
    else if (!stopped)
        FOLMac_Edtr_Alert::note(this, text("Import_sucess"));
    m_ctrl->deSelectAll();
    otlSelectAll->setChecked(false);
    // Cleared before setControls, which would otherwise keep Stop showing and the list disabled.
    m_importOn = false;
    setControls();
    clearFileInfo();
    // Done after a stopped or partly failed run as well, because packages extracted before that
    // may have added templates.
    if (templateRefresh())
        templateRefresh()();
    // Comes last, so a receiver finds the controls and the flag already back at rest.
    emit importEnded();
}

void ImportTemplateDlgController::setControls()
{
    // Called at the start and at the end of a run as well as from the constructor. Start's enabled
    // state is not touched here, as it depends on the listing; the progress display goes back to
    // zero both times.
    const bool running = m_importOn;
    otlStopBtn->setVisible(running);
    otlStartStopBtn->setVisible(!running);
    otlSelectAll->setEnabled(!running && m_ctrl && m_ctrl->getTotalCount() > 0);
    otlCloseBtn->setEnabled(!running);
    otlSetPathBtn->setEnabled(!running);
    if (m_ctrl)
        m_ctrl->setViewEnabled(!running);
    m_pTotalProgressBar->setValue(0);
    m_pTotalProgressText->setText(QStringLiteral(" "));
}

// Waits for the worker's task alone. What the task posted, importFinished among it, is separate
// work for the main thread, so importEnded is the sign that the dialog itself is done.
bool ImportTemplateDlgController::waitForImport() { return m_job.wait(); }

void ImportTemplateDlgController::closeEvent(QCloseEvent* event)
{
    // Covers the window's own close button; Escape and the Close button arrive at reject, which
    // applies the same rule.
    if (m_importOn)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void ImportTemplateDlgController::reject()
{
    if (!m_importOn)
        QDialog::reject();
}
