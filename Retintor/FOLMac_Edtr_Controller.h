#pragma once
#include <QHash>
#include <QSet>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "FOLThreadPool.h"
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class FOLMac_Edtr_CurveControl;
class FOLMac_Edtr_Document;
class FOLMac_Edtr_LevelControl;
class FOLMac_Edtr_RGBControl;
class FOLMac_Edtr_ToolbarController;
class FOLMac_PCConfigObj;
class FOLuBitmapButton;
class QComboBox;
class QMenuBar;
class QRect;
class QAbstractNativeEventFilter;
class QAction;
class QTabWidget;
class QWidget;

// The object the running editor offers on the session bus: a second start hands it the
// photos it was given and activates it, as the desktop would activate a running program.
class FOLMac_Edtr_Instance : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.folianto.Retintor.Instance")
public:
    explicit FOLMac_Edtr_Instance(std::function<void(const QStringList&)> activate) : m_activate(std::move(activate)) {}
public slots:
    void activate(const QStringList& files)
    {
        if (m_activate)
            m_activate(files);
    }

private:
    std::function<void(const QStringList&)> m_activate;
};

// The photo editor's application controller: takes photos handed over by the album
// designer, keeps the navigation list and the hand-over lists, opens, steps through and
// closes photos, hands the results back, and owns the background window (the Auto and
// Manual pages), the toolbar and the window layout.
class FOLMac_Edtr_Controller : public QObject {
    Q_OBJECT
public:
    FOLMac_Edtr_Controller();
    ~FOLMac_Edtr_Controller() override;

    // Screen check, presets, windows, first hand-over. False when the program must quit.
    bool start(bool checkScreen = true);
    // Takes the editor's bus name for this application folder. False when another copy
    // holds it: that copy is then handed the files and activated (it takes in the
    // hand-over file), and this start ends. Without a session bus the editor just runs.
    bool takeInstance(const QStringList& files = {});
    // The session-bus name of the running editor of this application folder.
    static QString instanceServiceName();
    // What a later start asks of the running editor: bring its windows forward, take in
    // the hand-over file, open the files.
    void activate(const QStringList& files);

    // --- hand-over ---------------------------------------------------------------------
    // Reads "EdtrTempfile" (UTF-8, one path a line) when present, opens it, deletes it.
    void takeHandOver();
    // Writes "EditorfileList", brings the album designer forward and tells it.
    void onFOL();
    // How the album designer is started; QProcess by default, tests record it.
    using Launcher = std::function<bool(const QString& program)>;
    void setLauncher(Launcher launcher) { m_launcher = std::move(launcher); }
    // Whether the album designer of this application folder runs (it holds its bus name).
    bool isFoliantoRunning() const;
    // Asks about each changed photo once, hands the results back to a running album
    // designer and ends the program; false when the user cancelled.
    bool onQuit();

    // --- photos ------------------------------------------------------------------------
    void openLastFileInArray(const QStringList& paths, bool fromMenu);
    FOLMac_Edtr_Document* openPhotoFile(const QString& path);
    bool openFile(const QString& path);
    void onFirst();
    void onLast();
    void onNext();
    void onPrevious();
    // Home, End and the arrows step through the photos from any window of the editor that
    // takes them; false for any other key.
    bool stepThroughPhotos(int key);
    void onClose();
    void onCloseAll();
    void onOpen();

    const QStringList& fileList() const { return m_fileList; }
    const QStringList& originalFilesPath() const { return m_arrOriginalFilesPath; }
    const QStringList& savedFilesPath() const { return m_arrSavedFilesPath; }
    const std::vector<std::unique_ptr<FOLMac_Edtr_Document>>& documents() const { return m_documents; }
    FOLMac_Edtr_Document* currentDocument() const;

    // --- used by documents and windows ---------------------------------------------------
    QString savedPathFor(const QString& original) const;
    bool isOriginalPhoto(const QString& absolutePath) const;
    void documentSaved(const QString& original, const QString& written);
    void documentWillClose(FOLMac_Edtr_Document* document);
    void documentBecameMain(FOLMac_Edtr_Document* document);
    // The window system gave the photo's window the keys: the photo at work is the one the
    // window manager activated, whatever the program raised before.
    void photoActivated(FOLMac_Edtr_Document* document);
    // The photo's window in front and at work, with the menus, the pages and the toolbar.
    void bringForward(FOLMac_Edtr_Document* document);
    void storePreference(const QString& key, const QString& value);
    QString preference(const QString& key) const;
    bool hasPreferences() const;

