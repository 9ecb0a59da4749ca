#pragma once
#include "CAppInfo.h"
#include "CApplicationContext.h"
#include "FOLExportLog.h"
#include "FOLLayoutFlags.h"
#include "FOLProfileStore.h"
#include "FOLSystemReport.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <deque>
#include <set>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class CAlbumManager;
class FOLExportRequester;
class FOLMainThreadBridge;
class FOLOrderExportRequester;
struct FOLExportFlags;
struct FOLExportPlanPage;
struct FOLOrderPage;
class CPaintObj;
class FOLDocument;
class FOLDocumentController;
class FOLDocumentView;
class FOLSingleInstance;
class FOLWindowRoles;
class FOLGalleryRole;
class QWidget;

// The controller's own windows, which live above the model: the splash, the grey
// backdrop with its menu bars, and the layout of every window. The window side
// registers one; without it these steps do nothing.
class FOLControllerWindows {
public:
    virtual ~FOLControllerWindows() = default;
    virtual void showSplashScreen() {}
    virtual void closeSplashScreen() {}
    // The backdrop window (FOLDummyWindowController): shown, and its lab-name view shown
    // while no album is open.
    virtual void showBackdrop() {}
    virtual void showLabNameOnWindow() {}
    // otlMainMenu while an album page is open, otlMenu while no album is.
    virtual void installMenuBar(bool albumOpen) {}
    virtual void setAllMenuTitle() {}
    virtual void reArrangeWindows() {}
    // The full-screen layout of the windows, entered and left.
    virtual void fullScreenModeOn() {}
    virtual void fullScreenModeOff() {}
    // A second start of the program asked this one to come forward.
    virtual void bringForward() {}
    // An editor or the viewer handed back: the program comes forward with its gallery on top.
    virtual void bringGalleryForward() {}
    // The roles the windows above the controller registered; null without windows.
    virtual FOLWindowRoles* windowRoles() { return nullptr; }
    // The About window.
    virtual void showAboutDlg() {}
    // The refresh window, whose start button runs the controller's refresh.
    virtual void showRefreshWindow() {}
    // The validation window over the missing-files log, modal.
    virtual void showValidation(const QString& logPath) {}
    // The backup's save panel, starting in the folder; the chosen file or "" for Cancel.
    virtual QString runBackupSavePanel(const QString& folder) { return {}; }
    // The backup window with its progress; hidden again at the end.
    virtual void showBackupProgress(int value, int maximum) {}
    virtual void hideBackupProgress() {}
    // The restore window, whose start button runs the controller's restore.
    virtual void showRestoreWindow() {}
    // The selection's side of the palettes (the effects box).
    virtual void objectInfoEnter(const I_UI_Object_Info_Updater& updater, CPaintObj* object) {}
    virtual void objectInfoLeave(const I_UI_Object_Info_Updater& updater, CPaintObj* object) {}
    virtual void effectsBoxDeselect() {}
};

// Makes the page window of a page document just opened; the window shows the page
// through the document's view until the window goes. The program registers the page
// windows it has; without one, pages open without a window.
using FOLPageWindowFactory = std::function<std::unique_ptr<QWidget>(FOLDocument& document)>;

// The panel that asks the user where a missing image file is now: starts in the missing
// file's folder, offers its type, all files, and the file types (extensions without the
// dot). The chosen path, or an empty text for Cancel.
using FOLLocateFilePanel = std::function<QString(const QString& missing, const QStringList& types)>;

// What saving an album needs of the windows: the save panel of an unnamed album, which
// saves the album under the name chosen. False when the user cancelled it.
using FOLSaveAsPanel = std::function<bool(CAlbumManager& album)>;

// The export record of a slideshow or e-mail export. Written before its worker starts and
// read-only afterwards, but for the cancel flag.
struct EXPORT_INFO {
    bool bCenterFoldMark = false;
    QString szFileType;
    QString szPrefix;
    QString szExportPath;
    QString szExt;
    std::atomic<bool> bExportRunning{true};  // false after a cancel request
    bool bSplit = false;
    int nDPI = 0;
    std::vector<int> arrSelection;  // per thumbnail of the dialog's list: 1 selected, 0 not
};

// The album designer's application controller: start-up and shutdown, the profile store
// and the application settings, the open album and the close of an album, the memory
// guard over loaded pages, the library categories from the content folders, and the
// application context every model part asks.
class FOLController : public QObject, public CApplicationContext {
    Q_OBJECT
public:
    struct Options {
        // Empty: the folder of the program (FOLApplicationFolder()).
        std::filesystem::path applicationFolder;
        // Empty: the user's configuration folder.
        std::filesystem::path profileFolder;
        // The screen must be at least 1024 x 768.
        bool checkScreen = true;
        // Empty: the size of the main screen.
        QSize screenSize;
        // One running copy per application folder (a name on the session bus).
        bool singleInstance = true;
    };

    // How a start ended.
    enum class StartResult {
        Running,         // the program runs
        Refused,         // the screen or the product catalogue refused the start (exit 1)
        AlreadyRunning,  // another copy runs in this application folder and came forward (exit 0)
    };

    explicit FOLController(Options options);
    FOLController();
    ~FOLController() override;

