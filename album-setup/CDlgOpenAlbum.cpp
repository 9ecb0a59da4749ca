/*
 * Runs the modal dialog that shows album categories, the albums of the chosen category, and a
 * summary with page thumbnails of the chosen album. runModal() fills it before exec(); choosing a
 * category refills the album list, and choosing an album reads its file for the summary. OK then
 * opens the album, copies chosen pages into the open album, or collects the file lists of the
 * chosen albums, depending on flags in the controller. The controller's m_blImportPages has to be
 * set before runModal(), since it decides the selection mode and the visible controls, and it is
 * cleared on closing.
 */
#include "CDlgOpenAlbum.h"
#include "FOLApplicationOwned.h"

#include "CAlbumConfigData.h"
#include "CAlbumManager.h"
#include "CAlbumManagerFiles.h"
#include "CAlbumSetupState.h"
#include "CAppInfo.h"
#include "CCategoryInfo.h"
#include "CPaintPhoto.h"
#include "CuFolderListBox.h"
#include "DlgAlbumPageController.h"
#include "FOLAlbumSetup.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLDocumentController.h"
#include "FOLLibraryKinds.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLMacInfoPanelController.h"
#include "FOLMacThumbnailMatrix.h"
#include "FOLNewPagePlace.h"
#include "FOLOpenAlbumRules.h"
#include "FOLStoryBoardController.h"
#include "FOLTemplateController.h"
#include "FOLThumbListCtrl.h"
#include "FOLWindowRoles.h"
#include "FOLXmlUnarchiver.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString tr_(const char* key)
{
    return FOLMac_Edtr_Alert::text(QLatin1String(key));
}

void alert(QWidget* parent, const QString& informative)
{
    FOLMac_Edtr_Alert::run(parent, informative, {QStringLiteral("OK")}, QStringLiteral("Error"));
}

QString albumExtension()
{
    return tr_("IDS_ALBUM_EXT");
}

// The gallery's library kind the dialog leaves behind: what the user last chose.
void restoreLibraryKind(const CAppInfo& info)
{
    // The stored number is translated, so 3 gives mode 8, for example. A missing entry reads as 0
    // and, like 5, leaves the mode as it is.
    switch (info.getPrefrenceInfo(QStringLiteral("Last Library")).toInt()) {
    case 1: nThumbOpenMode = 3; break;
    case 2: nThumbOpenMode = 4; break;
    case 3: nThumbOpenMode = 8; break;
    case 4: nThumbOpenMode = 7; break;
    case 6: nThumbOpenMode = 2; break;
    default: break;
    }
}

} // namespace

CDlgOpenAlbum* CDlgOpenAlbum::sharedDlgOpenAlbum()
{
    // QPointer turns null when the dialog is destroyed, so a later call makes a new one instead of
    // returning a dangling pointer.
    static QPointer<CDlgOpenAlbum> instance;
    if (!instance) {
        instance = new CDlgOpenAlbum;
        FOLDeleteWithApplication(instance);
    }
    return instance;
}

