#include "FOLController.h"

#include "CAlbumConfigData.h"
#include "CAlbumManager.h"
#include "CAlbumManagerFiles.h"
#include "FOLAlbumSaving.h"
#include "CAlbumSetupState.h"
#include "CCanvasData.h"
#include "CCover.h"
#include "CCommonInterface.h"
#include "FOLApplicationFolder.h"
#include "FOLThumbListCtrl.h"
#include "CUndoManager.h"
#include "FOLContentCategories.h"
#include "FOLCoverDisplay.h"
#include "FOLDistributedNotificationCenter.h"
#include "FOLDocument.h"
#include "FOLDocumentController.h"
#include "FOLMacCMBitmap.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLMainThreadBridge.h"
#include "FOLThreadPool.h"
#include "FOLOutpressRunner.h"
#include "FOLPageGeometry.h"
#include "NVX_ReadSysLib.h"
#include "FOLSingleInstance.h"
#include "FOLSlideShowShow.h"
#include "FOLStringTable.h"
#include "FOLUnits.h"
#include "FOLUsedFiles.h"
#include "FOLWindowRoles.h"
#include "FOLXmlUnarchiver.h"
#include "FOLKeyTable.h"
#include "NVXProfileKey.h"
#include "PatcherXMLData.h"
#include "UnarchiveXmlFile.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QScopeGuard>
#include <QUrl>
#include <QWidget>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <system_error>

namespace {

FOLController* g_controller = nullptr;

const QString kUntitledAlbum = QStringLiteral("$Untitled_Album");

// The controller's questions and notices: the alert titled "Error" with the given
// buttons; answers the index of the button pressed.
int ask(const char* informativeKey, const QStringList& buttonKeys)
{
    return FOLMac_Edtr_Alert::run(nullptr, FOLMac_Edtr_Alert::text(QLatin1String(informativeKey)), buttonKeys,
                                  QStringLiteral("Error"));
}

void notice(const QString& informative)
{
    FOLMac_Edtr_Alert::run(nullptr, informative, {QStringLiteral("OK")}, QStringLiteral("Error"));
}

std::filesystem::path folderOf(const FOLController::Options& options)
{
    return options.applicationFolder.empty() ? FOLApplicationFolder() : options.applicationFolder;
}

std::filesystem::path profileFolderOf(const FOLController::Options& options)
{
    return options.profileFolder.empty() ? FOLProfileStore::defaultFolder() : options.profileFolder;
}

} // namespace

FOLController::FOLController()
    : FOLController(Options{})
{
}

FOLController::FOLController(Options options)
    : m_applicationFolder(folderOf(options)),
      m_options(options),
      m_profile([] { return NVXProfileKey(); }, profileFolderOf(options)),
      m_ptrAlbumData(std::make_unique<CAlbumManager>()),
      m_documents(std::make_unique<FOLDocumentController>(*this)),
      m_exportLog(m_applicationFolder, m_blExportOn),
      m_bridge(std::make_unique<FOLMainThreadBridge>(this))
{
    m_showExportLog = [](const std::filesystem::path& log) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(log.string())));
    };
    m_openSlideShow = [](const QString& path, bool movie) { FOLShowSlideShow(path, movie); };
}

FOLController::~FOLController()
{
    endWorkers();
    for (int token : m_observers)
        FOLDistributedNotificationCenter::defaultCenter().removeObserver(token);
    // The pages go before the album that lists them.
    m_documents.reset();
    m_ptrAlbumData.reset();
    // Thumbnail indexes are written on the workers once their last list lets go of them:
    // they are finished before the program goes, so that none is lost or half written. The
    // lists live as long as the application, past this wait: they let go here, their writes
    // done, since what the workers still hold as the process ends is dropped.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        FOLThumbListCtrl::clearAllAndWaitForWrites();
    FOLThreadPool::shared().waitUntilIdle();
    if (CApplicationContext::shared() == this)
        CApplicationContext::setShared(nullptr);
    if (g_controller == this)
        g_controller = nullptr;
}

FOLController* FOLController::sharedController()
{
    return g_controller;
}

// --- export workers ---------------------------------------------------------------------------------

int FOLController::exportAlert(const QString& informative, const QStringList& buttons, bool question)
{
    // A question left unanswered because the program goes answers its first button, which
    // for the abort question stops the export.
    return m_bridge->ask(
        [informative, buttons, question] {
            return question ? FOLMac_Edtr_Alert::ask(nullptr, informative, buttons)
                           : FOLMac_Edtr_Alert::run(nullptr, informative, buttons, QStringLiteral("Error"));
        },
        0);
}

void FOLController::startWorker(std::function<void()> work)
{
    // Workers that have ended are let go; the others keep running beside the new one.
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        if (*it->done) {
            it->thread.join();
            it = m_workers.erase(it);
        } else {
            ++it;
        }
    }
    auto done = std::make_shared<std::atomic<bool>>(false);
    m_workers.push_back({std::thread([work = std::move(work), done] {
                             work();
                             *done = true;
                         }),
                         done});
}

void FOLController::endWorkers()
{
    // The program is going: the workers stop at once, a waiting question answers itself,
    // and every renderer still running is ended by its pid.
    m_stopWorkers = true;
    if (p_ptrExportInfo)
        p_ptrExportInfo->bExportRunning = false;
    m_bridge->abandon();
    FOLOutpressRunner::endAll();
    for (Worker& worker : m_workers)
        worker.thread.join();
    m_workers.clear();
}

bool FOLController::waitForExportWorkers(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        bool allDone = true;
        for (const Worker& worker : m_workers)
            allDone = allDone && *worker.done;
        if (allDone)
            break;
        if (timer.elapsed() > milliseconds)
            return false;
        // What is queued now, then a short rest: the renderer gets the processor.
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // What the workers queued last.
    QCoreApplication::processEvents();
    return true;
}

FOLSystemReportInfo FOLController::systemReportInfo() const
{
    FOLSystemReportInfo info;
    info.applicationName = QStringLiteral("Folianto");
    info.applicationVersion = QString::fromStdString(applicationVersion());
    RSYS999(m_applicationFolder / "Magnata.sys");
    info.labName = G590099();
    const QStringList languages = QLocale::system().uiLanguages();
    info.language = languages.isEmpty() ? QLocale::system().name() : languages.first();
    return info;
}

void FOLController::onClickSystemReport()
{
    QString error;
    const std::filesystem::path archive = FOLGenerateCrashReport(m_applicationFolder, systemReportInfo(), error);
    if (archive.empty()) {
        qWarning().noquote() << "Folianto: the crash report was not made:" << error;
        notice(error);
        return;
    }
    FOLMac_Edtr_Alert::inform(nullptr, FOLMac_Edtr_Alert::text(QStringLiteral("IDS_MSG_SYSTEMREPORT")),
                              {QStringLiteral("OK")}, QStringLiteral("Error"));
}

// --- start-up ----------------------------------------------------------------------------------