    // At least 1024 x 768 pixels.
    static bool isScreenLargeEnough(const QSize& size) { return size.width() >= 1024 && size.height() >= 768; }

    // The installed controller, or null.
    static FOLController* sharedController();

    // --- start-up and shutdown -------------------------------------------------------------
    // init, initInstance, the splash and the notifications; installs this controller as
    // the application context.
    StartResult start();
    // The second stage: lab file, catalogue, application mode, placeholders, undo manager,
    // content folders, work folder, working-copy numbering, presets. False when the
    // product catalogue cannot be read.
    bool initInstance();
    // Launching done: the backdrop is shown and the splash closed; the old basket is
    // deleted.
    void applicationDidFinishLaunching();
    // File > New (newDocument:) and the end of start-up: the album setup registers the
    // new-album command; without it nothing happens.
    void setNewAlbumCommand(std::function<void()> command) { m_newAlbumCommand = std::move(command); }
    void newDocument()
    {
        if (m_newAlbumCommand)
            m_newAlbumCommand();
    }
    // The parent-album command that the order basket starts (m_parentAlbumMode and
    // m_sBackupProjectPath set): the album setup registers it; without it nothing happens.
    void setParentAlbumCommand(std::function<void()> command) { m_parentAlbumCommand = std::move(command); }
    void onShowParentAlbum()
    {
        if (m_parentAlbumCommand)
            m_parentAlbumCommand();
    }
    // Opens an album file as the open-album dialog's OK does (its first page). False,
    // with an alert, when it cannot be opened.
    bool openAlbumFile(const QString& path);
    // The album a start names: a later start hands it to the copy already running
    // (set before start()).
    void setStartAlbum(const QString& path) { m_startAlbum = path; }
    // An album a later start handed over: the open album is closed first (with its
    // questions), then this one opens; nothing happens when the user keeps the open one.
    void openHandedOverAlbum(const QString& path);
    // The quit question: false keeps the program running.
    bool applicationShouldTerminate();
    // Full screen is left, and every page in crop mode asks to take or drop its crop; false
    // when a page stays in crop mode.
    bool leaveFullScreenAndCropMode();
    // Full screen again after the close it was left for was refused.
    void enterFullScreenAgain();
    // Writes the settings and marks the open pages unchanged.
    void applicationWillTerminate();
    // "terminateFOL" and the Quit command: asks, and ends the event loop when allowed.
    void onQuitFOL();
    // SIGTERM: the program ends without a question, its unsaved work kept in place
    // (FOLKeepAlbumSafe); it stays when that work cannot be written.
    void onTerminateSignal();

    // --- windows -----------------------------------------------------------------------------
    void setWindows(FOLControllerWindows* windows) { m_windows = windows; }  // not owned
    FOLControllerWindows* windows() const { return m_windows; }
    void setSaveAsPanel(FOLSaveAsPanel panel) { m_saveAsPanel = std::move(panel); }
    // The page windows of every controller made after this call (the program sets it once).
    static void setPageWindowFactory(FOLPageWindowFactory factory);
    static const FOLPageWindowFactory& pageWindowFactory();
    const FOLSaveAsPanel& saveAsPanel() const { return m_saveAsPanel; }

    // --- settings ----------------------------------------------------------------------------
    CAppInfo& appInfo() { return m_AppInfo; }
    FOLProfileStore& profileStore() { return m_profile; }
    void defaultColorSettingForBG() { m_AppInfo.defaultColorSettingForBG(); }
    void defaultColorSetting() { m_AppInfo.defaultColorSetting(); }
    void defaultColorSettingForShadow() { m_AppInfo.defaultColorSettingForShadow(); }
    void defaultColorSettingForShapeFill() { m_AppInfo.defaultColorSettingForShapeFill(); }
    void defaultColorSettingForTextFill() { m_AppInfo.defaultColorSettingForTextFill(); }

    // --- content folders into categories -----------------------------------------------------
    void updateAllCategoriesForPath(const QString& path);
    void createEntries(const QString& path, const QString& type, int kind, bool createSelf);
    void updatePresets(int n);