CDlgOpenAlbum::CDlgOpenAlbum()
{
    setObjectName(QStringLiteral("DlgOpenAlbum"));
    setModal(true);
    setAutoFillBackground(true);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor::fromRgbF(0.74f, 0.74f, 0.74f));
    setPalette(grey);
    setWindowTitle(tr_("ID_MENU_FOpenAP"));

    auto* grid = new QGridLayout(this);
    auto* categories = new QVBoxLayout;
    categories->addWidget(new QLabel(tr_("IDS_DLGOPENLBM_LBL_LBMFOLDER"), this));
    m_CategoryList = new CuFolderListBox(this);
    m_CategoryList->setObjectName(QStringLiteral("m_CategoryList"));
    m_CategoryList->setFixedWidth(170);
    m_CategoryList->setMinimumHeight(300);
    categories->addWidget(m_CategoryList, 1);
    grid->addLayout(categories, 0, 0, 2, 1);

    auto* albums = new QVBoxLayout;
    albums->addWidget(new QLabel(tr_("IDS_DLGOPENLBM_LBL_LBMLIST"), this));
    m_AlbumListTable = new QListWidget(this);
    m_AlbumListTable->setObjectName(QStringLiteral("m_AlbumListTable"));
    m_AlbumListTable->setMinimumSize(180, 300);
    QPalette table = m_AlbumListTable->palette();
    table.setColor(QPalette::Base, Qt::gray);
    m_AlbumListTable->setPalette(table);
    albums->addWidget(m_AlbumListTable, 1);
    grid->addLayout(albums, 0, 1, 2, 1);

    otlTAPinfo = new QGroupBox(tr_("IDS_DLGOPENLBM_GRP_INFO"), this);
    auto* form = new QGridLayout(otlTAPinfo);
    // Each row ties a caption to the member that receives its value label, so the loop below both
    // creates the labels and stores them. The order here is the order on screen.
    const struct {
        const char* caption;
        QLabel** field;
        const char* name;
    } rows[] = {
        {"IDS_LBL_NAME", &txtName, "txtName"},
        {"IDS_DLGOPENLBM_LBL_PATH", &txtPath, "txtPath"},
        {"IDS_DLGOPENLBM_LBL_FILESIZE", &txtFileSize, "txtFileSize"},
        {"IDS_DLGOPENLBM_LBL_PAGES", &txtPages, "txtPages"},
        {"IDS_DLGOPENLBM_LBL_PHOTOS", &txtPhotos, "txtPhotos"},
        {"IDS_DLGOPENLBM_LBL_DPI", &txtDPI, "txtDPI"},
        {"IDS_DLGOPENLBM_LBL_PAGESIZE", &txtPageSize, "txtPageSize"},
    };
    int row = 0;
    for (const auto& r : rows) {
        form->addWidget(new QLabel(tr_(r.caption), otlTAPinfo), row, 0);
        *r.field = new QLabel(otlTAPinfo);
        (*r.field)->setObjectName(QLatin1String(r.name));
        (*r.field)->setTextInteractionFlags(Qt::TextSelectableByMouse);
        (*r.field)->setMinimumWidth(240);
        (*r.field)->setMaximumWidth(320);
        (*r.field)->setWordWrap(true);
        form->addWidget(*r.field, row++, 1);
    }
    form->addWidget(new QLabel(tr_("IDS_DLGOPENLBM_LBL_LBMPAGES"), otlTAPinfo), row++, 0, 1, 2);
    m_ThumbnailBox = new QWidget(otlTAPinfo);
    m_ThumbnailBox->setObjectName(QStringLiteral("m_ThumbnailBox"));
    m_ThumbnailBox->setMinimumSize(360, 250);
    form->addWidget(m_ThumbnailBox, row++, 0, 1, 2);
    // row has already moved past the thumbnail box, so row - 1 is the box's own row. The seven
    // fields take rows 0 to 6, the caption 7 and the box 8, which gets the spare height.
    form->setRowStretch(row - 1, 1);
    grid->addWidget(otlTAPinfo, 0, 2);

    auto* checks = new QVBoxLayout;
    m_btnInsert = new QCheckBox(tr_("IDS_DLGOPENLBM_CHK_CURRENTPAGE"), this);
    m_btnWithPhoto = new QCheckBox(tr_("IDS_DLGOPENLBM_CHK_WITHPHOTO"), this);
    m_btnUsedPhotoIndicator = new QCheckBox(tr_("IDS_DLGOPENLBM_CHK_INDICATEUSEDPHOTOS"), this);
    for (QCheckBox* box : {m_btnInsert, m_btnWithPhoto, m_btnUsedPhotoIndicator})
        checks->addWidget(box);
    auto* buttons = new QHBoxLayout;
    otlBackToNew = new QPushButton(tr_("IDS_DLGOPENLBM_BTN_NEWALBUM"), this);
    btnDelete = new QPushButton(tr_("Delete"), this);
    otlTclose = new QPushButton(tr_("IDS_IG_Close"), this);
    btnOK = new QPushButton(tr_("OK"), this);
    btnDelete->setToolTip(tr_("Delete"));
    otlTclose->setToolTip(tr_("IDS_IG_Close"));
    btnOK->setToolTip(tr_("OK"));
    btnOK->setDefault(true);
    buttons->addWidget(otlBackToNew);
    buttons->addStretch();
    for (QPushButton* b : {btnDelete, otlTclose, btnOK})
        buttons->addWidget(b);
    checks->addLayout(buttons);
    grid->addLayout(checks, 1, 2);

    connect(btnOK, &QPushButton::clicked, this, [this] { onDlgopenlbmBtnOk(); });
    connect(otlTclose, &QPushButton::clicked, this, [this] { onDlgopenlbmBtnCancel(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { onDlgopenlbmBtnDelete(); });
    connect(otlBackToNew, &QPushButton::clicked, this, [this] { onBackToNewAlbum(); });
    // clicked is raised by the user's click and not by setChecked(), so the three handlers can
    // untick each other's boxes without calling one another.
    connect(m_btnInsert, &QCheckBox::clicked, this, [this] { onBnClickedDlgopenlbmChkCurrentpage(); });
    connect(m_btnWithPhoto, &QCheckBox::clicked, this, [this] { onBnClickedDlgopenlbmChkWithphoto(); });
    connect(m_btnUsedPhotoIndicator, &QCheckBox::clicked, this, [this] { onBnClickedDlgopenlbmChkIndicateusedphotos(); });
    connect(m_CategoryList, &CFOLListBox::FOLListBoxSelectionChangeNotification, this,
            [this](CFOLListBox*) { onSelchangeLstAlbumFolder(); });
    // The signal drives the summary only. onSelchangeLstAlbum() is not connected and has to be
    // called by hand after a row is set in code.
    connect(m_AlbumListTable, &QListWidget::itemSelectionChanged, this, [this] { populateInformation(); });
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 2);
    resize(1040, 560);
}

FOLController* CDlgOpenAlbum::controller() const
{
    // A controller set on the dialog itself wins over the shared one.
    return m_controller ? m_controller : FOLController::sharedController();
}

bool CDlgOpenAlbum::importMode() const
{
    const FOLController* c = controller();
    return c && c->m_blImportPages;
}

std::uint64_t CDlgOpenAlbum::getFileSize(const QString& path)
{
    if (path.isEmpty())
        return 0;
    const QFileInfo info(path);
    // An empty path, a missing file and an empty file all give 0, so the result does not tell
    // whether the file exists.
    return info.exists() ? std::uint64_t(std::max<qint64>(0, info.size())) : 0;
}

std::unique_ptr<CAlbumManager> CDlgOpenAlbum::readAlbumInfo(const QString& path)
{
    return FOLUnarchiver().unarchiveAlbumForLists(path);
}

// --- running --------------------------------------------------------------------------

void CDlgOpenAlbum::runModal()
{
    m_closing = false;
    // Done on each run because the dialog object is shared: the import mode, the preferences and
    // the albums on disk may differ from last time.
    initializeOpenDialog();
    exec();
}

