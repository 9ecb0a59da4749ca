/*
 * Lets the user browse saved slideshows by category, read their album details, and play, delete or
 * mail the selected one. Choosing a category refills both the thumbnail list and m_items, which
 * must stay index-aligned because Play, Delete and Mail turn the selected thumbnail into an index
 * into m_items. Play and Mail first check that the slideshow is still on the disk, and one that is
 * gone is dropped from both. Mailing runs in the background: a movie is attached directly, a
 * bundle is first zipped by a separate process, and m_bMailing keeps a second mail from starting
 * until the first has ended.
 */
#include "CDlgSlideShowPlay.h"

#include "CAppInfo.h"
#include "CCategoryInfo.h"
#include "FOLController.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLMailHandOff.h"
#include "FOLMailRules.h"
#include "FOLMainWindows.h"
#include "FOLSlideShowLists.h"
#include "FOLSlideShowShow.h"
#include "FOLThumbListCtrl.h"
#include "FOLMacThumbnailMatrix.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>

namespace fs = std::filesystem;

namespace {

QString tr_(const char* key) { return FOLMac_Edtr_Alert::text(QLatin1String(key)); }
QString qpath(const fs::path& p) { return QString::fromStdString(p.string()); }

// Empty: the desktop shows the slideshow.
CDlgSlideShowPlay::Launcher& launcher()
{
    // One launcher shared by all dialogs of the process; being a function-local static, it is
    // built on first use, so setLauncher may be called before any dialog exists.
    static CDlgSlideShowPlay::Launcher open;
    return open;
}

void errorAlert(QWidget* parent, const char* key) { FOLMac_Edtr_Alert::runError(parent, QLatin1String(key)); }

}  // namespace

void CDlgSlideShowPlay::install(FOLMainWindows& windows)
{
    // The handler looks up the controller when the command fires, not at registration, and does
    // nothing if there is none. The dialog lives on the stack because exec returns only once it
    // has been closed.
    windows.menus().registerCommand("onSSPlay:", [](QAction*) {
        if (FOLController* controller = FOLController::sharedController()) {
            CDlgSlideShowPlay dialog(*controller);
            dialog.exec();
        }
    });
}

// The replacement holds for dialogs already open as well; passing an empty function brings the
// desktop back.
void CDlgSlideShowPlay::setLauncher(Launcher open) { launcher() = std::move(open); }

// Builds all widgets first and calls initializeDialog last, because that call already loads a
// category and ends in setButtons, which dereferences the three action buttons.
CDlgSlideShowPlay::CDlgSlideShowPlay(FOLController& controller, QWidget* parent)
    : QDialog(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("FOLMacDlgSlideShowPlay"));
    setWindowTitle(tr_("ID_MENU_FPlySldSo"));
    auto* grid = new QGridLayout(this);
    auto* categories = new QGroupBox(tr_("IDS_DLGOPENLBM_LBL_LBMFOLDER"), this);
    auto* categoriesLayout = new QVBoxLayout(categories);
    m_CategoryList = new QListWidget(categories);
    m_CategoryList->setObjectName(QStringLiteral("m_CategoryList"));
    categoriesLayout->addWidget(m_CategoryList);
    grid->addWidget(categories, 0, 0, 2, 1);

    m_ThumbnailBox = new QWidget(this);
    m_ThumbnailBox->setObjectName(QStringLiteral("m_ThumbnailBox"));
    m_ThumbnailBox->setMinimumSize(360, 260);
    grid->addWidget(m_ThumbnailBox, 0, 1, 2, 1);

    auto* info = new QGroupBox(tr_("IDS_DLGSSPLAY_GRP_SS"), this);
    auto* form = new QGridLayout(info);
    // Each row holds the address of a label member, so the loop below both creates the label and
    // stores it in the member. A new information line needs a row here and a setText in
    // PopulateInformation.
    const struct {
        const char* caption;
        QLabel** field;
        const char* name;
    } rows[] = {
        {"IDS_LBL_NAME", &txtAlbumName, "txtAlbumName"},
        {"IDS_PAGE_SSDIMENSIONS", &txtAlbumSize, "txtAlbumSize"},
        {"IDS_NO_OF_PAGES", &txtAlbumNoOfPages, "txtAlbumNoOfPages"},
        {"IDS_DLGOPENLBM_LBL_PHOTOS", &txtAlbumNoOfPhotos, "txtAlbumNoOfPhotos"},
        {"IDS_DLGSSPLAY_LBL_UNQPHOTOS", &txtAlbumNoOfUniqPhotos, "txtAlbumNoOfUniqPhotos"},
        {"IDS_DLGOPENLBM_LBL_PATH", &txtSlideShowPath, "txtSlideShowPath"},
        {"IDS_IG_Size", &txtSlideShowSize, "txtSlideShowSize"},
    };
    int row = 0;
    for (const auto& r : rows) {
        form->addWidget(new QLabel(tr_(r.caption), info), row, 0);
        *r.field = new QLabel(info);
        (*r.field)->setObjectName(QLatin1String(r.name));
        (*r.field)->setTextInteractionFlags(Qt::TextSelectableByMouse);
        (*r.field)->setMaximumWidth(260);
        (*r.field)->setWordWrap(true);
        form->addWidget(*r.field, row++, 1);
    }
    grid->addWidget(info, 0, 2);

    auto* buttons = new QHBoxLayout;
    const struct {
        QPushButton** button;
        const char* name;
        const char* title;
        void (CDlgSlideShowPlay::*action)();
    } actions[] = {
        {&otlPlay, "otlPlay", "ID_MENU_FPlySldSo", &CDlgSlideShowPlay::onDlgSSPlayBtnPlay},
        {&otlMail, "otlMail", "IDS_SS_MAIL", &CDlgSlideShowPlay::onDlgSSPlayBtnGenearteEmail},
        {&otlDelete, "otlDelete", "Delete", &CDlgSlideShowPlay::onDlgSSPlayBtnDelete},
        {&otlClose, "otlClose", "IDS_IG_Close", &CDlgSlideShowPlay::onDlgSSPlayBtnCancel},
    };
    for (const auto& a : actions) {
        *a.button = new QPushButton(tr_(a.title), this);
        (*a.button)->setObjectName(QLatin1String(a.name));
        buttons->addWidget(*a.button);
        connect(*a.button, &QPushButton::clicked, this, a.action);
    }
    grid->addLayout(buttons, 1, 2, Qt::AlignBottom);
    initializeDialog();
}