FOLController::StartResult FOLController::start()
{
    // The running copy's name is taken before anything else, above all before the work
    // folder is emptied: a second start must leave the first one's files alone.
    if (m_options.singleInstance) {
        m_instance = std::make_unique<FOLSingleInstance>(m_applicationFolder);
        switch (m_instance->claim(m_startAlbum)) {
        case FOLSingleInstance::Result::OtherRunning:
            m_instance.reset();
            return StartResult::AlreadyRunning;
        case FOLSingleInstance::Result::NoBus:
            qWarning() << "Folianto: no session bus; a second copy in this folder cannot be detected";
            break;
        case FOLSingleInstance::Result::Owner:
            m_instance->setOnComeForward([this] {
                if (m_windows)
                    m_windows->bringForward();
            });
            m_instance->setOnFileQuestion([this](const QString& path) { return replyForEvent(path); });
            // The bus's call returns at once; the album opens from the event loop.
            m_instance->setOnOpenAlbum([this](const QString& path) {
                if (m_windows)
                    m_windows->bringForward();
                QTimer::singleShot(0, this, [this, path] { openHandedOverAlbum(path); });
            });
            break;
        }
    }
    // An updater may ask the program to quit while it is still starting: the bus is
    // listened to from here on, and a request heard early is carried out once start-up
    // has registered for it.
    listenForTerminateFOL();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize screenSize = m_options.screenSize.isValid() ? m_options.screenSize
                                                            : (screen ? screen->geometry().size() : QSize());
    if (m_options.checkScreen && !isScreenLargeEnough(screenSize)) {
        ask("IDS_RESTRIC_800x600", {QStringLiteral("OK"), QString(), QString()});
        return StartResult::Refused;
    }

    g_controller = this;
    CApplicationContext::setShared(this);
    // The readers of the lab file, the catalogue and the string table look in the
    // application folder too.
    if (FOLApplicationFolder() != m_applicationFolder) {
        FOLSetApplicationFolder(m_applicationFolder);
        FOLStringTable::resetShared();
    }
    m_AppInfo.readAppSettings(m_applicationFolder, *this);
    if (!initInstance())
        return StartResult::Refused;
    if (m_windows)
        m_windows->showSplashScreen();

    m_blShouldClosealbum = true;
    m_bSaveAs = true;
    m_bIsEnhancementRunning = false;
    m_AppInfo.blGridShow = true;
    m_AppInfo.lastRuler().nMode = static_cast<unsigned>(getProfileInt("Talbrook", "RulerIsInchesCms", 0));

    registerNotifications();
    // The updaters get their hand-over file and start; they run on their own.
    std::error_code ec;
    std::filesystem::create_directories(m_applicationFolder / "Updater", ec);
    createUpdateXml(m_applicationFolder / "Updater");
    launchNuvaro();
    launchNuvellos();
    if (m_windows)
        m_windows->setAllMenuTitle();
    writeReporterPreferences();
    return StartResult::Running;
}

bool FOLController::initInstance()
{
    PatcherXMLData::sharedPatcherXMLData().getXmlData();
    // The reader has told the user what is wrong with the catalogue; without products
    // the program cannot make or open an album.
    if (!UnarchiveXmlFile::sharedXMLFile().unarchiveSoftwareConfigFile()) {
        qWarning().noquote() << "Folianto: the product catalogue cannot be read:"
                             << UnarchiveXmlFile::sharedXMLFile().errors().join(QStringLiteral("; "));
        return false;
    }
    CAlbumSetupState::sharedInstance().setCurrenyPos(m_applicationFolder);
    CCommonInterface::SetAppMode(1);
    copyPlaceholderPhotos();
    if (!gUndoManager)
        gUndoManager = new CUndoManager;
    updateAllCategoriesForPath(QString::fromStdString(m_applicationFolder.string()));
    emptyWorkFolder();
    writeProfileInt("WorkingBitmapFileName", "LastWorkingBitmapNo", 0);
    updatePresets(1);
    return true;
}

void FOLController::copyPlaceholderPhotos()
{
    for (const char* key : {"IDS_DUMMY_PHOTO1", "IDS_DUMMY_PHOTO2"}) {
        const std::string name = FOLLocalizedString(key);
        const std::filesystem::path target = m_applicationFolder / name;
        std::error_code ec;
        if (name.empty() || std::filesystem::exists(target, ec))
            continue;
        std::filesystem::copy_file(m_applicationFolder / "Resources" / name, target, ec);
        if (ec)
            qWarning().noquote() << "Folianto: placeholder photo" << QString::fromStdString(name)
                                 << "cannot be copied:" << QString::fromStdString(ec.message());
    }
}

std::filesystem::path FOLController::workFolder()
{
    const std::string configured = getProfileString("Talbrook", "ConfigPath", "");
    return (configured.empty() ? m_applicationFolder : std::filesystem::path(configured)) / "Temp";
}

void FOLController::emptyWorkFolder()
{
    // remove_all takes links away without following them, so nothing outside the work
    // folder is deleted; a failed deletion leaves the old folder as it is.
    const std::filesystem::path folder = workFolder();
    std::error_code ec;
    std::error_code missing;
    if (std::filesystem::exists(std::filesystem::symlink_status(folder, missing)))
        std::filesystem::remove_all(folder, ec);
    if (ec) {
        qWarning().noquote() << "Folianto: the work folder cannot be emptied:" << QString::fromStdString(ec.message());
        return;
    }
    std::filesystem::create_directories(folder, ec);
    if (ec)
        qWarning().noquote() << "Folianto: the work folder cannot be created:" << QString::fromStdString(ec.message());
}

void FOLController::listenForTerminateFOL()
{
    if (m_terminateToken)
        return;
    auto& center = FOLDistributedNotificationCenter::defaultCenter();
    m_terminateToken = center.addObserver(QStringLiteral("terminateFOL"), QString(), [this](const FOLDistributedNotification&) {
        if (m_terminateRegistered)
            onQuitFOL();
        else
            m_terminateHeardEarly = true;
    });
    if (m_terminateToken)
        m_observers.push_back(m_terminateToken);
}

void FOLController::registerNotifications()
{
    auto& center = FOLDistributedNotificationCenter::defaultCenter();
    const std::pair<const char*, void (FOLController::*)()> returns[] = {
        {"SwitchToFOLFromEditor", &FOLController::onSwitchToFOLFromEditor},
        {"SwitchToFOLFromViewer", &FOLController::onSwitchToFOLFromViewer},
    };
    for (const auto& [name, handler] : returns) {
        const int token = center.addObserver(QString::fromLatin1(name), QStringLiteral("myObj"),
                                             [this, handler = handler](const FOLDistributedNotification&) {
                                                 (this->*handler)();
                                             });
        if (token)
            m_observers.push_back(token);
    }
    const std::pair<const char*, void (FOLController::*)(const QVariantMap&)> results[] = {
        {"EnhancementTermination", &FOLController::onEnhancementTermination},
        {"EnhancementSaved", &FOLController::onEnhancementSaved},
    };
    for (const auto& [name, handler] : results) {
        const int token = center.addObserver(QString::fromLatin1(name), QStringLiteral("myObj"),
                                             [this, handler = handler](const FOLDistributedNotification& notice) {
                                                 (this->*handler)(notice.userInfo);
                                             });
        if (token)
            m_observers.push_back(token);
    }
    listenForTerminateFOL();
    m_terminateRegistered = true;
    // Carried out from the event loop, after start-up has returned.
    if (m_terminateHeardEarly) {
        m_terminateHeardEarly = false;
        QTimer::singleShot(0, this, [this] { onQuitFOL(); });
    }
}