void CDlgOpenAlbum::createThumbnailList()
{
    // Made anew on each run, since the style depends on the import mode, which can change between
    // two runs.
    delete m_ctrl;
    _tThumbinfo info;
    info.nThumbWidth = info.nThumbHeight = 100;
    info.dwStyle = importMode() ? 0x0A58 : 0x0A1A;
    info.clrBack = QColor::fromRgbF(0.745f, 0.745f, 0.745f);
    info.clrImageBack = Qt::darkGray;
    info.clrText = Qt::white;
    info.clrSelection = QColor::fromRgbF(0.22f, 0.46f, 0.84f);
    info.bAppIcon = 0xFFFFFFFF;
    info.nBmpId = 0xFFFFFFFF;
    m_ctrl = new FOLThumbListCtrl(m_ThumbnailBox);
    m_ctrl->createThumbsCtrl(m_ThumbnailBox, &info, QStringLiteral("_thumbs"), 0);
    m_ctrl->setExtensions(QStringLiteral("xpg"), false);
    m_ctrl->setBorderColor(Qt::gray, 1);
    // The layout of an earlier run is still installed, and Qt does not put a second one on a
    // widget that has one. It must go before the new box is made.
    if (auto* layout = m_ThumbnailBox->layout())
        delete layout;
    auto* box = new QVBoxLayout(m_ThumbnailBox);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(m_ctrl);
    // A double click on a page acts as OK.
    connect(m_ctrl->getThumbnailMatrix(), &FOLMacThumbnailMatrix::ThumbDoubleClickedNotification, this,
            [this](int, const QString&) { onDlgopenlbmBtnOk(); });
}

void CDlgOpenAlbum::initializeOpenDialog()
{
    FOLController* c = controller();
    if (!c)
        return;
    CAppInfo& info = c->appInfo();
    // In import mode this title is replaced again further down.
    if (c->blisAddmorePdt)
        setWindowTitle(tr_(c->m_parentAlbumMode ? "Parent Album" : "IDS_STR_LNK_ADD_MORE_PRODUCTS"));
    else
        setWindowTitle(tr_("IDS_TOOLBAR_OPEN_TITLE"));
    // Has to come before the lists are filled, because the selection handlers called below work on
    // m_ctrl.
    createThumbnailList();
    const bool import = importMode();
    // Several albums can be chosen only for import, where addInfoOfSelectedAlbums() goes through
    // all of them; opening takes a single one.
    m_AlbumListTable->setSelectionMode(import ? QAbstractItemView::ExtendedSelection
                                              : QAbstractItemView::SingleSelection);
    m_btnInsert->setVisible(import);
    m_btnWithPhoto->setVisible(import);
    m_btnUsedPhotoIndicator->setVisible(import);
    btnDelete->setEnabled(!import);
    otlBackToNew->setVisible(!import);

    m_CategoryList->set_nThumbMode(5);
    m_CategoryList->populateDrawerFromSerialize();
    // The stored row may lie beyond a list that has become shorter. With 4 rows in the list, 0 to
    // 2 are accepted and 3 or more falls back to 0, as does a missing preference.
    int drawer = info.getPrefrenceInfo(QStringLiteral("Last Album Drawer")).isValid()
        ? info.getPrefrenceInfo(QStringLiteral("Last Album Drawer")).toInt()
        : 0;
    // The last row makes a new category: never chosen here.
    if (drawer < 0 || drawer >= m_CategoryList->count() - 1)
        drawer = 0;
    if (m_CategoryList->count() > 1)
        m_CategoryList->setSelectedByIndex(drawer);
    // Called directly, so that the album list is filled even if the list box reports no change of
    // selection.
    onSelchangeLstAlbumFolder();

    QString name = info.getPrefrenceInfo(QStringLiteral("Last Album Name")).toString();
    // The name is preferred to the stored index because it still finds the album after others were
    // added or deleted. Without a name the index is used, with 0 in place of one outside the list,
    // and the name found is stored for next time.
    if (name.isEmpty() && !m_AlbumList.isEmpty()) {
        int last = info.getPrefrenceInfo(QStringLiteral("Last Album")).toInt();
        if (last < 0 || last >= m_AlbumList.size())
            last = 0;
        name = m_AlbumList.at(last);
        info.setPrefrenceInfo(QStringLiteral("Last Album Name"), name);
    }
    // indexOf() gives -1 for an album that is gone, and std::max turns that into the first row.
    // Setting the row raises the table's signal, which fills the summary and the thumbnails used
    // below.
    if (!m_AlbumList.isEmpty())
        selectAlbumRow(std::max(0, int(m_AlbumList.indexOf(name))));
    onSelchangeLstAlbum();

    if (import) {
        setWindowTitle(tr_("IDS_DLGOPENLBM_TITLE"));
        m_btnWithPhoto->setChecked(false);
        m_btnInsert->setChecked(false);
        if (m_btnUsedPhotoIndicator->isChecked())
            m_ctrl->selectAllCells();
    }
    m_ctrl->deSelectAll();
    // The remembered page counts only if the album shown has that many thumbnails. With 5
    // thumbnails, a stored 7 falls back to 0; with none, nothing is selected.
    const QVariant page = info.getLastSelInfo(QStringLiteral("Last Album Page"));
    const int first = page.isValid() ? page.toInt() : 0;
    if (first >= 0 && first < m_ctrl->getTotalCount())
        m_ctrl->selectItem(first, first, true);
    else if (m_ctrl->getTotalCount() > 0)
        m_ctrl->selectItem(0, 0, true);
}

// --- categories and albums ------------------------------------------------------------------