    // --- adjustments -------------------------------------------------------------------------
    // The photo as the three manual pages' values make it from its reference, in one pass.
    void applyManualAdjustments();
    void resetControls();
    void resetConfigEnable(bool enable);
    void setControlsEnabled(bool enable);
    void onClickLevel();
    void onClickCurve();
    void onClickColor();
    void selectManualPage(bool manual);
    void onResetImage();
    // Runs the preset of pop-up item `index` on the shared thread pool; the photo changes
    // when it is done, unless cancelled first.
    void onModeSelectionChanged(int index);
    void cancelPreset();
    // Cancels the running preset when it works on `document`: a reset the user confirmed wins.
    void cancelPresetOf(const FOLMac_Edtr_Document* document);
    bool presetRunning() const;
    // Called on the preset's worker as it starts (stage 0) and once it has handed its result
    // to the main thread (stage 1): tests hold a preset running there.
    static void setPresetWorkHook(std::function<void(int stage)> hook);
    void onResetAutoMode();
    void onGetOriginal();
    void setConfigData();
    const std::vector<std::unique_ptr<FOLMac_PCConfigObj>>& presets() const { return m_arrConfigObj; }

    // --- windows -------------------------------------------------------------------------------
    void reArrangeWindows();
    // The window shown in its normal state, whatever the window manager made of it
    // (minimised, maximised).
    static void showNormally(QWidget* window);
    // The directions in which the window manager holds the window maximised: one alone when
    // its own buttons or a pager asked for it, which the window system does not report.
    static Qt::Orientations maximisedDirections(const QWidget* window);
    // Whether a native event tells that the window manager changed a window's state.
    static bool isWindowStateNotify(const QByteArray& eventType, const void* message);
    // Places a window so that its frame, title bar included, fills `frame`.
    void placeWindowFrame(QWidget* window, const QRect& frame);
    // The window manager told a window's decorations anew (_NET_FRAME_EXTENTS): a window the
    // program placed takes its frame again with them.
    void windowDecorationsChanged(QWidget* window);
    // Where a zoomed (maximised) photo window lies.
    QRect zoomedPhotoFrame() const;
    // The whole editor to the front, as a hand-over or a second start asks: the background
    // window with its menus and pages, the photo windows above it, the toolbar above all,
    // each shown again where the window manager minimised it.
    void bringEditorForward();
    // The height of the toolbar window's frame: where the windows below it begin.
    int toolbarFrameHeight() const;
    void onCascade();
    void onTile();
    void onShowHelp();
    void onViewer();
    // The current photo's graphic view zoomed, as the toolbar's zoom buttons and keys do.
    enum class Zoom { In, Out, ActualSize, Fit };
    void zoomPhoto(Zoom zoom);
    void onAbout();
    QWidget* getAboutDialog() const { return m_otlAbout.get(); }
    // The checkable menu item that shows or hides the current photo window's status bar.
    QAction* getStatusBar() const { return m_otlStatusBar; }
    void onStatusBar();
    QWidget* backgroundWindow() const { return m_bkGnd.get(); }
    FOLMac_Edtr_ToolbarController* toolbar() const { return m_toolbar.get(); }
    FOLMac_Edtr_LevelControl* levelControl() const { return m_pLevelControl; }
    FOLMac_Edtr_CurveControl* curveControl() const { return m_pCurveControl; }
    FOLMac_Edtr_RGBControl* rgbControl() const { return m_pRGBControl; }
    QComboBox* configSelection() const { return m_otlConfigSelection; }
    QTabWidget* outerTabs() const { return m_otlTabView; }
    QTabWidget* innerTabs() const { return m_otlTTabview; }

    // The titles of the Open Recent menu: a file name, followed by just enough of its
    // folders to tell it from the other recent files of the same name.
    static QStringList recentTitles(const QStringList& paths);
    // The list is written to the preferences once the photo has been drawn: the write
    // waits for the disc.
    void addRecent(const QString& path);
    QStringList recentDocuments() const;
    void clearRecent();

    // The open panel's formats: titles, and the extensions each accepts.
    static QStringList openFormatTitles();
    static QStringList openFormatExtensions(int index);
    // The open panel's filters: each title with the patterns of its extensions.
    static QStringList openFilters();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildBackgroundWindow();
    // The instance name given back to the bus: a later start is the running editor then.
    void giveUpInstance();
    // Gives the window the keys, asking the window manager itself on X11; while a dialog waits,
    // the dialog, and the editor comes forward once the dialog is answered.
    void activateNow(QWidget* window);
    // The photo windows shown above the background window, `top` above the others, which keep
    // the order the window manager has them in.
    void raisePhotos(FOLMac_Edtr_Document* top);
    // The photo that is to stay on top: the one the program last raised, until the window
    // manager has carried that out, else the top-most in the window manager's stacking.
    FOLMac_Edtr_Document* photoOnTop(const QList<quint32>& order) const;
    // The toolbar shown again, in its place, when the window manager minimised, maximised,
    // hid or let go of it, or the user closed it.
    void showToolbar();
    // The window manager's raise of one of the editor's windows over every other program's
    // (an activation of a photo, a click on a title bar, a task bar entry) brings the others
    // with it: the background directly under the photos, the photo raised on top of them, the
    // toolbar above. Nothing else moves them: another program's window mapped among them, or
    // one of them lowered by the user, stays where the window manager put it.
    void keepWindowsTogether();
    // Notes the windows of other programs that came up since the last look while the editor was
    // in front (`own`: the editor's shown windows), and forgets those gone.
    void noteWindowsMappedInFront(const QList<quint32>& before, const QList<quint32>& order, const QSet<quint32>& own);
    // keepWindowsTogether once the events at hand are taken in, once however often asked.
    void queueStackingCheck();
    // The background window shown again as it was laid out when the window manager
    // minimised or maximised it (in one direction or both); true when it was shown anew.
    bool restoreBackground();
    void setPresetWorking(bool working);
    void setNavigationEnabled(bool enable);
    void showListedPhoto(QString path);  // a copy: opening may change the list
    void showNeighbour(int step);
    void releaseDocument(FOLMac_Edtr_Document* document);
    void writeEditorFileList(const QStringList& lines);
    FOLMac_Edtr_Document* findDocument(const QString& path, Qt::CaseSensitivity cs) const;
    bool isOpen(const FOLMac_Edtr_Document* document) const;
    void postNotification(const QString& name);
    void updateForCount();
    void writeRecent();