void FOLController::applicationDidFinishLaunching()
{
    if (m_windows) {
        // The backdrop first: a window manager takes a panel as the backdrop's own only when
        // the backdrop is already on the screen as the panel comes up.
        m_windows->showBackdrop();
        m_windows->reArrangeWindows();
        m_windows->closeSplashScreen();
    }
    std::error_code ec;
    std::filesystem::remove(m_applicationFolder / "MyBasket.xml", ec);
}

bool FOLController::openAlbumFile(const QString& path)
{
    const QFileInfo file(path);
    if (!file.isFile() || !file.isReadable()) {
        notice(FOLMac_Edtr_Alert::text(QStringLiteral("IDS_FILENOT_FOUND")) + QLatin1Char(' ') + path);
        return false;
    }
    FOLUnarchiver reader;
    std::unique_ptr<CAlbumManager> album = reader.unarchiveAlbum(file.absoluteFilePath());
    if (!album) {
        notice(QString::fromStdString(reader.lastError()));
        return false;
    }
    album->setProjPath(file.absolutePath());
    album->setProjName(file.completeBaseName());
    if (album->getNoOfAlbumPages() == 0) {
        notice(FOLMac_Edtr_Alert::text(QStringLiteral("IDS_FILENOT_FOUND")) + QLatin1Char(' ') + path);
        return false;
    }
    // The album check: every page is read for the files it uses; files that moved and are
    // found again are written back, files still missing are logged. A file the user did not
    // locate in an album opened before is asked about again.
    m_declinedFiles.clear();
    m_openingAlbum = album.get();
    const auto checked = qScopeGuard([this] { m_openingAlbum = nullptr; });
    std::vector<FOLMovedFile> moved;
    for (int i = 0; i < album->getNoOfAlbumPages(); ++i) {
        QString error;
        const auto missing = readxmlforvalidation(*album, album->getAbsolutePathOfPage(i), &error, &moved);
        if (!missing) {
            qWarning().noquote() << "Folianto: album page" << i << "cannot be checked:" << error;
            if (i == 0) {
                notice(error);
                return false;
            }
        } else if (!missing->isEmpty()) {
            qWarning().noquote() << "Folianto: album page" << i << "misses" << missing->join(QString());
        }
    }
    m_openingAlbum = nullptr;
    // The page files now name the files found: the album's lists, and its file, follow them
    // (a favourite located meanwhile among them), whether or not the album is saved later.
    FOLMoveFileUses(*album, moved);
    QString albumError;
    const bool followed = FOLMoveFileUsesInAlbumFile(file.absoluteFilePath(), moved, &albumError);
    if (!followed)
        qWarning().noquote() << "Folianto: the album file does not follow the files found:" << albumError;
    album->setAlbumFileBehind(!followed);
    // The files the user declined while the album was checked stay declined for its pages.
    std::set<std::string> declined = std::exchange(m_declinedFiles, {});
    setAlbumData(std::move(album));
    m_declinedFiles = std::move(declined);
    // The album reader chose the album's product: a user-defined page size is mode 5.
    CAlbumSetupState::sharedInstance().m_blUserDefined = CAlbumConfigData::sharedInstance().GetProductMode() == 5;
    // A user-defined album counts its pages one by one: one saved before its first page was
    // counted counts it now.
    if (CAlbumSetupState::sharedInstance().m_blUserDefined && !m_ptrAlbumData->isPanaromic())
        m_ptrAlbumData->setNoOfPages(std::max(m_ptrAlbumData->noOfPages(), m_ptrAlbumData->getNoOfAlbumPages()));
    m_blIsTemplateMode = false;
    m_ptrAlbumData->setSavedFile(true);
    openPage(0);
    if (!m_ptrAlbumData || m_ptrAlbumData->getDocPtr(0) == nullptr)
        return false;
    // The strips show the album as the open-album dialog leaves them.
    if (FOLWindowRoles* roles = m_windows ? m_windows->windowRoles() : nullptr)
        if (FOLStoryBoardRole* storyBoard = roles->storyBoard())
            storyBoard->albumOpened();
    showFavourites();
    return true;
}

void FOLController::findMovedFavourites(CAlbumManager& album)
{
    const QStringList favourites = [&] {
        QStringList list;
        for (int i = 0; i < album.getNoFavPhotosInAlbum(); ++i)
            list << album.getAtOfFavFileName(i);
        return list;
    }();
    for (const QString& favourite : favourites) {
        const std::string path = favourite.toStdString();
        std::error_code ec;
        if (path.empty() || std::filesystem::exists(path, ec))
            continue;
        // The steps that follow the path's own folders: a file found again earlier, its folders
        // re-rooted, below this application folder or an extra content folder. No walk of whole
        // trees by file name: a favourite on a disk not mounted would slow every open, and a
        // look-alike of the same name is not the favourite.
        std::string found = findInFileVector(path);
        bool remember = false;
        if (!std::filesystem::exists(found, ec))
            found = searchFolders(path, remember);
        if (!found.empty())
            relocateFavourite(album, favourite, QString::fromStdString(found));
    }
}

void FOLController::showFavourites()
{
    if (!m_ptrAlbumData)
        return;
    for (int i = m_ptrAlbumData->getNoFavPhotosInAlbum() - 1; i >= 0; --i)
        onUpdateFavourites(m_ptrAlbumData->getAtOfFavFileName(i), false);
}

void FOLController::relocateFavourite(CAlbumManager& album, const QString& from, const QString& to)
{
    if (!album.replaceFavourite(from, to))
        return;
    // The strip shows the open album's favourites; an album being opened shows them later.
    if (&album != m_ptrAlbumData.get())
        return;
    if (FOLWindowRoles* roles = m_windows ? m_windows->windowRoles() : nullptr)
        if (FOLStoryBoardRole* storyBoard = roles->storyBoard())
            storyBoard->clearFavourites();
    showFavourites();
}

void FOLController::openHandedOverAlbum(const QString& path)
{
    if (m_terminating)
        return;
    // A dialog the user is answering comes first; the album follows once it has closed.
    if (QApplication::activeModalWidget()) {
        QTimer::singleShot(250, this, [this, path] { openHandedOverAlbum(path); });
        return;
    }
    if (m_ptrAlbumData) {
        const bool fullScreen = m_layoutFlags.m_bFullScreenMode;
        if (!leaveFullScreenAndCropMode())
            return;
        m_bSaveAs = true;
        m_blIsTemplateMode = false;
        closeAlbum(true);
        if (!m_blShouldClosealbum || !m_bSaveAs || m_ptrAlbumData) {
            if (fullScreen)
                enterFullScreenAgain();
            return;
        }
    }
    openAlbumFile(path);
}