void CDlgOpenAlbum::onSelchangeLstAlbumFolder()
{
    const int index = m_CategoryList->selectedItemIndex();
    FOLController* c = controller();
    // No selection and the last row, which stands for a new category, both drop the current
    // category, so nothing later works in the folder of the previous one.
    if (index < 0 || !c || index >= m_CategoryList->count() - 1) {
        m_ptrCatInfo.reset();
        populateAlbumNames(QString());
        return;
    }
    m_CategoryList->set_nThumbMode(5);
    m_ptrCatInfoGrp = c->appInfo().getCategoryGrp(CAppInfo::kProjects);
    // The category is found by its displayed name, not by its row. The lookup may give null, and
    // categoryFolder() then returns an empty string.
    m_ptrCatInfo = m_ptrCatInfoGrp ? m_ptrCatInfoGrp->getCatInfoFromName(m_CategoryList->selectedItemText()) : nullptr;
    if (m_ptrCatInfo)
        c->appInfo().setPrefrenceInfo(QStringLiteral("NewCatOpenAlbumPath"), m_ptrCatInfo->m_szPath);
    if (m_ptrCatInfoGrp) {
        m_ptrCatInfoGrp->setLastSelIdx(index);
        m_ptrCatInfoGrp->setLastSelFile(m_ptrCatInfo ? m_ptrCatInfo->m_szPath : QString(""));
    }
    populateAlbumNames(categoryFolder());
}

void CDlgOpenAlbum::populateAlbumNames(const QString& folder)
{
    // Refilling the table could raise itemSelectionChanged and run populateInformation() while the
    // table and m_AlbumList still disagree.
    const QSignalBlocker quiet(m_AlbumListTable);
    // Row n of the table is entry n of this list. The other methods use a table row as an index
    // into it, so the two must be changed together.
    m_AlbumList = FOLAlbumNamesInFolder(folder);
    m_AlbumListTable->clear();
    m_AlbumListTable->addItems(m_AlbumList);
    m_AlbumListTable->clearSelection();
    if (m_ctrl)
        m_ctrl->clear();
    // No album is chosen in the new list: the summary describes none.
    for (QLabel* field : {txtName, txtFileSize, txtPath, txtPages, txtPhotos, txtDPI, txtPageSize})
        if (field)
            field->clear();
}

QString CDlgOpenAlbum::categoryFolder() const
{
    return m_ptrCatInfo ? m_ptrCatInfo->m_szPath : QString();
}

QString CDlgOpenAlbum::albumPath(const QString& name) const
{
    // A folder "/Albums/Trips" and the name "Rome" give "/Albums/Trips/Rome" plus the extension.
    // The same path without the extension is the album's page folder.
    return categoryFolder() + QLatin1Char('/') + name + albumExtension();
}

int CDlgOpenAlbum::selectedRow() const
{
    const QList<QListWidgetItem*> selected = m_AlbumListTable->selectedItems();
    // With several albums selected in import mode this is the first item Qt reports, which need
    // not be the topmost row.
    return selected.isEmpty() ? -1 : m_AlbumListTable->row(selected.constFirst());
}

void CDlgOpenAlbum::selectAlbumRow(int row)
{
    if (row < 0 || row >= m_AlbumListTable->count())
        return;
    // Clearing first makes the selection change even when this row was already chosen, so
    // populateInformation() runs again for it.
    m_AlbumListTable->clearSelection();
    m_AlbumListTable->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    m_AlbumListTable->scrollToItem(m_AlbumListTable->item(row));
}

void CDlgOpenAlbum::onSelchangeLstAlbum()
{
    // Without a chosen album the pages of the previous one must not stay on show.
    if (selectedRow() < 0) {
        m_ctrl->clear();
        return;
    }
    // The indicator box is about whole albums, so all pages are shown as selected while it is
    // ticked.
    if (m_btnUsedPhotoIndicator->isChecked() && importMode())
        m_ctrl->selectAllCells();
}

// --- the summary ---------------------------------------------------------------------

void CDlgOpenAlbum::populateInformation()
{
    const int row = selectedRow();
    // A cleared selection also arrives here and leaves the summary alone; populateAlbumNames() is
    // what empties the fields.
    if (row < 0)
        return;
    const QString folder = categoryFolder();
    const QString name = m_AlbumList.value(row);
    const QString path = albumPath(name);
    if (!QFileInfo(path).isReadable() || !QFileInfo(path).isFile())
        return;
    // Measured on the album's folder, whose path has no extension, not on the album file in path.
    const std::uint64_t bytes = FOLFolderFileBytes(folder + QLatin1Char('/') + name);
    std::unique_ptr<CAlbumManager> summary = readAlbumInfo(path);
    if (!summary) {
        populateThumbnails(nullptr);
        return;
    }
    // The album is where its file is (it may have been moved or renamed since it was
    // written). Pages whose files are gone are left out of what is shown; the file stays.
    summary->setProjPath(folder);
    summary->setProjName(name);
    const QString pageExt = tr_("IDS_PAGEFILE_EXT");
    const QString pageFolder = summary->getPageFolder();
    // The pages as the album designer counts them (its page label): a spread of a panoramic
    // album holds two, the cover none.
    const bool panoramic = summary->isPanaromic(), cover = summary->hasCoverPage();
    const bool right = summary->isFirstPagePosInRight();
    // The number of entries a panoramic album has when complete. For 20 pages starting on the
    // right, with a cover, this is 10 + 1 + 1 = 12, so entries run from 0 to 11.
    const int spreads = summary->noOfPages() / 2 + (right ? 1 : 0) + (cover ? 1 : 0);
    // In that album of 12 entries the cover counts 0, entries 1 and 11 are single pages, and the
    // nine between them count 2 each: 0 + 1 + 18 + 1 gives the 20 pages again. In an album that is
    // not panoramic each entry but the cover counts 1.
    const auto pagesOfEntry = [&](int entry) {
        if (cover && entry == 0)
            return 0;
        if (!panoramic)
            return 1;
        const int first = cover ? 1 : 0;
        return right && (entry == first || entry == spreads - 1) ? 1 : 2;
    };
    int pages = 0;
    // i is the place in the shrinking list and entry the place in the album as it was written. If
    // the page at 1 is missing, the next one moves to i = 1 but is still counted as entry 2, so a
    // gap does not turn a spread into a single page.
    for (int i = 0, entry = 0; i < summary->getNoOfAlbumPages(); ++entry) {
        if (QFileInfo::exists(pageFolder + QLatin1Char('/') + summary->getPageNameFromLst(i) + pageExt)) {
            pages += pagesOfEntry(entry);
            ++i;
        } else {
            // The following entry slides into place i, so i must not advance here.
            summary->removePageEntry(i);
        }
    }

    txtName->setText(name + albumExtension());
    txtFileSize->setText(FOLSummaryFileSize(bytes));
    txtPath->setText(folder);
    txtPages->setText(QString::number(pages));
    txtPhotos->setText(QString::number(summary->getNoOfPhotosUsedInAlbum()));
    txtDPI->setText(QString::number(summary->getDPI()));
    const auto size = FOLSummarySize(summary->getAlbumUnit(), summary->getAlbumWidth(), summary->getAlbumHeight(),
                                     summary->getDPI(), summary->noOfPages());
    // When no size can be worked out, the album's own description is shown instead.
    txtPageSize->setText(size ? FOLSummarySizeText(*size, tr_(size->labelKey.toLatin1().constData()))
                              : summary->getDescription());
    populateThumbnails(summary.get());
}

