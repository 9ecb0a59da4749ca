/*
 * Lets the user pick album pages, an output folder and optional sound, cover and closing page, and
 * turns them into a slideshow in two stages. A start click checks the input, makes a temporary
 * work folder and hands the dialog to the controller's page export, which reports back through the
 * requester methods. When the frames are ready, a job is assembled on the main thread and written
 * by a builder thread, whose result is queued back to the main thread. Every ending goes through
 * finalProcess, which deletes the work folder and frees the controls. The work folder's existence
 * marks a run; m_building marks its second stage.
 */
#include "CDlgSlideShow.h"

#include "CAlbumManager.h"
#include "CAppInfo.h"
#include "CCategoryInfo.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "CCanvasData.h"
#include "CExportManager.h"
#include "FOLMacCMBitmap.h"
#include "FOLPagePreviewTrailer.h"
#include "FOLPageModel.h"
#include "FOLQImageBridge.h"
#include "FOLSlideShowAudio.h"
#include "FOLSlideShowBundle.h"
#include "FOLSlideShowSound.h"
#include "FOLXmlUnarchiver.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLMainWindows.h"
#include "FOLOutputDialogParts.h"
#include "FOLStringTable.h"
#include "FOLSlideShowLists.h"
#include "FOLThumbListCtrl.h"
#include "FOLWindowRoles.h"
#include "PatcherXMLData.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace fs = std::filesystem;

namespace {

QString tr_(const char* key) { return FOLMac_Edtr_Alert::text(QLatin1String(key)); }

// The position in this list is what is stored in the preferences as the audio filter, so
// reordering the entries changes the meaning of saved values.
const QStringList kAudioFilters = {QStringLiteral("mp3 (*.mp3)"), QStringLiteral("mid (*.mid)")};
const QStringList kImageFilters = {QStringLiteral("JPEG (*.jpg)"), QStringLiteral("CompuServe GIF (*.gif)"),
                                   QStringLiteral("Bitmap (*.bmp)"), QStringLiteral("PNG (*.png)"),
                                   QStringLiteral("Targa (*.tga)"),  QStringLiteral("TIFF (*.tif)"),
                                   QStringLiteral("All Supported Files (*)")};

// Returns a reference to a function-local static, so setChoosers can replace the chooser by
// assigning to the result and later calls use the replacement.
CDlgSlideShow::FolderChooser& folderChooser()
{
    static CDlgSlideShow::FolderChooser chooser = [](QWidget* parent, const QString& start) {
        return QFileDialog::getExistingDirectory(parent, QString(), start);
    };
    return chooser;
}

CDlgSlideShow::FileChooser& fileChooser()
{
    static CDlgSlideShow::FileChooser chooser = [](QWidget* parent, const QString& start, const QStringList& filters,
                                                   int& filter) {
        // An index outside the list falls back to the first entry, so a stale stored value still
        // opens the chooser with a valid filter.
        QString selected = filters.value(filter, filters.value(0));
        const QString file =
            QFileDialog::getOpenFileName(parent, QString(), start, filters.join(QStringLiteral(";;")), &selected);
        // The index changes only when a file was picked. A selected filter that is not in the list
        // gives -1 from indexOf, which is raised to 0.
        if (!file.isEmpty())
            filter = std::max(0, int(filters.indexOf(selected)));
        return file;
    };
    return chooser;
}

// The generator command of the main windows: a new dialog for each run.
class SlideShowDialogRole : public FOLSlideShowDialogRole {
public:
    void runSlideShowDialog() override
    {
        FOLController* controller = FOLController::sharedController();
        // The dialog's setup dereferences the album without a check, so it must not be constructed
        // while no album is open.
        if (!controller || !controller->albumData())
            return;
        CDlgSlideShow dialog(*controller);
        dialog.exec();
    }
};

}  // namespace

void CDlgSlideShow::install(FOLMainWindows& windows)
{
    // Static because the windows are given only its address, which has to stay valid after this
    // function returns.
    static SlideShowDialogRole role;
    windows.roles().setSlideShowDialog(&role);
}

void CDlgSlideShow::setChoosers(FolderChooser folder, FileChooser file)
{
    folderChooser() = std::move(folder);
    fileChooser() = std::move(file);
}

CDlgSlideShow::CDlgSlideShow(FOLController& controller, QWidget* parent)
    : QDialog(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("FOLMacDlgSlideShow"));
    // The three widget pointers stay null until buildWindow fills them in. The path pointer refers
    // to this dialog's own string member, so writing through an option changes m_szAudioPath and
    // its siblings directly. The remaining entries are the preference keys, the default subfolder
    // and the filter index.
    m_options[kAudio] = {nullptr, nullptr, nullptr, &m_szAudioPath, "AudioPathForSlideShow", "AudioFilterForSlideShow",
                         "/Audio", 0};
    m_options[kCover] = {nullptr, nullptr, nullptr, &m_szFirstpagePath, "FirstPagePathForSlideShow",
                         "FirstPageFilterForSlideShow", "/Cover Page", 0};
    m_options[kThanks] = {nullptr, nullptr, nullptr, &m_szLastPagePath, "LastPagePathForSlideShow",
                          "LastPageFilterForSlideShow", "/ThankYou_page", 0};
    // The order matters: awakeFromNib fills the widgets and the options that buildWindow creates.
    buildWindow();
    awakeFromNib();
}