    // --- the album ---------------------------------------------------------------------------
    CAlbumManager* albumData() const { return m_ptrAlbumData.get(); }
    // Another album also sets the rulers' unit (albumRulerMode).
    void setAlbumData(std::unique_ptr<CAlbumManager> album);
    // The ruler unit (CLastRulerInfo's nMode) an album of that page unit opens with.
    unsigned albumRulerMode(int albumUnit);
    // The album a parent album is made from, held while the wizard runs in parent-album mode.
    CAlbumManager* backupAlbumData() const { return m_ptrBackupAlbumData.get(); }
    void setBackupAlbumData(std::unique_ptr<CAlbumManager> album);
    FOLDocumentController& documentController() { return *m_documents; }
    FOLDocument* getActiveDoc() const;
    // Closes the open album, asking what has to be asked; the answer is in
    // m_blShouldClosealbum and m_bSaveAs.
    // File > Close and the commands that put another album in its place (New, Open, an
    // album handed over) close an album whose page windows are all closed too
    // (withoutPageWindow); Quit passes such an album by unless it has unsaved work (changes,
    // or no name of its own yet).
    void closeAlbum(bool withoutPageWindow = false);
    // Loads album page i into a new page document.
    void openPage(int index);
    // Makes the first page of a new album that has none (one of a size the user defined)
    // and opens it; false when the album has pages already or the page was not made.
    bool makeFirstPage();
    // The gallery's page counter shows the page in front.
    void showPageCounter();
    // Makes a loaded page the current one and brings its window back to the front, in the
    // place the layout gives it.
    void bringPageToFront(FOLDocument& document);
    // In the single-page view, orders out every loaded page's window but this page's.
    void hideOtherPageWindows(const FOLDocument& document);
    // The page strip follows the page now in front: its cell becomes the chosen one.
    void pageInFront(const FOLDocument& document);
    // With three or more loaded pages, closes the loaded page farthest from the active one
    // on the side that holds more of them; a changed page is saved first, and a page whose
    // save fails stays open.
    void closeDocWhenVirtualMemoryIsLow();
    // After the page size of the whole album changed: every page but `keep` that is not
    // loaded is read (taking the new size) and written back, so that exports, which read
    // the page files, find every page in it. False when a page could not be read or
    // written (a page that cannot be written stays loaded with its change).
    bool rewritePagesInAlbumSize(int keep);
    bool isAlbumSaveRequired() const;
    // FOLDocument::kChangeDone or kChangeCleared for every loaded page.
    void setModifiedFlagOfAlbum(int changeType);
    // The close-all callback of an album's close.
    void documentControllerDidCloseAll(bool allClosed);
    // Saves the album and its changed pages (the save panel first for an unnamed album);
    // false when the user cancelled the save panel or a file could not be written
    // (FOLSaveAlbumCommand).
    bool saveAlbum();
    // The cover page after the page count changed: the cover size from the chosen product
    // for the album's page count, the page's canvas, its cover display, and a save of the
    // page. False without a page.
    bool updateCoverPage(FOLDocument* document);
    // The same when the page is the cover of a product whose spine grows with the pages
    // (cover type 1), as it is opened or shown again from the page strip.
    void updateCoverPageIfSpineFollows(FOLDocument& document);
    // After pages were added or deleted: the album's cover size and its cover page (open,
    // or in its file) take the spine of the page count, when the cover's spine grows with
    // the pages and its size differs. True when the album's cover size changed (the album
    // file is then to be written again by the caller that writes it).
    bool coverFollowsPageCount();
    // Page entries came into the album (a negative count: left it), whichever road they
    // took: the project's page count follows (an entry of a panoramic album is a spread of
    // two pages; a user-defined album without pages takes its first two), the hard cover's
    // spine with it, and the page strip's labels and the page windows' titles.
    void countPageEntries(int entries);

    const QString& getDocName() const { return m_szDocName; }
    void setDocName(const QString& name) { m_szDocName = name; }
    void setProjectDescription(const QString& description) { m_strDescription = description; }
    const QString& projectDescription() const { return m_strDescription; }

    // --- companion programs (FOLCompanionPrograms.cpp) -----------------------------------------
    // Writes "UpdateXMLPath.xml" into the folder from the lab's update address.
    void createUpdateXml(const std::filesystem::path& folder);
    // The updaters: the program updater with "auto" at start-up and "manual" from its menu
    // command (both announce "FOLInfo"), the content updater at start-up (announced) and
    // from its menu command ("manual", not announced). Nothing without their program.
    void launchNuvaro();
    void launchNuvellos();
    void onlaunchSoftwareUpdate();
    void onlaunchProductUpdate();
    // The lab's sibling programs, "<application folder>/<name>"; the error alert with the
    // key's text when one cannot be started.
    void launchNVXFTP();
    void launchNVXVellumo();
    void launchNVXConverter();
    void launchNVXViewer();
    void launchNVXMailer();
    // Help > System Report: the report the preferences' button makes (onClickSystemReport).
    void onSystemReportBtnClk();
    // The system reporter's preferences: the INI file of the domain "ruv.talbrook" in the
    // user's configuration folder.
    bool writeReporterPreferences();
    std::filesystem::path reporterPreferencesFile() const;
    // The viewer's question: "yes" when the file (its links resolved) is used in the open
    // album, else "no".
    QString replyForEvent(const QString& path) const;
    void showAboutDlg();