// --- shutdown -----------------------------------------------------------------------------------

bool FOLController::applicationShouldTerminate()
{
    // As File > Close: the photo the editor saves comes back to its page only while the
    // program runs, and the user is told why it stays.
    if (isEnhancementEditorRunning()) {
        FOLMac_Edtr_Alert::note(nullptr, FOLMac_Edtr_Alert::text(QStringLiteral("IDS_ENH_STILL_OPEN_QUIT")));
        return false;
    }
    // The album's close passes over a page in full screen or crop mode; quitting must not,
    // or its changes would go without a question.
    const bool fullScreen = m_layoutFlags.m_bFullScreenMode;
    if (!leaveFullScreenAndCropMode())
        return false;
    m_bSaveAs = true;
    closeAlbum();
    const bool closed = m_blShouldClosealbum && m_bSaveAs;
    if (!closed && fullScreen)
        enterFullScreenAgain();
    return closed;
}

void FOLController::enterFullScreenAgain()
{
    // The user kept the album: the full screen the question ended comes back, by the page's
    // own road.
    if (m_layoutFlags.m_bFullScreenMode || !m_ptrAlbumData)
        return;
    if (FOLDocument* page = getActiveDoc(); page && page->drawView())
        page->drawView()->processCommand(17);
}

bool FOLController::leaveFullScreenAndCropMode()
{
    if (m_layoutFlags.m_bFullScreenMode) {
        if (m_windows)
            m_windows->fullScreenModeOff();
        m_layoutFlags.m_bFullScreenMode = false;
    }
    if (!m_ptrAlbumData)
        return true;
    // The crop's own end: the user takes the crop or drops it.
    for (int i = 0; i < m_ptrAlbumData->getNoOfAlbumPages(); ++i) {
        auto* page = dynamic_cast<FOLDocument*>(m_ptrAlbumData->getDocPtr(i));
        if (!page || page->getEditMode() != FOLDocument::kEditModeCrop)
            continue;
        if (FOLDocumentView* view = page->drawView())
            view->performCommand("onExitCrop:");
        else
            page->cancelCropMode();
        if (page->getEditMode() == FOLDocument::kEditModeCrop)
            return false;
    }
    return true;
}

void FOLController::applicationWillTerminate()
{
    m_AppInfo.writeAppSettings(m_applicationFolder);
    for (const auto& document : m_documents->documents())
        document->updateChangeCount(FOLDocument::kChangeCleared);
}

void FOLController::onQuitFOL()
{
    if (m_terminating || !applicationShouldTerminate() || m_terminating)
        return;
    m_terminating = true;
    applicationWillTerminate();
    emit terminated();
}

void FOLController::onTerminateSignal()
{
    if (m_terminating)
        return;
    // Nobody may be there to answer a question: the unsaved work is written in place, and
    // when that fails the program stays rather than lose it.
    if (!FOLKeepAlbumSafe(*this)) {
        qWarning().noquote() << "Folianto: asked to end, but unsaved changes could not be kept; still running";
        return;
    }
    m_terminating = true;
    applicationWillTerminate();
    emit terminated();
}

// --- content folders -------------------------------------------------------------------------------

void FOLController::updateAllCategoriesForPath(const QString& path)
{
    FOLContentCategories::updateAllCategoriesForPath(m_AppInfo, path);
}

void FOLController::createEntries(const QString& path, const QString& type, int kind, bool createSelf)
{
    FOLContentCategories::createEntries(m_AppInfo, path, type, kind, createSelf);
}

void FOLController::updatePresets(int n)
{
    FOLContentCategories::updatePresets(m_AppInfo, n);
}

// --- the album ----------------------------------------------------------------------------------------

void FOLController::setAlbumData(std::unique_ptr<CAlbumManager> album)
{
    // Loaded pages belong to the album they were read for; they do not outlive it.
    const bool another = album.get() != m_ptrAlbumData.get();
    if (another)
        m_documents->closeAllDocumentsWithDelegate({});
    if (another && album) {
        // Another album, however it was opened: a file declined before is asked about again,
        // and favourites whose files moved are found as its pages' are.
        m_declinedFiles.clear();
        findMovedFavourites(*album);
    }
    m_ptrAlbumData = std::move(album);
    if (another && m_ptrAlbumData)
        m_AppInfo.lastRuler().nMode = albumRulerMode(m_ptrAlbumData->getAlbumUnit());
}

unsigned FOLController::albumRulerMode(int albumUnit)
{
    // An album measured in a length is measured in it; one in pixels in the unit the user
    // last chose from the View menu.
    switch (albumUnit) {
    case PAGE_UNIT_INCHES: return 0;
    case PAGE_UNIT_CENTIMETRES: return 1;
    case PAGE_UNIT_MILLIMETRES: return 2;
    default: return static_cast<unsigned>(getProfileInt("Talbrook", "RulerIsInchesCms", 0));
    }
}

FOLDocument* FOLController::getActiveDoc() const
{
    return m_documents->currentDocument();
}

void FOLController::storeLastAlbumPage()
{
    m_AppInfo.setLastSelInfo(QStringLiteral("Last Album Page"), m_nCurrentAlbIdx);
}