CDlgSlideShowPlay::~CDlgSlideShowPlay() = default;

// Creates the thumbnail list before anything else, since selectedItem and therefore setButtons
// read m_ctrl. The rest restores the category that was open last.
void CDlgSlideShowPlay::initializeDialog()
{
    m_ctrl = FOLCreateSlideShowList(m_ThumbnailBox, 18, QStringLiteral("vls mov"));
    m_ctrl->setSlideShowMode();
    connect(m_ctrl->getThumbnailMatrix(), &FOLMacThumbnailMatrix::ThumbClickedNotification, this,
            [this](int index, const QString&, int) { onClick(index); });
    // Selection can change without a click on a thumbnail, so the buttons follow this signal too;
    // the album information is only refreshed by onClick.
    connect(m_ctrl->getThumbnailMatrix(), &FOLMacThumbnailMatrix::ThumbSelectionChangedNotification, this,
            [this](int, const QString&, int) { setButtons(); });

    // Mail folders of earlier days were read by the mail program long ago; recent ones may
    // still be attached by a draft.
    FOLClearMailFolders(mailRoot());

    if (CCategoryInfoGrp* group = m_controller.appInfo().getCategoryGrp(CAppInfo::kSlideShows))
        for (const auto& category : group->list())
            if (category && CCategoryInfoGrp::isValidPath(category->m_szPath))
                m_CategoryList->addItem(category->m_szName);
    // A preference never stored converts to 0. A stored row outside the present list falls back to
    // the first one: with three categories left, a saved 5 becomes 0.
    int last = m_controller.appInfo().getPrefrenceInfo(QStringLiteral("Last SlideShow Drawer")).toInt();
    if (last < 0 || last >= m_CategoryList->count())
        last = 0;
    if (m_CategoryList->count() > 0)
        m_CategoryList->setCurrentRow(last);
    // The first load is done by hand and the signal connected only afterwards, so setCurrentRow
    // above does not load the category a second time. With no categories the row is -1 and the
    // call merely disables the buttons.
    onSelchangeLstCategoryList();
    connect(m_CategoryList, &QListWidget::currentRowChanged, this, [this] { onSelchangeLstCategoryList(); });
}