void CDlgOpenAlbum::populateThumbnails(const CAlbumManager* summary)
{
    // Cleared before the checks, so a null summary leaves an empty list rather than the previous
    // album's pages.
    m_ctrl->clear();
    FOLController* c = controller();
    if (!summary || !c)
        return;
    const bool panoramic = summary->isPanaromic();
    // Counted in spreads for a panoramic album: 20 pages starting on the right give 11, and a
    // cover makes it 12. Other albums count their list entries.
    int pages = panoramic ? summary->noOfPages() / 2 + (summary->isFirstPagePosInRight() ? 1 : 0)
                          : summary->getNoOfAlbumPages();
    if (summary->hasCoverPage())
        ++pages;
    m_ctrl->setAlbDict({{QStringLiteral("ISPANAROMIC"), panoramic},
                        {QStringLiteral("HASCOVERPAGE"), summary->hasCoverPage()},
                        {QStringLiteral("TOTALPAGES"), pages},
                        {QStringLiteral("ISTEMPLATE"), false},
                        {QStringLiteral("FIRSTPAGEPOSITION"), summary->isFirstPagePosInRight()}});
    m_ctrl->setOpenAlbum(true);
    const QString ext = QString::fromStdString(c->getPageExt());
    int added = 0;
    for (int i = 0; i < summary->getNoOfAlbumPages(); ++i) {
        const QString path = summary->getPagePath(i, ext);
        if (!QFileInfo::exists(path))
            continue;
        // Thumbnails are numbered without gaps even if a page file is skipped, so a thumbnail's
        // number is not a reliable album index.
        m_ctrl->addFromDir(path, added++, true, false, 0);
        // Recorded as soon as the album is shown, not only when it is opened with OK.
        if (i == 0)
            c->writeProfileString("Talbrook", "RecentProjectFile", path.toStdString());
    }
    if (m_ctrl->getTotalCount() > 0 && !m_ctrl->isItemSelected(0))
        m_ctrl->selectItem(0, 0, true);
}

std::vector<int> CDlgOpenAlbum::selectedThumbnails() const
{
    std::vector<int> selected;
    // The search starts behind the number passed in, so -1 lets item 0 be found. A negative result
    // ends the loop.
    for (int i = m_ctrl->getNextSelectedItem(-1); i >= 0; i = m_ctrl->getNextSelectedItem(i))
        selected.push_back(i);
    return selected;
}

// --- check boxes ----------------------------------------------------------------------------

void CDlgOpenAlbum::onBnClickedDlgopenlbmChkCurrentpage()
{
    // The indicator box had selected all pages, so the choice goes back to the first one. If the
    // box was already off, the user's own choice of pages is kept.
    if (m_btnUsedPhotoIndicator->isChecked()) {
        m_ctrl->deSelectAll();
        if (m_ctrl->getTotalCount() > 0)
            m_ctrl->selectItem(0, 0, true);
    }
    m_btnUsedPhotoIndicator->setChecked(false);
    // OK reads this flag to choose between copying pages and collecting file lists, so it has to
    // follow the indicator box.
    if (FOLController* c = controller())
        c->g_blImportAlbum = false;
}

void CDlgOpenAlbum::onBnClickedDlgopenlbmChkWithphoto()
{
    // Both page options exclude the indicator box in the same way, but not each other: they can be
    // ticked together.
    onBnClickedDlgopenlbmChkCurrentpage();
}

void CDlgOpenAlbum::onBnClickedDlgopenlbmChkIndicateusedphotos()
{
    m_btnInsert->setChecked(false);
    m_btnWithPhoto->setChecked(false);
    const bool on = m_btnUsedPhotoIndicator->isChecked();
    if (FOLController* c = controller())
        c->g_blImportAlbum = on;
    if (on) {
        m_ctrl->selectAllCells();
    } else {
        m_ctrl->deSelectAll();
        if (m_ctrl->getTotalCount() > 0)
            m_ctrl->selectItem(0, 0, true);
    }
}

// --- OK ------------------------------------------------------------------------------------