void FOLController::closeAlbum(bool withoutPageWindow)
{
    if (m_layoutFlags.m_bFullScreenMode)
        return;
    // The photo the enhancement editor works on comes back to its page when the editor
    // goes Back: with the album closed it would have no page to come to. As Quit, the close
    // waits for the editor, and the user is told so.
    if (m_ptrAlbumData && isEnhancementEditorRunning()) {
        m_blShouldClosealbum = false;
        FOLMac_Edtr_Alert::note(nullptr, FOLMac_Edtr_Alert::text(QStringLiteral("IDS_ENH_STILL_OPEN")));
        return;
    }
    FOLDocument* active = getActiveDoc();
    // Without a page window nothing is on screen to close; unsaved work is still asked about,
    // so that quitting never drops it: loaded pages with changes, and an album never saved
    // under a name of its own. File > Close, and the commands that put another album in its
    // place, close the album all the same, with the same questions: its pages are still in
    // the strip. The empty model of the start is no album.
    const bool named = m_ptrAlbumData && !m_ptrAlbumData->getProjectName().isEmpty();
    const bool untitled = m_ptrAlbumData && m_ptrAlbumData->getProjectName() == kUntitledAlbum;
    if (!active && !isAlbumSaveRequired() && !untitled && !(withoutPageWindow && (isAlbumOpen() || named))) {
        // Nothing to ask: an answer given about the album earlier does not hold it open.
        m_blShouldClosealbum = true;
        return;
    }
    if (active && active->getEditMode() == FOLDocument::kEditModeCrop)
        return;
    if (active && active->getEditMode() == 2) {
        m_blShouldClosealbum = false;
        storeLastAlbumPage();
        return;
    }
    const bool quiet = blisAddmorePdt || m_parentAlbumMode;
    if (!quiet) {
        switch (FOLMac_Edtr_Alert::ask(nullptr, FOLMac_Edtr_Alert::text(QStringLiteral("IDS_PROMPTMSG")),
                                       {QStringLiteral("Yes"), QStringLiteral("No"), QString()})) {
        case 0:
            break;
        case 1:
            m_blShouldClosealbum = false;
            return;
        default:
            // The third button keeps the album open with the default colours back; the
            // album stays, so a quit waiting for this answer does not go on.
            m_blShouldClosealbum = false;
            defaultColorSettingForBG();
            defaultColorSetting();
            defaultColorSettingForShadow();
            defaultColorSettingForShapeFill();
            defaultColorSettingForTextFill();
            return;
        }
    }
    storeLastAlbumPage();
    m_blShouldClosealbum = true;

    if (!isAlbumSaveRequired() && !untitled) {
        closeDown('A');
        return;
    }
    const int answer = quiet ? 0
                             : FOLMac_Edtr_Alert::ask(nullptr, FOLMac_Edtr_Alert::text(QStringLiteral("IDS_SAVE_EXALBUM")),
                                                      {QStringLiteral("Save"), QStringLiteral("Don't Save"),
                                                           QStringLiteral("Cancel")});
    if (answer == 1) {
        if (untitled)
            CAlbumSetupState::sharedInstance().letUntitledGo(m_ptrAlbumData->getPageFolder());
        setModifiedFlagOfAlbum(FOLDocument::kChangeCleared);
        closeDown('B');
        return;
    }
    if (answer != 0) {
        setModifiedFlagOfAlbum(FOLDocument::kChangeDone);
        m_blShouldClosealbum = false;
        storeLastAlbumPage();
        return;
    }
    if (!saveAlbum()) {
        // A cancelled save panel leaves m_bSaveAs NO; a failed write keeps the album open
        // so that nothing is lost.
        if (m_bSaveAs)
            m_blShouldClosealbum = false;
        return;
    }
    closeDown('C');
}

void FOLController::closeDown(char variant)
{
    m_documents->closeAllDocumentsWithDelegate([this](bool all) { documentControllerDidCloseAll(all); });
    m_blShouldClosealbum = true;
    m_ptrAlbumData.reset();
    if (m_windows)
        m_windows->showLabNameOnWindow();
    g_ImportAlbumList.clear();
    if (FOLWindowRoles* roles = m_windows ? m_windows->windowRoles() : nullptr) {
        if (FOLToolbarRole* toolbar = roles->toolbar())
            toolbar->deselect();
        if (FOLStoryBoardRole* storyBoard = roles->storyBoard()) {
            storyBoard->albumClosed();
            storyBoard->setFavouritesBorder(false);
        }
        if (FOLGalleryRole* gallery = roles->gallery())
            gallery->albumClosed();
        if (FOLTemplatePanelRole* templates = roles->templatePanel())
            templates->albumClosed();
        if (FOLToolbarRole* toolbar = roles->toolbar())
            toolbar->albumClosed();
        if (FOLInfoPanelRole* sizePanel = roles->infoPanel())
            sizePanel->albumClosed();
    }
    defaultColorSettingForBG();
    defaultColorSetting();
    defaultColorSettingForShadow();
    defaultColorSettingForShapeFill();
    defaultColorSettingForTextFill();
    if (m_windows) {
        m_windows->installMenuBar(false);
        m_windows->showBackdrop();
    }
    if (variant == 'A' || variant == 'B')
        m_bSaveAs = true;
}

void FOLController::refreshStoryBoardPage(const std::string& path, int index, bool bMakeNewThumb)
{
    FOLWindowRoles* roles = m_windows ? m_windows->windowRoles() : nullptr;
    if (FOLStoryBoardRole* storyBoard = roles ? roles->storyBoard() : nullptr)
        storyBoard->refreshStoryBoardPage(QString::fromStdString(path), index, bMakeNewThumb);
}

void FOLController::onUpdateprjCatalog(const catalogdata_type& record)
{
    // Only the page strip takes page thumbnails through the controller.
    if (record.list != CPageThumbList::AlbumPages)
        return;
    FOLWindowRoles* roles = m_windows ? m_windows->windowRoles() : nullptr;
    if (FOLStoryBoardRole* storyBoard = roles ? roles->storyBoard() : nullptr)
        storyBoard->onUpdateprjCatalog(record, m_blIsTemplateMode);
}

void FOLController::refreshStoryBoard()
{
    FOLWindowRoles* roles = m_windows ? m_windows->windowRoles() : nullptr;
    if (FOLStoryBoardRole* storyBoard = roles ? roles->storyBoard() : nullptr)
        storyBoard->refreshPages();
}

bool FOLController::onUpdateFavourites(const QString& path, bool add)
{
    CAlbumManager* album = albumData();
    if (!album)
        return true;
    FOLWindowRoles* roles = m_windows ? m_windows->windowRoles() : nullptr;
    FOLStoryBoardRole* storyBoard = roles ? roles->storyBoard() : nullptr;
    if (add) {
        if (album->isFileUsedInFavorites(path)) {
            if (storyBoard)
                storyBoard->refreshFavourites();
            return false;
        }
        album->addFileToFavPhotoList(path);
    }
    if (storyBoard)
        storyBoard->addFavourite(path);
    return true;
}

namespace {

// The chosen product's cover size for the album's page count, in whole pixels at the album's
// resolution; empty without a chosen cover.
std::optional<FOLSize> productCoverSize(const CAlbumManager& album)
{
    CAlbumConfigData& product = CAlbumConfigData::sharedInstance();
    if (!product.getSelectedCoverObject())
        return std::nullopt;
    const int dpi = album.getDPI();
    const float width = FOLCoverPixels(product, product.GetCoverWidth(album.noOfPages()), dpi, false);
    const float height = FOLCoverPixels(product, product.GetCoverHeight(), dpi, false);
    return FOLSize{float(int(width)), float(int(height))};
}

// The cover page at the album's cover size.
void fitCoverPage(const CAlbumManager& album, FOLDocument& cover)
{
    if (CCanvasData* canvas = cover.getCanvasData())
        canvas->setCanvasSize(FOLSize{float(album.coverPageWidth()), float(album.coverPageHeight())});
    // An open page window shows the page at its new size.
    cover.computePageSize();
}

} // namespace

bool FOLController::updateCoverPage(FOLDocument* document)
{
    if (!document)
        return false;
    CAlbumManager* album = albumData();
    if (album) {
        if (const std::optional<FOLSize> size = productCoverSize(*album)) {
            album->setCoverPageWidth(int(size->width));
            album->setCoverPageHeight(int(size->height));
            fitCoverPage(*album, *document);
        }
    }
    document->SetCoverDisplayConfig_ForAll();
    document->updateChangeCount(FOLDocument::kChangeDone);
    std::string error;
    if (!document->onFileSave(error))
        qWarning().noquote() << "Folianto: the cover page could not be saved:" << QString::fromStdString(error);
    return true;
}