// Reloads the thumbnails for the current category, selects its first slideshow and remembers the
// choice for the next time the dialog opens.
void CDlgSlideShowPlay::onSelchangeLstCategoryList()
{
    const int index = m_CategoryList->currentRow();
    CCategoryInfoGrp* group = m_controller.appInfo().getCategoryGrp(CAppInfo::kSlideShows);
    if (index < 0 || !group) {
        setButtons();
        return;
    }
    const std::shared_ptr<CCategoryInfo> category = group->getCatInfoFromName(m_CategoryList->currentItem()->text());
    // Both are emptied together; old entries left in either one would shift the indices that link
    // them.
    m_ctrl->clear();
    m_items.clear();
    if (category) {
        m_controller.appInfo().setPrefrenceInfo(QStringLiteral("NewCatSlideShowPath"), category->m_szPath);
        AddAppToListCtrl(category->m_szPath);
        if (!m_items.empty()) {
            selectItem(0);
            group->setLastSelFile(szExePath);
        }
    }
    group->setLastSelIdx(index);
    m_controller.appInfo().setPrefrenceInfo(QStringLiteral("Last SlideShow Drawer"), index);
    setButtons();
}

// Fills the list and m_items in step. An item enters m_items only if the list took it, and the
// next position is the size of m_items: if the second of three items is refused, the third goes in
// at index 1 in both.
void CDlgSlideShowPlay::AddAppToListCtrl(const QString& folder)
{
    for (const FOLSlideShowItem& item : FOLListSlideShows(folder.toStdString()))
        if (m_ctrl->addFromDir(qpath(item.itemPath), int(m_items.size()), true, false, 0) >= 0)
            m_items.push_back(item);
}

// Gives an index that is valid for m_items, or -1 when nothing usable is selected, so callers need
// only test the sign before indexing.
int CDlgSlideShowPlay::selectedItem() const
{
    const int index = m_ctrl->getNextSelectedItem(-1);
    return index >= 0 && index < int(m_items.size()) ? index : -1;
}

// Selects by program what a user would click: earlier selections are removed first, and onClick is
// called directly so that the path, the information and the buttons follow. An index out of range
// changes nothing.
void CDlgSlideShowPlay::selectItem(int index)
{
    if (index < 0 || index >= int(m_items.size()))
        return;
    m_ctrl->deSelectAll();
    m_ctrl->selectItem(index, index, true);
    onClick(index);
}

// An index outside m_items leaves szExePath as it was, and the information is then read again for
// the earlier path.
void CDlgSlideShowPlay::onClick(int index)
{
    if (index >= 0 && index < int(m_items.size()))
        szExePath = qpath(m_items[size_t(index)].itemPath);
    PopulateInformation();
    setButtons();
}

// Finds the item again by comparing szExePath with the item paths, then reads its album
// information from the disk. The data members and labels are changed only after the read has
// succeeded.
void CDlgSlideShowPlay::PopulateInformation()
{
    if (szExePath.isEmpty())
        return;
    const auto found = std::find_if(m_items.begin(), m_items.end(),
                                    [&](const FOLSlideShowItem& i) { return qpath(i.itemPath) == szExePath; });
    // When stillThere returns false it has already erased the item, so found is no longer a valid
    // iterator and must not be touched after this return.
    if (found == m_items.end() || !stillThere(int(found - m_items.begin())))
        return;
    std::string error;
    const std::optional<AlbumInfo> info = FOLReadSlideShowItemInfo(*found, error);
    if (!info) {
        // The fields keep what they showed.
        errorAlert(this, "IDS_SS_READING_ERR");
        return;
    }
    projectName = QString::fromStdString(info->Name);
    albumSize = QString::fromStdString(info->Size);
    nNoOfPages = info->NoOfPages;
    nNoOfPhotos = info->NoOfPhotos;
    nNoOfUnqPhotos = info->NoOfUnqPhotos;
    txtAlbumName->setText(projectName);
    txtAlbumSize->setText(albumSize);
    txtAlbumNoOfPages->setText(QString::number(nNoOfPages));
    txtAlbumNoOfPhotos->setText(QString::number(nNoOfPhotos));
    txtAlbumNoOfUniqPhotos->setText(QString::number(nNoOfUnqPhotos));
    txtSlideShowPath->setText(qpath(found->slideshow));
    txtSlideShowSize->setText(QString::fromStdString(FOLSlideShowSizeText(FOLSlideShowSize(*found))));
}

// Called after each change of selection, list content or mailing state. Mail alone also depends on
// m_bMailing; Play and Delete stay available while a mail is being made.
void CDlgSlideShowPlay::setButtons()
{
    const bool selected = selectedItem() >= 0;
    otlPlay->setEnabled(selected);
    otlMail->setEnabled(selected && !m_bMailing);
    otlDelete->setEnabled(selected);
}