void CDlgOpenAlbum::onDlgopenlbmBtnOk()
{
    FOLController* c = controller();
    if (!c)
        return;
    c->m_blIsTemplateMode = false;
    // The basket file is kept only while products are being added or in parent album mode.
    if (!c->m_parentAlbumMode && !c->blisAddmorePdt)
        QFile::remove(QString::fromStdString((c->getApplicationPath() / "MyBasket.xml").string()));
    if (!importMode()) {
        // A false result keeps the dialog open for another choice. The two import branches go on
        // to completion() whatever they managed to add.
        if (!openMode())
            return;
    } else if (c->g_blImportAlbum) {
        addInfoOfSelectedAlbums();
        // completion() skips this refresh while g_blImportAlbum is set, so it is done here, once
        // the lists have been collected.
        c->refreshRedIndicatorsCtrl();
    } else {
        // The pages go into the open album, whether or not one of its pages is shown.
        importPages();
    }
    completion();
}

bool CDlgOpenAlbum::openMode()
{
    FOLController* c = controller();
    const int row = selectedRow();
    const QString name = row >= 0 ? m_AlbumList.value(row) : QString();
    const QString path = row >= 0 ? albumPath(name) : QString();
    // If the user unselected everything, the first page is taken, so an album with thumbnails has
    // a page to open.
    if (m_ctrl->getSelectedItemCount() == 0 && m_ctrl->getTotalCount() > 0)
        m_ctrl->selectItem(0, 0, true);
    if (path.isEmpty())
        return false;
    // The album is read again with the full reader. The summary's copy came from
    // unarchiveAlbumForLists() and has had its missing pages removed, so it cannot serve as the
    // open album.
    FOLUnarchiver reader;
    std::unique_ptr<CAlbumManager> album =
        QFileInfo(path).isFile() && QFileInfo(path).isReadable() ? reader.unarchiveAlbum(path) : nullptr;
    if (!album) {
        alert(this, FOLMac_Edtr_Alert::text(QStringLiteral("IDS_OPENALBUM_FAILED"), QDir::toNativeSeparators(path)));
        return false;
    }
    // Path and name come from where the file was found, as in the summary, so an album that was
    // moved or renamed finds its pages.
    album->setProjPath(categoryFolder());
    album->setProjName(name);
    // The controller owns the album from here on and the local pointer is empty, so the rest works
    // through albumData().
    c->setAlbumData(std::move(album));
    CAlbumManager& open = *c->albumData();
    const bool userDefined = CAlbumConfigData::sharedInstance().GetProductMode() == 5;
    CAlbumSetupState::sharedInstance().m_blUserDefined = userDefined;
    DlgAlbumPageController::sharedInstance()->m_blUserDefined = userDefined;

    // Each chosen page opens at its own place in the album: a page whose file is missing
    // has no thumbnail, so thumbnails and album pages are matched by their files.
    const QString ext = QString::fromStdString(c->getPageExt());
    for (int thumb : selectedThumbnails()) {
        QString text;
        m_ctrl->getItemText(thumb, &text);
        // Comparing QFileInfo objects instead of strings lets two spellings of the same path
        // match. A thumbnail without a match opens nothing.
        for (int i = 0; i < open.getNoOfAlbumPages(); ++i)
            if (QFileInfo(open.getPagePath(i, ext)) == QFileInfo(text)) {
                c->openPage(i);
                break;
            }
    }
    FOLStoryBoardController* storyBoard = FOLStoryBoardController::sharedStoryBoardController();
    storyBoard->setController(c);
    storyBoard->fillFromAlbum(open);
    for (int i = open.getNoFavPhotosInAlbum() - 1; i >= 0; --i)
        c->onUpdateFavourites(open.getAtOfFavFileName(i), false);
    // Cleared so that completion() refreshes the indicators for the album just opened.
    c->g_blImportAlbum = false;
    if (c->oFlagOpen) {
        FOLMacInfoPanelController* panel = FOLMacInfoPanelController::sharedInfoPanelController();
        panel->setEditToZero();
        panel->enableControls(false);
        panel->setControlPosition();
    }
    return true;
}

void CDlgOpenAlbum::importPages()
{
    FOLController* c = controller();
    CAlbumManager* album = c->albumData();
    if (!album)
        return;
    // Each imported page opens in front; the pages still go at the end or after the page
    // that was in front when OK was pressed, there each at the same place, the last chosen
    // first, so they keep their order. The cover and a book's single first and closing
    // pages keep their places.
    const bool insert = m_btnInsert->isChecked();
    // With no page window the current page is the one chosen in the strip, else the one
    // last shown.
    int current = album->getIndex(c->getActiveDoc());
    // A negative index means the active document is no page of this album. The remembered index is
    // clamped because it may lie past the end: with 6 pages, 9 becomes 5, and with no pages it
    // becomes 0.
    if (current < 0) {
        current = FOLStoryBoardController::sharedStoryBoardController()->m_LstCtrlAlbumPages->getNextSelectedItem(-1);
        if (current < 0)
            current = std::clamp(c->m_nCurrentAlbIdx, 0, std::max(0, album->getNoOfAlbumPages() - 1));
    }
    // Worked out once, before the loop, because the pages opened there would change which one is
    // current.
    const int insertAt = FOLNewPageIndex(*album, current + 1);
    // Inserting A, B and C at place 3 takes C first, then B, then A, each at 3. Each one pushes
    // the earlier ones back, which leaves A, B, C at 3, 4 and 5.
    for (int thumb : FOLImportOrder(selectedThumbnails(), insert)) {
        QString path;
        m_ctrl->getItemText(thumb, &path);
        // The end is asked for again each time, as the album grows with each page; the place for
        // inserting stays fixed.
        const int index = insert ? insertAt : FOLNewPageIndex(*album, album->getNoOfAlbumPages());
        // A refused, uncopied or unreadable page stops the import. The pages already added stay
        // and are saved below.
        if (!addPagesToAlbum(path, index))
            break;
    }
    if (!saveProject(*album))
        alert(this, album->lastSaveError());
    // Pages inserted before open ones move those on: their windows take their new numbers.
    FOLRetitleAlbumWindows();
    c->m_blImportPages = false;
}