    // --- locating image files (FOLFileSearch.cpp) ---------------------------------------------
    // The found path of the first search record whose recorded path is exactly path, and
    // while that file is missing, the find recorded for it in turn; "" without a record.
    // The records are shared with the export worker, under a lock.
    std::string findInFileVector(const std::string& path) const;
    // The path's first record, one step: "" without one.
    std::string recordedFind(const std::string& path) const;
    // The finds recorded for path before `found`, each gone in turn, in order.
    std::vector<std::string> earlierFinds(const std::string& path, const std::string& found) const;
    void addSearchRecord(const std::string& recorded, const std::string& found);
    // The path re-rooted where its folders moved: missing folders are jumped over; "" unless
    // the file itself is reached.
    static std::string searchFolder(const std::string& path);
    // The file name of the path in the application folder and below it, then below the
    // extra content folders; "".
    std::string scanForFile(const std::string& path, int flag);
    // Depth first below the folder; a folder reached twice (through a link) is not entered
    // again. "".
    static std::string recurseSearch(const std::filesystem::path& folder, const std::string& fileName);
    bool notifyFileSearch(const std::string& path, bool isFound) const { return isFound; }
    // The search without the question: memory, moved folders, the application's and the
    // extra folders, the file name below them, the working-format twin (`twin` tells); "".
    std::string searchImageFile(const std::string& path, int flag, bool* twin = nullptr);
    // The path's own folders re-rooted, where it was, below this application folder, below an
    // extra content folder; "" when none holds it. `remember`: whether the search memory keeps
    // the find (not one below the application folder).
    std::string searchFolders(const std::string& path, bool& remember);
    // The alert and the locate panel until an existing file is chosen (remembered as a find
    // of path); null when the user cancels (path then declined, see m_declinedFiles). Each
    // file asked about leaves the album's file list once; `unlisted` tells whether path did.
    QString askForMissingFile(const std::string& path, bool& unlisted);
    // Every open page's photos, masks and borders that name `from` take `to`: the pages are
    // changed (so Save, the export and the order take it), the album's file list follows and
    // the page windows redraw them. Answers how many objects took it.
    int relocateOnOpenPages(const std::string& from, const std::string& to);
    // The page files of the pages not open that name `from` are written with `to`, and the
    // album's file list moves their uses: a file the user located once stays found for them.
    void relocateOnClosedPages(const std::string& from, const std::string& to);
    // The album's favourite `from` names `to`; the strip follows for the open album.
    void relocateFavourite(CAlbumManager& album, const QString& from, const QString& to);
    // The open album's favourites added to the favourites strip.
    void showFavourites();
    // The album's favourites whose files are gone take a file found by their folders (not
    // by a walk for the file name).
    void findMovedFavourites(CAlbumManager& album);
    // While a page is read, the files found elsewhere are noted; the page takes them as a
    // change of its own (file list and change mark).
    void beginNotingFinds();
    void takeNotedFinds(FOLDocument* page);  // null: the page was not read
    // The finds noted while page files were checked on disk reach the open pages that name
    // the same files.
    void takeFindsForOpenPages();
    // The windows' panel for a missing file; without one the question is not asked.
    void setLocateFilePanel(FOLLocateFilePanel panel) { m_locatePanel = std::move(panel); }
    bool canAskForMissingFiles() const { return static_cast<bool>(m_locatePanel); }
    // Where an export's lines about missing files go; by default the export log.
    void setExportLog(std::function<void(const QString& line, bool found)> log) { m_searchExportLog = std::move(log); }
    // The extra content folders of profile "Talbrook" ("UpdateCount", "Update%d"), up to
    // the first empty entry.
    std::vector<std::string> extraContentFolders();
    // The work folder "Temp": in profile "Talbrook"/"ConfigPath", else the application folder.
    std::filesystem::path workFolder();

    // --- export: slideshow and e-mail pages, order pages ------------------------------------
    // The export command: the export and order dialog already open comes forward; otherwise
    // a project that does not validate shows the validation window; an album never saved
    // asks and goes through Save As (stops when that is cancelled or fails); then the
    // current page opens the export and order dialog.
    void onExportClick();
    // The commands on the album's pages (export, slideshow) work from the page in front:
    // without an album or a page window the user is told why nothing happens (the keys
    // name the two cases' texts). True when a page is in front.
    bool tellWhenNoPageInFront(const char* noAlbumKey, const char* noPageKey);
    // The current page opens the export and order dialog without those checks: the pending
    // orders send pages exported before. Nothing without a page, unless the dialog is opened
    // for the pending orders (pendingOrders), which need no album. A dialog already open
    // comes forward instead.
    void openExportDialog(bool pendingOrders = false);
    // A slideshow (m_nDlgForExport 1) or e-mail (2) dialog asks for its selected pages.
    void exportPages(FOLExportRequester* dialog);
    // The record of the last request, null before the first.
    const EXPORT_INFO* getExportParam() const { return p_ptrExportInfo.get(); }
    // The compositor's question between objects: false once the running export was
    // cancelled. Never asks the user (it may be asked on any thread).
    bool getExportStatus() const;
    // A dialog's stop: the running slideshow or e-mail export is asked to stop; the worker
    // asks the user before the next page.
    void cancelExport();
    // Every loaded page but the active one is closed before an export.
    void clearMemoryForExport();
    // The export and order dialog's order: every page of every basket album into its
    // order folder through Outpress. Refused while an order export runs.
    void BeginExport(FOLOrderExportRequester* dialog);
    bool isOrderExportRunning() const { return m_orderRunning; }
    bool isExportProcessRunning() const { return m_Control == 0; }
    // Lets the event loop run until every export worker has ended (tests, the bench);
    // false when they still run after the time.
    bool waitForExportWorkers(int milliseconds);
    // The page check's and the export worker's logs (Export.log, page information files).
    FOLExportLog& exportLog() { return m_exportLog; }
    bool notifyExportLog(const QString& text, bool found) { return m_exportLog.notifyExportLog(text, found); }
    // The system report button: the crash report archive, then the notice (or what failed).
    void onClickSystemReport();
    FOLSystemReportInfo systemReportInfo() const;

