#pragma once
#include "CEnhancementContext.h"

#include <QAbstractNativeEventFilter>
#include <QDBusContext>
#include <QHash>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QString>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

class CAppModeManager;
class FOLDrawView;
class FOLMacColourCorrectionSettingsController;
class FOLMacEnhancementDocument;
class FOLMacEnhancementDrawWindowController;
class FOLMacEnhancementSidebarController;
class FOLMacEnhancementToolbarController;
class FOLMacTouchUpPropertiesController;
class QMenuBar;
class QMessageBox;
class QAction;
class QWidget;

// The object the running copy offers on the session bus: a second start asks it to come
// forward, and the album designer hands it another photo with Open, whose answer says
// whether the editor took the photo (it keeps its own after a cancelled save question, or
// when the photo is missing or unreadable).
class FOLEnhancementInstance : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.folianto.Deduzizivuz")
public:
    using Answer = std::function<void(bool taken)>;
    FOLEnhancementInstance(std::function<void()> raise, std::function<void(const QString&, Answer)> open,
                           std::function<bool()> holdsUnsavedWork = {})
        : m_raise(std::move(raise)), m_open(std::move(open)), m_holdsUnsavedWork(std::move(holdsUnsavedWork))
    {
    }
public slots:
    void raise()
    {
        if (m_raise)
            m_raise();
    }
    // Comes forward only over work not yet saved (the other editor quit, and the album
    // designer came forward over this one): otherwise the album designer the user went back to
    // stays in front.
    void raiseWithUnsavedWork()
    {
        if (m_holdsUnsavedWork && m_holdsUnsavedWork())
            raise();
    }
    // Answered once the photo is open or refused: it opens from the event loop, where the
    // save question may wait for the user.
    bool Open(const QString& photo);

private:
    std::function<void()> m_raise;
    std::function<void(const QString&, Answer)> m_open;
    std::function<bool()> m_holdsUnsavedWork;
};