void FOLController::updateCoverPageIfSpineFollows(FOLDocument& document)
{
    const CAlbumManager* album = albumData();
    if (album && !m_blIsTemplateMode && album->hasCoverPage() && album->getIndex(&document) == 0 &&
        CAlbumConfigData::sharedInstance().GetProductType() == 1)
        updateCoverPage(&document);
}

void FOLController::countPageEntries(int entries)
{
    CAlbumManager* album = albumData();
    if (!album || entries == 0)
        return;
    const int before = album->noOfPages();
    int pages = before + entries * (album->isPanaromic() ? 2 : 1);
    // A user-defined album whose first page was never counted (as older albums were saved)
    // counts it with the page added; its very first page counts one.
    if (entries > 0 && before == 0 && album->getNoOfAlbumPages() > 0 && !album->isPanaromic()
        && CAlbumSetupState::sharedInstance().m_blUserDefined)
        pages = 2;
    album->setNoOfPages(std::max(0, pages));
    coverFollowsPageCount();
    FOLWindowRoles* roles = m_windows ? m_windows->windowRoles() : nullptr;
    if (FOLStoryBoardRole* storyBoard = roles ? roles->storyBoard() : nullptr)
        storyBoard->albumFactsChanged();
    if (FOLGalleryRole* gallery = roles ? roles->gallery() : nullptr)
        gallery->pageCountChanged();
    FOLRetitleAlbumWindows();
}

bool FOLController::coverFollowsPageCount()
{
    CAlbumManager* album = albumData();
    if (!album || m_blIsTemplateMode || !album->hasCoverPage() || album->getNoOfAlbumPages() == 0 ||
        CAlbumConfigData::sharedInstance().GetProductType() != 1)
        return false;
    const std::optional<FOLSize> size = productCoverSize(*album);
    if (!size || (int(size->width) == album->coverPageWidth() && int(size->height) == album->coverPageHeight()))
        return false;
    if (auto* open = dynamic_cast<FOLDocument*>(album->getDocPtr(0))) {
        updateCoverPage(open);
        return true;
    }
    album->setCoverPageWidth(int(size->width));
    album->setCoverPageHeight(int(size->height));
    // A cover that is not open is laid out in its file, which the export reads. It keeps the
    // files it names as they stand: the user, busy with another page, is asked nothing, and
    // the album's lists stay true to the file.
    FOLDocument* cover = nullptr;
    std::unique_ptr<FOLDocument> owned;
    std::string error;
    m_readingAsStored = true;
    const bool read = returnUpdatedDocument(*album, 0, cover, owned, &error);
    m_readingAsStored = false;
    if (!read) {
        notice(QString::fromStdString(error));
        return true;
    }
    cover->setAlbum(album);
    fitCoverPage(*album, *cover);
    cover->SetCoverDisplayConfig_ForAll();
    // Saved as a page of no album: the strip's thumbnail is the open pages' business.
    cover->setAlbum(nullptr);
    if (!cover->saveDocument(album->getAbsolutePathOfPage(0).toStdString(), error))
        notice(QString::fromStdString(error));
    return true;
}

bool FOLController::saveAlbum()
{
    return FOLSaveAlbumCommand(*this);
}

void FOLController::setBackupAlbumData(std::unique_ptr<CAlbumManager> album)
{
    m_ptrBackupAlbumData = std::move(album);
}

void FOLController::openPage(int index)
{
    if (!m_ptrAlbumData)
        return;
    m_nCurrentAlbIdx = index;
    m_blIsNew = false;
    setDocName(m_ptrAlbumData->getPagePath(index, QString::fromStdString(getPageExt())));
    // A product album's pages differ in size (cover, single and double pages): the album
    // gives the size of this one from its base size. A user-defined album has one size.
    if (!CAlbumSetupState::sharedInstance().m_blUserDefined && m_albumSetupPageWidth > 0 && m_albumSetupPageHeight > 0)
        FOLCalculatePageDimensions(*m_ptrAlbumData, index, {m_albumSetupPageWidth, m_albumSetupPageHeight});
    // The page takes that size when it was saved with another one (the page size of the
    // album changed while the page was closed).
    m_blOpeningAlbumPage = true;
    const bool opened = m_documents->newDocument();
    m_blOpeningAlbumPage = false;
    if (opened && m_windows)
        m_windows->installMenuBar(true);
    if (opened)
        showPageCounter();
}

bool FOLController::makeFirstPage()
{
    CAlbumManager* album = m_ptrAlbumData.get();
    if (!album || album->getNoOfAlbumPages() > 0)
        return false;
    // The page joins the album as a product album's pages do: counted, written to its page
    // file, listed in the album file, and the album's menus are installed.
    m_nCurrentAlbIdx = 0;
    m_blIsNew = true;
    countPageEntries(1);
    FOLDocument* page = m_documents->newDocument();
    m_blIsNew = false;
    if (!page) {
        countPageEntries(-1);
        return false;
    }
    std::string error;
    if (!page->saveDocument(album->getAbsolutePathOfPage(0).toStdString(), error))
        notice(QString::fromStdString(error));
    if (!saveProject(*album))
        notice(album->lastSaveError());
    if (m_windows)
        m_windows->installMenuBar(true);
    showPageCounter();
    return true;
}

void FOLController::showPageCounter()
{
    // The counter shows the page opened now, whether or not the keyboard focus has reached
    // its window yet (the page was counted before it was there to show).
    if (FOLWindowRoles* roles = m_windows ? m_windows->windowRoles() : nullptr)
        if (FOLGalleryRole* gallery = roles->gallery())
            gallery->pageCountChanged();
}

void FOLController::closeDocWhenVirtualMemoryIsLow()
{
    CAlbumManager* album = m_ptrAlbumData.get();
    // While the enhancement editor runs, the page its photo came from stays loaded for the
    // result to come back to.
    if (!album || album->getOpenDocumentCount() < 3 || isEnhancementEditorRunning())
        return;
    const int n = album->getNoOfAlbumPages();
    const int a = std::max(0, album->getIndex(getActiveDoc()));
    int forward = 0, f = 0, backward = 0, b = 0;
    for (int i = a; i < n; ++i)
        if (album->getDocPtr(i)) {
            ++forward;
            f = i;
        }
    for (int i = std::min(a, n - 1); i >= 0; --i)
        if (album->getDocPtr(i)) {
            ++backward;
            b = i;
        }
    closeLoadedPage(forward < backward ? b : f);
}