    // Free bytes of the volume of a folder; none when the folder cannot be used.
    using FreeSpaceQuery = std::function<std::optional<std::uint64_t>(const std::filesystem::path&)>;
    void setFreeSpaceQuery(FreeSpaceQuery query) { m_freeSpace = std::move(query); }
    // Shows the export log when pages miss files (once per export), and opens a finished
    // slideshow (a movie as a document, a player as a program). Main thread.
    void setExportLogViewer(std::function<void(const std::filesystem::path&)> viewer) { m_showExportLog = std::move(viewer); }
    void setSlideShowOpener(std::function<void(const QString& path, bool movie)> opener) { m_openSlideShow = std::move(opener); }
    // The export and order dialog of the current page, or of no page (null) for the pending
    // orders while no album is open (the windows register it).
    void setExportDialogOpener(std::function<void(FOLDocument*)> open) { m_openExportDialog = std::move(open); }
    // An opener that serves the current page only.
    void setExportDialogOpener(std::function<void(FOLDocument&)> open);
    // Brings the export and order dialog forward when one is open already, answering whether
    // one was: the export command then opens no second one (the windows register it).
    void setExportDialogToFront(std::function<bool()> toFront) { m_exportDialogToFront = std::move(toFront); }
    // The renderer the exports run (default: Outpress of the application folder).
    void setOutpressProgram(std::filesystem::path program) { m_outpress = std::move(program); }
    std::filesystem::path outpressProgram() const;
    // --- project refresh and validation (FOLProjectRefresh.cpp) ----------------------------
    using FOLProgress = std::function<void(int value, int maximum)>;
    void onRefreshProject();
    // Saves the current page (and the album when it holds a template), then opens every
    // page again from its file, from the page after the current one round to it. False,
    // doing nothing, without a current page or when its save fails.
    bool StartRefreshprojectprocess(const FOLProgress& progress = {});
    void StartprocessforRefresh(const FOLProgress& progress = {});
    // The validation window over the open album's missing-files log.
    void ShowValidation();

    // --- backup and restore (FOLBackupCommands.cpp) -------------------------------------------
    // The backup command: asks, then backupProcess.
    void onBackUpPro();
    // The save panel, then backupTo the file chosen.
    bool backupProcess();
    // Saves the current page and backs the open album up as the chosen file's ".dat"; the
    // user is told how it went. False when no archive was written.
    bool backupTo(const QString& chosenFile, const FOLProgress& progress = {});
    void onRestoreBackupClk();
    // Restores the archive into the application folder as the project named (the backup's
    // name and "_Album" without one); the user is told how it went.
    bool RestoreProcessClk(const QString& archive, const FOLProgress& progress = {}, const QString& projectName = {});

    // --- the editors (FOLEditorReturn.cpp) -----------------------------------------------------
    // The page view's hand-off to Deduzizivuz (onLassoMode): the page is saved and its last
    // selected photo handed over; the controller then waits for that photo to come back.
    void onLassoMode(FOLDocumentView& view);
    // The page view's hand-off to Retintor (onOpenWithRetintor): its selected photos.
    void onOpenWithRetintor(FOLDocumentView& view);
    // The menu's editor commands, on the current page's view.
    void launchNVXEditor();
    void launchNVXEnhancement();
    // "EnhancementTermination": taken only while the editor started here runs, and only
    // for a photo it took (the one the notice names, else the last), still on its page,
    // with a readable picture in "tempfile"; that picture then replaces the photo's.
    void onEnhancementTermination(const QVariantMap& userInfo = {});
    // "EnhancementSaved": the editor saved a result of a photo it took ("photo", "result");
    // the result replaces that photo's picture at once, never another photo's.
    void onEnhancementSaved(const QVariantMap& userInfo);
    // "SwitchToFOLFromEditor": the photo editor is back; the gallery's selected thumbnails
    // are made again from their files.
    void onSwitchToFOLFromEditor();
    // "SwitchToFOLFromViewer": the viewer is back; the gallery lists its category again.
    void onSwitchToFOLFromViewer();
    // A window that showed another library kind closes: the galleries' kind comes back.
    void restoreLastLibrary();
    // Every photo of the loaded pages is drawn again; pages not loaded are passed over.
    void replacePhotosWithLassoPhoto(const QString& oldPath, const QString& newPath);
    // The view that started Deduzizivuz last (viewEnh); not owned.
    FOLDocumentView* enhancementView() const { return viewEnh(); }