bool CDlgSlideShowPlay::stillThere(int index)
{
    // The list may be older than the disk: a slideshow moved or deleted meanwhile is named as
    // gone, rather than left for the player or the mailer to fail on, and leaves the list.
    const FOLSlideShowItem& item = m_items[size_t(index)];
    // The error_code overloads do not throw; a path that cannot be examined counts as gone. A
    // movie must be a regular file and a bundle a directory, so a directory that took a movie's
    // name fails too.
    std::error_code ec;
    if (item.isMovie ? fs::is_regular_file(item.slideshow, ec) : fs::is_directory(item.slideshow, ec))
        return true;
    const QString where = QDir::toNativeSeparators(qpath(item.slideshow));
    FOLMac_Edtr_Alert::run(this, FOLMac_Edtr_Alert::text(QStringLiteral("IDS_SS_GONE"), where), {"OK"},
                           QStringLiteral("Error"));
    // This erases the element that item refers to, so the message text has to be built before it.
    // Callers must likewise drop references into m_items when the result is false.
    dropItem(index);
    return false;
}

// Removes the same index from the list and from m_items to keep them aligned. Clearing szExePath
// makes the next PopulateInformation return at once instead of searching for the dropped item.
void CDlgSlideShowPlay::dropItem(int index)
{
    m_ctrl->deleteItem(index);
    m_items.erase(m_items.begin() + index);
    m_ctrl->deSelectAll();
    szExePath.clear();
    setButtons();
}

void CDlgSlideShowPlay::onDlgSSPlayBtnPlay()
{
    const int index = selectedItem();
    if (index < 0) {
        errorAlert(this, "IDS_SELECT_EXE_MSG");
        return;
    }
    if (!stillThere(index))
        return;
    const FOLSlideShowItem& item = m_items[size_t(index)];
    // With no launcher set, FOLShowSlideShow receives the dialog and its result is not examined
    // here; with one, a false result brings up the alert.
    if (!launcher())
        FOLShowSlideShow(qpath(item.slideshow), item.isMovie, this);
    else if (!launcher()(qpath(item.slideshow), item.isMovie))
        errorAlert(this, "IDS_SS_PLAY_ERR");
}

void CDlgSlideShowPlay::onDlgSSPlayBtnDelete()
{
    const int index = selectedItem();
    if (index < 0)
        return;
    // A copy, not a reference: the question below runs an event loop, and the item must stay
    // usable whatever happens to m_items meanwhile.
    const FOLSlideShowItem item = m_items[size_t(index)];
    const int answer =
        FOLMac_Edtr_Alert::ask(this, tr_("IDS_SS_DELETE_MSG") + qpath(item.slideshow.filename()), {"Yes", "No"});
    // The answer is the position of the pressed button, so 0 is Yes and anything else keeps the
    // slideshow.
    if (answer != 0)
        return;
    std::error_code ec;
    // Checked again because the disk may have changed while the question was open; the recursive
    // removal below runs only on the kind of entry that was listed.
    if (item.isMovie ? !fs::is_regular_file(item.slideshow, ec) : !fs::is_directory(item.slideshow, ec))
        return;
    // A bundle is removed with its whole content, a movie as a single file. On an error the row
    // stays in the list, because dropItem is reached only after success.
    fs::remove_all(item.slideshow, ec);
    if (ec) {
        errorAlert(this, "IDS_SS_DELETE_ERR");
        return;
    }
    dropItem(index);
}

QString CDlgSlideShowPlay::mailRoot() const
{
    return FOLMailFoldersRoot(qpath(m_controller.getApplicationPath()));
}

// Each call asks for a folder stamped with the present time; an empty result means that none could
// be made, and the caller has to stop.
QString CDlgSlideShowPlay::mailFolder()
{
    return FOLCreateMailFolder(mailRoot(), QDateTime::currentDateTime());
}