// The enhancement editor's application: one instance per user, the hand-over with the album
// designer ("tempfile" in, "EnhancementTermination" out), the one document and its windows,
// the menus, the window layout, and what the document model asks of the program.
class FOLMacEnhancementController : public QObject, public CEnhancementContext, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    FOLMacEnhancementController();
    ~FOLMacEnhancementController() override;
    // The running program's controller (null before one exists).
    static FOLMacEnhancementController* shared();

    enum class Start { Running, AlreadyRunning, Failed };
    // Takes the instance name of the application folder (a second start hands the photo of
    // "tempfile" to the running copy and answers AlreadyRunning), prepares "Temp1", reads
    // "tempfile" and opens its photo with the windows. Failed when the photo is missing:
    // the alert, then "EnhancementTermination".
    Start start();
    // The session-bus name of the running copy for this application folder.
    static QString instanceServiceName();
    // The album designer's hand-over to the running editor: the photo replaces the open one
    // as a start on it would (the save question first when the document is edited), and
    // "tempfile" names it; the windows come forward. The photo already open only brings
    // them forward. False when the open photo stays (cancelled save, missing or unreadable
    // photo, "tempfile" not written; each but the first alerted). While a modal window is up
    // the request waits for it.
    bool openHandedPhoto(const QString& path);
    // The same, telling `answer` whether the photo was taken once that is settled (after a
    // modal window has gone).
    void openHandedPhoto(const QString& path, std::function<void(bool taken)> answer);
    // Empties "Temp1" of the application folder without following links; false when it
    // could not be prepared (it is then used as it is).
    static bool createTemp1Folder();
    // The path "tempfile" holds (its whole content as UTF-8); empty when unreadable.
    static QString readHandOverPath();

    // --- the document and its windows -----------------------------------------------------
    FOLMacEnhancementDocument* document() const { return m_document.get(); }
    FOLMacEnhancementDrawWindowController* windowController() const { return m_window.get(); }
    FOLDrawView* canvas() const;
    FOLMacEnhancementToolbarController* toolbar() const { return m_toolbar.get(); }
    FOLMacEnhancementSidebarController* sidebar() const { return m_sidebar.get(); }
    FOLMacColourCorrectionSettingsController* colourPanel() const { return m_colour.get(); }
    FOLMacTouchUpPropertiesController* touchUpPanel() const { return m_touchUp.get(); }
    CAppModeManager* modeManager() const { return m_modes.get(); }
    // The photo the album designer handed over; never written over.
    const QString& handedPhoto() const { return m_handedPhoto; }

    int colordlg() const { return m_colordlg; }
    void set_colordlg(int value) { m_colordlg = value; }
    int touchupdlg() const { return m_touchupdlg; }
    void set_touchupdlg(int value) { m_touchupdlg = value; }
    int sidebardlg() const { return m_sidebardlg; }
    void set_sidebardlg(int value) { m_sidebardlg = value; }
    // The capture flag of the document window (a path is open).
    bool isCaptured() const;
    // Drops the pen's open path, as leaving the pen does, and clears the capture flag.
    void endOpenPath();
    // Replaces the photo by another image once it has loaded (the open-file request keeps
    // the photo: that request is accepted and ignored).
    bool application_openFile(const QString& path);

    // The window's Open Image command: the chosen image, once it has loaded, starts a clean
    // document (after the save question when there are changes); a file that does not load
    // is reported and the work stays.
    bool loadImage();

    // Frames of every window from the screen's visible area, title bars included; laid out
    // again when the window manager frames a window.
    // With fitCanvas false the frames are set and the canvas keeps the zoom and the place
    // the user gave it.
    void reArrangeWindows(bool fitCanvas = true);

    // --- leaving ----------------------------------------------------------------------------
    // Back (and closing the window, and quitting): the save question when edited; false
    // when the program goes on (a cancelled save). Posts "EnhancementTermination", then
    // quits the event loop.
    bool onBackToFOL();
    bool hasTerminated() const { return m_bTerminated; }
    // How the program quits (the event loop's quit by default; tests count it).
    static void setQuitter(std::function<void()> quitter);
    // How often this copy was asked to come forward (a second start, a handed photo).
    int raiseCount() const { return m_nRaised; }

    // --- saving -----------------------------------------------------------------------------
    // The save panel: the chosen path for the folder, or empty for Cancel. Tests install one.
    using SavePanel = std::function<QString(const QString& folder, const QString& requiredType)>;
    static void setSavePanel(SavePanel panel);
    // Runs the shared save panel with the required type; the answer carries that extension
    // whatever the user typed. A name `refused` is not taken. Empty for Cancel.
    static QString runSavePanel(const QString& folder, const QString& requiredType,
                                const std::function<bool(const QString& written)>& refused = {});
    // The save flow of a mode: the panel, the image written by `write`, then "tempfile",
    // docName and the toolbar's name field. False for Cancel or a failed write (alerted).
    bool saveResult(const std::function<bool(const std::string& path, std::string& error)>& write);
    // The menus (on the document window).
    QMenuBar* menuBar() const { return m_menuBar; }
    // Whether a menu command is available now (the menu validation).
    bool validateMenuItem(const QString& action) const;
    void performMenuAction(const QString& action);

    // --- what the model asks ------------------------------------------------------------------
    int currentMode() const override;
    int displayFlags() const override;
    void setDisplayFlags(int flags) override;
    void objectSelected(CDrawObj* object) override;
    void objectDeselected(CDrawObj* object) override;
    void selectTool(int drawAction) override;
    void setCapture(int capture) override;
    void toolSelected(int drawAction) override;
    void toolDeselected(int drawAction) override;
    void pathMessageOutsideCorrection() override;
    void correctionStarted() override;
    void selectionFileLoaded(int mode) override;
    void selectionTraced(bool hasRegions) override;
    int magicWandTolerance(int fallback) const override;
    void reportError(const std::string& message) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void queueFrameCheck();
    std::vector<QWidget*> arrangedWindows() const;
    bool takeInstance();
    // The document's window, menus and tools for the photo just loaded.
    void installDocument(const QString& path, std::unique_ptr<FOLMacEnhancementDocument> document);
    // The document and its window go; the program stands as it does before its first photo.
    void closeDocument();
    // Opens the handed photo now; whether it was taken.
    bool takeHandedPhoto(const QString& path);
    // The save question when the document has changes; false when the work must stay (a
    // cancelled save).
    bool askToSaveBeforeReplacing();
    // The loaded document replaces the open one, as a start on it would.
    void replaceDocument(const QString& handedPhoto, std::unique_ptr<FOLMacEnhancementDocument> document);
    // The toolbar, sidebar and panels float over the document window.
    void attachPalettes();
    void raiseWindows();
    // Writes the path into "tempfile" safely; false (alerted) when it could not.
    bool writeHandOverPath(const QString& path);
    void buildMenus();
    // View's palette command: the mode's palette shown again after the user closed it.
    void showPalette();
    // The program's name and version, beside the work.
    void showAbout();
    void terminate();

    std::unique_ptr<CAppModeManager> m_modes;
    std::unique_ptr<FOLMacEnhancementToolbarController> m_toolbar;
    std::unique_ptr<FOLMacEnhancementSidebarController> m_sidebar;
    std::unique_ptr<FOLMacColourCorrectionSettingsController> m_colour;
    std::unique_ptr<FOLMacTouchUpPropertiesController> m_touchUp;
    std::unique_ptr<FOLMacEnhancementDocument> m_document;
    std::unique_ptr<FOLMacEnhancementDrawWindowController> m_window;
    std::unique_ptr<FOLEnhancementInstance> m_instanceObject;
    QString m_busName;
    QMenuBar* m_menuBar = nullptr;
    QPointer<QMessageBox> m_about;
    QString m_handedPhoto;
    QString m_PhotoFileName;
    QString m_instanceName;
    int m_colordlg = 0;
    int m_touchupdlg = 0;
    int m_sidebardlg = 1;
    bool m_bTerminated = false;
    bool m_bUndoOwned = false;
    int m_nRaised = 0;
    // The decorations each window had when the windows were last laid out.
    QHash<const QObject*, QMargins> m_decorations;
    bool m_frameCheckQueued = false;
    bool m_nativeFilter = false;
};