    // --- CApplicationContext --------------------------------------------------------------------
    std::filesystem::path getApplicationPath() const override { return m_applicationFolder; }
    std::string GetLMCPassword() const override;
    int getProfileInt(const std::string& section, const std::string& entry, int defaultVal) override;
    bool writeProfileInt(const std::string& section, const std::string& entry, int value) override;
    std::string getProfileString(const std::string& section, const std::string& entry,
                                 const std::string& defaultString) override;
    bool writeProfileString(const std::string& section, const std::string& entry, const std::string& value) override;
    QVariant getPrefrenceInfo(const std::string& key) const override;
    void setPrefrenceInfo(const std::string& key, const QVariant& value) override;
    std::string browseImageFile(const std::string& path, int flag, FOLSize size, const std::string& tempFileName,
                                bool isProjectLoading) override;
    bool isExportRunning() const override { return m_blExportOn; }
    bool isPageSizeExport() const override { return bExportIsOn; }
    bool isTemplateMode() const override { return m_blIsTemplateMode; }
    bool isChangeModeForFlip() const override { return false; }
    bool isAlbumOpen() const override;
    int currentAlbumIndex() const override { return m_nCurrentAlbIdx; }
    bool hasCoverPage() const override;
    // The size and position panel, while it is open, keeps the proportions with its switch.
    bool isProportionChecked() const override;
    int coverPageWidth() const override;
    int coverPageHeight() const override;
    int albumOutlineWidth() const override;
    QColor albumOutlineColor() const override;
    std::string applicationVersion() const override;
    bool isParentAlbumMode() const override { return m_parentAlbumMode; }
    bool isNewPage() const override { return m_blIsNew; }
    // A template is being applied to a page (setMATOpen:): the page made or loaded takes
    // the template's files into the used-file list.
    bool isPageFromTemplate() const override { return m_blMATOpen; }
    // The template panel's page position; both pages without a template panel.
    int templatePagePosition() const override;
    // A page opened through openPage takes the album's size for it, as does any page
    // opened while the page properties change.
    bool isPageInfoModified() const override { return m_blModifyPageInfo || m_blOpeningAlbumPage; }
    // The open album's base page size (the wizard's m_PageWidth, m_PageHeight), which album
    // creation and the album reader set and album files keep.
    int albumSetupPageWidth() const override { return m_albumSetupPageWidth; }
    int albumSetupPageHeight() const override { return m_albumSetupPageHeight; }
    void setAlbumSetupPageSize(int width, int height) override
    {
        m_albumSetupPageWidth = width;
        m_albumSetupPageHeight = height;
    }
    bool isImportingPages() const override { return m_blImportPages; }
    std::string getPageExt() const override;
    // The active page's canvas answers; neutral values without a page or its window.
    CCanvasData* currentCanvas() override;
    float zoomScale() const override;
    int editMode() const override;
    bool isViewActive() const override;
    bool isSelected(const CPaintObj* object) const override;
    void setNeedsDisplayInRect(const FOLRect& rect) override;
    // Selections reach the palettes through the controller's windows.
    void objectInfoEnter(const I_UI_Object_Info_Updater& updater, CPaintObj* object) override;
    void objectInfoLeave(const I_UI_Object_Info_Updater& updater, CPaintObj* object) override;
    void effectsBoxDeselect() override;
    // The modifiers of the input event being handled, as the events carry them.
    unsigned long currentModifierFlags() const override;
    // The active page document's view, or null.
    FOLDocumentView* activeView() const;
    // A saved page reaches the storyboard's page strip, when there is one.
    void refreshStoryBoardPage(const std::string& path, int index, bool bMakeNewThumb) override;
    // A saved page's thumbnail goes to the list that shows the page (the page strip).
    void onUpdateprjCatalog(const catalogdata_type& record) override;
    // Every thumbnail of the storyboard's page strip drawn again.
    void refreshStoryBoard();
    // With add, the photo joins the album's favourites (false, the strip only redrawn, when
    // it is there already); then, and without add, its thumbnail joins the favourites strip.
    bool onUpdateFavourites(const QString& path, bool add);
    // The open album's used-file list follows the undo actions; nothing without an album.
    void updateFilListFromUndoManager(const CPaintObj* oldObj, const CPaintObj* newObj, bool blDelete) override;
    void updateFilListFromUndoManager(const std::string& strAdd, const std::string& strRemove) override;
    // The gallery's items are marked from the album's used-file list: red when used, else
    // green when the album whose pages are imported uses them, else grey.
    void refreshRedIndicatorsCtrl();
    // The template lists: red for the templates the album's pages were made from, grey for
    // the others; removeRedIndicatorsOfTemplates makes every item grey (the album closed).
    void refreshRedIndicatorsCtrlForTemplate();
    void removeRedIndicatorsOfTemplates();
    // The gallery the windows registered, or null.
    FOLGalleryRole* galleryRole() const;