// Mails the selected slideshow in up to two background steps: zipping, for bundles only, and then
// the hand-over in mailAttachment. It returns while they run, so everything the callbacks need is
// captured by value rather than through item.
void CDlgSlideShowPlay::onDlgSSPlayBtnGenearteEmail()
{
    const int index = selectedItem();
    if (index < 0) {
        errorAlert(this, "IDS_SELECT_EXE_MSG");
        return;
    }
    // Needed besides the disabled button, since this method is public and can be called without a
    // click.
    if (m_bMailing)
        return;
    if (!stillThere(index))
        return;
    const FOLSlideShowItem& item = m_items[size_t(index)];
    // Whatever stops the mail, the user is told why and where the slideshow is, to send it by hand.
    const auto notSent = [this, shown = QDir::toNativeSeparators(qpath(item.slideshow))](const char* key) {
        FOLMac_Edtr_Alert::run(this, FOLMac_Edtr_Alert::text(QLatin1String(key), shown), {"OK"},
                               QStringLiteral("Error"));
    };
    if (!FOLMailHandOff().isAvailable()) {
        notSent("IDS_SS_NO_MAIL_TOOL");
        return;
    }
    // The name without its last extension serves as subject: Holiday.mov is mailed as Holiday.
    const QString subject = qpath(item.slideshow.stem());
    if (item.isMovie) {
        mailAttachment(qpath(item.slideshow), subject);
        return;
    }
    // A bundle goes as one zip file, made in a mail folder of its own as the e-mail
    // dialog's pages are; the program goes on while zip works.
    const QString folder = mailFolder();
    if (folder.isEmpty()) {
        errorAlert(this, "IDS_MSG_EMAILCONTL");
        return;
    }
    // The full file name is kept in front of .zip, so a bundle named Show.vls becomes
    // Show.vls.zip.
    const QString zip = folder + QStringLiteral("/") + qpath(item.slideshow.filename()) + QStringLiteral(".zip");
    setMailing(true);
    auto* zipper = new QProcess(this);
    // zip is given only the bundle's name and runs in its parent folder, so the archive holds
    // paths starting at the bundle and not the full path on this machine.
    zipper->setWorkingDirectory(qpath(item.slideshow.parent_path()));
    connect(zipper, &QProcess::errorOccurred, this, [this, zipper, notSent](QProcess::ProcessError e) {
        // A process that fails to start never emits finished, so it is cleaned up here. A crash
        // emits both signals and is left to the finished handler; otherwise the user would get two
        // alerts.
        if (e != QProcess::FailedToStart)
            return;
        zipper->deleteLater();
        setMailing(false);
        notSent("IDS_SS_NOT_ZIPPED");
    });
    connect(zipper, &QProcess::finished, this,
            [this, zipper, zip, subject, notSent](int code, QProcess::ExitStatus status) {
        zipper->deleteLater();
        setMailing(false);
        // The status is tested along with the code, as an exit code means nothing after a crash.
        if (status != QProcess::NormalExit || code != 0) {
            notSent("IDS_SS_NOT_ZIPPED");
            return;
        }
        // mailAttachment sets the mailing state again if the zip passes the size limit; if not,
        // Mail is already enabled.
        mailAttachment(zip, subject);
    });
    // The arguments go as a list without a shell, so spaces in names need no quoting. With -r the
    // folder is packed with its content, -q silences the output and -y stores symbolic links as
    // links instead of copying their targets.
    zipper->start(QStringLiteral("zip"), {QStringLiteral("-r"), QStringLiteral("-q"), QStringLiteral("-y"), zip,
                                          qpath(item.slideshow.filename())});
}

void CDlgSlideShowPlay::mailAttachment(const QString& attachment, const QString& subject)
{
    // The e-mail dialog's limit: a slideshow of that size or more cannot go by mail.
    const std::optional<std::vector<FOLMailFile>> sized = FOLMailFilesOf({attachment});
    // Nothing is sent when the file list cannot be made or when an oversized file is found;
    // FOLOversizedMailFile gives an index, so 0 already means a hit.
    if (!sized || FOLOversizedMailFile(*sized) >= 0) {
        FOLMac_Edtr_Alert::run(this, tr_("IDS_MESSAGE_NOT_SENT") + QLatin1Char('\n') + attachment, {"OK"},
                               QStringLiteral("Error"));
        return;
    }
    FOLMailMessage message;
    message.subject = subject;
    message.attachments = {attachment};
    // Set before start, so the callback that clears it cannot come first.
    setMailing(true);
    FOLMailHandOff().start(message, this, [this, attachment](const FOLMailHandOffResult& result) {
        setMailing(false);
        // The file stays where it is (a bundle's zip in its mail folder): the user may attach it by hand.
        if (!result.ok)
            FOLMac_Edtr_Alert::run(this, FOLMac_Edtr_Alert::text(QStringLiteral("IDS_SS_MAIL_KEPT"), QDir::toNativeSeparators(attachment)),
                                   {"OK"}, QStringLiteral("Error"));
    });
}

// The flag changes only through here, so that the Mail button follows it at once.
void CDlgSlideShowPlay::setMailing(bool mailing)
{
    m_bMailing = mailing;
    setButtons();
}

void CDlgSlideShowPlay::onDlgSSPlayBtnCancel()
{
    m_controller.restoreLastLibrary();
    close();
}