bool CDlgOpenAlbum::addPagesToAlbum(const QString& sourcePath, int index)
{
    FOLController* c = controller();
    CAlbumManager* album = c->albumData();
    // An empty path is passed over, not treated as a failure: true lets importPages() go on with
    // the next page.
    if (sourcePath.isEmpty() || !album)
        return true;
    // The product's page limit holds for imported pages as for every other road.
    if (FOLTemplateController* templates = FOLTemplateController::sharedTemplateController();
        templates && templates->refusesMorePages())
        return false;
    c->m_nCurrentAlbIdx = index;
    // A fresh name: the page taking the album's next number must not overwrite a file the
    // album folder already holds.
    const QString ext = QString::fromStdString(c->getPageExt());
    // The number is raised after each try. Starting at 7 with files for 7 and 8 on disk, the loop
    // ends with the name for 9.
    int number = album->getLastPageNo();
    QString newPath;
    do
        newPath = album->getPageFolder() + QLatin1Char('/') + CAlbumManager::getPageName(number++) + ext;
    while (QFileInfo::exists(newPath));
    // QFile::copy() does not overwrite, so it also fails if the name has been taken since the loop
    // above.
    if (!QFile::copy(sourcePath, newPath)) {
        alert(this, FOLMac_Edtr_Alert::text(QStringLiteral("IDS_IMPORTPAGE_FAILED"), QDir::toNativeSeparators(sourcePath)));
        return false;
    }
    // The copy inherits the source's permissions, and a read-only source would give a page that
    // onSaveDocument() below cannot write.
    QFile::setPermissions(newPath, QFile::permissions(newPath) | QFileDevice::WriteOwner);
    // The copy is read as a page file; the import flag makes it a new entry of the album.
    c->setDocName(newPath);
    c->m_blIsNew = false;
    // Counted as every added page is, before its window titles itself.
    c->countPageEntries(1);
    // Applies to the one newDocument() call and is reset before the result is tested, so a failed
    // read cannot leave it set for the next document.
    c->m_importingWithoutPhotos = !m_btnWithPhoto->isChecked();
    FOLDocument* document = c->documentController().newDocument();
    c->m_importingWithoutPhotos = false;
    if (!document) {
        // The page reader has said why; what it could not read does not stay in the album.
        c->countPageEntries(-1);
        QFile::remove(newPath);
        return false;
    }
    // Has to come before onSaveDocument(), so that the page file is written with the photos
    // already replaced.
    if (!m_btnWithPhoto->isChecked())
        document->replaceWithHVPhoto();
    FOLStoryBoardController::sharedStoryBoardController()->m_LstCtrlAlbumPages->addFromDir(newPath, index, true, false, 0);
    album->setActivePg(index, false);
    document->m_blTemplateFlag = false;
    // A failed save is reported but does not end the import: the copied file and its place in the
    // album stay.
    if (!document->onSaveDocument(newPath, false))
        alert(this, FOLMac_Edtr_Alert::text(QStringLiteral("IDS_PAGE_SAVE_FAILED"), QDir::toNativeSeparators(newPath)));
    addTempaltesToAlbum(sourcePath, newPath);
    // The imported page's pictures are now used by the album.
    for (const auto& object : document->getObjects()) {
        if (object->objectKind() != PaintObjectKind::Photo)
            continue;
        const auto& photo = static_cast<const CPaintPhoto&>(*object);
        const QString file = QString::fromStdString(photo.getPhotoFileName());
        // For these photos the frame and mask files are listed too, if they have any. The picture
        // itself is added with false only when pages are imported with their photos.
        if (photo.m_nPaintImg == 0) {
            for (const PaintPropertyId id : {PROP_FRAME_FILE, PROP_ALPHA_MASK_FILE}) {
                const std::string extra = photo.getStringPropertyValue(id);
                if (!extra.empty())
                    album->addToFileList(QString::fromStdString(extra), false);
            }
            if (m_btnWithPhoto->isChecked() && !file.isEmpty())
                album->addToFileList(file, false);
        }
        album->addToFileList(file, true);
    }
    return true;
}

void CDlgOpenAlbum::addTempaltesToAlbum(const QString& sourcePath, const QString& newPagePath)
{
    CAlbumManager* album = controller()->albumData();
    // An album file lies beside its page folder, so a page in "/Albums/Trips/Rome" leads to
    // "/Albums/Trips/Rome.xlb".
    const QString sourceAlbum = QFileInfo(sourcePath).absolutePath() + QStringLiteral(".xlb");
    std::unique_ptr<CAlbumManager> source = FOLUnarchiver().unarchiveAlbumForLists(sourceAlbum);
    if (!album || !source || source->getNoOfAlbumPages() == 0)
        return;
    // The source album holds two parallel lists: false reads the page paths, true the entry that
    // belongs to each. The page is looked up in the first, ignoring case, and the last match wins.
    int position = -1;
    for (int p = 0; p < source->getNoOfAlbumPages(); ++p)
        if (source->getAtForTemplateIndication(false, p).compare(sourcePath, Qt::CaseInsensitive) == 0)
            position = p;
    if (position < 0)
        return;
    // Both lists get one entry each, which keeps their positions paired. Adding to only one would
    // shift the pairs that follow.
    album->addTailForTemplateIndication(true, source->getAtForTemplateIndication(true, position));
    album->addTailForTemplateIndication(false, newPagePath);
}