bool FOLController::rewritePagesInAlbumSize(int keep)
{
    CAlbumManager* album = m_ptrAlbumData.get();
    if (!album)
        return true;
    FOLDocument* front = getActiveDoc();
    bool written = true;
    // The pages are read and written back unseen: their windows would flash up one by one.
    m_documents->setOpeningUnseen(true);
    const auto seen = qScopeGuard([this] { m_documents->setOpeningUnseen(false); });
    const bool productAlbum =
        !CAlbumSetupState::sharedInstance().m_blUserDefined && m_albumSetupPageWidth > 0 && m_albumSetupPageHeight > 0;
    for (int i = 0; i < album->getNoOfAlbumPages(); ++i) {
        if (i == keep)
            continue;
        // A page open behind the one in front takes the change as a page read from its file
        // does, and is written as the page in front is.
        if (auto* open = dynamic_cast<FOLDocument*>(album->getDocPtr(i))) {
            if (productAlbum)
                FOLCalculatePageDimensions(*album, i, {m_albumSetupPageWidth, m_albumSetupPageHeight});
            std::string error;
            if (!open->followAlbumPageChange(&error) || !open->customSave(album->getAbsolutePathOfPage(i), error)) {
                qWarning().noquote() << "Folianto: page" << i << "does not take the new page size:"
                                     << QString::fromStdString(error);
                written = false;
            }
            if (FOLDocumentView* view = open->drawView())
                view->onUpdate(0, nullptr);
            continue;
        }
        // Read while the album's page size is being changed, the page takes it; then it is
        // written back and let go (kept open when it cannot be written).
        openPage(i);
        if (!album->getDocPtr(i)) {
            written = false;
            continue;
        }
        closeLoadedPage(i);
        written = written && !album->getDocPtr(i);
    }
    m_nCurrentAlbIdx = keep;
    if (productAlbum && keep >= 0)
        FOLCalculatePageDimensions(*album, keep, {m_albumSetupPageWidth, m_albumSetupPageHeight});
    if (front)
        bringPageToFront(*front);
    return written;
}

void FOLController::bringPageToFront(FOLDocument& document)
{
    if (m_ptrAlbumData) {
        if (const int index = m_ptrAlbumData->getIndex(&document); index >= 0)
            m_nCurrentAlbIdx = index;
    }
    m_documents->setCurrentDocument(&document);
    QWidget* window = m_documents->windowOf(&document);
    if (!window)
        return;
    // Its window may have been ordered out while another page was in front.
    window->show();
    window->raise();
    // Asked only of a window that is not active yet: this runs when a page window becomes
    // active too, and the dual view asks both of its pages in turn, so each answer would ask
    // again without end.
    if (!window->isActiveWindow())
        window->activateWindow();
    if (m_windows)
        m_windows->reArrangeWindows();
    hideOtherPageWindows(document);
    pageInFront(document);
}

void FOLController::pageInFront(const FOLDocument& document)
{
    FOLWindowRoles* roles = m_windows ? m_windows->windowRoles() : nullptr;
    FOLStoryBoardRole* strip = roles ? roles->storyBoard() : nullptr;
    if (strip && m_ptrAlbumData)
        if (const int index = m_ptrAlbumData->getIndex(&document); index >= 0)
            strip->pageInFront(index);
}

void FOLController::hideOtherPageWindows(const FOLDocument& document)
{
    FOLWindowRoles* roles = m_windows ? m_windows->windowRoles() : nullptr;
    if (!roles || (roles->toolbar() && roles->toolbar()->viewModeSelected()))
        return;
    // One page window is on the desktop: the other loaded pages' windows would lie exactly
    // under it, unseen but each a window of its own. They come back with their page.
    // After the activations now on their way: a window hidden while it is being activated
    // would take the activation with it.
    QTimer::singleShot(0, this, [this, page = &document] {
        if (m_documents->currentDocument() != page)
            return;
        QWidget* shown = m_documents->windowOf(page);
        for (const auto& open : m_documents->documents())
            if (QWidget* w = m_documents->windowOf(open.get()); w && w != shown && w->isVisible())
                w->hide();
    });
}

void FOLController::closeLoadedPage(int index)
{
    CAlbumManager* album = m_ptrAlbumData.get();
    auto* document = album ? dynamic_cast<FOLDocument*>(album->getDocPtr(index)) : nullptr;
    if (!document)
        return;
    // The enhancement editor's result comes back to the loaded page its photo came from.
    if (isAwaitingEnhancement(*document))
        return;
    // A changed page is saved before it is let go; one that cannot be saved stays open.
    if (document->isDocumentEdited()) {
        std::string error;
        if (!document->customSave(album->getAbsolutePathOfPage(index), error)) {
            qWarning().noquote() << "Folianto: page" << index << "stays open; it cannot be saved:"
                                 << QString::fromStdString(error);
            return;
        }
    }
    album->removeDocument(index);
    m_documents->closeDocument(document);
}

bool FOLController::isAlbumSaveRequired() const
{
    if (!m_ptrAlbumData)
        return false;
    if (m_ptrAlbumData->albumFileBehind())
        return true;
    for (const auto& [index, page] : m_ptrAlbumData->getActiveAlbumPages())
        if (page->m_ptrDoc() && page->m_ptrDoc()->isDocumentEdited())
            return true;
    return false;
}

void FOLController::setModifiedFlagOfAlbum(int changeType)
{
    if (!m_ptrAlbumData)
        return;
    if (changeType == FOLDocument::kChangeCleared)
        m_ptrAlbumData->setAlbumFileBehind(false);
    for (const auto& [index, page] : m_ptrAlbumData->getActiveAlbumPages())
        if (auto* document = dynamic_cast<FOLDocument*>(page->m_ptrDoc()))
            document->updateChangeCount(changeType);
}

void FOLController::documentControllerDidCloseAll(bool allClosed)
{
    // The gallery's grey borders belong to its window; the templates lose their marks.
    if (allClosed)
        removeRedIndicatorsOfTemplates();
}

// --- application context ---------------------------------------------------------------------------

std::string FOLController::GetLMCPassword() const
{
    return FOLImagePassword();
}

int FOLController::getProfileInt(const std::string& section, const std::string& entry, int defaultVal)
{
    return m_profile.getProfileInt(section, entry, defaultVal);
}

bool FOLController::writeProfileInt(const std::string& section, const std::string& entry, int value)
{
    return m_profile.writeProfileInt(section, entry, value);
}

std::string FOLController::getProfileString(const std::string& section, const std::string& entry,
                                            const std::string& defaultString)
{
    return m_profile.getProfileString(section, entry, defaultString);
}

bool FOLController::writeProfileString(const std::string& section, const std::string& entry, const std::string& value)
{
    return m_profile.writeProfileString(section, entry, value);
}

QVariant FOLController::getPrefrenceInfo(const std::string& key) const
{
    return m_AppInfo.getPrefrenceInfo(QString::fromStdString(key));
}

void FOLController::setPrefrenceInfo(const std::string& key, const QVariant& value)
{
    m_AppInfo.setPrefrenceInfo(QString::fromStdString(key), value);
}

bool FOLController::isAlbumOpen() const
{
    return m_ptrAlbumData && m_ptrAlbumData->getNoOfAlbumPages() > 0;
}