    QStringList m_fileList;
    std::optional<QStringList> m_unwrittenRecent;  // the Open Recent list until it is written
    QStringList m_arrOriginalFilesPath;
    QStringList m_arrSavedFilesPath;
    std::vector<std::unique_ptr<FOLMac_Edtr_Document>> m_documents;
    QPointer<QObject> m_current;
    FOLMac_Edtr_Document* m_currentDocument = nullptr;
    std::vector<std::unique_ptr<FOLMac_PCConfigObj>> m_arrConfigObj;
    std::unique_ptr<QWidget> m_bkGnd;
    std::unique_ptr<FOLMac_Edtr_ToolbarController> m_toolbar;
    FOLMac_Edtr_LevelControl* m_pLevelControl = nullptr;
    FOLMac_Edtr_CurveControl* m_pCurveControl = nullptr;
    FOLMac_Edtr_RGBControl* m_pRGBControl = nullptr;
    QComboBox* m_otlConfigSelection = nullptr;
    QTabWidget* m_otlTabView = nullptr;
    QTabWidget* m_otlTTabview = nullptr;
    QMenuBar* m_menuBar = nullptr;
    QAction* m_otlStatusBar = nullptr;
    std::unique_ptr<QWidget> m_otlAbout;
    FOLuBitmapButton* m_nav[4] = {};
    FOLuBitmapButton* m_otlResetAutoMode = nullptr;
    FOLuBitmapButton* m_otlGetOriginal = nullptr;
    FOLuBitmapButton* m_autoButtons[3] = {};
    QAction* m_closeAction = nullptr;
    QAction* m_cancelAction = nullptr;
    bool m_bAutoLevel = true, m_bAutoColor = true, m_bAutoContrast = true;
    Launcher m_launcher;
    bool m_quitting = false;
    int m_arrangedToolbarHeight = -1;
    bool m_toolbarMapped = false;
    // The toolbar was shown anew, and the window manager has yet to take it.
    bool m_toolbarAskedBack = false;
    // Watches the window manager's stacking: the editor's windows are kept together.
    std::unique_ptr<QAbstractNativeEventFilter> m_stackingWatch;
    bool m_stackingCheckQueued = false;
    // The stacking as last seen, to tell which window the window manager raised since.
    QList<quint32> m_lastStacking;
    // The photo window the program raised on top last, until the window manager has done so
    // or a photo was activated since: a stacking seen before then is not the program's word.
    quint32 m_raisingPhoto = 0;
    // The stacking changed while a dialog waited: the windows are put together once it is gone.
    bool m_regroupAfterDialog = false;
    // The program was activated: the next look answers it even when nothing moved since.
    bool m_answerActivation = false;
    // One of the editor's windows the window manager raised only under another program's, not
    // yet activated: its activation, heard of later, brings the editor forward.
    quint32 m_raisedUnderOther = 0;
    // A hand-over came while a dialog waited: the editor comes forward once it is answered.
    bool m_forwardAfterDialog = false;
    // The photo or background the window system last gave the keys to, until the stacking is
    // next looked at.
    quint32 m_activatedWindow = 0;
    // The photo windows the user lowered, left where the window manager put them.
    QSet<quint32> m_loweredPhotos;
    // Other programs' windows that came up while the editor was in front (a notice, another
    // program's dialog, an alert of the album designer's): the background never goes over them.
    QSet<quint32> m_windowsMappedInFront;
    quint64 m_lastPressRaised = 0;
    struct PresetRun;
    void finishPreset(const std::shared_ptr<PresetRun>& run);
    std::shared_ptr<PresetRun> m_presetRun;
    // Saved paths of photos opened by the user rather than handed over.
    QHash<QString, QString> m_lastSaved;
    // The bus name, on a connection of this controller's own.
    QString m_busConnection;
    QString m_instanceName;
    std::unique_ptr<FOLMac_Edtr_Instance> m_instance;
    // Last, so it is the first to go: its work has finished before anything it uses does.
    FOLThreadJob m_presetJob;
};