void CDlgOpenAlbum::addInfoOfSelectedAlbums()
{
    FOLController* c = controller();
    // Looked up again from the current selection, because categoryFolder() below builds the paths
    // from m_ptrCatInfo.
    if (m_CategoryList->selectedItemIndex() >= 0) {
        m_ptrCatInfoGrp = c->appInfo().getCategoryGrp(CAppInfo::kProjects);
        m_ptrCatInfo = m_ptrCatInfoGrp ? m_ptrCatInfoGrp->getCatInfoFromName(m_CategoryList->selectedItemText()) : nullptr;
    }
    for (QListWidgetItem* item : m_AlbumListTable->selectedItems()) {
        const QString path = categoryFolder() + QLatin1Char('/') + item->text() + QStringLiteral(".xlb");
        // An album that cannot be read is passed over without a message, and the others are still
        // collected.
        if (std::unique_ptr<CAlbumManager> album = FOLUnarchiver().unarchiveAlbumForLists(path))
            album->add_FileList_Data_To_ImportList(c->g_ImportAlbumList);
    }
}

void CDlgOpenAlbum::completion()
{
    FOLController* c = controller();
    CAppInfo& info = c->appInfo();
    restoreLibraryKind(info);
    if (!c->g_blImportAlbum)
        c->refreshRedIndicatorsCtrl();
    const int row = selectedRow();
    // With no album selected, the name stored earlier stays.
    if (row >= 0)
        info.setPrefrenceInfo(QStringLiteral("Last Album Name"), m_AlbumList.value(row));
    // Read back by initializeOpenDialog(), which checks it against the rows that exist then.
    info.setPrefrenceInfo(QStringLiteral("Last Album Drawer"), m_CategoryList->selectedItemIndex());
    if (CAlbumManager* album = c->albumData())
        album->setSavedFile(true);
    // accept() does not pass through reject(), so the clean-up is called here.
    windowWillClose();
    accept();
}

// --- delete, back, close ----------------------------------------------------------------------

void CDlgOpenAlbum::onDlgopenlbmBtnDelete()
{
    const int row = selectedRow();
    if (row < 0 || !m_ptrCatInfo)
        return;
    // 0 is the place of "Yes" in the button list; any other answer deletes nothing.
    if (FOLMac_Edtr_Alert::ask(this, tr_("IDS_DELETE_ALBUM_MSG"), {QStringLiteral("Yes"), QStringLiteral("No")}) != 0)
        return;
    const QString name = m_AlbumList.value(row);
    // Taken before the list is refilled, because FOLRowAfterDelete() is given the length the list
    // had before.
    const int count = m_AlbumList.size();
    // Only this album's own file and page folder go, and only when its name cannot lead
    // outside the category folder.
    bool removed = false;
    // The page thumbnails let go of the album's folder first: their cache's last writes
    // would otherwise land in it while it is removed, and leave it behind.
    m_ctrl->clearAndWaitForWrites();
    if (CAlbumManager::isSafeFileName(name)) {
        QDir pages(categoryFolder() + QLatin1Char('/') + name);
        // Only a real folder is emptied. Where the name is a link, just the link is removed and
        // its target stays.
        if (QFileInfo(pages.path()).isDir() && !QFileInfo(pages.path()).isSymLink())
            pages.removeRecursively();
        else if (QFileInfo(pages.path()).isSymLink())
            QFile::remove(pages.path());
        // Success is judged by the album file alone, not by the page folder. A name that fails the
        // check leaves removed false and ends in the alert.
        removed = QFile::remove(albumPath(name));
    }
    if (!removed)
        alert(this, FOLMac_Edtr_Alert::text(QStringLiteral("IDS_DELETE_ALBUM_FAILED"),
                                            QDir::toNativeSeparators(albumPath(name))));
    m_CategoryList->setSelectedByIndex(m_CategoryList->selectedItemIndex());
    // Reads the folder again after success and failure alike, so the table follows what is on
    // disk.
    onSelchangeLstAlbumFolder();
    if (removed && !m_AlbumList.isEmpty()) {
        // The upper limit keeps the row inside the shorter list: with 3 albums left, the highest
        // row is 2.
        selectAlbumRow(std::min(FOLRowAfterDelete(row, count), int(m_AlbumList.size()) - 1));
        onSelchangeLstAlbum();
    }
}

void CDlgOpenAlbum::onBackToNewAlbum()
{
    // The dialog is closed first, so the import flag is cleared and the library kind restored
    // before the new album command runs.
    onDlgopenlbmBtnCancel();
    if (FOLController* c = controller())
        FOLNewAlbumCommand(*c);
}

void CDlgOpenAlbum::onDlgopenlbmBtnCancel()
{
    reject();
}

void CDlgOpenAlbum::reject()
{
    // QDialog calls reject() for the Escape key as well, so that way out gets the same clean-up as
    // the close button.
    windowWillClose();
    QDialog::reject();
}

void CDlgOpenAlbum::closeEvent(QCloseEvent* event)
{
    // QDialog::closeEvent() calls reject() on a visible dialog, so windowWillClose() can run
    // twice. The second run sets the same values again and changes nothing.
    windowWillClose();
    QDialog::closeEvent(event);
}

void CDlgOpenAlbum::windowWillClose()
{
    FOLController* c = controller();
    if (!c)
        return;
    restoreLibraryKind(c->appInfo());
    // The flag is good for one run. Left set, it would bring the dialog up in import mode the next
    // time an album is to be opened.
    c->m_blImportPages = false;
}