bool FOLController::hasCoverPage() const
{
    return m_ptrAlbumData && m_ptrAlbumData->hasCoverPage();
}

int FOLController::coverPageWidth() const
{
    return m_ptrAlbumData ? m_ptrAlbumData->coverPageWidth() : 0;
}

int FOLController::coverPageHeight() const
{
    return m_ptrAlbumData ? m_ptrAlbumData->coverPageHeight() : 0;
}

int FOLController::albumOutlineWidth() const
{
    return m_ptrAlbumData ? m_ptrAlbumData->getAlbumOutlineWidth() : 0;
}

QColor FOLController::albumOutlineColor() const
{
    return m_ptrAlbumData ? m_ptrAlbumData->getAlbumOutlineColor() : QColor();
}

std::string FOLController::applicationVersion() const
{
    return FOL_PROGRAM_VERSION;
}

std::string FOLController::getPageExt() const
{
    if (m_blIsTemplateMode)
        return FOLLocalizedString("IDS_TEMPLATEFILE_EXT");
    return FOLLocalizedString(m_bISThumbPreview ? "IDS_THUMBFILE_EXT" : "IDS_PAGEFILE_EXT");
}

namespace {
FOLPageWindowFactory& pageWindowFactoryStore()
{
    static FOLPageWindowFactory factory;
    return factory;
}
} // namespace

void FOLController::setPageWindowFactory(FOLPageWindowFactory factory) { pageWindowFactoryStore() = std::move(factory); }
const FOLPageWindowFactory& FOLController::pageWindowFactory() { return pageWindowFactoryStore(); }

FOLDocumentView* FOLController::activeView() const
{
    const FOLDocument* active = getActiveDoc();
    return active ? active->drawView() : nullptr;
}

CCanvasData* FOLController::currentCanvas()
{
    FOLDocument* active = getActiveDoc();
    return active ? active->getCanvasData() : nullptr;
}

float FOLController::zoomScale() const
{
    const FOLDocumentView* view = activeView();
    return view ? view->zoomScale() : 1.0f;
}

bool FOLController::isViewActive() const
{
    const FOLDocumentView* view = activeView();
    return view && view->isViewActive();
}

bool FOLController::isSelected(const CPaintObj* object) const
{
    const FOLDocumentView* view = activeView();
    return view && view->isSelected(object);
}

void FOLController::setNeedsDisplayInRect(const FOLRect& rect)
{
    if (FOLDocumentView* view = activeView())
        view->setNeedsDisplayInRect(rect);
}

int FOLController::editMode() const
{
    const FOLDocument* active = getActiveDoc();
    return active ? active->getEditMode() : 0;
}

void FOLController::updateFilListFromUndoManager(const CPaintObj* oldObj, const CPaintObj* newObj, bool blDelete)
{
    if (m_ptrAlbumData)
        updateUsedFiles(*m_ptrAlbumData, oldObj, newObj, blDelete);
    refreshRedIndicatorsCtrl();
}

void FOLController::updateFilListFromUndoManager(const std::string& strAdd, const std::string& strRemove)
{
    if (m_ptrAlbumData)
        updateUsedFiles(*m_ptrAlbumData, strAdd, strRemove);
    refreshRedIndicatorsCtrl();
}

void FOLController::refreshRedIndicatorsCtrl()
{
    FOLWindowRoles* roles = m_windows ? m_windows->windowRoles() : nullptr;
    FOLGalleryRole* gallery = roles ? roles->gallery() : nullptr;
    if (!m_ptrAlbumData || !gallery)
        return;
    // The count is the small gallery's, also when the big window's list is marked.
    const int count = gallery->itemCount();
    const bool big = roles->libraryPanels() && roles->libraryPanels()->viewMode() != 0;
    for (int i = 0; i < count; ++i) {
        const QString file = gallery->itemText(big, i);
        if (m_ptrAlbumData->isFileUsedInAlbum(file))
            gallery->setBorderColor(big, i, Qt::red, 1);
        else if (g_ImportAlbumList.contains(file.toUpper()))
            gallery->setBorderColor(big, i, Qt::green, 3);
        else
            gallery->setBorderColor(big, i, Qt::gray, 1);
    }
}

void FOLController::refreshRedIndicatorsCtrlForTemplate()
{
    FOLWindowRoles* roles = m_windows ? m_windows->windowRoles() : nullptr;
    FOLTemplatePanelRole* templates = roles ? roles->templatePanel() : nullptr;
    if (!m_ptrAlbumData || !templates)
        return;
    // The count is the small panel's, also when the big window's list is marked; while the
    // big gallery window is shown the marks stay as they are.
    const int count = templates->templateItemCount();
    if (count == 0 || (roles->libraryPanels() && roles->libraryPanels()->viewMode() != 0))
        return;
    const bool big = templates->bigTemplateListInUse();
    QStringList used;
    for (int i = 0; i < m_ptrAlbumData->getSizeForTemplateIndication(true); ++i)
        used << m_ptrAlbumData->getAtForTemplateIndication(true, i);
    for (int i = 0; i < count; ++i) {
        const bool isUsed = used.contains(templates->templateItemText(big, i), Qt::CaseInsensitive);
        templates->setTemplateBorderColor(big, i, isUsed ? QColor(Qt::red) : QColor(Qt::gray), 1);
    }
}

void FOLController::removeRedIndicatorsOfTemplates()
{
    FOLWindowRoles* roles = m_windows ? m_windows->windowRoles() : nullptr;
    FOLTemplatePanelRole* templates = roles ? roles->templatePanel() : nullptr;
    if (!templates)
        return;
    const int count = templates->templateItemCount();
    for (int i = 0; i < count; ++i)
        templates->setTemplateBorderColor(false, i, Qt::gray, 1);
    if (templates->hasBigTemplateList())
        for (int i = 0; i < count; ++i)
            templates->setTemplateBorderColor(true, i, Qt::gray, 1);
}

void FOLController::objectInfoEnter(const I_UI_Object_Info_Updater& updater, CPaintObj* object)
{
    if (m_windows)
        m_windows->objectInfoEnter(updater, object);
}

void FOLController::objectInfoLeave(const I_UI_Object_Info_Updater& updater, CPaintObj* object)
{
    if (m_windows)
        m_windows->objectInfoLeave(updater, object);
}

void FOLController::effectsBoxDeselect()
{
    if (m_windows)
        m_windows->effectsBoxDeselect();
}

bool FOLController::isProportionChecked() const
{
    FOLWindowRoles* roles = m_windows ? m_windows->windowRoles() : nullptr;
    FOLInfoPanelRole* panel = roles ? roles->infoPanel() : nullptr;
    return oFlagOpen && panel && panel->getProportionCheck();
}

unsigned long FOLController::currentModifierFlags() const
{
    // Qt keeps the state of the modifiers as the last input event delivered carried it: the
    // event being handled while a tool or an object asks.
    return FOLMacFlagsFromQtModifiers(QGuiApplication::keyboardModifiers());
}