CDlgSlideShow::~CDlgSlideShow()
{
    // Destroying a std::thread that is still joinable ends the program, so the builder is waited
    // for first. A result it has already queued then finds its QPointer empty and is dropped.
    joinBuilder();
    soundFile.reset();
    if (m_controller.m_Exporthwnd == this)
        m_controller.m_Exporthwnd = nullptr;
}

void CDlgSlideShow::buildWindow()
{
    setWindowTitle(tr_("ID_MENU_FGenrtSldSo"));
    setModal(true);
    auto* grid = new QGridLayout(this);

    thumbView = new QWidget(this);
    thumbView->setObjectName(QStringLiteral("thumbView"));
    thumbView->setMinimumSize(560, 150);
    grid->addWidget(thumbView, 0, 0, 1, 4);

    // Returns the plain QWidget pointer it was given, which is why the callers cast the result
    // back to the widget type they have just created.
    auto named = [](QWidget* w, const char* name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    grid->addWidget(new QLabel(tr_("IDS_SLIDESHOW_LBL_REFNAME"), this), 1, 0);
    m_references = static_cast<QLineEdit*>(named(new QLineEdit(this), "m_references"));
    grid->addWidget(m_references, 1, 1, 1, 3);

    grid->addWidget(new QLabel(tr_("IDS_SLIDESHOW_LBL_SAVEIN"), this), 2, 0);
    m_saveIn = static_cast<QLineEdit*>(named(new QLineEdit(this), "m_saveIn"));
    m_saveIn->setReadOnly(true);
    grid->addWidget(m_saveIn, 2, 1, 1, 2);
    m_BrowsePath = static_cast<QPushButton*>(named(new QPushButton(QStringLiteral("…"), this), "m_BrowsePath"));
    m_BrowsePath->setToolTip(tr_("IDS_TOOLTIP_BROWSE"));
    grid->addWidget(m_BrowsePath, 2, 3);
    connect(m_BrowsePath, &QPushButton::clicked, this, [this] { btnMainExePathClk(); });

    auto* settings = new QGroupBox(tr_("IDS_SLIDESHOW_LBL_SETTING"), this);
    auto* box = new QGridLayout(settings);
    // The rows stand in the order of the Option enum, because the loop below uses one index for
    // both this table and m_options.
    const struct {
        const char* caption;
        const char* check;
        const char* field;
        const char* browse;
        const char* tip;
    } rows[kOptionCount] = {
        {"Audio", "m_chkAudio", "m_audio", "m_audioPath", "IDS_SLIDESHOW_DLG_BTN_AUDIO"},
        {"IDS_SLIDESHOW_LBL_CVRPG", "m_chkCoverPg", "m_firstPage", "m_coverPgPath", "IDS_SLIDESHOW_DLG_BTN_COVERPG"},
        {"IDS_SLIDESHOW_LBL_THANKSPG", "m_chkThankuPg", "m_lastPage", "m_thankuPgPath", "IDS_SLIDESHOW_DLG_BTN_THNAKSPG"},
    };
    for (int i = 0; i < kOptionCount; ++i) {
        OptionControls& o = m_options[i];
        o.check = static_cast<QCheckBox*>(named(new QCheckBox(tr_(rows[i].caption), settings), rows[i].check));
        o.field = static_cast<QLineEdit*>(named(new QLineEdit(settings), rows[i].field));
        o.field->setReadOnly(true);
        o.browse = static_cast<QPushButton*>(named(new QPushButton(QStringLiteral("…"), settings), rows[i].browse));
        o.browse->setToolTip(tr_(rows[i].tip));
        box->addWidget(o.check, i, 0);
        box->addWidget(o.field, i, 1);
        box->addWidget(o.browse, i, 2);
        const Option option = Option(i);
        // The clicked signal comes from user action and not from setChecked, so setOption can
        // change the box without calling optionChecked again. The option is captured by value,
        // giving each row its own.
        connect(o.check, &QCheckBox::clicked, this, [this, option] { optionChecked(option); });
        connect(o.browse, &QPushButton::clicked, this, [this, option] { chooseOptionFile(option); });
    }
    playStopAudio = static_cast<QPushButton*>(named(new QPushButton(tr_("IDS_SLIDESHOW_PLAY_AUDIO"), settings), "playStopAudio"));
    playStopAudio->setCheckable(true);
    box->addWidget(playStopAudio, kAudio, 3);
    connect(playStopAudio, &QPushButton::clicked, this, [this] { btnAudioPlayStopClk(); });
    m_blWaterMark = static_cast<QCheckBox*>(named(new QCheckBox(tr_("IDS_SLIDESHOW_LBL_WATERMARK"), settings), "m_blWaterMark"));
    // The rows below the options are counted from kOptionCount, which is 3: the watermark goes in
    // row 3, the client address in row 4 and the mode buttons in row 5. A further option would
    // move them down by itself.
    box->addWidget(m_blWaterMark, kOptionCount, 0, 1, 3);
    connect(m_blWaterMark, &QCheckBox::clicked, this, [this] { chkWaterMarkClk(); });
    box->addWidget(new QLabel(tr_("IDS_SLIDESHOW_CLIENT"), settings), kOptionCount + 1, 0);
    m_ClientURL = static_cast<QLineEdit*>(named(new QLineEdit(settings), "m_ClientURL"));
    box->addWidget(m_ClientURL, kOptionCount + 1, 1, 1, 2);
    // textEdited is not emitted by setText, so code that fills this field has to set szClientURL
    // as well, as awakeFromNib does.
    connect(m_ClientURL, &QLineEdit::textEdited, this, [this](const QString& text) { szClientURL = text; });
    ssModeMov = static_cast<QRadioButton*>(named(new QRadioButton(tr_("IDS_SLIDESHOW_MODE_MOVIE"), settings), "ssModeMov"));
    ssModeApp = static_cast<QRadioButton*>(named(new QRadioButton(tr_("IDS_SLIDESHOW_MODE_PLAYER"), settings), "ssModeApp"));
    auto* modes = new QButtonGroup(this);
    modes->addButton(ssModeMov);
    modes->addButton(ssModeApp);
    ssModeMov->setChecked(true);
    box->addWidget(ssModeMov, kOptionCount + 2, 0);
    box->addWidget(ssModeApp, kOptionCount + 2, 1);
    grid->addWidget(settings, 3, 0, 1, 4);

    m_prsMainBar = static_cast<QProgressBar*>(named(new QProgressBar(this), "m_prsMainBar"));
    m_prsMainBar->setRange(0, 100);
    m_prsMainBarText = static_cast<QLabel*>(named(new QLabel(this), "m_prsMainBarText"));
    grid->addWidget(m_prsMainBarText, 4, 0, 1, 4);
    grid->addWidget(m_prsMainBar, 5, 0, 1, 4);

    m_btnCancel = static_cast<QPushButton*>(named(new QPushButton(tr_("Cancel"), this), "m_btnCancel"));
    m_GenSS = static_cast<QPushButton*>(named(new QPushButton(tr_("StartExport"), this), "m_GenSS"));
    m_GenSS->setToolTip(tr_("IDS_SLIDE_START"));
    m_GenSS->setDefault(true);
    grid->addWidget(m_btnCancel, 6, 2);
    grid->addWidget(m_GenSS, 6, 3);
    // close() leads to closeEvent and from there through QDialog to done(), so the button follows
    // the same refusal rules as the window's own close control.
    connect(m_btnCancel, &QPushButton::clicked, this, [this] { close(); });
    connect(m_GenSS, &QPushButton::clicked, this, [this] { btnStartStopClk(); });
}

void CDlgSlideShow::awakeFromNib()
{
    CAlbumManager& album = *m_controller.albumData();
    m_prsMainBar->hide();
    m_prsMainBarText->hide();

    m_ListCtrl = FOLCreateSlideShowList(thumbView, 0x210, QStringLiteral("xpg"));

    m_references->setText(album.getProjectName());
    // Setting the box from code does not emit clicked, so the controller's flag is set by hand on
    // the next line to match it.
    m_blWaterMark->setChecked(true);
    m_controller.m_blWaterMarkOn = true;

    // The page files' previews are what the list shows: the open page is saved first.
    if (FOLDocument* page = m_controller.getActiveDoc()) {
        std::string error;
        // A failed save is reported only when it comes with a message, and the list is filled in
        // either case.
        if (!page->onFileSave(error) && !error.empty())
            FOLMac_Edtr_Alert::run(this, QString::fromStdString(error), {"OK"}, QStringLiteral("Error"));
    }
    m_controller.m_bISThumbPreview = true;
    // List item i has to stand for album page i: the selection is later read by item number and
    // turned into frame names with getPageName(i).
    for (int i = 0; i < album.getNoOfAlbumPages(); ++i)
        m_ListCtrl->addFromDir(album.getAbsolutePathOfPage(i), i, true, false, 0);
    nListCount = m_ListCtrl->getTotalCount();
    m_ListCtrl->selectAllCells();

    setInitialValues();
    m_ClientURL->setText(PatcherXMLData::sharedPatcherXMLData().webSite());
    szClientURL = m_ClientURL->text();
}

// Restores the last settings. A name in the album's record means that the dialog has saved its
// state for this album before, and then the name and folder come from the record; otherwise the
// folder comes from the preferences. The three option files are read from the preferences in both
// cases.
void CDlgSlideShow::setInitialValues()
{
    CAlbumManager* album = m_controller.albumData();
    if (!album)
        return;
    CAppInfo& prefs = m_controller.appInfo();
    const SlideShowInfo& record = album->m_SlideShowInfo;
    const bool again = !record.szName.isEmpty();
    if (again) {
        m_szExePath = record.szExePath;
        // A null folder in the record leaves the save field as it was built, while an empty but
        // non-null one is written to it.
        if (!m_szExePath.isNull())
            m_saveIn->setText(m_szExePath);
        m_references->setText(record.szName);
    } else {
        m_szExePath = prefs.getPrefrenceInfo(QStringLiteral("ExePathForSlideShow")).toString();
        if (m_szExePath.isEmpty()) {
            // The user's videos folder; never the player's own folder, which bundles copy.
            m_szExePath = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
            QDir().mkpath(m_szExePath);
        }
        m_saveIn->setText(m_szExePath);
    }
    for (int i = 0; i < kOptionCount; ++i) {
        OptionControls& o = m_options[i];
        QString file = prefs.getPrefrenceInfo(QLatin1String(o.pathKey)).toString();
        const QFileInfo at(file);
        // A folder counts as no file, because the branch below stores the default folder under the
        // same key. With nothing stored, the option starts off and the key receives the
        // application path plus "/Audio"; at the next opening that value is rejected here and the
        // option is off again.
        if (!at.exists() || at.isDir())
            file.clear();
        o.filterIndex = prefs.getPrefrenceInfo(QLatin1String(o.filterKey)).toInt();
        if (!file.isEmpty()) {
            setOption(Option(i), file);
        } else {
            setOption(Option(i), QString());
            prefs.setPrefrenceInfo(QLatin1String(o.pathKey), defaultFolder(Option(i)));
        }
    }
}

QString CDlgSlideShow::defaultFolder(Option option) const
{
    return QString::fromStdString(m_controller.getApplicationPath().string()) +
           QLatin1String(m_options[option].defaultFolder);
}

// Sets an option's path, box, browse button and field together, so that a non-empty path means
// checked and an empty one means off. optionChecked is the exception: it can leave a box checked
// with no path until a file is chosen or the start click clears it.
void CDlgSlideShow::setOption(Option option, const QString& path)
{
    OptionControls& o = m_options[option];
    // A change of the audio path ends the preview, since the sound playing belongs to the previous
    // file. The play button is usable only while there is a path.
    if (option == kAudio && playStopAudio) {
        if (soundFile)
            soundFile->stop();
        playStopAudio->setChecked(false);
        playStopAudio->setEnabled(!path.isEmpty());
    }
    *o.path = path;
    o.check->setChecked(!path.isEmpty());
    o.browse->setEnabled(!path.isEmpty());
    o.field->setText(path);
}

// Handles a click on an option's box. Switching off clears the path through setOption. Switching
// on enables browsing and brings back the stored file if it still exists, so that a user can turn
// an option off and on without choosing again.
void CDlgSlideShow::optionChecked(Option option)
{
    OptionControls& o = m_options[option];
    if (!o.check->isChecked()) {
        setOption(option, QString());
        return;
    }
    o.browse->setEnabled(true);
    const QString stored = m_controller.appInfo().getPrefrenceInfo(QLatin1String(o.pathKey)).toString();
    // The preference may hold the default folder instead of a file, as setInitialValues writes it
    // there for the chooser to start in. Such a value must not become the option's path.
    if (!stored.isEmpty() && stored != defaultFolder(option) && QFileInfo(stored).isFile()) {
        *o.path = stored;
        o.field->setText(stored);
    }
}

void CDlgSlideShow::chooseOptionFile(Option option)
{
    OptionControls& o = m_options[option];
    QString start = m_controller.appInfo().getPrefrenceInfo(QLatin1String(o.pathKey)).toString();
    if (start.isEmpty())
        start = option == kThanks ? m_szLastPagePath : defaultFolder(option);
    const QStringList& filters = option == kAudio ? kAudioFilters : kImageFilters;
    // Only audio reopens with its remembered filter. There are two audio entries, so a stored 1
    // selects the second, while a stored 5 falls back to 0. Images open with the first entry.
    int filter = option == kAudio ? (o.filterIndex > 1 ? 0 : o.filterIndex) : 0;
    const QString file = fileChooser()(this, start, filters, filter);
    if (file.isEmpty()) {
        setOption(option, QString());  // a cancelled chooser switches the option off
        return;
    }
    o.filterIndex = filter;
    setOption(option, file);
}

// The button is checkable and has already changed state when this runs, so isChecked tells what
// the user now wants. Any current sound is stopped first, which also makes a second play start
// afresh. The player is created at the first use and kept for later ones.
void CDlgSlideShow::btnAudioPlayStopClk()
{
    if (soundFile)
        soundFile->stop();
    if (!playStopAudio->isChecked() || m_szAudioPath.isEmpty()) {
        playStopAudio->setChecked(false);
        return;
    }
    if (!soundFile)
        soundFile = std::make_unique<FOLSlideShowSoundPlayer>();
    if (!soundFile->play(m_szAudioPath.toStdString(), kSlideShowSoundFont))
        playStopAudio->setChecked(false);  // no output, or nothing to play
}

void CDlgSlideShow::btnMainExePathClk()
{
    // A cancelled chooser returns an empty string and leaves the folder unchanged.
    const QString folder = folderChooser()(this, m_szExePath);
    if (!folder.isEmpty())
        m_szExePath = folder;
    m_saveIn->setText(m_szExePath);
}

void CDlgSlideShow::chkWaterMarkClk() { m_controller.m_blWaterMarkOn = m_blWaterMark->isChecked(); }

int CDlgSlideShow::listCount() const { return m_ListCtrl->getTotalCount(); }
bool CDlgSlideShow::isItemSelected(int item) const { return m_ListCtrl->isItemSelected(item); }
int CDlgSlideShow::getSelectedItemCount() const { return m_ListCtrl->getSelectedItemCount(); }

void CDlgSlideShow::setGenerateEnabled(bool enabled) { m_GenSS->setEnabled(enabled); }

// The work folder exists from the start click until finalProcess, so it covers both the rendering
// of frames and the build that follows.
bool CDlgSlideShow::isRunning() const { return m_building || m_work != nullptr; }

int CDlgSlideShow::getssMovieState() const { return ssModeMov->isChecked() ? 1 : 0; }

// Joins folder, name and an extension chosen by the mode: "/out" and "Trip" give "/out/Trip.mov"
// for a movie and "/out/Trip.app" for a player. The name is the one validateData last took from
// the field, so that has to run first.
QString CDlgSlideShow::getSSPath() const
{
    return m_szExePath + QStringLiteral("/") + szAlbumName +
           (getssMovieState() ? QStringLiteral(".mov") : QStringLiteral(".app"));
}

// Runs the callback at once if the last build succeeded, keeps it if a build is under way, and
// drops it otherwise. Only one callback is held, so a later one replaces an earlier one; movieDone
// discards it when the build fails.
void CDlgSlideShow::whenSlideShowBuilt(std::function<void()> then)
{
    if (m_building)
        m_whenBuilt = std::move(then);  // asked again when the build has succeeded
    else if (!m_lastResult.ok)
        return;
    else
        then();
}

bool CDlgSlideShow::checkForValidPath(const QString& path) { return !path.isEmpty() && QFileInfo::exists(path); }

// One button both starts and stops. The settings are written to the preferences first, so a stop
// click stores them too. While an export runs the click only asks for its cancellation, and during
// a build it does nothing more. Otherwise the input is checked, the work folder made and the
// export started.
void CDlgSlideShow::btnStartStopClk()
{
    szClientURL = m_ClientURL->text();
    nTotalPages = getSelectedItemCount();
    CAppInfo& prefs = m_controller.appInfo();
    prefs.setPrefrenceInfo(QStringLiteral("ExePathForSlideShow"), m_szExePath);
    for (OptionControls& o : m_options) {
        if (!o.check->isChecked())
            continue;
        // Checked without a file means that the user never finished choosing, so the option is
        // switched off and its stored path is left alone.
        if (o.path->isEmpty()) {
            o.check->setChecked(false);
            o.browse->setEnabled(false);
            continue;
        }
        prefs.setPrefrenceInfo(QLatin1String(o.pathKey), *o.path);
        prefs.setPrefrenceInfo(QLatin1String(o.filterKey), o.filterIndex);
    }
    m_controller.writeProfileString("Preferences", "ClientUrl", m_ClientURL->text().toStdString());

    if (m_controller.isExportRunning()) {
        m_controller.cancelExport();  // the worker asks the user and ends the run
        return;
    }
    if (m_building)
        return;
    m_blStop = false;
    m_nDPI = 72;
    m_controller.writeProfileInt("Preferences", "ExportDPI", 72);
    m_blShouldExport = true;
    m_szFileType = QStringLiteral("jpeg");
    szExt = QStringLiteral("jpg");
    nListCount = m_controller.albumData()->getNoOfAlbumPages();
    if (nTotalPages < 1) {
        FOLMac_Edtr_Alert::runError(this, QStringLiteral("IDS_MSG_1256"));
        return;
    }
    if (!validateData())
        return;

    // The frames go to a folder of the generator's own under "Temp", never into the
    // user's save folder.
    const fs::path temp = m_controller.workFolder();
    std::error_code ec;
    fs::create_directories(temp, ec);
    // Qt replaces the XXXXXX with a unique ending, so separate runs get separate folders. The
    // object owns the folder and deletes it with its contents when it is reset.
    m_work = std::make_unique<QTemporaryDir>(QString::fromStdString((temp / "SlideShow-XXXXXX").string()));
    // The subfolder has to exist before the export starts, because the frames are looked up in it
    // later.
    if (!m_work->isValid() || !QDir(m_work->path()).mkdir(QStringLiteral("SlideShow_Temp"))) {
        m_work.reset();
        FOLMac_Edtr_Alert::runError(this, QStringLiteral("IDS_SLIDESHOW_NO_WORK_FOLDER"));
        return;
    }
    m_szFilePath = m_work->path();
    // The selection is copied now, and the build works from this copy. The frames it looks for are
    // therefore those of the pages chosen at the start, whatever the list says afterwards.
    m_selection.clear();
    for (int i = 0; i < listCount(); ++i)
        m_selection.push_back(isItemSelected(i) ? 1 : 0);
    m_lastResult = {};
    m_whenBuilt = nullptr;

    // setControls also disables the start button and hides the progress bar, so the button is
    // enabled again as a stop button and the bar shown only after this call.
    setControls(false);
    m_GenSS->setEnabled(true);
    m_GenSS->setText(tr_("StopExport"));
    m_GenSS->setToolTip(tr_("IDS_SLIDE_STOP"));
    m_progress = 0;
    m_prsMainBar->setValue(0);
    m_prsMainBar->show();
    m_prsMainBarText->show();
    m_controller.m_nDlgForExport = 1;
    m_controller.exportPages(this);
    // The controller's export owner tells whether the request was accepted. If it is not this
    // dialog, no reports will come for this run, so the work folder and controls are released
    // here.
    if (m_controller.m_Exporthwnd != this)
        finalProcess();  // refused: another export runs
}

// Checks the folder, the name and the target in that order, and sets szAlbumName on the way
// because getSSPath needs it. A bad folder opens the folder chooser but still returns false, so
// the user has to press start again.
bool CDlgSlideShow::validateData()
{
    if (!QFileInfo(m_szExePath).isDir()) {
        FOLMac_Edtr_Alert::run(this, FOLMac_Edtr_Alert::text(QStringLiteral("IDS_INVALIDPATH"), m_szExePath), {"OK"},
                               QStringLiteral("Error"));
        btnMainExePathClk();
        return false;
    }
    szAlbumName = m_references->text();
    // Trimming is for this test only: a name of blanks is refused, but blanks around a real name
    // are kept in the file name.
    if (szAlbumName.trimmed().isEmpty()) {
        FOLMac_Edtr_Alert::runError(this, QStringLiteral("IDS_SLIDESHOW_MSG1"));
        return false;
    }
    // The name becomes a file name in the save folder: no folder separators in it.
    if (szAlbumName.contains(QLatin1Char('/')) || szAlbumName == QStringLiteral(".") ||
        szAlbumName == QStringLiteral("..")) {
        FOLMac_Edtr_Alert::runError(this, QStringLiteral("IDS_SLIDESHOW_BAD_NAME"));
        return false;
    }
    const QString target = getSSPath();
    const QFileInfo existing(target);
    // exists() follows symbolic links and returns false for one whose target is gone, so the link
    // itself is tested too and still leads to the overwrite question.
    if (!existing.exists() && !existing.isSymLink())
        return true;
    const int answer = FOLMac_Edtr_Alert::ask(
        this, FOLMac_Edtr_Alert::text(QStringLiteral("IDS_MSG_1083"), existing.fileName(), m_szExePath), {"Yes", "No"});
    // The answer is the position of the pressed button: 0 is "Yes", and anything else keeps the
    // existing slideshow.
    if (answer != 0)
        return false;
    if (existing.isWritable())
        return true;
    FOLMac_Edtr_Alert::run(this,
                           tr_("IDS_DLG_SSGEN_CANNOT_GEN") + szAlbumName + tr_("IDS_DLG_SSGEN_CANNOT_GEN1") + szAlbumName +
                               tr_("IDS_DLG_SSGEN_CANNOT_GEN2"),
                           {"Ok"}, QStringLiteral("IDS_OVERWRITE_SAVEAS"));
    return false;
}

void CDlgSlideShow::setControls(bool enabled)
{
    // The mode buttons are locked along with the rest because getSSPath reads them again at build
    // time. A change in between would lead to another target than the one the user agreed to
    // overwrite.
    for (QWidget* w : std::initializer_list<QWidget*>{m_references, m_saveIn, m_BrowsePath, m_ClientURL, m_btnCancel,
                                                      m_blWaterMark, ssModeMov, ssModeApp, m_GenSS})
        w->setEnabled(enabled);
    for (OptionControls& o : m_options) {
        o.check->setEnabled(enabled);
        o.field->setEnabled(enabled);
        o.browse->setEnabled(enabled && o.check->isChecked());
    }
    m_ListCtrl->setViewEnabled(enabled);
    m_prsMainBar->hide();
    m_prsMainBarText->hide();
    m_prsMainBarText->clear();
    m_prsMainBar->setMinimum(0);
}

// Changes widgets, so it has to be called on the main thread. With 3 of 8 pages handled the value
// is 37.5 and the bar shows 37; with no pages it shows 100, which avoids a division by zero.
void CDlgSlideShow::onUpdateProgressBar(int handled, const QString& text)
{
    m_prsMainBar->show();
    m_prsMainBarText->show();
    m_prsMainBarText->setText(text);
    m_progress = nTotalPages > 0 ? 100.0 * handled / nTotalPages : 100.0;
    m_prsMainBar->setValue(int(m_progress));
}

// Ends the export stage. The pair 1, 1 means stopped, and a stop leads straight to the clean-up.
// Otherwise the build for the chosen mode starts.
void CDlgSlideShow::onUpdateExport(int a, int b)
{
    if (a == 1 && b == 1)
        m_blStop = true;
    if (m_blStop) {
        finalProcess();
        return;
    }
    // Without a work folder there are no frames to use, and while a build runs a repeated report
    // must not start a second one.
    if (!m_work || m_building)
        return;
    if (getssMovieState())
        createSlideShowMovie();
    else
        createSlideShowBundle();
}

// Collects all that the movie writer needs into a job, which is then moved into the thread's
// function. The thread thus works on its own data and never reads the album or the widgets.
void CDlgSlideShow::createSlideShowMovie()
{
    CAlbumManager& album = *m_controller.albumData();
    FOLSlideShowMovieJob job;
    const fs::path frames = fs::path(m_szFilePath.toStdString()) / "SlideShow_Temp";
    // The path has to match the name under which the export writes each page. Unselected pages are
    // skipped, and the order stays that of the album.
    for (size_t i = 0; i < m_selection.size(); ++i)
        if (m_selection[i])
            job.frames.push_back(frames / (CAlbumManager::getPageName(int(i)).toStdString() + ".jpg"));
    if (!m_szAudioPath.isEmpty())
        job.audio = m_szAudioPath.toStdString();
    job.soundFont = kSlideShowSoundFont;
    job.output = getSSPath().toStdString();
    job.info.Name = album.getProjectName().toStdString();
    job.info.Size = album.getDescription().toStdString();
    job.info.NoOfPages = int32_t(job.frames.size());
    job.info.NoOfPhotos = album.getNoOfPhotosUsedInAlbum();
    job.info.NoOfUnqPhotos = album.getNoOfUniquePhotosUsedInAlbum();
    nTotalPages = int(job.frames.size());

    startBuild([job = std::move(job)] { return FOLWriteSlideShowMovie(job); });
}

// Runs the given function on a builder thread and passes its result to movieDone. From here the
// run cannot be stopped: the button is disabled and mayClose refuses until m_building is cleared.
void CDlgSlideShow::startBuild(std::function<FOLSlideShowMovieResult()> build)
{
    m_building = true;
    m_prsMainBarText->setText(tr_("IDS_SLIDESHOW_MAKING_MOVIE"));
    m_prsMainBar->setRange(0, 0);  // busy while the slideshow is written
    m_GenSS->setEnabled(false);
    QPointer<CDlgSlideShow> self(this);
    // Assigning to a std::thread that is still joinable ends the program, so an earlier builder is
    // joined first.
    joinBuilder();
    m_builder = std::thread([self, build = std::move(build)] {
        const FOLSlideShowMovieResult result = build();
        // The application object is the receiver, so the lambda runs on the main thread even if
        // the dialog has gone. The QPointer is tested there, on the thread where the dialog is
        // destroyed, so the check and the call cannot be split by its deletion.
        QMetaObject::invokeMethod(
            qApp, [self, result] {
                if (self)
                    self->movieDone(result);
            },
            Qt::QueuedConnection);
    });
}

std::vector<uint8_t> CDlgSlideShow::getPageThumbnailImage(int firstPage) const
{
    std::unique_ptr<FOLMacCMBitmap> thumbnail;
    FOLSize canvasSize{};
    if (!m_szFirstpagePath.isEmpty()) {
        // The cover stretched over a magenta square; magenta alone when it cannot be read.
        QImage square(100, 100, QImage::Format_RGB888);
        square.fill(Qt::magenta);
        const QImage cover(m_szFirstpagePath);
        if (!cover.isNull()) {
            QPainter painter(&square);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(square.rect(), cover);
        }
        thumbnail = FOLBitmapFromImage(square, true);
    }
    CAlbumManager& album = *m_controller.albumData();
    // The page as it is now: the open page, or its file.
    FOLPageModel fromFile;
    const FOLPageModel* page = FOLOutputPageNow(album, firstPage, fromFile);
    const FOLPageModel* current = m_controller.getActiveDoc();
    const FOLPageModel* sized = current ? current : page;
    if (sized && sized->getCanvasData())
        sized->getCanvasData()->getCanvasSize(canvasSize, current ? album.getIndex(m_controller.getActiveDoc()) : firstPage);
    // The page is composed only when no cover bitmap was made. An unreadable cover still counts as
    // one, since the magenta square is already in place.
    if (!thumbnail && page && page->getCanvasData()) {
        CExportManager compositor;
        thumbnail = compositor.createThumbnailImage({100, 100}, CExportManager::pageObjectsOf(*page),
                                                    *page->getCanvasData(), true, false);
    }
    if (!thumbnail)
        return {};
    return FOLPagePreviewTrailerBlock(*thumbnail, canvasSize, int(thumbnail->dpiX()), 0);
}

void CDlgSlideShow::createSlideShowBundle()
{
    CAlbumManager& album = *m_controller.albumData();
    // What the bundle holds is taken here, on the main thread; the worker only writes.
    FOLSlideShowBundleJob job;
    job.player = m_controller.getApplicationPath() / "Lanternia.app";
    job.bundle = getSSPath().toStdString();
    job.info.Name = album.getProjectName().toStdString();
    job.info.Size = album.getDescription().toStdString();
    job.info.NoOfPhotos = album.getNoOfPhotosUsedInAlbum();
    job.info.NoOfUnqPhotos = album.getNoOfUniquePhotosUsedInAlbum();
    if (!m_szAudioPath.isEmpty())
        job.audio = m_szAudioPath.toStdString();
    if (!m_szFirstpagePath.isEmpty())
        job.cover = m_szFirstpagePath.toStdString();
    if (!m_szLastPagePath.isEmpty())
        job.lastPage = m_szLastPagePath.toStdString();
    job.clientURL = szClientURL.isNull() ? m_ClientURL->text().toStdString() : szClientURL.toStdString();
    job.selection = m_selection;
    const fs::path frames = fs::path(m_szFilePath.toStdString()) / "SlideShow_Temp";
    // Stays -1 until a selected page is found. For a selection of 0, 1, 0, 1 it becomes 1, and the
    // pages pushed below carry the numbers 2 and 4, because the bundle counts from 1. If nothing
    // is selected, the thumbnail falls back to page 0.
    int first = -1;
    for (size_t i = 0; i < m_selection.size(); ++i) {
        if (!m_selection[i])
            continue;
        if (first < 0)
            first = int(i);
        job.pages.push_back({int(i) + 1, frames / (CAlbumManager::getPageName(int(i)).toStdString() + ".jpg")});
    }
    job.info.NoOfPages = int32_t(job.pages.size());
    nTotalPages = int(job.pages.size());
    job.thumbnail = getPageThumbnailImage(std::max(first, 0));
    startBuild([job = std::move(job)] {
        // The bundle writer's result is copied into the movie result type so that movieDone can
        // treat both modes alike. Missing frames are counted here: 5 pages with 1 missing give a
        // frame count of 4.
        FOLSlideShowMovieResult result;
        for (const FOLSlideShowBundlePage& page : job.pages) {
            std::error_code ec;
            // The overload with an error code is used because it reports failures without
            // throwing; an exception leaving a thread's function would end the program.
            if (!fs::is_regular_file(page.frame, ec))
                result.missingFrames.push_back(page.frame);
        }
        const FOLSlideShowBundleResult made = FOLWriteSlideShowBundle(job);
        result.ok = made.ok;
        result.error = made.error;
        result.frameCount = int(job.pages.size() - result.missingFrames.size());
        return result;
    });
}

// Runs on the main thread when the builder has finished. The thread is joined and m_building
// cleared before anything else, because finalProcess returns at once while that flag is set. A
// failure shows its error; a success may still warn of missing frames or missing sound.
void CDlgSlideShow::movieDone(const FOLSlideShowMovieResult& result)
{
    joinBuilder();
    m_building = false;
    m_lastResult = result;
    m_prsMainBar->setRange(0, 100);
    if (!result.ok) {
        FOLMac_Edtr_Alert::run(this, FOLMac_Edtr_Alert::text(QStringLiteral("IDS_SLIDESHOW_MOVIE_ERR"),
                                                             QString::fromStdString(result.error)),
                               {"OK"}, QStringLiteral("Error"));
    } else {
        QStringList left;
        for (const fs::path& frame : result.missingFrames)
            left << QString::fromStdString(frame.stem().string());
        if (!left.isEmpty())
            FOLMac_Edtr_Alert::run(this, FOLMac_Edtr_Alert::text(QStringLiteral("IDS_SLIDESHOW_FRAMES_LEFT_OUT"),
                                                                 left.join(QStringLiteral(", "))),
                                   {"OK"}, QStringLiteral("Error"), FOLMac_Edtr_Alert::Style::Warning);
        if (!result.soundError.empty())
            FOLMac_Edtr_Alert::run(this, FOLMac_Edtr_Alert::text(QStringLiteral("IDS_SLIDESHOW_NO_SOUND"),
                                                                 QString::fromStdString(result.soundError)),
                                   {"OK"}, QStringLiteral("Error"), FOLMac_Edtr_Alert::Style::Warning);
    }
    finalProcess();
    // The callback is moved out and the member cleared before the call, so that the callback can
    // register a new one without its being overwritten here.
    std::function<void()> then = std::move(m_whenBuilt);
    m_whenBuilt = nullptr;
    if (result.ok && then)
        then();
    emit generationEnded(result.ok);
}

void CDlgSlideShow::joinBuilder()
{
    if (m_builder.joinable())
        m_builder.join();
}

// Common end of a run, also called when the dialog closes without one. It records the settings in
// the album, restores the controls and removes the work folder. A stopped run is announced here
// with generationEnded(false), while movieDone announces one that was built or failed.
void CDlgSlideShow::finalProcess()
{
    // The builder is still reading frames from the work folder, which must not be deleted under
    // it; movieDone calls again when it has finished.
    if (m_building)
        return;
    // Has to be read before the reset on the next line, since the folder is the only sign that a
    // run was under way.
    const bool wasRunning = m_work != nullptr;
    m_work.reset();  // the frames go with their folder
    m_szFilePath.clear();
    saveSlideShowSettings();
    m_GenSS->setEnabled(true);
    m_GenSS->setText(tr_("StartExport"));
    m_GenSS->setToolTip(tr_("IDS_SLIDE_START"));
    if (wasRunning && !m_blStop)
        insertInfo(m_szExePath);
    setControls(true);
    setWindowTitle(tr_("ID_MENU_FGenrtSldSo"));
    if (wasRunning && m_blStop)
        emit generationEnded(false);
}

// Adds the save folder to the slideshow group of the application's categories under its last path
// part, so "/out/Shows" is listed as "Shows". A folder the group reports as a duplicate is not
// added again.
void CDlgSlideShow::insertInfo(const QString& folder)
{
    CCategoryInfoGrp* group = m_controller.appInfo().getCategoryGrp(CAppInfo::kSlideShows);
    if (!group)
        return;
    const CCategoryInfo info(QFileInfo(folder).fileName(), folder, QStringLiteral(".app"));
    if (!group->isDuplicateCatInfo(info, true, false))
        group->insertCatInfo(info.m_szName, info.m_szPath, info.m_szFilter, true, true);
}

void CDlgSlideShow::saveSlideShowSettings()
{
    CAlbumManager* album = m_controller.albumData();
    if (!album)
        return;
    SlideShowInfo& record = album->m_SlideShowInfo;
    // A non-empty name here is what makes setInitialValues take the name and folder from this
    // record at the next opening.
    record.szName = m_references->text();
    record.szExePath = m_szExePath;
    record.szAudioPath = m_szAudioPath;
    record.szFirstPagePath = m_szFirstpagePath;
    record.szLastPagePath = m_szLastPagePath;
}

void CDlgSlideShow::onCancel()
{
    m_blStop = true;
    finalProcess();
    close();
}

// Tells whether the dialog may close, and asks a running export of its own to stop if not. The
// request does not wait for the export to end, so the user has to close again afterwards. A build
// cannot be interrupted and simply refuses.
bool CDlgSlideShow::mayClose()
{
    if (m_controller.isExportRunning() && m_controller.m_Exporthwnd == this) {
        btnStartStopClk();  // asks the worker to stop
        return false;
    }
    return !m_building;
}

void CDlgSlideShow::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open while work is under way.
    if (!mayClose()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Last step of each way out. Escape reaches it through reject() without a close event, so it needs
// its own check.
void CDlgSlideShow::done(int result)
{
    if (!mayClose())
        return;
    // Set before finalProcess so that closing is not taken for a finished run and the save folder
    // is not added to the categories.
    m_blStop = true;
    finalProcess();
    // Turns off the thumbnail preview mode that awakeFromNib switched on for the list.
    m_controller.m_bISThumbPreview = false;
    if (m_controller.m_Exporthwnd == this)
        m_controller.m_Exporthwnd = nullptr;
    QDialog::done(result);
}