    // --- state (the names the menus and commands read) ------------------------------------------
    int m_nCurrentAlbIdx = 0;
    bool m_blIsNew = false;
    bool m_bSaveAs = true;
    bool m_blShouldClosealbum = true;
    bool m_blIsTemplateMode = false;
    bool m_blMATOpen = false;  // a template is being applied to a page
    bool m_bISThumbPreview = false;
    bool m_blModifyPageInfo = false;
    bool blisAddmorePdt = false;
    bool m_parentAlbumMode = false;
    QString m_sBackupProjectPath;  // the album file a parent album is made from
    bool m_blOpeningAlbumPage = false;  // openPage is opening a page of the album
    std::atomic<int> m_albumSetupPageWidth{0}, m_albumSetupPageHeight{0};
    bool m_blImportPages = false;  // the open-album window copies pages into the open album
    // Pages imported without their photos: the photos read give way to placeholders, so
    // nobody is asked to locate one.
    bool m_importingWithoutPhotos = false;
    bool g_blImportAlbum = false;  // the galleries mark the photos of other albums too
    bool m_bIsEnhancementRunning = false;
    // Whether the enhancement editor started here still runs: its flag, cleared when the
    // editor is gone without its notice.
    bool isEnhancementEditorRunning();
    // Whether the running enhancement editor took a photo of this page, whose result is
    // still to come back to it.
    bool isAwaitingEnhancement(const FOLDocument& page);
    std::atomic<bool> m_blExportOn{false};
    std::atomic<bool> bExportIsOn{false};
    bool m_blShowTracker = true;
    bool m_blShowGridLine = false;
    bool m_blShowSafeArea = false;
    bool oFlagEmailPage = false;  // the e-mail dialog runs for pages
    // The panels shown and full-screen mode, which the window layout reads and writes.
    FOLLayoutFlags m_layoutFlags;
    // Placing pictures, drops, crop mode and the editor hand-offs.
    int m_GalleryMode = 0;  // the gallery shows 0 photos, 1 clip-art, 2 borders, 3 masks, 4 textures
    bool bCropApplied = false;
    bool m_blLassoVisble = false;
    bool m_blPhotoFrmTemplates = false;  // the drop being delivered is a page template
    bool m_blPhotoFrmThumb = false;      // the drop being delivered is a favourite photo
    // The size and position panel's frame in page pixels, valid while oFlagOk is set.
    bool oFlagOk = false;
    bool oFlagOpen = false;  // the size and position panel is shown
    float fX = 0, fY = 0, fWidth = 0, fHeight = 0;
    // The canvas of the last editor hand-off (viewEnh), whose selection the editors' return
    // updates; null once that canvas is gone.
    void setViewEnh(FOLDocumentView* view, QObject* canvas)
    {
        m_viewEnh = view;
        m_viewEnhCanvas = canvas;
        m_viewEnhGuarded = canvas != nullptr;
    }
    // A view without a widget behind it (a test's) is taken as it is.
    FOLDocumentView* viewEnh() const { return (m_viewEnhCanvas || !m_viewEnhGuarded) ? m_viewEnh : nullptr; }
    std::atomic<int> m_Control{2};
    QStringList g_ImportAlbumList;

    // The export's fields that the dialogs write and read.
    std::atomic<int> m_nDlgForExport{-1};
    FOLExportRequester* m_Exporthwnd = nullptr;  // the requesting dialog; it clears this when it goes
    std::atomic<bool> m_blIsFilemissing{false};
    QString m_szMissingFile;
    bool oFlagExportEmail = false;
    bool m_blWaterMarkOn = false;
    int nSelectedCount = 0;
    std::atomic<std::uint64_t> lFreeDiskSpace{0};
    QStringList marrFilePathArray;
    QString m_szFilePath;
    std::vector<int> m_SelectedItem;

signals:
    // The run is over (quit accepted): the program's event loop ends.
    void terminated();

private:
    void exportProcess(std::shared_ptr<EXPORT_INFO> record, std::vector<FOLExportPlanPage> pages,
                       FOLExportRequester* requester, int kind, std::uint64_t estimate, FOLExportFlags flags);
    void LaunchOutpress(std::vector<FOLOrderPage> pages, FOLOrderExportRequester* dialog);
    void OnExportProcessCompleted(FOLOrderExportRequester* dialog);
    // Runs on the main thread and waits: a failure's alert, or with `question` a question to the
    // user; the fallback answer (the first button) when the program is going.
    int exportAlert(const QString& informative, const QStringList& buttons, bool question = false);
    // Lets go of a loaded page: saved first when changed; one that cannot be saved stays.
    void closeLoadedPage(int index);
    void startWorker(std::function<void()> work);
    void endWorkers();
    void emptyWorkFolder();
    void copyPlaceholderPhotos();
    void registerNotifications();
    void observe(const char* name, void (FOLController::*handler)());
    bool launchSibling(const char* name, const char* failureKey);
    bool startUpdater(const char* name, const char* indicator, bool announce);
    void postFOLInfo();
    void listenForTerminateFOL();
    void storeLastAlbumPage();
    void closeDown(char variant);

    std::filesystem::path m_applicationFolder;
    Options m_options;
    FOLProfileStore m_profile;
    CAppInfo m_AppInfo;
    std::unique_ptr<CAlbumManager> m_ptrAlbumData;
    std::unique_ptr<CAlbumManager> m_ptrBackupAlbumData;
    std::unique_ptr<FOLDocumentController> m_documents;
    std::unique_ptr<FOLSingleInstance> m_instance;
    FOLControllerWindows* m_windows = nullptr;
    FOLSaveAsPanel m_saveAsPanel;
    QString m_szDocName;
    QString m_strDescription;
    std::vector<std::pair<std::string, std::string>> m_ScanFileVector;
    mutable std::mutex m_scanLock;
    FOLLocateFilePanel m_locatePanel;
    // Files the user did not locate: not asked about again while this album stays open (the
    // album check and the page reader name the same files, and drawing asks again); another
    // album, and each File > Export, asks afresh.
    std::set<std::string> m_declinedFiles;
    // File > Export checks the page files: a photo only its working-format twin stands in for
    // is missing there, and asked about.
    bool m_checkingForExport = false;
    // Drawing asks later: the files with a question or a page change waiting (any thread
    // may draw; under m_scanLock).
    std::set<std::string> m_pendingQuestions;
    std::set<std::string> m_pendingRelocations;
    // The working-format twins found for missing photos (under m_scanLock): the drawing shows
    // them again without walking the folders; the page files, the export and the album check
    // never take them.
    std::map<std::string, std::string> m_drawnTwins;
    // The questions waiting their turn, in the order they came (under m_scanLock); one is
    // asked at a time, on the main thread.
    std::deque<std::string> m_questionQueue;
    bool m_askingQuestion = false;
    // A page read only to be laid out and written again keeps the files it names (on the
    // main thread, which reads it; a search of another thread goes on as ever).
    bool m_readingAsStored = false;
    struct NotedFind {
        std::string recorded, found;
        int kind;      // the search's kind of file
        bool located;  // the user chose it
        bool listed;   // the question moved the page's use in the album's file list already
    };
    bool m_notingFinds = false;
    std::vector<NotedFind> m_notedFinds;
    // The album being opened while its pages are checked, before it is the open album: the
    // question names it, and its file list follows the files found and located.
    CAlbumManager* m_openingAlbum = nullptr;
    CAlbumManager* albumOfSearch() const { return m_openingAlbum ? m_openingAlbum : m_ptrAlbumData.get(); }
    void noteFind(const NotedFind& find);
    // Where the album's lists follow a page's files otherwise than by the question and the
    // page read: the checks move one use per reference they rewrite, and a page entering the
    // album (imported, or made from a template) is counted from its objects once read.
    bool usesCountedElsewhere() const;
    // A picture being drawn: searched without asking; "" while it is missing. The question
    // and the pages' new file follow once the drawing is over.
    std::string locateImageFileForDrawing(const std::string& path, int flag);
    void askLater(const std::string& path);
    // The waiting questions, one after another; nothing while one is being asked (its
    // alert and panel run their own event loops, in which a new question only queues).
    void askWaitingQuestions();
    void askAboutDrawnFile(const std::string& path);
    // Whether an open page names the file as a photo (not only as clip-art, a mask or a
    // border); a file no open page names counts as a photo.
    bool namedAsPhotoOnOpenPages(const std::string& path) const;
    // What a page gets for a file of this kind the user did not locate: its own path when
    // the photo's whole folder is gone, else the placeholder photo (kind 2), "XXX" (clip-art,
    // dropped from its page) or "" (a texture, mask or border leaves the object).
    std::string notLocated(const std::string& path, int flag, FOLSize size) const;
    std::string placeholderPhoto(bool wide) const;
    // What stands in for a file not located (a placeholder photo, the drop mark, nothing):
    // the album's file list, which loses the file, does not count it.
    bool isStandIn(const std::string& file) const;
    // Every open page's objects that name `from` take what `to` gives for the object's kind
    // and size ("XXX" drops it); see relocateOnOpenPages.
    int replaceOnOpenPages(const std::string& from, const std::function<std::string(int kind, FOLSize size)>& to);
    void relocateLater(const std::string& path, const std::string& found);
    std::function<void(const QString&, bool)> m_searchExportLog;
    // A photo Deduzizivuz took: its page, the object, the path it was handed with and the
    // path it has now (a result taken since). The last one is the photo being edited.
    struct EnhancementHandOver {
        const FOLDocument* page = nullptr;
        const CPaintObj* photo = nullptr;
        std::string handedPath;
        std::string currentPath;
        // The last result the user was told could not be taken; Back handing it back again
        // is not told twice.
        std::string refusedPath;
    };
    std::vector<EnhancementHandOver> m_enhancementHandOvers;
    // The record of the photo handed as `handedPath` (the latest such), or null.
    EnhancementHandOver* enhancementHandOver(const QString& handedPath);
    // Puts the editor's result in the record's photo, when it is still on its page with the
    // path it had and the result reads as a picture.
    void takeEnhancementResult(EnhancementHandOver& handOver, const QString& result, bool saved);
    qint64 m_enhancementPid = 0;  // the editor started for a hand-over; 0 when it ran already
    std::vector<int> m_observers;
    bool m_terminating = false;
    QString m_startAlbum;
    int m_terminateToken = 0;
    bool m_terminateRegistered = false;
    bool m_terminateHeardEarly = false;
    FOLDocumentView* m_viewEnh = nullptr;
    QPointer<QObject> m_viewEnhCanvas;
    bool m_viewEnhGuarded = false;

    FOLExportLog m_exportLog;
    std::shared_ptr<EXPORT_INFO> p_ptrExportInfo;
    std::atomic<bool> m_orderRunning{false};
    std::atomic<bool> m_stopWorkers{false};
    std::unique_ptr<FOLMainThreadBridge> m_bridge;
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::vector<Worker> m_workers;
    FreeSpaceQuery m_freeSpace;
    std::function<void(const std::filesystem::path&)> m_showExportLog;
    std::function<void(const QString&, bool)> m_openSlideShow;
    std::function<void(FOLDocument*)> m_openExportDialog;
    std::function<bool()> m_exportDialogToFront;
    std::filesystem::path m_outpress;
    std::function<void()> m_newAlbumCommand;
    std::function<void()> m_parentAlbumCommand;
};
